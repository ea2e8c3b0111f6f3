// The sun's shadow atlas, shared by every view (drawn again for each), and the still casters
// of each cascade, kept in an atlas of their own while the cascade and they stand still (the
// sun does not move within a domain): a frame then copies them and draws only the moving
// casters over the copy, or nothing when there are none.
// Internal to engine/render; needs a current context.
#pragma once

#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zerav::render {

class ShadowMaps {
 public:
  ShadowMaps() = default;
  ShadowMaps(const ShadowMaps&) = delete;
  ShadowMaps& operator=(const ShadowMaps&) = delete;
  ~ShadowMaps() { release(); }
  void release();

  // (Re)makes both atlases at `size` pixels square; before anything binds them.
  void prepare(int size);
  // Each cascade's casters in its tile of the atlas, depth only: `begin` sets a cascade up,
  // `draw` draws casters into the framebuffer bound. Still casters come from their own atlas
  // while the cascade and they are as they were drawn.
  void draw(const SunShadow& sh, const std::function<void(const ShadowCascade&)>& begin,
            const std::function<void(const std::vector<DrawItem>&)>& draw);
  GLuint atlas() const { return shadow_tex_; }

 private:
  // Casters whose depth can change while nothing in the frame says so.
  bool caster_moves(const DrawItem& item);

  GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
  int size_ = 0;
  GLuint still_fbo_ = 0, still_tex_ = 0;
  struct CascadeMemo {
    glm::mat4 view_projection{0.0f};
    glm::ivec4 tile{0};
    uint64_t digest = 0;
    bool valid = false;
    bool atlas_still = false;  // the atlas tile holds the still casters alone
  };
  std::array<CascadeMemo, 4> memo_{};
  std::vector<DrawItem> still_, moving_;
  // Whether a shader's code follows time or globals, by shader while it lives (a new shader at
  // a freed one's address is asked again); the dead are swept as the map doubles.
  struct ShaderMoves {
    std::weak_ptr<const Shader> shader;
    bool moves = false;
  };
  std::unordered_map<const Shader*, ShaderMoves> shader_moves_;
  size_t shader_moves_sweep_ = 64;
};

}  // namespace zerav::render
