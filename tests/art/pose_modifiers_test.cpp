// The pose refinements of a hero on a rig, on the generated test rig and synthetic nodes: the
// finger grip's joints and curl, the attack flair's envelope, the spear guard's basis, slide and
// fades, and the two-hand aim's axis and fades.
#include "art/attack_flair.hpp"
#include "art/character_assets.hpp"
#include "art/grip.hpp"
#include "art/humanoid.hpp"
#include "art/spear_stance.hpp"
#include "art/two_hand_aim.hpp"
#include "art/weapon_holster.hpp"
#include "engine/anim/model.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/anim/two_bone_ik.hpp"
#include "tests/engine/anim/figure_fixture.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <numbers>

namespace zerav {
namespace {

constexpr double DT = 1.0 / 60.0;

anim::Skeleton* skeleton_of(Node& model) {
  anim::Skeleton* found = nullptr;
  model.for_each_descendant([&](const Node& n) {
    if (!found) found = dynamic_cast<anim::Skeleton*>(const_cast<Node*>(&n));
  });
  return found;
}

TEST(Grip, CurlsSegmentsOneToThreeWithChildrenAndNothingWithoutFingers) {
  auto model = anim::instance(anim::testing::make_figure({.fingers = true}));
  anim::Skeleton* s = skeleton_of(*model);
  ASSERT_TRUE(s);
  Grip grip;
  grip.set_up(*s);
  // The test rig's hands hang with their fingers straight down, along the palm's normal: only
  // the thumbs (their palm leans forward) have a bending axis, two segments with a child each on
  // both hands; the tips are left alone.
  EXPECT_EQ(grip.joints().size(), 4u);
  const int index2 = s->find_bone("LeftHandThumb2");
  const int tip = s->find_bone("LeftHandThumb3");
  bool tip_used = false;
  const Grip::Joint* j2 = nullptr;
  for (const Grip::Joint& j : grip.joints()) {
    tip_used = tip_used || j.bone == tip;
    if (j.bone == index2) j2 = &j;
  }
  EXPECT_FALSE(tip_used);
  ASSERT_TRUE(j2);
  EXPECT_TRUE(j2->left);
  EXPECT_DOUBLE_EQ(j2->degrees, 30.0);
  auto bare = anim::instance(anim::testing::make_figure({}));
  Grip none;
  none.set_up(*skeleton_of(*bare));
  EXPECT_TRUE(none.joints().empty());
  // Fully closed: thumb segment 2 turned 30 degrees from its rest; the right hand stays open.
  auto& g = s->make_child<Grip>("Agarre");
  g.set_up(*s);
  g.left = 1.0;
  g.right = 0.0;
  s->update_pose();
  const glm::quat rest = s->bone_rest(index2).rotation;
  const auto local = [&](int b) {
    const int parent = s->bone_parent(b);
    return glm::quat_cast(
        glm::mat3(glm::inverse(s->bone_global_pose(parent)) * s->bone_global_pose(b)));
  };
  const float angle = glm::angle(glm::inverse(rest) * local(index2));
  EXPECT_NEAR(angle * 180.0 / std::numbers::pi, 30.0, 0.5);
  const int right2 = s->find_bone("RightHandThumb2");
  EXPECT_NEAR(glm::angle(glm::inverse(s->bone_rest(right2).rotation) * local(right2)), 0.0, 1e-3);
}

TEST(AttackFlair, PeaksAtAThirdOfTheStrikeForEachComboStep) {
  const AttackFlair::Offsets peak = AttackFlair::offsets(0, 0.35);
  EXPECT_NEAR(peak.twist, 0.45, 1e-9);
  EXPECT_NEAR(peak.lunge, 0.06, 1e-9);
  EXPECT_NEAR(AttackFlair::offsets(4, 0.35).twist, -0.55, 1e-9) << "step 4 is step 1";
  EXPECT_NEAR(AttackFlair::offsets(-1, 0.35).twist, 0.12, 1e-9);
  for (double k : {0.0, 1.0, -0.5, 2.0}) EXPECT_NEAR(AttackFlair::offsets(2, k).bend, 0.0, 1e-12);
  EXPECT_GT(AttackFlair::offsets(2, 0.1).bend, AttackFlair::offsets(2, 0.9).bend);
  // On the rig: the hips lunge forward in the rig's own units at the peak.
  auto model = anim::instance(anim::testing::make_figure({}));
  anim::Skeleton* s = skeleton_of(*model);
  auto& flair = s->make_child<AttackFlair>("Combo");
  flair.set_up(*s);
  const int hips = s->find_bone_suffix("Hips");
  const float before = s->bone_global_rest(hips)[3].z;
  flair.combo = 2;
  flair.phase = 0.35;
  s->update_pose();
  const float unit = s->bone_rest(hips).position.y / 0.95f;
  EXPECT_NEAR(s->bone_global_pose(hips)[3].z - before, 0.32f * unit, 1e-4);
}

TEST(SpearStance, GuardBasisAndTheHandSlidingAlongTheShaft) {
  const glm::mat3 f(1.0f);
  const glm::mat3 g = SpearStance::guard_basis(f);
  EXPECT_NEAR(g[2].y, std::sin(0.349), 1e-5);
  EXPECT_NEAR(g[2].z, std::cos(0.349), 1e-5);
  EXPECT_NEAR(g[0].x, 1.0, 1e-5);
  EXPECT_NEAR(glm::dot(g[1], g[2]), 0.0, 1e-6);
  const glm::vec3 rear(0.0f), axis(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(SpearStance::slide_point(rear, axis, {0.1f, 0.2f, 0.5f}).z, 0.5, 1e-6);
  EXPECT_NEAR(SpearStance::slide_point(rear, axis, {0.0f, 0.0f, 3.0f}).z, 0.78, 1e-6);
  EXPECT_NEAR(SpearStance::slide_point(rear, axis, {0.0f, 0.0f, -3.0f}).z, 0.32, 1e-6);
}

std::unique_ptr<Humanoid> rig(std::string_view hero) {
  auto model = anim::instance(anim::testing::make_figure({.fingers = true}));
  EXPECT_TRUE(Assets::animate(*model, {}, hero));
  auto b = std::make_unique<Humanoid>();
  b->hero = std::string(hero);
  b->build_on(std::move(model));
  return b;
}

TEST(SpearStance, OnTheRigTheGuardWaitsForTheSpearAndFadesOnAStrike) {
  auto b = rig("thorne");
  auto* guard = b->find_as<SpearStance>("Guardia");
  ASSERT_TRUE(guard);
  ASSERT_TRUE(guard->solver());
  EXPECT_EQ(guard->solver()->name(), "ManoGuia");
  ASSERT_TRUE(b->find_as<TwoHandAim>("AgarreDosManos"));
  // Put away, then drawn: nothing while the holster is below 1.
  for (int i = 0; i < 300; ++i) b->step(DT);
  ASSERT_EQ(b->weapon_state(), "HOLSTERED");
  EXPECT_EQ(guard->guard_weight(), 0.0);
  b->engage();
  b->step(DT);
  EXPECT_EQ(guard->guard_weight(), 0.0) << "still drawing";
  for (int i = 0; i < 30; ++i) b->step(DT);
  EXPECT_DOUBLE_EQ(guard->guard_weight(), 1.0);
  EXPECT_DOUBLE_EQ(guard->grip_weight(), 1.0);
  EXPECT_EQ(guard->solver()->influence, 1.0f);
  // The spear stands in its raised guard, forward and 20 degrees up.
  const glm::vec3 along = glm::normalize(glm::vec3(b->weapon_node()->global_transform()[2]));
  EXPECT_NEAR(along.y, std::sin(0.349), 0.02);
  EXPECT_GT(along.z, 0.9f);
  b->play_action("attack");
  for (int i = 0; i < 3; ++i) b->step(DT);
  EXPECT_LT(guard->guard_weight(), 0.6);
  for (int i = 0; i < 4; ++i) b->step(DT);
  EXPECT_EQ(guard->guard_weight(), 0.0) << "gone within a tenth of a second";
}

TEST(TwoHandAim, LiesAlongThePalmsAndFadesWhenTheyPartOrMeet) {
  const glm::vec3 fwd(0.0f, 0.0f, 1.0f);
  const glm::vec3 line(0.0f, 0.0f, -1.0f);
  EXPECT_EQ(TwoHandAim::tip_axis(line, fwd, false, fwd), -line);
  EXPECT_EQ(TwoHandAim::tip_axis(line, -fwd, true, fwd), line) << "the previous axis leads";
  EXPECT_EQ(TwoHandAim::tip_axis(line, -fwd, true, fwd, fwd), -line) << "a named aim wins";
  Node3D root("raiz");
  auto& body = root.make_child<Node3D>("Cuerpo");
  auto& held = body.make_child<Node3D>("Sosten");
  auto& left = body.make_child<Node3D>("Izquierda");
  held.set_position({0.0f, 1.0f, 0.2f});
  left.set_position({0.3f, 1.0f, 0.6f});
  TwoHandAim aim;
  aim.held = &held;
  aim.left = &left;
  aim.body = &body;
  aim.active = true;
  aim.take_seat();
  for (int i = 0; i < 10; ++i) aim.step(DT);
  EXPECT_DOUBLE_EQ(aim.weight(), 1.0);
  const glm::vec3 palms = glm::normalize(glm::vec3(0.3f, 0.0f, 0.4f));
  EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(held.global_transform()[2])), palms), 1.0, 1e-4);
  // During a thrust aimed forward the weapon points forward even with the palms crossed.
  left.set_position({0.0f, 1.0f, 0.0f});
  aim.aim = {0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 30; ++i) aim.step(DT);
  EXPECT_GT(glm::vec3(held.global_transform()[2]).z, 0.0f);
  for (const glm::vec3 far : {glm::vec3(0.0f, 1.0f, 0.25f), glm::vec3(0.0f, 1.0f, 1.5f)}) {
    left.set_position(far);
    for (int i = 0; i < 10; ++i) aim.step(DT);
    EXPECT_EQ(aim.weight(), 0.0);
    EXPECT_FALSE(aim.engaged());
    EXPECT_EQ(held.position(), glm::vec3(0.0f, 1.0f, 0.2f)) << "back on its seat";
  }
}

}  // namespace
}  // namespace zerav
