/*
 * Turns a sample of fixed-seed noise into a dryness value.
 */
#include "shared/ground_patch.hpp"

#include <algorithm>

#include "engine/core/noise.hpp"

namespace zerav::GroundPatch {

namespace {
constexpr NoiseField FIELD({.seed = NOISE_SEED,
                            .frequency = NOISE_FREQUENCY,
                            .octaves = NOISE_OCTAVES,
                            .lacunarity = 2.0,
                            .gain = 0.5});
}  // namespace

double dryness(double x, double z) {
  // A sample of 0 gives 0.5; samples beyond -0.3125 or 0.3125 are held at 0 or 1.
  return std::clamp(0.5 + 1.6 * FIELD.sample(x, z), 0.0, 1.0);
}

}  // namespace zerav::GroundPatch
