/*
 * Checks the level curve and what is derived from it: experience for a level, for monsters and for
 * quests, enemy multipliers, and the row that gathers them. Expected values are literal results,
 * so a change to the formula or its rounding shows up here. Extreme levels are included because
 * the functions must return defined numbers for every int.
 */
#include "shared/level_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zerav {
namespace {

struct CurveCase {
  int level;
  int64_t needed;
  int64_t mob;  // -1: no check value
};

TEST(LevelTable, CurveCheckValues) {
  // Where given, monster experience is the needed amount without the special doubling, times the
  // level's share, then rounded. Level 20: 3971913 / 2 x 0.0005 = 992.98, so 993.
  const CurveCase cases[] = {
      {1, 1200, 1},
      {2, 6118, 4},
      {10, 268647, 163},
      {19, 1214094, 620},
      {20, 3971913, 993},
      {21, 2227228, 1091},
      {40, 30723798, -1},
      {100, 1262991829, 12630},
      {140, 5039247935LL, -1},
      {200, 20850220326LL, 52126},
  };
  for (const CurveCase& c : cases) {
    EXPECT_EQ(Levels::xp_needed(c.level), c.needed) << "level " << c.level;
    if (c.mob >= 0) {
      EXPECT_EQ(Levels::mob_xp(c.level), c.mob) << "level " << c.level;
    }
  }
  // The special factor doubles only the special level itself.
  EXPECT_GT(Levels::xp_needed(20), Levels::xp_needed(21));
}

TEST(LevelTable, EliteAndQuestExperience) {
  // Elites are worth eight times a normal monster: 993 x 8 = 7944.
  EXPECT_EQ(Levels::mob_xp(20, true), 7944);
  // The minimum of 1 applies before the elite factor.
  EXPECT_EQ(Levels::mob_xp(1, true), 8);
  // Quests give about 1.4 times the level's need at 1 and 19 but only about 0.175 times at 20, so
  // the reward falls at that step.
  EXPECT_EQ(Levels::quest_xp(1), 1680);
  EXPECT_EQ(Levels::quest_xp(19), 1699731);
  EXPECT_EQ(Levels::quest_xp(20), 695085);
  // Levels far past the cap saturate instead of overflowing.
  EXPECT_EQ(Levels::mob_xp(1 << 30, true), std::numeric_limits<int64_t>::max());
}

TEST(LevelTable, SpecialLevelsAndEras) {
  for (int level = 1; level <= 201; ++level) {
    EXPECT_EQ(Levels::is_special(level), level % 20 == 0 && level <= 200) << level;
  }
  EXPECT_DOUBLE_EQ(Levels::special_factor(40), 2.0);
  EXPECT_DOUBLE_EQ(Levels::special_factor(41), 1.0);
  EXPECT_DOUBLE_EQ(Levels::era(0), 1.0);
  EXPECT_DOUBLE_EQ(Levels::era(19), 1.0);
  EXPECT_DOUBLE_EQ(Levels::era(20), 1.45);
  EXPECT_DOUBLE_EQ(Levels::era(139), 10.5);
  EXPECT_DOUBLE_EQ(Levels::era(200), 34.0);
  EXPECT_DOUBLE_EQ(Levels::enemy_hp_mult(1), 1.0);
  EXPECT_DOUBLE_EQ(Levels::enemy_atk_mult(20), std::pow(1.032, 19) * 2.0);
}

TEST(LevelTable, MobShareInterpolates) {
  EXPECT_DOUBLE_EQ(Levels::mob_share(1), 0.0007);
  // Level 10 lies 9 of 19 steps between level 1 (0.0007) and level 20 (0.0005), about 0.000605.
  EXPECT_NEAR(Levels::mob_share(10), 0.0007 - 0.0002 * 9.0 / 19.0, 1e-15);
  EXPECT_NEAR(Levels::mob_share(40), 0.0003, 1e-15);
  EXPECT_NEAR(Levels::mob_share(150), 0.0000125, 1e-15);
  EXPECT_DOUBLE_EQ(Levels::mob_share(200), 0.000005);
  EXPECT_DOUBLE_EQ(Levels::mob_share(201), 0.000005);
}

TEST(LevelTable, ExtremeLevelsGiveDefinedNumbers) {
  // For the lowest int, level - 1 does not fit in an int, and level 0 is divisible by 20 yet must
  // not count as special.
  constexpr int LOW = std::numeric_limits<int>::min();
  constexpr int HIGH = std::numeric_limits<int>::max();
  for (int level : {LOW, -1, 0, HIGH}) {
    EXPECT_TRUE(std::isfinite(Levels::mob_share(level))) << level;
    EXPECT_GE(Levels::mob_xp(level), 1) << level;
    const Levels::LevelRow r = Levels::row(level);
    // The row reports the level exactly as asked, not clamped to the table's range.
    EXPECT_EQ(r.level, level);
    EXPECT_GE(r.exp_required, 0) << level;
    EXPECT_GE(r.base_mob_exp, 1) << level;
    EXPECT_FALSE(r.is_special_level);
  }
  EXPECT_EQ(Levels::mob_xp(LOW, true), 8);
  EXPECT_DOUBLE_EQ(Levels::mob_share(HIGH), 0.000005);
  EXPECT_EQ(Levels::mob_xp(HIGH), std::numeric_limits<int64_t>::max());
}

TEST(LevelTable, LevelGapFactor) {
  struct Case {
    int player, monster;
    double factor;
  };
  // A gap of up to 5 levels costs nothing, nor does a stronger monster. From 6 to 15 the factor
  // falls in a straight line from 0.5 to 0.1 and stays there: a gap of 9 gives 0.5 - 0.4 x 3 / 9 =
  // 0.36667.
  const Case cases[] = {{30, 24, 0.5},    {30, 25, 1.0}, {10, 40, 1.0}, {15, 6, 0.36667},
                        {18, 6, 0.23333}, {21, 6, 0.1},  {100, 1, 0.1}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Levels::level_gap_factor(c.player, c.monster), c.factor, 1e-4)
        << c.player << " vs " << c.monster;
  }
}

TEST(LevelTable, Rows) {
  const Levels::LevelRow r40 = Levels::row(40);
  EXPECT_EQ(r40.level, 40);
  EXPECT_EQ(r40.exp_required, 30723798);
  EXPECT_TRUE(r40.is_special_level);
  EXPECT_DOUBLE_EQ(r40.difficulty_multiplier, 2.0 * std::pow(1.032, 39));
  EXPECT_EQ(r40.milestone_label, "Nivel Especial: dificultad x2");
  EXPECT_EQ(Levels::row(41).milestone_label, "");

  const Dict d = r40.to_dict();
  const std::vector<std::string> keys = {
      "level",          "exp_required", "base_mob_exp", "is_special_level", "difficulty_multiplier",
      "milestone_label"};
  // The comparison covers the order of the keys too, so reordering them in to_dict fails here.
  EXPECT_EQ(d.keys(), keys);
  EXPECT_EQ(d.get_int("exp_required"), 30723798);
}

}  // namespace
}  // namespace zerav
