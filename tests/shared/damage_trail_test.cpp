#include "shared/damage_trail.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zerav {
namespace {

constexpr double FRAME = 0.1;

// Runs a bar at a fixed value for `seconds` in frames of FRAME.
Trail::State run(Trail::State s, double value, double max_value, double seconds) {
  for (double t = 0.0; t < seconds - 1e-9; t += FRAME) s = Trail::step(s, value, max_value, FRAME);
  return s;
}

TEST(Trail, NewBarSnapsWithoutBand) {
  const Trail::State s = Trail::step({0.0f, 0.0f}, 80.0, 100.0, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(s.x, 80.0f);
  EXPECT_FLOAT_EQ(s.y, 0.0f);
}

TEST(Trail, DropHoldsThenEasesDownToTheValue) {
  Trail::State s{100.0f, 0.0f};
  s = Trail::changed(s, 100.0, 60.0);
  EXPECT_FLOAT_EQ(s.x, 100.0f);
  EXPECT_FLOAT_EQ(s.y, 0.7f);

  s = run(s, 60.0, 100.0, 0.6);
  EXPECT_FLOAT_EQ(s.x, 100.0f);
  EXPECT_NEAR(s.y, 0.1f, 1e-5);
  s = Trail::step(s, 60.0, 100.0, 0.2);  // the hold runs out, never below 0
  EXPECT_FLOAT_EQ(s.x, 100.0f);
  EXPECT_FLOAT_EQ(s.y, 0.0f);

  // First falling frame: 4 x 40 = 160 per second.
  s = Trail::step(s, 60.0, 100.0, 0.01);
  EXPECT_NEAR(s.x, 98.4f, 1e-4);
  // Close to the value the least speed, 12 per second, takes over.
  Trail::State near_end{61.0f, 0.0f};
  near_end = Trail::step(near_end, 60.0, 100.0, 0.05);
  EXPECT_NEAR(near_end.x, 60.4f, 1e-4);
  // It stops exactly at the value.
  s = run(s, 60.0, 100.0, 3.0);
  EXPECT_FLOAT_EQ(s.x, 60.0f);
  EXPECT_FLOAT_EQ(s.y, 0.0f);
}

TEST(Trail, RecoversFromValuesThatAreNotNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One bad value is skipped and the band goes on easing.
  Trail::State s = Trail::step({80.0f, 0.0f}, std::nan(""), 100.0, FRAME);
  EXPECT_FLOAT_EQ(s.x, 80.0f);
  s = Trail::step(s, 50.0, 100.0, FRAME);
  EXPECT_LT(s.x, 80.0f);
  EXPECT_GT(s.x, 50.0f);
  // A trail that holds NaN (a bad frame time, a NaN before) snaps back to the bar.
  for (Trail::State bad : {Trail::State{nan, 0.0f}, Trail::State{nan, 0.5f}}) {
    s = Trail::step(bad, 50.0, 100.0, FRAME);
    EXPECT_FLOAT_EQ(s.x, 50.0f);
    EXPECT_FLOAT_EQ(s.y, 0.0f);
  }
  s = Trail::step(Trail::step({80.0f, 0.0f}, 50.0, 100.0, std::nan("")), 50.0, 100.0, FRAME);
  EXPECT_FLOAT_EQ(s.x, 50.0f);
}

TEST(Trail, SecondDropDuringHoldKeepsBandAndRestartsHold) {
  Trail::State s = Trail::changed({100.0f, 0.0f}, 100.0, 60.0);
  s = run(s, 60.0, 100.0, 0.5);
  s = Trail::changed(s, 60.0, 40.0);
  EXPECT_FLOAT_EQ(s.x, 100.0f);
  EXPECT_FLOAT_EQ(s.y, 0.7f);
}

TEST(Trail, HealsAndRises) {
  Trail::State s = Trail::changed({100.0f, 0.0f}, 100.0, 60.0);
  s = run(s, 60.0, 100.0, 0.3);
  // A heal below the band leaves the band and the hold running.
  const Trail::State rise = Trail::changed(s, 60.0, 80.0);
  EXPECT_EQ(rise, s);
  const Trail::State held = Trail::step(rise, 80.0, 100.0, FRAME);
  EXPECT_FLOAT_EQ(held.x, 100.0f);
  EXPECT_NEAR(held.y, s.y - FRAME, 1e-5);
  // A heal above the band snaps it to the new value.
  const Trail::State snapped = Trail::step(held, 100.0, 100.0, FRAME);
  EXPECT_FLOAT_EQ(snapped.x, 100.0f);
  EXPECT_FLOAT_EQ(snapped.y, 0.0f);
  const Trail::State above = Trail::step({50.0f, 0.5f}, 70.0, 100.0, FRAME);
  EXPECT_FLOAT_EQ(above.x, 70.0f);
  EXPECT_FLOAT_EQ(above.y, 0.0f);
}

}  // namespace
}  // namespace zerav
