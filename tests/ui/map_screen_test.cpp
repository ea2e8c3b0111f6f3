// The valley map and the map screen: the projection on a 600 x 420 widget and which presses pick
// a point, the six veins' names, the destinations and their lines in the field and in a room,
// the stop button that follows the route, and the relief picture's pixels.
#include "ui/map_screen.hpp"

#include "shared/domains.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace zerav;

namespace {

void expect_near(glm::vec3 a, glm::vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(ValleyMap, ProjectsASquareAndPicksInsideItsCircle) {
  ValleyMap map;
  map.set_size({600.0f, 420.0f});
  EXPECT_EQ(map.domain(), 0);
  EXPECT_FLOAT_EQ(map.side(), 420.0f);
  const float k = 420.0f / 242.0f;
  // The square stands 90 px from either side; north is up, east is right.
  EXPECT_NEAR(map.to_map({-121.0f, 0.0f, -121.0f}).x, 90.0f, 1e-3f);
  EXPECT_NEAR(map.to_map({0.0f, 0.0f, -121.0f}).y, 0.0f, 1e-3f);
  EXPECT_NEAR(map.to_map({10.0f, 0.0f, 0.0f}).x, 300.0f + 10.0f * k, 1e-3f);
  expect_near(map.to_world(map.to_map({37.0f, 0.0f, -12.0f})), {37.0f, 0.0f, -12.0f});
  std::vector<glm::vec3> picks;
  map.picked.connect(map, [&](glm::vec3 p) { picks.push_back(p); });
  EXPECT_TRUE(map.press({300.0f, 210.0f}));
  EXPECT_FALSE(map.press({510.0f, 210.0f}));  // 121 m east: past 119 m
  EXPECT_FALSE(map.press({90.0f, 0.0f}));     // a corner of the square
  EXPECT_TRUE(map.press({300.0f + 118.0f * k, 210.0f}));
  ASSERT_EQ(picks.size(), 2u);
  expect_near(picks[0], {0.0f, 0.0f, 0.0f});
  expect_near(picks[1], {118.0f, 0.0f, 0.0f}, 1e-2f);
}

TEST(ValleyMap, NamesTheSixVeins) {
  const std::vector<std::string> names = {"Veta del Norte", "Veta del Este",  "Veta del Oeste",
                                          "Veta del Este",  "Veta del Oeste", "Veta del Sur"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ValleyMap::vein_name(i), names[size_t(i)]) << i;
}

// A source with the own player at `me` in the list, and the vein charges and owners given.
struct Source {
  Minimap mini;
  explicit Source(glm::vec3 me, List veins = {}, List owners = {}) {
    mini.refresh(List{Dict{{"id", 7}, {"pos", me}, {"dead", false}}}, veins, 7, 0.0, {});
    mini.owners = std::move(owners);
  }
};

std::vector<std::string> shown_lines(const MapScreen& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < 5; ++i)
    out.push_back(s.destination_button(i)->is_visible() ? s.destination_button(i)->text() : "");
  return out;
}

TEST(MapScreen, DestinationsOfTheFieldWithTheirState) {
  MapScreen s;
  // Without a source: distances from the origin, the refuge's safety, no vein state.
  s.refresh();
  EXPECT_EQ(shown_lines(s)[0], "  Refugio de Paz\n  0 m, zona segura");
  EXPECT_EQ(shown_lines(s)[1], "  Veta del Norte\n  26 m");
  // The north vein's destination: 2.4 m from the vein toward the centre.
  expect_near(s.destination(1), {0.0f, 0.0f, -25.6f});
  expect_near(s.destination(4), Domains::PORTALS[0].at);
  // A vein with no count is open, a spent one says so, an owner is named.
  Source src({0.0f, 0.0f, 10.0f}, List{int64_t{0}, int64_t{3}}, List{"", "", "Loto"});
  s.map->source = &src.mini;
  s.refresh();
  const auto lines = shown_lines(s);
  EXPECT_EQ(lines[1], "  Veta del Norte\n  36 m, agotada");
  EXPECT_EQ(lines[2].substr(lines[2].find(',')), ", PvP abierto");
  EXPECT_EQ(lines[3].substr(lines[3].find(',')), ", PvP abierto, clan Loto");
  EXPECT_EQ(lines[4], "  Portal a Ruinas del Loto\n  2 m");
  std::optional<glm::vec3> asked;
  s.travel_requested.connect(s, [&](glm::vec3 p) { asked = p; });
  s.destination_button(2)->pressed.emit();
  ASSERT_TRUE(asked);
  expect_near(*asked, s.destination(2));
}

TEST(MapScreen, InARoomOnlyTheRefugeShowsAndPressesCountWithin42m) {
  MapScreen s;
  Source src({800.0f, 0.0f, 5.0f});
  s.map->source = &src.mini;
  ASSERT_EQ(src.mini.domain, 2);
  s.refresh();
  const auto lines = shown_lines(s);
  EXPECT_EQ(lines[0], "  Estanque de la Cisterna\n  5 m, zona segura");
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_DOUBLE_EQ(ValleyMap::half_shown(2), 44.0);
  s.map->set_size({420.0f, 420.0f});
  const float k = 420.0f / 88.0f;
  EXPECT_TRUE(s.map->press({210.0f + 41.5f * k, 210.0f}));
  EXPECT_FALSE(s.map->press({210.0f + 42.5f * k, 210.0f}));
}

TEST(MapScreen, TheStopButtonFollowsTheRoute) {
  MapScreen s;
  s.map->route = {{3.0f, 0.0f, 4.0f}};
  s.refresh();
  EXPECT_TRUE(s.stop_button()->is_visible());
  s.map->route.clear();
  EXPECT_TRUE(s.stop_button()->is_visible());  // until the next refresh
  s.refresh();
  EXPECT_FALSE(s.stop_button()->is_visible());
}

// The colour a relief pixel should have, worked out from the terrain in the steps the map uses.
glm::vec3 expected_pixel(int domain, int x, int y) {
  const glm::vec3 c = Domains::CENTERS[size_t(domain)];
  const double h = ValleyMap::half_shown(domain), step = 2.0 * h / ValleyMap::PIXELS;
  const double wx = c.x - h + (x + 0.5) * step, wz = c.z - h + (y + 0.5) * step;
  const double height = Terrain::height(wx, wz);
  const double slope = height - Terrain::height(wx - 0.8, wz - 0.8);
  const auto rgb = [](const ui::Color& k) { return glm::dvec3(k.r, k.g, k.b); };
  glm::dvec3 col =
      glm::mix(rgb(ValleyMap::LOW), rgb(ValleyMap::HIGH), std::clamp(height / 5.0 + 0.2, 0.0, 1.0));
  if (Terrain::path_distance(wx, wz) < 1.8) col = glm::mix(col, rgb(ValleyMap::PATH), 0.75);
  col += (glm::dvec3(1.0) - col) * std::clamp(0.3 * slope, 0.0, 0.3);
  col *= 1.0 - std::clamp(-0.3 * slope, 0.0, 0.4);
  return glm::vec3(col * 255.0);
}

TEST(ValleyMap, ReliefPixelsFollowHeightPathAndSlope) {
  const render::Image img = ValleyMap::bake_relief(0);
  ASSERT_EQ(img.width, 220);
  ASSERT_EQ(img.height, 220);
  // The centre lies on the paths to the veins; a corner is up on the rim; the others between.
  bool path_seen = false, rim_seen = false;
  for (auto [x, y] : {std::pair{110, 110}, std::pair{2, 2}, std::pair{60, 170}, std::pair{200, 40},
                      std::pair{110, 85}}) {
    const glm::u8vec4 got = img.at(x, y);
    const glm::vec3 want = expected_pixel(0, x, y);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(float(got[ch]), want[ch], 1.0f) << x << "," << y;
    if (x == 110 && y == 110) path_seen = got.r > got.g;  // the path's brown over the green
    if (x == 2) rim_seen = got.g > 0x5c * 0.6f;
  }
  EXPECT_TRUE(path_seen);
  EXPECT_TRUE(rim_seen);
  // A room's relief spans 88 m: its own picture, cached for the run.
  const auto room = ValleyMap::relief_now(2);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->image.width, 220);
  EXPECT_EQ(ValleyMap::relief(2), room);
  EXPECT_NE(room->image.pixels, img.pixels);
}

}  // namespace
