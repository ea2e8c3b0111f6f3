// The distances of the AUTO pilot: how far from its prey the character stands, when it may
// strike, when a ranged hero is too close, and the point to walk to. Distances are flat (x and
// z) to the prey less the prey's body radius.
#pragma once

#include <glm/vec3.hpp>

#include <string_view>

namespace zerav::AutoRange {

inline constexpr double MELEE_GAP = 1.6;      // a melee hero keeps this from its prey
inline constexpr double RANGED_MARGIN = 0.8;  // a ranged hero stands this far inside its reach
inline constexpr double BACK_OFF = 1.6;       // how far inside its stand-off before backing away
inline constexpr double MELEE_STRIKE = MELEE_GAP + 0.9;
// Shorter flat offsets than this have no direction: the approach then comes along +z.
inline constexpr double MIN_OFFSET = 0.01;

// The reach of the hero's basic attack.
double attack_reach(std::string_view hero);
double stand_off(std::string_view hero);
bool may_strike(std::string_view hero, double distance);
bool too_close(std::string_view hero, double distance);
// The point `gap` from the prey toward here, at the prey's height.
glm::vec3 approach_point(const glm::vec3& here, const glm::vec3& prey, double gap);

}  // namespace zerav::AutoRange
