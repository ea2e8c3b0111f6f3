/*
 * Walks the host's monster views twice a second and remembers the last verdict for each id, so a
 * view's subtree is walked only when its verdict changes. A profile change zeroes the countdown,
 * which makes the next frame check at once.
 */
#include "art/shadow_governor.hpp"

#include <glm/geometric.hpp>

#include "engine/render/ribbon.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

namespace {
constexpr std::string_view REST = "shadow_rest";
}

double ShadowGovernor::near_of(std::string_view profile) {
  if (profile == Graphics::BALANCED) return 16.0;
  if (profile == Graphics::PERFORMANCE) return 0.0;
  return -1.0;
}

ShadowGovernor::ShadowGovernor() : Node("Sombras") {
  set_behaviour(true);
}

void ShadowGovernor::enter_tree() {
  add_to_group(Graphics::PROFILE_GROUP);
  set_profile(Graphics::saved());
}

void ShadowGovernor::set_profile(std::string_view profile) {
  profile_ = Graphics::sanitize(profile);
  countdown_ = 0.0;
}

void ShadowGovernor::process(double delta) {
  countdown_ -= delta;
  if (countdown_ > 0.0) return;
  countdown_ = CHECK_EVERY;
  check();
}

void ShadowGovernor::check() {
  Node* valley = parent();
  const auto* host = valley && valley->parent() ? valley->parent()->as<MonsterViews>() : nullptr;
  const render::Camera3D* cam = render::current_camera(*this);
  if (!host || !cam) return;
  const double reach = near_of(profile_);
  const glm::vec3 eye = cam->global_position();
  host->each_monster_view([&](int64_t id, Node3D& view, bool boss) {
    // A hidden view keeps its stored verdict and is judged again once it shows.
    if (!view.is_visible_in_tree()) return;
    const bool near =
        reach < 0.0 || boss ||
        (reach > 0.0 && static_cast<double>(glm::distance(view.global_position(), eye)) < reach);
    // An id met for the first time is shaded whatever its verdict.
    auto [it, added] = near_.try_emplace(id, near);
    if (!added && it->second == near) return;
    it->second = near;
    shade(view, near);
  });
}

void ShadowGovernor::shade(Node& view, bool near) {
  view.for_each_descendant([near](Node& n) {
    auto* v = n.as<render::VisualInstance3D>();
    if (!v) return;
    // Stored once only: a second pass would otherwise record the false written by the first, and
    // the shadow could not come back.
    if (!v->has_meta(REST)) v->set_meta(REST, v->cast_shadow);
    v->cast_shadow = near && v->get_meta(REST).as_bool();
  });
}

}  // namespace zerav
