/*
 * Makes the small decisions of a monster: whether it is passive, where it strolls, how long it
 * rests and who helps it. The functions keep no state; chance comes from the caller's random
 * source, so the order of draws decides the outcome.
 */
#include "shared/monster_brain.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/rules.hpp"

namespace zerav::MonsterBrain {

bool is_passive(std::string_view type_id, bool elite) {
  if (elite) return false;
  return std::find(PASSIVE_TYPES.begin(), PASSIVE_TYPES.end(), type_id) != PASSIVE_TYPES.end();
}

glm::vec3 wander_point(const glm::vec3& home, RandomSource& rng) {
  const double angle = rng.unit() * 2.0 * std::numbers::pi;
  // A draw of 0.25 gives 2 m: the inner half of the radius holds a quarter of the disc's area.
  const double distance = WANDER_RADIUS * std::sqrt(rng.unit());
  return {static_cast<float>(home.x + std::cos(angle) * distance), home.y,
          static_cast<float>(home.z + std::sin(angle) * distance)};
}

double rest_time(RandomSource& rng) {
  return rng.range(REST_MIN, REST_MAX);
}

std::vector<int64_t> helpers(const glm::vec3& caller, std::span<const PackCandidate> candidates) {
  struct Near {
    double distance;
    int64_t id;
  };
  std::vector<Near> near;
  for (const PackCandidate& c : candidates) {
    const double d = Rules::flat_distance(caller, c.at);
    if (d <= PACK_RADIUS) near.push_back({d, c.id});
  }
  // Only distance is compared, so the sort must be stable for ties to keep list order.
  std::stable_sort(near.begin(), near.end(),
                   [](const Near& a, const Near& b) { return a.distance < b.distance; });
  std::vector<int64_t> out;
  for (size_t i = 0; i < near.size() && i < static_cast<size_t>(PACK_SIZE); ++i) {
    out.push_back(near[i].id);
  }
  return out;
}

}  // namespace zerav::MonsterBrain
