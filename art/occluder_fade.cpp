/*
 * Splits into a fade for the covering body and a reveal for the hero. box_of gives the box that
 * covers tests, and a yes or no of that kind drives step, which reads the last fade from the
 * model's meta, moves it and copies it to the meshes. reveal keeps a flag on the hero in the same
 * way and hands out one shared overlay. body_meshes picks the meshes for both box_of and step.
 */
#include "art/occluder_fade.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "art/nature.hpp"

namespace zerav::OccluderFade {
namespace {

// Visible from the mesh up to the model (the model's own flag included), in a tree or not.
bool shown_below(const Node& mesh, const Node3D& model) {
  // Nodes above the model are not looked at, so a hidden parent of the model does not count here.
  for (const Node* n = &mesh; n; n = n->parent()) {
    if (const auto* n3 = dynamic_cast<const Node3D*>(n); n3 && !n3->is_visible()) return false;
    if (n == &model) return true;
  }
  return true;
}

}  // namespace

bool covers(const glm::vec3& camera, const glm::vec3& hero_feet, const render::Aabb& box) {
  if (box.empty()) return false;
  const glm::vec3 chest = hero_feet + glm::vec3(0.0f, CHEST, 0.0f);
  const glm::vec3 d = chest - camera;
  // Slab test over the segment's parameter 0..1.
  float t0 = 0.0f, t1 = 1.0f;
  for (int a = 0; a < 3; ++a) {
    // Along an axis where the segment hardly moves the division would blow up, so the camera only
    // has to lie inside that slab.
    if (std::abs(d[a]) < 1e-8f) {
      if (camera[a] < box.min[a] || camera[a] > box.max[a]) return false;
      continue;
    }
    float near = (box.min[a] - camera[a]) / d[a];
    float far = (box.max[a] - camera[a]) / d[a];
    if (near > far) std::swap(near, far);
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    if (t0 > t1) return false;
  }
  return true;
}

std::vector<render::MeshInstance3D*> body_meshes(const Node3D& model) {
  std::vector<render::MeshInstance3D*> all, casting;
  model.for_each_descendant([&](Node& n) {
    auto* m = dynamic_cast<render::MeshInstance3D*>(&n);
    if (!m || !m->mesh || !shown_below(*m, model)) return;
    all.push_back(m);
    if (m->cast_shadow) casting.push_back(m);
  });
  return casting.empty() ? all : casting;
}

render::Aabb box_of(const Node3D& model) {
  render::Aabb box;
  for (const render::MeshInstance3D* m : body_meshes(model))
    box.merge(m->mesh->aabb().transformed(m->global_transform()));
  return box.empty() ? render::Aabb::of(glm::vec3(0.0f), glm::vec3(0.0f)) : box;
}

float step(Node3D& model, bool covering, double delta) {
  const auto now = static_cast<float>(model.metas().get_float(META, 0.0));
  const float goal = covering ? MAX : 0.0f;
  // At a delta of 1/60 s this is 0.055, so a full fade takes ten frames; a negative delta counts
  // as zero.
  const float reach = EASE * MAX * static_cast<float>(std::max(delta, 0.0));
  const float next = now < goal ? std::min(goal, now + reach) : std::max(goal, now - reach);
  // Changes of 0.001 or less are not written, except the last one to exactly 0, which leaves the
  // meshes fully opaque.
  if (std::abs(next - now) > 0.001f || (next == 0.0f && now != 0.0f)) {
    model.set_meta(META, static_cast<double>(next));
    for (render::MeshInstance3D* m : body_meshes(model)) m->transparency = next;
  }
  return next;
}

const std::shared_ptr<render::ShaderMaterial>& silhouette() {
  // Held through a pointer that is never deleted, so the material is not destroyed with the other
  // statics at exit.
  static const auto* made = [] {
    auto m =
        std::make_shared<render::ShaderMaterial>(Nature::shader_variant("hero_silhouette", {}));
    m->state.render_priority = 127;
    return new std::shared_ptr<render::ShaderMaterial>(std::move(m));
  }();
  return *made;
}

bool reveal(Node3D& hero, bool on) {
  // Only a change of state walks the meshes, so calling this every frame is cheap.
  if (hero.metas().get_bool(REVEAL_META, false) == on) return on;
  hero.set_meta(REVEAL_META, on);
  const auto& overlay = silhouette();
  hero.for_each_descendant([&](Node& n) {
    auto* m = dynamic_cast<render::MeshInstance3D*>(&n);
    if (!m || !m->cast_shadow) return;
    // An overlay of the body's own (a weapon's aura, a hit flash) is left where it is.
    if (on && !m->material_overlay) m->material_overlay = overlay;
    if (!on && m->material_overlay == overlay) m->material_overlay.reset();
  });
  return on;
}

}  // namespace zerav::OccluderFade
