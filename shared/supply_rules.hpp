// Supplies besides gear: shop prices in gold, forge recipes, the supply roll of a chest, and the
// display names and descriptions of bag contents (potion keys and consumable ids).
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zerav::SupplyRules {

struct ShopPrice {
  std::string_view key;
  int64_t gold;
};
// Gold per unit.
constexpr std::array<ShopPrice, 7> SHOP = {{{"potion_hp_1", 20},
                                            {"potion_chi_1", 20},
                                            {"potion_hp", 50},
                                            {"potion_chi", 50},
                                            {"food_noodles", 120},
                                            {"food_bun", 120},
                                            {"food_tea", 100}}};

struct ForgeRecipe {
  std::string_view key;
  int64_t gold;
  int64_t herbs;
  int64_t stones;
  int64_t cores;
  // The price of one unit: gold, herbs, then stones or cores where the recipe needs them.
  Dict price() const;
};
constexpr std::array<ForgeRecipe, 10> FORGE = {{
    {"potion_hp_3", 60, 2, 0, 0},
    {"potion_chi_3", 60, 2, 0, 0},
    {"potion_hp_4", 150, 4, 1, 0},
    {"potion_chi_4", 150, 4, 1, 0},
    {"potion_hp_5", 400, 8, 0, 1},
    {"potion_chi_5", 400, 8, 0, 1},
    {"elixir_attack", 250, 5, 2, 0},
    {"elixir_defense", 250, 5, 2, 0},
    {"elixir_speed", 250, 5, 2, 0},
    {"elixir_crit", 300, 5, 3, 0},
}};
// The recipe of a bag key; nullptr when the forge does not make it.
const ForgeRecipe* forge(std::string_view key);

// Chest supplies.
struct Count {
  std::string_view key;
  int64_t count;
};
constexpr std::array<Count, 2> CHEST_POTIONS = {{{"potion_hp_3", 3}, {"potion_chi_3", 2}}};
constexpr double CHEST_HIGH_CHANCE = 0.35;
constexpr double CHEST_SUPREME_CHANCE = 0.05;
constexpr double CHEST_ELIXIR_CHANCE = 0.5;
constexpr double CHEST_PILL_CHANCE = 0.4;
constexpr std::array<std::string_view, 5> CHEST_ELIXIRS = {
    "elixir_attack", "elixir_defense", "elixir_speed", "elixir_crit", "elixir_regen"};
constexpr std::array<std::string_view, 7> CHEST_PILLS = {
    "pill_exp",     "pill_loot", "pill_gold",       "pill_exp_60",
    "pill_gold_60", "pill_pack", "pill_exp_supreme"};
constexpr size_t CHEST_ROLLS = 5;

// A potion key or a consumable id.
bool is_bag_item(std::string_view key);
// The potion title, else the consumable's name, else the key itself.
std::string title(std::string_view key);
// The supplies of one chest, bag key to count, from five rolls in [0, 1) drawn by the caller:
// grade-4 potions, a supreme health potion, an elixir, a pill (rolls[3] picks both).
// A missing roll counts as 1 (no extra); a roll outside [0, 1) is held inside it.
Dict chest(std::span<const double> rolls);
// "2 Poción de Vida Común, 1 Té de Jade": each key with a count above 0, in record order.
std::string describe(const Dict& items);

}  // namespace zerav::SupplyRules
