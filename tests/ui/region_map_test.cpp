// The region map: its icons and spot ring on a 600 x 420 canvas, the order of its hit tests, the
// pin, the fort's capture arc, the siege banner, and the side panel's filter, travel prices,
// gates and waits, its trips and its rebuild that keeps what did not change.
#include "ui/region_map_panel.hpp"

#include "shared/siege.hpp"
#include "shared/teleports.hpp"
#include "shared/world_map_manager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace zerav;

namespace {

constexpr float PI = 3.14159265358979f;

struct MapFixture : ::testing::Test {
  MapFixture() { m.canvas().set_size({600.0f, 420.0f}); }
  const Dict& region(std::string_view id) { return WorldMap::by_id(id); }
  std::vector<std::string> captions() {
    std::vector<std::string> out;
    for (ui::Button* b : m.list_entries()) out.push_back(b->text());
    return out;
  }
  Dict node(std::string_view id) { return Teleports::find(id); }
  ui::Canvas drawn() {
    ui::Canvas c;
    c.set_recording(true);
    m.canvas().draw_into(c);
    return c;
  }
  RegionMapPanel m;
};

void expect_near(glm::vec2 a, glm::vec2 b) {
  EXPECT_NEAR(a.x, b.x, 0.01f);
  EXPECT_NEAR(a.y, b.y, 0.01f);
}

TEST_F(MapFixture, IconsStackInRowsOfFourAboveTheNode) {
  // The picture's 10:7 fits the canvas exactly: nodes stand at their fractions of 600 x 420.
  const Dict& trail = region("sendero_cristal_zerav");
  const glm::vec2 node = m.region_at(trail);
  expect_near(node, {0.36f * 600.0f, 0.8f * 420.0f});
  const auto icons = m.icon_positions(trail);
  ASSERT_EQ(icons.size(), 5u);  // two farming spots, two veins, one boss
  const std::vector<std::string> kinds = {"farm", "farm", "vein", "vein", "boss"};
  const std::vector<float> xs = {-31.5f, -10.5f, 10.5f, 31.5f, 0.0f};
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].kind, kinds[i]);
    expect_near(icons[i].at, node + glm::vec2(xs[i], i < 4 ? -42.0f : -63.0f));
  }
  EXPECT_EQ(icons[4].id, "boss_6");
  EXPECT_TRUE(icons[4].built);
  EXPECT_FALSE(icons[1].built);  // the quarry is not in the world yet
  EXPECT_EQ(icons[3].resource, "steel");
  const auto home = m.icon_positions(region("refugio_de_paz"));
  ASSERT_EQ(home.size(), 8u);
  EXPECT_EQ(home[6].kind, "room");
  EXPECT_EQ(home[6].id, "cistern");
  EXPECT_EQ(home[7].id, "sanctum");
}

TEST_F(MapFixture, TheRingRunsClockwiseFromTheLowerLeft) {
  const Dict& home = region("refugio_de_paz");
  const auto ring = m.spot_ring(home);
  ASSERT_EQ(ring.size(), 8u);
  const glm::vec2 node = m.region_at(home);
  const std::vector<float> degrees = {135.0f,   173.571f, 212.143f, 250.714f,
                                      289.286f, 327.857f, 366.429f, 405.0f};
  for (size_t i = 0; i < ring.size(); ++i) {
    const float a = degrees[i] * PI / 180.0f;
    expect_near(ring[i].at, node + glm::vec2(std::cos(a), std::sin(a)) * 82.0f);
    EXPECT_EQ(ring[i].number, int(i) + 1);
  }
  EXPECT_EQ(ring[0].id, "spot_01");
}

TEST_F(MapFixture, PressesTestRingThenIconsThenNodesThenClearThePin) {
  const Dict& home = region("refugio_de_paz");
  const Dict& trail = region("sendero_cristal_zerav");
  const Dict& forest = region("bosque_bambu_bruma");
  m.select("refugio_de_paz");
  // A ring marker of the selected region.
  m.press(m.spot_ring(home)[2].at + glm::vec2(3.0f, 0.0f));
  EXPECT_EQ(m.selected, "refugio_de_paz");
  EXPECT_EQ(m.selected_spot, "spot_03");
  // A farming icon of another region selects that region and the spot.
  m.press(m.icon_positions(trail)[1].at);
  EXPECT_EQ(m.selected, "sendero_cristal_zerav");
  EXPECT_EQ(m.selected_spot, "cantera_de_cuarzo");
  EXPECT_EQ(m.pinned(), "");
  // A node pins and selects; a second tap unpins and keeps the selection.
  m.press(m.region_at(forest) + glm::vec2(0.0f, 30.0f));
  EXPECT_EQ(m.selected, "bosque_bambu_bruma");
  EXPECT_EQ(m.selected_spot, "");
  EXPECT_EQ(m.pinned(), "bosque_bambu_bruma");
  m.press(m.region_at(forest));
  EXPECT_EQ(m.pinned(), "");
  EXPECT_EQ(m.selected, "bosque_bambu_bruma");
  // A boss icon does not react: the press only clears the pin.
  m.press(m.region_at(home));
  ASSERT_EQ(m.pinned(), "refugio_de_paz");
  m.press(m.icon_positions(trail)[4].at);
  EXPECT_EQ(m.pinned(), "");
  EXPECT_EQ(m.selected, "refugio_de_paz");
  // The old ring no longer counts once another region is selected.
  m.press(m.region_at(forest));
  m.press(m.spot_ring(home)[2].at);
  EXPECT_EQ(m.selected, "bosque_bambu_bruma");
  EXPECT_EQ(m.pinned(), "");
}

TEST_F(MapFixture, HoverShowsItsCardOverThePin) {
  const Dict& home = region("refugio_de_paz");
  m.press(m.region_at(home));
  m.hover(m.region_at(region("cumbre_soberano_cristal")) + glm::vec2(32.0f, 0.0f));
  EXPECT_EQ(m.hovered(), "cumbre_soberano_cristal");
  const ui::Canvas over = drawn();
  bool titled = false;
  for (const auto& c : over.commands())
    if (c.kind == ui::CommandKind::TEXT && c.text.find("Cumbre") != std::string::npos &&
        c.font == UI::serif().get())
      titled = true;
  EXPECT_TRUE(titled);
  m.hover(std::nullopt);
  EXPECT_EQ(m.hovered(), "");
  EXPECT_EQ(m.pinned(), "refugio_de_paz");
}

// The SIEGE-coloured arc of radius 16 around the fort, if drawn.
int siege_arcs(const ui::Canvas& c) {
  int n = 0;
  for (const auto& cmd : c.commands())
    if (cmd.kind == ui::CommandKind::ARC && std::abs(cmd.radius - 16.0f) < 0.01f &&
        cmd.color == RegionMapPanel::SIEGE)
      ++n;
  return n;
}

TEST_F(MapFixture, AFortUnderAttackShowsItsCaptureArc) {
  // The home region's first built vein is vein 1 (the east vein).
  m.owners = List{"", "Loto", ""};
  m.attackers = List{"", "Grulla", ""};
  m.progress = List{0.0, 0.25, 0.0};
  EXPECT_EQ(siege_arcs(drawn()), 1);
  m.attackers = List{"", "Loto", ""};  // the owner itself
  EXPECT_EQ(siege_arcs(drawn()), 0);
  m.attackers = List{"", "Grulla", ""};
  m.progress = List{0.0, 0.0, 0.0};
  EXPECT_EQ(siege_arcs(drawn()), 0);
  m.owners = {};
  m.attackers = {};
  bool free = false;
  const ui::Canvas plain = drawn();
  for (const auto& c : plain.commands())
    if (c.kind == ui::CommandKind::TEXT && c.text == "Libre") free = true;
  EXPECT_TRUE(free);
}

TEST(RegionMapBanner, WordsTheSiegeOrNothing) {
  EXPECT_EQ(RegionMapPanel::banner_text(Dict{}, 1'800'000'000, 0), "");
  const int64_t monday = 1'767'571'200;  // Monday 5 January 2026, 00:00 UTC
  const Dict next = Siege::window(monday, 0);
  EXPECT_EQ(RegionMapPanel::banner_text(next, monday, 0).rfind("Próximo Asedio del Valle: ", 0),
            0u);
  const Dict running = Siege::window(next.get_int("start") + 60, 0);
  ASSERT_TRUE(running.get_bool("active"));
  EXPECT_EQ(RegionMapPanel::banner_text(running, running.get_int("end") - 20, 0),
            "Asedio del Valle en curso: quedan 1 min");
}

TEST_F(MapFixture, FilterChoosesTheSpotList) {
  m.select("refugio_de_paz");
  m.set_filter("vein");
  EXPECT_EQ(captions(), (std::vector<std::string>{"Minar: Veta del Este\n26 m",
                                                  "Minar: Veta del Oeste\n28 m"}));
  EXPECT_EQ(m.filter_chip(2)->is_pressed(), true);
  m.set_filter("farm");
  auto farm = captions();
  ASSERT_EQ(farm.size(), 10u);  // two camps, then the eight numbered spots
  EXPECT_EQ(farm[0].rfind("Farmear: Campamento de la Veta del Este\nNv. 5-6, grupo 4, drop D, ", 0),
            0u);
  EXPECT_EQ(farm[2].rfind("Farmear: spot 01, ", 0), 0u);
  m.set_filter("cualquiera");
  EXPECT_EQ(m.filter(), "all");
  EXPECT_EQ(captions().size(), 12u);
  // A spot not in the world says so.
  m.select("sendero_cristal_zerav");
  m.set_filter("all");
  const auto trail = captions();
  EXPECT_NE(trail[1].find(", sin monstruos en el mundo todavía"), std::string::npos);
  EXPECT_NE(trail[3].find(", sin veta en el mundo todavía"), std::string::npos);
}

TEST_F(MapFixture, TravelPricesGatesAndWaits) {
  // Seen from domain 0: a stone of domain 1 costs 30, a waypoint 40 and a spot node 35.
  const Dict stone = node("stone_1");
  Dict waypoint, spot;
  for (const Value& v : Teleports::nodes()) {
    const Dict& n = v.dict();
    if (n.get_int("domain") != 1) continue;
    if (n.get_text("kind") == "waypoint" && waypoint.empty()) waypoint = n;
    if (n.get_text("kind") == "spot" && spot.empty()) spot = n;
  }
  ASSERT_FALSE(waypoint.empty());
  ASSERT_FALSE(spot.empty());
  EXPECT_EQ(m.travel_of(stone).price, 30);
  EXPECT_EQ(m.travel_of(waypoint).price, 40);
  EXPECT_EQ(m.travel_of(spot).price, 35);
  // The home stone is known and free; before any story record gold 0 puts the gold tooltip on
  // every paid node that is known.
  const auto home = m.travel_of(node("stone_0"));
  EXPECT_EQ(home.text, "Piedra de Viaje: Refugio de Paz  (gratis)");
  EXPECT_FALSE(home.disabled);
  EXPECT_EQ(home.tooltip, "");
  m.visited = List{"stone_1", waypoint.get_text("id")};
  EXPECT_EQ(m.travel_of(stone).tooltip, "No te alcanza el oro");
  // Not discovered wins over every other gate.
  m.level = 1;
  m.quest_step = 0;
  const auto hidden = m.travel_of(spot);
  EXPECT_TRUE(hidden.disabled);
  EXPECT_EQ(hidden.text.substr(hidden.text.find('\n') + 1), "Acercate una vez para descubrirla");
  // A discovered node of the other domain: the level gate, then the quest gate.
  const auto low = m.travel_of(waypoint);
  EXPECT_TRUE(low.disabled);
  EXPECT_NE(low.text.find(fmt::format("\nSe abre en nivel {}", waypoint.get_int("min_level"))),
            std::string::npos);
  m.level = 999;
  const auto quest = m.travel_of(stone);
  EXPECT_TRUE(quest.disabled);
  EXPECT_NE(quest.text.find("\nSe abre al terminar «"), std::string::npos);
  // Past the gates, 7.2 s after the last travel: 13 s to wait, the button still enabled.
  m.quest_step = Teleports::ALL_DONE;
  m.since_travel = 7.2;
  m.gold = 100;
  ASSERT_TRUE(waypoint.get_bool("pvp"));
  const auto wait = m.travel_of(waypoint);
  EXPECT_FALSE(wait.disabled);
  EXPECT_EQ(wait.tooltip, "");
  EXPECT_EQ(wait.text.substr(wait.text.find('\n')), "\nZona de disputa: esperá 13 s");
  m.since_travel = 25.0;
  EXPECT_EQ(m.travel_of(waypoint).text.find('\n'), std::string::npos);
}

TEST_F(MapFixture, TheTravelBoxListsStonesTheWaypointAndTheChosenSpot) {
  const auto ids = [this] {
    std::vector<std::string> out;
    for (ui::Button* b : m.travel_buttons())
      out.push_back(b->text().substr(0, b->text().find("  (")));
    return out;
  };
  m.select("bosque_bambu_bruma");
  const auto plain = ids();
  ASSERT_EQ(plain.size(), 3u);  // two stones and the region's waypoint
  EXPECT_EQ(plain[0], "Piedra de Viaje: Refugio de Paz");
  EXPECT_EQ(m.detail_lines().front(), "Elegí un spot numerado en el mapa para ver su detalle.");
  m.select("bosque_bambu_bruma", "spot_01");
  EXPECT_EQ(ids().size(), 4u);
  const auto lines = m.detail_lines();
  EXPECT_EQ(lines.front().rfind("Spot 01: ", 0), 0u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Ir caminando a este spot"), lines.end());
  std::string asked;
  m.teleport_requested.connect(m, [&](const std::string& id) { asked = id; });
  m.travel_buttons()[0]->pressed.emit();
  EXPECT_EQ(asked, "stone_0");
}

TEST_F(MapFixture, NotesAndTitleOfTheRegion) {
  m.select("refugio_de_paz");
  EXPECT_EQ(m.title_line(), "1. Refugio de Paz");
  EXPECT_NE(m.summary_line().find("\nZona segura"), std::string::npos);
  const auto notes = m.note_lines();
  EXPECT_EQ(notes[2], "Acceso a Cisterna Astral (Menú, Salas)");
  EXPECT_EQ(notes[3], "Acceso a Sanctum Oculto (Menú, Salas)");
  EXPECT_EQ(notes[4].rfind("Diseño: ", 0), 0u);
  m.select("bosque_bambu_bruma");
  EXPECT_EQ(m.note_lines().back(), "Queda del otro lado del portal: el viaje lo cruza solo");
  EXPECT_EQ(m.boss_cards().size(), 2u);
  EXPECT_TRUE(m.node_cards().empty());  // no node sheet ships: the row stays hidden
}

TEST_F(MapFixture, AVeinTripHidesTheScreenAndAsksToGather) {
  m.select("refugio_de_paz");
  m.set_filter("vein");
  m.show();
  glm::vec3 point(0.0f);
  std::string mode, label;
  m.trip_requested.connect(m, [&](glm::vec3 p, const std::string& md, const std::string& l) {
    point = p;
    mode = md;
    label = l;
  });
  m.list_entries()[0]->pressed.emit();
  EXPECT_FALSE(m.is_visible());
  EXPECT_EQ(mode, "gather");
  EXPECT_EQ(label, "Veta del Este");
  // 2.4 m short of the vein, toward the refuge.
  EXPECT_NEAR(glm::length(glm::vec2(point.x, point.z) - glm::vec2(27.0f, 8.0f)), 2.4f, 1e-3f);
}

TEST_F(MapFixture, TheTimerRebuildsOnlyWhatChanged) {
  m.select("refugio_de_paz");
  const int before = m.rebuilds();
  const auto entries = m.list_entries();
  m.rebuild(false);
  EXPECT_EQ(m.rebuilds(), before);
  EXPECT_EQ(m.list_entries(), entries);  // the same buttons: a press in flight stays valid
  m.player_position = {10.0f, 0.0f, 0.0f};
  m.rebuild(false);
  EXPECT_EQ(m.rebuilds(), before + 1);
  // A selection that names no region leaves the panel as it was.
  m.select("ninguna");
  EXPECT_EQ(m.title_line(), "1. Refugio de Paz");
}

TEST_F(MapFixture, OpeningSelectsTheRegionUnderThePlayer) {
  m.player_position = {400.0f, 0.0f, 14.0f};
  m.press(m.region_at(region("refugio_de_paz")));
  m.open();
  EXPECT_EQ(m.selected, "bosque_bambu_bruma");
  EXPECT_EQ(m.pinned(), "");
  m.player_position = {800.0f, 0.0f, 0.0f};
  m.open();
  EXPECT_EQ(m.selected, "cumbre_soberano_cristal");
}

}  // namespace
