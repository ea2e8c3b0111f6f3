/*
 * Checks the healing rules through static calls alone: which hero's slot heals, how much a hit
 * heals, and which targets qualify.
 */
#include "shared/heal_rules.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(HealRules, OnlySuyinHealsWithHerSkill) {
  EXPECT_EQ(HealRules::slot("suyin"), "skill");
  for (const char* hero : {"kaelen", "mei", "Suyin", ""}) EXPECT_EQ(HealRules::slot(hero), "");
}

TEST(HealRules, Amount) {
  // The healed amount is 16% of the input, rounded to a whole number: 1250 x 0.16 = 200.
  EXPECT_DOUBLE_EQ(HealRules::amount(1250), 200.0);
  EXPECT_DOUBLE_EQ(HealRules::amount(100), 16.0);
  EXPECT_DOUBLE_EQ(HealRules::amount(103.125), 17.0);  // 16.5 rounds away from zero
}

TEST(HealRules, WhoMayBeHealed) {
  struct Case {
    bool same_clan, pacifist, wanted;
    double distance;
    bool ok;
  };
  // Distance 7.0 still passes and 7.01 does not, so the limit is inclusive.
  const Case cases[] = {
      {false, true, false, 7.0, true},  {true, false, false, 0.0, true},
      {true, false, true, 3.0, false},  // a wanted character is never healed
      {true, true, false, 7.01, false}, {false, false, false, 1.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HealRules::may_heal(c.same_clan, c.pacifist, c.wanted, c.distance), c.ok)
        << c.same_clan << c.pacifist << c.wanted << " " << c.distance;
  }
}

}  // namespace
}  // namespace zerav
