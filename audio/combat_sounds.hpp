// Which sound id a creature or a footstep plays: monster sounds by body family, boss sounds
// with their own id first, the roar gate, and the footstep by ground (road, region, wet room).
#pragma once

#include <string>
#include <string_view>

namespace zerav::CombatSounds {

constexpr double ROAR_COOLDOWN = 25.0;
constexpr double WARN_REACH = 40.0;
constexpr double ROAR_DB = 0.0;
constexpr double WARN_DB = 1.0;
constexpr double DIE_DB = 2.0;
constexpr double VICTORY_DELAY = 1.6;

// "beast", "spirit", "humanoid", "plant" or "golem"; "beast" for a look outside the table.
std::string_view family_of(std::string_view look);
// "bite", "hurt" or "die" of a body look: the family's own sound when it has one.
std::string mob_sound(std::string_view kind, std::string_view look);
// The boss's own sound of a kind, else the generic one; rage falls back on the roar.
std::string boss_sound(std::string_view boss_id, std::string_view kind);
// A boss that last roared at `last` seconds (negative: never) may roar at `now`.
bool may_roar(double last, double now);
// The footstep of a point: `room` is the domain index inside a room domain, else -1.
std::string_view step_sound(bool on_road, std::string_view region, int room = -1);

}  // namespace zerav::CombatSounds
