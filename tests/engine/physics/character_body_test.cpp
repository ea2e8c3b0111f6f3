#include "engine/physics/character_body.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>

#include "tests/engine/physics/test_world.hpp"

namespace zerav::physics {
namespace {

using glm::dvec3;
constexpr double TICK = 1.0 / 60.0;

class CharacterBodyTest : public ::testing::Test {
 protected:
  std::unique_ptr<CollisionWorld> world = testing::make_test_world();

  CharacterBody standing_at(double x, double z) {
    CharacterBody body(*world);
    body.position = dvec3(x, testing::test_ground(x, z) + 0.5, z);
    for (int i = 0; i < 60; ++i) fall(body);
    return body;
  }
  // One tick under gravity while in the air, as a character controller would drive it.
  static void fall(CharacterBody& body) {
    if (!body.is_on_floor()) body.velocity.y -= 22.0 * TICK;
    body.move_and_slide(TICK);
  }
  static void run(CharacterBody& body, dvec3 horizontal) {
    body.velocity.x = horizontal.x;
    body.velocity.z = horizontal.z;
    fall(body);
  }
};

TEST_F(CharacterBodyTest, LandsAndRestsOnTheFloor) {
  CharacterBody body(*world);
  body.position = dvec3(2.0, 3.0, 2.0);
  EXPECT_FALSE(body.is_on_floor());
  for (int i = 0; i < 60; ++i) fall(body);
  EXPECT_TRUE(body.is_on_floor());
  EXPECT_NEAR(body.position.y, CONTACT_GAP, 1e-4);
  EXPECT_EQ(body.velocity.y, 0.0);
  EXPECT_NEAR(body.floor_normal().y, 1.0, 1e-9);
  const dvec3 rest = body.position;
  for (int i = 0; i < 120; ++i) fall(body);
  EXPECT_NEAR(glm::length(body.position - rest), 0.0, 1e-9);  // no creeping, no jitter
  EXPECT_TRUE(body.is_on_floor());
}

TEST_F(CharacterBodyTest, WalkingIntoAWallStopsAtItWithoutJitter) {
  for (double speed : {6.5, 18.0, 120.0}) {
    CharacterBody body = standing_at(0.0, 22.0);
    for (int i = 0; i < 120; ++i) run(body, {0.0, 0.0, speed});
    const double stop = body.position.z;
    EXPECT_NEAR(stop, testing::WALL_FACE - 0.4, 0.006) << speed;
    EXPECT_LT(stop, testing::WALL_FACE - 0.4 - 0.001) << speed;  // the gap is kept
    for (int i = 0; i < 30; ++i) run(body, {0.0, 0.0, speed});
    EXPECT_EQ(body.position.z, stop) << speed;
    EXPECT_TRUE(body.is_on_floor()) << speed;
    EXPECT_NEAR(body.velocity.z, 0.0, 1e-9);  // the wall took the speed that pointed into it
  }
}

TEST_F(CharacterBodyTest, SlidesAlongAWallWhenRunningAtAnAngle) {
  CharacterBody body = standing_at(0.0, 24.0);
  const double x0 = body.position.x;
  for (int i = 0; i < 60; ++i) run(body, {4.0, 0.0, 4.0});
  EXPECT_NEAR(body.position.z, testing::WALL_FACE - 0.4, 0.006);
  EXPECT_GT(body.position.x - x0, 3.9);  // a second of sideways run is kept
  EXPECT_TRUE(body.is_on_floor());
}

TEST_F(CharacterBodyTest, RunsUpAndDownAGentleSlopeOnTheFloor) {
  CharacterBody body = standing_at(5.0, 0.0);
  for (int i = 0; i < 150; ++i) {
    run(body, {6.5, 0.0, 0.0});
    ASSERT_TRUE(body.is_on_floor()) << "uphill tick " << i;
    // The feet stay on the ground (within the contact gap and the cap's curve at the crest).
    const double ground = testing::test_ground(body.position.x, 0.0);
    ASSERT_NEAR(body.position.y, ground, 0.05) << body.position.x;
  }
  EXPECT_GT(body.position.x, 20.0);
  EXPECT_NEAR(body.position.x - 5.0, 150 * TICK * 6.5, 0.05);  // horizontal speed is kept
  for (int i = 0; i < 150; ++i) {
    run(body, {-6.5, 0.0, 0.0});
    ASSERT_TRUE(body.is_on_floor()) << "downhill tick " << i;
  }
  EXPECT_NEAR(body.position.x, 5.0, 0.05);
  EXPECT_NEAR(body.position.y, CONTACT_GAP, 1e-3);
}

TEST_F(CharacterBodyTest, ASlopeSteeperThanFortyFiveDegreesIsAWall) {
  CharacterBody body = standing_at(0.0, -15.0);
  for (int i = 0; i < 120; ++i) run(body, {0.0, 0.0, -6.5});
  EXPECT_GT(body.position.z, -20.0 - 0.05);  // it does not climb the bank
  EXPECT_LT(body.position.y, 0.4);
  EXPECT_TRUE(body.is_on_floor());
  // Dropped onto the bank from above, it slides down rather than standing.
  CharacterBody slider(*world);
  slider.position = dvec3(0.0, testing::test_ground(0.0, -24.0) + 1.0, -24.0);
  bool stood = false;
  for (int i = 0; i < 20; ++i) {
    fall(slider);
    stood = stood || slider.is_on_floor();
  }
  EXPECT_FALSE(stood);
  EXPECT_GT(slider.position.z, -24.0);
}

TEST(CharacterBodySlopes, FortyFiveDegreesIsTheSteepestFloor) {
  // Ramps rising along x at 45 and at 46 degrees; a body dropped on each stands or slides.
  for (const auto& [rise, floor] : {std::pair{1.0, true}, std::pair{1.0355, false}}) {
    CollisionWorld world;
    std::vector<double> samples(21 * 21);
    for (int z = 0; z < 21; ++z) {
      for (int x = 0; x < 21; ++x) samples[static_cast<size_t>(z) * 21 + x] = x * rise;
    }
    world.add_height_field(0.0, 0.0, 21, samples);
    world.finish();
    CharacterBody body(world);
    body.position = dvec3(0.0, 10.0 * rise + 0.5, 0.0);
    bool stood = false;
    for (int i = 0; i < 40; ++i) {
      if (!body.is_on_floor()) body.velocity.y -= 22.0 * TICK;
      body.move_and_slide(TICK);
      stood = stood || body.is_on_floor();
    }
    EXPECT_EQ(stood, floor) << rise;
    EXPECT_EQ(body.position.x < -0.5, !floor) << rise;  // a wall-steep ramp is slid down
  }
}

TEST_F(CharacterBodyTest, KeepsToTheFloorOffASmallStepButNotOffALedge) {
  // The platform's edge drops 0.3 m: within the snap.
  CharacterBody body = standing_at(-10.0, 10.0);
  EXPECT_NEAR(body.position.y, testing::PLATFORM_TOP + CONTACT_GAP, 2e-3);
  for (int i = 0; i < 60; ++i) {
    run(body, {6.5, 0.0, 0.0});
    ASSERT_TRUE(body.is_on_floor()) << i;
  }
  EXPECT_GT(body.position.x, -5.0);
  EXPECT_NEAR(body.position.y, CONTACT_GAP, 1e-3);

  // Without snap the same walk leaves the floor for a while.
  CharacterBody loose = standing_at(-10.0, 10.0);
  loose.floor_snap = 0.0;
  bool left_floor = false;
  for (int i = 0; i < 60; ++i) {
    run(loose, {6.5, 0.0, 0.0});
    left_floor = left_floor || !loose.is_on_floor();
  }
  EXPECT_TRUE(left_floor);
}

TEST_F(CharacterBodyTest, SlidesAroundAPillar) {
  CharacterBody body = standing_at(testing::PILLAR_X + 0.3, testing::PILLAR_Z + 4.0);
  for (int i = 0; i < 120; ++i) run(body, {0.0, 0.0, -6.5});
  EXPECT_LT(body.position.z, testing::PILLAR_Z - 2.0);  // went round, not stuck
  EXPECT_GT(std::hypot(body.position.x - testing::PILLAR_X, body.position.z - testing::PILLAR_Z),
            1.0);
}

TEST_F(CharacterBodyTest, ABodyPutUnderTheGroundComesBackOnIt) {
  CharacterBody body(*world);
  body.position = dvec3(20.0, 0.0, 3.0);  // 2 m under the slope
  body.velocity = dvec3(0.0, -5.0, 0.0);
  for (int i = 0; i < 30; ++i) fall(body);
  EXPECT_TRUE(body.is_on_floor());
  EXPECT_NEAR(body.position.y, testing::test_ground(20.0, 3.0), 0.02);
}

TEST_F(CharacterBodyTest, IgnoresBodiesOffItsMask) {
  // Another character's capsule on layer 2 stands in the way; a mask-1 body walks through it.
  world->add_capsule({0.0, 0.9, 3.0}, 0.4, 1.8, 2, 1);
  world->finish();
  CharacterBody body = standing_at(0.0, 0.0);
  for (int i = 0; i < 60; ++i) run(body, {0.0, 0.0, 6.5});
  EXPECT_NEAR(body.position.z, 6.5, 0.01);
  CharacterBody blocked = standing_at(0.0, 0.0);
  blocked.collision_mask = 3;
  for (int i = 0; i < 60; ++i) run(blocked, {0.0, 0.0, 6.5});
  EXPECT_NEAR(blocked.position.z, 3.0 - 0.8, 0.01);
}

// Two worlds built apart from the same description move a body to bit-identical places.
TEST(CharacterBodyDeterminism, SeparatelyBuiltWorldsGiveIdenticalPaths) {
  auto walk = [](unsigned seed) {
    auto world = testing::make_test_world();
    CharacterBody body(*world);
    body.position = dvec3(1.0, 2.0, 1.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<dvec3> path;
    for (int i = 0; i < 1200; ++i) {
      if (i % 20 == 0) {
        body.velocity.x = u(rng) * 30.0;
        body.velocity.z = u(rng) * 30.0;
        if (body.is_on_floor() && u(rng) > 0.6) body.velocity.y = 8.5;
      }
      if (!body.is_on_floor()) body.velocity.y -= 22.0 * TICK;
      body.move_and_slide(TICK);
      path.push_back(body.position);
      // Never into the ground, never through a wall.
      const dvec3 p = body.position;
      EXPECT_GE(p.y, *world->ground_height(p.x, p.z) - 1e-9) << i;
      EXPECT_LT(std::max(std::abs(p.x), std::abs(p.z)), testing::WALL_FACE - 0.4) << i;
    }
    return path;
  };
  const auto a = walk(9);
  const auto b = walk(9);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(dvec3)), 0);
  // It went places: walls, slopes and props were met.
  double travelled = 0.0;
  double reach = 0.0;
  for (size_t i = 1; i < a.size(); ++i) {
    travelled += glm::length(a[i] - a[i - 1]);
    reach = std::max({reach, std::abs(a[i].x), std::abs(a[i].z)});
  }
  EXPECT_GT(travelled, 200.0);
  EXPECT_GT(reach, testing::WALL_FACE - 0.5);  // it met the walls
}

}  // namespace
}  // namespace zerav::physics
