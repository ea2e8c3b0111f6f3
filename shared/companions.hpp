// Companions: six creatures a character summons from shards, keeps three at most, levels with
// spirit essence and releases. One fights beside its owner; every resting one gives a bonus.
// Companions and spirits share six ids with different numbers: this table is never read
// through the spirits' one, nor the other way round.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"
#include "shared/spirits.hpp"

namespace zerav::Companions {

// The record shapes are the spirits' ones; the tables below are this module's own.
using Skill = Spirits::Skill;
using Stat = Spirits::Stat;
using Tint = Spirits::Tint;
using Drop = Spirits::Drop;

inline constexpr int SLOTS = 3;
inline constexpr int MAX_LEVEL = 10;
inline constexpr int SHARDS_TO_SUMMON = 20;
inline constexpr int ESSENCE_PER_EXTRA_SHARD = 2;
inline constexpr int RELEASE_REFUND = 5;
inline constexpr double ATTACK_SHARE = 0.25;
inline constexpr double ATTACK_PER_LEVEL = 0.08;
inline constexpr double ATTACK_EVERY = 2.0;
inline constexpr double REACH = 9.0;
inline constexpr double KILL_SHARD_CHANCE = 0.03;
inline constexpr double ELITE_SHARD_CHANCE = 0.12;
inline constexpr int ELITE_ESSENCE = 2;
inline constexpr int CHEST_SHARDS = 5;
inline constexpr int CHEST_ESSENCE = 10;
inline constexpr double COOLDOWN_PER_LEVEL = 0.03;
inline constexpr double COOLDOWN_MIN_FACTOR = 0.8;
// A companion's bonus reads as a spirit's.
using Spirits::BONUS_NAMES;

struct Entry {
  std::string_view id;
  std::string_view name_es;
  std::string_view kind;  // shown beside the name
  std::string_view look;
  double scale = 1.0;
  std::optional<Tint> tint;
  std::array<Stat, 2> bonus_per_level{};  // an empty key ends the list
  Skill skill;

  std::span<const Stat> bonus() const {
    return {bonus_per_level.data(), bonus_per_level[1].key.empty() ? size_t{1} : size_t{2}};
  }
};

// In catalogue order: the order decides the drawn shard.
inline constexpr std::array<Entry, 6> CATALOG = {{
    {"jade_fox",
     "Zorro de Jade",
     "Bestia",
     "mist_fox",
     0.6,
     Tint{0.55, 1.0, 0.72},
     {{{"crit_rate", 0.5}}},
     {"Ojo de Jade", "effect", "crit_up", 6.0, 6.0, 24.0}},
    {"mist_wolf",
     "Lobo de Niebla",
     "Bestia",
     "wolf",
     0.55,
     std::nullopt,
     {{{"atk_pct", 1.0}}},
     {"Colmillo de Niebla", "strike", "", 3.0, 1.0, 15.0}},
    {"lotus_wisp",
     "Espíritu del Loto",
     "Espíritu",
     "wisp",
     0.5,
     std::nullopt,
     {{{"hp_pct", 1.5}}},
     {"Rocío del Loto", "heal", "", 8.0, 1.0, 22.0}},
    {"quartz_imp",
     "Duende de Cuarzo",
     "Espíritu",
     "quartz",
     0.4,
     std::nullopt,
     {{{"def_pct", 1.5}}},
     {"Coraza de Cuarzo", "shield", "", 10.0, 8.0, 26.0}},
    {"forest_sprout",
     "Brote del Bosque",
     "Espíritu",
     "forest",
     0.4,
     std::nullopt,
     {{{"hp_pct", 1.0}, {"def_pct", 0.5}}},
     {"Savia del Bosque", "effect", "hp_regen", 0.5, 8.0, 25.0}},
    {"wandering_crystal",
     "Cristal Errante",
     "Espíritu",
     "crystal",
     0.4,
     std::nullopt,
     {{{"evasion", 0.3}}},
     {"Paso de Cristal", "effect", "speed_up", 20.0, 5.0, 20.0}},
}};

// The companion state is a record: `owned` (id -> level 1..10, at most three, in the order
// gained), `active` (an owned id or ""), `shards` (id -> count) and `essence` (int).
struct Outcome {
  Dict state;         // the new state, or the unchanged input on refusal
  std::string error;  // "" on success
};

Dict new_state();
const Entry* find(std::string_view id);  // nullptr outside the catalogue
std::optional<Skill> skill(std::string_view id);
double skill_cooldown(std::string_view id, int level);
int64_t level_cost(int level);

Dict add_shards(const Dict& state, std::string_view id, int64_t amount);
Dict add_essence(const Dict& state, int64_t amount);
Outcome summon(const Dict& state, std::string_view id);
Outcome set_active(const Dict& state, std::string_view id);
Outcome level_up(const Dict& state, std::string_view id);
Outcome release(const Dict& state, std::string_view id);

// Bonus key to the summed bonus of the resting companions (no cap).
Dict bonus(const Dict& state);
Dict apply(const Dict& stats, const Dict& state);
double strike_damage(const Dict& state, double owner_attack);

// The caller draws roll and pick from 0 to 1.
Drop kill_drop(bool elite, double roll, double pick, int luck = 1);
Drop chest_drop(double pick);

Dict sanitize(const Value& raw);

}  // namespace zerav::Companions
