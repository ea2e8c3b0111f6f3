// The ground's dryness, a second noise field independent of the height; only the valley's
// ground colouring reads it.
#pragma once

namespace zerav::GroundPatch {

constexpr int NOISE_SEED = 4107;
constexpr double NOISE_FREQUENCY = 0.045;
constexpr int NOISE_OCTAVES = 3;

// 0 (lush) to 1 (dry); the same for the same point on every call.
double dryness(double x, double z);

}  // namespace zerav::GroundPatch
