// The region atlas: the six open-world regions of levels 1 to 100 laid over the domains
// (data/open_world_1_100.json). Finds the region of a level or of a world point, turns region
// coordinates into world points, places region spots and design spots in the world, plans the
// legs of a trip and the route between regions, writes the maps' one-line summaries and validates
// the regions together with the field spot table.
//
// Lookups return references into the cached table (or to an empty record); they stay valid until
// the data tables are reloaded.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"
#include "shared/rules.hpp"

namespace zerav::WorldMap {

constexpr std::string_view PATH = "data/open_world_1_100.json";
constexpr int LEVEL_MIN = 1;
constexpr int LEVEL_MAX = 100;
constexpr int REGION_COUNT = 6;
constexpr std::array<std::string_view, 2> ZONE_TYPES = {"safe_zone", "contested_zone"};
constexpr std::array<std::string_view, 3> PVP_MODES = {"disabled", "contested_areas", "open"};
constexpr double STANDOFF = Rules::MINE_RANGE - 0.8;  // the player stands within mining reach
constexpr double HALF = 44.0;  // region spots lie within this of the domain centre
constexpr double COMPRESSED_MIN = 16.0;
constexpr double COMPRESSED_SPAN = 22.0;
constexpr std::array<std::string_view, 17> REQUIRED = {"id",
                                                       "order",
                                                       "name_es",
                                                       "name_en",
                                                       "level_range",
                                                       "recommended_pc",
                                                       "zone_type",
                                                       "pvp_mode",
                                                       "drop_grades",
                                                       "domain",
                                                       "anchor",
                                                       "map_pos",
                                                       "connected_regions",
                                                       "paths",
                                                       "boss_ids",
                                                       "farming_spots",
                                                       "mining_veins"};

struct SpotPlace {
  std::string_view key;  // region id, a slash and the spot id
  glm::vec3 point;
};
// The fixed world points of the built field spots and of the lair: twelve in domain 0, then seven
// in domain 1.
constexpr std::array<SpotPlace, 19> SPOT_PLACES = {{
    {"refugio_de_paz/spot_01", {-23.0f, 0.0f, -57.0f}},
    {"refugio_de_paz/spot_02", {27.0f, 0.0f, -63.0f}},
    {"refugio_de_paz/spot_03", {69.0f, 0.0f, -28.0f}},
    {"refugio_de_paz/spot_04", {74.0f, 0.0f, 31.0f}},
    {"refugio_de_paz/spot_05", {49.0f, 0.0f, 70.0f}},
    {"refugio_de_paz/spot_06", {-50.0f, 0.0f, 72.0f}},
    {"refugio_de_paz/spot_07", {-89.0f, 0.0f, 29.0f}},
    {"refugio_de_paz/spot_08", {-89.0f, 0.0f, -45.0f}},
    {"sendero_cristal_zerav/spot_01", {0.0f, 0.0f, -105.0f}},
    {"sendero_cristal_zerav/spot_02", {105.0f, 0.0f, 0.0f}},
    {"sendero_cristal_zerav/spot_03", {-105.0f, 0.0f, -6.0f}},
    {"sendero_cristal_zerav/spot_04", {-84.0f, 0.0f, 63.0f}},
    {"bosque_bambu_bruma/jefe", {470.0f, 0.0f, -80.0f}},
    {"bosque_bambu_bruma/spot_01", {453.0f, 0.0f, -37.0f}},
    {"bosque_bambu_bruma/spot_02", {465.0f, 0.0f, 30.0f}},
    {"bosque_bambu_bruma/spot_03", {421.0f, 0.0f, 77.0f}},
    {"bosque_bambu_bruma/spot_04", {351.0f, 0.0f, 70.0f}},
    {"bosque_bambu_bruma/spot_05", {308.0f, 0.0f, 8.0f}},
    {"bosque_bambu_bruma/spot_06", {331.0f, 0.0f, -69.0f}},
}};
// The fixed place of "region/spot", if it has one.
std::optional<glm::vec3> spot_place(std::string_view region_id, std::string_view spot_id);

// The region records sorted by `order` (stable), read on first use and kept.
const List& all();
// The sorted region list of a file under the resource root; empty when absent or without a
// `regions` array.
List read(std::string_view path);
const Dict& by_id(std::string_view id);
const Dict& of_level(int level);
const Dict& of_position(const glm::vec3& point);
// Domain centre + (local x, 0, local z).
glm::vec3 world_of(int domain, glm::vec2 local);
glm::vec3 anchor_point(const Dict& region);

// Copies of the farming spots (kind "farm") and then of the mining veins (kind "vein").
List spots(const Dict& region);
// The first region spot with that id over all regions, with `region` and `domain` added.
Dict spot_by_id(std::string_view id);
// Where to walk for a region spot; a vein's point moves STANDOFF toward the domain centre.
glm::vec3 spot_point(const Dict& spot, int domain);
// Copies of the design spots of the region's spot zone, with `zone_id` and `built` false.
List design_spots(std::string_view region_id);
glm::vec3 design_spot_point(const Dict& region, const Dict& spot);
std::string design_spot_summary(const Dict& spot);
// "gather" for a vein, "attack" for anything else.
std::string auto_mode(const Dict& spot);

// A shortest chain of connected regions, both ends included; empty when none.
std::vector<std::string> route_regions(std::string_view from_id, std::string_view to_id);
// The points of a trip: the start domain's portal first when it leads to the goal's domain.
std::vector<glm::vec3> legs(const glm::vec3& from, const glm::vec3& to);
std::string summary(const Dict& region);

// Every problem of the atlas and of the field spot table, in Spanish; empty when both are sound.
std::vector<std::string> validate(const List& regions);

}  // namespace zerav::WorldMap
