// Number helpers that client and server must agree on: rounding, cuts, snaps and half floats.
#pragma once

#include <cstdint>

namespace zerav::num {

// Nearest whole number, halves away from zero; NaN gives 0; saturates at the int64 range.
int64_t round_half_away(double x);
// Real to whole cutting toward zero; NaN gives 0; saturates.
int64_t trunc_to_int(double x);
// Rounds x to a multiple of step (halves away from zero); step <= 0 returns x.
double snap(double x, double step);
inline double snap_tenths(double x) {
  return snap(x, 0.1);
}
inline double snap_hundredths(double x) {
  return snap(x, 0.01);
}
double clamp(double x, double lo, double hi);
int64_t clamp_int(int64_t x, int64_t lo, int64_t hi);
// Whole-number sums and products that stop at the int64 range instead of wrapping: counts read
// from saves and packets may be anything.
int64_t sat_add(int64_t a, int64_t b);
int64_t sat_mul(int64_t a, int64_t b);
// A finite value, or `def` for NaN and infinities.
double finite_or(double x, double def);
// The turn from angle `from` to angle `to` (radians) the short way round, in [-pi, pi].
double shortest_angle(double from, double to);

// IEEE 754 binary16, round to nearest even.
uint16_t float_to_half(float f);
float half_to_float(uint16_t h);

}  // namespace zerav::num
