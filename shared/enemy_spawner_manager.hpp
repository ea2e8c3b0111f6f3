// Field spots: for each open-world region, where its groups of monsters stand, which varieties
// make them up and how many, their levels, radius and respawn times (data/world_spots_1_100.json).
// Lays a spot's monsters out on a golden-angle spiral, sums a zone's monsters, writes a spot's
// composition as text and validates the table against the region records. Client and server plan
// the same positions and levels from the same file.
//
// Lookups return references into the cached table (or to an empty record); they stay valid until
// the data tables are reloaded.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::EnemySpawnerManager {

constexpr std::string_view PATH = "data/world_spots_1_100.json";
constexpr double GOLDEN_ANGLE = 2.39996323;
constexpr double FILL = 0.9;
constexpr double SPACING_TOLERANCE = 1.0;

// One monster of a planned spot.
struct PlannedMonster {
  int slot = 0;  // 0, 1, 2 ... within the spot, in planning order
  std::string zone_id;
  std::string spot_id;
  std::string variety_id;
  std::string name_es;
  int level = 0;
  bool elite = false;
  glm::dvec2 pos{0.0};  // zone coordinates, each snapped to 0.01 m
  double respawn_sec = 0.0;
};

// The whole table, {} when there is none; read on first use and kept, looked for again while
// missing.
const Dict& data();
// The record a JSON file (under the resource root) holds; {} when absent or not an object.
Dict read(std::string_view path);
const List& zones();
const Dict& zone(std::string_view zone_id);
const Dict& spot(std::string_view zone_id, std::string_view spot_id);
const Dict& variety(std::string_view variety_id);
const Dict& node(std::string_view zone_id, std::string_view node_id);

// The planned monsters of one spot (elite parts first); empty for a spot that does not exist.
std::vector<PlannedMonster> plan_spot(std::string_view zone_id, std::string_view spot_id);
// Every spot of the zone, spot after spot in file order (slots count from 0 in each).
std::vector<PlannedMonster> plan_zone(std::string_view zone_id);
// Planned monsters whose position lies at `radius` or less from `center` (zone coordinates).
int aoe_targets(const std::vector<PlannedMonster>& plan, glm::dvec2 center, double radius);
// {active, spots, elites, by_variety (variety id to count)}.
Dict totals(std::string_view zone_id);
// "Name xN" per composition part in file order, " élite" after an elite part, joined by ", ".
std::string describe(const Dict& spot);
// Every disagreement between the spot zones and the region records, in Spanish; empty when none.
std::vector<std::string> validate(const List& zone_list, const List& regions);

}  // namespace zerav::EnemySpawnerManager
