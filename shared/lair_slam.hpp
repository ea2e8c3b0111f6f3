// The slam cycle of the lair boss: every six seconds one slam, alternating between a slam at the
// prey and a wider one around the boss.
#pragma once

#include <glm/vec3.hpp>

#include <array>

#include "engine/core/value.hpp"

namespace zerav::LairSlam {

struct Pattern {
  bool on_boss;
  double radius;
  double delay;
  double mult;
};
inline constexpr std::array<Pattern, 2> PATTERNS = {
    {{false, 4.0, 1.4, 1.8}, {true, 6.5, 1.8, 2.4}}};
inline constexpr double EVERY = 6.0;
inline constexpr double JUMP_CLEAR = 2.0;

// {wait, index, pending}
Dict fresh();
struct Step {
  Dict state;
  List warn;  // slams begun in this step
  List land;  // slams that land in this step
};
Step step(const Dict& state, double delta, bool fighting, const glm::dvec3& boss,
          const glm::dvec3& prey);
bool hits(const Dict& slam, const glm::dvec3& at);

}  // namespace zerav::LairSlam
