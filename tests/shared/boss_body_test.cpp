#include "shared/boss_body.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zerav {
namespace {

namespace B = BossBody;
constexpr double DEG = std::numbers::pi / 180.0;

TEST(BossBody, SizesScaleByTheCatalogueType) {
  // Unknown everywhere: the default body at the default scale.
  EXPECT_NEAR(B::radius("nadie"), 1.52, 1e-12);
  EXPECT_NEAR(B::stop_distance("nadie"), 3.42, 1e-12);
  EXPECT_DOUBLE_EQ(B::windup("nadie"), 1.2);
  // The shipped catalogue makes the void dragon a raid boss.
  EXPECT_DOUBLE_EQ(B::scale_of("abyssal_void_dragon"), 2.4);
  EXPECT_NEAR(B::radius("abyssal_void_dragon"), 2.88, 1e-12);
  EXPECT_NEAR(B::stop_distance("abyssal_void_dragon"), 4.68, 1e-12);
  EXPECT_DOUBLE_EQ(B::windup("abyssal_void_dragon"), 1.4);
  EXPECT_DOUBLE_EQ(B::scale_of("thunderous_oni_monk"), 1.6);  // a valley boss
  // A catalogue boss without a body row takes the default row at its type's scale.
  EXPECT_NEAR(B::radius("crystal_behemoth"), 0.8 * 1.6, 1e-12);
}

TEST(BossBody, Timings) {
  const B::Timing t = B::timing("colossal_jade_tortoise_spirit");
  EXPECT_EQ(t.windup_ms, 1300);
  EXPECT_EQ(t.lock_ms, 450);
  EXPECT_EQ(t.active_ms, 150);
  EXPECT_EQ(t.recovery_ms, 1000);
  const Dict d = B::timing("nadie").to_dict();
  EXPECT_EQ(d, (Dict{{"windup_ms", int64_t{1200}},
                     {"lock_ms", int64_t{450}},
                     {"active_ms", int64_t{150}},
                     {"recovery_ms", int64_t{700}}}));
  EXPECT_DOUBLE_EQ(B::recovery("ancient_stone_golem_guardian"), 0.9);
}

TEST(BossBody, AimTurnsTheShortWayUntilLocked) {
  EXPECT_DOUBLE_EQ(B::aim(0.3, 2.0, 0.45, 0.1), 0.3);
  EXPECT_NEAR(B::aim(0.0, 2.0, 0.46, 0.1), 7.5 * DEG, 1e-12);
  EXPECT_NEAR(B::aim(0.0, 0.05, 1.0, 0.1), 0.05, 1e-12);  // within one step: exactly there
  // 170 degrees wanting -170: through 180, not back through 0; the result is not wrapped.
  const double turned = B::aim(170.0 * DEG, -170.0 * DEG, 1.0, 1.0);
  EXPECT_NEAR(turned, 190.0 * DEG, 1e-9);
  EXPECT_NEAR(B::aim(-170.0 * DEG, 170.0 * DEG, 1.0, 0.1), -177.5 * DEG, 1e-9);
}

TEST(BossBody, BlowHitsInsideTheConeAndTheCore) {
  const std::string_view id = "nadie";  // radius 1.52, reach to 3.92 with grace
  const glm::vec3 boss{0.0f, 0.0f, 0.0f};
  const auto at = [](double deg, double dist, double up = 0.0) {
    return glm::vec3{static_cast<float>(std::sin(deg * DEG) * dist), static_cast<float>(up),
                     static_cast<float>(std::cos(deg * DEG) * dist)};
  };
  struct Case {
    double deg, dist, up;
    bool hit;
  };
  const Case cases[] = {
      {0.0, 3.9, 0.0, true},     {0.0, 3.95, 0.0, false}, {59.0, 3.0, 0.0, true},
      {61.0, 3.0, 0.0, false},   {61.0, 0.9, 0.0, true},  {180.0, 0.9, 0.0, true},
      {180.0, 0.92, 0.0, false}, {0.0, 2.0, 2.0, false},  {0.0, 2.0, 1.99, true},
      {0.0, 2.0, -2.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(B::lands(id, boss, 0.0, at(c.deg, c.dist, c.up)), c.hit)
        << c.deg << " " << c.dist << " " << c.up;
  }
  // The facing turns the cone: facing +x (yaw 90) hits a prey on +x.
  EXPECT_TRUE(B::lands(id, boss, 90.0 * DEG, {3.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(B::lands(id, boss, 90.0 * DEG, {0.0f, 0.0f, 3.0f}));
}

TEST(BossBody, KeepOutPushesOntoTheEdgeOnce) {
  const B::Near one[] = {{"nadie", {10.0f, 0.0f, 10.0f}}};
  const glm::vec3 centre = B::keep_out({10.0f, 0.5f, 10.0f}, one);
  EXPECT_FLOAT_EQ(centre.x, 10.0f);
  EXPECT_FLOAT_EQ(centre.y, 0.5f);
  EXPECT_NEAR(centre.z, 11.52f, 1e-5);
  const glm::vec3 side = B::keep_out({10.5f, 0.0f, 10.0f}, one);
  EXPECT_NEAR(side.x, 11.52f, 1e-5);
  EXPECT_FLOAT_EQ(side.z, 10.0f);
  const glm::vec3 outside{11.6f, 0.0f, 10.0f};
  EXPECT_EQ(B::keep_out(outside, one), outside);
  const glm::vec3 above{10.5f, 2.0f, 10.0f};
  EXPECT_EQ(B::keep_out(above, one), above);
  EXPECT_EQ(B::keep_out(outside, {}), outside);
  // No second pass: the second body pushes the point back into the first.
  const B::Near two[] = {{"nadie", {0.0f, 0.0f, 0.0f}}, {"nadie", {2.0f, 0.0f, 0.0f}}};
  const glm::vec3 p = B::keep_out({0.5f, 0.0f, 0.0f}, two);
  EXPECT_NEAR(p.x, 0.48f, 1e-5);
  EXPECT_LT(std::hypot(p.x, p.z), 1.52f);
}

}  // namespace
}  // namespace zerav
