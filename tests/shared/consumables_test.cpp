/*
 * Checks that the item table agrees with the effect table, and that lookups, shop prices and the
 * filled-up bag are derived from it.
 */
#include "shared/consumables.hpp"

#include "shared/effect_rules.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(Consumables, TableNamesKnownEffects) {
  for (const auto& e : Consumables::ITEMS) {
    // The pack is a container: it has contents instead of an effect, and each id inside must
    // itself be an item.
    if (e.id == "pill_pack") {
      EXPECT_EQ(e.effect, "");
      EXPECT_EQ(e.opens().size(), 3u);
      for (auto id : e.opens()) EXPECT_TRUE(Consumables::has(id)) << id;
      continue;
    }
    EXPECT_TRUE(EffectRules::has_def(e.effect)) << e.id;
    EXPECT_TRUE(e.opens().empty());
  }
}

TEST(Consumables, LookupsIconsAndSeconds) {
  EXPECT_TRUE(Consumables::has("food_tea"));
  EXPECT_FALSE(Consumables::has("potion_hp"));
  // Variants of a pill share one icon, so the length suffix is dropped; an unknown id comes back
  // unchanged.
  EXPECT_EQ(Consumables::icon("pill_exp_60"), "pill_exp");
  EXPECT_EQ(Consumables::icon("elixir_crit"), "elixir_crit");
  EXPECT_EQ(Consumables::icon("unknown"), "unknown");
  EXPECT_EQ(Consumables::seconds("pill_exp_60"), 3600.0);
  EXPECT_EQ(Consumables::seconds("elixir_attack"), 1800.0);
  // Zero covers both an item without an effect of its own and an unknown id.
  EXPECT_EQ(Consumables::seconds("pill_pack"), 0.0);
  EXPECT_EQ(Consumables::seconds("unknown"), 0.0);
  EXPECT_EQ(Consumables::find("pill_exp_supreme")->tier, 1);
}

TEST(Consumables, ShopAndComplete) {
  EXPECT_EQ(Consumables::shop(),
            (Dict{{"food_noodles", 120}, {"food_bun", 120}, {"food_tea", 100}}));
  const Dict bag{{"potion_hp", 2}, {"food_tea", -3}, {"pill_exp", 1}};
  const Dict full = Consumables::complete(bag);
  // One entry per table item, plus potion_hp, which is not in the table but is kept.
  EXPECT_EQ(full.size(), Consumables::ITEMS.size() + 1);
  EXPECT_EQ(full.get_int("potion_hp"), 2);
  EXPECT_EQ(full.get_int("food_tea"), 0);
  EXPECT_EQ(full.get_int("pill_exp"), 1);
  EXPECT_EQ(full.get_int("pill_pack"), 0);
  // The result is a copy; the negative count is raised to 0 only there.
  EXPECT_EQ(bag.get_int("food_tea"), -3);
}

}  // namespace
}  // namespace zerav
