// The world, sky and rect programs of the materials, compiled on first use: the standard
// material's kept here, a shader material's with its shader (they go when it goes). World
// programs are compiled for the frame's features (glsl::FrameFeature); those of the last few
// feature sets drawn stay, older ones are deleted as new programs join their map.
// Internal to engine/render; needs a current context.
#pragma once

#include "engine/render/gl_objects.hpp"
#include "engine/render/material.hpp"
#include "engine/render/shader_source.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zerav::render {

class ProgramCache {
 public:
  ProgramCache() = default;
  ProgramCache(const ProgramCache&) = delete;
  ProgramCache& operator=(const ProgramCache&) = delete;
  ~ProgramCache() { release(); }
  void release();

  // The frame's features, for the programs the view being drawn asks for from here on.
  void use_frame_features(uint32_t features, uint64_t frame_number);
  // Null (logged once) when the program does not build.
  gl::Program* standard(uint32_t features);
  gl::Program* shader(const Shader& shader, uint32_t features);
  // With `constants` (the set numbered `set` of the caller's) those uniforms are compiled in.
  gl::Program* sky(const Shader& shader, bool equirect, bool below_horizon = false,
                   const glsl::Constants* constants = nullptr, int set = -1);
  gl::Program* rect(const Shader& shader);

 private:
  using Programs = std::unordered_map<uint64_t, gl::Program>;
  static constexpr size_t LIVE_FRAME_SETS = 4;
  struct FrameSet {
    uint32_t features = 0;
    uint64_t last_frame = 0;
  };
  uint64_t world_key(uint32_t features) const;
  void forget_stale(Programs& programs);
  // The programs kept with a shader, made anew when its code changed.
  static Programs& of(const Shader& shader);
  // The program under `key`, linked from `vs` and `fs` (made only when it is new) the first
  // time; null when that failed.
  template <class Sources>
  static gl::Program* compiled(Programs& programs, uint64_t key, const std::string& name,
                               const std::vector<UniformInfo>* uniforms, Sources&& sources);

  Programs standard_;
  std::array<FrameSet, LIVE_FRAME_SETS> live_sets_{};
  uint32_t frame_features_ = 0;
};

}  // namespace zerav::render
