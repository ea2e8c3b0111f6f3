/*
 * Checks how a weapon moves between the hand and its spot on the body, first as plain pose
 * arithmetic and then on a stepped humanoid. Rig joins body, holster and carrier, and the tests
 * built on it run fixed steps and read the weapon state, the waiting action and the held node's
 * pose. The 0.15 s draw governs when a strike begins, and the last test records the order in which
 * the weapon poses run within a step.
 */
#include "art/back_carry.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "art/weapon_holster.hpp"

namespace zerav {
namespace {

void expect_near(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Carry, PosesAtTheSpots) {
  const glm::mat3 facing(1.0f);
  const Carry::Spot& spear = *Carry::spot("spear");
  const glm::mat4 t = Carry::carry_pose(facing, {0, 1.4f, 0}, spear);
  const glm::vec3 tip = glm::normalize(spear.tip);
  expect_near(glm::vec3(t[2]), tip);
  // The spot lies 0.12 above and 0.2 behind the anchor at 1.4, and the default hold draws the
  // origin 0.22 back along the tip.
  expect_near(glm::vec3(t[3]), glm::vec3(0, 1.52f, -0.2f) - tip * 0.22f);
  // The +y of the weapon faces the spot's out direction, across the tip.
  EXPECT_GT(glm::dot(glm::vec3(t[1]), glm::vec3(0, 0, -1)), 0.99f);
  // A body turned half a turn carries the weapon turned with it.
  const glm::mat3 back(glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, -1));
  // With a hold of zero the origin is the spot itself, so the half turn simply takes z from -0.2
  // to 0.2.
  const glm::mat4 turned = Carry::carry_pose(back, {0, 1.4f, 0}, spear, 0.0f);
  expect_near(glm::vec3(turned[3]), {0, 1.52f, 0.2f});
  expect_near(glm::vec3(Carry::back_pose(facing, {0, 1.4f, 0}, 0.22f)[3]), glm::vec3(t[3]));
  EXPECT_EQ(Carry::spot("lanza"), nullptr);

  auto sheath =
      Carry::make_sheath(1.1f, 0.06f, Kit::material("2a1f1c"), Kit::material("b08d4a", 0.0, 0.8));
  EXPECT_EQ(sheath->name(), "Vaina");
  ASSERT_EQ(sheath->child_count(), 3u);
  EXPECT_NEAR(static_cast<const Node3D&>(*sheath->children().begin()).position().z, 0.55f, 1e-6f);
}

// A body with one held weapon on a hand point, a hip anchor and a holster.
struct Rig {
  // Owns the whole tree; the node pointers below are borrowed from it and hold only while the Rig
  // lives.
  Node3D root{"raiz"};
  Humanoid* body;
  Node3D* hand;
  Node3D* held;
  Node3D* hips;
  BackCarry* carrier;
  Rig() {
    body = &root.add_child(std::make_unique<Humanoid>());
    body->build();
    body->holster = std::make_unique<Holster>(0.15, 0.22);
    hand = body->joints().elbow[1];
    held = &hand->make_child<Node3D>("Sosten");
    held->set_position({0, -0.31f, 0.02f});
    held->set_rotation({-0.35f, 0, 0});
    hips = body->joints().hips;
    carrier = &body->make_child<BackCarry>("Guardado_sword");
    carrier->held = held;
    carrier->spine = hips;
    carrier->body = body;
    carrier->holster = body->holster.get();
    carrier->spot = Carry::spot("sword");
    // The position and rotation of the held node are set before this call, because they are the
    // pose the tests expect back after a draw.
    carrier->take_seat();
    body->add_carrier(*carrier);
  }
};

TEST(Carry, AWeaponGoesToItsSpotAndComesBackToItsSeat) {
  Rig rig;
  const glm::mat4 seat = rig.held->transform();
  // Repeated because an error left by one return would build up in the next. 240 steps are 4 s,
  // enough to holster, and 20 steps are 0.33 s, past the 0.15 s draw.
  for (int cycle = 0; cycle < 3; ++cycle) {
    for (int i = 0; i < 60 * 4; ++i) rig.body->step(1.0 / 60.0);
    ASSERT_EQ(rig.body->weapon_state(), "HOLSTERED");
    const glm::mat4 at_spot = Carry::carry_pose(glm::mat3(rig.body->global_transform()),
                                                rig.hips->global_position(), *Carry::spot("sword"));
    expect_near(rig.held->global_position(), glm::vec3(at_spot[3]), 1e-3f);
    rig.body->engage();
    for (int i = 0; i < 20; ++i) rig.body->step(1.0 / 60.0);
    ASSERT_EQ(rig.body->weapon_state(), "COMBAT_READY");
  }
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(rig.held->transform()[c][r], seat[c][r], 1e-5f);
}

TEST(Carry, AttackWaitsForTheDraw) {
  Rig rig;
  for (int i = 0; i < 60 * 4; ++i) rig.body->step(1.0 / 60.0);
  ASSERT_EQ(rig.body->weapon_state(), "HOLSTERED");
  rig.body->play_action("attack");
  EXPECT_NEAR(rig.body->draw_delay(), 0.15, 1e-9);
  EXPECT_EQ(rig.body->pending(), "attack");
  EXPECT_DOUBLE_EQ(rig.body->action_time(), 0.0);
  rig.body->step(0.05);
  rig.body->play_action("skill");  // replaces the waiting strike, with the wait then left
  EXPECT_EQ(rig.body->pending(), "skill");
  // The skill took over with 0.10 s left, so this step leaves 0.05 s and the next one starts it.
  rig.body->step(0.05);
  EXPECT_EQ(rig.body->action(), "");
  rig.body->step(0.05);
  EXPECT_EQ(rig.body->action(), "skill") << "begun once the draw time has passed";
  EXPECT_NEAR(rig.body->action_time(), 0.45, 1e-9);

  for (int i = 0; i < 60 * 5; ++i) rig.body->step(1.0 / 60.0);
  ASSERT_EQ(rig.body->weapon_state(), "HOLSTERED");
  rig.body->play_action("attack");
  rig.body->play_action("flip");
  EXPECT_EQ(rig.body->pending(), "") << "a flip begins at once and drops the strike";
  EXPECT_EQ(rig.body->action(), "flip");
  // Half a second, well past the 0.15 s draw, shows that the dropped strike does not come back.
  for (int i = 0; i < 30; ++i) rig.body->step(1.0 / 60.0);
  EXPECT_EQ(rig.body->action(), "flip");
}

TEST(Carry, WeaponPosesRunSeatAimGuardDrawThenCarrier) {
  Rig rig;
  std::string order;
  // Registered in reverse, so the recorded order comes from the pose slots and not from the order
  // of these calls.
  rig.body->add_weapon_pose(WeaponPose::BOW_DRAW, [&](double) { order += "D"; });
  rig.body->add_weapon_pose(WeaponPose::GUARD, [&](double) { order += "G"; });
  rig.body->add_weapon_pose(WeaponPose::TWO_HAND_AIM, [&](double) {
    // The aim sees the seat restored, whatever the last frame's carrier did.
    order += rig.held->position() == glm::vec3(0, -0.31f, 0.02f) ? "A" : "a";
    // Leaves the weapon off its seat, so the second frame writes a capital A only if the seat was
    // restored before the aim.
    rig.held->set_position({0, 0, 0});
  });
  rig.body->step(1.0 / 60.0);
  rig.body->step(1.0 / 60.0);
  EXPECT_EQ(order, "AGDAGD");
}

}  // namespace
}  // namespace zerav
