/*
 * Turns gameplay events such as hero strikes, boss strikes, ground warnings and loot into effects
 * spawned under a world node. Most spawning functions fill an EffectContext with positions, yaw,
 * scale and sometimes a palette, then pass it to HdEffect::fire with a recipe path built from a
 * prefix and the caller's names. The telegraph instead edits its recipe layers and runs them
 * directly. Separate queries tell callers whether a recipe set applies and how long to delay it.
 * The boss switch is the one piece of mutable state held here.
 */
#include "vfx_hd/hd_bridge.hpp"

#include "art/skill_fx.hpp"
#include "art/strike_timing.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/ribbon.hpp"
#include "engine/render/scene.hpp"
#include "vfx/ravesk_fx.hpp"
#include "vfx_hd/hd_effect.hpp"
#include "vfx_hd/hd_fx.hpp"
#include "vfx_hd/hd_recipes.hpp"
#include "vfx_hd/hd_world_recipes.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::HdBridge {

namespace {

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// Yaw is in radians, and the result is a unit vector on the ground plane: yaw 0 gives +Z and a
// quarter turn gives +X.
glm::vec3 forward_of(float yaw) {
  return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Returns a reference to one function-local flag, so callers switch boss effects by assigning to
// the result. boss_live reads it on each call, so a change affects the next query.
bool& bosses_off() {
  static bool off = false;
  return off;
}

bool has_hero(std::string_view hero, std::string_view slot) {
  return HdFx::ENABLED && listed(HdRecipes::HEROES, hero) && listed(HdRecipes::SLOTS, slot);
}

bool live(std::string_view hero, std::string_view slot) {
  // Every hero with recipes is drawn with them.
  return has_hero(hero, slot);
}

std::string slot_of(std::string_view kind, bool ultimate) {
  return ultimate ? std::string("ultimate") : std::string(kind);
}

// Timing table first, release times second: the first listed hit wins, and the slot-specific
// fallbacks apply only when the table has no hits. ATTACK_DELAY covers the remaining slots.
double impact_delay(std::string_view hero, std::string_view slot) {
  // Bolt and ultimate share the timing entry of "skill", but the fallbacks below still test the
  // original slot.
  const std::string_view action = slot == "bolt" || slot == "ultimate" ? "skill" : slot;
  const std::vector<double> hits = StrikeTiming::hits(hero, action);
  if (!hits.empty()) return hits.front();
  if (slot == "skill") return SkillFx::technique_release(hero);
  if (slot == "whirl" || slot == "bolt") return SkillFx::slot_release(hero, slot);
  if (slot == "ultimate") return SkillFx::ultimate_release(hero);
  return ATTACK_DELAY;
}

HdFx::EffectContext hero_context(std::string_view hero, std::string_view slot,
                                 const glm::vec3& origin, float yaw, std::optional<glm::vec3> at,
                                 int combo, float radius, float scale, bool own) {
  const std::string id = "heroes/" + std::string(hero) + "/" + std::string(slot);
  HdFx::EffectContext c;
  c.base = origin;
  c.from = origin + CHEST * UP;
  // Without an explicit target, the effect aims along the yaw at the recipe's reach. Clamping at
  // zero keeps a negative reach from putting the target behind the hero.
  c.to = at.value_or(origin +
                     forward_of(yaw) * static_cast<float>(std::max(HdRecipes::reach(id), 0.0)));
  c.yaw = yaw;
  c.radius = radius;
  c.scale = scale;
  c.combo = combo;
  c.own = own;
  if (own) c.clear = origin;
  return c;
}

std::vector<Node3D*> hero_strike(Node3D& world, std::string_view hero, std::string_view slot,
                                 const glm::vec3& origin, float yaw, std::optional<glm::vec3> at,
                                 double delay, int combo, float radius, float scale, bool own) {
  return HdEffect::fire(world, "heroes/" + std::string(hero) + "/" + std::string(slot),
                        hero_context(hero, slot, origin, yaw, at, combo, radius, scale, own),
                        delay);
}

bool boss_live(std::string_view boss, std::string_view kind) {
  return HdFx::ENABLED && !bosses_off() && listed(HdRecipes::BOSSES, boss) &&
         !HdRecipes::boss(boss, kind).empty();
}

// An empty result means either that no entry matches the boss and shape, or that the matching kind
// is not live.
std::string special_kind(std::string_view boss, std::string_view shape) {
  for (const HdRecipes::Special& s : HdRecipes::BOSS_EXTRA) {
    if (s.boss == boss && s.shape == shape)
      return boss_live(boss, s.kind) ? std::string(s.kind) : std::string();
  }
  return {};
}

// Ratio of wanted length to the length the recipe was designed for: 6 against a design of 4 gives
// 1.5. A design length of zero or less yields 1.0, which avoids the division.
double special_scale(std::string_view kind, double length) {
  const double design = HdRecipes::special_length(kind);
  return design > 0.0 ? length / design : 1.0;
}

HdFx::EffectContext boss_context(const glm::vec3& origin, float yaw, const glm::vec3& at,
                                 float scale) {
  HdFx::EffectContext c;
  c.base = origin;
  // The chest offset grows with the boss's scale, whereas hero_context uses a fixed height.
  c.from = origin + CHEST * scale * UP;
  c.to = at;
  c.yaw = yaw;
  c.scale = scale;
  return c;
}

std::vector<Node3D*> boss_strike(Node3D& world, std::string_view boss, const glm::vec3& origin,
                                 float yaw, const glm::vec3& at, double delay,
                                 std::string_view kind, float scale) {
  return HdEffect::fire(world, "jefes/" + std::string(boss) + "/" + std::string(kind),
                        boss_context(origin, yaw, at, scale), delay);
}

Node3D& boss_rage(Node3D& body, std::string_view boss, float radius, float height) {
  std::optional<HdFx::RageTune> tune;
  if (boss == "abyssal_void_dragon") tune = HdFx::RageTune{"core", "accent", 2.0f, 0.6f};
  return HdFx::rage_aura(body, HdPalette::boss(boss), radius, height, HdFx::quality(), tune);
}

std::vector<Node3D*> telegraph(Node3D& world, const glm::vec3& at, float radius, double seconds) {
  HdFx::Recipe layers = HdRecipes::common("marca");
  for (HdFx::EffectLayer& l : layers) {
    if (l.get_text("fx") != "telegraph") continue;
    // The negative start cancels the delay passed to run below: for 1.5 seconds, -1.5 plus 1.5 is
    // 0. The warning thus fills the whole wait, while the other layers keep their own timing.
    l.set("at", -seconds);
    l.set("time", seconds);
  }
  HdFx::EffectContext c;
  c.base = at;
  c.from = at + CHEST * UP;
  c.to = at;
  // A radius twice MARK_RADIUS gives a scale of 2, so the mark matches the requested area.
  c.scale = radius / static_cast<float>(HdRecipes::MARK_RADIUS);
  c.pal = HdPalette::monster();
  return HdFx::run(world, layers, c, seconds, HdFx::quality());
}

std::vector<Node3D*> common(Node3D& world, std::string_view kind, const glm::vec3& at, float yaw) {
  HdFx::EffectContext c;
  // The base sits one unit behind the target along the yaw, so base and target never coincide and
  // the line between them follows the yaw.
  c.base = at - forward_of(yaw);
  c.from = at + CHEST * UP;
  c.to = at;
  c.yaw = yaw;
  return HdEffect::fire(world, "comunes/" + std::string(kind), c, 0.0);
}

std::vector<Node3D*> world_fx(Node3D& world, std::string_view kind, const glm::vec3& at,
                              std::string_view rarity, double delay, float scale) {
  HdFx::EffectContext c;
  c.base = at;
  c.from = at + CHEST * UP;
  c.to = at;
  c.scale = scale;
  c.pal = HdWorldRecipes::palette(kind, rarity);
  return HdEffect::fire(world, "mundo/" + std::string(kind), c, delay);
}

std::string rarity_name(int64_t rarity) {
  // Out-of-range values take the nearest end: -1 gives the first name, and anything past the end
  // gives the last.
  const int64_t i = std::clamp<int64_t>(rarity, 0, static_cast<int64_t>(RARITY_NAMES.size()) - 1);
  return std::string(RARITY_NAMES[static_cast<size_t>(i)]);
}

glm::vec3 loot_spot(const glm::vec3& hero, float camera_yaw) {
  return hero - forward_of(camera_yaw) * LOOT_AHEAD;
}

HdPalette::TrailLook weapon_trail(std::string_view hero) {
  return HdPalette::weapon_trail(hero);
}

// Draws tiny, almost transparent samples of the effect materials for a short time, so their first
// use happens here and not in the middle of a fight.
void prewarm(Node3D& world) {
  auto& holder = world.make_child<Node3D>("HdPrewarm");
  if (const render::Camera3D* cam =
          world.is_inside_tree() ? render::current_camera(world) : nullptr) {
    const glm::mat4 t = cam->global_transform();
    // Column 3 of the transform is the camera position and column 2 its local Z axis. Cameras look
    // along -Z, so subtracting puts the holder 1.5 units in front, inside the view.
    holder.set_global_position(glm::vec3(t[3]) - 1.5f * glm::vec3(t[2]));
  } else {
    holder.set_global_position(world.global_position());
  }
  const glm::vec3 at = holder.global_position();
  auto faint = [](HdFx::ShaderId id) {
    std::shared_ptr<render::ShaderMaterial> m = HdFx::_mat(id);
    if (m) m->set_shader_parameter("alpha", 0.001f);
    return m;
  };
  using HdFx::ShaderId;
  for (ShaderId id : {ShaderId::SLASH, ShaderId::GROUND, ShaderId::SPRITE_ADD, ShaderId::SPRITE_MIX,
                      ShaderId::BEAM, ShaderId::AURA, ShaderId::DISTORT}) {
    std::shared_ptr<render::ShaderMaterial> m = faint(id);
    if (!m) continue;  // logged when the shaders loaded
    HdFx::_view(holder, HdFx::quad_mesh(), m, at).set_scale(glm::vec3(0.02f));
    // Sprite materials are also drawn through a particle node, since its multimesh is a different
    // draw path from the single quad above.
    if (id == ShaderId::SPRITE_ADD || id == ShaderId::SPRITE_MIX) {
      auto& e = holder.make_child<render::CPUParticles3D>("Particulas");
      e.multimesh->mesh = render::mesh_of(render::quad_surface({0.02f, 0.02f}));
      e.material_override = m;
      e.set_amount(2);
      e.align_to_velocity = true;
      e.set_global_position(at);
      e.restart();
    }
  }
  // The aura has been drawn on a quad in the loop; these add the cone and tube meshes.
  if (std::shared_ptr<render::ShaderMaterial> aura = faint(ShaderId::AURA)) {
    HdFx::_view(holder, HdFx::cone_mesh(), aura, at).set_scale(glm::vec3(0.02f));
    HdFx::_view(holder, HdFx::tube_mesh(), aura, at).set_scale(glm::vec3(0.02f));
  }
  Node3D* h = &holder;
  // The holder owns all the samples, so freeing it removes them together. The pointer is captured
  // by value because the callback runs after this function has returned.
  holder.later(PREWARM_SECONDS, [h] { h->queue_free(); });
}

void install() {
  HdRecipes::install();
  Ravesk::hd_prewarm() = [](Node3D& holder) { prewarm(holder); };
}

}  // namespace zerav::HdBridge
