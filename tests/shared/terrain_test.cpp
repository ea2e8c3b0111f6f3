/*
 * Samples the ground height function and the dryness field at fixed points, along paths and over
 * grids. Flat places must give exactly 0.0, so those checks use plain equality, while path
 * distances get a small tolerance and the rim only bounds. The tests share no state and need no
 * set-up, so they can run in any order.
 */
#include "shared/terrain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/ground_patch.hpp"
#include "shared/rules.hpp"

namespace zerav {
namespace {

TEST(Terrain, FlatAtCentresVeinsPondsBossPointAndAlongEveryPath) {
  for (const glm::vec3& c : Domains::CENTERS) EXPECT_EQ(Terrain::height(c.x, c.z), 0.0);
  for (const glm::vec3& v : Rules::VEINS) EXPECT_EQ(Terrain::height(v.x, v.z), 0.0);
  for (const glm::vec3& p : Domains::PONDS) EXPECT_EQ(Terrain::height(p.x, p.z), 0.0);
  EXPECT_EQ(Terrain::height(Events::BOSS_SPOT.x, Events::BOSS_SPOT.z), 0.0);
  for (const glm::vec3& v : Rules::VEINS) {
    const glm::vec3 c = Domains::center_of(v);
    for (int i = 0; i <= 100; ++i) {
      // The 101 samples include both ends: t runs from 0 at the domain's centre to 1 at the vein,
      // along a straight line.
      const double t = i / 100.0;
      const double x = c.x + (v.x - c.x) * t;
      const double z = c.z + (v.z - c.z) * t;
      EXPECT_EQ(Terrain::height(x, z), 0.0) << x << ", " << z;
      EXPECT_NEAR(Terrain::path_distance(x, z), 0.0, 1e-9);
    }
  }
}

TEST(Terrain, HillsRollAwayFromTheFlatsAndTheRimClosesEachDomain) {
  // Between the paths of domain 0, beyond the flats, the ground is not flat.
  int raised = 0;
  for (int i = 0; i < 40; ++i) {
    if (Terrain::height(-60.0 + i, -70.0) != 0.0) ++raised;
  }
  // Up to four of the 40 samples, x from -60 to -21, may still be exactly flat.
  EXPECT_GT(raised, 35);
  for (int d = 0; d < 4; ++d) {
    const glm::vec3 c = Domains::CENTERS[d];
    const double edge = Rules::half_of(d);
    for (double z : {-20.0, 0.0, 15.0}) {
      const double h = Terrain::height(c.x + edge, c.z + z);
      EXPECT_GT(h, 9.0) << "domain " << d;
      EXPECT_LT(h, 23.0) << "domain " << d;
    }
  }
}

TEST(Terrain, RoomsHaveNoPathsAndOnlyTheCentreFlat) {
  for (int d : {2, 3}) {
    const glm::vec3 c = Domains::CENTERS[d];
    // A domain without paths answers infinity, so a caller that compares distances needs no
    // special case, but one that does arithmetic with the result does.
    EXPECT_EQ(Terrain::path_distance(c.x, c.z), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Terrain::height(c.x + 11.9, c.z), 0.0);
    int raised = 0;
    for (int i = 0; i < 20; ++i) {
      // Twenty steps of 0.314 rad reach 5.97, almost a full circle.
      const double a = i * 0.314;
      if (Terrain::height(c.x + 25.0 * std::cos(a), c.z + 25.0 * std::sin(a)) != 0.0) ++raised;
    }
    EXPECT_GT(raised, 15) << "domain " << d;
  }
  EXPECT_EQ(Terrain::path_distance(0.0, 0.0), 0.0);
  EXPECT_NEAR(Terrain::path_distance(glm::vec2(5.0f, -10.0f)), 5.0, 1e-9);
}

TEST(Terrain, OnGroundMatchesHeightAndAnyInputIsFinite) {
  for (int i = 0; i < 50; ++i) {
    const double x = -130.0 + i * 29.3, z = -120.0 + i * 4.9;
    const glm::vec3 p = Terrain::on_ground(x, z);
    // The height is computed in double and stored as float, so it is narrowed before the exact
    // comparison.
    EXPECT_EQ(p.y, static_cast<float>(Terrain::height(x, z)));
    EXPECT_EQ(p.x, static_cast<float>(x));
    EXPECT_EQ(p.z, static_cast<float>(z));
  }
  // Ordered comparisons with NaN are false, so a plain range check can let it through; the height
  // must be finite even then.
  const double nan = std::nan("");
  EXPECT_TRUE(std::isfinite(Terrain::height(nan, 3.0)));
  EXPECT_TRUE(std::isfinite(Terrain::height(-1e9, 1e9)));
  EXPECT_TRUE(std::isfinite(Terrain::height(1e12, 5.0)));
}

TEST(Terrain, SmoothstepEnds) {
  EXPECT_EQ(Terrain::smoothstep(2.0, 4.0, 2.0), 0.0);
  EXPECT_EQ(Terrain::smoothstep(2.0, 4.0, 4.0), 1.0);
  EXPECT_EQ(Terrain::smoothstep(2.0, 4.0, 3.0), 0.5);
  EXPECT_EQ(Terrain::smoothstep(2.0, 4.0, -9.0), 0.0);
}

TEST(GroundPatch, DrynessStaysInRangeAndRepeats) {
  // Each bound starts at the opposite end of the range, so that the samples have to pull it to its
  // place.
  double lo = 1.0, hi = 0.0;
  for (int i = 0; i < 300; ++i) {
    for (int j = 0; j < 30; ++j) {
      const double x = -125.0 + i * 1.7, z = -120.0 + j * 8.1;
      const double d = GroundPatch::dryness(x, z);
      EXPECT_GE(d, 0.0);
      EXPECT_LE(d, 1.0);
      EXPECT_EQ(d, GroundPatch::dryness(x, z));
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  }
  EXPECT_EQ(lo, 0.0) << "the field reaches both ends";
  EXPECT_EQ(hi, 1.0);
}

}  // namespace
}  // namespace zerav
