#include "shared/monster_steer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zerav {
namespace {

namespace S = MonsterSteer;

TEST(MonsterSteer, BodiesByKind) {
  EXPECT_DOUBLE_EQ(S::body_of("wolf"), 0.45);
  EXPECT_DOUBLE_EQ(S::body_of("golem"), 0.75);
  EXPECT_DOUBLE_EQ(S::body_of("boss"), 1.1);
  EXPECT_DOUBLE_EQ(S::body_of("treant"), 0.45);
}

TEST(MonsterSteer, CircleIsSeenFromEveryCellItsMarginTouches) {
  // A circle near a cell corner: the tests from the neighbouring cells must still see it.
  const glm::vec3 circles[] = {{7.5f, 7.5f, 1.0f}, {30.0f, 30.0f, 0.0f}};
  const S::ObstacleField field = S::build(circles);
  EXPECT_TRUE(S::blocked(field, {8.5f, 8.5f}, 0.45));
  EXPECT_TRUE(S::blocked(field, {7.5f, 9.0f}, 0.6));
  EXPECT_FALSE(S::blocked(field, {7.5f, 9.0f}, 0.4));     // 1.5 apart, 1.4 needed
  EXPECT_FALSE(S::blocked(field, {30.0f, 30.0f}, 0.45));  // a circle of radius 0 is dropped
  EXPECT_FALSE(S::blocked(S::build({}), {0.0f, 0.0f}, 1.0));
}

TEST(MonsterSteer, OversizedOrBrokenCirclesStayBounded) {
  // A wide circle fills at most the cells of MAX_RADIUS: 2 * (64 + 2) / 8 cells a side.
  const glm::vec3 wide[] = {{0.0f, 0.0f, 1000.0f}};
  const S::ObstacleField w = S::build(wide);
  ASSERT_LE(w.cells.size(), 19u * 19u);
  EXPECT_TRUE(S::blocked(w, {60.0f, 0.0f}, 0.45));
  EXPECT_FALSE(S::blocked(w, {70.0f, 0.0f}, 0.45));
  const float inf = INFINITY, nan = NAN;
  const glm::vec3 broken[] = {{0.0f, 0.0f, 1.0e9f}, {0.0f, 0.0f, inf}, {nan, 0.0f, 1.0f},
                              {0.0f, inf, 1.0f},    {0.0f, 0.0f, nan}, {0.0f, 0.0f, -1.0f}};
  const S::ObstacleField b = S::build(broken);
  EXPECT_LE(b.cells.size(), 19u * 19u);
  EXPECT_TRUE(S::blocked(b, {0.0f, 0.0f}, 0.45));  // only the first stays, cut to 64 m
  EXPECT_FALSE(S::blocked(b, {100.0f, 0.0f}, 0.45));
}

TEST(MonsterSteer, ClearMoveLetsATrappedBodyLeave) {
  const glm::vec3 circles[] = {{0.0f, 0.0f, 1.0f}};
  const S::ObstacleField field = S::build(circles);
  EXPECT_TRUE(S::clear_move(field, {0.5f, 0.0f}, {0.8f, 0.0f}, 0.45));   // outward
  EXPECT_FALSE(S::clear_move(field, {0.8f, 0.0f}, {0.5f, 0.0f}, 0.45));  // deeper
  EXPECT_FALSE(S::clear_move(field, {3.0f, 0.0f}, {1.2f, 0.0f}, 0.45));
}

TEST(MonsterSteer, StepGoesStraightWhenFreeAndStopsAtTheGoal) {
  const S::ObstacleField none = S::build({});
  const glm::vec2 p = S::step(none, {0.0f, 0.0f}, {10.0f, 0.0f}, 1.0, 0.45, 1);
  EXPECT_NEAR(p.x, 1.0f, 1e-6);
  EXPECT_NEAR(p.y, 0.0f, 1e-6);
  const glm::vec2 q = S::step(none, {0.0f, 0.0f}, {0.3f, 0.0f}, 1.0, 0.45, 1);
  EXPECT_NEAR(q.x, 0.3f, 1e-6);
  const glm::vec2 r = S::step(none, {2.0f, 2.0f}, {2.00005f, 2.0f}, 1.0, 0.45, 1);
  EXPECT_EQ(r, (glm::vec2{2.0f, 2.0f}));
}

TEST(MonsterSteer, StepTurnsTowardThePreferredSide) {
  // A post straight ahead: counter-clockwise turns to +y first, clockwise to -y.
  const glm::vec3 circles[] = {{1.5f, 0.0f, 0.5f}};
  const S::ObstacleField field = S::build(circles);
  const glm::vec2 ccw = S::step(field, {0.0f, 0.0f}, {10.0f, 0.0f}, 1.0, 0.45, 1);
  const glm::vec2 cw = S::step(field, {0.0f, 0.0f}, {10.0f, 0.0f}, 1.0, 0.45, -1);
  EXPECT_GT(ccw.y, 0.0f);
  EXPECT_LT(cw.y, 0.0f);
  EXPECT_NEAR(std::hypot(ccw.x, ccw.y), 1.0f, 1e-5);
  EXPECT_FALSE(S::blocked(field, ccw, 0.45));
}

TEST(MonsterSteer, StepStaysWhenEveryHeadingIsBlocked) {
  // A ring of posts around the start closes all fourteen headings.
  std::vector<glm::vec3> ring;
  for (int k = 0; k < 24; ++k) {
    const double a = k * 2.0 * 3.14159265358979 / 24.0;
    ring.push_back(
        {static_cast<float>(std::cos(a) * 1.2), static_cast<float>(std::sin(a) * 1.2), 0.4f});
  }
  const S::ObstacleField field = S::build(ring);
  const glm::vec2 from{0.0f, 0.0f};
  EXPECT_EQ(S::step(field, from, {10.0f, 3.0f}, 1.0, 0.45, 1), from);
}

TEST(MonsterSteer, FreePointSearchesRings) {
  const glm::vec3 circles[] = {{0.0f, 0.0f, 1.0f}};
  const S::ObstacleField field = S::build(circles);
  EXPECT_EQ(S::free_point(field, {5.0f, 5.0f}, 0.45), (glm::vec2{5.0f, 5.0f}));
  // From the centre, the first ring that clears 1.45 m is 1.5 m, at angle 0.
  const glm::vec2 p = S::free_point(field, {0.0f, 0.0f}, 0.45);
  EXPECT_NEAR(p.x, 1.5f, 1e-5);
  EXPECT_NEAR(p.y, 0.0f, 1e-5);
  // Nothing free within 12 m: the point itself.
  const glm::vec3 huge[] = {{0.0f, 0.0f, 20.0f}};
  EXPECT_EQ(S::free_point(S::build(huge), {0.0f, 0.0f}, 0.45), (glm::vec2{0.0f, 0.0f}));
}

}  // namespace
}  // namespace zerav
