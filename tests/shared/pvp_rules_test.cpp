/*
 * Checks the posture and notoriety rules of Pvp as plain functions on ints and bools. A posture
 * picks who may be attacked, an unprovoked kill raises notoriety, and notoriety from 100 on makes
 * a player wanted. The last test chains the steps, feeding each after_kill result into the next
 * call.
 */
#include "shared/pvp_rules.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zerav {
namespace {

TEST(PvpRules, PostureCycle) {
  EXPECT_EQ(Pvp::next(Pvp::PEACE), Pvp::DISPUTE);
  EXPECT_EQ(Pvp::next(Pvp::DISPUTE), Pvp::HOSTILE);
  EXPECT_EQ(Pvp::next(Pvp::HOSTILE), Pvp::PEACE);
  // Out-of-range postures from outside still land on a posture.
  for (int p : {-7, -1, 3, 5, std::numeric_limits<int>::min()}) {
    const int n = Pvp::next(p);
    // A plain (p + 1) % 3 would give -1 for the lowest int, since C++ remainders keep the sign.
    EXPECT_GE(n, 0) << p;
    EXPECT_LE(n, 2) << p;
  }
  EXPECT_EQ(PvpRules::NAMES[Pvp::HOSTILE], "Hostil");
  EXPECT_EQ(PvpRules::HINTS[Pvp::DISPUTE], "podés atacar a hostiles y buscados");
}

TEST(PvpRules, WantedFromOneHundred) {
  EXPECT_FALSE(Pvp::wanted(0));
  EXPECT_FALSE(Pvp::wanted(99));
  EXPECT_TRUE(Pvp::wanted(100));
  EXPECT_TRUE(Pvp::wanted(600));
}

TEST(PvpRules, WhoMayAttack) {
  struct Case {
    int posture;
    bool provoked, may;
  };
  // Provocation matters in DISPUTE alone; an unknown posture such as 7 permits nothing.
  const Case cases[] = {{Pvp::PEACE, true, false},
                        {Pvp::PEACE, false, false},
                        {Pvp::DISPUTE, false, false},
                        {Pvp::DISPUTE, true, true},
                        {Pvp::HOSTILE, false, true},
                        {Pvp::HOSTILE, true, true},
                        {7, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Pvp::may_attack(c.posture, c.provoked), c.may) << c.posture << " " << c.provoked;
  }
}

TEST(PvpRules, NotorietyAfterKill) {
  struct Case {
    int notoriety;
    bool provoked;
    int after;
  };
  // 500 + 150 stops at 600. For the largest int, adding before capping would overflow.
  const Case cases[] = {{0, false, 150},   {500, false, 600},
                        {600, false, 600}, {420, true, 420},
                        {449, false, 599}, {std::numeric_limits<int>::max(), false, 600}};
  for (const Case& c : cases) {
    EXPECT_EQ(Pvp::after_kill(c.notoriety, c.provoked), c.after) << c.notoriety;
  }
  // One unprovoked kill makes the killer wanted; four reach the cap.
  int n = 0;
  n = Pvp::after_kill(n, false);
  EXPECT_TRUE(Pvp::wanted(n));
  // Notoriety runs 150, 300, 450, 600.
  for (int i = 0; i < 3; ++i) n = Pvp::after_kill(n, false);
  EXPECT_EQ(n, Pvp::MAX);
}

}  // namespace
}  // namespace zerav
