/*
 * Keeps one additive, unlit surface and rewrites its vertices as the node ages. process() sets the
 * alpha, counts down to the next rebuild and hands eye() to rebuild(), which scatters new points
 * along the span and turns a quad per segment towards the viewer. Ends and colour are read afresh,
 * so an owner may change them while the arc lives.
 */
#include "vfx/arc.hpp"

#include "engine/render/ribbon.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <array>
#include <cmath>

namespace zerav {

Arc::Arc(uint64_t seed) : MeshInstance3D("Arco"), rng_(seed) {
  set_behaviour(true);
  cast_shadow = false;
  material_ = std::make_shared<render::StandardMaterial>();
  material_->state.unshaded = true;
  material_->state.blend = render::BlendMode::ADD;
  material_->state.cull = render::CullMode::DISABLED;
  material_->state.depth_write = false;
  material_override = material_;
  mesh = std::make_shared<render::Mesh>();
  // rebuild() assigns to surfaces[0], so the empty surface has to exist beforehand.
  mesh->add_surface();
}

glm::vec3 Arc::eye() const {
  const render::Camera3D* cam = render::current_camera(*this);
  const glm::vec3 world_eye = cam ? cam->eye_position() : glm::vec3(0.0f, 10.0f, 10.0f);
  return to_local(world_eye);
}

void Arc::rebuild(const glm::vec3& eye) {
  const glm::vec3 span = to - from;
  const float length = glm::length(span);
  if (length < MIN_SPAN) return;
  std::array<glm::vec3, SEGMENTS + 1> p;
  p[0] = from;
  p[SEGMENTS] = to;
  for (int i = 1; i < SEGMENTS; ++i) {
    // The sine tapers the offset towards the fixed ends: on a span 10 long, s is about 0.31 at i =
    // 1 and 0.89 at i = 4.
    const float s = std::sin(glm::pi<float>() * float(i) / SEGMENTS) * length * JITTER;
    glm::vec3 jitter;
    for (int k = 0; k < 3; ++k) jitter[k] = float(rng_.range(-s, s));
    p[i] = from + span * (float(i) / SEGMENTS) + jitter;
  }
  render::Surface strip;
  strip.positions.reserve(SEGMENTS * 6);
  for (int i = 0; i < SEGMENTS; ++i) {
    const glm::vec3 a = p[i], b = p[i + 1];
    glm::vec3 side = glm::cross(b - a, eye - a);
    const float n = glm::length(side);
    // Looking straight along a segment: any side will do for a segment seen end on.
    side = n > 1e-6f ? side / n : glm::vec3(1.0f, 0.0f, 0.0f);
    side *= width * 0.5f;
    for (const glm::vec3& v : {a - side, a + side, b + side, a - side, b + side, b - side})
      strip.positions.push_back(v);
  }
  strip.normals.assign(strip.positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
  mesh->surfaces[0] = std::move(strip);
  mesh->changed();
  ++rebuilds_;
}

void Arc::process(double delta) {
  age_ += delta;
  // With the age tested first, a life of zero ends here and never reaches the division below.
  if (age_ >= life) {
    queue_free();
    return;
  }
  material_->albedo_color = color;
  // Replaces whatever alpha `color` carries; halfway through the life it is 0.5.
  material_->albedo_color.a = float(1.0 - age_ / life);
  next_ -= delta;
  if (next_ <= 0.0) {
    next_ = REFRESH;
    rebuild(eye());
  }
}

}  // namespace zerav
