// Turns a character into numbers: its combat stats from the hero's base stats, the gear bonus,
// the opened meridians and the spirit team; its power rating ("PC"); the recommended power of a
// level; and the hit, mitigation and chi cost formulas.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace zerav::PowerCalc {

// Defence constant of mitigation at level 1.
constexpr double DEFENSE_K = 200.0;
constexpr double ENEMY_SCALE = 12.0;

// The heroes whose mean sets the recommended power (suyin is not among them).
constexpr std::array<std::string_view, 7> REFERENCE = {"kaelen", "lyra", "thorne", "sora",
                                                       "vael",   "bram", "mei"};

struct Weight {
  std::string_view stat;
  double weight;
};
// The power weight of each stat; the weighted sum runs in this order.
constexpr std::array<Weight, 20> WEIGHTS = {{
    {"atk", 4.5},
    {"def", 4.0},
    {"hp", 0.35},
    {"chi", 0.25},
    {"crit_rate", 18.0},
    {"crit_dmg", 6.0},
    {"accuracy", 10.0},
    {"evasion", 10.0},
    {"dmg_reduction", 20.0},
    {"cooldown_reduction", 15.0},
    {"farm_dmg", 4.0},
    {"elite_dmg", 6.0},
    {"pvp_dmg", 6.0},
    {"pvp_def", 6.0},
    {"def_pen", 12.0},
    {"crit_resist", 6.0},
    {"lifesteal", 15.0},
    {"ult_charge", 6.0},
    {"xp_gain", 3.0},
    {"crystal_gain", 3.0},
}};

// The keys of the combat stats record, in order.
constexpr std::array<std::string_view, 21> STAT_KEYS = {
    "hp",          "chi",       "atk",        "def",           "crit_rate",
    "crit_dmg",    "evasion",   "accuracy",   "dmg_reduction", "cooldown_reduction",
    "farm_dmg",    "elite_dmg", "pvp_dmg",    "pvp_def",       "def_pen",
    "crit_resist", "lifesteal", "ult_charge", "xp_gain",       "crystal_gain",
    "pc_bonus"};
// Stats copied from the gear bonus as they are.
constexpr std::array<std::string_view, 11> COPIED = {
    "farm_dmg",  "elite_dmg",  "pvp_dmg", "pvp_def",      "def_pen", "crit_resist",
    "lifesteal", "ult_charge", "xp_gain", "crystal_gain", "pc_bonus"};

constexpr double CRIT_RATE_CAP = 75.0;
constexpr double EVASION_CAP = 40.0;
constexpr double DMG_REDUCTION_CAP = 40.0;
constexpr double COOLDOWN_REDUCTION_CAP = 30.0;

// The combat stats (keys of STAT_KEYS, floats) of a hero at a level wearing `gear` (a gear
// record) with the meridians of `progress` (a progress record).
Dict stats(std::string_view hero, int level, const Dict& gear, const Dict& progress);
// The same from a gear stat block and a meridian bonus record already worked out.
Dict combine(std::string_view hero, int level, const Dict& extra, const Dict& open);
// The weighted sum of a stats record (a missing stat counts 0).
double attributes(const Dict& values);
// The power rating; `companions` is a spirit state, left out when empty.
int64_t power(std::string_view hero, int level, const Dict& gear, const Dict& progress,
              const Dict& companions = {});
// Mean weighted sum of the REFERENCE heroes' bare stats at the level, x1.2 on a special level,
// rounded halves away from zero.
int64_t recommended(int level);
// base x atk / 100.
double hit(double base, double atk);
// The strike kind's chi (percent) of the hero's chi at the level; 0 for an unknown kind.
double chi_cost(std::string_view kind, std::string_view hero, int level);
// The damage left after defence: amount x k / (k + defense), k = DEFENSE_K x growth(level).
double mitigate(double amount, double defense, int level);

}  // namespace zerav::PowerCalc
