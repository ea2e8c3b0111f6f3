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
  for (int o = 0; o < settings_.octaves; ++o) {
    sum += lattice(seed, x * freq, y * freq) * amp;
    amp *= settings_.gain;
    freq *= settings_.lacunarity;
    // Each octave reads its own field, so octaves do not line up at the origin.
    seed = static_cast<int32_t>(static_cast<uint32_t>(seed) + 1u);
  }
  return sum * bounding_;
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
