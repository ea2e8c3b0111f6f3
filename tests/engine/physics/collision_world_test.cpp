/*
 * Holds the collision world's rays, ground heights and capsule sweeps against a second, slower
 * calculation of the same geometry. Rough height fields from a fixed seed go both into a world and
 * into a bare grid, and brute-force triangle and segment distances over that grid say where
 * contact ought to be. Sweeps are walked in small steps: the capsule has to be clear before the
 * reported distance and touching at it. Other cases use hand-worked distances, layer masks and
 * malformed shapes. Random loops also count their hits, so a query that finds nothing cannot pass
 * by skipping the checks.
 */
#include "engine/physics/collision_world.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/height_grid.hpp"
#include "tests/engine/physics/test_world.hpp"

namespace zerav::physics {
namespace {

using glm::dvec3;

// A bumpy field with sharp ridges, steep flanks and flat patches.
std::vector<double> bumpy_samples(int side, unsigned seed) {
  // The seed is fixed per call, so the same side and seed give the same field on each run and a
  // failing sweep or ray number can be replayed.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.6, 0.6);
  std::vector<double> samples(static_cast<size_t>(side) * side);
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) {
      double h = 2.0 * std::sin(x * 0.7) * std::cos(z * 0.5) + noise(rng);
      // Replaces the height, noise included, so a patch is exactly level. The noise was already
      // drawn above, which keeps the random sequence the same whichever samples are flattened.
      if ((x / 4 + z / 4) % 3 == 0) h = 1.0;  // flat patches
      // Comes after the flattening so that ridges cross the patches too. At x = 3, z = 0 the patch
      // gives 1.0 and the ridge makes it 2.5; its neighbour at x = 2 stays 1.0, a rise of 1.5 over
      // one metre, about 56 degrees.
      if (x % 7 == 3) h += 1.5;               // ridges steeper than 45 degrees
      samples[static_cast<size_t>(z) * side + x] = h;
    }
  }
  return samples;
}

// Builds the reference grid for a field centred on (cx, cz) with samples one metre apart. The
// corner lies half the span back: side 41 around 400 has 40 cells, so x0 is 380 and the field ends
// at 420. Centre and samples must match those given to add_height_field, or the reference
// describes different ground.
detail::HeightGrid grid_of(int side, const std::vector<double>& samples, double cx, double cz) {
  detail::HeightGrid grid;
  grid.side = side;
  grid.x0 = cx - (side - 1) / 2.0;
  grid.z0 = cz - (side - 1) / 2.0;
  grid.samples = samples;
  return grid;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
dvec3 closest_on_triangle(const dvec3& p, const dvec3& a, const dvec3& b, const dvec3& c) {
  const dvec3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  // The regions are tried in turn: corners, then edges, then the face. Here p projects behind a
  // along both edges, so a itself is nearest.
  if (d1 <= 0 && d2 <= 0) return a;
  const dvec3 bp = p - b;
  const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  // d1 and d3 are the projections on ab measured from a and from b, so their ratio places the
  // point along the edge. With d1 = 0.25 and d3 = -0.75 it lies a quarter of the way from a to b.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const dvec3 cp = p - c;
  const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // p projects inside the face, so va, vb and vc are the unscaled weights of a, b and c. For a
  // (0,0,0), b (1,0,0), c (0,0,1) and p (0.25,1,0.25) they are 0.5, 0.25 and 0.25, which gives
  // (0.25,0,0.25).
  const double denom = 1.0 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Distance between segments p1q1 and p2q2 (Ericson 5.1.9).
double segment_distance(const dvec3& p1, const dvec3& q1, const dvec3& p2, const dvec3& q2) {
  const dvec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  const double c = glm::dot(d1, r), b = glm::dot(d1, d2), denom = a * e - b * b;
  // Parallel segments make denom vanish; any s would then do as a start, so 0 is taken and t is
  // worked out from it. The divisions by e and a need both segments to have length, which holds
  // for the capsule's axis and for cell edges.
  double s = denom > 1e-15 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
  double t = (b * s + f) / e;
  if (t < 0.0) {
    t = 0.0;
    // Clamping t moves the point on the second segment, so the nearest s has to be found again for
    // that end. Keeping the old s would overstate the distance.
    s = std::clamp(-c / a, 0.0, 1.0);
  } else if (t > 1.0) {
    t = 1.0;
    s = std::clamp((b - c) / a, 0.0, 1.0);
  }
  return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

// Exact clearance between the capsule at `centre` and the ground: the distance from its segment
// to the nearest triangle less the radius, negative when it overlaps (or its axis is underground).
double clearance(const detail::HeightGrid& grid, const dvec3& centre, double r, double a) {
  const dvec3 lo = centre - dvec3(0.0, a, 0.0);
  const dvec3 hi = centre + dvec3(0.0, a, 0.0);
  // The distances below carry no sign, so an axis that is deep underground would look clear. The
  // axis is upright, so comparing its lower end with the ground is enough to tell that it crosses
  // or lies below the surface.
  if (detail::grid_height(grid, centre.x, centre.z) >= lo.y) return -1.0;
  double nearest = 1e9;
  const int ci = static_cast<int>(std::floor(centre.x - grid.x0));
  const int cj = static_cast<int>(std::floor(centre.z - grid.z0));
  auto at = [&](int i, int j) { return dvec3(grid.x0 + i, grid.at(i, j), grid.z0 + j); };
  // Two cells to each side reach at least 2 m from the axis, well past the 0.4 m radius the sweeps
  // use. A result larger than that may be too high, but contact and overlap are not missed. The
  // limits keep i + 1 and j + 1 inside the samples.
  for (int j = std::max(0, cj - 2); j <= std::min(grid.side - 2, cj + 2); ++j) {
    for (int i = std::max(0, ci - 2); i <= std::min(grid.side - 2, ci + 2); ++i) {
      // The two halves share the diagonal from (i + 1, j) to (i, j + 1). Splitting along the other
      // diagonal would give different ground inside any cell whose corners are not coplanar.
      const dvec3 tris[2][3] = {{at(i, j), at(i + 1, j), at(i, j + 1)},
                                {at(i + 1, j + 1), at(i, j + 1), at(i + 1, j)}};
      for (const auto& t : tris) {
        // A segment that does not cross a triangle is nearest to it either at one of its own ends
        // or along one of the triangle's edges, so the two ends and three edges cover every case.
        for (const dvec3& p : {lo, hi}) {
          nearest = std::min(nearest, glm::length(p - closest_on_triangle(p, t[0], t[1], t[2])));
        }
        for (int e = 0; e < 3; ++e) {
          nearest = std::min(nearest, segment_distance(lo, hi, t[e], t[(e + 1) % 3]));
        }
      }
    }
  }
  return nearest - r;
}

TEST(CollisionWorld, RaysMeetTheTwoTriangleGroundOfEveryCell) {
  const int side = 41;
  const auto samples = bumpy_samples(side, 7);
  const detail::HeightGrid grid = grid_of(side, samples, 400.0, -30.0);
  CollisionWorld world;
  const int id = world.add_height_field(400.0, -30.0, side, samples);
  world.finish();
  ASSERT_EQ(id, 0);
  EXPECT_EQ(world.body(id).kind, ShapeKind::HEIGHT_FIELD);

  // Whole-metre points carry the samples; points inside cells follow the split along the
  // diagonal from (x + 1, z) to (x, z + 1), not a bilinear blend.
  for (int z = 3; z < side - 3; z += 5) {
    for (int x = 2; x < side - 3; x += 3) {
      const double wx = 400.0 - 20.0 + x;
      const double wz = -30.0 - 20.0 + z;
      auto hit = world.ray({wx, 50.0, wz}, {wx, -50.0, wz});
      ASSERT_TRUE(hit);
      EXPECT_NEAR(hit->position.y, samples[static_cast<size_t>(z) * side + x], 1e-9);
      EXPECT_EQ(hit->body, id);
      // Ground heights are compared exactly, while a ray's hit gets 1e-9 because its position is
      // worked out along a 100 m line.
      EXPECT_EQ(world.ground_height(wx, wz), samples[static_cast<size_t>(z) * side + x]);
    }
  }
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-19.0, 19.0);
  for (int k = 0; k < 300; ++k) {
    const double wx = 400.0 + u(rng);
    const double wz = -30.0 + u(rng);
    auto hit = world.ray({wx, 50.0, wz}, {wx, -50.0, wz});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.y, detail::grid_height(grid, wx, wz), 1e-9) << wx << " " << wz;
    EXPECT_EQ(world.ground_height(wx, wz), detail::grid_height(grid, wx, wz));
    EXPECT_GT(hit->normal.y, 0.0);
  }
  EXPECT_FALSE(world.ground_height(400.0 + 20.5, -30.0));  // beyond the field
  EXPECT_FALSE(world.ground_height(400.0, -30.0, 2));      // not on that layer
  // The outermost rows and columns are ground too.
  for (double edge : {-20.0, 20.0}) {
    auto row = world.ray({400.0 + 3.5, 50.0, -30.0 + edge}, {400.0 + 3.5, -50.0, -30.0 + edge});
    auto column = world.ray({400.0 + edge, 50.0, -30.0 - 7.25}, {400.0 + edge, -50.0, -37.25});
    ASSERT_TRUE(row && column) << edge;
    EXPECT_NEAR(row->position.y, detail::grid_height(grid, 403.5, -30.0 + edge), 1e-9);
    EXPECT_NEAR(column->position.y, detail::grid_height(grid, 400.0 + edge, -37.25), 1e-9);
  }
  // Slanted rays stop at the first ground they meet: above it all the way, on it at the hit.
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int hits = 0;
  for (int k = 0; k < 200; ++k) {
    const dvec3 from(400.0 + u(rng), 4.0 + 3.0 * unit(rng), -30.0 + u(rng));
    // A start below the surface has no ground above it to stay clear of, so it is left out.
    if (from.y < detail::grid_height(grid, from.x, from.z)) continue;
    const dvec3 to = from + dvec3(unit(rng) * 30.0, -4.0 + unit(rng) * 3.0, unit(rng) * 30.0);
    auto hit = world.ray(from, to);
    // A miss is checked as well: the whole ray then has to stay above the ground for as long as it
    // is over the field.
    const double until = hit ? hit->fraction : 1.0;
    for (double t = 0.0; t < until; t += 0.002) {
      const dvec3 p = from + (to - from) * t;
      // Starts lie inside the square field, so a straight ray that has left it cannot come back
      // over it.
      if (std::abs(p.x - 400.0) > 20.0 || std::abs(p.z + 30.0) > 20.0) break;
      ASSERT_GE(p.y, detail::grid_height(grid, p.x, p.z) - 1e-9) << k << " at " << t;
    }
    if (!hit) continue;
    ++hits;
    EXPECT_NEAR(hit->position.y, detail::grid_height(grid, hit->position.x, hit->position.z), 1e-9);
    EXPECT_LT(glm::dot(hit->normal, to - from), 0.0);
  }
  EXPECT_GT(hits, 60);
}

TEST(CollisionWorld, RaysKeepToTheirMaskAndNameTheBody) {
  auto world = testing::make_test_world();
  // The crate is centred at z = 5 with a half extent of 1, so its near face is at z = 4. On the 40
  // m ray below that is a fraction of 0.1.
  const int crate = world->add_box({0.0, 1.0, 5.0}, {1.0, 1.0, 1.0}, 4, 4);
  world->finish();
  const dvec3 from(0.0, 1.0, 0.0);
  const dvec3 to(0.0, 1.0, 40.0);

  auto through = world->ray(from, to, 1);
  ASSERT_TRUE(through);
  EXPECT_EQ(world->body(through->body).kind, ShapeKind::BOX);
  EXPECT_NEAR(through->position.z, testing::WALL_FACE, 1e-3);  // the crate is not on layer 1
  EXPECT_NEAR(through->normal.z, -1.0, 1e-5);

  auto blocked = world->ray(from, to, 4);
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->body, crate);
  EXPECT_NEAR(blocked->position.z, 4.0, 1e-3);
  EXPECT_NEAR(blocked->fraction, 0.1, 1e-4);

  EXPECT_FALSE(world->ray(from, to, 8));
  EXPECT_FALSE(world->ray({0.0, 5.0, 0.0}, {0.0, 1.0, 0.0}));  // stops short of the ground
  // A ray of no length has no direction and must report no hit.
  EXPECT_FALSE(world->ray(from, from));
}

TEST(CollisionWorld, MalformedBodiesAreRefusedWithoutHarm) {
  // Quiet is switched off again on the last line. The checks between are EXPECTs, which carry on
  // after a failure, so that line is still reached.
  log::set_quiet(true);
  CollisionWorld world;
  // Side 3 needs 9 samples and gets 8; the next field has a single sample and so no cell at all.
  EXPECT_EQ(world.add_height_field(0.0, 0.0, 3, std::vector<double>(8, 0.0)), -1);
  EXPECT_EQ(world.add_height_field(0.0, 0.0, 1, {0.0}), -1);
  std::vector<double> bad(9, 0.0);
  bad[4] = NAN;
  EXPECT_EQ(world.add_height_field(0.0, 0.0, 3, bad), -1);
  EXPECT_EQ(world.add_box({0.0, 0.0, 0.0}, {1.0, -1.0, 1.0}), -1);
  EXPECT_EQ(world.add_cylinder({0.0, 0.0, 0.0}, 0.0, 1.0), -1);
  // Height is measured over the caps, so a radius of 0.5 needs at least 1.0; at 0.9 the straight
  // part would have negative length.
  EXPECT_EQ(world.add_capsule({0.0, 0.0, 0.0}, 0.5, 0.9), -1);
  EXPECT_EQ(world.body_count(), 0);
  EXPECT_FALSE(world.ray({0.0, 10.0, 0.0}, {0.0, -10.0, 0.0}));
  EXPECT_FALSE(world.sweep_capsule({0.0, 10.0, 0.0}, {0.0, -20.0, 0.0}, 0.4, 0.5, 1).hit);
  log::set_quiet(false);
}

// Every sweep over a rough field stops exactly where the capsule first touches the ground:
// clear all the way before, touching at the reported distance.
TEST(CollisionWorld, CapsuleSweepStopsAtFirstContactWithRoughGround) {
  const int side = 33;
  const auto samples = bumpy_samples(side, 11);
  const detail::HeightGrid grid = grid_of(side, samples, 0.0, 0.0);
  CollisionWorld world;
  world.add_height_field(0.0, 0.0, side, samples);
  world.finish();
  const double r = 0.4;
  const double a = 0.5;
  std::mt19937 rng(5);
  // Starts within 12 m of the centre and sweeps of at most 4 m keep the capsule's centre over the
  // field, which reaches 16 m.
  std::uniform_real_distribution<double> u(-12.0, 12.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> len(0.05, 4.0);
  std::uniform_real_distribution<double> gap(0.003, 0.5);
  int hits = 0;
  for (int k = 0; k < 400; ++k) {
    // Begins below the lowest possible ground and rises in 5 cm steps until clear. The extra gap
    // is straight up, which over a height field cannot bring the capsule closer to the ground.
    dvec3 start(u(rng), -4.0, u(rng));
    while (clearance(grid, start, r, a) < 0.0) start.y += 0.05;
    start.y += gap(rng);
    dvec3 dir(unit(rng), unit(rng) - 0.3, unit(rng));
    if (glm::length(dir) < 0.1) continue;
    dir = glm::normalize(dir);
    const double length = len(rng);
    const SweepHit hit = world.sweep_capsule(start, dir * length, r, a, 1);
    const double clear_until = hit.hit ? hit.distance : length;
    // Stops 0.1 mm short of the contact, so rounding at the touching point does not count as an
    // overlap.
    for (double s = 0.0; s < clear_until - 1e-4; s += 0.02) {
      ASSERT_GT(clearance(grid, start + dir * s, r, a), -1e-9)
          << "missed a contact before " << clear_until << " at " << s << " sweep " << k;
    }
    if (!hit.hit) continue;
    ++hits;
    EXPECT_NEAR(clearance(grid, start + dir * hit.distance, r, a), 0.0, 1e-7) << "sweep " << k;
    EXPECT_LT(glm::dot(hit.normal, dir), 0.0);
    EXPECT_NEAR(glm::length(hit.normal), 1.0, 1e-9);
    EXPECT_GT(hit.normal.y, -1e-9);  // ground is met from above or the side
  }
  EXPECT_GT(hits, 120);
}

// Random sweeps among boxes, cylinders and capsules stop where the capsule first touches one:
// clear all the way before, touching at the reported distance.
TEST(CollisionWorld, CapsuleSweepStopsAtFirstContactWithProps) {
  struct Solid {
    int kind;  // 0 box, 1 cylinder, 2 capsule
    dvec3 c;
    dvec3 size;  // box half extents; cylinder and capsule radius and full height in x and y
  };
  const Solid solids[] = {{0, {0.0, 1.0, 0.0}, {1.5, 1.0, 0.7}},
                          {1, {4.0, 2.0, 1.0}, {1.0, 4.0, 0.0}},
                          {2, {-3.5, 1.5, 2.5}, {0.6, 3.0, 0.0}},
                          {0, {1.0, 3.5, 4.0}, {2.0, 0.3, 2.0}},
                          {1, {-2.0, 0.4, -3.5}, {1.6, 0.8, 0.0}}};
  CollisionWorld world;
  for (const Solid& s : solids) {
    if (s.kind == 0) world.add_box(s.c, s.size);
    if (s.kind == 1) world.add_cylinder(s.c, s.size.x, s.size.y);
    if (s.kind == 2) world.add_capsule(s.c, s.size.x, s.size.y);
  }
  world.finish();
  // Distance from a point to the nearest solid, by the textbook point formulas.
  auto point_distance = [&](const dvec3& p) {
    // Points inside a solid get 0, not a negative depth, so the clearance built on this cannot
    // fall below minus the radius.
    double nearest = 1e9;
    for (const Solid& s : solids) {
      const dvec3 d = p - s.c;
      double dist = 0.0;
      if (s.kind == 0) {
        dist = glm::length(glm::max(glm::abs(d) - s.size, dvec3(0.0)));
      } else if (s.kind == 1) {
        const double radial = std::max(0.0, std::hypot(d.x, d.z) - s.size.x);
        const double axial = std::max(0.0, std::abs(d.y) - s.size.y / 2.0);
        dist = std::hypot(radial, axial);
      } else {
        // Half the straight part between the cap centres: a height of 3.0 with radius 0.6 leaves
        // 0.9 either way.
        const double half = s.size.y / 2.0 - s.size.x;
        const double y = std::clamp(d.y, -half, half);
        dist = std::max(0.0, glm::length(d - dvec3(0.0, y, 0.0)) - s.size.x);
      }
      nearest = std::min(nearest, dist);
    }
    return nearest;
  };
  const double r = 0.4;
  const double a = 0.5;
  // The capsule's clearance: the least distance over its segment (convex along it, so a
  // ternary search finds it) less its radius.
  auto clearance = [&](const dvec3& centre) {
    double lo = -a;
    double hi = a;
    for (int i = 0; i < 60; ++i) {
      const double m1 = lo + (hi - lo) / 3.0;
      const double m2 = hi - (hi - lo) / 3.0;
      if (point_distance(centre + dvec3(0.0, m1, 0.0)) <
          point_distance(centre + dvec3(0.0, m2, 0.0))) {
        hi = m2;
      } else {
        lo = m1;
      }
    }
    return std::min({point_distance(centre + dvec3(0.0, (lo + hi) / 2.0, 0.0)),
                     point_distance(centre + dvec3(0.0, -a, 0.0)),
                     point_distance(centre + dvec3(0.0, a, 0.0))}) -
           r;
  };
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> u(-7.0, 7.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int hits = 0;
  for (int k = 0; k < 200; ++k) {
    const dvec3 start(u(rng), 1.0 + u(rng) * 0.5, u(rng));
    // Starts that overlap or nearly touch a solid are skipped, since there is no clear stretch
    // before the contact to check.
    if (clearance(start) < 0.001) continue;
    // Mostly toward a solid, off its centre, so that faces, edges and corners are all met.
    const Solid& aim = solids[static_cast<size_t>(k) % std::size(solids)];
    dvec3 dir = aim.c + dvec3(unit(rng), unit(rng), unit(rng)) * 2.0 - start;
    if (glm::length(dir) < 0.1) continue;
    dir = glm::normalize(dir);
    const double length = 1.0 + 6.0 * (unit(rng) + 1.0);
    const SweepHit hit = world.sweep_capsule(start, dir * length, r, a, 1);
    const double clear_until = hit.hit ? hit.distance : length;
    for (double s = 0.0; s < clear_until - 1e-4; s += 0.02) {
      ASSERT_GT(clearance(start + dir * s), 0.0) << "sweep " << k << " missed a contact at " << s;
    }
    if (!hit.hit) continue;
    ++hits;
    // Touching: within Newton's slack, and never beyond the surface.
    const double touch = clearance(start + dir * hit.distance);
    // The limits are uneven on purpose: a sweep may stop up to 0.1 mm early, but may not pass the
    // surface by more than rounding.
    EXPECT_LT(touch, 1e-4) << "sweep " << k;
    EXPECT_GT(touch, -1e-9) << "sweep " << k;
    EXPECT_LT(glm::dot(hit.normal, dir), 0.0);
  }
  EXPECT_GT(hits, 100);
}

TEST(CollisionWorld, CapsuleSweepMeetsPropsAndGroundAtTheirFaces) {
  auto world = testing::make_test_world();
  const double r = 0.4;
  const double a = 0.5;
  struct Case {
    const char* name;
    dvec3 start;
    dvec3 motion;
    double distance;
    dvec3 normal;
  };
  // Distances are those travelled by the capsule's centre, whose lowest point is a + r = 0.9 below
  // it. From y = 3.0 it moves 2.1 to flat ground and 1.8 to the 0.3 m platform; the pillar stops
  // it after 5.0 - 1.0 - 0.4 = 3.6.
  const Case cases[] = {
      {"flat ground", {0.0, 3.0, 0.0}, {0.0, -5.0, 0.0}, 3.0 - 0.9, {0.0, 1.0, 0.0}},
      {"east wall",
       {20.0, 6.0, 0.0},
       {10.0, 0.0, 0.0},
       testing::WALL_FACE - 0.4 - 20.0,
       {-1.0, 0.0, 0.0}},
      {"north wall",
       {0.0, 2.0, 20.0},
       {0.0, 0.0, 10.0},
       testing::WALL_FACE - 0.4 - 20.0,
       {0.0, 0.0, -1.0}},
      {"pillar", {-10.0, 1.0, 0.0}, {0.0, 0.0, -10.0}, 5.0 - 1.0 - 0.4, {0.0, 0.0, 1.0}},
      {"platform top", {-10.0, 3.0, 10.0}, {0.0, -5.0, 0.0}, 3.0 - 0.9 - 0.3, {0.0, 1.0, 0.0}},
  };
  // A world that was never finished answers the same, only slower.
  CollisionWorld unfinished;
  // Only the field, the platform and the pillar are rebuilt here, without the walls, so the wall
  // cases are left out of the comparison below.
  unfinished.add_height_field(0.0, 0.0, testing::FIELD_SIDE, testing::test_samples());
  unfinished.add_box({-10.0, testing::PLATFORM_TOP / 2.0, 10.0},
                     {4.0, testing::PLATFORM_TOP / 2.0, 4.0});
  unfinished.add_cylinder({testing::PILLAR_X, 2.2, testing::PILLAR_Z}, 1.0, 5.0);
  for (const Case& c : cases) {
    const SweepHit hit = world->sweep_capsule(c.start, c.motion, r, a, 1);
    if (c.normal.y != 0.0 || c.name == std::string("pillar")) {
      const SweepHit same = unfinished.sweep_capsule(c.start, c.motion, r, a, 1);
      // Exact equality: finish may change how bodies are searched but not the distance found.
      EXPECT_EQ(same.distance, hit.distance) << c.name;
    }
    ASSERT_TRUE(hit.hit) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 6e-3) << c.name;
    EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0, 1e-3) << c.name;
    EXPECT_GE(hit.body, 0) << c.name;
  }
  // A sweep on another layer meets nothing, and one that leaves a surface is free.
  EXPECT_FALSE(world->sweep_capsule({0.0, 3.0, 0.0}, {0.0, -5.0, 0.0}, r, a, 2).hit);
  // At 0.902 the capsule hovers 2 mm above the ground. Neither moving away nor gliding along the
  // surface may count as a hit, or a resting body could not move.
  EXPECT_FALSE(world->sweep_capsule({0.0, 0.902, 0.0}, {0.0, 1.0, 0.0}, r, a, 1).hit);
  EXPECT_FALSE(world->sweep_capsule({0.0, 0.902, 0.0}, {3.0, 0.0, 0.0}, r, a, 1).hit);
}

}  // namespace
}  // namespace zerav::physics
