// The near fade, so that a tall trunk, pillar, wall or gate right in front of the camera does
// not fill the view: a copy of a standard material that dissolves by a per-pixel dither when
// the camera comes within a few metres, and a fader that instead fades a few materials by their
// alpha over the same distances, smooth where a dither would show its pattern (the portal the
// player arrives beside).
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace zerav::NearFade {

inline constexpr float START = 1.5f;  // nothing drawn nearer than this
inline constexpr float END = 5.5f;    // all of it drawn from here on

// A new copy of `material` with the near fade; the original is left as it is.
std::shared_ptr<render::StandardMaterial> faded(const render::StandardMaterial& material);

// 1 (gone) nearer than START, 0 (whole) from END, a smooth ramp between.
float transparency_at(float distance);

// A new copy of `material` for a Whole fader; batching keeps it on the pieces that use it.
std::shared_ptr<render::StandardMaterial> fading_whole(const render::StandardMaterial& material);
bool fades_whole(const render::Material* material);

// Fades its materials as one, by alpha, by the camera's distance to the nearest point of a box
// given in its parent's space. It holds the materials, not the pieces: batching may move the
// pieces anywhere, their material goes with them. Each material fades from its own look when
// the fader is made (alpha, blending, emission), so a translucent sheet among them stays as
// translucent when whole; the emission fades with the alpha, since a bright glow blended at a
// low alpha still shows as a solid patch.
class Whole : public Node3D {
 public:
  Whole(std::vector<std::shared_ptr<render::StandardMaterial>> materials, const render::Aabb& box);
  // `eye` in world space; also called every frame with the current camera.
  void fade_from(const glm::vec3& eye);
  // Shader materials that fade along by their "fade" parameter (1 whole, 0 gone).
  std::vector<std::shared_ptr<render::ShaderMaterial>> shaders;
  float transparency() const { return transparency_; }

 private:
  void process(double delta) override;
  struct Look {
    float alpha, emission_energy;
    render::BlendMode blend;
    bool depth_write;
  };
  std::vector<std::shared_ptr<render::StandardMaterial>> materials_;
  std::vector<Look> whole_;  // each material's own look, by index
  render::Aabb box_;
  float transparency_ = -1.0f;  // none applied yet
};

}  // namespace zerav::NearFade
