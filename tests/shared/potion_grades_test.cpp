/*
 * Pins the mapping between a potion type with a grade and its inventory key, and the rules built
 * on it: amounts, level limits, the choice of the best potion in a bag and the filling in of
 * missing counts. Grade 2 is the special case, because its key is the bare type name.
 */
#include "shared/potion_grades.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(PotionGrades, KeysAndParse) {
  EXPECT_EQ(PotionGrades::key("potion_chi", 2), "potion_chi");
  EXPECT_EQ(PotionGrades::key("potion_chi", 4), "potion_chi_4");
  EXPECT_EQ(PotionGrades::all_keys(),
            (std::vector<std::string>{"potion_hp_1", "potion_hp", "potion_hp_3", "potion_hp_4",
                                      "potion_hp_5", "potion_chi_1", "potion_chi", "potion_chi_3",
                                      "potion_chi_4", "potion_chi_5"}));
  for (const auto& k : PotionGrades::all_keys()) {
    const auto p = PotionGrades::parse(k);
    ASSERT_TRUE(p) << k;
    EXPECT_EQ(PotionGrades::key(p->type, p->grade), k);
  }
  // Each potion has exactly one key, so potion_hp_2 is refused although grade 2 exists: its key is
  // potion_hp. Otherwise one potion could be counted under two names.
  for (const char* bad : {"potion_hp_2", "potion_chi_6", "potion_hp_0", "potion_hp_", "potion",
                          "potion_mana", "potion_hp_33", "Potion_hp", ""})
    EXPECT_FALSE(PotionGrades::parse(bad)) << bad;
}

TEST(PotionGrades, AmountsIconsAndTitles) {
  EXPECT_EQ(PotionGrades::amount("potion_hp", 1), 25.0);
  EXPECT_EQ(PotionGrades::amount("potion_chi", 5), 65.0);
  EXPECT_EQ(PotionGrades::amount("potion_chi", 6), 0.0);
  EXPECT_EQ(PotionGrades::amount("potion_xp", 2), 0.0);
  EXPECT_EQ(PotionGrades::stat("potion_chi"), "chi");
  EXPECT_EQ(PotionGrades::stat("x"), "");
  // Icons keep the suffix for grade 2, unlike keys.
  EXPECT_EQ(PotionGrades::icon("potion_hp", 2), "potion_hp_2");
  EXPECT_EQ(PotionGrades::title("potion_chi", 5), "Poción de Chi Suprema");
  EXPECT_EQ(PotionGrades::title("potion_hp", 2), "Poción de Vida Común");
  EXPECT_TRUE(PotionGrades::usable(3, 20));
  EXPECT_FALSE(PotionGrades::usable(3, 19));
  EXPECT_FALSE(PotionGrades::usable(0, 200));
}

TEST(PotionGrades, BestAndComplete) {
  // At level 30 the search passes over grade 5, which is usable at 60, and over the zero and
  // negative counts, and ends at grade 2.
  const Dict bag{{"potion_hp_5", 3}, {"potion_hp", 2}, {"potion_hp_4", 0}, {"potion_hp_3", -1}};
  EXPECT_EQ(PotionGrades::best(bag, "potion_hp", 30), "potion_hp");
  EXPECT_EQ(PotionGrades::best(bag, "potion_hp", 60), "potion_hp_5");
  EXPECT_EQ(PotionGrades::best(bag, "potion_chi", 60), "");
  EXPECT_EQ(PotionGrades::best(Dict{}, "potion_hp", 30), "");
  EXPECT_EQ(PotionGrades::best(Dict{{"potion_hp", "9"}}, "potion_hp", 30), "");

  const Dict before = bag;
  const Dict full =
      PotionGrades::complete(Dict{{"gold", 7}, {"potion_chi", 4}, {"potion_hp_3", -2}});
  // Ten potion keys plus gold make eleven; unrelated entries survive and the negative count
  // becomes 0.
  EXPECT_EQ(full.size(), 11u);
  EXPECT_EQ(full.get_int("gold"), 7);
  EXPECT_EQ(full.get_int("potion_chi"), 4);
  EXPECT_EQ(full.get_int("potion_hp_3"), 0);
  EXPECT_EQ(full.get_int("potion_chi_5"), 0);
  EXPECT_EQ(bag, before);
}

}  // namespace
}  // namespace zerav
