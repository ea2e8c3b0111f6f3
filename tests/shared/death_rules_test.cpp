/*
 * Checks when a fallen player may choose and what each way of reviving costs and restores.
 */
#include "shared/death_rules.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(DeathRules, ChoiceOpensAfterOneAndAHalfSeconds) {
  EXPECT_FALSE(DeathRules::can_choose(30.0));
  // The argument is the time left of 30 seconds, so it counts down: 28.6 means 1.4 seconds have
  // passed, 28.5 is the first moment that opens the choice.
  EXPECT_FALSE(DeathRules::can_choose(28.6));
  EXPECT_TRUE(DeathRules::can_choose(28.5));
  EXPECT_TRUE(DeathRules::can_choose(0.0));
}

TEST(DeathRules, ReviveOptions) {
  struct Case {
    const char* kind;
    int64_t gold;
    bool ok;
    const char* where;
    int cost;
    double hp;
    const char* reason;
  };
  // A refusal for lack of gold still reports the price of 50, while an unknown kind reports 0.
  // Reviving on the spot restores half the health, the city all of it.
  const Case cases[] = {
      {"city", 0, true, "city", 0, 1.0, ""},
      {"here", 50, true, "here", 50, 0.5, ""},
      {"here", 9999, true, "here", 50, 0.5, ""},
      {"here", 49, false, "", 50, 0.0, "Necesitás 50 de oro para resucitar acá"},
      {"here", -10, false, "", 50, 0.0, "Necesitás 50 de oro para resucitar acá"},
      {"cielo", 1000, false, "", 0, 0.0, "Opción desconocida"},
      {"", 1000, false, "", 0, 0.0, "Opción desconocida"},
  };
  for (const Case& c : cases) {
    const DeathRules::ReviveResult r = DeathRules::revive(c.kind, c.gold);
    EXPECT_EQ(r.ok, c.ok) << c.kind << " " << c.gold;
    EXPECT_EQ(r.where, c.where) << c.kind << " " << c.gold;
    EXPECT_EQ(r.cost, c.cost) << c.kind << " " << c.gold;
    EXPECT_DOUBLE_EQ(r.hp, c.hp) << c.kind << " " << c.gold;
    EXPECT_EQ(r.reason, c.reason) << c.kind << " " << c.gold;
  }
  const Dict d = DeathRules::revive("here", 10).to_dict();
  // The order of the keys is part of the expected record.
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"ok", "where", "cost", "hp", "reason"}));
  EXPECT_EQ(d.get_int("cost"), 50);
}

}  // namespace
}  // namespace zerav
