// The skill-effect director: the area effect and the sounds of a hero's strike at its target,
// scaled by the strike kind (its tier), the hero (its colours), the striker's weapon and the
// strike's grade. It knows each hero's own authored effects in the effect manifest (technique,
// whirl, bolt, ultimate) and how long after its start each shows its blow (its release), so
// callers start it that much before the blow.
//
// Sections: tables, own effects and sounds, the director, its stage hooks.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zerav::SkillFx {

struct Profile {
  std::string_view hero;
  std::string_view main;  // the hero's effect colour
  std::string_view alt;   // its second colour
  int points = 4;         // rays of its lingering star
};

// In the order of the effect preview; an id outside the table uses kaelen's row.
inline constexpr std::array<Profile, 8> PROFILES = {{
    {"kaelen", "ffcc66", "c8d4e6", 4},
    {"lyra", "ff8fd0", "a98bff", 8},
    {"thorne", "59e0a0", "cdeeff", 3},
    {"sora", "8a5cff", "6fd6e8", 2},
    {"vael", "ffe9a8", "ffffff", 12},
    {"bram", "66b8ff", "ffe45c", 6},
    {"mei", "4fe0b0", "e6fff4", 5},
    {"suyin", "5fe0c4", "ffe39a", 8},
}};

// One skill tier per strike kind; a kind outside the table takes the "attack" row.
struct Tier {
  std::string_view kind;
  double vfx_duration;     // life of rings and lights
  double linger_duration;  // life of the lingering mark
  double trail_duration;   // life of the caster's weapon trail
  double vfx_scale;
  int rings;
  int embers;  // of the lingering mark
  double light;
  double pitch_jitter;
  std::string_view audio_bus;
};

inline constexpr std::array<Tier, 5> TIERS = {{
    {"attack", 0.45, 0.9, 0.35, 1.0, 1, 14, 1.5, 0.09, "SFX"},
    {"skill", 0.7, 1.8, 0.5, 1.1, 2, 28, 2.5, 0.08, "SFX"},
    {"whirl", 0.9, 2.8, 0.6, 1.2, 3, 48, 3.0, 0.07, "Combat_Heavy"},
    {"bolt", 1.0, 3.2, 0.6, 1.25, 3, 56, 4.0, 0.07, "Combat_Heavy"},
    {"ultimate", 1.6, 5.5, 0.85, 1.6, 5, 120, 7.0, 0.03, "Combat_Heavy"},
}};
// A tier with this many rings or more is an ultimate's.
inline constexpr int ULTIMATE_RINGS = 5;

// The look of a strike's grade (0..7): size and light factors, gold halos, gold sparks and
// the divine pillar's share of the size.
struct GradeLook {
  double scale;
  double light;
  int halos;
  int sparks;
  double pillar;
};

inline constexpr std::array<GradeLook, 8> GRADE_LOOKS = {{
    {1.0, 1.0, 0, 0, 0.0},
    {1.06, 1.15, 0, 0, 0.0},
    {1.12, 1.3, 1, 0, 0.0},
    {1.18, 1.45, 1, 18, 0.0},
    {1.25, 1.6, 2, 30, 0.0},
    {1.3, 1.7, 2, 36, 0.35},
    {1.35, 1.8, 3, 44, 0.5},
    {1.4, 2.0, 3, 56, 0.7},
}};
inline constexpr std::string_view GRADE_GOLD = "ffd86a";
inline constexpr std::string_view GRADE_DIVINE = "fff4c8";

inline constexpr double OWN_ULTIMATE_GLOW = 0.35;  // glow of a kind the hero has its own effect for
inline constexpr size_t MAX_LINGERS = 14;          // live lingering marks across the process

// Shared with the effect packs: heroes whose bolt is a fireball and whose skill adds the sword
// slash, and how far before its target a fireball starts (also the caster point assumed when a
// strike has none).
inline constexpr std::array<std::string_view, 1> FIREBALL_HEROES = {"kaelen"};
inline constexpr std::array<std::string_view, 1> SLASH_HEROES = {"kaelen"};
inline constexpr double FIREBALL_FLIGHT = 9.0;

inline constexpr std::string_view RING_NODE = "AnilloGolpe";
inline constexpr std::string_view LIGHT_NODE = "LuzGolpe";
inline constexpr std::string_view LINGER_NODE = "Huella";

inline constexpr std::string_view ULTIMATE_PREFIX = "VFX_Definitiva_";
inline constexpr std::string_view TECHNIQUE_PREFIX = "VFX_Tecnica_";
inline constexpr std::string_view WHIRL_PREFIX = "VFX_Torbellino_";
inline constexpr std::string_view BOLT_PREFIX = "VFX_Rayo_";
inline constexpr double TECHNIQUE_LIFT = 1.0;

const Profile& profile(std::string_view hero);
// The main colour as RGB 0..1.
glm::vec3 main_color(std::string_view hero);

double technique_release(std::string_view hero);
double slot_release(std::string_view hero, std::string_view kind);  // whirl or bolt
double ultimate_release(std::string_view hero);
double slot_lift(std::string_view kind);
double ultimate_lift(std::string_view hero);

// The own effect id when the manifest lists it, else "".
std::string technique_effect(std::string_view hero);
std::string slot_effect(std::string_view hero, std::string_view kind);
std::string ultimate_effect(std::string_view hero);
// The release of the hero's own effect for the kind, 0 without one.
double release(std::string_view hero, std::string_view kind);

// The hero's own sound for the kind when the sound player can make it, else the common one.
std::string slot_sound(std::string_view hero, std::string_view kind);
std::string technique_sound(std::string_view hero);
std::string ultimate_sound(std::string_view hero);

const Tier& tier(std::string_view kind);
// The row of GRADE_LOOKS, the grade clamped to 0..7.
const GradeLook& grade_look(int grade);
// min(1 + 0.04 grade + 0.015 plus, 1.5): the size factor of the striker's weapon.
double gear_scale(int grade, int plus);
// 1 when the hero has an own effect for the kind, else the tier's rings.
int common_rings(std::string_view hero, std::string_view kind);
// OWN_ULTIMATE_GLOW when the hero has an own effect for the kind, else 1.
double common_glow(std::string_view hero, std::string_view kind);
// Detail of skill effects by the graphics profile in force: "alto" 2, "equilibrado" 1,
// "rendimiento" 0, anything else 2.
int detail();
int detail(std::string_view profile);

// ---- The director ------------------------------------------------------------------------

// Draws and sounds one strike under `world`. `at` is the ground point and `from` the caster's
// position (world coordinates); `grade` is the strike's grade; with `hd` the layered effects
// draw it and only the sounds play.
void play(Node3D& world, std::string_view hero, std::string_view kind, const glm::vec3& at,
          double radius, double scale = 1.0, std::optional<glm::vec3> from = std::nullopt,
          int grade = 0, bool hd = false);
// The sounds of play() alone (without an unowned ultimate's six delayed booms).
void sounds(Node3D& world, std::string_view hero, std::string_view kind, const glm::vec3& at);

// One expanding ground ring: a thin torus that shows after `delay` at `alpha`, grows to `size`
// over `seconds` while it fades, then goes.
render::MeshInstance3D& _ring(Node3D& world, const glm::vec3& at, const glm::vec4& color,
                              float size, double seconds, double delay, float alpha = 0.5f);
// The lingering star of `points` rays and its embers, of the given size and tier.
Node3D& _linger(Node3D& world, const glm::vec3& at, float size, int points, const Tier& t,
                const glm::vec4& main, const glm::vec4& alt);
// Lingering marks alive now.
size_t linger_count();

// ---- Stage hooks -------------------------------------------------------------------------

// What the director draws through the layers above it (the effect player, the effect packs,
// the sprite sheets) and how it sounds; the client installs them at start. An empty hook
// skips that piece. `own` answers whether the effect player drew the id.
struct Hooks {
  std::function<bool(Node3D& world, std::string_view id, const glm::vec3& at, float scale)> own;
  std::function<void(Node3D& world, std::string_view hero, std::string_view kind,
                     const glm::vec3& at)>
      sheet;
  std::function<void(Node3D& world, const glm::vec3& from, const glm::vec3& at)> sword_slash;
  std::function<void(Node3D& world, const glm::vec3& from, const glm::vec3& at)> fireball;
  std::function<void(Node3D& world, const glm::vec3& at)> lightning;
  // Plays a sound; the sound player's when empty.
  std::function<void(Node3D& world, std::string_view id, const glm::vec3& at, double db,
                     std::string_view bus, double jitter)>
      sound;
};
Hooks& hooks();

}  // namespace zerav::SkillFx
