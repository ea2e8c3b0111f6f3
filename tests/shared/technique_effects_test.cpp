/*
 * Checks the table that links techniques to status effects. Entries are matched by display name,
 * so a renamed technique would lose its effect without a build error, and the first test guards
 * against that. The others pin how strength is computed from attack or health and that it reaches
 * the effect rules.
 */
#include "shared/technique_effects.hpp"

#include "shared/effect_rules.hpp"
#include "shared/skill_db.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(TechniqueEffects, EveryEntryNamesATechniqueAndAKnownEffect) {
  for (const auto& n : TechniqueEffects::BY_NAME) {
    bool found = false;
    for (const auto& hero : Skills::SKILLS)
      for (const auto& t : hero.techniques) found = found || t.name == n.name;
    EXPECT_TRUE(found) << n.name;
    EXPECT_TRUE(EffectRules::has_def(n.effect.id)) << n.name;
    EXPECT_GT(n.effect.dur, 0.0);
    EXPECT_EQ(TechniqueEffects::of(n.name).size(), 1u);
  }
  EXPECT_TRUE(TechniqueEffects::of("Tajo Creciente").empty());
  EXPECT_TRUE(TechniqueEffects::of("Nada").empty());
}

TEST(TechniqueEffects, Amounts) {
  const auto amount = [](const char* name, double atk, double hp) {
    return TechniqueEffects::value_of(TechniqueEffects::of(name).front(), atk, hp);
  };
  // Bleeding is 1% of attack and poison 0.8%: 333 * 0.008 = 2.664, shown as 2.7. Both have a floor
  // of 0.1, so they still hurt at zero attack.
  EXPECT_DOUBLE_EQ(amount("Corte del Viento Sangriento", 250, 0), 2.5);
  EXPECT_DOUBLE_EQ(amount("Corte del Viento Sangriento", 4, 0), 0.1);
  EXPECT_DOUBLE_EQ(amount("Filo Tóxico", 333, 0), 2.7);
  EXPECT_DOUBLE_EQ(amount("Filo Tóxico", 0.0, 0), 0.1);
  // Shields are 12% of maximum health in whole points: 1234 * 0.12 = 148.08 gives 148.
  EXPECT_DOUBLE_EQ(amount("Velo de Pétalos", 0, 1234), 148.0);
  EXPECT_DOUBLE_EQ(amount("Escudo de Brisa", 0, 1250), 150.0);  // 150 exactly
  EXPECT_DOUBLE_EQ(amount("Embate Sísmico", 999, 999), 0.0);
  // Fixed strengths ignore both stats. The slow of -40 becomes a speed factor of 1 - 0.4 = 0.6 in
  // the next test.
  EXPECT_DOUBLE_EQ(amount("Corte de Tendón", 999, 999), -40.0);
}

TEST(TechniqueEffects, AmountsSetTheEffectStrength) {
  const auto& effect = TechniqueEffects::of("Corte de Tendón").front();
  const auto list =
      EffectRules::add({}, effect.id, effect.dur, TechniqueEffects::value_of(effect, 100, 1000));
  EXPECT_DOUBLE_EQ(EffectRules::speed_mult(list), 0.6);
}

}  // namespace
}  // namespace zerav
