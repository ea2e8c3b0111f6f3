/*
 * Pins the ranking that decides which action may cut another, then the timing of cancels and
 * combos. Lower ranks are stronger, from stun at 0 down to baile at 7, below idle.
 */
#include "art/action_priority.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zerav {
namespace {

TEST(ActionPriority, RanksAndInterruptions) {
  EXPECT_EQ(ActionPriority::rank("stun"), 0);
  EXPECT_EQ(ActionPriority::rank("fly"), 1);
  EXPECT_EQ(ActionPriority::rank("bolt"), 3);
  EXPECT_EQ(ActionPriority::rank("idle"), 6);
  EXPECT_EQ(ActionPriority::rank("baile"), 7);
  struct Case {
    std::string_view current, next;
    bool recovering, cuts;
  };
  // Recovery doesn't open the way for everything: flip breaks a stun only while recovering, yet
  // run fails to cut attack even then, whereas jump succeeds. An empty current action yields even
  // to idle.
  for (const Case& c : std::vector<Case>{{"attack", "skill", false, true},
                                         {"skill", "attack", false, false},
                                         {"whirl", "bolt", false, false},
                                         {"attack", "run", true, false},
                                         {"attack", "jump", true, true},
                                         {"stun", "flip", true, true},
                                         {"stun", "flip", false, false},
                                         {"", "idle", false, true}}) {
    EXPECT_EQ(ActionPriority::interrupts(c.current, c.next, c.recovering), c.cuts)
        << c.current << " -> " << c.next << (c.recovering ? " recovering" : "");
  }
}

TEST(ActionPriority, CancelWindowOpensAfterTheFirstHit) {
  const std::vector<double> late{0.24, 0.5}, early{0.03}, none{};
  // The first hit at 0.24 opens the window at 0.30, and the later hit at 0.5 plays no part. The
  // same 0.06 after a hit at 0.03 would be 0.09, yet 0.12 is expected.
  EXPECT_NEAR(ActionPriority::cancel_open(late), 0.30, 1e-9);
  EXPECT_NEAR(ActionPriority::cancel_open(early), 0.12, 1e-9);
  EXPECT_NEAR(ActionPriority::cancel_open(none), 0.24, 1e-9);
  EXPECT_TRUE(ActionPriority::in_combo_window(0.5, 0.24));
  EXPECT_TRUE(ActionPriority::in_combo_window(0.64, 0.24));
  EXPECT_FALSE(ActionPriority::in_combo_window(0.7, 0.24));
  EXPECT_FALSE(ActionPriority::in_combo_window(0.1, 0.24));
  EXPECT_TRUE(ActionPriority::cancels("fly"));
  EXPECT_FALSE(ActionPriority::cancels("run"));
}

}  // namespace
}  // namespace zerav
