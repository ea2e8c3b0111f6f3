#include "shared/terrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/noise.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/rules.hpp"

namespace zerav::Terrain {

namespace {

constexpr NoiseField FIELD({.seed = NOISE_SEED,
                            .frequency = NOISE_FREQUENCY,
                            .octaves = 5,
                            .lacunarity = 2.0,
                            .gain = 0.5});

struct Flat {
  double inner;  // flat within
  double outer;  // full relief from
};
constexpr Flat PATH_FLAT{2.5, 8.0};
constexpr Flat VEIN_FLAT{6.0, 12.0};
constexpr Flat POND_FLAT{4.0, 7.5};
constexpr Flat BOSS_FLAT{8.0, 14.0};
constexpr double RIM_RISE = 9.0;    // metres over which the rim climbs
constexpr double RIM_RIPPLE = 6.0;  // amplitude of the rim's finer noise
constexpr double RIM_DETAIL = 3.0;  // the rim reads the field this much finer
constexpr double OFFSET_X = 0.37;   // each domain reads its own part of the field
constexpr double OFFSET_Z = 0.61;

int domain_of(double x) {
  const double r = std::round(x / Domains::SPACING);
  if (!(r >= 0.0)) return 0;  // also NaN
  if (r > 3.0) return 3;
  return static_cast<int>(r);
}

// Squared flat distance from (px, pz) to the segment a..b.
double segment_distance2(double px, double pz, double ax, double az, double bx, double bz) {
  const double dx = bx - ax;
  const double dz = bz - az;
  const double len2 = dx * dx + dz * dz;
  double t = 0.0;
  if (len2 > 0.0) t = std::clamp(((px - ax) * dx + (pz - az) * dz) / len2, 0.0, 1.0);
  const double qx = ax + t * dx - px;
  const double qz = az + t * dz - pz;
  return qx * qx + qz * qz;
}

// The paths of each domain: from its centre to each of its veins, fixed at compile time so that a
// height sample does not look the domains of the veins up again.
struct Paths {
  int count = 0;
  std::array<std::array<double, 4>, 6> segments{};  // ax, az, bx, bz
};

constexpr int const_domain_of(double x) {
  const int r = static_cast<int>(x / Domains::SPACING + 0.5);  // the veins lie far from any tie
  return r < 0 ? 0 : (r > 3 ? 3 : r);
}

constexpr std::array<Paths, 4> PATHS = [] {
  std::array<Paths, 4> out{};
  for (const glm::vec3& v : Rules::VEINS) {
    const int d = const_domain_of(v.x);
    const glm::vec3& c = Domains::CENTERS[static_cast<size_t>(d)];
    out[static_cast<size_t>(d)]
        .segments[static_cast<size_t>(out[static_cast<size_t>(d)].count++)] = {c.x, c.z, v.x, v.z};
  }
  return out;
}();

// The squared distance to the nearest path of the domain; infinity without veins.
double path_distance2_in(int domain, double x, double z) {
  const Paths& paths = PATHS[static_cast<size_t>(domain)];
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < paths.count; ++i) {
    const auto& s = paths.segments[static_cast<size_t>(i)];
    const double d2 = segment_distance2(x, z, s[0], s[1], s[2], s[3]);
    if (d2 < best) best = d2;
  }
  return best;
}

// The smaller of `relief` and the flattening around a point; far points leave it unchanged
// without a square root.
double flatten_near(double relief, double x, double z, const glm::vec3& p, const Flat& f) {
  const double dx = x - p.x;
  const double dz = z - p.z;
  const double d2 = dx * dx + dz * dz;
  if (d2 >= f.outer * f.outer) return relief;
  const double s = smoothstep(f.inner, f.outer, std::sqrt(d2));
  return s < relief ? s : relief;
}

}  // namespace

double smoothstep(double a, double b, double v) {
  if (v <= a) return 0.0;
  if (v >= b) return 1.0;
  const double t = (v - a) / (b - a);
  return t * t * (3.0 - 2.0 * t);
}

double path_distance(double x, double z) {
  return std::sqrt(path_distance2_in(domain_of(x), x, z));
}

double height(double x, double z) {
  const int domain = domain_of(x);
  const glm::vec3& c = Domains::CENTERS[static_cast<size_t>(domain)];
  const double lx = x - c.x;
  const double lz = z - c.z;
  const double radius = std::sqrt(lx * lx + lz * lz);

  double relief = smoothstep(Rules::SAFE_RADIUS, Rules::SAFE_RADIUS + 9.0, radius);
  if (relief > 0.0) {
    // Beyond the path's flat band the path changes nothing: no square root needed there.
    const double d2 = path_distance2_in(domain, x, z);
    if (d2 < PATH_FLAT.outer * PATH_FLAT.outer) {
      const double p = smoothstep(PATH_FLAT.inner, PATH_FLAT.outer, std::sqrt(d2));
      if (p < relief) relief = p;
    }
  }
  for (const glm::vec3& v : Rules::VEINS) {
    if (relief <= 0.0) break;
    relief = flatten_near(relief, x, z, v, VEIN_FLAT);
  }
  for (const glm::vec3& p : Domains::PONDS) {
    if (relief <= 0.0) break;
    relief = flatten_near(relief, x, z, p, POND_FLAT);
  }
  if (relief > 0.0) relief = flatten_near(relief, x, z, Events::BOSS_SPOT, BOSS_FLAT);

  const double sx = lx + c.x * OFFSET_X;
  const double sz = lz + c.x * OFFSET_Z;
  // Where the relief is 0 the hills are 0; the noise is not sampled (and no -0 appears).
  double h = 0.0;
  if (relief > 0.0) h = (FIELD.sample(sx, sz) + 0.35) * HILL_HEIGHT * relief;

  const double rim_start = Rules::half_of(domain) - RIM_INSET;
  const double rim = smoothstep(rim_start, rim_start + RIM_RISE, radius);
  if (rim > 0.0) {
    h += rim * (RIM_HEIGHT + FIELD.sample(RIM_DETAIL * sx, RIM_DETAIL * sz) * RIM_RIPPLE);
  }
  return h;
}

glm::vec3 on_ground(double x, double z) {
  return {static_cast<float>(x), static_cast<float>(height(x, z)), static_cast<float>(z)};
}

}  // namespace zerav::Terrain
