/*
 * Works out boss times and picks from the clock readings and cursors passed in, and keeps no state
 * of its own. The countdown runs to a weekly instant and wraps there; watch compares each reading
 * with the last one to raise alerts. follow_server turns the server's time of day into a UTC
 * offset, which server_local adds before the countdown is taken. The caller must keep the returned
 * WorldWatch and ServerClock for the next call.
 */
#include "shared/boss_schedule.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/core/numbers.hpp"

namespace zerav::BossSchedule {

namespace {

// C++ remainders take the sign of the dividend, so a negative one is shifted up: -1 over 7 gives
// 6. The span must be positive.
int64_t wrapped(int64_t value, int64_t span) {
  const int64_t r = value % span;
  return r < 0 ? r + span : r;
}

}  // namespace

int64_t utc_now() {
  return num::trunc_to_int(clock::unix_time());
}

int64_t local_now() {
  const int64_t now = utc_now();
  return now + clock::tz_offset_seconds(now);
}

int64_t seconds_to_world(int64_t local_unix) {
  const clock::CalendarFields f = clock::utc_fields(local_unix);
  const int64_t now =
      int64_t{f.weekday} * DAY + int64_t{f.hour} * 3600 + int64_t{f.minute} * 60 + f.second;
  // Friday 21:00 gives 594000 - 507600 = 86400; one second past the hour on Saturday gives -1,
  // wrapped to 604799.
  return wrapped(int64_t{WORLD_WEEKDAY} * DAY + int64_t{WORLD_HOUR} * 3600 - now, WEEK);
}

std::vector<int64_t> warnings_crossed(int64_t before, int64_t now) {
  std::vector<int64_t> out;
  // A larger reading means the countdown wrapped or the clock stepped back, so no mark counts as
  // crossed.
  if (now > before) return out;
  for (int64_t mark : WORLD_WARNINGS)
    if (before > mark && now <= mark) out.push_back(mark);
  return out;
}

bool world_arrived(int64_t before, int64_t now) {
  return before > 0 && (now == 0 || now > before);
}

std::string_view field_id(int64_t cursor) {
  const int64_t n = static_cast<int64_t>(FIELD_ROTATION.size());
  return FIELD_ROTATION[static_cast<size_t>(wrapped(cursor, n))];
}

std::string field_pick(int average_level, int64_t cursor, const Dict& levels) {
  struct Entry {
    std::string_view id;
    int64_t level;
  };
  std::vector<Entry> pool;
  for (std::string_view id : FIELD_ROTATION) {
    const Value* v = levels.find(id);
    if (v && v->is_number()) pool.push_back({id, num::trunc_to_int(v->as_float())});
  }
  if (pool.empty()) return "";
  std::stable_sort(pool.begin(), pool.end(),
                   [](const Entry& a, const Entry& b) { return a.level < b.level; });
  size_t fitting = 0;
  while (fitting < pool.size() && pool[fitting].level <= average_level) ++fitting;
  if (fitting == 0) return std::string(pool.front().id);
  // With five fitting bosses n is 3 and cursor 4 wraps to 1, so index 5 - 3 + 1 = 3 picks the
  // middle of the top three.
  const size_t n = std::min<size_t>(fitting, FIELD_NEAR);
  const size_t at = static_cast<size_t>(wrapped(cursor, static_cast<int64_t>(n)));
  return std::string(pool[fitting - n + at].id);
}

double room_respawn(const Dict& boss) {
  const Value& type = boss.get("encounter_type");
  if (type.is_text()) {
    for (const TypeRespawn& r : ROOM_RESPAWN_BY_TYPE)
      if (r.type == type.text()) return r.seconds;
  }
  return ROOM_RESPAWN_DEFAULT;
}

WatchStep watch(const WorldWatch& watch, int64_t reading) {
  WatchStep out{WorldWatch{reading}, {}};
  if (!watch.last) return out;
  for (int64_t mark : warnings_crossed(*watch.last, reading)) {
    out.alerts.push_back(fmt::format(fmt::runtime(ALERT), mark / 60));
  }
  return out;
}

ServerClock follow_server(const ServerClock& clock, const Value& server_clock, int64_t utc_unix) {
  if (!server_clock.is_number()) return clock;
  const double seconds = server_clock.as_float();
  // Written as negations so that NaN is rejected too.
  if (!(seconds >= 0.0) || !(seconds < static_cast<double>(DAY))) return clock;
  const int64_t of_day = num::trunc_to_int(seconds);
  // 01:00 at the server against 23:00 UTC gives 3600 - 82800, wrapped to 7200, two hours ahead; a
  // wrapped 75600 becomes -10800 below.
  int64_t offset = wrapped(of_day - wrapped(utc_unix, DAY), DAY);
  if (offset >= OFFSET_MAX) offset -= DAY;  // now within [OFFSET_MIN, OFFSET_MAX)
  if (clock.offset && std::abs(*clock.offset - offset) <= CLOCK_SLACK) return clock;
  return ServerClock{offset};
}

int64_t server_local(const ServerClock& clock, int64_t utc_unix) {
  if (clock.offset) return utc_unix + *clock.offset;
  return utc_unix + clock::tz_offset_seconds(utc_unix);
}

int64_t seconds_to_world(const ServerClock& clock, int64_t utc_unix) {
  return seconds_to_world(server_local(clock, utc_unix));
}

}  // namespace zerav::BossSchedule
