// The daily loop: seven daily missions that refill every day and pay once when completed, and a
// seven-day check-in calendar that a missed day never loses, with the daily record (the payload
// of s_daily) and its transitions. The game server rolls, advances and answers claims; the
// client reads the record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"
#include "shared/rewards.hpp"

namespace zerav::Missions {

using Rewards::Amount;
using Rewards::Reward;

struct Mission {
  std::string_view id;
  std::string_view title;
  std::string_view event;  // the deed that advances it
  int64_t goal = 0;
  Reward reward{};
};

// In table order: the screens list them so and sanitize keeps claims so.
inline constexpr std::array<Mission, 7> MISSIONS = {{
    {"wolves", "Cazar lobos espirituales", "wolf", 10, {{{"crystals", 10}, {"potion_hp", 3}}}},
    {"golem",
     "Derrotar un Guardián de cristal",
     "golem",
     1,
     {{{"crystals", 10}, {"steel", 5}, {"elixir_attack", 1}}}},
    {"miner", "Extraer Cristal Zerav", "mined", 30, {{{"steel", 4}, {"pill_gold", 1}}}},
    {"forge", "Fabricar una pieza", "craft", 1, {{{"crystals", 12}}}},
    {"upgrade", "Mejorar una pieza", "upgrade", 1, {{{"steel", 3}, {"potion_chi", 3}}}},
    {"herbs",
     "Encargo de Lin Yue: Hierbas Espirituales",
     "herb",
     5,
     {{{"crystals", 8}, {"potion_chi", 2}}}},
    {"supplies",
     "Encargo de Jin Bao: comprar suministros",
     "shop",
     1,
     {{{"steel", 2}, {"potion_hp", 2}, {"food_noodles", 1}}}},
}};

// The check-in calendar: index 0 is day 1.
inline constexpr std::array<Reward, 7> CHECKIN = {{
    {{{"crystals", 10}}},
    {{{"potion_hp", 5}}},
    {{{"steel", 5}, {"potion_hp_3", 3}}},
    {{{"crystals", 20}, {"pill_exp", 1}}},
    {{{"potion_chi", 5}, {"potion_chi_3", 3}}},
    {{{"steel", 10}, {"pill_pack", 1}}},
    {{{"item_rarity", 2}, {"elixir_defense", 1}}},
}};

using Rewards::Name;
inline constexpr std::array<Name, 12> REWARD_NAMES = {{
    {"crystals", "Cristal Zerav"},
    {"steel", "Hierro Abisal"},
    {"potion_hp", "Pociones de vida"},
    {"potion_chi", "Pociones de chi"},
    {"potion_hp_3", "Pociones de vida superiores"},
    {"potion_chi_3", "Pociones de chi superiores"},
    {"elixir_attack", "Elixir de Ataque"},
    {"elixir_defense", "Elixir de Defensa"},
    {"pill_gold", "Píldora de Oro"},
    {"pill_exp", "Píldora de EXP"},
    {"pill_pack", "Paquete de Píldoras"},
    {"food_noodles", "Fideos del Valle"},
}};
// One gear piece of rarity 2, whatever its amount.
inline constexpr std::string_view ITEM_RARITY = "item_rarity";
inline constexpr std::string_view ITEM_RARITY_NAME = "Pieza épica";

// A claim or a check-in: the new record, and the reward (empty when refused).
struct Claim {
  Dict state;
  Dict reward;
};

// The daily record: `day`, `progress` (mission id -> units), `claimed` (ids in claim order),
// `checkin_day` and `checkin_count`.
Dict new_state();
[[nodiscard]] Dict roll(const Dict& state, std::string_view today);
// The table's entry, or nullptr; find() gives it as a record (empty for an unknown id).
const Mission* entry(std::string_view id);
Dict find(std::string_view id);
using Rewards::reward_record;
// A non-positive amount changes nothing: progress never goes back.
[[nodiscard]] Dict advance(const Dict& state, std::string_view event, int64_t amount = 1);
bool can_claim(const Dict& state, std::string_view id);
[[nodiscard]] Claim claim(const Dict& state, std::string_view id);
bool can_check_in(const Dict& state);
int checkin_index(const Dict& state);
[[nodiscard]] Claim check_in(const Dict& state);
int pending(const Dict& state);
std::string describe(const Dict& reward);
Dict sanitize(const Value& raw);

}  // namespace zerav::Missions
