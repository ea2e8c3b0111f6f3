#include "shared/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/core/random.hpp"
#include "shared/domains.hpp"
#include "shared/terrain.hpp"

namespace zerav {
namespace {

using Layout::Prop;

double flat(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

// Fixed props (ring rocks, lanterns, temples, pillars of the refuge, the ruins' circle and the
// rooms, the gate) are placed without the exclusion and crowding tests; the rest are scattered.
bool scattered(const Prop& p) {
  const int d = Domains::index_of(p.position);
  const double r = flat(p.position, Domains::CENTERS[d]);
  if (p.kind == "pine" || p.kind == "blossom_tree") return true;
  if (p.kind == "rock") return p.size < 3.6;
  if (p.kind == "pillar") return d == 1 && std::fabs(r - 15.5) > 1e-3;
  return false;
}

TEST(Layout, TwoCallsGiveTheSameList) {
  const auto a = Layout::props();
  const auto b = Layout::props();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(Layout, ScatteredPropsKeepClearOfPathsExclusionsAndEarlierProps) {
  const auto props = Layout::props();
  int checked = 0;
  for (size_t i = 0; i < props.size(); ++i) {
    const Prop& p = props[i];
    EXPECT_NEAR(p.position.y, Terrain::height(p.position.x, p.position.z), 1e-4);
    if (!scattered(p)) continue;
    ++checked;
    EXPECT_GE(Terrain::path_distance(p.position.x, p.position.z), Layout::PATH_CLEARANCE) << i;
    EXPECT_FALSE(Layout::excluded(p.position.x, p.position.z)) << i;
    for (size_t j = 0; j < i; ++j) {
      ASSERT_GE(flat(p.position, props[j].position), Layout::CROWD_DISTANCE) << i << " near " << j;
    }
  }
  EXPECT_GT(checked, 300);
}

TEST(Layout, EveryScatterFillsAndRuinPillarsOnPathsAreLeftOut) {
  const auto props = Layout::props();
  std::map<std::string, int> kinds;
  for (const Prop& p : props) ++kinds[std::string(p.kind)];
  const std::map<std::string, int> expected = {{"blossom_tree", 14 + 40 + 55 + 16},
                                               {"gate", 1},
                                               {"lantern", 6 * 4 + 3 * 4 + 2 * 8},
                                               {"pillar", 6 + 18 + 16 + 16 + 2 * 16},
                                               {"pine", 40 + 55},
                                               {"rock", 34 + 70 + 70 + 20 + 24 + 24},
                                               {"temple", 3 + 3}};
  EXPECT_EQ(kinds, expected);
}

TEST(Layout, ALeftOutRuinPillarDrawsNothing) {
  // The circle of 24 points around the ruins: only the pillars kept draw their yaw and size, so
  // the kept ones read the generator's draws in turn.
  const auto props = Layout::props();
  std::vector<const Prop*> circle;
  for (const Prop& p : props) {
    if (p.kind == "pillar" && Domains::index_of(p.position) == 1 &&
        std::fabs(flat(p.position, Domains::CENTERS[1]) - 15.5) < 1e-3) {
      circle.push_back(&p);
    }
  }
  ASSERT_EQ(circle.size(), 18u);
  Pcg32 rng(Layout::SEED_INNER_1);
  for (const Prop* p : circle) {
    EXPECT_DOUBLE_EQ(p->yaw, rng.unit() * 2.0 * M_PI);
    EXPECT_DOUBLE_EQ(p->size, rng.range(0.65, 1.3));
  }
}

TEST(Layout, AScatterThatRunsOutOfAttemptsPlacesFewerAndSpendsTwoDrawsPerAttempt) {
  // Around a vein every candidate is excluded: nothing is placed after 5 x 30 attempts.
  std::vector<Prop> out;
  Pcg32 rng(7);
  EXPECT_EQ(Layout::scatter(out, rng, {"rock", 5, 0.0, 6.0, 1.0, 1.0}, 0.0, -28.0), 0);
  EXPECT_TRUE(out.empty());
  Pcg32 spent(7);
  for (int i = 0; i < 5 * 30 * 2; ++i) spent.next_u32();
  EXPECT_EQ(rng.next_u32(), spent.next_u32());
  // A ring too narrow for many props 2.8 m apart fills what it can and stops.
  const int placed = Layout::scatter(out, rng, {"pine", 40, 3.0, 3.1, 1.0, 1.0}, 62.0, 58.0);
  EXPECT_GT(placed, 0);
  EXPECT_LT(placed, 40);
  EXPECT_EQ(out.size(), static_cast<size_t>(placed));
}

TEST(Layout, ColliderRadius) {
  EXPECT_EQ(Layout::collider_radius("gate", 1.0), 0.0);
  EXPECT_DOUBLE_EQ(Layout::collider_radius("temple", 0.8), 3.36);
  EXPECT_DOUBLE_EQ(Layout::collider_radius("rock", 2.0), 1.9);
  EXPECT_DOUBLE_EQ(Layout::collider_radius("pine", 1.0), 0.35);
  EXPECT_DOUBLE_EQ(Layout::collider_radius("blossom_tree", 1.0), 0.35);
  EXPECT_DOUBLE_EQ(Layout::collider_radius("lantern", 1.0), 0.3);
  EXPECT_DOUBLE_EQ(Layout::collider_radius("pillar", 1.0), 0.45);
  EXPECT_EQ(Layout::collider_radius("bench", 1.0), 0.0);
}

}  // namespace
}  // namespace zerav
