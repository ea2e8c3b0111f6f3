/*
 * Finds a technique's effect by exact name and scales its amount from the caster's stats.
 */
#include "shared/technique_effects.hpp"

#include "engine/core/numbers.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::TechniqueEffects {

// The span points into the static BY_NAME table, so it stays valid after the call.
std::span<const EffectSpec> of(std::string_view skill_name) {
  for (const auto& n : BY_NAME)
    if (n.name == skill_name) return {&n.effect, 1};
  return {};
}

double value_of(const EffectSpec& effect, double atk, double max_hp) {
  if (effect.scale == "atk") {
    // To the nearest tenth, halves up.
    const double tenth = std::floor(atk * effect.value / 100.0 * 10.0 + 0.5) / 10.0;
    // With attack 130, a value of 0.8 gives 1.04, applied as 1.0.
    return std::isnan(tenth) ? 0.1 : std::max(0.1, tenth);
  }
  if (effect.scale == "hp")
    return static_cast<double>(num::round_half_away(max_hp * effect.value / 100.0));
  return effect.value;
}

}  // namespace zerav::TechniqueEffects
