// The frame strip: timed pictures of the running scene side by side in one PNG (frames of
// 400 x 225 pixels unless asked otherwise), with the most draw calls of the frames waited
// through. Time is the scene's: each frame steps the tree by a fixed step, so a strip is the
// same on any machine.
#pragma once

#include "engine/app/app.hpp"
#include "engine/render/texture.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zerav::HdStrip {

inline constexpr int FRAME_W = 400;
inline constexpr int FRAME_H = 225;
inline constexpr double STEP = 1.0 / 60.0;

struct Strip {
  render::Image image;      // n frames wide, one high
  uint64_t draw_calls = 0;  // the most of any frame waited through
};

// What a capture does with its frames. A picture is scaled to `size` (kept as drawn when it
// is that size). Each frame waited through is stepped and drawn unless `draw` says otherwise
// (then the tree alone is stepped and no draw calls are noted); a picture's own frame is
// always drawn. `after` runs after every frame, told whether it was drawn, while the tree and
// the renderer's counts are as that frame left them.
struct Frames {
  glm::ivec2 size{FRAME_W, FRAME_H};
  std::function<bool()> draw;
  std::function<void(bool drawn)> after;
};

// Pictures at the given seconds from now, in list order; a time already past takes the
// picture after the next frame and notes no draw calls for it.
Strip capture(app::App& app, const std::vector<double>& times, const Frames& frames = {});
// One frame as a capture steps it (a picture's is always drawn), then `frames.after`; the
// frame's draw calls, 0 when it was not drawn.
uint64_t frame(app::App& app, const Frames& frames = {}, bool picture = false);
// Writes the strip; false (and a log line) when the file could not be written.
[[nodiscard]] bool save(const render::Image& image, const std::string& path);
// The most draw calls of 8 frames.
uint64_t baseline(app::App& app);

}  // namespace zerav::HdStrip
