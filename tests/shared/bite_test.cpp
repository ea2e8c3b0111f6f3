#include "shared/bite.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zerav {
namespace {

TEST(Bite, WindupByKind) {
  EXPECT_DOUBLE_EQ(Bite::windup("wolf"), 0.45);
  EXPECT_DOUBLE_EQ(Bite::windup("golem"), 0.6);
  EXPECT_DOUBLE_EQ(Bite::windup("boss"), 0.7);
  EXPECT_DOUBLE_EQ(Bite::windup("dragon"), 0.45);
  EXPECT_DOUBLE_EQ(Bite::windup(""), 0.45);
}

TEST(Bite, HitTest) {
  struct Case {
    glm::vec3 monster, prey;
    bool hit;
  };
  const Case cases[] = {
      {{0, 0, 0}, {2.7f, 0, 0}, true},  // reach 1.7 plus the 1 m grace
      {{0, 0, 0}, {2.71f, 0, 0}, false}, {{10, 3, 10}, {10, 4.9f, 12.7f}, true},
      {{0, 0, 0}, {1, 2, 0}, false},  // 2 m above is out of reach
      {{0, 2, 0}, {1, 0, 0}, false},     {{0, 0, 0}, {1, 1.99f, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bite::lands(c.monster, c.prey, 1.7), c.hit)
        << c.prey.x << "," << c.prey.y << "," << c.prey.z;
  }
}

TEST(Bite, LungeCurve) {
  const double w = Bite::windup("wolf");
  struct Case {
    double t, offset;
  };
  const Case cases[] = {{0.0, 0.0},   {0.3375, -0.45}, {0.45, 1.0},
                        {0.625, 0.5}, {0.80, 0.0},     {2.0, 0.0}};
  for (const Case& c : cases) EXPECT_NEAR(Bite::push(c.t, w), c.offset, 1e-9) << c.t;
  // Halfway through the draw-back the smooth step is at one half.
  EXPECT_NEAR(Bite::push(0.16875, w), -0.225, 1e-9);
  // Halfway through the lunge: -0.45 + 1.45 / 2.
  EXPECT_NEAR(Bite::push((0.3375 + 0.45) / 2, w), 0.275, 1e-9);
  // A zero wind-up from an event gives finite offsets.
  EXPECT_TRUE(std::isfinite(Bite::push(0.0, 0.0)));
  EXPECT_NEAR(Bite::push(0.35, 0.0), 0.0, 1e-9);
}

}  // namespace
}  // namespace zerav
