/*
 * Matches a world point to the id of its atlas region, and a region id to its particle preset by
 * linear search.
 */
#include "shared/weather.hpp"

#include "shared/domains.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav::Weather {

std::string at(const glm::vec3& point) {
  if (Domains::is_room(point)) return "";
  return WorldMap::of_position(point).get_text("id");
}

const Preset* preset(std::string_view region) {
  for (const Preset& p : PRESETS)
    if (p.region == region) return &p;
  return nullptr;
}

}  // namespace zerav::Weather
