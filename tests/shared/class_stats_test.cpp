/*
 * Checks hero stats as a base row scaled by a level factor, with kaelen's row answering for ids
 * that are not in the table.
 */
#include "shared/class_stats.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zerav {
namespace {

TEST(ClassStats, GrowthCheckValues) {
  struct Case {
    int level;
    double growth;
  };
  // The last rows fix how the special bonuses combine: they add up. Level 100 is 1.032^99 (about
  // 22.6095) x 1.10; compounding five steps of 1.02 would give about 24.96 instead.
  const Case cases[] = {{1, 1.0},       {2, 1.032},       {20, 1.855728},
                        {21, 1.915112}, {100, 24.870397}, {200, 633.054364}};
  for (const Case& c : cases) {
    EXPECT_NEAR(ClassStats::growth(c.level), c.growth, 5e-7) << c.level;
  }
  // Level 20 already counts its special bonus; level 19 has none.
  EXPECT_DOUBLE_EQ(ClassStats::growth(20), std::pow(1.032, 19) * 1.02);
  EXPECT_DOUBLE_EQ(ClassStats::growth(19), std::pow(1.032, 18));
}

TEST(ClassStats, StatsAtLevel) {
  // growth(1) is 1, so level 1 shows the base row unscaled.
  const ClassStats::HeroStats s = ClassStats::stats("suyin", 1);
  EXPECT_DOUBLE_EQ(s.hp, 1060);
  EXPECT_DOUBLE_EQ(s.chi, 540);
  EXPECT_DOUBLE_EQ(s.atk, 90);
  EXPECT_DOUBLE_EQ(s.def, 74);
  EXPECT_DOUBLE_EQ(s.crit_rate, 8);
  EXPECT_DOUBLE_EQ(s.crit_dmg, 150);
  EXPECT_DOUBLE_EQ(s.evasion, 10);
  EXPECT_DOUBLE_EQ(s.accuracy, 14);

  // Only hp, chi, atk and def grow, and they are not rounded.
  const ClassStats::HeroStats v = ClassStats::stats("vael", 20);
  const double g = ClassStats::growth(20);
  EXPECT_DOUBLE_EQ(v.hp, 910 * g);
  EXPECT_DOUBLE_EQ(v.def, 58 * g);
  EXPECT_DOUBLE_EQ(v.crit_rate, 14);
  EXPECT_DOUBLE_EQ(v.accuracy, 18);
}

TEST(ClassStats, UnknownHeroTakesKaelensRow) {
  // Ids match by exact case, so "Kaelen" falls back as well.
  for (const char* bad : {"", "Kaelen", "nadie"}) {
    EXPECT_EQ(ClassStats::base(bad).id, "kaelen");
    EXPECT_DOUBLE_EQ(ClassStats::stats(bad, 1).hp, 1250);
  }
  // A listed id other than kaelen still gets its own row.
  EXPECT_DOUBLE_EQ(ClassStats::base("bram").def(), 90);
}

}  // namespace
}  // namespace zerav
