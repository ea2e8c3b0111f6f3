/*
 * Checks supply chests, item names and descriptions, and the shop and forge tables. A chest is a
 * pure function of five rolls, so fixed rolls pin exact contents while a seeded generator covers
 * many combinations. The tests also tie the tables together: what a chest, the shop or the forge
 * names must be a known bag item.
 */
#include "shared/supply_rules.hpp"

#include "engine/core/random.hpp"
#include "shared/consumables.hpp"
#include "shared/potion_grades.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace zerav {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay outside the
// unnamed namespace. Failed comparisons then print the dictionary's contents.
void PrintTo(const Dict& d, std::ostream* os) {
  *os << Value(d).debug_string();
}

namespace {

// Five unit draws from the caller's source, in the order the chest reads them.
std::array<double, 5> draw(RandomSource& rng) {
  std::array<double, 5> r{};
  for (double& x : r) x = rng.unit();
  return r;
}

// The values sit on both sides of the limits: rolls[1] adds the grade 5 potion at 0.049 but not at
// 0.05, rolls[2] adds an elixir at 0.49 but not at 0.5, and rolls[4] a pill at 0.39 but not at
// 0.4. One roll, rolls[3], picks both the elixir and the pill.
TEST(SupplyRules, ChestRollsWithFixedSource) {
  const struct {
    std::array<double, 5> rolls;
    Dict supplies;
  } cases[] = {
      {{0.1, 0.5, 0.2, 0.99, 0.1},
       Dict{{"potion_hp_4", 3}, {"potion_chi_4", 2}, {"elixir_regen", 1}, {"pill_exp_supreme", 1}}},
      {{0.9, 0.9, 0.9, 0.0, 0.9}, Dict{{"potion_hp_3", 3}, {"potion_chi_3", 2}}},
      {{0.35, 0.049, 0.49, 0.0, 0.39},
       Dict{{"potion_hp_3", 3},
            {"potion_chi_3", 2},
            {"potion_hp_5", 1},
            {"elixir_attack", 1},
            {"pill_exp", 1}}},
      {{0.0, 0.05, 0.5, 0.5, 0.4}, Dict{{"potion_hp_4", 3}, {"potion_chi_4", 2}}},
      // rolls[3] = 0.45: elixir 2 (0.45 x 5 = 2.25), pill 3 (0.45 x 7 = 3.15)
      {{0.5, 0.5, 0.0, 0.45, 0.0},
       Dict{{"potion_hp_3", 3}, {"potion_chi_3", 2}, {"elixir_speed", 1}, {"pill_exp_60", 1}}},
  };
  for (const auto& c : cases) {
    FixedRandom rng(c.rolls);
    EXPECT_EQ(SupplyRules::chest(draw(rng)), c.supplies);
  }
}

TEST(SupplyRules, ChestToleratesOddRolls) {
  EXPECT_EQ(SupplyRules::chest(std::vector<double>{}),
            (Dict{{"potion_hp_3", 3}, {"potion_chi_3", 2}}));
  // Negative rolls act like 0, NaN wins nothing, and 7.5 picks the last elixir and pill instead of
  // running past their tables.
  const std::vector<double> odd{-1.0, std::nan(""), 0.0, 7.5, -0.5};
  EXPECT_EQ(
      SupplyRules::chest(odd),
      (Dict{
          {"potion_hp_4", 3}, {"potion_chi_4", 2}, {"elixir_regen", 1}, {"pill_exp_supreme", 1}}));
  // Every pick names a bag item over many seeded chests.
  Pcg32 rng(11);
  for (int i = 0; i < 2000; ++i)
    for (const auto& e : SupplyRules::chest(draw(rng)))
      EXPECT_TRUE(SupplyRules::is_bag_item(e.key));
}

TEST(SupplyRules, TitlesAndDescriptions) {
  EXPECT_EQ(SupplyRules::title("pill_pack"), "Paquete de Píldoras");
  EXPECT_EQ(SupplyRules::title("steel"), "steel");
  EXPECT_EQ(SupplyRules::title("potion_chi_5"), "Poción de Chi Suprema");
  EXPECT_TRUE(SupplyRules::is_bag_item("potion_hp_1"));
  EXPECT_TRUE(SupplyRules::is_bag_item("food_bun"));
  EXPECT_FALSE(SupplyRules::is_bag_item("potion_hp_2"));
  // Entries with a count of 0 or a count that is not a number are left out, and unknown ids appear
  // under their own id.
  EXPECT_EQ(SupplyRules::describe(Dict{{"potion_hp", 2}, {"food_tea", 0}}),
            "2 Poción de Vida Común");
  EXPECT_EQ(SupplyRules::describe(Dict{{"steel", 5}, {"food_tea", 1}, {"x", "3"}}),
            "5 steel, 1 Té de Jade");
  EXPECT_EQ(SupplyRules::describe(Dict{}), "");
}

TEST(SupplyRules, ShopAndForgeNameBagItems) {
  for (const auto& s : SupplyRules::SHOP) EXPECT_TRUE(SupplyRules::is_bag_item(s.key)) << s.key;
  for (const auto& r : SupplyRules::FORGE) EXPECT_TRUE(SupplyRules::is_bag_item(r.key)) << r.key;
  // A price lists only the materials it needs, so a zero amount must not appear as a key. Items
  // without a recipe give a null pointer.
  EXPECT_EQ(SupplyRules::forge("potion_hp_5")->price(),
            (Dict{{"gold", 400}, {"herbs", 8}, {"cores", 1}}));
  EXPECT_EQ(SupplyRules::forge("elixir_crit")->price(),
            (Dict{{"gold", 300}, {"herbs", 5}, {"stones", 3}}));
  EXPECT_EQ(SupplyRules::forge("potion_chi_3")->price(), (Dict{{"gold", 60}, {"herbs", 2}}));
  EXPECT_EQ(SupplyRules::forge("elixir_regen"), nullptr);
}

}  // namespace
}  // namespace zerav
