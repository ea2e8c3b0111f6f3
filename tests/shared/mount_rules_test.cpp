/*
 * Plays the mount rules through a plain Dict record that every call takes and returns, so a test
 * carries the state along as `s = Mr::tick(s, dt)` and can compare whole records with ==. The
 * usual path is grant, summon, ticks until `mounted`, then dismount, which starts a cooldown that
 * further ticks run down. Two seconds counters, `summon_left` and `cooldown`, hold the progress.
 * Saving keeps just the owned list and the active mount, and sanitize rebuilds a full record from
 * whatever was stored.
 */
#include "shared/mount_rules.hpp"

#include "engine/core/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zerav {
namespace {

namespace Mr = MountRules;

// Grants the ids in order. The first valid one becomes the active mount; ids that are unknown or
// already owned change nothing.
Dict owning(std::initializer_list<const char*> ids) {
  Dict s = Mr::new_state();
  for (const char* id : ids) s = Mr::grant(s, id);
  return s;
}

TEST(MountRulesTimers, SummonTicksToMounted) {
  Dict s = Mr::summon(owning({"jade_crane"}));
  const double expect[] = {0.6, 0.2};
  // A summon takes 1 s: 1.0 - 0.4 = 0.6, then 0.2. The third tick overshoots by 0.2 and must stop
  // at exactly 0, not go negative.
  for (double left : expect) {
    s = Mr::tick(s, 0.4);
    EXPECT_NEAR(s.get_float("summon_left"), left, 1e-9);
    EXPECT_FALSE(s.get_bool("mounted"));
  }
  s = Mr::tick(s, 0.4);
  EXPECT_TRUE(s.get_bool("mounted"));
  EXPECT_DOUBLE_EQ(s.get_float("summon_left"), 0.0);
  EXPECT_EQ(Mr::shown(s), "jade_crane");
  EXPECT_EQ(Mr::summon_problem(s), "Ya estás invocando tu montura");

  // Getting off starts the cooldown, which ticks down and then allows a new summon.
  s = Mr::dismount(s);
  EXPECT_DOUBLE_EQ(s.get_float("cooldown"), 3.0);
  EXPECT_EQ(Mr::shown(s), "");
  // A refused summon returns the record unchanged.
  EXPECT_EQ(Mr::summon(s), s);
  s = Mr::tick(s, 0.9);
  // The wait is shown rounded up: 3.0 - 0.9 = 2.1 reads as 3 s, and 1.1 reads as 2 s.
  EXPECT_EQ(Mr::summon_problem(s), "Esperá 3 s para volver a montar");
  s = Mr::tick(s, 1.0);
  EXPECT_EQ(Mr::summon_problem(s), "Esperá 2 s para volver a montar");
  s = Mr::tick(s, 5.0);
  EXPECT_DOUBLE_EQ(s.get_float("cooldown"), 0.0);
  EXPECT_EQ(Mr::summon_problem(s), "");
  // A negative step must not give time back.
  EXPECT_EQ(Mr::tick(s, -4.0), s);
}

// Steps such as 1/60 have no exact binary form, so sixty of them need not sum to 1. A tiny rest
// must count as zero, or the summon would end a tick late and the rounded-up wait would still read
// 1 s.
TEST(MountRulesTimers, EndOnTheTickTheyRunOutAtEveryRate) {
  for (int hz : {60, 20, 10}) {
    const double step = 1.0 / hz;
    // A summon of 1 s ends mounted on tick `hz`, not one later.
    Dict s = Mr::summon(owning({"mist_wolf_mount"}));
    for (int i = 1; i < hz; ++i) s = Mr::tick(s, step);
    EXPECT_FALSE(s.get_bool("mounted")) << hz << " Hz";
    s = Mr::tick(s, step);
    EXPECT_TRUE(s.get_bool("mounted")) << hz << " Hz";
    EXPECT_EQ(s.get_float("summon_left"), 0.0);
    // The 3 s wait after getting off is over after 3 s of ticks, with no "1 s" left showing.
    s = Mr::dismount(s);
    for (int i = 1; i < 3 * hz; ++i) s = Mr::tick(s, step);
    EXPECT_EQ(Mr::summon_problem(s), "Esperá 1 s para volver a montar") << hz << " Hz";
    s = Mr::tick(s, step);
    EXPECT_EQ(s.get_float("cooldown"), 0.0) << hz << " Hz";
    EXPECT_EQ(Mr::summon_problem(s), "") << hz << " Hz";
  }
}

TEST(MountRulesTimers, ProblemsAndCancelledSummons) {
  EXPECT_EQ(Mr::summon_problem(Mr::new_state()), "Todavía no tenés montura");
  EXPECT_EQ(Mr::summon(Mr::new_state()), Mr::new_state());
  Dict s = owning({"jade_crane"});
  s.set("cooldown", 3.0);
  EXPECT_EQ(Mr::summon_problem(s), "Esperá 3 s para volver a montar");
  // A summon cancelled before the rider sits leaves no cooldown.
  const Dict summoning = Mr::summon(owning({"jade_crane"}));
  EXPECT_EQ(Mr::summon_problem(summoning), "Ya estás invocando tu montura");
  const Dict off = Mr::dismount(summoning);
  EXPECT_DOUBLE_EQ(off.get_float("cooldown"), 0.0);
  EXPECT_DOUBLE_EQ(off.get_float("summon_left"), 0.0);
  EXPECT_EQ(Mr::dismount(off), off);
}

TEST(MountRulesSpeed, MountedFloor) {
  // A single tick of 1 s completes the summon.
  Dict riding = Mr::tick(Mr::summon(owning({"bronze_tiger"})), 1.0);
  // Riding raises the multiplier to at least 1.6 and leaves a higher one alone; on foot even 0.7
  // passes through.
  EXPECT_DOUBLE_EQ(Mr::speed(riding, 1.2), 1.6);
  EXPECT_DOUBLE_EQ(Mr::speed(riding, 1.8), 1.8);
  EXPECT_DOUBLE_EQ(Mr::speed(owning({"bronze_tiger"}), 0.7), 0.7);
}

TEST(MountRulesOwned, GrantChooseAndSave) {
  Dict s = owning({"mist_wolf_mount", "jade_crane", "jade_crane", "dragon"});
  EXPECT_EQ(s.get_list("owned"), (List{"mist_wolf_mount", "jade_crane"}));
  EXPECT_EQ(s.get_text("active"), "mist_wolf_mount");
  EXPECT_EQ(Mr::choose(s, "bronze_tiger"), s);

  const Dict riding = Mr::tick(Mr::summon(s), 1.0);
  // Changing mounts while riding also gets the rider off, with the usual cooldown.
  const Dict switched = Mr::choose(riding, "jade_crane");
  EXPECT_EQ(switched.get_text("active"), "jade_crane");
  EXPECT_FALSE(switched.get_bool("mounted"));
  EXPECT_DOUBLE_EQ(switched.get_float("cooldown"), 3.0);

  // The saved form keeps what is owned and chosen; loading it starts on foot.
  const Dict saved = Mr::to_save(switched);
  EXPECT_EQ(saved,
            (Dict{{"owned", List{"mist_wolf_mount", "jade_crane"}}, {"active", "jade_crane"}}));
  // Goes through JSON text, so the record must survive dump and parse as well as sanitize.
  const std::optional<Value> stored = json::parse(json::dump(Value(saved)));
  ASSERT_TRUE(stored.has_value());
  const Dict back = Mr::sanitize(*stored);
  EXPECT_EQ(Mr::to_save(back), saved);
  EXPECT_FALSE(back.get_bool("mounted"));
  EXPECT_DOUBLE_EQ(back.get_float("cooldown"), 0.0);
}

// An active mount that is not owned gives way to the first owned one. Entries that are no text are
// skipped, and stored timers and the mounted flag are ignored.
TEST(MountRulesSanitize, BadRecords) {
  EXPECT_EQ(Mr::sanitize(Dict{{"owned", List{"jade_crane", "dragon", "jade_crane"}},
                              {"active", "bronze_tiger"}}),
            owning({"jade_crane"}));
  const Dict odd = Mr::sanitize(Dict{{"owned", List{7, Dict{}, "bronze_tiger"}},
                                     {"active", 3},
                                     {"mounted", true},
                                     {"summon_left", 0.5},
                                     {"cooldown", -9.0}});
  EXPECT_EQ(odd, owning({"bronze_tiger"}));
  for (const Value& junk : {Value(), Value("x"), Value(Dict{{"owned", "jade_crane"}})}) {
    EXPECT_EQ(Mr::sanitize(junk), Mr::new_state());
  }
  EXPECT_EQ(Mr::find("jade_crane")->source, "Cofres de jefe de campo");
}

}  // namespace
}  // namespace zerav
