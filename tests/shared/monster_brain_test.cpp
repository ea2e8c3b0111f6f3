/*
 * Checks the choices a monster makes: whether it is passive, where it wanders, how long it rests
 * and which others answer its call. The random choices take their generator as an argument, so
 * fixed draws give results that can be worked out by hand. A seeded generator then tests the
 * wander limit over many points.
 */
#include "shared/monster_brain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zerav {
namespace {

TEST(MonsterBrain, PassiveTypesOnlyForOrdinaryMonsters) {
  EXPECT_TRUE(MonsterBrain::is_passive("espiritus_del_bosque", false));
  EXPECT_TRUE(MonsterBrain::is_passive("espiritus_menores_de_bruma", false));
  EXPECT_FALSE(MonsterBrain::is_passive("espiritus_del_bosque", true));
  EXPECT_FALSE(MonsterBrain::is_passive("bestias_de_la_niebla", false));
  EXPECT_FALSE(MonsterBrain::is_passive("", false));
}

TEST(MonsterBrain, WanderPointUsesAngleThenRootDistance) {
  const glm::vec3 home{10.0f, 2.0f, -4.0f};
  FixedRandom quarter{0.25, 0.25};  // angle pi/2, distance 4 x 0.5 = 2
  // The angle pi/2 points along +z, so z goes from -4 to -2. The root of the second draw spreads
  // points evenly over the disc instead of crowding them at home.
  const glm::vec3 p = MonsterBrain::wander_point(home, quarter);
  EXPECT_NEAR(p.x, 10.0f, 1e-5);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_NEAR(p.z, -2.0f, 1e-5);
  Pcg32 rng(3);
  for (int i = 0; i < 200; ++i) {
    const glm::vec3 q = MonsterBrain::wander_point(home, rng);
    EXPECT_LE(std::hypot(q.x - home.x, q.z - home.z), MonsterBrain::WANDER_RADIUS + 1e-5);
  }
}

TEST(MonsterBrain, RestTimeSpansTwoToSixSeconds) {
  FixedRandom low{0.0}, high{0.999999}, mid{0.5};
  // The rest is 2 + 4 × draw seconds.
  EXPECT_DOUBLE_EQ(MonsterBrain::rest_time(low), 2.0);
  EXPECT_NEAR(MonsterBrain::rest_time(high), 6.0, 1e-4);
  EXPECT_DOUBLE_EQ(MonsterBrain::rest_time(mid), 4.0);
}

TEST(MonsterBrain, HelpersAreTheThreeNearestWithinReach) {
  const glm::vec3 caller{0.0f, 0.0f, 0.0f};
  const MonsterBrain::PackCandidate c[] = {
      {{7.0f, 0.0f, 0.0f}, 1}, {{0.0f, 50.0f, 2.0f}, 2},  // height is not counted
      {{8.0f, 0.0f, 0.0f}, 3}, {{8.01f, 0.0f, 0.0f}, 4},
      {{0.0f, 0.0f, 0.0f}, 5}, {{0.0f, 0.0f, -7.0f}, 6},
  };
  // Distances are 0 for id 5, 2 for id 2 and 7 for both 1 and 6. The earlier candidate wins the
  // tie, and the limit of three leaves out 6 and 3.
  EXPECT_EQ(MonsterBrain::helpers(caller, c), (std::vector<int64_t>{5, 2, 1}));
  const MonsterBrain::PackCandidate edge[] = {{{8.0f, 0.0f, 0.0f}, 9}, {{8.01f, 0.0f, 0.0f}, 8}};
  EXPECT_EQ(MonsterBrain::helpers(caller, edge), (std::vector<int64_t>{9}));
  EXPECT_TRUE(MonsterBrain::helpers(caller, {}).empty());
}

}  // namespace
}  // namespace zerav
