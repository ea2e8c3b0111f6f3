// Which boss, if any, AUTO should fight: one standing close, or one that has been biting near
// the player lately; while a common monster has just bitten the player, only a close one.
#pragma once

#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <limits>
#include <span>

namespace zerav::BossFocus {

inline constexpr double FIGHTING_FOR = 6.0;  // seconds after a boss's bite it counts as fighting
inline constexpr double FIGHT_REACH = 16.0;  // body-edge distance at which a fighting boss is taken
inline constexpr double BITTEN_FOR = 2.5;    // seconds after a common bite only close bosses count

struct Candidate {
  Dict beast;                                                   // the monster row
  double radius = 0.0;                                          // body radius
  double since_bite = std::numeric_limits<double>::infinity();  // since it last bit anybody
};

// The monster row of the boss to fight, or an empty record.
Dict choose(const glm::vec3& here, std::span<const Candidate> bosses, double since_common_bite);

}  // namespace zerav::BossFocus
