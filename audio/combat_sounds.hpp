// Which sound id a blow, a creature, a loot drop, a shout or a footstep plays: the hit sound of
// a hero by weapon, monster sounds by body family, boss sounds with their own id first, the roar
// gate, the boss a telegraph warns of, and the footstep by ground (road, region, wet room).
// Pure functions; where a specific id may have no asset they ask the sound player.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace zerav::CombatSounds {

constexpr std::array<std::string_view, 6> BOSS_KINDS = {"roar",   "warn", "slam",
                                                        "enrage", "die",  "appear"};
constexpr std::array<std::string_view, 4> LOOT_BY_RARITY = {"loot_common", "loot_rare", "loot_epic",
                                                            "loot_legendary"};

constexpr double ROAR_COOLDOWN = 25.0;
constexpr double WARN_REACH = 40.0;
constexpr double ROAR_DB = 0.0;
constexpr double WARN_DB = 1.0;
constexpr double DIE_DB = 2.0;
constexpr double VICTORY_DELAY = 1.6;
constexpr double SHOUT_DB = -4.0;
constexpr double SHOUT_HEIGHT = 1.6;

// A boss as the telegraph warning looks for one: its boss id and where it stands.
struct Boss {
  std::string id;
  glm::vec3 pos{0.0f};
};

// The hit sound of a hero's blows: the hero's own entry, else its weapon's; "hit" otherwise.
std::string_view hit_for(std::string_view hero);
// "beast", "spirit", "humanoid", "plant" or "golem"; "beast" for a look outside the table.
std::string_view family_of(std::string_view look);
// "bite", "hurt" or "die" of a body look: the family's own sound when it has one.
std::string mob_sound(std::string_view kind, std::string_view look);
// The boss's own sound of a kind, else the generic one; rage falls back on the roar.
std::string boss_sound(std::string_view boss_id, std::string_view kind);
// The loot sound of a rarity, clamped to 0..3.
std::string_view loot_sound(int64_t rarity);
// A boss that last roared at `last` seconds (negative: never) may roar at `now`.
bool may_roar(double last, double now);
// The id of the boss nearest to `at` (flat) within WARN_REACH, the later one on a tie; "" when
// none is that near.
std::string nearest_boss(const glm::vec3& at, std::span<const Boss> bosses);
// "grito_<shout>_<hero>" for a strike kind that has a shout, when that sound exists; else "".
std::string shout_for(std::string_view hero, std::string_view kind);
// The footstep of a point: `room` is the domain index inside a room domain, else -1.
std::string_view step_sound(bool on_road, std::string_view region, int room = -1);

}  // namespace zerav::CombatSounds
