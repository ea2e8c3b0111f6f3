/*
 * Looks up GL programs by a 64-bit key and links one the first time its key is asked for. World
 * requests build the key from the material's features and the frame features last given to
 * use_frame_features, so that call must come before the view's draws. A new world key first clears
 * out programs of frame sets no longer live. Sky and rect requests use fixed high bits of the
 * key's low half and do not depend on the frame.
 */
#include "engine/render/program_cache.hpp"

#include <fmt/format.h>

#include <utility>

namespace zerav::render {

void ProgramCache::release() {
  for (auto& [key, p] : standard_) glDeleteProgram(p.id);
  standard_.clear();
}

// A last_frame of 0 marks an empty slot, so frame numbers must start at 1. Empty slots are the
// smallest and are filled first; after that the least recently used set is replaced.
void ProgramCache::use_frame_features(uint32_t features, uint64_t frame_number) {
  frame_features_ = features;
  FrameSet* oldest = &live_sets_[0];
  for (auto& set : live_sets_) {
    if (set.last_frame != 0 && set.features == features) {
      set.last_frame = frame_number;
      return;
    }
    if (set.last_frame < oldest->last_frame) oldest = &set;
  }
  *oldest = FrameSet{features, frame_number};
}

uint64_t ProgramCache::world_key(uint32_t features) const {
  // Material features 0x5 with frame part 0x3 give 0x300000005.
  return (uint64_t{glsl::frame_features_for(features, frame_features_)} << 32) | features;
}

void ProgramCache::forget_stale(Programs& programs) {
  // Sky and rect programs share a shader's map, but their high half is 0, so they stay.
  std::erase_if(programs, [&](const auto& entry) {
    const auto ff = static_cast<uint32_t>(entry.first >> 32);
    if (ff == 0) return false;  // depends on no frame feature
    for (const auto& set : live_sets_) {
      if (set.last_frame != 0 && glsl::frame_features_for(0, set.features) == ff) return false;
      if (set.last_frame != 0 && glsl::frame_features_for(glsl::UNSHADED, set.features) == ff) {
        return false;
      }
    }
    if (entry.second.id != 0) glDeleteProgram(entry.second.id);
    return true;
  });
}

ProgramCache::Programs& ProgramCache::of(const Shader& shader) {
  auto* slot = gl::slot_of<gl::GpuShader>(shader);
  // The version changes with the code; replacing the slot drops every program linked from the old
  // code.
  if (!slot || shader.gpu_version != shader.version()) {
    shader.gpu = std::make_unique<gl::GpuShader>();
    shader.gpu_version = shader.version();
    slot = static_cast<gl::GpuShader*>(shader.gpu.get());
  }
  return slot->programs;
}

template <class Sources>
gl::Program* ProgramCache::compiled(Programs& programs, uint64_t key, const std::string& name,
                                    const std::vector<UniformInfo>* uniforms, Sources&& sources) {
  // A failed link keeps its entry, so later calls return null without compiling again.
  auto [it, fresh] = programs.try_emplace(key);
  gl::Program& p = it->second;
  if (fresh) {
    const auto [vs, fs] = sources();
    p.id = gl::link_program(vs, fs, name);
    p.failed = p.id == 0;
    if (!p.failed) gl::init_program(p, uniforms);
  }
  return p.failed ? nullptr : &p;
}

gl::Program* ProgramCache::standard(uint32_t features) {
  const uint64_t key = world_key(features);
  // Checked before the insert, so the scan runs only when a program is about to be added.
  if (!standard_.contains(key)) forget_stale(standard_);
  const auto ff = static_cast<uint32_t>(key >> 32);
  return compiled(standard_, key, fmt::format("standard#{:x}.{:x}", features, ff), nullptr, [&] {
    return std::pair{
        glsl::vertex_source(features, ff, glsl::standard_common(), ""),
        glsl::fragment_source(features, ff, glsl::standard_common(), glsl::standard_fragment())};
  });
}

gl::Program* ProgramCache::shader(const Shader& shader, uint32_t features) {
  if (!shader.error.empty()) return nullptr;
  Programs& programs = of(shader);
  const uint64_t key = world_key(features);
  if (!programs.contains(key)) forget_stale(programs);
  const auto ff = static_cast<uint32_t>(key >> 32);
  return compiled(programs, key, shader.path, &shader.uniforms, [&] {
    return std::pair{glsl::vertex_source(features, ff, shader.common_code, shader.vertex_code),
                     glsl::fragment_source(features, ff, shader.common_code, shader.fragment_code)};
  });
}

gl::Program* ProgramCache::sky(const Shader& shader, bool equirect, bool below_horizon,
                               const glsl::Constants* constants, int set) {
  // Either one missing clears both, so a program without constants is never stored under a set's
  // key.
  if (!constants || set < 0) {
    constants = nullptr;
    set = -1;
  }
  if (!shader.error.empty()) return nullptr;
  constexpr uint64_t SKY_KEY = 1u << 31;
  // The key holds the set's number, not its values, so a number must keep meaning the same
  // constants. Set 2 below the horizon gives 0x80000000 | 2 | (3 << 2) = 0x8000000E; no set gives
  // 0 in those bits.
  const uint64_t key = SKY_KEY | (equirect ? 1u : 0u) | (below_horizon ? 2u : 0u) |
                       (static_cast<uint64_t>(set + 1) << 2);
  return compiled(of(shader), key, shader.path, &shader.uniforms, [&] {
    return std::pair{
        std::string(glsl::sky_vertex_source()),
        glsl::sky_fragment_source(shader.common_code, shader.fragment_code, equirect, below_horizon,
                                  constants ? *constants : glsl::Constants{})};
  });
}

gl::Program* ProgramCache::rect(const Shader& shader) {
  if (!shader.error.empty()) return nullptr;
  constexpr uint64_t RECT_KEY = 1u << 30;
  return compiled(of(shader), RECT_KEY, shader.path, &shader.uniforms, [&] {
    return std::pair{std::string(glsl::FULLSCREEN_VS),
                     glsl::rect_fragment_source(shader.common_code, shader.fragment_code)};
  });
}

}  // namespace zerav::render
