// The weapons bosses carry in their right hand, built from the hero weapon builders at the
// boss's size: the kind, tone and wrap of each armed boss, the stretch of the weapon its trail
// covers, the weapon's parts joined into one mesh per material look, and its trail.
#pragma once

#include "engine/core/node3d.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace zerav {
class BladeTrail;
}

namespace zerav::BossWeapons {

struct Arm {
  std::string_view id;
  std::string_view kind;  // "spear", "sword", "fan" or "staff"
  std::string_view tone;
  std::string_view wrap;
  double size;
  bool orb = false;
};
inline constexpr std::array<Arm, 6> ARMS = {{
    {"crimson_phoenix_demon_warlord", "spear", "ff7a2a", "8a1a12", 0.56},
    {"ironclad_demon_general", "sword", "ff5a2a", "3a2a28", 0.85},
    {"frost_lotus_empress", "fan", "bfe8ff", "e8f4ff", 1.25},
    {"thunderous_oni_monk", "staff", "9fd8ff", "6a4a2a", 0.8},
    {"celestial_astral_sage", "staff", "ffd27a", "2a3a7a", 0.88, true},
    {"underworld_blood_lotus_king", "sword", "ff4a6a", "5a1020", 0.93},
}};

// The stretch along the weapon's own z axis that its trail covers, metres.
struct Span {
  std::string_view kind;
  float from;
  float to;
};
inline constexpr std::array<Span, 4> TRAIL = {{{"sword", 0.15f, 1.05f},
                                               {"spear", 1.1f, 1.55f},
                                               {"staff", 0.6f, 1.25f},
                                               {"fan", 0.16f, 0.4f}}};
// The hero height the weapon builders' sizes are made for.
inline constexpr double HERO_TALL = 1.8;

const Arm* arm_of(std::string_view id);
Span span_of(std::string_view kind);

// Builds boss `id`'s weapon held by `hand` (a node of a boss `tall` metres high whose +z runs
// forward and +y up): a holder scaled to the boss and the weapon under it, pointing forward, a
// little right and down. Null when the boss carries no weapon.
Node3D* arm(Node3D& hand, std::string_view id, double tall);

// Joins the mesh views inside `weapon` (those under no node with behaviour of its own) into one
// view "ArmaJunta" with one surface per distinct material look; the number of pieces joined (0
// when none, and nothing changes).
int merge(Node3D& weapon);

// A weapon trail for `weapon` in the boss's tone, covering its kind's stretch, added to `body`.
BladeTrail& trail(Node3D& body, Node3D& weapon, std::string_view id);

}  // namespace zerav::BossWeapons
