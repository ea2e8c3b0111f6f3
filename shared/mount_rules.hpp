// Mounts: the three mounts and a character's mount state (owned, chosen, riding) with the summon
// time before the rider sits and the cooldown after getting off.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::MountRules {

inline constexpr double SUMMON_TIME = 1.0;
inline constexpr double SPEED_MULT = 1.6;
inline constexpr double COOLDOWN = 3.0;
inline constexpr std::string_view FIRST = "mist_wolf_mount";
inline constexpr int UNLOCK_LEVEL = 10;
// A timer this close to 0 has run out: ticks of 0.1 s leave sums like 1.4e-16 s behind, and a
// tick is never shorter than a millisecond.
inline constexpr double TIMER_TOLERANCE = 1e-9;

struct Tint {
  double r = 1.0, g = 1.0, b = 1.0;
};

struct Mount {
  std::string_view id;
  std::string_view name;
  std::string_view look;
  double scale = 1.0;
  Tint tint;
  std::string_view source;  // how it is won, shown after "Se gana: "
};

inline constexpr std::array<Mount, 3> MOUNTS = {{
    {"mist_wolf_mount", "Lobo de Niebla", "wolf", 1.35, {0.72, 0.82, 0.95}, "Crónica o nivel 10"},
    {"jade_crane", "Grulla de Jade", "wolf", 1.35, {0.45, 0.9, 0.65}, "Cofres de jefe de campo"},
    {"bronze_tiger", "Tigre de Bronce", "wolf", 1.5, {0.85, 0.6, 0.3}, "Jefe mundial"},
}};

// The mount state is a record: `owned` (list of ids), `active` (text), `mounted` (bool),
// `summon_left` and `cooldown` (seconds).
const Mount* find(std::string_view id);  // nullptr outside the table

Dict new_state();
Dict grant(const Dict& state, std::string_view id);
Dict choose(const Dict& state, std::string_view id);
// The Spanish reason why a summon cannot start, or "".
std::string summon_problem(const Dict& state);
Dict summon(const Dict& state);
Dict dismount(const Dict& state);
Dict tick(const Dict& state, double elapsed);
double speed(const Dict& state, double effects_mult);
// The mount others see: the chosen one while riding, else "".
std::string shown(const Dict& state);
// The saved form: {owned, active}; riding and timers start afresh.
Dict to_save(const Dict& state);
Dict sanitize(const Value& raw);

}  // namespace zerav::MountRules
