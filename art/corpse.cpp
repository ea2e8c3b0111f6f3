/*
 * Computes the pose from time alone: halfway through, pitch has reached 94% of LYING but height
 * only half of SINK.
 */
#include "art/corpse.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::Corpse {

Pose at(double since_death) {
  const double k = std::clamp(since_death / FALL_SECONDS, 0.0, 1.0);
  return {LYING * (1.0 - std::pow(1.0 - k, 4.0)), -SINK * k};
}

}  // namespace zerav::Corpse
