/*
 * Follows a character's numbers from hero, level, gear and progress to a single power rating. Hero
 * base stats are combined with the gear and meridian bonuses and capped, a deployed spirit team is
 * applied on top, and the result is weighted, summed and truncated before the cultivation share is
 * added. Expected values are partly fixed numbers and partly rebuilt from ClassStats, Items,
 * Progression and Spirits, so a balance change in those modules can fail tests here. The last test
 * covers the separate combat formulas for chi cost, hits and mitigation.
 */
#include "shared/power_calc.hpp"

#include "shared/class_stats.hpp"
#include "shared/items.hpp"
#include "shared/progression.hpp"
#include "shared/spirits.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace zerav {

// gtest finds this overload by argument-dependent lookup and uses it to print a Dict in failure
// messages. It has to stay outside the unnamed namespace, where that lookup would not see it.
void PrintTo(const Dict& d, std::ostream* os) {
  *os << Value(d).debug_string();
}

namespace {

namespace PC = PowerCalc;

// Taken from a fresh progress state, so cases that are not about meridians get the bonus of a new
// character.
const Dict NO_MERIDIANS = Progression::meridian_bonus(Progression::new_state());

TEST(PowerCalcRecommended, CheckValues) {
  // The curve does not rise at every step: level 20 gives 4311, above the 3665 of level 21.
  const std::vector<std::pair<int, int64_t>> expected = {
      {1, 2547},   {2, 2586},   {5, 2711},    {10, 2947},    {19, 3479},
      {20, 4311},  {21, 3665},  {30, 4433},   {40, 6800},    {50, 7275},
      {60, 11562}, {80, 20668}, {100, 38074}, {150, 153529}, {200, 930280}};
  for (const auto& [level, value] : expected) EXPECT_EQ(PC::recommended(level), value) << level;
  // The special level's factor applies to the special level alone.
  EXPECT_GT(PC::recommended(20), PC::recommended(21));
}

TEST(PowerCalcStats, BareCharacterHasHeroStats) {
  // The hero "nadie" is Spanish for nobody. Whatever ClassStats returns for such an id, the
  // combined stats must agree with it.
  for (const char* hero : {"kaelen", "suyin", "nadie"}) {
    const ClassStats::HeroStats base = ClassStats::stats(hero, 7);
    const Dict s = PC::stats(hero, 7, Dict{}, Progression::new_state());
    std::vector<std::string> keys(PC::STAT_KEYS.begin(), PC::STAT_KEYS.end());
    EXPECT_EQ(s.keys(), keys);
    EXPECT_DOUBLE_EQ(s.get_float("hp"), base.hp) << hero;
    EXPECT_DOUBLE_EQ(s.get_float("chi"), base.chi) << hero;
    EXPECT_DOUBLE_EQ(s.get_float("atk"), base.atk) << hero;
    EXPECT_DOUBLE_EQ(s.get_float("def"), base.def) << hero;
    EXPECT_EQ(s.get_float("crit_rate"), base.crit_rate) << hero;
    EXPECT_EQ(s.get_float("crit_dmg"), 150.0) << hero;
    EXPECT_EQ(s.get_float("evasion"), base.evasion) << hero;
    EXPECT_EQ(s.get_float("accuracy"), base.accuracy) << hero;
    // The first eight keys are the ones checked by name above. The rest have no base value but
    // must still be present as a float: is_float rejects a missing entry or an integer zero, which
    // the comparison alone could let through.
    for (size_t i = 8; i < keys.size(); ++i) {
      EXPECT_TRUE(s.get(keys[i]).is_float() && s.get_float(keys[i]) == 0.0) << keys[i];
    }
  }
}

TEST(PowerCalcStats, GearPercentsMeridiansAndCaps) {
  // One call to combine: extra is the gear bonus, open the meridian bonus, and expected lists just
  // the stats the case is about.
  struct Case {
    const char* what;
    Dict extra;
    Dict open;
    Dict expected;  // the stats to look at
  };
  // Kaelen at level 1: hp 1250, chi 320, atk 95, def 82, crit 8, evasion 6, accuracy 12.
  const Dict full = Progression::meridian_bonus(Dict{{"meridian", 50}});
  // Percents add up before they multiply: all_pct 5 and hp_pct 5 give 1250 x 1.10 = 1375, where
  // multiplying one after the other would give 1378.125. The meridian factor comes first, then
  // flat gear, then the percents: (1250 x 1.5 + 100) x 1.1 = 2172.5, against 2227.5 if flat gear
  // were added before the factor. Caps apply to the total, base included: critical rate 8 + 70 + 5
  // is 83 and becomes 75.
  const std::vector<Case> cases = {
      {"all_pct raises the four", Dict{{"all_pct", 10.0}}, NO_MERIDIANS,
       Dict{{"hp", 1375.0}, {"chi", 352.0}, {"atk", 104.5}, {"def", 90.2}}},
      {"atk_pct raises attack only", Dict{{"atk_pct", 10.0}}, NO_MERIDIANS,
       Dict{{"hp", 1250.0}, {"chi", 320.0}, {"atk", 104.5}, {"def", 82.0}}},
      {"own percents add to all_pct",
       Dict{{"all_pct", 5.0}, {"hp_pct", 5.0}, {"chi_pct", 15.0}, {"atk_pct", 5.0}}, NO_MERIDIANS,
       Dict{{"hp", 1375.0}, {"chi", 384.0}, {"atk", 104.5}, {"def", 86.1}}},
      {"meridian factor before flat gear", Dict{{"hp", 100.0}, {"def", 18.0}, {"hp_pct", 10.0}},
       full, Dict{{"hp", (1250.0 * 1.5 + 100.0) * 1.1}, {"def", 82.0 * 1.2 + 18.0}}},
      {"flat percents add", Dict{{"crit_dmg", 40.0}, {"accuracy", 3.0}, {"evasion", 4.0}},
       NO_MERIDIANS, Dict{{"crit_dmg", 190.0}, {"accuracy", 15.0}, {"evasion", 10.0}}},
      {"meridian critical points", Dict{{"crit_rate", 2.0}}, full, Dict{{"crit_rate", 15.0}}},
      {"critical rate capped", Dict{{"crit_rate", 70.0}}, full, Dict{{"crit_rate", 75.0}}},
      {"critical rate at the cap", Dict{{"crit_rate", 67.0}}, NO_MERIDIANS,
       Dict{{"crit_rate", 75.0}}},
      {"evasion capped", Dict{{"evasion", 50.0}}, NO_MERIDIANS, Dict{{"evasion", 40.0}}},
      {"damage reduction capped", Dict{{"dmg_reduction", 55.0}}, NO_MERIDIANS,
       Dict{{"dmg_reduction", 40.0}}},
      {"cooldown reduction capped", Dict{{"cooldown_reduction", 31.0}}, NO_MERIDIANS,
       Dict{{"cooldown_reduction", 30.0}}},
      {"accuracy and critical damage uncapped", Dict{{"accuracy", 500.0}, {"crit_dmg", 900.0}},
       NO_MERIDIANS, Dict{{"accuracy", 512.0}, {"crit_dmg", 1050.0}}},
      {"copied stats",
       Dict{{"farm_dmg", 1.0},
            {"elite_dmg", 2.0},
            {"pvp_dmg", 3.0},
            {"pvp_def", 4.0},
            {"def_pen", 5.0},
            {"crit_resist", 6.0},
            {"lifesteal", 7.0},
            {"ult_charge", 8.0},
            {"xp_gain", 9.0},
            {"crystal_gain", 10.0},
            {"pc_bonus", 11.0}},
       NO_MERIDIANS,
       Dict{{"farm_dmg", 1.0},
            {"elite_dmg", 2.0},
            {"pvp_dmg", 3.0},
            {"pvp_def", 4.0},
            {"def_pen", 5.0},
            {"crit_resist", 6.0},
            {"lifesteal", 7.0},
            {"ult_charge", 8.0},
            {"xp_gain", 9.0},
            {"crystal_gain", 10.0},
            {"pc_bonus", 11.0}}},
  };
  for (const Case& c : cases) {
    const Dict s = PC::combine("kaelen", 1, c.extra, c.open);
    // Stats not listed go unchecked, which is why the atk_pct case also names hp, chi and def at
    // their base values.
    for (const DictEntry& e : c.expected) {
      EXPECT_NEAR(s.get_float(e.key), e.value.as_float(), 1e-9) << c.what << ": " << e.key;
    }
  }
}

TEST(PowerCalcStats, WornGearAndMeridiansFeedTheStats) {
  const Dict gear = Items::starting_gear();
  const Dict bonus = Items::bonus(gear, "lyra");
  // Stops the test if the weapon gives nothing, since the attack check below would then pass even
  // if gear were ignored.
  ASSERT_GT(bonus.get_float("atk"), 0.0) << "the starting weapon grants attack";
  const Dict progress = Progression::sanitize(Dict{{"meridian", 7}});
  const Dict s = PC::stats("lyra", 3, gear, progress);
  const ClassStats::HeroStats base = ClassStats::stats("lyra", 3);
  // Gear is added after the meridian factor, without being scaled by it. The equalities for attack
  // and hp have no percent term, so they hold only while the starting gear grants none that
  // touches these stats.
  EXPECT_DOUBLE_EQ(s.get_float("atk"), base.atk * 1.02 + bonus.get_float("atk"));
  EXPECT_DOUBLE_EQ(s.get_float("hp"), base.hp * 1.08 + bonus.get_float("hp"));
  EXPECT_DOUBLE_EQ(s.get_float("crit_rate"), base.crit_rate + bonus.get_float("crit_rate") + 0.5);
  EXPECT_DOUBLE_EQ(s.get_float("crit_dmg"), 150.0 + bonus.get_float("crit_dmg"));
  EXPECT_DOUBLE_EQ(s.get_float("def_pen"), bonus.get_float("def_pen"));
}

TEST(PowerCalcPower, WeightedSumTruncatedPlusCultivation) {
  EXPECT_EQ(PC::attributes(Dict{}), 0.0);
  // Only crit_rate counts here, at 18 per point; pc_bonus and atk_pct add nothing to the sum.
  EXPECT_EQ(PC::attributes(Dict{{"crit_rate", 1.0}, {"pc_bonus", 100.0}, {"atk_pct", 9.0}}), 18.0);
  // Text in place of a number counts as zero, and an integer is accepted like a float: 2 defense x
  // 4 = 8.
  EXPECT_EQ(PC::attributes(Dict{{"hp", "mucho"}, {"def", 2}}), 8.0);

  // Kaelen at level 2 sums to 2537.736: the rating cuts it.
  const Dict bare = PC::stats("kaelen", 2, Dict{}, Progression::new_state());
  EXPECT_NEAR(PC::attributes(bare), 2537.736, 1e-9);
  // Truncation, not rounding, which would give 2538. An empty progress Dict rates the same as a
  // new state.
  EXPECT_EQ(PC::power("kaelen", 2, Dict{}, Progression::new_state()), 2537);
  EXPECT_EQ(PC::power("kaelen", 2, Dict{}, Dict{}), 2537);
  // Pillars and technique levels add power without touching the stats.
  const Dict grown =
      Progression::sanitize(Dict{{"skills", Dict{{"attack", 4}}}, {"pillars", Dict{{"vein", 2}}}});
  EXPECT_EQ(PC::power("kaelen", 2, Dict{}, grown), 2537 + 305);

  // Opened meridians count twice: in the stats and in the cultivation share.
  const Dict opened = Progression::sanitize(Dict{{"meridian", 10}});
  const Dict with_meridians = PC::stats("kaelen", 2, Dict{}, opened);
  // The stats already contain the meridian bonus; the 300 is the cultivation share added after
  // truncation.
  EXPECT_EQ(PC::power("kaelen", 2, Dict{}, opened),
            static_cast<int64_t>(PC::attributes(with_meridians)) + 300);
}

TEST(PowerCalcPower, SpiritTeam) {
  const Dict spirits = Dict{{"owned", Dict{{"jade_fox", 3}}}, {"active", "jade_fox"}};
  const Dict state = Spirits::sanitize(spirits);
  // With an empty bonus the equality below would hold even if power ignored the team.
  ASSERT_FALSE(Spirits::bonus(state).empty());
  const Dict progress = Progression::new_state();
  const Dict applied = Spirits::apply(PC::stats("mei", 30, Dict{}, progress), state);
  // The raw spirits Dict goes in while the expected value uses the sanitized one, so power must
  // reach the same result from unsanitized input. New progress has no cultivation share, which
  // leaves the attributes alone to compare.
  const int64_t with_team = PC::power("mei", 30, Dict{}, progress, spirits);
  EXPECT_EQ(with_team, static_cast<int64_t>(PC::attributes(applied)));
  EXPECT_GT(with_team, PC::power("mei", 30, Dict{}, progress));
  // An empty state and a state with nobody deployed change nothing.
  EXPECT_EQ(PC::power("mei", 30, Dict{}, progress, Dict{}), PC::power("mei", 30, Dict{}, progress));
  EXPECT_EQ(PC::power("mei", 30, Dict{}, progress, Spirits::new_state()),
            PC::power("mei", 30, Dict{}, progress));
}

TEST(PowerCalcPower, AbsurdLevelsSaturate) {
  // The pillar gives a cultivation share to add on top of a sum already past the int64_t range.
  // Both the conversion from double and that addition must stop at the maximum, as overflow in
  // either is undefined behavior.
  const Dict top = Progression::sanitize(Dict{{"pillars", Dict{{"vein", 3}}}});
  EXPECT_EQ(PC::power("kaelen", 100000, Dict{}, top), std::numeric_limits<int64_t>::max());
}

TEST(PowerCalcFormulas, ChiCostHitAndMitigation) {
  struct Chi {
    const char* kind;
    const char* hero;
    double cost;
  };
  // The level 1 costs fit a share of the hero's chi: with Kaelen's 320, a skill takes 35 percent,
  // 112, and a bolt 55 percent, 176. Attacks and ultimates are free, and the id "nadie" pays the
  // same as Kaelen.
  for (const Chi& c : std::vector<Chi>{{"skill", "kaelen", 112.0},
                                       {"skill", "lyra", 196.0},
                                       {"bolt", "kaelen", 176.0},
                                       {"bolt", "lyra", 308.0},
                                       {"attack", "kaelen", 0.0},
                                       {"whirl", "sora", 102.5},
                                       {"ultimate", "kaelen", 0.0},
                                       {"skill", "nadie", 112.0}}) {
    EXPECT_NEAR(PC::chi_cost(c.kind, c.hero, 1), c.cost, 1e-9) << c.kind << " " << c.hero;
  }
  EXPECT_NEAR(PC::chi_cost("skill", "kaelen", 20), 112.0 * ClassStats::growth(20), 1e-9);

  // The first argument is attack and the second a percentage of it: 12 x 250 / 100 = 30.
  EXPECT_EQ(PC::hit(12.0, 250.0), 30.0);
  EXPECT_EQ(PC::hit(65.0, 0.0), 0.0);

  struct Mit {
    double amount, defense;
    int level;
    double left;
  };
  // Mitigation leaves amount x k / (k + defense), with k = 200 x growth(level). At level 1, 90
  // against 600 defense leaves 90 x 200 / 800 = 22.5, and defense equal to k halves the damage at
  // either level tested. Defense of -200 would make the divisor zero, so a negative value has to
  // count as none and the full 100 remains.
  const double k20 = 200.0 * ClassStats::growth(20);
  for (const Mit& m : std::vector<Mit>{{100.0, 200.0, 1, 50.0},
                                       {100.0, 0.0, 1, 100.0},
                                       {100.0, 0.0, 60, 100.0},
                                       {90.0, 600.0, 1, 22.5},
                                       {100.0, k20, 20, 50.0},
                                       {100.0, -200.0, 1, 100.0}}) {
    EXPECT_NEAR(PC::mitigate(m.amount, m.defense, m.level), m.left, 1e-9)
        << m.defense << " at " << m.level;
  }
}

}  // namespace
}  // namespace zerav
