/*
 * Checks the numbers that set how hard monsters hit and how long they last. Much of it rests on
 * ref_player, the cached hit, hp and through of a player in the expected gear for a level: monster
 * health is a multiple of its hit, and bites are a share of its hp. Expected values are therefore
 * built from the same reference where possible, so they follow a change in gear. The field model
 * is pinned by fixed figures instead.
 */
#include "shared/balance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/power_calc.hpp"

namespace zerav {
namespace {

namespace B = Balance;

TEST(Balance, GradeForIncludesDivine) {
  EXPECT_EQ(B::grade_for(1), 0);
  EXPECT_EQ(B::grade_for(19), 0);
  EXPECT_EQ(B::grade_for(20), 1);
  EXPECT_EQ(B::grade_for(179), 6);
  EXPECT_EQ(B::grade_for(180), 7);
  // Level 0 lies below the first level and must still give the lowest grade.
  EXPECT_EQ(B::grade_for(0), 0);
}

TEST(Balance, ExpectedGearFollowsTheTable) {
  struct Case {
    int level;
    int pieces;
    int rarity;
    int plus;
    int grade;
  };
  // The rows sit on the table's steps: 64 and 65 differ only in rarity, and level 0 is treated as
  // level 1. Pieces grow from 1 to 9 and are numbered from 1, so next_uid is one more than their
  // count.
  const Case cases[] = {{1, 1, 0, 0, 0},  {0, 1, 0, 0, 0},  {5, 3, 0, 0, 0},  {10, 5, 0, 1, 0},
                        {20, 9, 1, 1, 1}, {64, 9, 1, 2, 3}, {65, 9, 2, 2, 3}, {90, 9, 2, 3, 4}};
  for (const Case& c : cases) {
    const Dict gear = B::expected_gear(c.level);
    const List items = gear.get_list("items");
    ASSERT_EQ(items.size(), static_cast<size_t>(c.pieces)) << c.level;
    EXPECT_EQ(gear.get_int("next_uid"), c.pieces + 1) << c.level;
    for (size_t i = 0; i < items.size(); ++i) {
      const Dict& it = items[i].dict();
      EXPECT_EQ(it.get_int("uid"), static_cast<int64_t>(i + 1));
      EXPECT_EQ(it.get_int("rarity"), c.rarity) << c.level;
      EXPECT_EQ(it.get_int("plus"), c.plus) << c.level;
      EXPECT_EQ(it.get_int("grade"), c.grade) << c.level;
      // The equipped table maps a slot to the uid of the piece in it, so each piece handed out
      // must also be worn.
      EXPECT_EQ(gear.get_dict("equipped").get_int(it.get_text("slot")), it.get_int("uid"));
    }
  }
  EXPECT_EQ(B::expected_gear(1).get_list("items")[0].dict().get_text("slot"), "weapon");
  EXPECT_EQ(B::expected_gear(20).get_list("items")[8].dict().get_text("slot"), "talisman");
}

TEST(Balance, ReferencePlayerIsCachedAndSane) {
  // Level 37 must not have been asked for earlier in the same run, or the count would not grow by
  // one. The second call must leave the count alone.
  const size_t before = B::cached_levels();
  const B::RefPlayer a = B::ref_player(37);
  EXPECT_EQ(B::cached_levels(), before + 1);
  const B::RefPlayer b = B::ref_player(37);
  EXPECT_EQ(B::cached_levels(), before + 1);
  EXPECT_EQ(a.hit, b.hit);
  EXPECT_GT(a.hit, 0.0);
  EXPECT_GT(a.hp, 0.0);
  EXPECT_GT(a.through, 0.0);
  EXPECT_LE(a.through, 1.0);
  // Stronger gear and levels make a stronger reference.
  EXPECT_GT(B::ref_player(80).hit, B::ref_player(10).hit);
  EXPECT_GT(B::ref_player(80).hp, B::ref_player(10).hp);
}

TEST(Balance, FieldMonstersFromTheReference) {
  for (int level : {1, 20, 55, 100}) {
    const B::RefPlayer r = B::ref_player(level);
    // Health is counted in reference hits: 4 for a common monster and 34 with the flag set.
    EXPECT_DOUBLE_EQ(B::mob_hp(level, false), std::round(r.hit * 4.0)) << level;
    EXPECT_DOUBLE_EQ(B::mob_hp(level, true), std::round(r.hit * 34.0)) << level;
    // Dividing by through raises the raw bite so that the wanted share of hp is left once through
    // is applied. With through at 0.5, a 4.5% loss needs a raw bite of 9%. Unlike boss_bite, this
    // value is not rounded.
    EXPECT_DOUBLE_EQ(B::mob_bite(level, false), r.hp * 0.045 / r.through) << level;
    EXPECT_DOUBLE_EQ(B::mob_bite(level, true), r.hp * 0.07 / r.through) << level;
    EXPECT_DOUBLE_EQ(B::boss_bite(level), std::round(r.hp * 0.13 / r.through)) << level;
    EXPECT_DOUBLE_EQ(B::reference_dps(level), r.hit / 0.6 * 1.3) << level;
    // No zone is tuned yet.
    EXPECT_EQ(B::mob_hp(level, true, "bosque_bambu_bruma"), B::mob_hp(level, true));
    EXPECT_EQ(B::mob_bite(level, false, "valley"), B::mob_bite(level, false));
  }
}

TEST(Balance, LevelGapMultipliers) {
  struct Case {
    int player, mob;
    double dealt, taken;
  };
  // Each level below the monster takes 0.1 off the damage dealt, down to 0.25, and adds 0.2 to the
  // damage taken. At 2 against 10 the gap is 8, giving 0.25 and 2.6. Being level or above changes
  // nothing.
  const Case cases[] = {{10, 10, 1.0, 1.0}, {12, 10, 1.0, 1.0}, {5, 10, 0.5, 2.0},
                        {2, 10, 0.25, 2.6}, {9, 10, 0.9, 1.2},  {0, 10, 0.25, 3.0},
                        {3, 10, 0.3, 2.4}};
  for (const Case& c : cases) {
    EXPECT_NEAR(B::dealt_mult(c.player, c.mob), c.dealt, 1e-12) << c.player;
    EXPECT_NEAR(B::taken_mult(c.player, c.mob), c.taken, 1e-12) << c.player;
  }
}

TEST(Balance, SpotBiteAndDealt) {
  // Above the monster: no toughness scaling, no gap factor.
  EXPECT_DOUBLE_EQ(B::spot_bite(50.0, 30, 35), 50.0);
  // Below it: scaled by toughness, then by the taken factor.
  const auto tough = [](int l) { return B::ref_player(l).hp / B::ref_player(l).through; };
  // Toughness is hp divided by through, the raw damage a player can absorb. The ratio is capped at
  // 1, so it can soften the bite but not raise it. Here the monster's level comes before the
  // player's, the reverse of taken_mult.
  EXPECT_DOUBLE_EQ(B::spot_bite(50.0, 30, 27),
                   50.0 * std::min(1.0, tough(27) / tough(30)) * B::taken_mult(27, 30));
  // On a special player level the bite doubles and the damage dealt halves.
  EXPECT_DOUBLE_EQ(B::spot_bite(50.0, 30, 40), 100.0);
  EXPECT_DOUBLE_EQ(B::spot_dealt(30, 40), 0.5);
  EXPECT_DOUBLE_EQ(B::spot_dealt(30, 35), 1.0);
  // This half comes from the gap of 5 levels, while the half at 40 comes from the special level.
  EXPECT_DOUBLE_EQ(B::spot_dealt(30, 25), 0.5);
}

TEST(Balance, BossHealthCountsFightersAndGuardsAZeroGroup) {
  const double one = B::boss_hp("valley_boss", 30, 120.0);
  const double through = PowerCalc::mitigate(1.0, 120.0, 30);
  // Health shrinks by the same factor that the boss's 120 takes off the reference damage, so the
  // length of the fight does not depend on that figure.
  EXPECT_DOUBLE_EQ(one, std::round(63.0 * 1.25 * B::reference_dps(30) * through));
  // A group of 2 gives a factor of 4 / 2, so twice the health of a fight alone.
  EXPECT_DOUBLE_EQ(B::boss_hp("valley_boss", 30, 120.0, 2.0),
                   std::round(63.0 * 1.25 * B::reference_dps(30) * through * 4.0 / 2.0));
  // Exactly 1 is still a fight alone.
  EXPECT_DOUBLE_EQ(B::boss_hp("valley_boss", 30, 120.0, 1.0), one);
  EXPECT_DOUBLE_EQ(B::boss_hp("raid_boss", 30, 120.0),
                   std::round(185.0 * 1.25 * B::reference_dps(30) * through));
  EXPECT_DOUBLE_EQ(B::boss_hp("unknown", 30, 120.0), 0.0);
  // A group of zero, below zero or not a number counts as one fighter, never infinity.
  for (double g : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    const double hp = B::boss_hp("valley_boss", 30, 120.0, g);
    EXPECT_TRUE(std::isfinite(hp)) << g;
    EXPECT_DOUBLE_EQ(hp, one) << g;
  }
}

TEST(Balance, FieldModelCheckValues) {
  EXPECT_DOUBLE_EQ(B::field_tempo("colossal_jade_tortoise_spirit"), 42.4 / 57.3);
  EXPECT_DOUBLE_EQ(B::field_tempo("crimson_phoenix_demon_warlord"), 42.0 / 34.2);
  EXPECT_DOUBLE_EQ(B::field_tempo("frost_lotus_empress"), 1.0);

  EXPECT_NEAR(B::bite_dot_gain("crimson_phoenix_demon_warlord"), 1.2, 1e-12);
  EXPECT_NEAR(B::bite_dot_gain("venomsilk_spider_matriarch"), 1.25, 1e-12);
  EXPECT_NEAR(B::bite_dot_gain("bloodmoon_wolf_lord"), 1.2, 1e-12);
  EXPECT_NEAR(B::bite_dot_gain("wolf"), 1.024, 1e-12);
  EXPECT_DOUBLE_EQ(B::bite_dot_gain("frost_lotus_empress"), 1.0);  // a fixed value, no share
  EXPECT_DOUBLE_EQ(B::bite_dot_gain("thunderous_oni_monk"), 1.0);
  EXPECT_DOUBLE_EQ(B::bite_dot_gain("nobody"), 1.0);

  // The wanted periods are rounded to two decimals, so half of the last place is allowed as error.
  EXPECT_NEAR(B::field_bite_period("crimson_phoenix_demon_warlord"), 15.25, 0.005);
  EXPECT_NEAR(B::field_bite_period("colossal_jade_tortoise_spirit"), 7.66, 0.005);
  EXPECT_DOUBLE_EQ(B::field_bite_period("shadow_phantom_swordsman"), 10.35);

  EXPECT_NEAR(B::area_factor(1.0), 1.1538, 0.00005);
  EXPECT_NEAR(B::area_factor(1.7), 1.3462, 0.00005);
  // The input is held between 1.0 and 2.4 and the factor rises evenly between them: 1.7 is midway
  // and gives 1.3462, midway between 1.1538 and 1.5385. So 5.0 counts as 2.4 and 0.2 as 1.0.
  EXPECT_NEAR(B::area_factor(2.4), 1.5385, 0.00005);
  EXPECT_NEAR(B::area_factor(5.0), 1.5385, 0.00005);
  EXPECT_NEAR(B::area_factor(0.2), 1.1538, 0.00005);

  EXPECT_NEAR(B::field_loss_per_second({}, 0.0, 0.0), 0.012560, 0.0000005);
  const List one{Dict{{"shape", "circle"}, {"damage_mult", 2.4}, {"every", 10.0}}};
  EXPECT_NEAR(B::field_loss_per_second(one, 2.0, 20.0), 0.022977, 0.0000005);
  // Dodging removes its share of the areas and the special, never of the bites.
  EXPECT_NEAR(B::field_loss_per_second(one, 2.0, 20.0, 1.0), 0.012560, 0.0000005);

  EXPECT_NEAR(B::field_special_scale(2.0), 0.5769, 0.00005);
}

TEST(Balance, FieldLossHasNoInfinityForZeroIntervals) {
  const double bites = B::field_loss_per_second({}, 0.0, 0.0);
  // A special every 0 s (or less) counts as never used.
  EXPECT_DOUBLE_EQ(B::field_loss_per_second({}, 2.0, 0.0), bites);
  EXPECT_DOUBLE_EQ(B::field_loss_per_second({}, 2.0, -5.0), bites);
  // Patterns whose intervals add up to nothing count as none.
  const List zero{Dict{{"damage_mult", 2.0}, {"every", 0.0}}, Value("not a pattern")};
  EXPECT_DOUBLE_EQ(B::field_loss_per_second(zero, 0.0, 0.0), bites);
  EXPECT_DOUBLE_EQ(B::field_special_scale(0.0), 0.0);
}

}  // namespace
}  // namespace zerav
