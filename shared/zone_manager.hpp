// World zones: the named areas a player stands in with their rules (PvP, timed room, AUTO, the
// recommended levels and power, a showcase picture), read from data/world_zones.json; the zone at
// a world point and the zone texts the HUD and notices show.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::ZoneManager {

inline constexpr std::string_view PATH = "data/world_zones.json";
inline constexpr std::string_view SHOWCASE_DIR = "assets/zones/";
inline constexpr std::array<std::string_view, 3> TYPES = {"safe_zone", "contested_zone",
                                                          "timed_instance"};
inline constexpr std::array<std::string_view, 3> PVP_MODES = {"disabled", "contested_areas",
                                                              "open"};
inline constexpr std::array<std::string_view, 1> SHEETS = {"zones_01_04"};
inline constexpr int LEVEL_MIN = 1;
inline constexpr int LEVEL_MAX = 200;
inline constexpr std::array<std::string_view, 13> REQUIRED = {"id",
                                                              "name_es",
                                                              "name_en",
                                                              "zone_type",
                                                              "domain",
                                                              "recommended_level_range",
                                                              "recommended_pc",
                                                              "pvp_mode",
                                                              "allows_auto_play",
                                                              "resource_nodes",
                                                              "showcase_sheet",
                                                              "boss_zone_ids",
                                                              "rules"};
inline constexpr std::string_view REFUGE = "refugio_de_paz";

// The zones in file order (read on first use, looked for again while missing). The lookups give
// copies (an empty record when nothing matches): the table may be read again meanwhile.
List all();
// The zones of a file under the resource root; empty when absent or without a `zones` array.
List read(std::string_view path);
Dict by_id(std::string_view id);
std::vector<Dict> of_domain(int domain);
std::vector<Dict> for_level(int level);
Dict at(const glm::vec3& point);
bool is_timed(const Dict& zone);
bool pvp_open(const glm::vec3& point);
bool allows_auto_play(const glm::vec3& point);
std::string label(const glm::vec3& point);
// posture: 0 peaceful, 1 dispute, 2 hostile.
std::string rules_line(const glm::vec3& point, int posture, bool wanted);
std::string contested_warning(int posture);
std::string entry_text(const Dict& zone, int64_t seconds);

// Where a zone's picture lies: the sheet image under the game folder and its cell in pixels.
struct Showcase {
  std::string sheet;
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<Showcase> showcase(const Dict& zone);

std::vector<std::string> validate(const List& zones);

}  // namespace zerav::ZoneManager
