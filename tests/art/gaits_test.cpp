// Creature gaits on synthetic skeletons: the trot's phase and angles, the walk clip's speed,
// the slope tilt, leg discovery, the two-bone solve and feet planted on uneven ground.
#include "art/boss_gait.hpp"
#include "art/leg_ground.hpp"
#include "art/quadruped_gait.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/node3d.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace zerav {
namespace {

TEST(Gait, AWholeStrideIsAWholeCycleAndDiagonalLegsMoveTogether) {
  EXPECT_NEAR(Gait::advance(6.0, 1.35), 6.0, 1e-9);
  EXPECT_NEAR(Gait::advance(6.0, 0.0), 6.0, 1e-12);
  EXPECT_NEAR(Gait::advance(0.0, 1.35 / 4.0), std::numbers::pi / 2.0, 1e-9);
  const auto still = Gait::pose(1.0, 0.0, 0.7, 0.5);
  for (const char* leg : {"upper_arm_l", "lower_arm_r", "hand_l", "thigh_r", "shin_l", "foot_r"}) {
    EXPECT_EQ(still.at(leg), 0.0) << leg;
  }
  EXPECT_NE(still.at("tail_02"), 0.0);
  EXPECT_NEAR(still.at("head"), std::sin(1.4) * 0.04 + 0.5 * 0.45, 1e-12);
  EXPECT_EQ(still.size(), 18u);
  for (double phase : {0.3, 1.9, 4.0}) {
    const auto p = Gait::pose(phase, 1.0, 0.0, 0.0);
    EXPECT_NEAR(p.at("upper_arm_l") / 0.5, p.at("thigh_r") / 0.45, 1e-9) << "a trot";
    EXPECT_NEAR(p.at("upper_arm_l"), -p.at("upper_arm_r"), 1e-9);
    EXPECT_GE(p.at("lower_arm_l"), 0.0) << "folds one way only";
    EXPECT_LE(p.at("foot_r"), 0.0);
  }
}

TEST(BossGait, ClipSpeedAndSlopeTilt) {
  EXPECT_DOUBLE_EQ(BossGait::clip_speed(3.0, 0.3, 2.0), 2.6);
  EXPECT_DOUBLE_EQ(BossGait::clip_speed(3.0, 0.1, 2.0), 1.0);
  EXPECT_DOUBLE_EQ(BossGait::clip_speed(3.0, 0.3, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(BossGait::clip_speed(0.1, 1.0, 1.0), 0.55);
  EXPECT_DOUBLE_EQ(BossGait::clip_speed(1.2, 1.0, 1.5), 0.8);
  // Ground rising toward +z by 1 m per 2 m: the front is 1 m above the back.
  const auto ramp = [](double, double z) { return 0.5 * z; };
  const glm::dvec2 t = BossGait::slope_tilt(ramp, {0.0, 0.0, 0.0}, 0.0, 1.0);
  EXPECT_NEAR(t.x, -0.3141593, 1e-7);
  EXPECT_NEAR(t.y, 0.0, 1e-12);
  const auto gentle = [](double x, double) { return 0.1 * x; };
  const glm::dvec2 r = BossGait::slope_tilt(gentle, {0.0, 0.0, 0.0}, 0.0, 2.0);
  EXPECT_NEAR(r.y, std::atan2(0.4, 4.0), 1e-9) << "the +x side raised";
  EXPECT_EQ(BossGait::slope_tilt(ramp, {}, 0.0, 0.0), glm::dvec2(0.0));
}

anim::BoneTransform at(glm::vec3 p) {
  anim::BoneTransform t;
  t.position = p;
  return t;
}

// A body on two legs: hips 1 m up, each leg a 0.5 m thigh and a 0.5 m calf, the feet on the
// floor at x = ±0.3 (with foot bones unless `numbered`).
void two_legs(anim::Skeleton& s, bool numbered = false) {
  const int root = s.add_bone("Root", -1, at({0, 0, 0}));
  for (const float side : {1.0f, -1.0f}) {
    const std::string tag = numbered ? (side > 0 ? "1" : "2") : (side > 0 ? "L" : "R");
    const int leg = s.add_bone("Leg" + tag, root, at({0.3f * side, 1.0f, 0.0f}));
    const int shin =
        s.add_bone("Shin" + tag, leg, at({numbered ? 0.3f * side : 0.0f, -0.5f, 0.05f}));
    if (!numbered) s.add_bone(tag + "Foot", shin, at({0.0f, -0.5f, -0.05f}));
  }
}

TEST(LegGround, FindsLegsByNameWithFeetOnTheFloor) {
  EXPECT_TRUE(LegGround::find_legs(nullptr).empty());
  anim::Skeleton s;
  two_legs(s);
  const auto legs = LegGround::find_legs(&s);
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_NEAR(legs[0].thigh_length, std::sqrt(0.25 + 0.0025), 1e-6);
  EXPECT_NEAR(legs[0].foot.y, -0.5, 1e-6);
  // Numbered legs without a foot bone: the foot on the floor, out from the hip by 1 ÷ 0.55 of
  // the knee's horizontal distance.
  anim::Skeleton spider;
  two_legs(spider, true);
  const auto numbered = LegGround::find_legs(&spider);
  ASSERT_EQ(numbered.size(), 2u);
  const glm::vec3 foot =
      glm::vec3(spider.bone_global_rest(numbered[0].shin) * glm::vec4(numbered[0].foot, 1.0f));
  EXPECT_NEAR(foot.y, 0.0, 1e-6);
  const glm::vec2 out(foot.x - 0.3f, foot.z);
  EXPECT_NEAR(glm::length(out), std::sqrt(0.09 + 0.0025) / 0.55, 1e-5);
}

TEST(LegGround, TwoBoneKeepsTheLengthsAndReachesTheTarget) {
  const glm::vec3 hip(0, 1, 0), knee(0, 0.5f, 0.1f), foot(0, 0, 0);
  const double thigh = glm::distance(hip, knee), calf = glm::distance(knee, foot);
  const glm::vec3 target(0.0f, 0.3f, 0.1f);
  const glm::vec3 k = LegGround::two_bone(hip, knee, foot, target, thigh, calf);
  EXPECT_NEAR(glm::distance(hip, k), thigh, 1e-5);
  EXPECT_NEAR(glm::distance(k, target), calf, 1e-4);
  EXPECT_GT(k.z, 0.1f) << "bends the way the knee already pointed";
  EXPECT_EQ(LegGround::two_bone(hip, knee, foot, hip, thigh, calf), knee);
}

struct Planted {
  Node3D creature{"Criatura"};
  anim::Skeleton* s = nullptr;
  LegGround* ground = nullptr;
  explicit Planted(std::function<double(double, double)> height) {
    s = &creature.make_child<anim::Skeleton>("Esqueleto");
    two_legs(*s);
    ground = &s->make_child<LegGround>();
    ground->ground_ref = &creature;
    ground->height = std::move(height);
    ground->set_up(*s);
    s->update_pose();
  }
  glm::vec3 foot(const std::string& tag) {
    return glm::vec3(s->bone_global_pose(s->find_bone(tag + "Foot"))[3]);
  }
};

TEST(LegGround, FeetRestOnUnevenGroundAndALeapLeavesThemAlone) {
  // The ground falls away under the right foot: the body drops, the left leg bends.
  Planted step([](double x, double) { return x < 0.0 ? -0.2 : 0.0; });
  EXPECT_NEAR(step.foot("R").y, -0.2, 1e-4);
  EXPECT_NEAR(step.foot("L").y, 0.0, 2e-3);
  EXPECT_NEAR(glm::vec3(step.s->bone_global_pose(0)[3]).y, -0.2, 1e-5);
  // Both feet on higher ground: nothing drops and each leg bends up by its own shift.
  Planted raised([](double x, double) { return x < 0.0 ? 0.1 : 0.05; });
  EXPECT_NEAR(glm::vec3(raised.s->bone_global_pose(0)[3]).y, 0.0, 1e-6);
  EXPECT_NEAR(raised.foot("R").y, 0.1, 2e-3);
  EXPECT_NEAR(raised.foot("L").y, 0.05, 2e-3);
  // A creature 1.5 m above the ground keeps its animated legs.
  Planted leap([](double, double) { return -1.5; });
  EXPECT_NEAR(leap.foot("R").y, 0.0, 1e-6);
  EXPECT_NEAR(leap.foot("L").y, 0.0, 1e-6);
}

}  // namespace
}  // namespace zerav
