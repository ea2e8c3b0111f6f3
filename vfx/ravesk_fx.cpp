#include "vfx/ravesk_fx.hpp"

#include "art/boss_fx.hpp"
#include "art/effects.hpp"
#include "art/energy_shapes.hpp"
#include "audio/sfx.hpp"
#include "engine/audio/players.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/weak_ref.hpp"
#include "shared/hit_look.hpp"
#include "vfx/fx_pool.hpp"
#include "vfx/zodovur_fx.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zerav::Ravesk {

bool is_legendary(const Dict& item) {
  return item.get_int("rarity", -1) >= LEGENDARY_RARITY;
}

double aoe_scale(double radius) {
  return std::max(radius / AOE_BASE_RADIUS, AOE_MIN_SCALE);
}

double eruption_scale(double radius) {
  return std::max(radius / ERUPTION_BASE_RADIUS, AOE_MIN_SCALE);
}

glm::vec3 heading(const glm::vec3& from, const glm::vec3& at) {
  const glm::vec2 flat(at.x - from.x, at.z - from.z);
  const float d = glm::length(flat);
  if (!(d > 0.2f)) return {0.0f, 0.0f, -1.0f};
  return {flat.x / d, 0.0f, flat.y / d};
}

namespace {

constexpr glm::vec3 UP(0.0f, 1.0f, 0.0f);

// A tuned scene of the kind under `world` at a world point.
PackScene& stage(Node3D& world, PackKind kind, const glm::vec3& at, float scale = 1.0f) {
  auto made = PackScene::instance(kind);
  FxPool::tune(*made);
  PackScene& scene = world.add_child(std::move(made));
  scene.set_position(world.to_local(at));
  scene.set_scale(glm::vec3(scale));
  return scene;
}

void free_when_finished(PackScene& scene) {
  PackScene* s = &scene;
  scene.finished.connect(scene, [s] { s->queue_free(); });
}

// Fireball and sword slash: placed at the spot facing along the heading, freed when finished
// or after SAFETY_SECONDS at the latest.
PackScene* one_shot(Node3D& world, PackKind kind, const glm::vec3& spot, const glm::vec3& toward,
                    float scale) {
  if (!world.is_inside_tree()) return nullptr;
  PackScene& scene = stage(world, kind, spot, scale);
  scene.look_at(spot + toward);
  free_when_finished(scene);
  PackScene* s = &scene;
  scene.later(SAFETY_SECONDS, [s] { s->queue_free(); });
  return &scene;
}

}  // namespace

PackScene* portal(Node3D& world, const glm::vec3& at) {
  PackScene& scene = stage(world, PackKind::VORTEX, at);
  scene.one_shot = true;
  scene.hold_time = PORTAL_HOLD;
  PackScene* s = &scene;
  scene.closed.connect(scene, [s] { s->queue_free(); });
  return &scene;
}

PackScene* legendary(Node3D& world, const glm::vec3& at) {
  PackScene& scene = stage(world, PackKind::LOOT_ORB, at);
  PackScene* s = &scene;
  scene.later(LEGENDARY_SECONDS, [s] { s->queue_free(); });
  return &scene;
}

PackScene* aoe(Node3D& world, const glm::vec3& at, double radius, double seconds) {
  PackScene& scene = stage(world, PackKind::AREA_WARNING, at, float(aoe_scale(radius)));
  scene.warning_time = seconds;
  free_when_finished(scene);
  return &scene;
}

PackScene* lightning(Node3D& world, const glm::vec3& at) {
  PackScene& scene = stage(world, PackKind::LIGHTNING, at, float(LIGHTNING_SCALE));
  free_when_finished(scene);
  return &scene;
}

PackScene* eruption(Node3D& world, const glm::vec3& at, double radius) {
  PackScene& scene = stage(world, PackKind::ERUPTION, at, float(eruption_scale(radius)));
  scene.one_shot = true;
  free_when_finished(scene);
  return &scene;
}

void burn(Node3D& target) {
  if (!target.is_inside_tree()) return;
  auto* node = dynamic_cast<PackScene*>(target.find_child(BURN_NODE));
  if (node) {
    node->set_emitting(true);
  } else {
    auto made = PackScene::instance(PackKind::BURN);
    FxPool::tune(*made);
    made->set_name(std::string(BURN_NODE));
    made->set_position(UP * BURN_HEIGHT);
    node = &target.add_child(std::move(made));
  }
  // Milliseconds of the tree's clock: two hits within one frame still differ from a later one.
  const int64_t until = int64_t(std::llround(target.tree()->time() * 1000.0)) +
                        int64_t(std::llround(BURN_SECONDS * 1000.0));
  node->set_meta("until", Value(until));
  const WeakRef<PackScene> ref(node);
  target.later(BURN_SECONDS, [ref, until] {
    PackScene* b = ref.get();
    if (!b || b->get_meta("until").as_int() != until) return;
    b->set_emitting(false);
    b->later(BURN_FADE, [ref, until] {
      PackScene* c = ref.get();
      if (c && c->get_meta("until").as_int() == until) c->queue_free();
    });
  });
}

PackScene* fireball(Node3D& world, const glm::vec3& from, const glm::vec3& at) {
  const glm::vec3 h = heading(from, at);
  const glm::vec3 spot = at - h * float(FIREBALL_FLIGHT) + UP * FIREBALL_DROP;
  return one_shot(world, PackKind::FIREBALL, spot, h, 1.0f);
}

PackScene* sword_slash(Node3D& world, const glm::vec3& from, const glm::vec3& at) {
  return one_shot(world, PackKind::SWORD_SLASH, from + UP * SLASH_HEIGHT, heading(from, at),
                  SLASH_SCALE);
}

void serve_director() {
  SkillFx::Hooks& h = SkillFx::hooks();
  h.sword_slash = [](Node3D& world, const glm::vec3& from, const glm::vec3& at) {
    sword_slash(world, from, at);
  };
  h.fireball = [](Node3D& world, const glm::vec3& from, const glm::vec3& at) {
    fireball(world, from, at);
  };
  h.lightning = [](Node3D& world, const glm::vec3& at) { lightning(world, at); };
}

// ---- Warm-up ------------------------------------------------------------------------------

std::function<void(Node3D&)>& hd_prewarm() {
  static std::function<void(Node3D&)> hook;
  return hook;
}

namespace {

void silence_and_show(Node& scene) {
  scene.for_each_descendant([](Node& n) {
    if (auto* p = dynamic_cast<audio::AudioPlayer3D*>(&n)) {
      p->stop();
      p->set_volume_db(-80.0f);
    }
    if (auto* v = dynamic_cast<Node3D*>(&n)) v->set_visible(true);
  });
}

// One of each common drawn effect around the holder's point.
void common_effects(Node3D& holder) {
  const glm::vec3 p = holder.global_position();
  BossFx::cone(holder, p + glm::vec3(-3.0f, 0.0f, 0.0f), 0.0, 3.0, 70.0, 1.2);
  BossFx::donut(holder, p + glm::vec3(3.0f, 0.0f, 0.0f), 1.0, 2.5, 1.2);
  Effects::damage_number(holder, p, HitLook::of(1234, true, false, true));
  Effects::damage_number(holder, p + glm::vec3(1.0f, 0.0f, 0.0f),
                         HitLook::of(56, false, true, false));
  Effects::burst(holder, p + glm::vec3(0.0f, 0.0f, -2.0f), {1.0f, 0.8f, 0.4f, 0.8f}, 2.0f);
  Effects::pillar(holder, p + glm::vec3(2.0f, 0.0f, -2.0f), {0.6f, 0.8f, 1.0f, 1.0f}, 0.8f);
  Effects::sparks(holder, p + glm::vec3(-2.0f, 0.5f, -2.0f), {1.0f, 0.9f, 0.6f, 1.0f}, 6);
  SkillFx::_ring(holder, p + glm::vec3(0.0f, 0.0f, -4.0f), {1.0f, 0.8f, 0.4f, 1.0f}, 1.5f, 0.6,
                 0.0);
  // A technique as the director draws it (light, rings, star, the hero's own effect and its
  // flipbook) and a cast's explosion, so the first real ones find their looks built.
  // Silent: nothing of the stage is heard.
  auto sound = std::exchange(SkillFx::hooks().sound, [](Node3D&, std::string_view, const glm::vec3&,
                                                        double, std::string_view, double) {});
  SkillFx::play(holder, "lyra", "skill", p + glm::vec3(0.0f, 0.0f, -6.0f), 1.5, 1.0, p);
  SkillFx::hooks().sound = std::move(sound);
  if (EnergyShapes* shapes = EnergyShapes::installed())
    shapes->explosion(holder, glm::vec3(4.0f, 0.0f, -4.0f), {0.7f, 0.55f, 1.0f, 1.0f}, 0.8f);
  // The flipbooks of the skills that have one: their sheets are read here, not on a strike.
  int i = 0;
  for (const Zodovur::Effect& e : Zodovur::EFFECTS) {
    const std::string_view key = e.played_for;
    const size_t colon = key.find(':');
    Zodovur::play(holder, key.substr(0, colon), key.substr(colon + 1),
                  p + glm::vec3(-4.0f + 2.0f * float(i++), 1.0f, -6.0f));
  }
  if (const auto& prewarm = hd_prewarm()) prewarm(holder);
}

}  // namespace

render::SubViewport* warm_up(Node3D& world) {
  if (!world.is_inside_tree()) return nullptr;
  // The stage stands in the world, far below anything the player sees; a small view draws the
  // whole world (its sun, its environment) through a camera of its own that looks only at the
  // stage, so what it draws is built as the main view will need it.
  auto& stage = world.make_child<Node3D>(std::string(WARM_NODE));
  auto& view = stage.make_child<render::SubViewport>("Vista", glm::ivec2(WARM_SIZE));
  view.update = render::SubViewport::Update::ALWAYS;
  view.shared_world = &world.tree()->root();
  auto& cam = view.make_child<render::Camera3D>("Camara");
  cam.fov = WARM_FOV;
  cam.set_position({0.0f, WARM_DEPTH + 5.0f, 12.0f});
  cam.look_at({0.0f, WARM_DEPTH, 0.0f});
  cam.make_current();
  int i = 0;
  for (PackKind kind : PackScene::KINDS) {
    auto made = PackScene::instance(kind);
    silence_and_show(*made);
    made->set_position({(float(i++) - 4.5f) * 2.0f, WARM_DEPTH, 0.0f});
    stage.add_child(std::move(made));
  }
  auto& holder = stage.make_child<Node3D>("Muestras");
  holder.set_position({0.0f, WARM_DEPTH, 4.0f});
  common_effects(holder);
  Node3D* s = &stage;
  stage.later(WARM_SECONDS, [s] { s->queue_free(); });
  return &view;
}

}  // namespace zerav::Ravesk
