/*
 * Plans monsters from spot tables and validates zones against region sheets, with the JSON written
 * by the tests themselves. One fixture writes a fixed table before each test, and its cases read
 * plans, totals and texts back from it. The other starts from a region and a zone that agree, lets
 * a case alter the spots or the zone's keys, writes the result to the data file and compares the
 * complete, ordered list of findings. Because the code under test reads the file, an edit to a
 * spot list counts only after it has been written.
 */
#include "shared/enemy_spawner_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/shared/world_fixture.hpp"

namespace zerav {
namespace {

namespace Spots = EnemySpawnerManager;
using ::testing::ElementsAre;

Dict part(const char* variety, int count, bool elite) {
  return Dict{{"variety_id", variety}, {"count", count}, {"is_elite", elite}};
}

// Radius and respawn times agree with the sheet from sheet_region, since validation compares them.
// The total is passed apart from the composition and is not computed here, so a sound spot needs
// both to say the same number.
Dict design_spot(const char* id, List centre, List composition, int total) {
  return Dict{{"spot_id", id},
              {"label", "Claro"},
              {"center_coords", std::move(centre)},
              {"composition", std::move(composition)},
              {"total", total},
              {"aoe_cluster_radius", 10},
              {"respawn_normal_sec", 20},
              {"respawn_elite_sec", 60},
              {"level_range", List{2, 8}},
              {"recommended_pc", 100},
              {"nearby_nodes", List{}}};
}

// The zone holds a lone monster, a mixed group whose normal part precedes the elite one, and a
// spot with nobody in it. Levels come from the varieties and not from the spot's own range of 2 to
// 8, which is why variety a tops out at 7.
class FieldSpots : public testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    write("data/world_spots_1_100.json",
          Dict{{"zones",
                List{Dict{{"zone_id", "z"},
                          {"spots", List{design_spot("spot_01", {10, -5}, {part("a", 1, false)}, 1),
                                         design_spot("spot_02", {0, 0},
                                                     {part("a", 3, false), part("e", 2, true)}, 5),
                                         design_spot("spot_03", {0, 0}, {}, 0)}}},
                     "not a zone"}},
               {"varieties", Dict{{"a", Dict{{"name_es", "Lobo"}, {"level_range", List{2, 7}}}},
                                  {"e", Dict{{"name_es", "Jefe"}, {"level_range", List{5, 8}}}}}}});
  }
};

TEST_F(FieldSpots, ASingleMonsterStandsOnThePlusXSideAtTheLowLevel) {
  const auto plan = Spots::plan_spot("z", "spot_01");
  ASSERT_EQ(plan.size(), 1u);
  // Slot 0 of 1 lies at 9 * sqrt(0.5) = 6.364 m and angle 0, so x is 16.364 and snaps to 16.36.
  // The tolerance is half of the 0.01 m step.
  EXPECT_NEAR(plan[0].pos.x, 10.0 + 10.0 * 0.9 * std::sqrt(0.5), 0.005);
  // The sine of angle 0 is 0, so y is the centre's own value and can be compared exactly.
  EXPECT_EQ(plan[0].pos.y, -5.0);
  EXPECT_EQ(plan[0].level, 2);
  EXPECT_EQ(plan[0].slot, 0);
  EXPECT_EQ(plan[0].name_es, "Lobo");
  EXPECT_EQ(plan[0].respawn_sec, 20.0);
}

TEST_F(FieldSpots, ElitesComeFirstAndLevelsSpreadOverEachPart) {
  const auto plan = Spots::plan_spot("z", "spot_02");
  ASSERT_EQ(plan.size(), 5u);
  // Variety e spans 5 to 8, and a spans 2 to 7, whose midpoint 4.5 rounds up to 5.
  std::vector<int> levels;
  std::vector<bool> elite;
  for (const auto& m : plan) {
    levels.push_back(m.level);
    elite.push_back(m.elite);
  }
  // The elite pair takes its low and high level; the trio low, the rounded midpoint, high.
  EXPECT_THAT(levels, ElementsAre(5, 8, 2, 5, 7));
  EXPECT_THAT(elite, ElementsAre(true, true, false, false, false));
  EXPECT_EQ(plan[0].respawn_sec, 60.0);
  // Golden-angle spiral: slot k at radius R * 0.9 * sqrt((k + 0.5) / N), angle k * 2.39996323.
  for (const auto& m : plan) {
    // Slots run on across the parts, so N is the whole group of five. The last slot, k = 4, lies
    // at 9 * sqrt(0.9) = 8.54 m, inside the radius of 10. The centre is the origin, so no offset
    // is added.
    const double k = m.slot;
    const double r = 10.0 * 0.9 * std::sqrt((k + 0.5) / 5.0);
    // Snapping moves a coordinate by at most 0.005; the extra 1e-9 absorbs floating-point error.
    EXPECT_NEAR(m.pos.x, r * std::cos(k * Spots::GOLDEN_ANGLE), 0.005 + 1e-9);
    EXPECT_NEAR(m.pos.y, r * std::sin(k * Spots::GOLDEN_ANGLE), 0.005 + 1e-9);
    EXPECT_NEAR(std::round(m.pos.x * 100.0), m.pos.x * 100.0, 1e-9) << "snapped to 0.01 m";
  }
  // The text keeps the file's order.
  EXPECT_EQ(Spots::describe(Spots::spot("z", "spot_02")), "Lobo x3, Jefe x2 élite");
}

TEST_F(FieldSpots, MissingOrEmptySpotsPlanNothing) {
  // An existing spot without monsters, an unknown spot and an unknown zone all give the same empty
  // plan.
  EXPECT_TRUE(Spots::plan_spot("z", "spot_03").empty());
  EXPECT_TRUE(Spots::plan_spot("z", "spot_09").empty());
  EXPECT_TRUE(Spots::plan_spot("nada", "spot_01").empty());
  EXPECT_TRUE(Spots::zone("nada").empty());
  EXPECT_EQ(Spots::zones().size(), 1u) << "entries that are not objects are skipped";
}

TEST_F(FieldSpots, ZonePlansTotalsAndAreaTargets) {
  // The three spots are joined in file order: 1 + 5 + 0 monsters. Index 1 is therefore the first
  // monster of spot_02.
  const auto plan = Spots::plan_zone("z");
  ASSERT_EQ(plan.size(), 6u);
  EXPECT_EQ(plan[1].slot, 0) << "each spot counts its slots from 0";
  const Dict t = Spots::totals("z");
  EXPECT_EQ(t.get_int("active"), 6);
  // The empty spot_03 still counts as a spot, though it adds no monsters.
  EXPECT_EQ(t.get_int("spots"), 3);
  EXPECT_EQ(t.get_int("elites"), 2);
  EXPECT_EQ(t.get_dict("by_variety"), (Dict{{"a", 4}, {"e", 2}}));
  // A monster exactly at the radius counts.
  const auto one = Spots::plan_spot("z", "spot_01");
  const glm::dvec2 at = one[0].pos;
  // The probe point is shifted 3 m along x only, so the distance to the monster is 3 and the two
  // radii fall on either side of the limit.
  EXPECT_EQ(Spots::aoe_targets(one, at - glm::dvec2(3.0, 0.0), 3.0), 1);
  EXPECT_EQ(Spots::aoe_targets(one, at - glm::dvec2(3.0, 0.0), 2.999), 0);
  const Dict none = Spots::totals("nada");
  EXPECT_EQ(none.get_int("active"), 0);
  EXPECT_TRUE(none.get_dict("by_variety").empty());
}

TEST_F(FieldSpots, AnAbsentFileGivesAnEmptyTableAndIsLookedForAgain) {
  std::filesystem::remove(dir_ / "data/world_spots_1_100.json");
  // The reload follows the removal, so that the next read meets the missing file.
  data_tables::reload_all();
  EXPECT_TRUE(Spots::data().empty());
  EXPECT_TRUE(Spots::plan_zone("z").empty());
  const List regions{Dict{{"id", "r1"}}, Dict{{"id", "r2"}}};
  // With no zones at all, the count mismatch comes first and then one finding for each region, in
  // the order of the list.
  EXPECT_THAT(Spots::validate(Spots::zones(), regions),
              ElementsAre("hay 0 zonas y 2 regiones",
                          "r1: la región debe tener exactamente una zona de spots",
                          "r2: la región debe tener exactamente una zona de spots"));
  // Nothing in this body reloads between the write and the read below.
  write("data/world_spots_1_100.json", Dict{{"zones", List{Dict{{"zone_id", "r1"}}}}});
  EXPECT_EQ(Spots::zones().size(), 1u);
}

// A region with its sheet and a zone of three spots that agree with it; each case breaks one thing.
Dict sheet_region() {
  return Dict{
      {"id", "r"},
      {"pvp_mode", "open"},
      {"level_range", List{10, 20}},
      {"recommended_pc", List{100, 900}},
      {"art", "assets/regions/r.png"},
      {"boss_ids", List{4}},
      {"design",
       Dict{{"map_size_m", 100},
            {"spot_count", 3},
            {"types", List{Dict{{"varieties", List{Dict{{"variety_id", "a"}, {"elite", false}},
                                                   Dict{{"variety_id", "e"}, {"elite", true}}}}}}},
            {"group_size", List{1, 6}},
            {"spot_radius_m", 10},
            {"respawn_s", Dict{{"normal", 20}, {"elite", 60}}},
            {"spot_spacing_m", List{30, 50}},
            {"active_mobs", 6}}}};
}

// Repeats the sheet's values where validation compares them. The lower ends of recommended_pc
// differ, 0 here and 100 on the sheet, and a sound zone still passes.
Dict sheet_zone(List spots) {
  return Dict{{"zone_id", "r"},
              {"size_m", List{100, 100}},
              {"level_range", List{10, 20}},
              {"recommended_pc", List{0, 900}},
              {"pvp_mode", "open"},
              {"showcase_image_key", "r"},
              {"active_mobs", 6},
              {"spots", std::move(spots)},
              {"nodes", List{Dict{{"node_id", "n1"}}}},
              {"boss_points", List{Dict{{"boss_id", 4}}}}};
}

// The legs of the ring measure 40, 36 and 36 m, all within the sheet's 30 to 50, and the groups
// add up to its 6 monsters. Node n1 needs at least one spot that lists it, and spot_01 is the one.
List sound_spots() {
  Dict s1 = design_spot("spot_01", {0, 0}, {part("a", 2, false)}, 2);
  s1["nearby_nodes"] = List{Dict{{"node_id", "n1"}}};
  return {s1, design_spot("spot_02", {40, 0}, {part("a", 1, false), part("e", 1, true)}, 2),
          design_spot("spot_03", {20, 30}, {part("e", 2, true)}, 2)};
}

class SpotValidation : public testing::WorldFixture {
 protected:
  // Writes the zone and validates what is read back from the file. The list is taken by value, so
  // the caller's copy stays as it was; zone_changes replaces whole top-level keys.
  std::vector<std::string> check(List spots, Dict zone_changes = {}) {
    Dict z = sheet_zone(std::move(spots));
    for (const auto& [k, v] : zone_changes) z.set(k, v);
    write("data/world_spots_1_100.json", Dict{{"zones", List{z}}});
    return Spots::validate(Spots::zones(), List{sheet_region()});
  }
  void SetUp() override {
    WorldFixture::SetUp();
    // The picture exists in every case here, so a finding about it comes from the zone's key.
    touch("assets/regions/r.png");
  }
};

TEST_F(SpotValidation, ASoundZoneHasNoFindings) {
  EXPECT_THAT(check(sound_spots()), ElementsAre());
}

// The spots form a closed ring: each measures to the next one and the last to the first. A bad leg
// is reported under the spot where it starts.
TEST_F(SpotValidation, TheLastSpotMeasuresToTheFirst) {
  List spots = sound_spots();
  spots[2].dict()["center_coords"] = List{-30, 20};  // 73 m from spot_02, 36 m on to spot_01
  EXPECT_THAT(check(spots),
              ElementsAre("r/spot_02: 73 m al spot siguiente, la ficha pide [30, 50]"));
  spots = sound_spots();
  // This point is 57 m from the centre yet not out of the zone: with half the map at 50 m and a
  // radius of 10, x and y may each reach 40.
  spots[2].dict()["center_coords"] = List{40, 40};  // 40 m from spot_02, 57 m back to spot_01
  EXPECT_THAT(check(spots),
              ElementsAre("r/spot_03: 57 m al spot siguiente, la ficha pide [30, 50]"));
}

TEST_F(SpotValidation, NumberingWithoutTheZeroOrOutOfOrderIsReported) {
  List spots = sound_spots();
  spots[0].dict()["spot_id"] = "spot_1";
  EXPECT_THAT(check(spots), ElementsAre("r/spot_1: la numeración no es correlativa"));
  spots = sound_spots();
  // Swapping two ids puts both out of step with their positions, so both are reported, in list
  // order and under the ids they hold. The coordinates stay put, which keeps the distances sound.
  spots[1].dict()["spot_id"] = "spot_03";
  spots[2].dict()["spot_id"] = "spot_02";
  EXPECT_THAT(check(spots), ElementsAre("r/spot_03: la numeración no es correlativa",
                                        "r/spot_02: la numeración no es correlativa"));
}

TEST_F(SpotValidation, EveryProblemOfABrokenZoneIsReported) {
  List spots = sound_spots();
  Dict& s1 = spots[0].dict();
  // Variety a is normal on the sheet and x is not on it. A group of 3 fits the range of 1 to 6, so
  // the group finding comes from its disagreement with the total.
  s1["composition"] = List{part("a", 1, true), part("x", 2, false)};  // 3 monsters, total 2
  // One edit, two findings: n9 does not exist, and n1 loses the only spot that listed it.
  s1["nearby_nodes"] = List{Dict{{"node_id", "n9"}}};
  Dict& s2 = spots[1].dict();
  // The larger radius also shrinks the reach from 40 to 50 - 12 = 38 m.
  s2["aoe_cluster_radius"] = 12;
  s2["center_coords"] = List{45, 0};  // past the reach of 38 m, 45 m from spot_01
  // Two spots remain, with 3 + 2 = 5 monsters against the 6 of the sheet.
  spots.pop_back();
  const auto errors =
      check(spots, Dict{{"size_m", List{100, 90}},
                        {"pvp_mode", "disabled"},
                        {"showcase_image_key", "otra"},
                        {"boss_points", List{Dict{{"boss_id", 4}}, Dict{{"boss_id", 7}}}}});
  // The order is part of the check: zone-wide findings, then those of each spot, then monster sum,
  // nodes and bosses.
  EXPECT_THAT(
      errors,
      ElementsAre(
          "r: el tamaño no es el de la ficha", "r: PvP, niveles o PC no coinciden con la región",
          "r: falta la lámina de la zona", "r: tiene 2 spots y la ficha pide 3",
          "r/spot_01: a tiene mal marcada la élite", "r/spot_01: variedad x fuera de la ficha",
          "r/spot_01: grupo de 3 fuera del rango [1, 6]", "r/spot_01: nodo cercano n9 inexistente",
          "r/spot_02: radio o respawn distintos a la ficha",
          "r/spot_02: el spot se sale de la zona",
          "r: los spots suman 5 monstruos y la ficha dice 6", "r/n1: ningún spot lo tiene cerca",
          "r: jefe 7 fuera de la región", "r: faltan puntos de aparición de jefes"));
}

}  // namespace
}  // namespace zerav
