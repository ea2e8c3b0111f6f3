/*
 * Turns a hero's class and attack reach into the AUTO pilot's distances, keeping no state; a
 * ranged hero with reach 10 stands at 9.2, strikes up to 10 and backs away below 7.6.
 */
#include "shared/auto_range.hpp"

#include <cmath>

#include "shared/classes.hpp"
#include "shared/combat.hpp"

namespace zerav::AutoRange {

double attack_reach(std::string_view hero) {
  const Combat::StrikeRow* attack = Combat::skill("attack");
  return attack ? Classes::reach(hero, *attack) : 0.0;
}

double stand_off(std::string_view hero) {
  return Classes::ranged(hero) ? attack_reach(hero) - RANGED_MARGIN : MELEE_GAP;
}

bool may_strike(std::string_view hero, double distance) {
  return distance <= (Classes::ranged(hero) ? attack_reach(hero) : MELEE_STRIKE);
}

bool too_close(std::string_view hero, double distance) {
  return Classes::ranged(hero) && distance < stand_off(hero) - BACK_OFF;
}

glm::vec3 approach_point(const glm::vec3& here, const glm::vec3& prey, double gap) {
  double dx = static_cast<double>(here.x) - prey.x;
  double dz = static_cast<double>(here.z) - prey.z;
  const double length = std::hypot(dx, dz);
  // Negated so that a NaN length also takes the +z direction, and no near-zero length is divided
  // by.
  if (!(length >= MIN_OFFSET)) {
    dx = 0.0;
    dz = 1.0;
  } else {
    dx /= length;
    dz /= length;
  }
  return {static_cast<float>(prey.x + dx * gap), prey.y, static_cast<float>(prey.z + dz * gap)};
}

}  // namespace zerav::AutoRange
