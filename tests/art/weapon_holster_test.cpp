/*
 * Drives the Holster state machine through sheathing and drawing, first with plain timers and then
 * with clip timing. Time enters only through tick, which also says whether the owner is idle;
 * engage asks for the weapon and returns the seconds to wait for it. Weight is 1 in the hand and 0
 * on the body.
 */
#include "art/weapon_holster.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

constexpr double FRAME = 1.0 / 16.0;  // exact in binary, so calm times add up exactly

void tick_for(Holster& h, double seconds, bool idle) {
  // Runs whole frames, rounding up: 0.2125 s takes four ticks, or 0.25 s. The small margin stops
  // an extra tick when the sum lands on the target.
  for (double t = 0.0; t < seconds - 1e-9; t += FRAME) h.tick(FRAME, idle);
}

TEST(Holster, TimedSheatheAndDraw) {
  Holster h(0.15, 0.22);
  EXPECT_EQ(h.state(), Holster::State::COMBAT_READY);
  EXPECT_DOUBLE_EQ(h.engage(), 0.0) << "in the hand: no wait";
  // Idle time adds up across a run; only engage resets it.
  tick_for(h, 2.0, true);
  tick_for(h, 1.0, false);
  EXPECT_EQ(h.state(), Holster::State::COMBAT_READY);
  // 2 + 1 idle seconds reach the 3 s threshold on this run's last tick; the busy second between
  // them added nothing.
  tick_for(h, 1.0, true);
  EXPECT_EQ(h.state(), Holster::State::SHEATHING);
  tick_for(h, 0.25, true);
  EXPECT_EQ(h.state(), Holster::State::HOLSTERED);
  EXPECT_DOUBLE_EQ(h.weight(), 0.0);
  EXPECT_NEAR(h.engage(), 0.15, 1e-12);
  EXPECT_EQ(h.state(), Holster::State::DRAWING);
  EXPECT_DOUBLE_EQ(h.calm(), 0.0);
  tick_for(h, 0.15 + FRAME, false);
  EXPECT_EQ(h.state(), Holster::State::COMBAT_READY);
  EXPECT_DOUBLE_EQ(h.weight(), 1.0);
}

TEST(Holster, EngageHalfWayThroughASheatheReversesIt) {
  Holster h(0.2, 0.2);
  tick_for(h, 3.0, true);
  ASSERT_EQ(h.state(), Holster::State::SHEATHING);
  h.tick(0.1, true);
  ASSERT_NEAR(h.weight(), 0.5, 1e-9);
  // The wait scales with the distance left: weight 0.5 of a 0.2 s draw is 0.1 s.
  EXPECT_NEAR(h.engage(), 0.1, 1e-9) << "half of the draw time";
  EXPECT_NEAR(h.eased(), 0.5, 1e-9);
}

TEST(Holster, ClipModeSwapsNearTheGrabAndRelease) {
  Holster h;
  h.use_clip(0.21, 0.5);
  EXPECT_TRUE(h.clip_driven());
  EXPECT_DOUBLE_EQ(h.draw_time, 0.21);
  tick_for(h, 3.0, true);
  ASSERT_EQ(h.state(), Holster::State::SHEATHING);
  // This is 0.3 s into a 0.5 s sheathe.
  h.tick(0.3, true);
  // Before the release moment the weapon never left the hand.
  EXPECT_DOUBLE_EQ(h.engage(), 0.0);
  EXPECT_EQ(h.state(), Holster::State::COMBAT_READY);
  tick_for(h, 3.0, true);
  h.tick(0.6, true);
  ASSERT_EQ(h.state(), Holster::State::HOLSTERED);
  EXPECT_NEAR(h.engage(), 0.21, 1e-12) << "the draw clip plays from its start";
  h.tick(0.1, false);
  EXPECT_DOUBLE_EQ(h.weight(), 0.0) << "still on the body until the swap";
  // At 0.18 s of the 0.21 s draw the weapon is half swapped, with 0.03 s left.
  h.tick(0.08, false);
  EXPECT_NEAR(h.weight(), 0.5, 1e-9);
  EXPECT_NEAR(h.draw_left(), 0.03, 1e-9);
  h.tick(0.031, false);
  EXPECT_EQ(h.state(), Holster::State::COMBAT_READY);
  EXPECT_EQ(Holster::name_of(h.state()), "COMBAT_READY");
}

}  // namespace
}  // namespace zerav
