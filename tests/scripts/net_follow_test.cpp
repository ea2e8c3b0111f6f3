// The follow maths of remote bodies: the velocity estimate's gates, the bounded lead, the
// teleport distance, the capped catch-up and the turn rate.
#include "scripts/net_follow.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>

using namespace zerav;
using namespace zerav::NetFollow;

TEST(NetFollow, VelocityGates) {
  const glm::dvec3 a{0, 0, 0};
  EXPECT_EQ(velocity(a, 0.0, {0.1, 0, 0}, 0.01), glm::dvec3(0.0)) << "rows 0.01 s apart";
  EXPECT_EQ(velocity(a, 0.0, {3, 0, 0}, 0.6), glm::dvec3(0.0)) << "rows 0.6 s apart";
  EXPECT_EQ(velocity(a, 0.0, {3, 0, 0}, 0.1), glm::dvec3(0.0)) << "30 m/s is discarded";
  EXPECT_EQ(velocity(a, 1.0, {1, 0, 0}, 0.9), glm::dvec3(0.0)) << "time going back";
  const glm::dvec3 v = velocity(a, 0.0, {0.5, 2.0, 0.0}, 0.1);
  EXPECT_NEAR(v.x, 5.0, 1e-9);
  EXPECT_EQ(v.y, 0.0) << "height ignored";
}

TEST(NetFollow, StepLeadTeleportAndCap) {
  const glm::dvec3 server{10, 0, 0};
  const glm::dvec3 v{5, 0, 0};
  // Already there: the lead stops 0.1 s after the row, at most 0.5 m beyond.
  glm::dvec3 at = server + glm::dvec3(0.5, 0, 0);
  EXPECT_NEAR(glm::distance(step(at, server, v, 2.0, 1.0 / 60.0), at), 0.0, 1e-9);
  // 9 m from the extrapolated goal jumps to it.
  const glm::dvec3 goal = server + v * 0.05;
  EXPECT_EQ(step(goal - glm::dvec3(9, 0, 0), server, v, 0.05, 0.016), goal);
  // 7 m away: at most (max(1.3 |v|, 2.5) + 7 x 3) x delta in one frame.
  const double delta = 0.1;
  at = goal - glm::dvec3(7, 0, 0);
  const double moved = glm::distance(step(at, server, v, 0.05, delta), at);
  EXPECT_NEAR(moved, (6.5 + 21.0) * delta, 1e-9);
  // Standing still, a small gap eases by 1 - e^(-12 dt) under the cap.
  at = server - glm::dvec3(0.1, 0, 0);
  const double eased = glm::distance(step(at, server, glm::dvec3(0.0), 0.0, 0.016), at);
  EXPECT_NEAR(eased, 0.1 * (1.0 - std::exp(-12.0 * 0.016)), 1e-9);
  // A bad drawn position is replaced by the goal.
  EXPECT_EQ(step({NAN, 0, 0}, server, glm::dvec3(0.0), 0.0, 0.016), server);
}

TEST(NetFollow, TurnRate) {
  EXPECT_DOUBLE_EQ(turn_rate(glm::dvec3(0.0)), 14.0);
  EXPECT_DOUBLE_EQ(turn_rate({2, 9, 0}), 22.0) << "half of full speed, flat";
  EXPECT_DOUBLE_EQ(turn_rate({0, 0, 12}), 30.0);
}
