// The way the game reaches the layered effects: whether a hero's strike, or a boss's blow,
// special or rage, is drawn as a layered effect (so the caller leaves out its older visuals), the
// effect context of each, and the firing of its recipe; a stretched ground warning, the common and
// world-event effects, the name of an item rarity, the spot for loot, a hero's weapon-trail look
// and the warm-up of the layered shaders.
#pragma once

#include "engine/core/node3d.hpp"
#include "vfx_hd/hd_palette.hpp"
#include "vfx_hd/hd_types.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::HdBridge {

inline constexpr float CHEST = 1.1f;  // the chest above the feet (times the scale for bosses)
inline constexpr double ATTACK_DELAY = 0.1;
inline constexpr double PREWARM_SECONDS = 0.25;
inline constexpr std::array<std::string_view, 4> RARITY_NAMES = {"comun", "raro", "epico",
                                                                 "legendario"};
inline constexpr float LOOT_AHEAD = 1.6f;
inline constexpr float HERO_RADIUS = 3.6f;
inline constexpr float BOSS_BLOW_SCALE = 1.3f;

// While on, no boss effect is reported as drawn (the callers keep their older visuals). Off at
// start; nothing turns it on.
bool& bosses_off();

bool has_hero(std::string_view hero, std::string_view slot);
bool live(std::string_view hero, std::string_view slot);
std::string slot_of(std::string_view kind, bool ultimate);
// Seconds from the start of a strike to its impact.
double impact_delay(std::string_view hero, std::string_view slot);

// The effect context of a hero's strike: the target point, or the slot's reach ahead.
HdFx::EffectContext hero_context(std::string_view hero, std::string_view slot,
                                 const glm::vec3& origin, float yaw, std::optional<glm::vec3> at,
                                 int combo = 0, float radius = HERO_RADIUS, float scale = 1.0f,
                                 bool own = false);
std::vector<Node3D*> hero_strike(Node3D& world, std::string_view hero, std::string_view slot,
                                 const glm::vec3& origin, float yaw, std::optional<glm::vec3> at,
                                 double impact_delay, int combo = 0, float radius = HERO_RADIUS,
                                 float scale = 1.0f, bool own = false);

bool boss_live(std::string_view boss, std::string_view kind = "golpe");
// The special a boss draws for a telegraph of `shape`, or "" for none.
std::string special_kind(std::string_view boss, std::string_view shape);
double special_scale(std::string_view kind, double length);
HdFx::EffectContext boss_context(const glm::vec3& origin, float yaw, const glm::vec3& at,
                                 float scale = 1.0f);
std::vector<Node3D*> boss_strike(Node3D& world, std::string_view boss, const glm::vec3& origin,
                                 float yaw, const glm::vec3& at, double impact_delay = 0.0,
                                 std::string_view kind = "golpe", float scale = 1.0f);
// The rage aura under the boss's body node; stands until HdFx::release.
Node3D& boss_rage(Node3D& body, std::string_view boss, float radius, float height);

// The ground warning stretched to `radius` and `seconds`: it fills at once over the seconds and
// its blast lands when it is full.
std::vector<Node3D*> telegraph(Node3D& world, const glm::vec3& at, float radius, double seconds);
std::vector<Node3D*> common(Node3D& world, std::string_view kind, const glm::vec3& at,
                            float yaw = 0.0f);
// A world event's effect in its kind's palette (loot in its rarity's tint). A negative delay
// starts the first layer at once.
std::vector<Node3D*> world_fx(Node3D& world, std::string_view kind, const glm::vec3& at,
                              std::string_view rarity = {}, double delay = -1.0,
                              float scale = 1.0f);

std::string rarity_name(int64_t rarity);
// 1.6 m beyond the hero as the camera looking along -(sin yaw, 0, cos yaw) sees it.
glm::vec3 loot_spot(const glm::vec3& hero, float camera_yaw);
HdPalette::TrailLook weapon_trail(std::string_view hero);

// Draws every layered shader once, out of sight, on each mesh and emitter the kinds use; the
// holder frees itself after PREWARM_SECONDS.
void prewarm(Node3D& world);

// The recipe catalogue installed for the effect entry, and the warm-up in the effect pool's
// hook. Called once at start-up.
void install();

}  // namespace zerav::HdBridge
