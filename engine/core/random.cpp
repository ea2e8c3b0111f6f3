/*
 * The base class builds its draws on unit(), which by default scales next_u32(), so a source only
 * has to supply raw numbers. Results depend on the number and order of draws: normal() takes two,
 * weighted_pick() one or none, so two sides sharing a seed must make the same calls.
 */
#include "engine/core/random.hpp"

#include <cmath>
#include <numbers>

namespace zerav {

double RandomSource::unit() {
  return static_cast<double>(next_u32()) / 4294967296.0;
}

double RandomSource::range(double a, double b) {
  return a + unit() * (b - a);
}

int64_t RandomSource::range_int(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  const double span = static_cast<double>(hi - lo) + 1.0;
  int64_t v = lo + static_cast<int64_t>(unit() * span);
  return v > hi ? hi : v;
}

int RandomSource::weighted_pick(std::span<const double> weights) {
  double total = 0.0;
  for (double w : weights)
    if (w > 0.0) total += w;
  if (!(total > 0.0)) return -1;
  // With weights 1, 0, 3 and a unit of 0.5 the roll is 2; the running sum passes it at index 2.
  const double roll = unit() * total;
  double acc = 0.0;
  int last_positive = -1;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (!(weights[i] > 0.0)) continue;
    acc += weights[i];
    last_positive = static_cast<int>(i);
    if (roll < acc) return last_positive;
  }
  return last_positive;  // rounding at the top end
}

double RandomSource::normal(double mean, double deviation) {
  double u1 = unit();
  const double u2 = unit();
  // unit() can return 0, whose logarithm is minus infinity.
  if (u1 <= 0.0) u1 = 1e-12;
  return mean + deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

Pcg32::Pcg32(uint64_t s) {
  seed(s);
}

Pcg32::Pcg32(uint64_t s, uint64_t sequence) {
  seed(s, sequence);
}

void Pcg32::seed(uint64_t s) {
  seed(s, DEFAULT_INC >> 1u);
}

void Pcg32::seed(uint64_t s, uint64_t sequence) {
  state_ = 0;
  // The increment must be odd for the generator to reach its full period.
  inc_ = (sequence << 1u) | 1u;
  step();
  state_ += s;
  step();
}

void Pcg32::step() {
  state_ = state_ * MULTIPLIER + inc_;
}

uint32_t Pcg32::next_u32() {
  const uint64_t old = state_;
  step();
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // When rot is 0 the mask turns a left shift by 32, which would be undefined, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double FixedRandom::unit() {
  if (units_.empty()) return 0.0;
  const double u = units_[next_ % units_.size()];
  ++next_;
  return u;
}

uint32_t FixedRandom::next_u32() {
  return static_cast<uint32_t>(unit() * 4294967296.0);
}

}  // namespace zerav
