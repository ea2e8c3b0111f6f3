/*
 * Checks the arena's rules with fixed numbers, from places in the rings and pairing to pay and the
 * weekly season. Records travel as Dict values and settle returns the changed one, so a run of
 * fights must feed each result into the next call. The later tests cover a record's life through
 * new_record, settle, ranking and close_season, then sanitize for standings read from JSON.
 */
#include "shared/arena_rules.hpp"

#include <gtest/gtest.h>

#include "engine/core/json.hpp"

namespace zerav {
namespace {

TEST(ArenaRules, RingsAndKeepingInside) {
  EXPECT_EQ(ArenaRules::center(0), glm::vec3(786, 0, 26));
  EXPECT_EQ(ArenaRules::center(3), glm::vec3(814, 0, -26));
  EXPECT_EQ(ArenaRules::entry_point(1, 1), glm::vec3(815.2f, 0, 26));
  EXPECT_TRUE(ArenaRules::inside(0, {794, 5, 26}));
  // The point is 20 from the centre at x 786 and comes back to 7.5 from it, at 793.5, while its
  // height stays 3.
  const glm::vec3 back = ArenaRules::keep_inside(0, {806, 3, 26});
  EXPECT_NEAR(back.x, 793.5f, 1e-4);
  EXPECT_EQ(back.y, 3.0f);
}

TEST(ArenaRules, RatingSteps) {
  struct Case {
    int64_t a, b;
    const char* outcome;
    int64_t a2, b2;
  };
  // The figures fit the Elo formula with 32 points at stake: equal ratings move by 16, and beating
  // someone 200 above moves both by 24. A loser at 0 stays there while the winner still gains 16.
  // At 10 against 800 the loss of about 0.3 rounds to nothing.
  const Case cases[] = {{1000, 1000, "win", 1016, 984},  {1200, 1000, "win", 1208, 992},
                        {1000, 1200, "win", 1024, 1176}, {1000, 1200, "draw", 1008, 1192},
                        {0, 0, "loss", 0, 16},           {10, 800, "loss", 10, 800}};
  for (const Case& c : cases) {
    EXPECT_EQ(ArenaRules::rate(c.a, c.b, c.outcome), (std::array<int64_t, 2>{c.a2, c.b2}))
        << c.a << " " << c.b << " " << c.outcome;
  }
  // Shares of the maximum are compared: 0.5 against 0.5005 is close enough to draw, and 60 of 100
  // beats 10 of 20.
  EXPECT_EQ(ArenaRules::timeout_outcome(50, 100, 50.05, 100), "draw");
  EXPECT_EQ(ArenaRules::timeout_outcome(60, 100, 10, 20), "win");
  EXPECT_EQ(ArenaRules::timeout_outcome(0.2, 0, 0.5, 0.5), "loss") << "maxima below 1 count as 1";
}

TEST(ArenaRules, MatchmakingWindows) {
  EXPECT_EQ(ArenaRules::window(0), 100);
  EXPECT_EQ(ArenaRules::window(10), 300);
  EXPECT_EQ(ArenaRules::window(35), 800);
  EXPECT_EQ(ArenaRules::window(1e12), 800);

  // The last field is the time of joining, so at 10 the waits are 2 and 1 seconds, and each second
  // widens the window by 20. The gap of 150 has to fit both windows, which it does at 13.
  const std::vector<ArenaRules::QueueEntry> close = {{"a", 1000, 8}, {"b", 1150, 9}};
  EXPECT_TRUE(ArenaRules::pair(close, 10).empty()) << "windows 140 and 120";
  EXPECT_EQ(ArenaRules::pair(close, 13).size(), 1u) << "windows 200 and 180";

  const std::vector<ArenaRules::QueueEntry> three = {
      {"a", 1000, 0}, {"b", 1300, 0}, {"c", 1050, 0}};
  // With no wait each window is 100: a and c are 50 apart, while b is at least 250 from both and
  // stays unpaired.
  const auto pairs = ArenaRules::pair(three, 0);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first.as_text(), "a");
  EXPECT_EQ(pairs[0].second.as_text(), "c");
}

TEST(ArenaRules, QueueTestsInOrder) {
  struct Case {
    Dict facts;
    bool any_level;
    const char* error;
  };
  // The first four rows break two rules at once, so the message shows which test comes first:
  // fighting, queued, dead, level, then busy. Missing facts count as a level below 10.
  const Case cases[] = {
      {Dict{{"fighting", true}, {"queued", true}}, false, "Ya estás peleando en la arena"},
      {Dict{{"queued", true}, {"dead", true}}, false, "Ya estás buscando rival"},
      {Dict{{"dead", true}, {"level", 5}}, false, "Primero volvé a la vida"},
      {Dict{{"level", 5}, {"busy", true}}, false, "La arena se abre en el nivel 10"},
      {Dict{{"level", 5}}, true, ""},
      {Dict{{"level", 30}, {"busy", true}}, false,
       "Ahora no: terminá lo que estás haciendo (sala, viaje o jefe)"},
      {Dict{{"level", 30}, {"in_pvp", true}}, false,
       "Acabás de pelear contra un jugador: esperá unos segundos"},
      {Dict{}, false, "La arena se abre en el nivel 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(ArenaRules::queue_error(c.facts, c.any_level), c.error);
}

TEST(ArenaRules, WeeksDaysAndGold) {
  // Unix time 0 is a Thursday, so four days later is a Monday, and the week number turns at its
  // midnight in UTC.
  EXPECT_EQ(ArenaRules::week_of(4 * 86400 - 1), 0);
  EXPECT_EQ(ArenaRules::week_of(4 * 86400), 1);
  Dict rec = ArenaRules::new_record("Kai", 1);
  int64_t gold = 0;
  for (int i = 0; i < 6; ++i) {
    const ArenaRules::Settled s =
        ArenaRules::settle(rec, i % 2 ? "loss" : "win", 1000, "2027-01-04");
    // The record carries the day's count of fights; without this line the sixth would be paid like
    // the first.
    rec = s.record;
    gold += s.gold;
    if (i == 5) {
      EXPECT_EQ(s.gold, 0) << "the sixth fight of a day pays nothing";
    }
  }
  EXPECT_EQ(gold, 3 * 60 + 2 * 20);
  EXPECT_EQ(ArenaRules::settle(rec, "draw", 1000, "2027-01-05").gold, 20);
  EXPECT_EQ(rec.get_int("wins"), 3);
  EXPECT_EQ(rec.get_int("losses"), 3);
}

TEST(ArenaRules, RankingPrizesAndTheSeasonTurn) {
  Dict recs;
  auto add = [&](const char* key, int64_t rating, int64_t wins, int64_t week) {
    Dict r = ArenaRules::new_record(key, week);
    r.set("rating", rating);
    r.set("wins", wins);
    recs.set(key, r);
  };
  add("b", 1101, 2, 5);
  add("a", 1101, 2, 5);
  add("c", 1200, 1, 5);
  add("idle", 1500, 0, 5);
  add("old", 1600, 9, 4);
  // a and b tie on rating and wins, so the key decides, not the order of adding. idle has no wins
  // and old belongs to week 4, so neither ranks despite the higher ratings.
  const List rows = ArenaRules::ranking(recs, 5);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].dict().get_text("key"), "c");
  EXPECT_EQ(rows[1].dict().get_text("key"), "a");
  EXPECT_EQ(rows[2].dict().get_text("key"), "b");
  EXPECT_EQ(ArenaRules::season_prize(0), 1000);
  EXPECT_EQ(ArenaRules::season_prize(19), 100);
  EXPECT_EQ(ArenaRules::season_prize(20), 0);

  const ArenaRules::Season s = ArenaRules::close_season(recs, 5, 6);
  EXPECT_EQ(s.prizes, (Dict{{"c", 1000}, {"a", 600}, {"b", 300}}));
  // Half the distance to 1000 is kept, with its fraction dropped: 101 above leaves 50, hence 1050,
  // and the 899 further down is 101 below and ends at 950.
  EXPECT_EQ(s.records.get_dict("a").get_int("rating"), 1050);
  EXPECT_EQ(s.records.get_dict("a").get_int("wins"), 0);
  EXPECT_EQ(s.records.get_dict("old").get_int("week"), 6);
  Dict low = ArenaRules::new_record("x", 5);
  low.set("rating", 899);
  EXPECT_EQ(
      ArenaRules::close_season(Dict{{"x", low}}, 5, 6).records.get_dict("x").get_int("rating"),
      950);
}

TEST(ArenaRules, SanitizeStandings) {
  // Keys are measured in characters: 80 "ñ" (160 bytes) stay, 129 characters do not.
  std::string wide_key;
  for (int i = 0; i < 80; ++i) wide_key += "ñ";
  const std::string long_key = std::string(128, 'k') + "ñ";
  const auto raw = json::parse(R"({"week": 7, "records": {
      "a": {"name": "Kai", "rating": 12000, "wins": -3, "day": "2027-01-04-extra"},
      ")" + long_key + R"(": {"name": "Long"},
      ")" + wide_key + R"(": {"name": "Ñandú"},
      "b": 5},
    "prizes": {"a": 5000, "b": 0}})");
  ASSERT_TRUE(raw);
  const Dict s = ArenaRules::sanitize(*raw, 3);
  EXPECT_EQ(s.get_int("week"), 7);
  EXPECT_EQ(s.get_dict("records").keys(), (std::vector<std::string>{"a", wide_key}));
  const Dict a = s.get_dict("records").get_dict("a");
  EXPECT_EQ(a.get_int("rating"), 10000);
  EXPECT_EQ(a.get_int("wins"), 0);
  // This record names no week, so it takes the 7 of the standings around it, not the 3 passed in.
  EXPECT_EQ(a.get_int("week"), 7);
  EXPECT_EQ(a.get_text("day"), "2027-01-04");
  EXPECT_EQ(s.get_dict("prizes"), (Dict{{"a", 1000}}));
  // Clean standings must come back unchanged, so cleaning them again on a later load alters
  // nothing.
  EXPECT_EQ(ArenaRules::sanitize(Value(s), 3), s);
}

}  // namespace
}  // namespace zerav
