// A monster bite: its wind-up by monster kind, the hit test and the lunge curve of the biter.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <string_view>

namespace zerav::Bite {

struct Windup {
  std::string_view kind;
  double seconds;
};
// Seconds from the start of a bite to its landing, by monster kind.
constexpr std::array<Windup, 3> WINDUP = {{{"wolf", 0.45}, {"golem", 0.6}, {"boss", 0.7}}};
constexpr double DEFAULT_WINDUP = 0.45;
constexpr double RECOVER = 0.35;    // seconds the body takes to return after the landing
constexpr double GRACE = 1.0;       // metres added to the monster's reach in the hit test
constexpr double JUMP_CLEAR = 2.0;  // height difference at which the prey is out of the bite
constexpr double LOAD = 0.75;       // share of the wind-up spent drawing back
constexpr double PULL = -0.45;      // how far the body draws back, as a share of the lunge

double windup(std::string_view kind);
// Lands within reach + GRACE on the ground plane and less than JUMP_CLEAR apart in height.
bool lands(const glm::vec3& monster, const glm::vec3& prey, double reach);
// Lunge offset t seconds after the bite began, as a share of the full lunge: draws back to
// PULL, lunges to 1 at the landing, then returns to 0 over RECOVER.
double push(double t, double windup_time);

}  // namespace zerav::Bite
