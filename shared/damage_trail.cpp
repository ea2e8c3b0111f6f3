#include "shared/damage_trail.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::Trail {

State changed(State state, double before, double after) {
  if (!(after < before)) return state;
  return {static_cast<float>(std::max(static_cast<double>(state.x), before)),
          static_cast<float>(HOLD)};
}

State step(State state, double value, double max_value, double delta) {
  // A value that is not a number is skipped; a trail that became one starts again at the bar.
  if (!std::isfinite(value)) return state;
  const double trailing = state.x;
  if (!std::isfinite(trailing) || trailing <= value) return {static_cast<float>(value), 0.0f};
  if (state.y > 0.0f) {
    return {state.x, static_cast<float>(std::max(static_cast<double>(state.y) - delta, 0.0))};
  }
  const double speed = std::max(EASE * (trailing - value), MIN_SPEED * max_value);
  const double moved = std::max(trailing - speed * delta, value);
  return {static_cast<float>(moved), 0.0f};
}

}  // namespace zerav::Trail
