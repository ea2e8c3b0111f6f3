// The AUTO pilot's distances per hero and the point it walks to.
#include "shared/auto_range.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(AutoRangeTest, DistancesPerHero) {
  struct Case {
    std::string_view hero;
    double stand_off, strike_up_to, too_close_below;  // too_close_below 0: never
  };
  // In the four rows with a too-close limit, the hero stands 0.8 inside its striking limit and
  // backs off 1.6 nearer than that: lyra has 5.72, 4.92 and 3.32. The other heroes share one set
  // of distances.
  const Case cases[] = {
      {"kaelen", 1.6, 2.5, 0.0}, {"thorne", 1.6, 2.5, 0.0},  {"sora", 1.6, 2.5, 0.0},
      {"bram", 1.6, 2.5, 0.0},   {"lyra", 4.92, 5.72, 3.32}, {"suyin", 4.92, 5.72, 3.32},
      {"vael", 9.6, 10.4, 8.0},  {"mei", 3.88, 4.68, 2.28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hero));
    EXPECT_NEAR(AutoRange::stand_off(c.hero), c.stand_off, 1e-9);
    EXPECT_TRUE(AutoRange::may_strike(c.hero, c.strike_up_to - 1e-9));
    EXPECT_FALSE(AutoRange::may_strike(c.hero, c.strike_up_to + 0.01));
    // Distance 0 is the nearest there is, so a false here means the hero has no reason to step
    // back at any distance.
    if (c.too_close_below == 0.0) {
      EXPECT_FALSE(AutoRange::too_close(c.hero, 0.0));
    } else {
      EXPECT_TRUE(AutoRange::too_close(c.hero, c.too_close_below - 1e-6));
      EXPECT_FALSE(AutoRange::too_close(c.hero, c.too_close_below + 1e-6));
    }
  }
  EXPECT_TRUE(AutoRange::may_strike("kaelen", 2.5));
  EXPECT_FALSE(AutoRange::may_strike("kaelen", 2.51));
  EXPECT_GT(AutoRange::attack_reach("lyra"), 5.72);  // a hair above, in 64-bit reals
  EXPECT_TRUE(AutoRange::may_strike("lyra", 5.72));
}

TEST(AutoRangeTest, ApproachPoint) {
  const glm::vec3 prey{10.0f, 2.0f, -4.0f};
  // From the prey's own position there is no direction to keep, so the point falls back to +z: -4
  // + 1.5 = -2.5.
  const glm::vec3 same = AutoRange::approach_point(prey, prey, 1.5);
  EXPECT_FLOAT_EQ(same.x, 10.0f);
  EXPECT_FLOAT_EQ(same.y, 2.0f);
  EXPECT_FLOAT_EQ(same.z, -2.5f);

  // Height must stay out of the direction. The flat offset is 4 along x, giving 10 + 1.5 = 11.5;
  // counting the 3 upwards would give 11.2. The result takes the prey's height.
  const glm::vec3 above = AutoRange::approach_point(prey + glm::vec3{4.0f, 3.0f, 0.0f}, prey, 1.5);
  EXPECT_FLOAT_EQ(above.x, 11.5f);
  EXPECT_FLOAT_EQ(above.y, 2.0f);
  EXPECT_FLOAT_EQ(above.z, -4.0f);

  // The flat offset is 3 and 4, so the walker is already 5 away and the point is where it stands.
  const glm::vec3 diagonal = AutoRange::approach_point({13.0f, 0.0f, 0.0f}, prey, 5.0);
  EXPECT_NEAR(diagonal.x, 13.0f, 1e-5);
  EXPECT_NEAR(diagonal.z, 0.0f, 1e-5);
}

}  // namespace
}  // namespace zerav
