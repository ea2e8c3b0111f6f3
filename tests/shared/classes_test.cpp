/*
 * Pins the hero table and the lookups that rest on it. An id resolves to one record, and an id
 * that is not listed resolves to kaelen's. Texts and sockets are read from that record, while
 * strike reach and the ranged flag both follow the hero's range multiplier.
 */
#include "shared/classes.hpp"

#include "shared/combat.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(Classes, TableOrderAndDefault) {
  const char* ids[] = {"kaelen", "lyra", "thorne", "sora", "vael", "bram", "mei", "suyin"};
  // Stops the test here on a wrong size, since the loop below indexes eight entries.
  ASSERT_EQ(Classes::HEROES.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Classes::HEROES[i].id, ids[i]);
    EXPECT_EQ(Classes::sanitize(ids[i]), ids[i]);
  }
  // Nothing is trimmed or lowercased before the match: "suyin " with its trailing space is
  // unknown.
  for (const char* bad : {"", "Kaelen", "KAELEN", "nadie", "suyin "}) {
    EXPECT_EQ(Classes::sanitize(bad), "kaelen") << bad;
    EXPECT_EQ(Classes::stats(bad).id, "kaelen") << bad;
  }
}

TEST(Classes, EntriesCarryTextsAndSockets) {
  const Classes::HeroEntry& suyin = Classes::stats("suyin");
  EXPECT_EQ(suyin.name, "Suyin");
  EXPECT_EQ(suyin.title, "Taumaturga del Equilibrio");
  EXPECT_EQ(suyin.role, "Maga curandera: lanza talismanes de lejos y su sello cura al clan");
  EXPECT_EQ(suyin.weapon, "sword");
  EXPECT_EQ(suyin.trim, "3fa38f");
  ASSERT_EQ(suyin.sockets().size(), 2u);
  EXPECT_EQ(suyin.sockets()[1].name, "TalismanSocket");
  EXPECT_EQ(suyin.sockets()[1].bone, "LeftHand");

  const Classes::HeroEntry& vael = Classes::stats("vael");
  ASSERT_EQ(vael.sockets().size(), 3u);
  EXPECT_EQ(vael.sockets()[0].name, "BowSocket_L");
  EXPECT_EQ(vael.sockets()[1].bone, "Spine2");
  EXPECT_EQ(Classes::stats("kaelen").sockets().size(), 1u);
  EXPECT_EQ(Classes::stats("thorne").title, "Lancero del Dragón");
}

TEST(Classes, ReachOfEveryStrike) {
  struct Case {
    const char* hero;
    double attack, skill, whirl, bolt;
  };
  // Reach is range x multiplier, held at 11, and area strikes are not scaled. For thorne (1.35):
  // 2.6 gives 3.51, 5 gives 6.75, whirl stays 3.6, and 9 gives 12.15, cut to 11.
  const Case cases[] = {
      {"kaelen", 2.6, 5, 3.6, 9},    {"lyra", 5.72, 11, 3.6, 11},  {"thorne", 3.51, 6.75, 3.6, 11},
      {"sora", 2.34, 4.5, 3.6, 8.1}, {"vael", 10.4, 11, 3.6, 11},  {"bram", 2.34, 4.5, 3.6, 8.1},
      {"mei", 4.68, 9, 3.6, 11},     {"suyin", 5.72, 11, 3.6, 11},
  };
  for (const Case& c : cases) {
    // Same order as Combat::SKILLS; a fifth skill there needs a fifth column here.
    const double want[] = {c.attack, c.skill, c.whirl, c.bolt};
    for (size_t k = 0; k < Combat::SKILLS.size(); ++k) {
      EXPECT_NEAR(Classes::reach(c.hero, Combat::SKILLS[k]), want[k], 1e-9)
          << c.hero << " " << Combat::SKILLS[k].kind;
    }
  }
  // A record works the same; a range above the cap is never shortened by it.
  EXPECT_NEAR(Classes::reach("vael", Dict{{"range", 9.0}, {"area", false}}), 11.0, 1e-9);
  EXPECT_NEAR(Classes::reach("vael", Dict{{"range", 3.6}, {"area", true}}), 3.6, 1e-9);
  // 20 x 2.2 would be 44; the limit is the range itself once that exceeds 11.
  EXPECT_NEAR(Classes::reach("lyra", 20.0, false), 20.0, 1e-9);
}

TEST(Classes, RangedAtMultiplierOf1_8) {
  for (const char* id : {"lyra", "vael", "mei", "suyin"}) EXPECT_TRUE(Classes::ranged(id)) << id;
  for (const char* id : {"kaelen", "thorne", "sora", "bram", "?"}) {
    EXPECT_FALSE(Classes::ranged(id)) << id;
  }
}

}  // namespace
}  // namespace zerav
