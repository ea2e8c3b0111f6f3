// Companion spirits: the catalogue of twenty spirits in four rarities and the transitions by which
// a character gathers shards, summons, levels, combines and deploys them in one of two teams.
//
// Sections: constants, catalogue, state and results, reads, transitions, drops, the combine
// request's value, views and sanitizing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::Spirits {

// ---- Constants ----------------------------------------------------------------

inline constexpr std::array<std::string_view, 4> RARITY_NAMES = {"Común", "Raro", "Épico",
                                                                 "Legendario"};
inline constexpr std::array<std::string_view, 4> RARITY_COLORS = {"8f9aa6", "4f9be8", "b267e6",
                                                                  "f0b43c"};
inline constexpr std::array<int, 4> POWER = {100, 250, 600, 1500};
inline constexpr double LEVEL_STEP = 0.1;
inline constexpr int MAX_LEVEL = 10;
inline constexpr int TEAMS = 2;
inline constexpr int TEAM_SIZE = 5;
inline constexpr std::array<int, 5> SLOT_LEVELS = {1, 15, 30, 45, 60};
inline constexpr int COMBINE_COUNT = 4;
inline constexpr std::array<int, 4> SHARDS_TO_SUMMON = {10, 20, 40, 80};
inline constexpr int ESSENCE_PER_EXTRA_SHARD = 2;
inline constexpr double ATTACK_SHARE = 0.25;
inline constexpr double ATTACK_PER_LEVEL = 0.08;
inline constexpr double ATTACK_EVERY = 2.0;
inline constexpr double REACH = 9.0;
inline constexpr double KILL_SHARD_CHANCE = 0.03;
inline constexpr double ELITE_SHARD_CHANCE = 0.12;
inline constexpr int ELITE_ESSENCE = 2;
inline constexpr int CHEST_SHARDS = 5;
inline constexpr int CHEST_ESSENCE = 10;
inline constexpr std::array<double, 4> DROP_WEIGHTS = {60, 30, 9, 1};
inline constexpr double COOLDOWN_PER_LEVEL = 0.03;
inline constexpr double COOLDOWN_MIN_FACTOR = 0.8;

struct Stat {
  std::string_view key;
  double value = 0.0;
};
inline constexpr std::array<Stat, 5> TEAM_CAP = {
    {{"atk_pct", 15}, {"def_pct", 15}, {"hp_pct", 15}, {"crit_rate", 5}, {"evasion", 3}}};
struct Label {
  std::string_view key;
  std::string_view text;
};
inline constexpr std::array<Label, 5> BONUS_NAMES = {{{"crit_rate", "Crítico"},
                                                      {"atk_pct", "Ataque %"},
                                                      {"hp_pct", "Vida %"},
                                                      {"def_pct", "Defensa %"},
                                                      {"evasion", "Evasión"}}};

// ---- Shared with companions ------------------------------------------------------
// Companion states keep `shards` and `essence` as spirit states do, and their bonus applies the
// same way; these are the one copy of those rules.

// `state` with `amount` shards of `id`: turned into `essence_each` essence apiece when `owned`,
// else added to `shards`. Counts saturate.
Dict gain_shards(const Dict& state, std::string_view id, int64_t amount, bool owned,
                 int64_t essence_each);
// `state` with its essence moved by `amount`, never below 0.
Dict gain_essence(const Dict& state, int64_t amount);
// `shards` with `used` of the `held` shards of `id` taken; the entry goes when none are left.
Dict spend_shards(Dict shards, std::string_view id, int64_t held, int64_t used);
// `stats` with a summed bonus: the `_pct` keys scale atk, hp and def, crit_rate and evasion add
// up to the caps of combat power. Unchanged for an empty bonus.
Dict apply_bonus(const Dict& stats, const Dict& bonus);
// A skill's cooldown at a level: `base` shortened by `per_level` a level after the first, to no
// less than `min_factor` of it.
double level_cooldown(double base, int level, double per_level, double min_factor);

// ---- Catalogue ------------------------------------------------------------------

struct Tint {
  double r = 1.0, g = 1.0, b = 1.0;
};

// A companion skill; `act` is "heal", "shield", "strike" or "effect" (then `effect` names a
// status effect id). The companions module uses the same record for its own table.
struct Skill {
  std::string_view name;
  std::string_view act;
  std::string_view effect;
  double value = 0.0;
  double duration = 0.0;
  double cooldown = 0.0;
};

struct Entry {
  std::string_view id;
  std::string_view name;
  int rarity = 0;
  std::string_view look;
  double scale = 1.0;
  std::optional<Tint> tint;
  std::array<Stat, 2> bonus_at_1{};  // an empty key ends the list
  Skill skill;

  std::span<const Stat> bonus() const {
    return {bonus_at_1.data(), bonus_at_1[1].key.empty() ? size_t{1} : size_t{2}};
  }
};

// In catalogue order: the order decides the drawn spirit and the order of `ids_of`.
inline constexpr std::array<Entry, 20> CATALOG = {{
    {"forest_sprout",
     "Brote del Bosque",
     0,
     "forest",
     0.4,
     std::nullopt,
     {{{"hp_pct", 1.0}, {"def_pct", 0.5}}},
     {"Savia del Bosque", "effect", "hp_regen", 0.5, 8.0, 25.0}},
    {"quartz_imp",
     "Duende de Cuarzo",
     0,
     "quartz",
     0.4,
     std::nullopt,
     {{{"def_pct", 1.5}}},
     {"Coraza de Cuarzo", "shield", "", 10.0, 8.0, 26.0}},
    {"ember_wisp",
     "Chispa de Brasa",
     0,
     "wisp",
     0.4,
     Tint{1.0, 0.6, 0.35},
     {{{"atk_pct", 0.8}}},
     {"Brasa Viva", "strike", "", 2.0, 1.0, 14.0}},
    {"moss_pup",
     "Cachorro de Musgo",
     0,
     "wolf",
     0.45,
     Tint{0.6, 0.85, 0.5},
     {{{"hp_pct", 1.5}}},
     {"Lamida de Musgo", "heal", "", 5.0, 1.0, 24.0}},
    {"bamboo_kit",
     "Brote de Bambú",
     0,
     "bamboo",
     0.35,
     std::nullopt,
     {{{"evasion", 0.2}}},
     {"Caña Ligera", "effect", "speed_up", 10.0, 4.0, 22.0}},
    {"pebble_sprite",
     "Guijarro Errante",
     0,
     "crystal",
     0.3,
     Tint{0.75, 0.7, 0.6},
     {{{"def_pct", 1.0}, {"hp_pct", 0.5}}},
     {"Piel de Piedra", "shield", "", 6.0, 6.0, 24.0}},
    {"dusk_moth",
     "Polilla del Ocaso",
     0,
     "wisp",
     0.35,
     Tint{0.7, 0.55, 0.9},
     {{{"crit_rate", 0.3}}},
     {"Polvo del Ocaso", "effect", "crit_up", 3.0, 6.0, 26.0}},
    {"river_newt",
     "Tritón del Arroyo",
     0,
     "forest",
     0.35,
     Tint{0.45, 0.75, 0.95},
     {{{"hp_pct", 0.8}, {"evasion", 0.1}}},
     {"Agua Clara", "heal", "", 4.0, 1.0, 20.0}},
    {"lotus_wisp",
     "Espíritu del Loto",
     1,
     "wisp",
     0.5,
     std::nullopt,
     {{{"hp_pct", 3.0}}},
     {"Rocío del Loto", "heal", "", 8.0, 1.0, 22.0}},
    {"mist_wolf",
     "Lobo de Niebla",
     1,
     "wolf",
     0.55,
     std::nullopt,
     {{{"atk_pct", 2.0}}},
     {"Colmillo de Niebla", "strike", "", 3.0, 1.0, 15.0}},
    {"tengu_chick",
     "Pichón Tengu",
     1,
     "tengu",
     0.4,
     std::nullopt,
     {{{"crit_rate", 0.8}, {"atk_pct", 0.5}}},
     {"Pluma Cortante", "strike", "", 3.5, 1.0, 16.0}},
    {"vein_gnome",
     "Gnomo de Veta",
     1,
     "vein_miner",
     0.4,
     std::nullopt,
     {{{"def_pct", 3.0}}},
     {"Muro de Veta", "shield", "", 12.0, 8.0, 26.0}},
    {"frost_hare",
     "Liebre de Escarcha",
     1,
     "mist_fox",
     0.4,
     Tint{0.75, 0.9, 1.0},
     {{{"evasion", 0.6}}},
     {"Salto Helado", "effect", "speed_up", 15.0, 5.0, 20.0}},
    {"bandit_crow",
     "Cuervo Ladrón",
     1,
     "bandit",
     0.4,
     std::nullopt,
     {{{"atk_pct", 1.2}, {"crit_rate", 0.4}}},
     {"Picotazo", "effect", "crit_up", 5.0, 6.0, 24.0}},
    {"jade_fox",
     "Zorro de Jade",
     2,
     "mist_fox",
     0.6,
     Tint{0.55, 1.0, 0.72},
     {{{"crit_rate", 1.5}, {"atk_pct", 1.5}}},
     {"Ojo de Jade", "effect", "crit_up", 6.0, 6.0, 24.0}},
    {"wandering_crystal",
     "Cristal Errante",
     2,
     "crystal",
     0.4,
     std::nullopt,
     {{{"evasion", 1.0}, {"def_pct", 2.0}}},
     {"Paso de Cristal", "effect", "speed_up", 20.0, 5.0, 20.0}},
    {"thunder_tengu",
     "Tengu del Trueno",
     2,
     "tengu",
     0.55,
     Tint{0.7, 0.8, 1.0},
     {{{"atk_pct", 3.0}}},
     {"Rayo Alado", "strike", "", 4.5, 1.0, 15.0}},
    {"spirit_stag",
     "Ciervo Espectral",
     2,
     "spirit",
     0.6,
     std::nullopt,
     {{{"hp_pct", 4.0}, {"def_pct", 1.0}}},
     {"Aliento del Bosque", "heal", "", 10.0, 1.0, 22.0}},
    {"phoenix_chick",
     "Polluelo Fénix",
     3,
     "wisp",
     0.6,
     Tint{1.0, 0.5, 0.2},
     {{{"atk_pct", 4.0}, {"crit_rate", 1.5}}},
     {"Llama Renaciente", "heal", "", 15.0, 1.0, 30.0}},
    {"bronze_qilin",
     "Qilin de Bronce",
     3,
     "spirit",
     0.7,
     Tint{0.95, 0.7, 0.35},
     {{{"hp_pct", 5.0}, {"def_pct", 3.0}}},
     {"Égida de Bronce", "shield", "", 18.0, 8.0, 28.0}},
}};

// ---- State and results ----------------------------------------------------------
//
// The spirit state is a record: `owned` (id -> {level, count}, in the order gained), `teams`
// (two lists of ids, leader first), `team` (0 or 1), `essence` (int) and `shards` (id -> count).

struct Outcome {
  Dict state;         // the new state, or the unchanged input on refusal
  std::string error;  // "" on success
  std::string got;    // the spirit gained by a combination
};

struct Drop {
  std::string shard;  // spirit id, "" for none
  int64_t shards = 0;
  int64_t essence = 0;
  bool operator==(const Drop&) const = default;
};

// ---- Reads ----------------------------------------------------------------------

Dict new_state();
const Entry* find(std::string_view id);                // nullptr outside the catalogue
int rarity(std::string_view id);                       // 0 outside the catalogue
int level_of(const Dict& state, std::string_view id);  // 0 when not owned
int slots(int hero_level);
List team(const Dict& state);
std::string leader(const Dict& state);
int64_t power_of(std::string_view id, int level);
int64_t power(const Dict& state);
Dict deploy_bonus(std::string_view id, int level);
Dict bonus(const Dict& state);
Dict apply(const Dict& stats, const Dict& state);
int64_t level_cost(int level, int rarity);
std::optional<Skill> skill(std::string_view id);
double skill_cooldown(std::string_view id, int level);
double strike_damage(const Dict& state, double owner_attack);
std::vector<std::string> ids_of(int rarity);

// ---- Transitions ----------------------------------------------------------------

Outcome deploy(const Dict& state, std::string_view id, int hero_level, bool lead = false);
Dict switch_team(const Dict& state);
Outcome level_up(const Dict& state, std::string_view id);
Outcome combine(const Dict& state, const std::vector<std::string>& ids, double pick);
Dict add_shards(const Dict& state, std::string_view id, int64_t amount);
Dict add_essence(const Dict& state, int64_t amount);
Outcome summon(const Dict& state, std::string_view id);
Dict fit(const Dict& state, int hero_level);

// ---- Drops (the caller draws roll and pick from 0 to 1) -------------------------

int drop_rarity(double tier);
Drop kill_drop(bool elite, double roll, double pick, int luck = 1, double tier = 0.0);
Drop chest_drop(double pick, double tier = 0.0);

// ---- The combine request's value -------------------------------------------------
//
// The `spirit_combine` request carries four spirits, but the server keeps only the first 48
// characters of a world request's value, and four long ids joined by commas run to 71. The value
// therefore names each spirit by its catalogue position ("15,15,15,15"), at most 11 characters.

std::string combine_value(const std::vector<std::string>& ids);
// The ids of a received value; accepts positions and plain ids, and keeps anything else as
// given so that `combine` refuses it with its own message.
std::vector<std::string> combine_ids(std::string_view value);

// ---- Views and sanitizing ----------------------------------------------------------

Dict to_client(const Dict& state, int hero_level);
Dict sanitize(const Value& raw);

}  // namespace zerav::Spirits
