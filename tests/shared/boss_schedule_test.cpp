#include "shared/boss_schedule.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/clock.hpp"

namespace zerav {
namespace {

namespace S = BossSchedule;

// 2027-01-02 is a Saturday.
int64_t saturday(int h, int m, int s) {
  return clock::unix_from_utc(2027, 1, 2, h, m, s);
}

TEST(BossSchedule, CountdownToSaturdayNine) {
  EXPECT_EQ(S::seconds_to_world(saturday(20, 59, 59)), 1);
  EXPECT_EQ(S::seconds_to_world(saturday(21, 0, 0)), 0);
  EXPECT_EQ(S::seconds_to_world(saturday(21, 0, 1)), 604799);
  EXPECT_EQ(S::seconds_to_world(clock::unix_from_utc(2027, 1, 3)), 594000);  // Sunday 00:00
  EXPECT_EQ(S::seconds_to_world(saturday(20, 30, 0)), 1800);
  // Far past and future times stay in range.
  EXPECT_EQ(S::seconds_to_world(clock::unix_from_utc(1969, 12, 27, 21, 0, 0)), 0);
  const int64_t later = S::seconds_to_world(saturday(21, 0, 0) + 52 * S::WEEK + 5);
  EXPECT_EQ(later, 604795);
  const int64_t now = S::seconds_to_world(S::local_now());
  EXPECT_GE(now, 0);
  EXPECT_LT(now, S::WEEK);
}

TEST(BossSchedule, WarningsAndArrival) {
  struct Case {
    int64_t before, now;
    std::vector<int64_t> crossed;
    bool arrived;
  };
  const Case cases[] = {
      {1801, 1800, {1800}, false}, {1800, 1799, {}, false}, {700, 50, {600, 60}, false},
      {30, 604790, {}, true},      {5, 0, {}, true},        {1, 604799, {}, true},
      {0, 604799, {}, false},      {10, 9, {}, false},      {2000, 0, {1800, 600, 60}, true},
      {61, 60, {60}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S::warnings_crossed(c.before, c.now), c.crossed) << c.before << " " << c.now;
    EXPECT_EQ(S::world_arrived(c.before, c.now), c.arrived) << c.before << " " << c.now;
  }
}

TEST(BossSchedule, WarningsFollowAnInjectedClockOnce) {
  // A HUD polling once a second from 31 minutes before: each mark is raised exactly once.
  std::vector<int64_t> raised;
  int64_t before = S::seconds_to_world(saturday(20, 29, 0));
  for (int64_t t = saturday(20, 29, 1); t <= saturday(21, 0, 5); ++t) {
    const int64_t now = S::seconds_to_world(t);
    for (int64_t mark : S::warnings_crossed(before, now)) raised.push_back(mark);
    before = now;
  }
  EXPECT_EQ(raised, (std::vector<int64_t>{1800, 600, 60}));
}

TEST(BossSchedule, HudWatchRaisesEachMarkOnceAndNothingAtStart) {
  // Started 10 s before the boss: the first reading raises nothing, even past every mark.
  S::WatchStep w = S::watch({}, S::seconds_to_world(saturday(20, 59, 50)));
  EXPECT_TRUE(w.alerts.empty());
  w = S::watch(w.watch, S::seconds_to_world(saturday(21, 0, 0)));
  EXPECT_TRUE(w.alerts.empty());
  // A HUD that slept through two marks raises both at its next reading, in order.
  w = S::watch({}, 1900);
  w = S::watch(w.watch, 59);
  EXPECT_EQ(w.alerts, (std::vector<std::string>{"Jefe Mundial en 30 min", "Jefe Mundial en 10 min",
                                                "Jefe Mundial en 1 min"}));
  EXPECT_EQ(S::watch(w.watch, 58).alerts, std::vector<std::string>{});
}

TEST(BossSchedule, FieldRotation) {
  EXPECT_EQ(S::field_id(0), "ironclad_demon_general");
  EXPECT_EQ(S::field_id(7), "ironclad_demon_general");
  EXPECT_EQ(S::field_id(-7), "ironclad_demon_general");
  EXPECT_EQ(S::field_id(-1), "ancient_stone_golem_guardian");
  EXPECT_EQ(S::field_pick(50, 0, Dict{{"crystal_behemoth", 5}}), "");
  EXPECT_EQ(S::field_pick(50, 0, Dict{}), "");
  Dict levels;
  int level = 10;
  for (std::string_view id : S::FIELD_ROTATION) {
    levels.set(id, level);
    level += 10;
  }
  EXPECT_EQ(S::field_pick(45, 0, levels), "thunderous_oni_monk");
  EXPECT_EQ(S::field_pick(45, 1, levels), "bloodmoon_wolf_lord");
  EXPECT_EQ(S::field_pick(45, 2, levels), "colossal_jade_tortoise_spirit");
  EXPECT_EQ(S::field_pick(45, 3, levels), "thunderous_oni_monk");
  EXPECT_EQ(S::field_pick(45, -1, levels), "colossal_jade_tortoise_spirit");
  for (int64_t cursor : {0, 1, 5})
    EXPECT_EQ(S::field_pick(5, cursor, levels), "ironclad_demon_general");
}

TEST(BossSchedule, RoomRespawn) {
  EXPECT_DOUBLE_EQ(S::room_respawn(Dict{}), 1800.0);
  EXPECT_DOUBLE_EQ(S::room_respawn(Dict{{"encounter_type", "instance_boss"}}), 1800.0);
  EXPECT_DOUBLE_EQ(S::room_respawn(Dict{{"encounter_type", "raid_boss"}}), 2700.0);
  EXPECT_DOUBLE_EQ(S::room_respawn(Dict{{"encounter_type", "world_boss"}}), 1800.0);
}

TEST(BossSchedule, ClientCountsDownOnTheServersClock) {
  // The server keeps Tokyo time (UTC+9); at this instant it is 20:59:59 on Saturday there.
  const int64_t utc = clock::unix_from_utc(2027, 1, 2, 11, 59, 59);
  const int64_t server_clock = 20 * 3600 + 59 * 60 + 59;
  S::ServerClock c = S::follow_server({}, Value(server_clock), utc);
  ASSERT_TRUE(c.offset.has_value());
  EXPECT_EQ(*c.offset, 9 * 3600);
  EXPECT_EQ(S::seconds_to_world(c, utc), 1);
  EXPECT_EQ(S::seconds_to_world(c, utc + 1), 0);
  // A client in Buenos Aires (UTC-3) on its own clock would name an instant 12 hours later.
  EXPECT_EQ(S::seconds_to_world(utc - 3 * 3600), 12 * 3600 + 1);
  // Both peers name the same instant: the server's own rule on its local clock.
  EXPECT_EQ(S::seconds_to_world(utc + 9 * 3600), S::seconds_to_world(c, utc));

  // West of Greenwich, and across the server's midnight.
  const int64_t la = clock::unix_from_utc(2027, 1, 3, 5, 0, 0);  // Saturday 21:00 at UTC-8
  const S::ServerClock west = S::follow_server({}, Value(21 * 3600.0), la);
  EXPECT_EQ(*west.offset, -8 * 3600);
  EXPECT_EQ(S::seconds_to_world(west, la), 0);
  const S::ServerClock east =
      S::follow_server({}, Value(30.0), clock::unix_from_utc(2027, 1, 2, 11, 0, 30));
  EXPECT_EQ(*east.offset, 13 * 3600);  // Tonga
}

TEST(BossSchedule, ServerClockIgnoresJitterAndBadReadings) {
  const int64_t utc = clock::unix_from_utc(2027, 1, 2, 11, 0, 0);
  const S::ServerClock c = S::follow_server({}, Value(20 * 3600), utc);
  // One second of latency later the kept offset stays, so the countdown never steps back.
  EXPECT_EQ(S::follow_server(c, Value(20 * 3600 - 1), utc).offset, c.offset);
  EXPECT_EQ(S::follow_server(c, Value(20 * 3600 + 2), utc).offset, c.offset);
  // A real change (the server moved its clock) is taken.
  EXPECT_EQ(*S::follow_server(c, Value(20 * 3600 + 60), utc).offset, 9 * 3600 + 60);
  for (const Value& bad : {Value("20:00"), Value(-1), Value(86400), Value(),
                           Value(std::numeric_limits<double>::quiet_NaN())}) {
    EXPECT_EQ(S::follow_server(c, bad, utc).offset, c.offset) << bad.debug_string();
    EXPECT_FALSE(S::follow_server({}, bad, utc).offset.has_value()) << bad.debug_string();
  }
  // Before any reading the client uses its own local clock.
  EXPECT_EQ(S::server_local({}, utc), utc + clock::tz_offset_seconds(utc));
}

}  // namespace
}  // namespace zerav
