// The calendar of the bosses: the field bosses' rotation in the valley, the weekly world boss
// with its warnings, the respawn times of room, raid and lair bosses, and the server clock that
// lets a client count down to the same instant as the server.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::BossSchedule {

constexpr std::array<std::string_view, 7> FIELD_ROTATION = {
    "ironclad_demon_general",        "thunderous_oni_monk",           "bloodmoon_wolf_lord",
    "colossal_jade_tortoise_spirit", "crimson_phoenix_demon_warlord", "shadow_phantom_swordsman",
    "ancient_stone_golem_guardian"};
constexpr int FIELD_NEAR = 3;  // the highest fitting field bosses among which field_pick rotates
constexpr double FIELD_EVERY = 720.0;  // seconds between field bosses
constexpr std::string_view WORLD_ID = "underworld_blood_lotus_king";
constexpr int WORLD_WEEKDAY = 6;  // Saturday, counted from Sunday = 0
constexpr int WORLD_HOUR = 21;    // 21:00:00 local time
constexpr std::array<int64_t, 3> WORLD_WARNINGS = {1800, 600, 60};  // seconds before
constexpr int64_t DAY = 86400;
constexpr int64_t WEEK = 7 * DAY;
struct TypeRespawn {
  std::string_view type;
  double seconds;
};
constexpr std::array<TypeRespawn, 2> ROOM_RESPAWN_BY_TYPE = {
    {{"instance_boss", 1800.0}, {"raid_boss", 2700.0}}};
constexpr double ROOM_RESPAWN_DEFAULT = 1800.0;
constexpr double LAIR_RESPAWN = 1800.0;
constexpr double LAIR_RESPAWN_FAST = 600.0;

// A time of day names the server's offset from UTC only up to whole days, so it is read within
// [OFFSET_MIN, OFFSET_MAX): UTC-10 up to UTC+13:59. The rare zones outside (UTC-12, -11, +14)
// read a day off.
constexpr int64_t OFFSET_MIN = -10 * 3600;
constexpr int64_t OFFSET_MAX = 14 * 3600;
// A new reading of the server clock within this many seconds of the kept one is latency, not a
// change: keeping the old offset stops the countdown from stepping back and warning twice.
constexpr int64_t CLOCK_SLACK = 2;

// The local clock in seconds: the system's unix time plus its time-zone offset.
[[nodiscard]] int64_t local_now();
// Seconds (0..WEEK-1) from the given local time to the next world boss time.
[[nodiscard]] int64_t seconds_to_world(int64_t local_unix);
// The warning marks passed between two readings of seconds_to_world.
[[nodiscard]] std::vector<int64_t> warnings_crossed(int64_t before, int64_t now);
// Whether the world boss time came between two readings.
[[nodiscard]] bool world_arrived(int64_t before, int64_t now);
[[nodiscard]] std::string_view field_id(int64_t cursor);
// The next field boss for an average level; `levels` maps boss id to recommended level. "" when
// no rotation boss is in `levels`.
[[nodiscard]] std::string field_pick(int average_level, int64_t cursor, const Dict& levels);
[[nodiscard]] double room_respawn(const Dict& boss);

// The HUD's warning before the world boss: "Jefe Mundial en %d min" with the mark in minutes,
// in this tone. The HUD's boss timer shows the world boss while it is due within WORLD_LINE.
constexpr std::string_view ALERT = "Jefe Mundial en {} min";
constexpr std::string_view ALERT_TONE = "ff8a6a";
constexpr int64_t WORLD_LINE = 1800;

// The HUD's last reading of the countdown; none before the first.
struct WorldWatch {
  std::optional<int64_t> last;
};
struct WatchStep {
  WorldWatch watch;
  std::vector<std::string> alerts;  // in mark order
};
// The alerts for each mark crossed since the last reading; the first reading raises none.
[[nodiscard]] WatchStep watch(const WorldWatch& watch, int64_t reading);

// The server's clock as a client knows it, from the `clock` of the self record (the server's
// seconds since its midnight). Until the first reading the client counts on its own clock.
struct ServerClock {
  std::optional<int64_t> offset;  // the server's offset from UTC, seconds
};
// The clock after a self record's `clock` reading taken at UTC unix time `utc_unix`. A reading
// that is not a number of seconds within a day leaves the clock as it was.
[[nodiscard]] ServerClock follow_server(const ServerClock& clock, const Value& server_clock,
                                        int64_t utc_unix);
// The server's local time at a UTC unix time, or the local clock's before any reading.
[[nodiscard]] int64_t server_local(const ServerClock& clock, int64_t utc_unix);
// The client's countdown to the world boss, on the server's clock so both name the same instant.
[[nodiscard]] int64_t seconds_to_world(const ServerClock& clock, int64_t utc_unix);
// The system clock's unix time, whole seconds.
[[nodiscard]] int64_t utc_now();

}  // namespace zerav::BossSchedule

namespace zerav {
namespace Schedule = BossSchedule;
}
