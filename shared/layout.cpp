/*
 * Builds one flat list of props, domain by domain, by mixing fixed pieces with seeded random
 * scatters. Every scatter tests its candidates against the list built so far, so both the order of
 * the calls and the number of random draws shape the result. Fixed pieces go in without any
 * clearance test. The collider lookup stands apart and needs only a kind and a size.
 */
#include "shared/layout.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/random.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav::Layout {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

struct Kind {
  std::string_view name;
  double radius;
};
// Radii at size 1, scaled linearly by collider_radius: a temple of size 0.8 gets 4.2 x 0.8 = 3.36.
constexpr Kind KINDS[] = {{"rock", 0.95},   {"pine", 0.35},  {"blossom_tree", 0.35},
                          {"lantern", 0.3}, {"temple", 4.2}, {"pillar", 0.45}};

constexpr double VEIN_CLEARANCE = 7.5;
constexpr double SPOT_CLEARANCE = 12.0;
constexpr double BOSS_CLEARANCE = 11.0;
constexpr double POND_CLEARANCE = 5.0;
constexpr double TEMPLE_CLEARANCE = 8.0;
// Used both to place the temple in refuge and to keep scatters off it in excluded, so the two
// cannot drift apart.
constexpr double MAIN_TEMPLE_X = 0.0, MAIN_TEMPLE_Z = 33.0;

struct Centre {
  double x, z;
};

double flat(double x, double z, double px, double pz) {
  const double dx = x - px;
  const double dz = z - pz;
  return std::sqrt(dx * dx + dz * dz);
}

double angle_draw(RandomSource& rng) {
  return rng.unit() * TAU;
}

void place(std::vector<Prop>& out, std::string_view kind, double x, double z, double yaw,
           double size) {
  out.push_back(Prop{kind, Terrain::on_ground(x, z), yaw, size});
}

// Checks the whole list, whatever the kind or the scatter that placed a prop, so a longer list
// rejects more candidates.
bool crowded(const std::vector<Prop>& placed, double x, double z) {
  for (const Prop& p : placed) {
    if (flat(x, z, p.position.x, p.position.z) < CROWD_DISTANCE) return true;
  }
  return false;
}

void ring_of_rocks(std::vector<Prop>& out, RandomSource& rng, Centre c) {
  for (int i = 0; i < RING_ROCKS; ++i) {
    // Each draw gets its own local because C++ leaves the evaluation order of function arguments
    // open; drawing inside the call could differ between compilers. Neighbours are about 0.09 rad
    // apart, so a jitter of 0.03 at most cannot swap them.
    const double jitter = rng.range(-0.03, 0.03);
    const double a = TAU * i / RING_ROCKS + jitter;
    const double d = rng.range(119.5, 122.0);
    const double yaw = angle_draw(rng);
    const double size = rng.range(3.6, 5.6);
    place(out, "rock", c.x + d * std::cos(a), c.z + d * std::sin(a), yaw, size);
  }
}

// Two pairs of lanterns flanking the path from `c` toward `target`, at 10.5 and 17 m.
void lanterns_along(std::vector<Prop>& out, Centre c, double tx, double tz) {
  const double dx = tx - c.x;
  const double dz = tz - c.z;
  const double len = std::sqrt(dx * dx + dz * dz);
  // A target on the centre itself has no direction, and dividing by its length would give NaN
  // positions.
  if (len <= 0.0) return;
  // With the target straight along +z, the unit vector is (0, 1) and the side vector (2.9, 0), so
  // the lanterns stand at x -2.9 and +2.9 from the centre, at z 10.5 and then 17.
  const double ux = dx / len, uz = dz / len;
  // The direction turned a quarter turn, (z, -x), 2.9 m long.
  const double sx = uz * 2.9, sz = -ux * 2.9;
  for (double distance : {10.5, 17.0}) {
    for (double sign : {-1.0, 1.0}) {
      place(out, "lantern", c.x + ux * distance + sx * sign, c.z + uz * distance + sz * sign, 0.0,
            1.0);
    }
  }
}

void refuge(std::vector<Prop>& out) {
  // One generator feeds the three scatters, the rock ring and the pillars in turn. Changing a
  // count or moving a line that draws shifts everything drawn after it.
  Pcg32 rng(SEED_INNER_0);
  const Centre c{0.0, 0.0};
  scatter(out, rng, {"rock", 34, 15.0, 41.0, 0.9, 1.9}, c.x, c.z);
  scatter(out, rng, {"pine", 40, 16.0, 42.0, 0.85, 1.35}, c.x, c.z);
  scatter(out, rng, {"blossom_tree", 14, 14.0, 38.0, 0.85, 1.2}, c.x, c.z);
  ring_of_rocks(out, rng, c);
  for (const glm::vec3& v : Rules::VEINS) lanterns_along(out, c, v.x, v.z);
  place(out, "gate", 0.0, -13.5, 0.0, 1.0);
  place(out, "temple", MAIN_TEMPLE_X, MAIN_TEMPLE_Z, std::numbers::pi, 1.0);
  place(out, "temple", -36.0, -16.0, 0.33 * std::numbers::pi, 0.8);
  place(out, "temple", 34.0, -22.0, -0.3 * std::numbers::pi, 0.7);
  constexpr Centre PILLARS[] = {{-11, 9}, {11, 9}, {-13, -4}, {13, -4}, {20, -27}, {-18, -27}};
  for (const Centre& p : PILLARS) {
    const double yaw = angle_draw(rng);
    const double size = rng.range(0.7, 1.15);
    place(out, "pillar", p.x, p.z, yaw, size);
  }
}

void ruins(std::vector<Prop>& out) {
  const glm::vec3 centre = Domains::CENTERS[1];
  const Centre c{centre.x, centre.z};
  Pcg32 rng(SEED_INNER_1);
  for (int i = 0; i < 24; ++i) {
    const double a = TAU * i / 24;
    const double x = c.x + 15.5 * std::cos(a);
    const double z = c.z + 15.5 * std::sin(a);
    // A pillar on a path is left out and draws nothing, so later draws do not move.
    if (!(Terrain::path_distance(x, z) > RUIN_PATH_CLEARANCE)) continue;
    const double yaw = angle_draw(rng);
    const double size = rng.range(0.65, 1.3);
    place(out, "pillar", x, z, yaw, size);
  }
  struct Temple {
    double ox, oz, size;
  };
  constexpr Temple TEMPLES[] = {{-31, 12, 0.9}, {31, 9, 0.75}, {2, -33, 1.0}};
  for (const Temple& t : TEMPLES) {
    // The arguments are the offset back to the centre, x before z, so the sine and cosine of the
    // yaw point from the temple to the middle of the ruins.
    place(out, "temple", c.x + t.ox, c.z + t.oz, std::atan2(-t.ox, -t.oz), t.size);
  }
  ring_of_rocks(out, rng, c);
  for (const glm::vec3& v : Rules::VEINS) {
    if (Domains::index_of(v) == 1) lanterns_along(out, c, v.x, v.z);
  }
  scatter(out, rng, {"blossom_tree", 40, 17.0, 41.0, 0.85, 1.35}, c.x, c.z);
  scatter(out, rng, {"pillar", 16, 19.0, 39.0, 0.6, 1.1}, c.x, c.z);
  scatter(out, rng, {"rock", 20, 17.0, 41.0, 0.8, 1.6}, c.x, c.z);
  // A separate generator keeps the outer sequence independent of how many draws the inner part
  // used up.
  Pcg32 outer(SEED_OUTER_1);
  scatter(out, outer, {"blossom_tree", 55, 46.0, 115.0, 0.9, 1.4}, c.x, c.z);
  scatter(out, outer, {"pillar", 16, 46.0, 112.0, 0.7, 1.3}, c.x, c.z);
  scatter(out, outer, {"rock", 24, 46.0, 115.0, 1.0, 2.2}, c.x, c.z);
}

// Draws nothing: positions and yaws come from the index alone, so these rooms do not depend on any
// seed.
void rooms(std::vector<Prop>& out) {
  for (int d : {2, 3}) {
    const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
    for (int i = 0; i < 16; ++i) {
      const double a = TAU * i / 16 + 0.2;
      place(out, "pillar", c.x + 18.0 * std::cos(a), c.z + 18.0 * std::sin(a), i * 0.7, 1.1);
    }
    for (int i = 0; i < 8; ++i) {
      const double a = TAU * i / 8;
      place(out, "lantern", c.x + 14.0 * std::cos(a), c.z + 14.0 * std::sin(a), 0.0, 1.2);
    }
  }
}

}  // namespace

int scatter(std::vector<Prop>& out, RandomSource& rng, const Scatter& s, double cx, double cz) {
  int placed = 0;
  // The attempt limit ends the loop when the area has too little free room; 34 rocks get at most
  // 1020 attempts, and the result may then be fewer than asked.
  for (int attempt = 0; attempt < s.count * ATTEMPTS_PER_PROP && placed < s.count; ++attempt) {
    const double a = angle_draw(rng);
    // The distance is uniform along the radius, not over the area, so props stand denser toward
    // the inner edge.
    const double d = rng.range(s.inner, s.outer);
    const double x = cx + d * std::cos(a);
    const double z = cz + d * std::sin(a);
    // A rejected candidate has spent both of its draws.
    if (Terrain::path_distance(x, z) < PATH_CLEARANCE || excluded(x, z) || crowded(out, x, z)) {
      continue;
    }
    // Drawn only for accepted candidates, so a changed path, clearance or earlier prop also shifts
    // all later draws of this generator.
    const double yaw = angle_draw(rng);
    const double size = rng.range(s.smallest, s.biggest);
    place(out, s.kind, x, z, yaw, size);
    ++placed;
  }
  return placed;
}

// True means the point is taken and scatter must drop it. A point exactly at a clearance distance
// is still free.
bool excluded(double x, double z) {
  for (const glm::vec3& v : Rules::VEINS) {
    if (flat(x, z, v.x, v.z) < VEIN_CLEARANCE) return true;
  }
  for (const WorldMap::SpotPlace& p : WorldMap::SPOT_PLACES) {
    if (flat(x, z, p.point.x, p.point.z) < SPOT_CLEARANCE) return true;
  }
  if (flat(x, z, Events::BOSS_SPOT.x, Events::BOSS_SPOT.z) < BOSS_CLEARANCE) return true;
  for (const glm::vec3& p : Domains::PONDS) {
    if (flat(x, z, p.x, p.z) < POND_CLEARANCE) return true;
  }
  return flat(x, z, MAIN_TEMPLE_X, MAIN_TEMPLE_Z) < TEMPLE_CLEARANCE;
}

std::vector<Prop> props() {
  std::vector<Prop> out;
  out.reserve(800);
  refuge(out);
  ruins(out);
  rooms(out);
  // The refuge's outer scatter comes last, so its candidates are also tested against the props of
  // the ruins and the rooms.
  Pcg32 outer(SEED_OUTER_0);
  const Centre c{0.0, 0.0};
  scatter(out, outer, {"pine", 55, 46.0, 115.0, 0.9, 1.5}, c.x, c.z);
  scatter(out, outer, {"blossom_tree", 16, 46.0, 112.0, 0.9, 1.3}, c.x, c.z);
  scatter(out, outer, {"rock", 24, 46.0, 115.0, 1.0, 2.2}, c.x, c.z);
  return out;
}

double collider_radius(std::string_view kind, double size) {
  for (const Kind& k : KINDS) {
    if (k.name == kind) return k.radius * size;
  }
  return 0.0;
}

}  // namespace zerav::Layout
