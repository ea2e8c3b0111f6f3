/*
 * Turns a point's x into a domain index, on which the room test and the centre lookup both rest.
 */
#include "shared/domains.hpp"

#include <cmath>

namespace zerav::Domains {

int index_of(const glm::vec3& point) {
  const double r = std::round(static_cast<double>(point.x) / SPACING);
  if (!(r >= 0.0)) return 0;  // also NaN
  if (r > 3.0) return 3;
  return static_cast<int>(r);
}

bool is_room(const glm::vec3& point) {
  // With two portals, domains 2 and 3 are rooms.
  return index_of(point) >= static_cast<int>(PORTALS.size());
}

glm::vec3 center_of(const glm::vec3& point) {
  return CENTERS[static_cast<size_t>(index_of(point))];
}

}  // namespace zerav::Domains
