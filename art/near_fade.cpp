/*
 * Gives materials a near fade in two ways, both working on copies. One sets the renderer's own
 * distance fade on the copy and needs nothing more; the other registers the copy, and a node then
 * rewrites its alpha, emission and blending from the current camera's distance. Both use the same
 * two distances.
 */
#include "art/near_fade.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "engine/render/ribbon.hpp"
#include "engine/render/scene.hpp"

namespace zerav::NearFade {

namespace {

// The pointers serve only as identities to look up and are never followed. Readers and writers
// both take the lock.
struct Registry {
  std::mutex lock;
  std::set<const render::Material*> whole;
};

Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

}  // namespace

std::shared_ptr<render::StandardMaterial> faded(const render::StandardMaterial& material) {
  auto copy = material.duplicate();
  // The renderer's distance fade dithers with a screen-space pattern and ramps the density
  // smoothly between the two distances.
  copy->distance_fade = true;
  copy->distance_fade_min = START;
  copy->distance_fade_max = END;
  return copy;
}

float transparency_at(float distance) {
  // The ramp is flat at both ends, so the fade starts and stops without a jolt: 2.5 gives about
  // 0.84 and 3.5 gives 0.5.
  const float t = std::clamp((distance - START) / (END - START), 0.0f, 1.0f);
  return 1.0f - t * t * (3.0f - 2.0f * t);
}

std::shared_ptr<render::StandardMaterial> fading_whole(const render::StandardMaterial& material) {
  auto copy = material.duplicate();
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  r.whole.insert(copy.get());
  return copy;
}

bool fades_whole(const render::Material* material) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  return r.whole.count(material) > 0;
}

Whole::Whole(std::vector<std::shared_ptr<render::StandardMaterial>> materials,
             const render::Aabb& box)
    : Node3D("Desvanecer"), materials_(std::move(materials)), box_(box) {
  whole_.reserve(materials_.size());
  for (const auto& m : materials_) {
    // The look is recorded once, and later fades compute from it, so changes made afterwards to a
    // material's alpha or emission are overwritten.
    whole_.push_back({m->albedo_color.a, m->emission_energy, m->state.blend, m->state.depth_write});
  }
  set_behaviour(true);
}

void Whole::fade_from(const glm::vec3& eye) {
  const Node3D* holder = parent() ? parent()->as_node3d() : nullptr;
  const glm::vec3 local =
      holder ? glm::vec3(glm::inverse(holder->global_transform()) * glm::vec4(eye, 1.0f)) : eye;
  // Clamping the eye to the box gives the nearest point; an eye inside is at distance 0 and fades
  // everything out.
  const float t = transparency_at(glm::distance(local, glm::clamp(local, box_.min, box_.max)));
  // A still or distant camera costs no writes. The starting value of -1 can never match, so the
  // first call is applied.
  if (t == transparency_) return;
  transparency_ = t;
  // Blended only while it fades: whole, each draws and hides what is behind it as before.
  for (size_t i = 0; i < materials_.size(); ++i) {
    render::StandardMaterial& m = *materials_[i];
    const Look& look = whole_[i];
    m.albedo_color.a = look.alpha * (1.0f - t);
    m.emission_energy = look.emission_energy * (1.0f - t);
    const bool fading = t > 0.0f && look.blend == render::BlendMode::OPAQUE;
    m.state.blend = fading ? render::BlendMode::ALPHA : look.blend;
    m.state.depth_write = t <= 0.0f && look.depth_write;
  }
  for (const auto& shader : shaders) shader->set_shader_parameter("fade", 1.0f - t);
}

void Whole::process(double /*delta*/) {
  if (const render::Camera3D* cam = render::current_camera(*this)) {
    fade_from(cam->global_position());
  }
}

}  // namespace zerav::NearFade
