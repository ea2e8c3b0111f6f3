/*
 * Looks up or computes the shake and pause of a blow, with NONE for one that is not felt.
 */
#include "shared/impact.hpp"

#include <algorithm>

namespace zerav::Impact {

Feel for_strike(std::string_view kind, bool ultimate, bool connected, bool own_feel) {
  if (!connected) return NONE;
  // own_feel silences ordinary strikes only; an ultimate keeps its feel.
  if (own_feel && !ultimate) return NONE;
  if (ultimate) return ULTIMATE;
  for (const StrikeFeel& s : STRIKES) {
    if (s.kind == kind) return s.feel;
  }
  return NONE;
}

Feel for_damage(double amount, double max_hp) {
  if (!(max_hp > 0.0)) return NONE;
  const double share = amount / max_hp;
  // Written so that a NaN share is not felt either.
  if (!(share >= HURT_SHAKE_FROM)) return NONE;
  // A 10% loss shakes 0.25 with no pause; 40% would give 1.0, is capped at 0.8 and pauses.
  return {std::min(share * HURT_SHAKE_GAIN, HURT_SHAKE_MAX),
          share >= HURT_PAUSE_FROM ? HURT_PAUSE : 0.0};
}

}  // namespace zerav::Impact
