// Monster and boss strength derived from the player they are meant for: a reference player per
// level (the mean reference hero in the gear expected at that level), field monster health and
// bites, boss health and bites, the level-gap factors and a model of the health a player loses
// per second near a field boss. Reference players are cached until the data tables are reloaded.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::Balance {

// The gear a player is expected to wear from a level on: pieces from the start of the slot
// order, their rarity and plus.
struct GearRow {
  int from;
  int pieces;
  int rarity;
  int plus;
};
constexpr std::array<GearRow, 8> EXPECTED_GEAR = {{{1, 1, 0, 0},
                                                   {5, 3, 0, 0},
                                                   {10, 5, 0, 1},
                                                   {15, 7, 0, 1},
                                                   {20, 9, 1, 1},
                                                   {40, 9, 1, 2},
                                                   {65, 9, 2, 2},
                                                   {90, 9, 2, 3}}};

constexpr double COMMON_HITS = 4.0;    // reference hits that kill a common field monster
constexpr double ELITE_HITS = 34.0;    // ... an elite
constexpr double COMMON_BITE = 0.045;  // share of reference health a common bite takes
constexpr double ELITE_BITE = 0.07;
constexpr double BOSS_BITE = 0.13;
constexpr double BOSS_EFFECT_GAIN = 1.25;  // factor on boss health
constexpr double GROUP_SIZE = 4.0;         // fighters assumed in a group fight
constexpr double ROTATION_GAIN = 1.3;      // a full strike rotation over plain attacks
constexpr double GAP_DEALT_PER_LEVEL = 0.1;
constexpr double GAP_DEALT_MIN = 0.25;
constexpr double GAP_TAKEN_PER_LEVEL = 0.2;
constexpr double GAP_TAKEN_MAX = 3.0;
constexpr double FIELD_BITE_PERIOD = 10.35;  // seconds between boss bites in the field model
constexpr double AREA_EVERY_GAIN = 3.0;      // factor on an area strike's interval
constexpr double AREA_PCT_MIN = 0.15;
constexpr double AREA_PCT_MAX = 0.2;
constexpr double AREA_MULT_LOW = 1.0;
constexpr double AREA_MULT_HIGH = 2.4;
constexpr double DODGE_SHARE = 0.0;
constexpr double FIELD_SPECIAL_PCT = 0.15;
constexpr double SPECIAL_EVERY_GAIN = 2.0;

struct TypeSeconds {
  std::string_view type;
  double seconds;
};
// Target fight length by boss encounter type.
constexpr std::array<TypeSeconds, 4> BOSS_SECONDS = {
    {{"world_boss", 70.0}, {"valley_boss", 63.0}, {"instance_boss", 185.0}, {"raid_boss", 185.0}}};

struct Measured {
  std::string_view boss;
  double tempo;
};
// Field tempo measured for two bosses; every other boss uses 1.0.
constexpr std::array<Measured, 2> FIELD_MEASURED = {
    {{"colossal_jade_tortoise_spirit", 42.4 / 57.3},
     {"crimson_phoenix_demon_warlord", 42.0 / 34.2}}};

struct ZoneTune {
  std::string_view zone;
  double hp;
  double bite;
};
// Per-zone health and bite factors; empty, so every zone uses 1.0 and 1.0.
constexpr std::span<const ZoneTune> ZONE_TUNE = {};

// Figures that no operation here reads; the server's tuning uses them.
constexpr double EFFECT_GUARD = 1.15;
constexpr double EFFECT_DOT = 1.18;
constexpr double EFFECT_GROUP_BUFF = 1.08;
constexpr std::array<double, 2> FIELD_SURVIVE = {39.0, 46.0};
constexpr double LOOT_BONUS_MAX = 0.3;
constexpr double LOOT_PER_HOUR_MAX = 80.0;

// The mean reference hero at a level: damage of one attack, health, and the share of damage that
// passes defence and damage reduction.
struct RefPlayer {
  double hit = 0.0;
  double hp = 0.0;
  double through = 0.0;
};

// The highest grade (DIVINO included) whose floor is at or below the level.
[[nodiscard]] int grade_for(int level);
[[nodiscard]] const GearRow& expected_row(int level);
[[nodiscard]] Dict expected_gear(int level);
[[nodiscard]] Dict expected_stats(std::string_view hero, int level);
[[nodiscard]] RefPlayer ref_player(int level);

[[nodiscard]] double mob_hp(int level, bool elite, std::string_view zone_id = "");
[[nodiscard]] double mob_bite(int level, bool elite, std::string_view zone_id = "");
[[nodiscard]] double dealt_mult(int player_level, int mob_level);
[[nodiscard]] double taken_mult(int player_level, int mob_level);
[[nodiscard]] double reference_dps(int level);
// Health of a boss sized for the target fight length. A group_hp of 0, below 0 or not a number
// counts as 1 (one fighter) instead of dividing by it.
[[nodiscard]] double boss_hp(std::string_view encounter_type, int level, double base_def,
                             double group_hp = 1.0);
[[nodiscard]] double boss_bite(int level);
[[nodiscard]] double spot_bite(double bite, int mob_level, int player_level);
[[nodiscard]] double spot_dealt(int mob_level, int player_level);

[[nodiscard]] double field_tempo(std::string_view boss_id);
[[nodiscard]] double bite_dot_gain(std::string_view source);
[[nodiscard]] double field_bite_period(std::string_view boss_id);
[[nodiscard]] double area_factor(double pattern_mult);
// Share of health lost per second near a field boss with these area patterns (boss patterns
// of the catalogue: damage_mult and every, seconds). A special with an interval of 0 or less
// counts as never used, and patterns whose intervals add up to 0 or less as none.
[[nodiscard]] double field_loss_per_second(const List& patterns, double special_mult,
                                           double special_every, double dodge = DODGE_SHARE);
[[nodiscard]] double field_special_scale(double special_mult);

// How many reference players have been computed (the cache's size), for tests of the cache.
[[nodiscard]] size_t cached_levels();

}  // namespace zerav::Balance
