// A whole spell cast: launch sparks and a ring at the hand, the hero's spell bolt, and where
// and when it arrives an energy explosion with hit sparks. The explosion comes on its own timer
// of the same flight rule as the bolt, so both reach the goal together.
#pragma once

#include "engine/core/node3d.hpp"

#include <glm/vec3.hpp>

#include <string_view>

namespace zerav::CastFx {

inline constexpr int LAUNCH_SPARKS = 10;
inline constexpr int HIT_SPARKS = 16;

// The explosion's radius by kind: "attack" 0.8, "skill" 1.5, "bolt" 2.1, any other 1.5.
float impact_radius(std::string_view kind);
// The flight time of a projectile between two points.
double flight(const glm::vec3& from, const glm::vec3& to);
// Spark counts at the hand and at the goal for an effect detail (2, 1 or 0).
int launch_sparks(int detail);
int hit_sparks(bool heavy, int detail);

// Stages the cast under `world` from `from` to `goal` (world points).
void play(Node3D& world, const glm::vec3& from, const glm::vec3& goal, const glm::vec3& color,
          std::string_view kind, std::string_view hero = "lyra");

}  // namespace zerav::CastFx
