/*
 * Checks the screen shake and pause that follow a strike or a wound. Strikes take their values
 * from the kind of blow, while wounds derive them from the share of maximum health lost. Input
 * that has no meaningful answer must give a zero feel.
 */
#include "shared/impact.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zerav {
namespace {

TEST(Impact, StrikeFeel) {
  struct Case {
    const char* kind;
    bool ultimate, connected, own_feel;
    double shake, pause;
  };
  // The ultimate flag outranks the kind, which is why "attack" gets 0.75 here although it has no
  // values of its own. A missed ultimate still gives nothing.
  const Case cases[] = {
      {"attack", false, true, false, 0.0, 0.0},  // the basic strike has no row
      {"skill", false, false, false, 0.0, 0.0},  // not connected
      {"skill", false, true, false, 0.34, 0.07},
      {"whirl", false, true, false, 0.42, 0.08},
      {"bolt", false, true, false, 0.45, 0.09},
      {"bolt", false, true, true, 0.0, 0.0},     // own timing stops on its hits
      {"attack", true, true, true, 0.75, 0.14},  // own_feel never holds back ultimates
      {"skill", true, false, false, 0.0, 0.0},
      {"???", false, true, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Impact::Feel f = Impact::for_strike(c.kind, c.ultimate, c.connected, c.own_feel);
    EXPECT_DOUBLE_EQ(f.shake, c.shake) << c.kind << c.ultimate << c.connected << c.own_feel;
    EXPECT_DOUBLE_EQ(f.pause, c.pause) << c.kind << c.ultimate << c.connected << c.own_feel;
  }
}

TEST(Impact, DamageFeel) {
  struct Case {
    double amount, max_hp, shake, pause;
  };
  // Shake is 2.5 times the share of health lost, from 8% upward and capped at 0.8: 20 of 100 gives
  // 0.5, and 50 of 100 would give 1.25 but stays at 0.8. NaN fails ordinary comparisons, so it
  // needs rows of its own.
  const Case cases[] = {
      {10, 0, 0.0, 0.0},    {10, -5, 0.0, 0.0},   {7.9, 100, 0.0, 0.0},
      {8, 100, 0.2, 0.0},   {20, 100, 0.5, 0.09}, {32, 100, 0.8, 0.09},
      {50, 100, 0.8, 0.09}, {NAN, 100, 0.0, 0.0}, {10, NAN, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Impact::Feel f = Impact::for_damage(c.amount, c.max_hp);
    EXPECT_NEAR(f.shake, c.shake, 1e-12) << c.amount << " / " << c.max_hp;
    EXPECT_DOUBLE_EQ(f.pause, c.pause) << c.amount << " / " << c.max_hp;
  }
}

}  // namespace
}  // namespace zerav
