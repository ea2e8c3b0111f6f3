// Daily missions and the seven-day check-in cycle.
#include "shared/missions.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

// Checks daily missions as steps from one state record to the next. roll opens a day, advance
// counts events towards goals, and claim and check_in answer a Claim with the reward and the state
// to go on with. A day has to be rolled before a check-in opens, because a new state has none. The
// check-in day and count sit in the same record but outlive the daily reset.
Dict rolled(std::string_view day) {
  return Missions::roll(Missions::new_state(), day);
}

TEST(MissionsTest, RollClearsTheDayButKeepsTheCheckIn) {
  Dict s = rolled("2026-12-30");
  // The event is called "wolf" and the mission it feeds "wolves"; ten events reach the goal, so
  // the claim below is accepted.
  s = Missions::advance(s, "wolf", 10);
  s = Missions::claim(s, "wolves").state;
  // Sets the fields as a third check-in today would leave them; a check-in day equal to the
  // current day closes the calendar.
  s.set("checkin_day", "2026-12-30");
  s.set("checkin_count", 3);
  EXPECT_FALSE(Missions::can_check_in(s));

  // Rolling to the same day changes nothing, so it can be repeated without losing progress.
  EXPECT_EQ(Missions::roll(s, "2026-12-30"), s);
  const Dict next = Missions::roll(s, "2026-12-31");
  EXPECT_EQ(next.get_text("day"), "2026-12-31");
  EXPECT_TRUE(next.get_dict("progress").empty());
  EXPECT_TRUE(next.get_list("claimed").empty());
  EXPECT_EQ(next.get_text("checkin_day"), "2026-12-30");
  EXPECT_EQ(next.get_int("checkin_count"), 3);
  EXPECT_TRUE(Missions::can_check_in(next));
  EXPECT_EQ(Missions::checkin_index(next), 3);  // day 4
}

TEST(MissionsTest, AdvanceStopsAtTheGoalAndClaimsPayOnce) {
  const Dict s = rolled("2026-12-30");
  // Fifteen kills are stored as 10, the goal.
  const Dict a = Missions::advance(s, "wolf", 15);
  EXPECT_EQ(a.get_dict("progress").get_int("wolves"), 10);
  EXPECT_EQ(Missions::advance(a, "wolf"), a);
  // An event no mission counts and a negative amount both leave the state equal, so progress never
  // runs backwards here.
  EXPECT_EQ(Missions::advance(s, "nothing_uses_this"), s);
  EXPECT_EQ(Missions::advance(s, "wolf", -3), s);
  EXPECT_EQ(Missions::pending(a), 2);  // the mission and the open check-in

  const Missions::Claim first = Missions::claim(a, "wolves");
  EXPECT_EQ(first.reward, (Dict{{"crystals", 10}, {"potion_hp", 3}}));
  EXPECT_EQ(first.state.get_list("claimed"), (List{"wolves"}));
  const Missions::Claim second = Missions::claim(first.state, "wolves");
  // A refusal is an empty reward with the state unchanged, so a caller can store the returned
  // state in either case.
  EXPECT_TRUE(second.reward.empty());
  EXPECT_EQ(second.state, first.state);

  for (std::string_view id : {"golem", "nope"}) {  // unfinished, unknown
    const Missions::Claim refused = Missions::claim(a, id);
    EXPECT_TRUE(refused.reward.empty()) << id;
    EXPECT_EQ(refused.state, a) << id;
  }
}

TEST(MissionsTest, FreshRecordHasNoCheckInOpen) {
  const Dict s = Missions::new_state();
  EXPECT_FALSE(Missions::can_check_in(s));
  // While no check-in is open the index names the last one taken, count - 1 within seven days.
  // With a count of 0 that wraps from -1 to 6.
  EXPECT_EQ(Missions::checkin_index(s), 6);
  EXPECT_EQ(Missions::pending(s), 0);
  const Missions::Claim refused = Missions::check_in(s);
  EXPECT_TRUE(refused.reward.empty());
  EXPECT_EQ(refused.state, s);
}

// Eight days in a row, then a missed day: the calendar runs 1..7, starts over at day 1 and a
// missed day never skips a reward.
TEST(MissionsTest, CheckInCycle) {
  const char* days[] = {"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05",
                        "2026-12-06", "2026-12-07", "2026-12-08", "2026-12-20"};
  // An open check-in has index count mod 7: the eighth has count 7 and gives 0, and the ninth
  // gives 1 despite the gap of days before it.
  const int expected_index[] = {0, 1, 2, 3, 4, 5, 6, 0, 1};
  Dict s = Missions::new_state();
  for (size_t i = 0; i < std::size(days); ++i) {
    s = Missions::roll(s, days[i]);
    ASSERT_TRUE(Missions::can_check_in(s)) << days[i];
    EXPECT_EQ(Missions::checkin_index(s), expected_index[i]) << days[i];
    const Missions::Claim c = Missions::check_in(s);
    EXPECT_EQ(c.reward, Missions::reward_record(Missions::CHECKIN[expected_index[i]])) << days[i];
    // The count lives in the returned state; without carrying it on, every day would offer the
    // first reward.
    s = c.state;
    // The count itself runs on to 9; only the index wraps at seven.
    EXPECT_EQ(s.get_int("checkin_count"), static_cast<int64_t>(i + 1));
    EXPECT_EQ(s.get_text("checkin_day"), days[i]);
    // Once taken, the index names the day taken today and a second check-in is refused.
    EXPECT_EQ(Missions::checkin_index(s), expected_index[i]) << days[i];
    EXPECT_FALSE(Missions::can_check_in(s));
    EXPECT_TRUE(Missions::check_in(s).reward.empty());
  }
}

TEST(MissionsTest, Describe) {
  // A piece is named without a number, while other rewards show their amount and take singular or
  // plural by it.
  EXPECT_EQ(Missions::describe(Missions::reward_record(Missions::CHECKIN[6])),
            "Pieza épica, 1 Elixir de Defensa");
  EXPECT_EQ(Missions::describe(Dict{{"crystals", 10}, {"potion_hp", 3}}),
            "10 Cristal Zerav, 3 Pociones de vida");
  // Rarity 5 still gets a name, the same one as in the day 7 reward.
  EXPECT_EQ(Missions::describe(Dict{{"item_rarity", 5}}), "Pieza épica");
  EXPECT_EQ(Missions::describe(Dict{}), "");
  EXPECT_EQ(Missions::find("herbs").get_text("title"), "Encargo de Lin Yue: Hierbas Espirituales");
  EXPECT_TRUE(Missions::find("nope").empty());
}

TEST(MissionsTest, Sanitize) {
  const Dict raw{{"day", "2026-12-30"},
                 {"progress", Dict{{"wolves", 50}, {"not_a_mission", 3}, {"miner", -2}}},
                 {"claimed", List{"herbs", "wolves", "herbs", "nope", 7}},
                 {"checkin_count", -4}};
  const Dict s = Missions::sanitize(raw);
  // Progress is held between 0 and the goal, so 50 becomes 10 and -2 becomes 0, and unknown
  // missions are dropped.
  EXPECT_EQ(s.get_dict("progress"), (Dict{{"wolves", 10}, {"miner", 0}}));
  // Repeats, unknown ids and the number are gone, and the stored order is not kept: "herbs" came
  // first. It stays claimed even without progress.
  EXPECT_EQ(s.get_list("claimed"), (List{"wolves", "herbs"}));
  EXPECT_EQ(s.get_int("checkin_count"), 0);
  EXPECT_EQ(s.get_text("day"), "2026-12-30");
  EXPECT_EQ(s.get_text("checkin_day"), "");

  for (const Value& junk : {Value{}, Value{5}, Value{"x"}, Value{List{1, 2}}}) {
    EXPECT_EQ(Missions::sanitize(junk), Missions::new_state()) << junk.debug_string();
  }
  // A field of the wrong type is replaced on its own instead of spoiling the record, and a numeric
  // day is kept as text.
  const Dict odd =
      Missions::sanitize(Dict{{"progress", 5}, {"claimed", "wolves"}, {"day", 20261230}});
  EXPECT_TRUE(odd.get_dict("progress").empty());
  EXPECT_TRUE(odd.get_list("claimed").empty());
  EXPECT_EQ(odd.get_text("day"), "20261230");
}

}  // namespace
}  // namespace zerav
