#include "shared/monster_crowd.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zerav {
namespace {

namespace C = MonsterCrowd;

TEST(MonsterCrowd, PushResolvesHalfTheOverlap) {
  const glm::vec3 n[] = {{1.0f, 0.0f, 0.45f}, {5.0f, 0.0f, 0.45f}};
  // Gap 0.45 + 0.45 + 0.1 = 1.0; at 0.5 the push is 0.25 away from the member.
  const glm::vec2 p = C::push({0.5f, 0.0f}, 0.45, n);
  EXPECT_NEAR(p.x, -0.25f, 1e-6);
  EXPECT_NEAR(p.y, 0.0f, 1e-6);
  const glm::vec3 touching[] = {{1.0f, 0.0f, 0.45f}};
  EXPECT_EQ(C::push({0.0f, 0.0f}, 0.45, touching), (glm::vec2{0.0f, 0.0f}));
}

TEST(MonsterCrowd, BodiesOnOnePointPartBySalt) {
  const glm::vec3 same[] = {{2.0f, 3.0f, 0.45f}};
  const glm::vec2 a = C::push({2.0f, 3.0f}, 0.45, same, 0);
  EXPECT_NEAR(a.x, 0.5f, 1e-6);  // salt 0: along +x
  EXPECT_NEAR(a.y, 0.0f, 1e-6);
  const glm::vec2 b = C::push({2.0f, 3.0f}, 0.45, same, 1);
  EXPECT_NEAR(std::hypot(b.x, b.y), 0.5f, 1e-6);
  EXPECT_NEAR(std::atan2(b.y, b.x), 2.399963, 1e-5);
  EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 0.5f);
}

TEST(MonsterCrowd, AttackSlotsFanAroundTheLineToThePrey) {
  const glm::vec2 prey{0.0f, 0.0f}, from{10.0f, 0.0f};
  struct Case {
    int64_t index;
    double angle;
  };
  const Case cases[] = {{0, 0.0}, {1, 0.6},  {2, -0.6}, {3, 1.2}, {4, -1.2},
                        {5, 1.8}, {6, -1.8}, {7, 0.0},  {8, 0.6}, {-1, -1.8}};
  for (const Case& c : cases) {
    const glm::vec2 g = C::surround_goal(prey, from, c.index, 2.0);
    EXPECT_NEAR(std::hypot(g.x, g.y), 1.7f, 1e-5) << c.index;
    EXPECT_NEAR(std::atan2(g.y, g.x), c.angle, 1e-5) << c.index;
  }
  // An attacker on the prey's own point measures from angle 0.
  const glm::vec2 g = C::surround_goal({1.0f, 1.0f}, {1.0f, 1.0f}, 0, 2.0);
  EXPECT_NEAR(g.x, 2.7f, 1e-5);
  EXPECT_NEAR(g.y, 1.0f, 1e-5);
}

TEST(MonsterCrowd, SettleNeverEntersAnObstacleButLetsATrappedBodyOut) {
  const glm::vec3 post[] = {{-1.0f, 0.0f, 0.5f}};
  const auto field = MonsterSteer::build(post);
  const glm::vec3 crowd[] = {{0.6f, 0.0f, 0.45f}};
  // Pushed toward -x into the post: stays.
  EXPECT_EQ(C::settle(field, {0.0f, 0.0f}, 0.45, crowd, 1.0), (glm::vec2{0.0f, 0.0f}));
  // Already inside the post: moves even into it.
  const glm::vec3 crowd2[] = {{-0.5f, 0.0f, 0.45f}};
  const glm::vec2 out = C::settle(field, {-0.9f, 0.0f}, 0.45, crowd2, 1.0);
  EXPECT_LT(out.x, -0.9f);
  // The push is cut to max_step; no neighbour leaves the body in place.
  const auto none = MonsterSteer::build({});
  const glm::vec2 cut = C::settle(none, {0.0f, 0.0f}, 0.45, crowd, 0.1);
  EXPECT_NEAR(cut.x, -0.1f, 1e-6);
  EXPECT_EQ(C::settle(none, {3.0f, 4.0f}, 0.45, {}, 1.0), (glm::vec2{3.0f, 4.0f}));
}

TEST(MonsterCrowd, GridFindsTheNineCellsAroundExceptSelf) {
  const std::optional<glm::vec3> members[] = {
      glm::vec3{0.5f, 0.5f, 0.45f},   // cell (0, 0), index 0
      glm::vec3{-2.0f, 4.0f, 0.45f},  // cell (-1, 1)
      std::nullopt,                   // a free index
      glm::vec3{6.5f, 0.0f, 0.75f},   // cell (2, 0): outside the 3 x 3 of (0, 0)
      glm::vec3{2.9f, -2.9f, 1.1f},   // cell (0, -1)
  };
  const C::NeighbourGrid g = C::grid(members);
  const std::vector<glm::vec3> near = C::neighbors_of(g, 0, {0.5f, 0.5f});
  ASSERT_EQ(near.size(), 2u);
  EXPECT_TRUE((near[0] == *members[1] && near[1] == *members[4]) ||
              (near[0] == *members[4] && near[1] == *members[1]));
  EXPECT_EQ(C::neighbors_of(g, -1, {0.5f, 0.5f}).size(), 3u);
}

}  // namespace
}  // namespace zerav
