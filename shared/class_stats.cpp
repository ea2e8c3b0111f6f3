/*
 * Builds a hero's stats for a level: the id selects a level-1 row, and one growth factor scales
 * hp, chi, atk and def alike.
 */
#include "shared/class_stats.hpp"

#include "shared/classes.hpp"
#include "shared/level_table.hpp"

#include <cmath>

namespace zerav::ClassStats {

const BaseRow& base(std::string_view hero) {
  const std::string id = Classes::sanitize(hero);
  for (const BaseRow& r : BASE) {
    if (r.id == id) return r;
  }
  // Reached only if Classes accepts an id that BASE lacks.
  return BASE[0];
}

double growth(int level) {
  int reached = 0;
  for (int special : Levels::SPECIAL_LEVELS) {
    if (special <= level) ++reached;
  }
  // Milestones add up before multiplying: two reached give 1.04, not 1.02 squared.
  return std::pow(Levels::GROWTH, static_cast<double>(level) - 1.0) *
         (1.0 + MILESTONE_BONUS * reached);
}

HeroStats stats(std::string_view hero, int level) {
  const BaseRow& r = base(hero);
  const double g = growth(level);
  HeroStats s;
  s.hp = r.hp() * g;
  s.chi = r.chi() * g;
  s.atk = r.atk() * g;
  s.def = r.def() * g;
  s.crit_rate = r.crit_rate();
  s.crit_dmg = CRIT_DAMAGE;
  s.evasion = r.evasion();
  s.accuracy = r.accuracy();
  return s;
}

}  // namespace zerav::ClassStats
