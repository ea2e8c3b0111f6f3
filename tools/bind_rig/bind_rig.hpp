// The rig binder: gives a hero whose model is only a T-pose mesh the skeleton and skin weights
// of another hero's rigged model. The target mesh is fitted onto the donor's body, each vertex
// takes the bone weights of the nearest donor vertex, the weights are smoothed over the mesh,
// and the donor's scene with the new mesh in place of its own is saved as the target's
// rigged.scn, which the hero model loader reads.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zerav::BindRig {

inline constexpr double CELL = 0.05;  // metres: edge of the nearest-vertex grid's cells
inline constexpr int SMOOTH = 30;     // weight smoothing passes
inline constexpr int SHELLS = 40;     // cells searched out from a point's own

struct Result {
  int code = 0;      // 0 on success; otherwise nothing was written
  std::string line;  // the line to print (the summary, or the reason it stopped)
};

// Binds `target` to `donor` under `characters` (the assets/characters folder).
Result run(const std::filesystem::path& characters, std::string_view donor,
           std::string_view target);

}  // namespace zerav::BindRig
