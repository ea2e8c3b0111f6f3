/*
 * Checks the world atlas from two sides: lookups that turn a level, a point or an id into a
 * region, spot or route, and the validator that lists an atlas's problems as text. The first tests
 * read the shipped tables through the current resource root and change nothing. The
 * AtlasValidation tests run in a temporary root, where each one edits its own copy of the regions
 * and passes it to the validator, while the loaded atlas stays empty.
 */
#include "shared/world_map_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/files.hpp"
#include "shared/domains.hpp"
#include "shared/enemy_spawner_manager.hpp"
#include "tests/shared/world_fixture.hpp"

namespace zerav {
namespace {

using ::testing::ElementsAre;

TEST(WorldMap, ShippedAtlasAndSpotTableHaveNoFindings) {
  if (!files::resource_exists("data/bosses.json")) {
    GTEST_SKIP() << "the boss catalogue that the atlas names is not in this tree";
  }
  const List& regions = WorldMap::all();
  ASSERT_EQ(regions.size(), 6u);
  EXPECT_THAT(WorldMap::validate(regions), ElementsAre());
  std::vector<std::string> ids;
  for (const Value& r : regions) ids.push_back(r.dict().get_text("id"));
  EXPECT_THAT(ids, ElementsAre("refugio_de_paz", "sendero_cristal_zerav", "bosque_bambu_bruma",
                               "valle_vetas_abisales", "ruinas_sanctum_antiguo",
                               "cumbre_soberano_cristal"));
}

// Levels outside 1 to 100 are held to the ends: 0 gets the first region and 101 the last.
TEST(WorldMap, RegionByLevel) {
  EXPECT_EQ(WorldMap::of_level(0).get_text("id"), "refugio_de_paz");
  EXPECT_EQ(WorldMap::of_level(1).get_text("id"), "refugio_de_paz");
  EXPECT_EQ(WorldMap::of_level(100).get_text("id"), "cumbre_soberano_cristal");
  EXPECT_EQ(WorldMap::of_level(101).get_text("id"), "cumbre_soberano_cristal");
}

TEST(WorldMap, RegionByPoint) {
  // The core area goes to the nearest anchor; beyond 48 m the nearest fixed spot place decides.
  EXPECT_EQ(WorldMap::of_position({0.0f, 0.0f, -48.0f}).get_text("id"), "sendero_cristal_zerav");
  // The limit belongs to the core: at exactly 48 m the anchor still decides, and 10 cm farther the
  // answer changes to the region of the nearest spot place.
  EXPECT_EQ(WorldMap::of_position({0.0f, 0.0f, -48.1f}).get_text("id"), "refugio_de_paz")
      << "nearest refugio_de_paz/spot_01";
  EXPECT_EQ(WorldMap::of_position({0.0f, 0.0f, -100.0f}).get_text("id"), "sendero_cristal_zerav");
  EXPECT_EQ(WorldMap::of_position({0.0f, 0.0f, 0.0f}).get_text("id"), "refugio_de_paz");
  for (int i = 0; i < 16; ++i) {
    const double a = i * 0.39;
    // A circle of 60 m about the centre of domain 1, so every sample is past the 48 m core.
    const glm::vec3 p{static_cast<float>(400.0 + 60.0 * std::cos(a)), 0.0f,
                      static_cast<float>(60.0 * std::sin(a))};
    EXPECT_EQ(WorldMap::of_position(p).get_text("id"), "bosque_bambu_bruma") << i;
  }
  // In the rooms the order of regions is not the order of domains: the one at x = 800 holds the
  // last region and the one at x = 1200 the fifth.
  EXPECT_EQ(WorldMap::of_position({800.0f, 0.0f, 10.0f}).get_text("id"), "cumbre_soberano_cristal");
  EXPECT_EQ(WorldMap::of_position({1200.0f, 0.0f, -30.0f}).get_text("id"),
            "ruinas_sanctum_antiguo");
}

TEST(WorldMap, SpotPointsAndSummaries) {
  const Dict vein{{"pos", List{0, -28}}, {"kind", "vein"}};
  // A spot's pos is relative to its domain's centre. For a vein the point is where one stands to
  // mine, 2.4 m nearer the centre: 28 - 2.4 = 25.6.
  const glm::vec3 stand = WorldMap::spot_point(vein, 0);
  EXPECT_NEAR(stand.x, 0.0, 1e-6);
  EXPECT_NEAR(stand.z, -25.6, 1e-5);
  // A vein on the centre itself has no direction to step back along; the result is the centre, not
  // NaN.
  EXPECT_EQ(WorldMap::spot_point(Dict{{"pos", List{0, 0}}, {"kind", "vein"}}, 1),
            glm::vec3(400.0f, 0.0f, 0.0f));
  // Other kinds are not pulled back: 400 + 3 = 403 and z stays 4.
  EXPECT_EQ(WorldMap::spot_point(Dict{{"pos", List{3, 4}}, {"kind", "farm"}}, 1),
            glm::vec3(403.0f, 0.0f, 4.0f));
  EXPECT_EQ(WorldMap::auto_mode(vein), "gather");
  EXPECT_EQ(WorldMap::auto_mode(Dict{{"kind", "farm"}}), "attack");

  const Dict spot = WorldMap::spot_by_id("veta_del_loto");
  // The spot found carries its region's id and its domain, so a caller can place it without a
  // second lookup.
  EXPECT_EQ(spot.get_text("region"), "bosque_bambu_bruma");
  EXPECT_EQ(spot.get_int("domain"), 1);
  EXPECT_EQ(spot.get_text("kind"), "vein");
  EXPECT_TRUE(WorldMap::spot_by_id("nada").empty());

  const Dict& refuge = WorldMap::by_id("refugio_de_paz");
  EXPECT_EQ(WorldMap::summary(refuge), "Nv. 1 a 12, PC 2547 a 3053, drop D");
  const List design = WorldMap::design_spots("refugio_de_paz");
  // Fatal on a wrong size, because design[0] is read next.
  ASSERT_EQ(design.size(), 8u);
  EXPECT_EQ(design[0].dict().get_text("zone_id"), "refugio_de_paz");
  // The default is true, so the check also fails when the field is absent.
  EXPECT_FALSE(design[0].dict().get_bool("built", true));
  EXPECT_EQ(WorldMap::design_spot_summary(design[0].dict()),
            "Nv. 1 a 5, PC 2547, 6 monstruos, radio 10 m");
  // This spot has a fixed place, about 61.5 m from the centre and so outside the core.
  EXPECT_EQ(WorldMap::design_spot_point(refuge, design[0].dict()), glm::vec3(-23.0f, 0.0f, -57.0f));
}

TEST(WorldMap, DesignSpotsWithoutAFixedPlaceAreDrawnIntoTheCore) {
  const Dict& valley = WorldMap::by_id("valle_vetas_abisales");  // design square of 200 m, domain 1
  auto at = [&](List centre) {
    return WorldMap::design_spot_point(valley,
                                       Dict{{"spot_id", "spot_01"}, {"center_coords", centre}});
  };
  // The spot lies 16 to 38 m from the domain's centre, by its distance from the middle of the zone
  // over half the zone's side (100 m here). In the middle the ratio is 0 and there is no
  // direction, so it goes 16 m along +x.
  EXPECT_EQ(at({0, 0}), glm::vec3(416.0f, 0.0f, 0.0f));
  // The ratio 200 / 100 is held at 1, which gives 16 + 22 = 38 m, still towards -z.
  EXPECT_EQ(at({0, -200}), glm::vec3(400.0f, 0.0f, -38.0f));
  const glm::vec3 half = at({50, 0});
  // The ratio is 50 / 100 = 0.5, so x is 400 + 16 + 11 = 427.
  EXPECT_NEAR(half.x, 400.0 + 16.0 + 22.0 * 0.5, 1e-4);
  // A zone without a size cannot place the spot inside it: it takes the nearest ring, not NaN.
  const Dict nowhere{{"id", "sin_zona"}, {"domain", 0}};
  const glm::vec3 p = WorldMap::design_spot_point(nowhere, Dict{{"center_coords", List{0, 10}}});
  EXPECT_EQ(p, glm::vec3(0.0f, 0.0f, 16.0f));
  // Absent coordinates count as the middle of the zone, hence the nearest ring along +x.
  EXPECT_EQ(WorldMap::design_spot_point(nowhere, Dict{}), glm::vec3(16.0f, 0.0f, 0.0f));
}

TEST(WorldMap, LegsCrossAPortalOnlyWhenItLeadsToTheGoal) {
  const glm::vec3 refuge{0.0f, 0.0f, 0.0f}, lotus{420.0f, 0.0f, 5.0f}, cistern{800.0f, 0.0f, 3.0f};
  // The portal taken is the one in the domain of departure, and the goal closes the list.
  EXPECT_THAT(WorldMap::legs(refuge, lotus), ElementsAre(Domains::PORTALS[0].at, lotus));
  EXPECT_THAT(WorldMap::legs(lotus, refuge), ElementsAre(Domains::PORTALS[1].at, refuge));
  EXPECT_THAT(WorldMap::legs(cistern, refuge), ElementsAre(refuge));
  // The portal of domain 0 leads to domain 1 only: a trip into a room is the goal alone.
  EXPECT_THAT(WorldMap::legs(refuge, cistern), ElementsAre(cistern));
  EXPECT_THAT(WorldMap::legs(lotus, cistern), ElementsAre(cistern));
  // Within one domain no portal is needed, so the trip is the goal alone.
  EXPECT_THAT(WorldMap::legs(refuge, {30.0f, 0.0f, 9.0f}),
              ElementsAre(glm::vec3(30.0f, 0.0f, 9.0f)));
}

TEST(WorldMap, RoutesBetweenRegions) {
  EXPECT_THAT(WorldMap::route_regions("bosque_bambu_bruma", "bosque_bambu_bruma"),
              ElementsAre("bosque_bambu_bruma"));
  // The route includes both ends and the regions crossed between them.
  EXPECT_THAT(WorldMap::route_regions("sendero_cristal_zerav", "valle_vetas_abisales"),
              ElementsAre("sendero_cristal_zerav", "refugio_de_paz", "bosque_bambu_bruma",
                          "valle_vetas_abisales"));
  // An unknown id at either end gives an empty route.
  EXPECT_TRUE(WorldMap::route_regions("sendero_cristal_zerav", "nada").empty());
  EXPECT_TRUE(WorldMap::route_regions("nada", "refugio_de_paz").empty());
}

TEST(WorldMap, SpotPlaces) {
  EXPECT_EQ(WorldMap::spot_place("bosque_bambu_bruma", "jefe"), glm::vec3(470.0f, 0.0f, -80.0f));
  // Joined with a slash, these two parts differ from the real key in one character, '/' for '_'
  // after bosque_bambu. The region's name must therefore match whole and not as a prefix.
  EXPECT_FALSE(WorldMap::spot_place("bosque_bambu", "bruma/jefe").has_value());
  EXPECT_FALSE(WorldMap::spot_place("valle_vetas_abisales", "spot_01").has_value());
  for (size_t i = 0; i < WorldMap::SPOT_PLACES.size(); ++i) {
    const glm::vec3 p = WorldMap::SPOT_PLACES[i].point;
    // The table is grouped: its first 12 places are in domain 0 and the rest in domain 1. A place
    // added to domain 0 has to go into the first group and move this limit.
    EXPECT_EQ(Domains::index_of(p), i < 12 ? 0 : 1);
    // Every place keeps more than MAP_HALF from its domain's centre.
    EXPECT_GT(Rules::flat_distance(p, Domains::center_of(p)), Rules::MAP_HALF);
  }
}

class AtlasValidation : public testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    List bosses;
    // The validator looks boss ids up in this table; indices 1 to 40 exist here, which makes 77 an
    // unknown boss below.
    for (int i = 1; i <= 40; ++i) bosses.push_back(Dict{{"index", i}});
    write("data/bosses.json", Dict{{"bosses", bosses}});
    copy_shipped("data/world_spots_1_100.json");
    // The validator reports art whose file is absent, so each region's picture must be in the
    // temporary root.
    for (const Value& r : read_shipped("data/open_world_1_100.json").dict().get_list("regions")) {
      copy_shipped(r.dict().get_text("art"));
    }
    // read() looks under the resource root: take the shipped list through a copy, then remove
    // it so that the loaded atlas is empty.
    copy_shipped("data/open_world_1_100.json");
    regions = WorldMap::read("data/open_world_1_100.json");
    std::filesystem::remove(dir_ / "data/open_world_1_100.json");
    // Without the reload, a table cached while the file was there could outlive it.
    data_tables::reload_all();
  }
  // These helpers return references into regions, so a test edits the list in place before it
  // validates it.
  Dict& region(size_t i) { return regions[i].dict(); }
  Dict& farm(size_t r, size_t i) { return region(r)["farming_spots"].list()[i].dict(); }
  Dict& vein(size_t r, size_t i) { return region(r)["mining_veins"].list()[i].dict(); }
  List regions;
};

TEST_F(AtlasValidation, ReadStaysInsideTheResourceRoot) {
  // A path that climbs out of the root gives an empty list.
  EXPECT_TRUE(WorldMap::read("../../etc/passwd").empty());
  EXPECT_EQ(regions.size(), 6u);
  // The untouched copy has no findings, so those in the next test come from its edits alone.
  EXPECT_THAT(WorldMap::validate(regions), ElementsAre());
}

// The matcher fixes the order as well as the texts: findings come region by region, then a later
// pass that compares zones with regions adds the last three. Some edits cause more than one
// finding, so the two lists do not pair off line by line.
TEST_F(AtlasValidation, EveryProblemOfABrokenAtlasIsReported) {
  region(0).erase("name_en");
  // One edit, two findings: the point is outside the domain and no longer matches its real camp.
  farm(0, 0)["pos"] = List{60, 0};
  farm(0, 1).erase("radius");
  farm(0, 1)["drop_grade"] = "Q";
  // Region 0 ends at level 12, so a start at 14 leaves 13 uncovered. The same edit puts Chispa de
  // Cristal outside the region and breaks the match with the zone. The next region draws no level
  // finding, as the end at 25 still joins it.
  region(1)["level_range"] = List{14, 25};
  vein(1, 0)["resource"] = "oro";
  region(2)["zone_type"] = "x";
  vein(2, 0)["vein"] = 9;
  // Only Z is reported; B is a known grade.
  region(3)["drop_grades"] = List{"B", "Z"};
  region(3).erase("design");
  // A neighbour that does not exist is reported as such, and not also as a one-way connection.
  region(4)["connected_regions"].list().push_back("nada");
  region(4)["design"]
      .dict()["types"]
      .list()[0]
      .dict()["varieties"]
      .list()[0]
      .dict()["level_range"] = List{60, 72};
  // The missing picture is found twice: as the region's art here and as the zone's in the later
  // pass.
  region(4)["art"] = "assets/regions/nada.png";
  // The refuge does not list this region in return, which is what makes the connection one-way.
  region(5)["connected_regions"].list().push_back("refugio_de_paz");
  region(5)["boss_ids"] = List{23, 77};
  // Farming spots and veins are both required, so emptying one list is enough.
  region(5)["mining_veins"] = List{};
  EXPECT_THAT(
      WorldMap::validate(regions),
      ElementsAre("refugio_de_paz: falta name_en",
                  "refugio_de_paz/campamento_veta_este: fuera del dominio",
                  "refugio_de_paz/campamento_veta_este: no coincide con su campamento real",
                  "refugio_de_paz/campamento_veta_oeste: falta radius",
                  "refugio_de_paz/campamento_veta_oeste: grado de drop inexistente",
                  "sendero_cristal_zerav: los niveles no empalman con la región anterior",
                  "sendero_cristal_zerav/veta_sur: recurso de veta inválido",
                  "sendero_cristal_zerav/Chispa de Cristal: nivel fuera de la región",
                  "bosque_bambu_bruma: tipo de zona o PvP inválido",
                  "bosque_bambu_bruma/veta_del_loto: dice existir pero no apunta a una veta real",
                  "valle_vetas_abisales: grado Z inexistente",
                  "valle_vetas_abisales: falta la ficha de diseño",
                  "ruinas_sanctum_antiguo: conecta con nada, que no existe",
                  "ruinas_sanctum_antiguo/Profanador de Ruinas: nivel fuera de la región",
                  "ruinas_sanctum_antiguo: falta la lámina de entorno",
                  "cumbre_soberano_cristal: la conexión con refugio_de_paz no es de ida y vuelta",
                  "cumbre_soberano_cristal: el jefe 77 no existe",
                  "cumbre_soberano_cristal: necesita spots de farmeo y vetas",
                  "sendero_cristal_zerav: PvP, niveles o PC no coinciden con la región",
                  "ruinas_sanctum_antiguo: falta la lámina de la zona",
                  "cumbre_soberano_cristal: faltan puntos de aparición de jefes"));
}

TEST_F(AtlasValidation, LevelsMustJoinAndReachTheTop) {
  // Region a ends at 20, so b should start at 21 and not 22; b also ends at 40, short of 100.
  const List two{Dict{{"id", "a"}, {"level_range", List{1, 20}}},
                 Dict{{"id", "b"}, {"level_range", List{22, 40}}}};
  const auto errors = WorldMap::validate(two);
  ASSERT_GE(errors.size(), 3u);
  EXPECT_EQ(errors[0], "debe haber 6 regiones, hay 2");
  EXPECT_THAT(errors, ::testing::Contains("b: los niveles no empalman con la región anterior"));
  // The first region has none before it to join.
  EXPECT_THAT(
      errors,
      ::testing::Not(::testing::Contains("a: los niveles no empalman con la región anterior")));
  EXPECT_THAT(errors, ::testing::Contains("los niveles deben llegar justo al 100"));
  EXPECT_THAT(errors, ::testing::Contains("hay 6 zonas y 2 regiones"));
}

TEST_F(AtlasValidation, AnAbsentFileGivesNoRegions) {
  EXPECT_TRUE(WorldMap::all().empty());
  EXPECT_TRUE(WorldMap::of_level(5).empty());
  EXPECT_TRUE(WorldMap::of_position({0.0f, 0.0f, 0.0f}).empty());
  // Equal ends give a route of one region even with no atlas loaded, where the id cannot be found.
  EXPECT_TRUE(WorldMap::route_regions("refugio_de_paz", "refugio_de_paz").size() == 1u);
  // With no regions there is no last level to test, so only the two counts are reported.
  EXPECT_THAT(WorldMap::validate(WorldMap::all()),
              ElementsAre("debe haber 6 regiones, hay 0", "hay 6 zonas y 0 regiones"));
}

}  // namespace
}  // namespace zerav
