#include "shared/combat.hpp"

#include "shared/domains.hpp"
#include "shared/rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zerav {
namespace {

TEST(Combat, KindsOfFixedMonsterIds) {
  struct Case {
    int id;
    const char* kind;
  };
  const Case cases[] = {{0, "wolf"},   {2, "wolf"},  {3, "golem"}, {4, "wolf"},
                        {23, "golem"}, {24, "wolf"}, {29, "wolf"}, {30, "golem"},
                        {33, "golem"}, {34, "boss"}, {40, "boss"}, {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(Combat::kind_of(c.id), c.kind) << c.id;
  EXPECT_EQ(Combat::kind_index_end(), 35);
}

TEST(Combat, TablesLookUpByKind) {
  ASSERT_NE(Combat::skill("bolt"), nullptr);
  EXPECT_EQ(Combat::skill("bolt")->level, 3);
  EXPECT_EQ(Combat::skill("ultimate"), nullptr);
  ASSERT_NE(Combat::monster("golem"), nullptr);
  EXPECT_EQ(Combat::monster("golem")->name, "Guardián de cristal");
  EXPECT_EQ(Combat::monster("boss")->name, "Behemot de Cristal");
  EXPECT_EQ(Combat::monster("dragon"), nullptr);
  ASSERT_NE(Combat::potion("potion_chi"), nullptr);
  EXPECT_EQ(Combat::potion("potion_chi")->stat, "chi");
  EXPECT_DOUBLE_EQ(Combat::potion("potion_hp")->amount, 45.0);
}

TEST(Combat, VitalsAndDamageByLevel) {
  EXPECT_DOUBLE_EQ(Combat::max_hp(1), 100.0);
  EXPECT_DOUBLE_EQ(Combat::max_hp(11), 220.0);
  EXPECT_DOUBLE_EQ(Combat::max_chi(11), 160.0);
  EXPECT_DOUBLE_EQ(Combat::damage("attack", 10), 21.0);  // 12 x 1.72 = 20.64
  EXPECT_DOUBLE_EQ(Combat::damage("bolt", 1, 100), 415.0);
  EXPECT_DOUBLE_EQ(Combat::damage("skill", 1, 0.25), 31.0);  // 30.5 rounds away from zero
  EXPECT_DOUBLE_EQ(Combat::damage("ultimate", 10, 100), 0.0);
  // A garbage level from a record gives a number, not an overflow.
  EXPECT_TRUE(std::isfinite(Combat::max_hp(std::numeric_limits<int>::min())));
}

TEST(Combat, UnlockLevels) {
  struct Case {
    const char* kind;
    int level;
    bool open;
  };
  const Case cases[] = {{"attack", 1, true}, {"skill", 1, true}, {"whirl", 1, false},
                        {"whirl", 2, true},  {"bolt", 2, false}, {"bolt", 3, true},
                        {"nada", 200, false}};
  for (const Case& c : cases) EXPECT_EQ(Combat::unlocked(c.kind, c.level), c.open) << c.kind;
}

TEST(Combat, AddXpPassesSeveralLevels) {
  struct Case {
    int level;
    int64_t xp, gained;
    int want_level;
    int64_t want_xp;
  };
  const Case cases[] = {
      {1, 0, 7318, 3, 0},  // 1,200 for level 1, then 6,118 for level 2
      {1, 0, 7317, 2, 6117}, {1, 1000, 199, 1, 1199}, {199, 0, 100000000000LL, 200, 0},
      {200, 5, 10, 200, 0},  // nothing is kept at the cap
      {1, 0, -50, 1, 0},     // a negative gain never leaves negative experience
      {0, 0, 1200, 2, 0},    // a level below 1 counts as 1
  };
  for (const Case& c : cases) {
    const Combat::LevelUp r = Combat::add_xp(c.level, c.xp, c.gained);
    EXPECT_EQ(r.level, c.want_level) << c.level << "+" << c.gained;
    EXPECT_EQ(r.xp, c.want_xp) << c.level << "+" << c.gained;
  }
  // Experience beyond 32 bits keeps its value.
  const Combat::LevelUp high = Combat::add_xp(140, 0, Combat::xp_needed(140) - 1);
  EXPECT_EQ(high.level, 140);
  EXPECT_EQ(high.xp, 5039247934LL);
}

TEST(Combat, CampCentreLiesBeyondTheVein) {
  for (const glm::vec3& vein : Rules::VEINS) {
    const glm::vec3 camp = Combat::camp_center(vein);
    const glm::vec3 centre = Domains::center_of(vein);
    EXPECT_NEAR(Rules::flat_distance(camp, vein), 8.5, 1e-4);
    EXPECT_NEAR(Rules::flat_distance(camp, centre), Rules::flat_distance(vein, centre) + 8.5, 1e-3);
  }
  const glm::vec3 first = Combat::camp_center(Rules::VEINS[0]);  // (0, 0, -28)
  EXPECT_NEAR(first.x, 0.0f, 1e-5);
  EXPECT_NEAR(first.z, -36.5f, 1e-5);
  // A vein at its domain centre gives the vein point itself.
  const glm::vec3 at_centre{400.0f, 0.0f, 0.0f};
  EXPECT_EQ(Combat::camp_center(at_centre), at_centre);
  // A vein above its domain centre: the 8.5 m run along the full direction, rising with it.
  const glm::vec3 raised = Combat::camp_center({0.0f, 6.0f, 8.0f});
  EXPECT_NEAR(raised.x, 0.0f, 1e-5);
  EXPECT_NEAR(raised.y, 11.1f, 1e-5);
  EXPECT_NEAR(raised.z, 14.8f, 1e-5);
}

}  // namespace
}  // namespace zerav
