/*
 * Walks the effect rules from gaining an effect to saving it. An effect list is a plain value:
 * adding, ticking and taking damage each return a new list, and the rows of a fixed table decide
 * stacking, extension, groups and default amounts. Stat changes, regeneration and control are then
 * read from the list without storing anything in it. Duels carry a second record that shortens
 * repeated control, and loading clamps whatever the stored text holds.
 */
#include "shared/effect_rules.hpp"

#include "engine/core/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerav {
namespace {

namespace Fx = EffectRules;

// Puts the entry in place without going through add, so refusals, caps and group rules do not
// apply. The fifth field, the source, is always 0.
Fx::EffectList one(const std::string& id, double left, double value = 0.0, int stacks = 1,
                   int tier = 0) {
  return {Fx::Active{id, left, stacks, value, 0, tier}};
}

TEST(EffectRulesTable, EveryRowIsConsistent) {
  EXPECT_EQ(Fx::DEFS.size(), 27u);
  for (const Fx::Def& d : Fx::DEFS) {
    SCOPED_TRACE(std::string(d.id));
    EXPECT_TRUE(d.kind == "buff" || d.kind == "debuff" || d.kind == "food");
    EXPECT_GE(d.max_stacks, 1);
    // An effect that extends must name a limit, and one that does not must not have one.
    EXPECT_EQ(d.has(Fx::EXTEND), d.has_cap());
    // Comparing addresses also catches duplicate ids: a lookup can return only one of the two
    // rows.
    EXPECT_EQ(Fx::def(d.id), &d);
  }
  EXPECT_FALSE(Fx::has_def("atk_down"));
  EXPECT_EQ(Fx::def("food_tea")->group, "food");
  EXPECT_EQ(Fx::def("sleep")->icon, "");
}

TEST(EffectRulesAdd, RefusesUnknownIdsAndEmptyDurations) {
  const Fx::EffectList base = one("atk_up", 5);
  // A refusal is silent: the same list comes back, with no partial change.
  EXPECT_EQ(Fx::add(base, "nope", 10), base);
  EXPECT_EQ(Fx::add(base, "def_up", 0), base);
  EXPECT_EQ(Fx::add(base, "def_up", -3), base);
}

TEST(EffectRulesAdd, StackingCapsByEffect) {
  struct Case {
    const char* id;
    int applications;
    int stacks;
  };
  // Repeated applications raise the stacks of a single entry up to the limit of its row; further
  // ones do not open a second entry. Seven doses of poison stop at 5.
  for (const Case& c : std::vector<Case>{
           {"poison", 7, 5}, {"bleed", 5, 5}, {"burn", 4, 3}, {"atk_up", 3, 1}, {"poison", 2, 2}}) {
    Fx::EffectList list;
    for (int i = 0; i < c.applications; ++i) list = Fx::add(list, c.id, 4.0, 2.0);
    SCOPED_TRACE(c.id);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].stacks, c.stacks);
  }
}

TEST(EffectRulesAdd, DurationsOnRefresh) {
  struct Case {
    const char* id;
    double first, second, left;
  };
  // Pills that extend add their time up to two hours; a first dose keeps its whole time;
  // everything else keeps the longer time.
  for (const Case& c : std::vector<Case>{{"pill_exp", 6000, 1800, 7200},
                                         {"pill_exp", 6000, 600, 6600},
                                         {"pill_gold", 9000, 60, 7200},
                                         {"pill_exp", 9000, 0, 9000},
                                         {"pill_loot", 3000, 3000, 3000},
                                         {"slow", 2, 5, 5},
                                         {"slow", 5, 2, 5}}) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.first));
    Fx::EffectList list = Fx::add({}, c.id, c.first);
    // 6000 + 1800 = 7800 is cut to 7200. The limit acts on a refresh only: a first dose of 9000
    // stays whole until 60 more seconds bring it down to 7200, and a second dose of 0 is refused
    // before it can do that. pill_loot does not extend, so 3000 twice stays 3000.
    list = Fx::add(list, c.id, c.second);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].left, c.left);
  }
}

TEST(EffectRulesAdd, StrongerAmountWins) {
  Fx::EffectList slow = Fx::add({}, "slow", 2, -25);
  // Strength is compared by magnitude, so -40 beats -25 although it is the smaller number.
  slow = Fx::add(slow, "slow", 2, -40);
  EXPECT_DOUBLE_EQ(slow[0].value, -40);
  // Amount and time are settled separately: the weaker -30 is ignored, but its 6 seconds replace
  // the shorter 2.
  slow = Fx::add(slow, "slow", 6, -30);
  EXPECT_DOUBLE_EQ(slow[0].value, -40);
  EXPECT_DOUBLE_EQ(slow[0].left, 6);

  Fx::EffectList shield = Fx::add({}, "shield", 5, 30);
  shield = Fx::add(shield, "shield", 5, 120);
  // The larger shield replaces the smaller one; 30 and 120 do not add up to 150.
  EXPECT_DOUBLE_EQ(shield[0].value, 120);
}

TEST(EffectRulesAdd, GroupsResolveByTier) {
  // A second food replaces the first and goes to the end.
  Fx::EffectList list = Fx::add({}, "food_noodles", 600);
  list = Fx::add(list, "atk_up", 10);
  list = Fx::add(list, "food_bun", 600);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "atk_up");
  EXPECT_EQ(list[1].id, "food_bun");

  // The supreme pill (tier 1) replaces a common one; a common one is then refused.
  Fx::EffectList pills = Fx::add({}, "pill_exp", 600);
  pills = Fx::add(pills, "pill_exp_supreme", 600, 0, 0, 1);
  ASSERT_EQ(pills.size(), 1u);
  EXPECT_EQ(pills[0].id, "pill_exp_supreme");
  // The tier decides before the time: even a longer common pill can't displace the supreme one.
  EXPECT_EQ(Fx::add(pills, "pill_exp", 900), pills);

  // A refresh keeps its place and takes the newest source and the highest tier.
  Fx::EffectList r = Fx::add({}, "stun", 1, 0, 7, 2);
  r = Fx::add(r, "root", 1);
  r = Fx::add(r, "stun", 1, 0, 9, 0);
  EXPECT_EQ(r[0].id, "stun");
  EXPECT_EQ(r[0].source, 9);
  EXPECT_EQ(r[0].tier, 2);
}

TEST(EffectRulesAdd, FullListLosesNewGroups) {
  Fx::EffectList full;
  // Ids outside the table are pushed straight in, since add would refuse them. They only occupy
  // places.
  for (int i = 0; i < Fx::MAX_ACTIVE; ++i) full.push_back({"unknown_" + std::to_string(i), 5.0});
  // A new effect is lost when the list is full; no older entry is pushed out for it.
  EXPECT_EQ(Fx::add(full, "atk_up", 10), full);
  // A refresh of an entry already in a full list still lands.
  full.back() = {"atk_up", 1.0};
  EXPECT_DOUBLE_EQ(Fx::add(full, "atk_up", 10).back().left, 10);
}

TEST(EffectRulesTick, DamageOverTimeAndExpiry) {
  Fx::EffectList list = one("poison", 0.5, 2.0, 3);
  list.push_back({"atk_up", 4.0});
  const Fx::TickResult r = Fx::tick(list, 1.0);
  // Only the time the poison still had counts: 2 x 3 stacks x 0.5 s = 3, not 6 for the whole
  // second.
  EXPECT_DOUBLE_EQ(r.dot, 3.0);
  EXPECT_EQ(r.expired, std::vector<std::string>{"poison"});
  ASSERT_EQ(r.list.size(), 1u);
  EXPECT_DOUBLE_EQ(r.list[0].left, 3.0);
  EXPECT_DOUBLE_EQ(list[0].left, 0.5);  // input untouched
}

TEST(EffectRulesStats, ModifiersAndCaps) {
  Fx::EffectList list = one("atk_up", 10, 20);
  // No amount is given, so the default of the row applies: 8, which joins the 20 of atk_up before
  // the cap.
  list = Fx::add(list, "elixir_atk", 60);
  const Dict stats{{"atk", 100.0}, {"def", 50.0}, {"hp", 1000.0}, {"crit_rate", 73.0}};
  Dict out = Fx::apply_stats(stats, list);
  EXPECT_DOUBLE_EQ(out.get_float("atk"), 125.0);  // 28% capped at 25%
  EXPECT_DOUBLE_EQ(out.get_float("def"), 50.0);
  EXPECT_EQ(Fx::apply_stats(stats, {}), stats);

  list = Fx::add(list, "crit_up", 5);
  list = Fx::add(list, "def_down", 5);
  list = Fx::add(list, "food_bun", 60);
  out = Fx::apply_stats(stats, list);
  EXPECT_DOUBLE_EQ(out.get_float("crit_rate"), 75.0);
  // def_down takes 15% by default: 50 x 0.85 = 42.5. The same effect raises the damage taken,
  // checked below as 1.15.
  EXPECT_DOUBLE_EQ(out.get_float("def"), 42.5);
  EXPECT_DOUBLE_EQ(out.get_float("hp"), 1050.0);
  EXPECT_DOUBLE_EQ(Fx::taken_mult(list), 1.15);
  EXPECT_FALSE(Fx::mods(list).has("shield"));

  // Speed stays between 0.4 and 1.5: -70 would give 0.3 and +80 would give 1.8. Without an amount
  // slow takes 30%.
  EXPECT_DOUBLE_EQ(Fx::speed_mult(one("slow", 3, -70)), 0.4);
  EXPECT_DOUBLE_EQ(Fx::speed_mult(one("speed_up", 3, 80)), 1.5);
  EXPECT_DOUBLE_EQ(Fx::speed_mult(one("slow", 3)), 0.7);
  // def_up works through the defence stat alone and leaves the damage multiplier at 1.
  EXPECT_DOUBLE_EQ(Fx::taken_mult(one("def_up", 3)), 1.0);
  EXPECT_DOUBLE_EQ(Fx::bonus(one("pill_gold", 3), "gold_pct"), 0.3);
}

TEST(EffectRulesStats, RegenLeavesCalmEffectsOutInCombat) {
  Fx::EffectList list = one("hp_regen", 5);
  list = Fx::add(list, "elixir_regen", 60);
  list = Fx::add(list, "food_tea", 60);
  EXPECT_DOUBLE_EQ(Fx::regen(list).hp_pct, 1.0);
  EXPECT_DOUBLE_EQ(Fx::regen(list).chi_pct, 1.0);
  // Half of the health regeneration and all of the chi come from effects that pause in combat.
  EXPECT_DOUBLE_EQ(Fx::regen(list, true).hp_pct, 0.5);
  EXPECT_DOUBLE_EQ(Fx::regen(list, true).chi_pct, 0.0);
}

TEST(EffectRulesControl, StopAndHold) {
  EXPECT_TRUE(Fx::stopped(one("sleep", 1)));
  EXPECT_TRUE(Fx::held(one("stun", 1)));
  // Root holds a target in place without stopping it; slow does neither.
  EXPECT_FALSE(Fx::stopped(one("root", 1)));
  EXPECT_TRUE(Fx::held(one("root", 1)));
  EXPECT_FALSE(Fx::held(one("slow", 1)));
}

TEST(EffectRulesDamage, ShieldSoakAndWaking) {
  struct Case {
    double shield, hit, through, left;  // left < 0: the shield is gone
  };
  // The shield pays first and the rest goes through: 80 - 50 = 30. An exact hit of 50 removes the
  // entry instead of leaving a shield of 0.
  for (const Case& c : std::vector<Case>{{50, 80, 30, -1}, {50, 20, 0, 30}, {50, 50, 0, -1}}) {
    SCOPED_TRACE(c.hit);
    const Fx::DamageResult r = Fx::on_damage(one("shield", 10, c.shield), c.hit);
    EXPECT_DOUBLE_EQ(r.amount, c.through);
    if (c.left < 0) {
      EXPECT_TRUE(r.list.empty());
    } else {
      ASSERT_EQ(r.list.size(), 1u);
      EXPECT_DOUBLE_EQ(r.list[0].value, c.left);
    }
  }
  Fx::EffectList asleep = one("sleep", 5);
  asleep = Fx::add(asleep, "shield", 10, 50);
  // The shield soaks the whole hit, yet the hit still wakes the sleeper.
  const Fx::DamageResult woke = Fx::on_damage(asleep, 10);
  EXPECT_DOUBLE_EQ(woke.amount, 0);
  ASSERT_EQ(woke.list.size(), 1u);
  EXPECT_EQ(woke.list[0].id, "shield");
  // A hit of 0 is no hit and wakes nobody.
  EXPECT_EQ(Fx::on_damage(asleep, 0).list, asleep);
}

TEST(EffectRulesPvp, DiminishingReturns) {
  Fx::DrRecord dr;
  struct Step {
    double at, lasts;
  };
  // Each repeat within the window is shortened: 2, then half, then a quarter, then nothing. By 30
  // the window has passed and the full time returns. The steps depend on each other through dr, so
  // their order matters.
  for (const Step& s : std::vector<Step>{{0, 2}, {5, 1}, {10, 0.5}, {14, 0}, {30, 2}}) {
    SCOPED_TRACE(s.at);
    const Fx::PvpDuration r = Fx::pvp_duration(dr, "stun", 2.0, s.at);
    EXPECT_DOUBLE_EQ(r.duration, s.lasts);
    dr = r.dr;
  }
  // The count starts again at 1, and the new window runs 15 seconds from 30.
  EXPECT_EQ(dr.at("stun").count, 1);
  EXPECT_DOUBLE_EQ(dr.at("stun").until, 45);
  // Categories count apart; effects without one pass untouched.
  EXPECT_DOUBLE_EQ(Fx::pvp_duration(dr, "root", 2.0, 31).duration, 2.0);
  const Fx::PvpDuration slow = Fx::pvp_duration(dr, "slow", 3.0, 31);
  EXPECT_DOUBLE_EQ(slow.duration, 3.0);
  // An effect without a category must not leave a trace in the record.
  EXPECT_EQ(slow.dr, dr);
}

TEST(EffectRulesPvp, ResistanceByRank) {
  struct Case {
    const char* id;
    const char* rank;
    double duration, lasts;
  };
  // Resistance depends on effect and rank together: a boss shrugs off stun entirely but keeps a
  // quarter of slow (4 becomes 1), and an elite keeps three quarters of it. Poison is not
  // shortened, and a rank without an entry resists nothing.
  for (const Case& c : std::vector<Case>{{"stun", "boss", 2, 0},
                                         {"sleep", "guardian", 4, 1},
                                         {"root", "elite", 4, 2},
                                         {"slow", "boss", 4, 1},
                                         {"slow", "elite", 4, 3},
                                         {"poison", "boss", 6, 6},
                                         {"stun", "wolf", 2, 2}}) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.rank);
    EXPECT_DOUBLE_EQ(Fx::resisted(c.id, c.duration, c.rank), c.lasts);
  }
}

TEST(EffectRulesSave, RoundTripKeepsLastingEffects) {
  Fx::EffectList list = Fx::add({}, "pill_exp_supreme", 5000, 0, 3, 1);
  list = Fx::add(list, "stun", 2);
  list = Fx::add(list, "food_tea", 900, 1.5);
  list = Fx::add(list, "elixir_def", 1200);
  const List saved = Fx::to_save(list);
  // The stun is left out, since short control effects are not saved.
  ASSERT_EQ(saved.size(), 3u);
  // The source is not stored, so a loaded effect has lost who caused it.
  EXPECT_FALSE(saved[0].dict().has("source"));

  // Through the stored text and back, the lasting effects come back as they were.
  const std::optional<Value> stored = json::parse(json::dump(Value(saved)));
  ASSERT_TRUE(stored.has_value());
  const Fx::EffectList back = Fx::from_save(*stored);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].tier, 1);
  EXPECT_EQ(Fx::to_save(back), saved);
}

TEST(EffectRulesSave, BadRecordsLoadClamped) {
  // Just two records survive. The others are a stun, which is not a lasting effect, a time of 0, a
  // bare text, an id that is not text, and times that are not numbers.
  const Value raw = List{
      Dict{{"id", "stun"}, {"left", 5.0}},
      Dict{{"id", "pill_loot"}, {"left", 0.0}},
      Dict{{"id", "pill_gold"}, {"left", 9000.0}},
      Value("pill_exp"),
      Dict{{"id", 12}, {"left", 10.0}},
      Dict{{"id", "elixir_atk"}, {"left", "lots"}},
      Dict{{"id", "elixir_def"}, {"left", 1e300}, {"value", -5.0}, {"tier", 99}},
      Dict{{"id", "food_bun"}, {"left", List{}}, {"value", Dict{}}},
  };
  const Fx::EffectList back = Fx::from_save(raw);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].id, "pill_gold");
  // Loading applies the two-hour limit at once, unlike a first dose through add.
  EXPECT_DOUBLE_EQ(back[0].left, 7200);
  EXPECT_EQ(back[1].id, "elixir_def");
  // A huge time is cut the same way, a negative amount becomes 0 and the tier stops at 9.
  EXPECT_DOUBLE_EQ(back[1].left, 7200);
  EXPECT_DOUBLE_EQ(back[1].value, 0);
  EXPECT_EQ(back[1].tier, 9);

  EXPECT_TRUE(Fx::from_save(Value("junk")).empty());
  EXPECT_TRUE(Fx::from_save(Value()).empty());

  // Only the first 24 items are read.
  List many(24, Value(Dict{{"id", "stun"}, {"left", 1.0}}));
  // Dropped records still use up the 24 places, so this valid one in 25th place is not reached.
  many.push_back(Dict{{"id", "pill_loot"}, {"left", 100.0}});
  EXPECT_TRUE(Fx::from_save(Value(many)).empty());
}

}  // namespace
}  // namespace zerav
