/*
 * Answers which strike kind heals, how much it restores and who may receive it.
 */
#include "shared/heal_rules.hpp"

#include "engine/core/numbers.hpp"

namespace zerav::HealRules {

std::string slot(std::string_view hero) {
  for (const Healer& h : HEALERS) {
    if (h.hero == hero) return std::string(h.kind);
  }
  return "";
}

double amount(double max_hp) {
  // A maximum of 1000 gives 160; 55 gives 8.8, rounded to 9.
  return static_cast<double>(num::round_half_away(max_hp * HEAL_SHARE));
}

bool may_heal(bool same_clan, bool pacifist, bool wanted, double distance) {
  return distance <= RADIUS && !wanted && (same_clan || pacifist);
}

}  // namespace zerav::HealRules
