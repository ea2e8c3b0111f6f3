#include "engine/core/noise.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zerav {

namespace {

// Lattice skew and unskew of the triangular grid: (sqrt(3) - 1) / 2 and (3 - sqrt(3)) / 6.
constexpr double SKEW = 0.36602540378443865;
constexpr double UNSKEW = 0.21132486540518713;
// Scales the sum of the three corner kernels to about -1..1 (measured over many samples).
constexpr double NORMALIZE = 99.204334582718712;
// Keeps the lattice index within 64 bits for any finite input; the value there is noise anyway.
constexpr double COORD_LIMIT = 1.0e15;

struct Gradient {
  double x, y;
};

// 24 unit directions, 15 degrees apart and offset by 7.5 so none lies on an axis. Written out
// rather than computed so that no build folds a cosine differently from another.
constexpr double C1 = 0.99144486137381038, S1 = 0.13052619222005159;
constexpr double C2 = 0.92387953251128674, S2 = 0.38268343236508977;
constexpr double C3 = 0.79335334029123517, S3 = 0.60876142900872066;
constexpr std::array<Gradient, 24> GRADIENTS = {{
    {C1, S1},   {C2, S2},   {C3, S3},  {S3, C3},  {S2, C2},   {S1, C1},   {-S1, C1},  {-S2, C2},
    {-S3, C3},  {-C3, S3},  {-C2, S2}, {-C1, S1}, {-C1, -S1}, {-C2, -S2}, {-C3, -S3}, {-S3, -C3},
    {-S2, -C2}, {-S1, -C1}, {S1, -C1}, {S2, -C2}, {S3, -C3},  {C3, -S3},  {C2, -S2},  {C1, -S1},
}};

// Floor without float-to-integer conversions (they sit on the critical path): adding 1.5 * 2^52
// rounds to a whole number and leaves it in the low mantissa bits. Exact for |v| < 2^51, which
// COORD_LIMIT keeps. `low` gets the floor modulo 2^32, all the hash needs.
constexpr double ROUNDER = 6755399441055744.0;

inline double floor_split(double v, uint32_t& low) {
  const double t = v + ROUNDER;
  const double r = t - ROUNDER;
  const uint32_t above = static_cast<uint32_t>(r > v);
  uint64_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  low = static_cast<uint32_t>(bits) - above;
  return r - static_cast<double>(above);
}

// Lattice steps are multiplied by large odd constants so that neighbouring corners hash apart;
// unsigned, so every overflow wraps the same way on every peer.
constexpr uint32_t PRIME_X = 0x5205402Bu;
constexpr uint32_t PRIME_Y = 0x598CD327u;

// a when above 0, else 0, without a branch (compilers turn the plain form into one).
inline double positive_part(double a) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(a), _mm_setzero_pd()));
#else
  return a > 0.0 ? a : 0.0;
#endif
}

// Branch free: a corner out of reach weighs 0, so its hash is computed either way and the
// processor has nothing to guess (the branch mispredicted about half the time).
inline double corner(uint32_t seed, uint32_t xp, uint32_t yp, double dx, double dy) {
  const double a = positive_part(0.5 - dx * dx - dy * dy);
  uint32_t h = (seed ^ xp ^ yp) * 0x27D4EB2Du;
  h ^= h >> 15;
  // The top 24 bits scaled onto the 24 directions: a multiply instead of a division.
  const Gradient& g = GRADIENTS[((h >> 8) * 24u) >> 24];
  const double a2 = a * a;
  return a2 * a2 * (g.x * dx + g.y * dy);
}

double clamp_coord(double v) {
  if (v > COORD_LIMIT) return COORD_LIMIT;
  if (v < -COORD_LIMIT) return -COORD_LIMIT;
  return v;
}

// The lattice noise for coordinates already known to be finite.
inline double lattice(int32_t seed, double x, double y) {
  const double s = (x + y) * SKEW;
  const double xs = clamp_coord(x + s);
  const double ys = clamp_coord(y + s);
  uint32_t i = 0, j = 0;
  const double fx = xs - floor_split(xs, i);
  const double fy = ys - floor_split(ys, j);
  const double t = (fx + fy) * UNSKEW;
  const double x0 = fx - t;
  const double y0 = fy - t;
  const auto useed = static_cast<uint32_t>(seed);
  const uint32_t xp = i * PRIME_X;
  const uint32_t yp = j * PRIME_Y;

  double value = corner(useed, xp, yp, x0, y0);
  // The middle corner is the one on the side of the cell's diagonal that the point lies on,
  // chosen by masks rather than a branch.
  const uint32_t upper = 0u - static_cast<uint32_t>(y0 > x0);  // all ones or zero
  const double oy = static_cast<double>(upper & 1u);
  value += corner(useed, xp + (PRIME_X & ~upper), yp + (PRIME_Y & upper), x0 - (1.0 - oy) + UNSKEW,
                  y0 - oy + UNSKEW);
  value +=
      corner(useed, xp + PRIME_X, yp + PRIME_Y, x0 - 1.0 + 2.0 * UNSKEW, y0 - 1.0 + 2.0 * UNSKEW);
  return value * NORMALIZE;
}

#if defined(__SSE2__)
// Two lattice samples at once (two octaves of one point): the same operations in the same order
// as `lattice`, two lanes wide, so each lane's result is bit for bit the scalar one. Hashing and
// gradient lookups stay scalar.
struct Lanes {
  __m128d x, y;
};

inline Lanes middle_offsets(__m128d x0, __m128d y0, int& upper_bits) {
  const __m128d upper = _mm_cmpgt_pd(y0, x0);
  upper_bits = _mm_movemask_pd(upper);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d oy = _mm_and_pd(upper, one);
  const __m128d unskew = _mm_set1_pd(UNSKEW);
  return {_mm_add_pd(_mm_sub_pd(x0, _mm_sub_pd(one, oy)), unskew),
          _mm_add_pd(_mm_sub_pd(y0, oy), unskew)};
}

inline __m128d floor_split2(__m128d v, uint32_t& low0, uint32_t& low1) {
  const __m128d rounder = _mm_set1_pd(ROUNDER);
  const __m128d t = _mm_add_pd(v, rounder);
  const __m128d r = _mm_sub_pd(t, rounder);
  const __m128d above = _mm_cmplt_pd(v, r);  // r > v
  // Adding the all-ones mask subtracts 1 from the low 32 bits of each lane.
  const __m128i low = _mm_add_epi32(_mm_castpd_si128(t), _mm_castpd_si128(above));
  low0 = static_cast<uint32_t>(_mm_cvtsi128_si32(low));
  low1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(low, 2)));
  return _mm_sub_pd(r, _mm_and_pd(above, _mm_set1_pd(1.0)));
}

inline const Gradient& gradient(uint32_t seed, uint32_t xp, uint32_t yp) {
  uint32_t h = (seed ^ xp ^ yp) * 0x27D4EB2Du;
  h ^= h >> 15;
  return GRADIENTS[((h >> 8) * 24u) >> 24];
}

inline __m128d corner2(const Gradient& g0, const Gradient& g1, __m128d dx, __m128d dy) {
  const __m128d a =
      _mm_max_pd(_mm_sub_pd(_mm_sub_pd(_mm_set1_pd(0.5), _mm_mul_pd(dx, dx)), _mm_mul_pd(dy, dy)),
                 _mm_setzero_pd());
  const __m128d a2 = _mm_mul_pd(a, a);
  const __m128d gx = _mm_set_pd(g1.x, g0.x);
  const __m128d gy = _mm_set_pd(g1.y, g0.y);
  return _mm_mul_pd(_mm_mul_pd(a2, a2), _mm_add_pd(_mm_mul_pd(gx, dx), _mm_mul_pd(gy, dy)));
}

inline __m128d clamp2(__m128d v) {
  return _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-COORD_LIMIT)), _mm_set1_pd(COORD_LIMIT));
}

void lattice2(uint32_t seed0, uint32_t seed1, __m128d x, __m128d y, double& out0, double& out1) {
  const __m128d s = _mm_mul_pd(_mm_add_pd(x, y), _mm_set1_pd(SKEW));
  const __m128d xs = clamp2(_mm_add_pd(x, s));
  const __m128d ys = clamp2(_mm_add_pd(y, s));
  uint32_t i0, i1, j0, j1;
  const __m128d fx = _mm_sub_pd(xs, floor_split2(xs, i0, i1));
  const __m128d fy = _mm_sub_pd(ys, floor_split2(ys, j0, j1));
  const __m128d t = _mm_mul_pd(_mm_add_pd(fx, fy), _mm_set1_pd(UNSKEW));
  const __m128d x0 = _mm_sub_pd(fx, t);
  const __m128d y0 = _mm_sub_pd(fy, t);
  const uint32_t xp0 = i0 * PRIME_X, xp1 = i1 * PRIME_X;
  const uint32_t yp0 = j0 * PRIME_Y, yp1 = j1 * PRIME_Y;

  __m128d value = corner2(gradient(seed0, xp0, yp0), gradient(seed1, xp1, yp1), x0, y0);
  int upper = 0;
  const Lanes mid = middle_offsets(x0, y0, upper);
  const uint32_t up0 = 0u - static_cast<uint32_t>(upper & 1);
  const uint32_t up1 = 0u - static_cast<uint32_t>((upper >> 1) & 1);
  value = _mm_add_pd(
      value, corner2(gradient(seed0, xp0 + (PRIME_X & ~up0), yp0 + (PRIME_Y & up0)),
                     gradient(seed1, xp1 + (PRIME_X & ~up1), yp1 + (PRIME_Y & up1)), mid.x, mid.y));
  const __m128d far = _mm_set1_pd(2.0 * UNSKEW);
  const __m128d one = _mm_set1_pd(1.0);
  value = _mm_add_pd(
      value, corner2(gradient(seed0, xp0 + PRIME_X, yp0 + PRIME_Y),
                     gradient(seed1, xp1 + PRIME_X, yp1 + PRIME_Y),
                     _mm_add_pd(_mm_sub_pd(x0, one), far), _mm_add_pd(_mm_sub_pd(y0, one), far)));
  value = _mm_mul_pd(value, _mm_set1_pd(NORMALIZE));
  out0 = _mm_cvtsd_f64(value);
  out1 = _mm_cvtsd_f64(_mm_unpackhi_pd(value, value));
}
#endif

}  // namespace

double NoiseField::single(int32_t seed, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
  return lattice(seed, x, y);
}

double NoiseField::sample(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
  double sum = 0.0;
  double amp = 1.0;
  double freq = settings_.frequency;
  int32_t seed = settings_.seed;
  int o = 0;
#if defined(__SSE2__)
  // Octaves in pairs; the sum still adds them one by one, in order.
  for (; o + 1 < settings_.octaves; o += 2) {
    const double freq1 = freq * settings_.lacunarity;
    const auto s0 = static_cast<uint32_t>(seed);
    double v0 = 0.0, v1 = 0.0;
    lattice2(s0, s0 + 1u, _mm_set_pd(x * freq1, x * freq), _mm_set_pd(y * freq1, y * freq), v0, v1);
    sum += v0 * amp;
    amp *= settings_.gain;
    sum += v1 * amp;
    amp *= settings_.gain;
    freq = freq1 * settings_.lacunarity;
    seed = static_cast<int32_t>(s0 + 2u);
  }
#endif
  for (; o < settings_.octaves; ++o) {
    sum += lattice(seed, x * freq, y * freq) * amp;
    amp *= settings_.gain;
    freq *= settings_.lacunarity;
    // Each octave reads its own field, so octaves do not line up at the origin.
    seed = static_cast<int32_t>(static_cast<uint32_t>(seed) + 1u);
  }
  return sum * bounding_;
}

void NoiseField::sample_pair(double x0, double y0, double x1, double y1, double& out0,
                             double& out1) const {
#if defined(__SSE2__)
  const bool finite0 = std::isfinite(x0) && std::isfinite(y0);
  const bool finite1 = std::isfinite(x1) && std::isfinite(y1);
  if (!finite0 || !finite1) {
    out0 = sample(x0, y0);
    out1 = sample(x1, y1);
    return;
  }
  double sum0 = 0.0, sum1 = 0.0;
  double amp = 1.0;
  double freq = settings_.frequency;
  auto seed = static_cast<uint32_t>(settings_.seed);
  for (int o = 0; o < settings_.octaves; ++o) {
    double v0 = 0.0, v1 = 0.0;
    lattice2(seed, seed, _mm_set_pd(x1 * freq, x0 * freq), _mm_set_pd(y1 * freq, y0 * freq), v0,
             v1);
    sum0 += v0 * amp;
    sum1 += v1 * amp;
    amp *= settings_.gain;
    freq *= settings_.lacunarity;
    seed += 1u;
  }
  out0 = sum0 * bounding_;
  out1 = sum1 * bounding_;
#else
  out0 = sample(x0, y0);
  out1 = sample(x1, y1);
#endif
}

double NoiseField::sample_tileable(double x, double y, double width, double height) const {
  if (!(width > 0.0) || !(height > 0.0)) return sample(x, y);
  double u = std::fmod(x, width);
  double v = std::fmod(y, height);
  if (u < 0.0) u += width;
  if (v < 0.0) v += height;
  const double bx = u / width;
  const double by = v / height;
  // Each of the four samples is the same point shifted by a whole tile; their weights make the
  // value at one edge equal the value at the opposite edge.
  return sample(u, v) * (1.0 - bx) * (1.0 - by) + sample(u - width, v) * bx * (1.0 - by) +
         sample(u, v - height) * (1.0 - bx) * by + sample(u - width, v - height) * bx * by;
}

}  // namespace zerav
