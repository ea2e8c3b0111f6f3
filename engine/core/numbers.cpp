/*
 * Converts and limits numbers with a defined result for awkward input such as NaN, infinities and
 * overflow. The real-to-whole functions round first and then share one saturating cast; the
 * integer helpers stop at the int64 limits. The half-float pair works on the raw bits, rounding on
 * the way down and exact on the way up.
 */
#include "engine/core/numbers.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace zerav::num {

namespace {
int64_t saturate(double x) {
  if (std::isnan(x)) return 0;
  // The bound is 2^63, one more than the largest int64, which a double cannot hold exactly; hence
  // >= rather than >.
  if (x >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (x <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}
}  // namespace

int64_t round_half_away(double x) {
  return saturate(std::round(x));
}
int64_t trunc_to_int(double x) {
  return saturate(std::trunc(x));
}

double snap(double x, double step) {
  if (!(step > 0.0)) return x;
  return std::round(x / step) * step;
}

double clamp(double x, double lo, double hi) {
  if (std::isnan(x)) return lo;
  return x < lo ? lo : (x > hi ? hi : x);
}

int64_t clamp_int(int64_t x, int64_t lo, int64_t hi) {
  return x < lo ? lo : (x > hi ? hi : x);
}

int64_t sat_add(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return out;
}

int64_t sat_mul(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min()
                              : std::numeric_limits<int64_t>::max();
  }
  return out;
}

double finite_or(double x, double def) {
  return std::isfinite(x) ? x : def;
}

uint16_t float_to_half(float f) {
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const uint32_t exp = (bits >> 23) & 0xffu;
  uint32_t mant = bits & 0x7fffffu;
  if (exp == 0xffu) {  // infinity or NaN
    return static_cast<uint16_t>(sign | 0x7c00u | (mant ? 0x200u : 0u));
  }
  const int e = static_cast<int>(exp) - 127 + 15;
  if (e >= 31) return static_cast<uint16_t>(sign | 0x7c00u);  // overflow to infinity
  if (e <= 0) {
    // Subnormal half (or zero): shift the mantissa with its hidden bit into place.
    if (e < -10) return static_cast<uint16_t>(sign);
    mant |= 0x800000u;
    // For 2^-24, exp is 103, so e is -9 and the shift 23: 0x800000 becomes 1, the smallest
    // subnormal half.
    const int shift = 14 - e;
    uint32_t half_mant = mant >> shift;
    const uint32_t rem = mant & ((1u << shift) - 1u);
    const uint32_t halfway = 1u << (shift - 1);
    if (rem > halfway || (rem == halfway && (half_mant & 1u))) ++half_mant;
    return static_cast<uint16_t>(sign | half_mant);
  }
  uint32_t half = sign | (static_cast<uint32_t>(e) << 10) | (mant >> 13);
  const uint32_t rem = mant & 0x1fffu;
  // 65520 has 0x3ff as its top mantissa bits and a remainder of exactly 0x1000; the odd value
  // rounds up, and the carry yields 0x7c00, infinity.
  if (rem > 0x1000u || (rem == 0x1000u && (half & 1u))) ++half;  // may carry into the exponent
  return static_cast<uint16_t>(half);
}

float half_to_float(uint16_t h) {
  const uint32_t sign = (static_cast<uint32_t>(h) & 0x8000u) << 16;
  const uint32_t exp = (h >> 10) & 0x1fu;
  uint32_t mant = h & 0x3ffu;
  uint32_t bits;
  if (exp == 0) {
    if (mant == 0) {
      bits = sign;
    } else {
      // Shifts until the hidden bit appears, counting into e. Input 1 takes ten shifts, e ends at
      // 9 and the exponent field is 103, giving 2^-24.
      int e = -1;
      do {
        ++e;
        mant <<= 1;
      } while ((mant & 0x400u) == 0);
      mant &= 0x3ffu;
      bits = sign | (static_cast<uint32_t>(127 - 15 - e) << 23) | (mant << 13);
    }
  } else if (exp == 31) {
    bits = sign | 0x7f800000u | (mant << 13);
  } else {
    bits = sign | ((exp - 15 + 127) << 23) | (mant << 13);
  }
  return std::bit_cast<float>(bits);
}

double shortest_angle(double from, double to) {
  constexpr double PI = std::numbers::pi;
  double d = std::fmod(to - from, 2.0 * PI);
  // fmod leaves d strictly within one full turn either way, so one correction is enough: from 3 to
  // -3 gives -6, then about 0.283.
  if (d > PI) d -= 2.0 * PI;
  if (d < -PI) d += 2.0 * PI;
  return d;
}

}  // namespace zerav::num
