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

// x / 400 rounded half away from zero and clamped to 0..3, by comparing with the exact halfway
// points (200, 600, 1000) instead of rounding: the same answer, NaN included, without a call.
int domain_of(double x) {
  if (!(x >= 200.0)) return 0;
  if (x < 600.0) return 1;
  if (x < 1000.0) return 2;
  return 3;
}

// A path from a domain centre (ax, az) along (dx, dz) to a vein; 1 / its squared length is kept
// so that a sample multiplies instead of dividing.
struct Segment {
  double ax = 0.0, az = 0.0, dx = 0.0, dz = 0.0, inv_len2 = 0.0;

  // Squared flat distance from (px, pz) to the segment.
  double distance2(double px, double pz) const {
    const double t = std::clamp(((px - ax) * dx + (pz - az) * dz) * inv_len2, 0.0, 1.0);
    const double qx = ax + t * dx - px;
    const double qz = az + t * dz - pz;
    return qx * qx + qz * qz;
  }
};

struct Paths {
  int count = 0;
  std::array<Segment, 6> segments{};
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
    const double dx = static_cast<double>(v.x) - c.x;
    const double dz = static_cast<double>(v.z) - c.z;
    Paths& p = out[static_cast<size_t>(d)];
    p.segments[static_cast<size_t>(p.count++)] = {c.x, c.z, dx, dz, 1.0 / (dx * dx + dz * dz)};
  }
  return out;
}();

// The squared distance to the nearest path of the domain; infinity without veins.
double path_distance2_in(int domain, double x, double z) {
  const Paths& paths = PATHS[static_cast<size_t>(domain)];
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < paths.count; ++i) {
    const double d2 = paths.segments[static_cast<size_t>(i)].distance2(x, z);
    if (d2 < best) best = d2;
  }
  return best;
}

// The flat places of each domain (its veins, ponds and the boss point): every other domain's lie
// hundreds of metres away and never flatten this one's ground.
struct Feature {
  double x, z;
  Flat flat;
};
struct Features {
  int count = 0;
  std::array<Feature, 8> list{};
  constexpr void add(const glm::vec3& p, const Flat& f) {
    list[static_cast<size_t>(count++)] = Feature{p.x, p.z, f};
  }
};

constexpr std::array<Features, 4> FEATURES = [] {
  std::array<Features, 4> out{};
  for (const glm::vec3& v : Rules::VEINS)
    out[static_cast<size_t>(const_domain_of(v.x))].add(v, VEIN_FLAT);
  for (const glm::vec3& p : Domains::PONDS)
    out[static_cast<size_t>(const_domain_of(p.x))].add(p, POND_FLAT);
  out[static_cast<size_t>(const_domain_of(Events::BOSS_SPOT.x))].add(Events::BOSS_SPOT, BOSS_FLAT);
  return out;
}();

constexpr std::array<double, 4> RIM_START = {125.0 - RIM_INSET, 125.0 - RIM_INSET, 48.0 - RIM_INSET,
                                             48.0 - RIM_INSET};
static_assert(RIM_START[0] == Rules::DOMAIN_HALF[0] - RIM_INSET &&
              RIM_START[2] == Rules::DOMAIN_HALF[2] - RIM_INSET);

// The smaller of `relief` and the flattening around a point; far points leave it unchanged
// without a square root.
double flatten_near(double relief, double x, double z, const Feature& p) {
  const Flat& f = p.flat;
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
  const Features& features = FEATURES[static_cast<size_t>(domain)];
  for (int i = 0; i < features.count && relief > 0.0; ++i) {
    relief = flatten_near(relief, x, z, features.list[static_cast<size_t>(i)]);
  }

  const double sx = lx + c.x * OFFSET_X;
  const double sz = lz + c.x * OFFSET_Z;
  const double rim_start = RIM_START[static_cast<size_t>(domain)];
  const double rim = smoothstep(rim_start, rim_start + RIM_RISE, radius);
  // Where the relief is 0 the hills are 0 and where the rim is 0 it adds nothing: their noise is
  // not sampled there (and no -0 appears). Where both are needed they are sampled together.
  double hills_noise = 0.0, rim_noise = 0.0;
  if (relief > 0.0 && rim > 0.0) {
    FIELD.sample_pair(sx, sz, RIM_DETAIL * sx, RIM_DETAIL * sz, hills_noise, rim_noise);
  } else if (relief > 0.0) {
    hills_noise = FIELD.sample(sx, sz);
  } else if (rim > 0.0) {
    rim_noise = FIELD.sample(RIM_DETAIL * sx, RIM_DETAIL * sz);
  }
  double h = 0.0;
  if (relief > 0.0) h = (hills_noise + 0.35) * HILL_HEIGHT * relief;
  if (rim > 0.0) h += rim * (RIM_HEIGHT + rim_noise * RIM_RIPPLE);
  return h;
}

glm::vec3 on_ground(double x, double z) {
  return {static_cast<float>(x), static_cast<float>(height(x, z)), static_cast<float>(z)};
}

}  // namespace zerav::Terrain
