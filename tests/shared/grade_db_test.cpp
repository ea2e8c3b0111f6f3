/*
 * Checks how levels, drop rolls and names map to grade indexes 0 to 7, where 7 is the divine
 * grade, which a level alone does not reach.
 */
#include "shared/grade_db.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(GradeDb, ForLevelNeverEarnsDivine) {
  // The levels sit on both sides of most steps, and a negative one is held to grade 0.
  const struct {
    int level;
    int grade;
  } cases[] = {{-5, 0}, {1, 0},   {19, 0},  {20, 1},  {39, 1},  {40, 2}, {89, 3},
               {90, 4}, {120, 5}, {159, 5}, {160, 6}, {180, 6}, {200, 6}};
  for (const auto& c : cases) EXPECT_EQ(GradeDb::for_level(c.level), c.grade) << c.level;
}

TEST(GradeDb, DropGradeDivineOnlyForHighElites) {
  // Divine needs an elite, level 180 or more and a roll strictly below 0.02. Otherwise the level
  // decides: 50 gives grade 2.
  EXPECT_EQ(GradeDb::drop_grade(180, true, 0.019), 7);
  EXPECT_EQ(GradeDb::drop_grade(180, true, 0.02), 6);
  EXPECT_EQ(GradeDb::drop_grade(179, true, 0.0), 6);
  EXPECT_EQ(GradeDb::drop_grade(200, false, 0.0), 6);
  EXPECT_EQ(GradeDb::drop_grade(50, true, 0.0), 2);
}

TEST(GradeDb, IndexOfConvertsNames) {
  for (int g = 0; g < GradeDb::COUNT; ++g)
    EXPECT_EQ(GradeDb::index_of(GradeDb::GRADES[static_cast<size_t>(g)]), g);
  // Matching is case-sensitive, and -1 marks a name that is not a grade.
  EXPECT_EQ(GradeDb::index_of("divino"), -1);
  EXPECT_EQ(GradeDb::index_of(""), -1);
}

TEST(GradeDb, NamesByHeroSlotAndGrade) {
  EXPECT_EQ(GradeDb::name_of("lyra", "weapon", 2), "Orbe del Loto");
  EXPECT_EQ(GradeDb::name_of("lyra", "helmet", 2), "Yelmo de Acero del Valle");
  // Armour names ignore the hero, unlike weapon names.
  for (const auto& n : GradeDb::NAMES)
    EXPECT_EQ(GradeDb::name_of(n.hero, "armor", 4), "Coraza de Cristal Zerav");
  EXPECT_EQ(GradeDb::name_of("nadie", "weapon", 0), "Mandoble de Hierro");
  EXPECT_EQ(GradeDb::name_of("suyin", "weapon", 7), "Espada Divina del Equilibrio");
  EXPECT_EQ(GradeDb::name_of("mei", "talisman", 7), "Talismán de la Reliquia de Zerav");
  // Out-of-range grades are held to the ladder rather than read past it.
  EXPECT_EQ(GradeDb::name_of("kaelen", "weapon", 99), "Mandoble Divino de Zerav");
  EXPECT_EQ(GradeDb::name_of("kaelen", "ring", -3), "Anillo de Hierro del Refugio");
}

}  // namespace
}  // namespace zerav
