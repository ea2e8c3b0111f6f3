/*
 * Checks the zone table: lookups by id, level and point, the texts shown to the player, and the
 * validator. The lookup and text tests read the shipped table, so their expected strings change
 * with its data. The validator test parses its own small table instead and compares the whole list
 * of findings, order included.
 */
#include "shared/zone_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/json.hpp"
#include "shared/rules.hpp"

namespace zerav {
namespace {

TEST(ZoneManager, TheShippedZonesAreSound) {
  EXPECT_EQ(ZoneManager::validate(ZoneManager::all()), std::vector<std::string>{});
  EXPECT_EQ(ZoneManager::by_id("cisterna_astral").get_text("room_id"), "cistern");
  EXPECT_FALSE(ZoneManager::for_level(30).empty());
  const auto room = ZoneManager::showcase(ZoneManager::by_id("sanctum_oculto"));
  // Fatal when empty, because the optional is dereferenced next.
  ASSERT_TRUE(room.has_value()) << "the shipped sheet holds the rooms' pictures";
  EXPECT_EQ(room->sheet, "assets/zones/zones_01_04.jpg");
  EXPECT_EQ(room->width, 320);
  // A zone without pictures gives an empty optional.
  EXPECT_FALSE(ZoneManager::showcase(ZoneManager::by_id("sendero_cristal_zerav")).has_value());
}

TEST(ZoneManager, TheZoneAtAPoint) {
  // Three zones share domain 0, so the place within the domain decides among them and not the
  // domain alone.
  EXPECT_EQ(ZoneManager::at({0, 0, 0}).get_text("id"), "refugio_de_paz");
  EXPECT_EQ(ZoneManager::at({30, 0, 0}).get_text("id"), "valle_de_cristal");
  EXPECT_EQ(ZoneManager::at({0, 0, -100}).get_text("id"), "sendero_cristal_zerav");
  EXPECT_EQ(ZoneManager::at({800, 0, 0}).get_text("id"), "cisterna_astral");
  EXPECT_EQ(ZoneManager::at({5000, 0, 0}).get_text("id"), "sanctum_oculto")
      << "far along x is the last domain";
}

TEST(ZoneManager, LabelsRulesAndTexts) {
  const glm::vec3 vein = Rules::VEINS[0];
  EXPECT_EQ(ZoneManager::label(vein), "Valle de Cristal Zerav: zona de disputa");
  // The second argument is the stance, where 2 is hostile, and the third marks the player as
  // wanted.
  EXPECT_EQ(ZoneManager::rules_line(vein, 2, true),
            "PvP abierto (hostil)  |  Buscado  |  AUTO permitido");
  // The same stance and mark as above, but without PvP neither is shown.
  EXPECT_EQ(ZoneManager::rules_line({0, 0, 0}, 2, true), "sin PvP  |  AUTO permitido");
  EXPECT_EQ(ZoneManager::rules_line({800, 0, 20}, 0, false),
            "sin PvP  |  sala con reloj  |  AUTO permitido");
  EXPECT_EQ(ZoneManager::contested_warning(0),
            "Zona de disputa: PvP abierto. Postura Pacifista, los Hostiles pueden atacarte");
  EXPECT_EQ(ZoneManager::contested_warning(2),
            "Zona de disputa: PvP abierto. Postura Hostil, cualquiera en disputa puede atacarte y "
            "vos a ellos");
  // The time left is in seconds and is shown as minutes and two-digit seconds: 125 = 2 * 60 + 5
  // gives 2:05.
  EXPECT_EQ(ZoneManager::entry_text(ZoneManager::by_id("cisterna_astral"), 125),
            "Cisterna Astral: te quedan 2:05 hoy. Al terminar salís solo y conservás todo");
  // This zone has no clock, so the 0 seconds do not appear in its text.
  EXPECT_EQ(ZoneManager::entry_text(ZoneManager::by_id("refugio_de_paz"), 0),
            "Refugio de Paz: sin PvP, ideal para descansar");
  EXPECT_EQ(ZoneManager::entry_text(Dict{}, 0), "");
}

TEST(ZoneManager, ValidationReportsEveryProblem) {
  // The first zone has bad values, the second repeats its id and names domain 7, and the third has
  // only a name. An empty showcase_sheet is an unknown sheet, while null is accepted as having
  // none.
  const auto raw = json::parse(R"({"zones": [
    {"id": "a", "name_es": "A", "name_en": "A", "zone_type": "castle", "domain": 0,
     "recommended_level_range": [5, 3], "recommended_pc": 0, "pvp_mode": "always",
     "allows_auto_play": true, "resource_nodes": [], "showcase_sheet": "", "boss_zone_ids": [],
     "rules": []},
    {"id": "a", "name_es": "A2", "name_en": "A2", "zone_type": "contested_zone", "domain": 7,
     "recommended_level_range": [10, 20], "recommended_pc": 1, "pvp_mode": "open",
     "allows_auto_play": true, "resource_nodes": [], "showcase_sheet": null, "boss_zone_ids": [],
     "rules": []},
    {"name_es": "sin id"}
  ]})");
  ASSERT_TRUE(raw);
  const List zones = raw->dict().get("zones").list();
  const std::vector<std::string> errors = ZoneManager::validate(zones);
  // The finding on the base zones comes first, then each zone's in table order, then the domains
  // left without a zone. The entry without an id is labelled "?" and gets one finding per absent
  // field. Only domain 0 is covered, as 7 does not exist, so 1, 2 and 3 are reported.
  const std::vector<std::string> want = {
      "faltan zonas base",
      "a: zone_type inválido",
      "a: pvp_mode inválido",
      "a: rango de nivel inválido",
      "a: lámina desconocida",
      "a: id repetido",
      "a: PC no coincide con PowerCalc",
      "a: dominio inexistente",
      "?: falta id",
      "?: falta name_en",
      "?: falta zone_type",
      "?: falta domain",
      "?: falta recommended_level_range",
      "?: falta recommended_pc",
      "?: falta pvp_mode",
      "?: falta allows_auto_play",
      "?: falta resource_nodes",
      "?: falta showcase_sheet",
      "?: falta boss_zone_ids",
      "?: falta rules",
      "dominio 1 sin zona",
      "dominio 2 sin zona",
      "dominio 3 sin zona",
  };
  EXPECT_EQ(errors, want);
  // An empty list gives the base zones finding and one for each of the four domains.
  EXPECT_TRUE(ZoneManager::validate(List{}).size() == 5u);
}

}  // namespace
}  // namespace zerav
