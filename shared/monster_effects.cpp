/*
 * Finds the effect of a monster source and turns one bite and one draw into an effect record.
 */
#include "shared/monster_effects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.hpp"

namespace zerav::MonsterEffects {

const OnHit* entry(std::string_view source) {
  for (const OnHit& e : BY_SOURCE)
    if (e.source == source) return &e;
  return nullptr;
}

Dict roll(std::string_view source, double bite, double roll_value) {
  const OnHit* e = entry(source);
  if (!e || !(roll_value < e->chance)) return {};
  double value = e->value;
  if (e->bite_pct > 0.0) {
    const double share = num::finite_or(bite, 0.0) * e->bite_pct / 100.0;
    // At 5 percent a bite of 50 gives 2.5, rounded to 3, while a bite of 4 gives 0.2, raised to 1.
    value = std::max(1.0, static_cast<double>(num::round_half_away(share)));
  }
  return Dict{{"id", e->id}, {"dur", e->dur}, {"value", value}};
}

}  // namespace zerav::MonsterEffects
