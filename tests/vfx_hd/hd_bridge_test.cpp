// The bridge from the game to the layered effects: which strikes and boss effects are drawn, the
// slots, impact delays and contexts, the specials and their scales, the stretched warning, the
// world effects' palettes, rarities, the loot spot and the warm-up holder.
#include "vfx_hd/hd_bridge.hpp"

#include "engine/core/scene_tree.hpp"
#include "vfx_hd/hd_fx.hpp"
#include "vfx_hd/hd_recipes.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;

namespace {

TEST(HdBridge, WhatIsDrawnAndWhen) {
  // A strike is drawn when both the hero and the slot are known to the bridge: a known hero's dash
  // and an unknown hero's attack both come back false.
  EXPECT_TRUE(HdBridge::live("kaelen", "attack"));
  EXPECT_FALSE(HdBridge::live("kaelen", "dash"));
  EXPECT_FALSE(HdBridge::live("nadie", "attack"));
  // The flag outranks the slot's own name, so the same "bolt" becomes "ultimate" when it is set.
  EXPECT_EQ(HdBridge::slot_of("bolt", true), "ultimate");
  EXPECT_EQ(HdBridge::slot_of("bolt", false), "bolt");
  EXPECT_NEAR(HdBridge::impact_delay("thorne", "attack"), 0.07, 1e-9);
  EXPECT_NEAR(HdBridge::impact_delay("thorne", "bolt"), 0.22, 1e-9);
  // An unknown hero still gets a delay, chosen by slot: 0.1 s for the attack, 0.15 s for the three
  // middle slots and 0.3 s for the ultimate.
  EXPECT_NEAR(HdBridge::impact_delay("nadie", "attack"), 0.1, 1e-9);
  for (const char* slot : {"skill", "whirl", "bolt"})
    EXPECT_NEAR(HdBridge::impact_delay("nadie", slot), 0.15, 1e-9) << slot;
  EXPECT_NEAR(HdBridge::impact_delay("nadie", "ultimate"), 0.3, 1e-9);

  EXPECT_TRUE(HdBridge::boss_live("frost_lotus_empress"));
  EXPECT_FALSE(HdBridge::boss_live("nadie"));
  EXPECT_EQ(HdBridge::special_kind("abyssal_void_dragon", "cone"), "aliento");
  EXPECT_EQ(HdBridge::special_kind("abyssal_void_dragon", "line"), "");
  // The switch is a reference to shared state. It silences boss effects and specials alike, and
  // has to go back to false or later tests in the process would see no bosses.
  HdBridge::bosses_off() = true;
  EXPECT_FALSE(HdBridge::boss_live("frost_lotus_empress"));
  EXPECT_EQ(HdBridge::special_kind("abyssal_void_dragon", "cone"), "");
  HdBridge::bosses_off() = false;
  EXPECT_DOUBLE_EQ(HdBridge::special_scale("aliento", 8.0), 0.5);
  EXPECT_DOUBLE_EQ(HdBridge::special_scale("golpe", 8.0), 1.0);

  // Ranks outside the list clamp to its ends: -1 reads as the first name and 9 as the last.
  EXPECT_EQ(HdBridge::rarity_name(-1), "comun");
  EXPECT_EQ(HdBridge::rarity_name(1), "raro");
  EXPECT_EQ(HdBridge::rarity_name(3), "legendario");
  EXPECT_EQ(HdBridge::rarity_name(9), "legendario");
  const glm::vec3 spot = HdBridge::loot_spot({1.0f, 0.0f, 2.0f}, 0.0f);
  // Yaw 0 faces +z and the spot lies 1.6 behind the given point: 2.0 - 1.6 = 0.4.
  EXPECT_NEAR(spot.z, 0.4f, 1e-6f);
  EXPECT_EQ(HdBridge::weapon_trail("kaelen").tone, "dfe7f5");
}

TEST(HdBridge, ContextsOfStrikesAndBlows) {
  const glm::vec3 o(2.0f, 0.0f, 3.0f);
  // Without a target the aim point is derived from the facing, here 7 m along +z from the caster's
  // position.
  const HdFx::EffectContext lyra = HdBridge::hero_context("lyra", "attack", o, 0.0f, std::nullopt);
  ASSERT_TRUE(lyra.to.has_value());
  EXPECT_NEAR(glm::distance(*lyra.to, o + glm::vec3(0.0f, 0.0f, 7.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(lyra.from->y, 1.1f, 1e-6f);
  EXPECT_FALSE(lyra.clear.has_value());
  const HdFx::EffectContext whirl =
      HdBridge::hero_context("kaelen", "whirl", o, 1.0f, std::nullopt, 3, 3.6f, 1.0f, true);
  // The whirl is centred on its caster, so its aim point is the origin itself, whatever the yaw.
  EXPECT_NEAR(glm::distance(*whirl.to, o), 0.0f, 1e-6f);
  // The clear-out point appears with the last argument, the own-strike flag; the call above leaves
  // it out and gets none.
  ASSERT_TRUE(whirl.clear.has_value());
  EXPECT_EQ(*whirl.clear, o);
  EXPECT_EQ(whirl.combo, 3);
  EXPECT_TRUE(whirl.own);
  const glm::vec3 target(5.0f, 0.0f, 5.0f);
  EXPECT_EQ(*HdBridge::hero_context("kaelen", "attack", o, 0.0f, target).to, target);

  const HdFx::EffectContext blow = HdBridge::boss_context(o, 0.5f, target, 1.3f);
  // The chest height grows with the boss: 1.1 x 1.3 = 1.43 above its feet.
  EXPECT_NEAR(blow.from->y - o.y, 1.43f, 1e-5f);
  EXPECT_FLOAT_EQ(blow.scale, 1.3f);
  EXPECT_EQ(*blow.to, target);
}

TEST(HdBridge, EffectsPlayUnderTheWorldAndTheWarmUpLeaves) {
  // The recipe book is shared by the whole process, so it is filled here and emptied again in the
  // last line.
  HdRecipes::install();
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  // The warning fills from now; its blast waits for the warning's end.
  const std::vector<Node3D*> warning = HdBridge::telegraph(world, {0.0f, 0.0f, 0.0f}, 6.4f, 2.0);
  EXPECT_EQ(warning.size(), 1u);
  HdBridge::world_fx(world, "botin", {1.0f, 0.0f, 1.0f}, "epico");
  HdBridge::common(world, "impacto", {0.0f, 1.0f, 0.0f});
  HdBridge::prewarm(world);
  ASSERT_NE(world.find_child("HdPrewarm"), nullptr);
  // Thirty steps of 1/60 s make 0.5 s, twice the holder's life.
  for (int i = 0; i < 30; ++i) tree.step(1.0 / 60.0);
  EXPECT_EQ(world.find_child("HdPrewarm"), nullptr) << "the warm-up holder goes after 0.25 s";
  // About 6.7 s more, enough for the blast due at 2 s to start inside the tree before the shared
  // state is torn down.
  for (int i = 0; i < 400; ++i) tree.step(1.0 / 60.0);
  HdFx::shutdown();
  HdFx::install_book({});
}

}  // namespace
