/*
 * Checks the plan that gives world monsters their numeric ids, and the danger warning that
 * compares a place's levels with a player's. Fixed camps and rooms take the ids below 35; the plan
 * built from the open-world tables continues from 35 and ends with the lair boss. Expected values
 * come from the spot planner and the balance formulas where those decide the result, and from
 * literals where the layout itself is pinned. The last test starts without the tables and copies
 * them in, so it relies on an incomplete plan being rebuilt.
 */
#include "shared/spot_spawns.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/numbers.hpp"
#include "shared/balance.hpp"
#include "shared/danger.hpp"
#include "shared/enemy_spawner_manager.hpp"
#include "shared/level_table.hpp"
#include "shared/world_map_manager.hpp"
#include "tests/shared/world_fixture.hpp"

namespace zerav {
namespace {

// A planned id is its plan index plus 35, so with P = 122 the plan covers ids 35 to 156. The lair
// is id 156 and still reports "golem", the elite kind. "boss" is the answer for id 34 and for ids
// past the plan such as 157, and info() is empty for those. Changing the number of fixed spawns
// shifts the planned ids.
TEST(SpotSpawns, TheIdSpace) {
  const int P = SpotSpawns::count();
  ASSERT_EQ(SpotSpawns::fixed_count(), 35);
  // The 18 built spots hold 47 + 28 + 46 monsters; the lair boss comes last.
  EXPECT_EQ(P, 47 + 28 + 46 + 1);
  struct Case {
    int64_t id;
    const char* kind;
  };
  const Case cases[] = {{-1, ""},         {0, "wolf"},         {3, "golem"}, {4, "wolf"},
                        {23, "golem"},    {24, "wolf"},        {29, "wolf"}, {30, "golem"},
                        {33, "golem"},    {34, "boss"},        {35, "wolf"}, {35 + P - 1, "golem"},
                        {35 + P, "boss"}, {35 + P + 3, "boss"}};
  for (const Case& c : cases) EXPECT_EQ(SpotSpawns::kind_of(c.id), c.kind) << c.id;
  EXPECT_TRUE(SpotSpawns::info(34).empty());
  EXPECT_TRUE(SpotSpawns::info(35 + P).empty());
  EXPECT_TRUE(SpotSpawns::info(-3).empty());
}

// Level 0 means that the id has no fixed level: id 34, planned ids from 35, negative ids and ids
// out of range. Planned monsters carry their level in the plan entry instead.
TEST(SpotSpawns, CampAndRoomLevels) {
  // Domain 0's camps take the refuge's levels 1 to 12, domain 1's the bamboo forest's 26 to 45.
  struct Case {
    int64_t id;
    int level;
  };
  const Case cases[] = {{0, 5},   {2, 5},   {3, 6},  {11, 6}, {12, 33}, {15, 35}, {23, 35},
                        {24, 15}, {33, 15}, {34, 0}, {35, 0}, {-1, 0},  {500, 0}};
  for (const Case& c : cases) EXPECT_EQ(SpotSpawns::fixed_level(c.id), c.level) << c.id;
}

TEST(SpotSpawns, ThePlanFollowsTheBuiltSpots) {
  const auto& plan = SpotSpawns::plan();
  const auto first = EnemySpawnerManager::plan_spot("refugio_de_paz", "spot_01");
  ASSERT_FALSE(first.empty());
  // Id 35: the first planned monster of refugio_de_paz spot_01, half its offset from the place.
  const auto& e = plan[0];
  EXPECT_EQ(e.zone_id, "refugio_de_paz");
  EXPECT_EQ(e.spot_id, "spot_01");
  EXPECT_EQ(e.variety_id, first[0].variety_id);
  EXPECT_EQ(e.level, first[0].level);
  const Value& c = EnemySpawnerManager::spot("refugio_de_paz", "spot_01").get("center_coords");
  // The monster's offset from the table's centre is halved and added to the built place at (-23,
  // -57): an x offset of 10 gives -23 + 10 * 0.5 = -18. The planner works in two dimensions, so
  // its pos.y feeds the world's z.
  EXPECT_FLOAT_EQ(e.home.x,
                  static_cast<float>(-23.0 + (first[0].pos.x - c.list()[0].as_float()) * 0.5));
  EXPECT_FLOAT_EQ(e.home.z,
                  static_cast<float>(-57.0 + (first[0].pos.y - c.list()[1].as_float()) * 0.5));
  EXPECT_EQ(e.look, "forest");
  EXPECT_TRUE(e.passive) << "a common forest spirit does not attack first";
  // Elites always attack first, and the kind follows from the elite flag alone, which is why the
  // lair boss counts as a golem too.
  for (const auto& m : plan) {
    if (m.elite) {
      EXPECT_FALSE(m.passive);
    }
    EXPECT_EQ(m.kind, m.elite ? "golem" : "wolf");
  }
  EXPECT_TRUE(SpotSpawns::is_built("bosque_bambu_bruma", "spot_06"));
  EXPECT_FALSE(SpotSpawns::is_built("valle_vetas_abisales", "spot_01"));
  EXPECT_EQ(SpotSpawns::look_of("nada"), "wolf");
}

TEST(SpotSpawns, TheLairBossIsTheLastEntry) {
  const int64_t lair = 35 + SpotSpawns::count() - 1;
  const Dict info = SpotSpawns::info(lair);
  EXPECT_EQ(info.get_text("name_es"), "Treant de Bambú Ancestral");
  EXPECT_EQ(info.get_int("level"), 60);
  EXPECT_TRUE(info.get_bool("boss"));
  EXPECT_TRUE(info.get_bool("elite"));
  EXPECT_FALSE(info.get_bool("passive"));
  EXPECT_EQ(info.get_int("crystals"), 80);
  EXPECT_EQ(info.get_text("look"), "treant");
  // The lair boss is a level 60 elite of its region with six times the health and twice the bite.
  EXPECT_DOUBLE_EQ(info.get_float("max_hp"), Balance::mob_hp(60, true, "bosque_bambu_bruma") * 6.0);
  EXPECT_DOUBLE_EQ(info.get_float("bite"), Balance::mob_bite(60, true, "bosque_bambu_bruma") * 2.0);
  EXPECT_EQ(SpotSpawns::plan().back().home, glm::vec3(470.0f, 0.0f, -80.0f));
  const Dict common = SpotSpawns::info(35);
  EXPECT_FALSE(common.get_bool("boss"));
  EXPECT_EQ(common.get_int("crystals"), 0);
}

// The cap of ten levels above the player applies to the base experience only; the gap factor still
// receives the real level 30. The result never drops below 1, so even a level 1 kill pays a level
// 100 player. A log label with level 0 leaves out the "nv" part.
TEST(SpotSpawns, ExperienceNamesAndLabels) {
  // A level 30 monster counts as level 20 for a level 10 player.
  EXPECT_EQ(SpotSpawns::xp_for(30, 10),
            std::max<int64_t>(1, num::round_half_away(static_cast<double>(Levels::mob_xp(20)) *
                                                      Levels::level_gap_factor(10, 30))));
  EXPECT_GE(SpotSpawns::xp_for(1, 100), 1);
  EXPECT_EQ(SpotSpawns::display_name(0, "wolf"), "Lobo espiritual");
  EXPECT_EQ(SpotSpawns::display_name(900, "raro"), "raro");
  EXPECT_EQ(SpotSpawns::log_label(0, "wolf", 0), "Lobo espiritual");
  EXPECT_EQ(SpotSpawns::log_label(0, "wolf", 7), "Lobo espiritual nv 7");
  EXPECT_EQ(SpotSpawns::log_label(35, "wolf", 1), SpotSpawns::plan()[0].name_es + " nv 1");
}

// Both pairs of cases fit a gap of 8 between the place's lowest level and the player: 60 - 52 and
// 13 - 5 warn, while 60 - 53 and 13 - 6 give 7 and stay silent.
TEST(Danger, WarningCases) {
  const glm::vec3 lair = SpotSpawns::lair_home();
  const Dict boss = Danger::at(lair + glm::vec3(5.0f, 0.0f, 0.0f), 52);
  EXPECT_EQ(boss.get_text("key"), "bosque_bambu_bruma/jefe");
  EXPECT_EQ(Danger::text(boss), "Cuidado: jefe de Nv. 60 y vos sos Nv. 52");
  EXPECT_TRUE(Danger::at(lair, 53).empty());
  // Sendero spot_01 holds levels 13 to 19: a level 5 player is warned, a level 6 one is not.
  const Dict spot = Danger::at({0.0f, 0.0f, -80.0f}, 5);
  EXPECT_EQ(spot.get_text("key"), "sendero_cristal_zerav/spot_01");
  EXPECT_EQ(Danger::text(spot), "Cuidado: monstruos de Nv. 13 a 19 y vos sos Nv. 5");
  EXPECT_TRUE(Danger::at({0.0f, 0.0f, -80.0f}, 6).empty());
  EXPECT_TRUE(Danger::at({0.0f, 0.0f, -70.0f}, 1).empty()) << "35 m away is beyond the radius";
  // A spot of a single level reads in the boss form.
  EXPECT_EQ(Danger::text(Dict{{"min", 30}, {"max", 30}, {"level", 20}}),
            "Cuidado: jefe de Nv. 30 y vos sos Nv. 20");
}

class SpawnPlanTables : public testing::WorldFixture {};

TEST_F(SpawnPlanTables, WithoutTheTablesOnlyTheLairIsPlannedUntilTheyAppear) {
  // This first read happens before the tables exist. If its result were cached for good, the count
  // after the copies would stay at 1.
  EXPECT_EQ(SpotSpawns::count(), 1);
  EXPECT_EQ(SpotSpawns::plan()[0].name_es, "Treant de Bambú Ancestral");
  EXPECT_EQ(SpotSpawns::fixed_level(0), 1) << "no region: the camp range is [1, 1]";
  copy_shipped("data/open_world_1_100.json");
  copy_shipped("data/world_spots_1_100.json");
  EXPECT_EQ(SpotSpawns::count(), 47 + 28 + 46 + 1) << "looked for again while incomplete";
}

}  // namespace
}  // namespace zerav
