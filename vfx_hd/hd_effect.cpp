/*
 * Looks up an effect id in the recipe book, fills in what the caller left out and hands the recipe
 * to HdFx::run. The book's functions are optional: a missing one gives an empty recipe, an empty
 * palette or a reach of zero. A placed node goes through context_at and fire once, then counts
 * down to its own removal.
 */
#include "vfx_hd/hd_effect.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <glm/geometric.hpp>

#include <cmath>
#include <utility>

namespace zerav::HdEffect {

namespace {

StageBuilder& stage_builder() {
  static StageBuilder b;
  return b;
}

}  // namespace

std::vector<Node3D*> fire(Node3D& world, std::string_view id, const HdFx::EffectContext& context,
                          double impact_delay, std::string_view profile) {
  const HdFx::RecipeBook& book = HdFx::book();
  const HdFx::Recipe recipe = book.layers ? book.layers(id) : HdFx::Recipe{};
  if (recipe.empty()) {
    log::error("Efecto HD desconocido: {}", id);
    return {};
  }
  HdFx::EffectContext copy = context;
  // A palette set by the caller wins over the id's own.
  if (!copy.pal) copy.pal = palette_for(id);
  const double delay = impact_delay >= 0.0 ? impact_delay : HdFx::lead(recipe);
  const HdFx::QualitySpec budget = HdFx::quality(profile == "auto" ? std::string_view{} : profile);
  return HdFx::run(world, recipe, copy, delay, budget);
}

HdFx::EffectPalette palette_for(std::string_view id) {
  const HdFx::RecipeBook& book = HdFx::book();
  return book.palette ? book.palette(id) : HdFx::EffectPalette{};
}

double reach(std::string_view id) {
  const HdFx::RecipeBook& book = HdFx::book();
  return book.reach ? book.reach(id) : 0.0;
}

HdFx::EffectContext context_at(const glm::mat4& transform, std::string_view id) {
  // The local +Z axis, flattened to the ground; a nearly vertical one falls back to world +Z.
  glm::vec3 ahead(transform[2]);
  ahead.y = 0.0f;
  const float len = glm::length(ahead);
  ahead = len > 0.01f ? ahead / len : glm::vec3(0.0f, 0.0f, 1.0f);
  HdFx::EffectContext c;
  const glm::vec3 base(transform[3]);
  c.base = base;
  c.from = base + glm::vec3(0.0f, 1.1f, 0.0f);
  c.to = base + ahead * static_cast<float>(reach(id));
  // Matches HdFx::forward, which is (sin yaw, 0, cos yaw): facing +X gives a quarter turn.
  c.yaw = std::atan2(ahead.x, ahead.z);
  c.radius = CONTEXT_RADIUS;
  c.scale = 1.0f;
  return c;
}

void install_stage(StageBuilder builder) {
  stage_builder() = std::move(builder);
}

void EffectNode::ready() {
  // Directly under the tree's root the node plays nothing itself, whatever autoplay says.
  if (parent() == &tree()->root()) {
    if (stage_builder()) stage_builder()(*this);
    return;
  }
  if (!autoplay) return;
  // Layers go under the parent, so freeing this node does not take them along.
  Node3D* into = parent() && parent()->as_node3d() ? parent()->as_node3d() : this;
  (void)fire(*into, effect_id, context_at(global_transform(), effect_id), -1.0, profile);
  const HdFx::RecipeBook& book = HdFx::book();
  const HdFx::Recipe recipe = book.layers ? book.layers(effect_id) : HdFx::Recipe{};
  // A tween rather than a timer: it stands still while the node's subtree is paused.
  create_tween().interval(HdFx::lead(recipe) + HdFx::tail(recipe) + END_MARGIN).callback([this] {
    queue_free();
  });
}

}  // namespace zerav::HdEffect
