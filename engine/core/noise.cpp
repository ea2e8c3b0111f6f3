#include "engine/core/noise.hpp"

#include <array>
#include <cmath>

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

int64_t floor_to_int(double v) {
  const auto f = static_cast<int64_t>(v);
  return v < static_cast<double>(f) ? f - 1 : f;
}

// Integer mix of the seed and a lattice point; unsigned so that every overflow wraps.
uint32_t corner_hash(uint32_t seed, uint64_t i, uint64_t j) {
  uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u;
  h ^= static_cast<uint32_t>(j) * 0x85EBCA77u;
  h ^= seed * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

double corner(uint32_t seed, uint64_t i, uint64_t j, double dx, double dy) {
  const double a = 0.5 - dx * dx - dy * dy;
  if (a <= 0.0) return 0.0;
  const Gradient& g = GRADIENTS[corner_hash(seed, i, j) % GRADIENTS.size()];
  const double a2 = a * a;
  return a2 * a2 * (g.x * dx + g.y * dy);
}

double clamp_coord(double v) {
  if (v > COORD_LIMIT) return COORD_LIMIT;
  if (v < -COORD_LIMIT) return -COORD_LIMIT;
  return v;
}

}  // namespace

double NoiseField::single(int32_t seed, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
  const double s = (x + y) * SKEW;
  const double xs = clamp_coord(x + s);
  const double ys = clamp_coord(y + s);
  const int64_t i = floor_to_int(xs);
  const int64_t j = floor_to_int(ys);
  const double fx = xs - static_cast<double>(i);
  const double fy = ys - static_cast<double>(j);
  const double t = (fx + fy) * UNSKEW;
  const double x0 = fx - t;
  const double y0 = fy - t;
  const auto useed = static_cast<uint32_t>(seed);
  const auto ui = static_cast<uint64_t>(i);
  const auto uj = static_cast<uint64_t>(j);

  double value = corner(useed, ui, uj, x0, y0);
  // The middle corner is the one on the side of the cell's diagonal that the point lies on.
  if (y0 > x0) {
    value += corner(useed, ui, uj + 1, x0 + UNSKEW, y0 - 1.0 + UNSKEW);
  } else {
    value += corner(useed, ui + 1, uj, x0 - 1.0 + UNSKEW, y0 + UNSKEW);
  }
  value += corner(useed, ui + 1, uj + 1, x0 - 1.0 + 2.0 * UNSKEW, y0 - 1.0 + 2.0 * UNSKEW);
  return value * NORMALIZE;
}

double NoiseField::sample(double x, double y) const {
  double sum = 0.0;
  double amp = 1.0;
  double freq = settings_.frequency;
  int32_t seed = settings_.seed;
  for (int o = 0; o < settings_.octaves; ++o) {
    sum += single(seed, x * freq, y * freq) * amp;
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
