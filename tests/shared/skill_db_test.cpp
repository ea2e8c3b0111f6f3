/*
 * Checks the heroes' technique tables, the loadouts built from them and the choice of targets in
 * an area. A loadout maps four slots to technique indexes; full_loadout replaces an invalid one
 * with the hero's default, and equip and equipped work on the result. Skills::targets takes a
 * technique entry, the caster's position and the candidates, and returns their indexes from
 * nearest to farthest together with the area's centre. The geometry tests lean on the shapes of
 * kaelen's techniques, so a change to that table can break them.
 */
#include "shared/skill_db.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace zerav {

// GoogleTest finds this by argument-dependent lookup, so it stands outside the anonymous
// namespace. Without it a failed comparison would not show the Dict as readable text.
void PrintTo(const Dict& d, std::ostream* os) {
  *os << Value(d).debug_string();
}

namespace {

// The parameters are Values rather than ints so that tests can put texts, booleans and NaN into a
// slot.
Dict loadout(Value attack, Value skill, Value whirl, Value bolt) {
  return Dict{{"attack", std::move(attack)},
              {"skill", std::move(skill)},
              {"whirl", std::move(whirl)},
              {"bolt", std::move(bolt)}};
}

std::vector<int> hits_of(std::string_view hero, int index, double reach,
                         std::vector<glm::vec3> points, std::vector<double> radii = {}) {
  // The caster stands at the origin. Without radii the candidates count as points, with no body
  // width.
  return Skills::targets(Skills::entry(hero, index), {0, 0, 0}, reach, points, radii).hits;
}

TEST(Skills, TableShape) {
  std::set<std::string_view> names;
  // Expected area techniques per hero, in the order of the SKILLS table; reordering the heroes
  // means reordering these numbers.
  const int areas[] = {7, 7, 7, 6, 6, 7, 6, 7};
  for (size_t h = 0; h < Skills::SKILLS.size(); ++h) {
    const auto& hero = Skills::SKILLS[h];
    // The three tables are read by the same index, so their heroes must stand in the same order.
    EXPECT_EQ(hero.hero, Skills::LOADOUT[h].hero);
    EXPECT_EQ(hero.hero, Skills::ULTIMATES[h].hero);
    EXPECT_EQ(Skills::aoe_count(hero.hero), areas[h]) << hero.hero;
    for (const auto& t : hero.techniques) names.insert(t.name);
  }
  // Eight heroes with twelve techniques each give 96; a repeated name would make the set smaller.
  EXPECT_EQ(names.size(), 96u);  // names are unique over all heroes
  EXPECT_EQ(Skills::ultimate("mei"), "Danza de Jade y Brisa Divina");
  EXPECT_EQ(Skills::ultimate("nadie"), "");
}

TEST(Skills, Entries) {
  // Ids count from 01 while indexes count from 0, so index 0 is vael_01 and index 11 is a hero's
  // _12.
  EXPECT_EQ(Skills::entry("vael", 0), (Dict{{"id", "vael_01"},
                                            {"name", "Tiro Perforante"},
                                            {"aoe_shape", "line"},
                                            {"is_aoe", true},
                                            {"aoe_radius", 9.0},
                                            {"aoe_angle", 18.0},
                                            {"max_targets", 5},
                                            {"tags", List{"farm", "pvp", "aoe"}}}));
  const Dict last = Skills::entry("kaelen", 11);
  EXPECT_EQ(last.get_text("id"), "kaelen_12");
  EXPECT_EQ(last.get_text("name"), "Tajo Inverso");
  EXPECT_EQ(last.get_text("aoe_shape"), "single");
  // The fallback passed is true, so this also fails when the key is missing from the entry.
  EXPECT_FALSE(last.get_bool("is_aoe", true));
  EXPECT_EQ(last.get_list("tags"), (List{"pvp"}));
  // An index outside 0 to 11 gives an empty entry, whereas an unknown hero is read as kaelen.
  EXPECT_TRUE(Skills::entry("kaelen", 12).empty());
  EXPECT_TRUE(Skills::entry("kaelen", -1).empty());
  EXPECT_EQ(Skills::entry("nadie", 0).get_text("id"), "kaelen_01");
}

// A loadout is accepted only as a whole: exactly the four slots, each holding a number from 0 to
// 11, with no technique twice. A single bad slot brings back the hero's entire default.
TEST(Skills, FullLoadouts) {
  const Dict kaelen = loadout(0, 8, 1, 2);
  const struct {
    Dict given;
    Dict expected;
  } cases[] = {
      {Dict{}, kaelen},
      {Dict{{"attack", 3}, {"skill", 0}, {"whirl", 1}}, kaelen},
      {loadout(4, 4.0, 1, 2), kaelen},
      {loadout(3, 0, 1, 2), loadout(3, 0, 1, 2)},
      {loadout(3.9, 0, 11.2, 2), loadout(3, 0, 11, 2)},
      {loadout(12, 0, 1, 2), kaelen},
      {loadout(-1, 0, 1, 2), kaelen},
      {loadout("3", 0, 1, 2), kaelen},
      {loadout(true, 0, 1, 2), kaelen},
      {loadout(std::nan(""), 0, 1, 2), kaelen},
      {[] {
         // The four slots are valid here, so it is the extra key alone that gets the loadout
         // refused.
         Dict d = loadout(3, 0, 1, 2);
         d.set("ultimate", 5);
         return d;
       }(),
       kaelen},
      {Dict{{"bolt", 2}, {"attack", 3}, {"whirl", 1}, {"skill", 0}}, loadout(3, 0, 1, 2)},
  };
  // Fractions are cut off, so 3.9 and 11.2 become 3 and 11. Numeric text, booleans and NaN are not
  // taken as numbers, and the order of the keys does not matter.
  for (const auto& c : cases) EXPECT_EQ(Skills::full_loadout("kaelen", c.given), c.expected);
  EXPECT_EQ(Skills::full_loadout("vael", Dict{}), loadout(2, 6, 1, 0));
  EXPECT_EQ(Skills::equipped("lyra", "bolt").get_text("name"), "Convergencia Astral");
  EXPECT_EQ(Skills::equipped("lyra", "bolt", loadout(0, 1, 2, 9)).get_text("name"),
            "Lanza de Energía");
  // The ultimate is not one of the four slots, so nothing can be equipped there.
  EXPECT_TRUE(Skills::equipped("lyra", "ultimate").empty());
}

TEST(Skills, EquipSwaps) {
  const Dict kaelen = loadout(0, 8, 1, 2);
  const Dict before = kaelen;
  // Technique 8 sits in skill and whirl holds 1. The two trade places, so no technique is lost or
  // doubled.
  EXPECT_EQ(Skills::equip("kaelen", kaelen, "whirl", 8), loadout(0, 1, 8, 2));
  // Technique 5 is in no slot, so it simply replaces the 2.
  EXPECT_EQ(Skills::equip("kaelen", kaelen, "bolt", 5), loadout(0, 8, 1, 5));
  EXPECT_EQ(Skills::equip("kaelen", kaelen, "attack", 0), kaelen);
  // The given loadout is completed first, to 0, 8, 1, 2. Attack then takes 2 from bolt, and bolt
  // receives the 0.
  EXPECT_EQ(Skills::equip("kaelen", Dict{}, "attack", 2), loadout(2, 8, 1, 0));
  EXPECT_EQ(Skills::equip("kaelen", loadout(5, 5, 5, 5), "skill", 3), loadout(0, 3, 1, 2));
  // A refusal is an empty Dict, not the unchanged loadout, so callers must check for it before
  // storing the result.
  EXPECT_TRUE(Skills::equip("kaelen", kaelen, "whirl", 12).empty());
  EXPECT_TRUE(Skills::equip("kaelen", kaelen, "whirl", -1).empty());
  EXPECT_TRUE(Skills::equip("kaelen", kaelen, "ultimate", 3).empty());
  // Hero names are matched by exact case here, with no fallback to kaelen.
  EXPECT_TRUE(Skills::equip("Kaelen", kaelen, "whirl", 3).empty());
  EXPECT_EQ(kaelen, before);
}

TEST(Skills, TargetGeometry) {
  // kaelen: 0 cone, 1 circle, 2 ground zone, 3 line, 8 single.
  EXPECT_EQ(hits_of("kaelen", 1, 2.0, {{3.9f, 0, 0}, {0, 0, 3.7f}}, {0.5}), (std::vector<int>{0}));
  // The cone points at the nearest candidate, index 2 on the x axis. Index 1 lies 45 degrees off
  // and is inside the 55, index 0 lies 90 degrees off and is not.
  EXPECT_EQ(hits_of("kaelen", 0, 2.6, {{0, 0, 3}, {2, 0, 2}, {2, 0, 0}}), (std::vector<int>{2, 1}));
  // A wide body comes into the cone by the widening: 80 degrees off is within 55 + asin(1.5 / 3).
  EXPECT_EQ(hits_of("kaelen", 0, 2.6, {{1, 0, 0}, {0.521f, 0, 2.954f}}, {0.0, 1.5}),
            (std::vector<int>{0, 1}));
  // The same points without body radii: 80 degrees is more than 55, so the second is missed. With
  // radius 1.5 the limit above was 55 + 30 = 85.
  EXPECT_EQ(hits_of("kaelen", 0, 2.6, {{1, 0, 0}, {0.521f, 0, 2.954f}}), (std::vector<int>{0}));
  // Close by (0.6 m plus the body radius), any direction counts.
  EXPECT_EQ(hits_of("kaelen", 0, 2.6, {{0.4f, 0, 0}, {-1, 0, 0}, {-1.2f, 0, 0}}, {0.0, 0.5}),
            (std::vector<int>{0, 1}));
  // The line's 9 m cast distance with a narrow wedge.
  EXPECT_EQ(hits_of("kaelen", 3, 2.6, {{1, 0, 0}, {8.5f, 0, 0.5f}, {8.5f, 0, 3}, {9.5f, 0, 0}}),
            (std::vector<int>{0, 1}));
  // The first point differs from the caster only in y and so gives no direction along the ground.
  // It is hit all the same, and does not keep the second from being hit.
  EXPECT_EQ(hits_of("kaelen", 3, 2.6, {{0, 5, 0}, {0, 0, 5}}), (std::vector<int>{0, 1}));

  const auto zone = Skills::targets(Skills::entry("kaelen", 2), {0, 0, 0}, 5.0,
                                    std::vector<glm::vec3>{{6.5f, 0, 0}, {4, 0, 0}, {9.1f, 0, 0}});
  // The zone is centred on the nearest candidate, at x = 4. The one at 6.5 is beyond the reach of
  // 5 from the caster but only 2.5 from the centre, so it is hit; the one at 9.1 is 5.1 away and
  // is not.
  EXPECT_EQ(zone.hits, (std::vector<int>{1, 0}));
  EXPECT_EQ(zone.center, glm::vec3(4, 0, 0));

  const auto none = Skills::targets(Skills::entry("kaelen", 8), {1, 2, 3}, 5.0,
                                    std::vector<glm::vec3>{{10, 2, 3}});
  EXPECT_TRUE(none.hits.empty());
  // With nobody in reach the centre stays at the caster's position.
  EXPECT_EQ(none.center, glm::vec3(1, 2, 3));
  const auto single = Skills::targets(Skills::entry("kaelen", 8), {0, 0, 0}, 5.0,
                                      std::vector<glm::vec3>{{4, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(single.hits, (std::vector<int>{1}));
  EXPECT_EQ(single.center, glm::vec3(3, 0, 0));

  // Twelve candidates in a circle's reach: the eight nearest.
  std::vector<glm::vec3> ring;
  // Distances fall from 2.4 at index 0 to 0.2 at index 11, so the expected order runs backwards
  // through the input and stops at index 4.
  for (int i = 0; i < 12; ++i) ring.push_back({0.2f * static_cast<float>(12 - i), 0, 0});
  EXPECT_EQ(hits_of("kaelen", 1, 2.0, ring), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4}));

  // Bad input is never hit and never breaks the order.
  const float nan = std::nanf("");
  // NaN compares false with everything and would upset a sort by distance. Those candidates are
  // left out, and the hit keeps its index in the input.
  EXPECT_EQ(hits_of("kaelen", 1, 2.0, {{nan, 0, 0}, {1, 0, 0}, {nan, nan, nan}}),
            (std::vector<int>{1}));
  EXPECT_TRUE(hits_of("kaelen", 0, 2.6, {}).empty());
}

}  // namespace
}  // namespace zerav
