/*
 * Checks which effect a bite leaves, given its source, its damage and a roll. The roll is passed
 * in, so both sides of a chance can be tested exactly. The answer is an empty record when nothing
 * happens.
 */
#include "shared/monster_effects.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(MonsterEffects, BiteShareRoundsAndHasAFloorOfOne) {
  struct Case {
    const char* source;
    double bite;
    double roll;
    const char* id;  // "" for no effect
    double dur;
    double value;
  };
  // The roll must lie below the chance: 0.3499 stuns and 0.35 does not. Bleed, poison and burn
  // scale with the bite, as in 4 % of 250, which is 10.
  const Case cases[] = {
      {"wolf", 40.0, 0.1, "bleed", 4.0, 1.0},  // 1.2 rounds to 1
      {"wolf", 10.0, 0.1, "bleed", 4.0, 1.0},  // 0.3 raised to 1
      {"wolf", 50.0, 0.1, "bleed", 4.0, 2.0},  // 1.5 rounds away from zero
      {"wolf", 40.0, 0.2, "", 0.0, 0.0},       // a roll at the chance misses
      {"venomsilk_spider_matriarch", 100.0, 0.99, "poison", 5.0, 5.0},
      {"bloodmoon_wolf_lord", 250.0, 0.0, "bleed", 5.0, 10.0},
      {"crimson_phoenix_demon_warlord", 90.0, 0.5, "burn", 4.0, 5.0},  // 4.5
      {"frost_lotus_empress", 999.0, 0.5, "slow", 3.0, -30.0},
      {"thunderous_oni_monk", 80.0, 0.3499, "stun", 0.8, 0.0},
      {"thunderous_oni_monk", 80.0, 0.35, "", 0.0, 0.0},
      {"golem", 80.0, 0.0, "", 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Dict e = MonsterEffects::roll(c.source, c.bite, c.roll);
    EXPECT_EQ(e.get_text("id"), c.id) << c.source << " " << c.roll;
    // Rows without an effect are already checked by their empty id, and have no duration or value
    // to compare.
    if (e.empty()) continue;
    EXPECT_DOUBLE_EQ(e.get_float("dur"), c.dur) << c.source;
    EXPECT_DOUBLE_EQ(e.get_float("value"), c.value) << c.source;
  }
}

}  // namespace
}  // namespace zerav
