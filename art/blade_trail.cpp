#include "art/blade_trail.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>

namespace zerav {

namespace {

// Uniform Catmull-Rom between b and c at t, a and d the outer control points.
glm::vec3 catmull_rom(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                      const glm::vec3& d, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 +
                 (3.0f * b - a - 3.0f * c + d) * t3);
}

}  // namespace

BladeTrail::BladeTrail(std::string name) : render::MeshInstance3D(std::move(name)) {
  set_top_level(true);
  cast_shadow = false;
  mesh = std::make_shared<render::Mesh>();
}

void BladeTrail::enter_tree() {
  render::StandardMaterial look;
  look.vertex_color_use_as_albedo = true;
  look.state.unshaded = true;
  look.state.blend = render::BlendMode::ADD;
  look.state.cull = render::CullMode::DISABLED;
  look.state.depth_write = false;
  material_override = render::shared_material(look);
}

void BladeTrail::advance(double delta) {
  // World space: the samples stay where the weapon was while the body moves on.
  set_transform(glm::mat4(1.0f));
  for (Sample& s : samples_) s.age += delta;
  while (!samples_.empty() && samples_.front().age > life) samples_.pop_front();
  if (gate) {
    const int says = gate();
    active = says > 0;
    if (says < 0) samples_.clear();
  }
  const Node3D* w = weapon.get();
  // A life of 0 or less keeps nothing (fades would divide by it).
  if (life <= 0.0) samples_.clear();
  if (active && life > 0.0 && w && w->is_visible_in_tree()) {
    const glm::mat4 g = w->global_transform();
    const glm::vec3 origin(g[3]);
    const glm::vec3 z(g[2]);
    const float len = glm::length(z);
    // Metres along the weapon, whatever its scale.
    const glm::vec3 dir = len > 1e-8f ? z / len : glm::vec3(0.0f, 0.0f, 1.0f);
    samples_.push_back({origin + dir * from, origin + dir * to, 0.0});
  }
  rebuild();
}

size_t BladeTrail::vertex_pairs() const {
  if (!mesh || mesh->surfaces.empty()) return 0;
  return mesh->surfaces[0].positions.size() / 2;
}

void BladeTrail::rebuild() {
  render::Surface s;
  s.primitive = render::PrimitiveType::TRIANGLE_STRIP;
  const size_t n = samples_.size();
  if (n >= 2) {
    const size_t pairs = (n - 1) * STEPS + 1;
    s.positions.reserve(pairs * 2);
    s.colors.reserve(pairs * 2);
    const glm::vec4 inner(tone, 0.0f);
    const glm::vec3 outer = tone * glow;
    for (size_t i = 0; i + 1 < n; ++i) {
      const Sample& a = samples_[i > 0 ? i - 1 : 0];
      const Sample& b = samples_[i];
      const Sample& c = samples_[i + 1];
      const Sample& d = samples_[std::min(i + 2, n - 1)];
      // The last interval also draws t = 1, so the newest sample ends the ribbon.
      const int last = i + 2 == n ? STEPS : STEPS - 1;
      for (int step = 0; step <= last; ++step) {
        const float t = static_cast<float>(step) / static_cast<float>(STEPS);
        const double age = b.age + (c.age - b.age) * static_cast<double>(t);
        const float fade = static_cast<float>(std::clamp(1.0 - age / life, 0.0, 1.0));
        s.positions.push_back(catmull_rom(a.start, b.start, c.start, d.start, t));
        s.positions.push_back(catmull_rom(a.end, b.end, c.end, d.end, t));
        s.colors.push_back(inner);
        s.colors.emplace_back(outer, fade * fade * 0.5f);
      }
    }
  }
  if (mesh->surfaces.empty()) {
    mesh->add_surface(std::move(s));
  } else {
    mesh->surfaces[0] = std::move(s);
  }
  mesh->changed();
}

}  // namespace zerav
