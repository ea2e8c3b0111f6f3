// Elixirs, foods and pills: each starts a timed status effect; the pill pack opens into pills.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace zerav::Consumables {

constexpr double MINUTE = 60.0;

struct ConsumableEntry {
  std::string_view id;
  std::string_view name;
  std::string_view effect;                       // effect id it starts; "" for the pack
  double minutes;                                // 0 for the pack
  std::array<std::string_view, 3> source_slots;  // chest, daily, forge, quest, shop
  size_t source_count;
  int price;              // gold, shop items only; 0 otherwise
  std::string_view icon;  // "" when the icon is the id itself
  int tier;
  std::array<std::string_view, 3> open_slots;  // what a pack holds
  size_t open_count;

  constexpr std::span<const std::string_view> sources() const {
    return {source_slots.data(), source_count};
  }
  constexpr std::span<const std::string_view> opens() const {
    return {open_slots.data(), open_count};
  }
};

constexpr std::array<ConsumableEntry, 15> ITEMS = {{
    {"elixir_attack",
     "Elixir de Ataque",
     "elixir_atk",
     30,
     {"chest", "daily", "forge"},
     3,
     0,
     "",
     0,
     {},
     0},
    {"elixir_defense",
     "Elixir de Defensa",
     "elixir_def",
     30,
     {"chest", "daily", "forge"},
     3,
     0,
     "",
     0,
     {},
     0},
    {"elixir_speed",
     "Elixir de Velocidad",
     "elixir_speed",
     30,
     {"chest", "quest", "forge"},
     3,
     0,
     "",
     0,
     {},
     0},
    {"elixir_crit",
     "Elixir de Precisión",
     "elixir_crit",
     30,
     {"chest", "forge"},
     2,
     0,
     "",
     0,
     {},
     0},
    {"elixir_regen",
     "Elixir de Regeneración",
     "elixir_regen",
     30,
     {"chest", "daily", "quest"},
     3,
     0,
     "",
     0,
     {},
     0},
    {"food_noodles", "Fideos del Valle", "food_noodles", 60, {"shop"}, 1, 120, "", 0, {}, 0},
    {"food_bun", "Bollo de Loto", "food_bun", 60, {"shop"}, 1, 120, "", 0, {}, 0},
    {"food_tea", "Té de Jade", "food_tea", 60, {"shop"}, 1, 100, "", 0, {}, 0},
    {"pill_exp", "Píldora de EXP", "pill_exp", 30, {"chest", "daily", "quest"}, 3, 0, "", 0, {}, 0},
    {"pill_exp_60",
     "Píldora de EXP (60 min)",
     "pill_exp",
     60,
     {"chest", "quest"},
     2,
     0,
     "pill_exp",
     0,
     {},
     0},
    {"pill_exp_supreme",
     "Píldora Suprema de EXP",
     "pill_exp_supreme",
     60,
     {"chest"},
     1,
     0,
     "",
     1,
     {},
     0},
    {"pill_loot", "Píldora de Botín", "pill_loot", 30, {"chest", "daily"}, 2, 0, "", 0, {}, 0},
    {"pill_gold",
     "Píldora de Oro",
     "pill_gold",
     30,
     {"chest", "daily", "quest"},
     3,
     0,
     "",
     0,
     {},
     0},
    {"pill_gold_60",
     "Píldora de Oro (60 min)",
     "pill_gold",
     60,
     {"chest"},
     1,
     0,
     "pill_gold",
     0,
     {},
     0},
    {"pill_pack",
     "Paquete de Píldoras",
     "",
     0,
     {"chest", "quest"},
     2,
     0,
     "",
     0,
     {"pill_exp", "pill_loot", "pill_gold"},
     3},
}};

// The entry of an id; nullptr outside the table.
const ConsumableEntry* find(std::string_view item);
bool has(std::string_view item);
// The entry's icon, else the id itself (also for an id outside the table).
std::string icon(std::string_view item);
// minutes x 60; 0 for the pack and for an id outside the table.
double seconds(std::string_view item);
// id to price for each entry sold in the shop, in table order.
Dict shop();
// A copy with every consumable id present, a missing or negative count becoming 0.
Dict complete(const Dict& bag);

}  // namespace zerav::Consumables
