// The effect-pack scenes played for the game's purposes (Ravesk): the portal at both ends of a
// teleport, the legendary loot orb, the circular area warning and the eruptions of boss
// telegraphs, the lightning and fireball of bolts, the sword slash of a skill, the burn of
// critical hits; each with the size, timing and clean-up the game needs. And the warm-up: every
// pack scene and the most common drawn effects rendered once out of sight when the world is
// built, so that their first real use finds them ready.
#pragma once

#include "art/skill_fx.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/value.hpp"
#include "engine/render/scene.hpp"
#include "vfx/pack_scene.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <string_view>

namespace zerav::Ravesk {

inline constexpr double PORTAL_HOLD = 0.9;
inline constexpr double LEGENDARY_SECONDS = 2.6;
inline constexpr int LEGENDARY_RARITY = 3;
inline constexpr double AOE_BASE_RADIUS = 2.5;
inline constexpr double AOE_MIN_SCALE = 0.4;
inline constexpr double LIGHTNING_SCALE = 2.6;
inline constexpr double ERUPTION_BASE_RADIUS = 1.5;
inline constexpr double BURN_SECONDS = 2.2;
inline constexpr double BURN_FADE = 1.6;
inline constexpr float BURN_HEIGHT = 0.5f;
inline constexpr std::string_view BURN_NODE = "Quemadura";
inline constexpr double FIREBALL_FLIGHT = SkillFx::FIREBALL_FLIGHT;
inline constexpr float FIREBALL_DROP = 0.95f;
inline constexpr float SLASH_HEIGHT = 1.0f;
inline constexpr float SLASH_SCALE = 1.6f;
inline constexpr double SAFETY_SECONDS = 4.0;
inline constexpr float WARM_DEPTH = -400.0f;
inline constexpr double WARM_SECONDS = 1.2;
inline constexpr int WARM_SIZE = 96;
inline constexpr float WARM_FOV = 100.0f;
inline constexpr std::string_view WARM_NODE = "Precalentamiento";

bool is_legendary(const Dict& item);
double aoe_scale(double radius);
double eruption_scale(double radius);
// The horizontal unit direction from `from` to `at`; (0, 0, -1) within 0.2 m.
glm::vec3 heading(const glm::vec3& from, const glm::vec3& at);

// Points are world points; each scene is tuned to the profile and frees itself.
PackScene* portal(Node3D& world, const glm::vec3& at);
PackScene* legendary(Node3D& world, const glm::vec3& at);
PackScene* aoe(Node3D& world, const glm::vec3& at, double radius, double seconds);
PackScene* lightning(Node3D& world, const glm::vec3& at);
PackScene* eruption(Node3D& world, const glm::vec3& at, double radius);
// Starts the target's burn, or keeps it burning 2.2 s past this hit.
void burn(Node3D& target);
// Null when the world is not in the tree.
PackScene* fireball(Node3D& world, const glm::vec3& from, const glm::vec3& at);
PackScene* sword_slash(Node3D& world, const glm::vec3& from, const glm::vec3& at);

// The layered effects' prewarm, called on the warm-up's holder inside the stage; empty until
// that layer sets it.
std::function<void(Node3D& holder)>& hd_prewarm();
// The warm-up stage under `world` (null when the world is not in the tree); it goes after
// WARM_SECONDS.
render::SubViewport* warm_up(Node3D& world);

// Gives the skill-effect director the sword slash, fireball and lightning.
void serve_director();

}  // namespace zerav::Ravesk
