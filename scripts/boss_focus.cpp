/*
 * Makes one pass over the candidates and keeps the eligible boss whose body edge is nearest,
 * holding no state between calls.
 */
#include "scripts/boss_focus.hpp"

#include "shared/combat.hpp"
#include "shared/rules.hpp"

#include <algorithm>

namespace zerav::BossFocus {

Dict choose(const glm::vec3& here, std::span<const Candidate> bosses, double since_common_bite) {
  const bool bitten = since_common_bite < BITTEN_FOR;
  const Candidate* best = nullptr;
  double best_edge = 0.0;
  for (const Candidate& c : bosses) {
    if (c.beast.get_bool("dead") || c.beast.get_bool("returning")) continue;
    // Measured to the body's edge: 10 away from a radius of 3 gives 7, and standing inside gives
    // 0.
    const double edge =
        std::max(0.0, Rules::flat_distance(here, glm::vec3(c.beast.get_vec3("pos"))) - c.radius);
    const bool close = edge <= Combat::AGGRO_RADIUS;
    const bool fighting = c.since_bite < FIGHTING_FOR && edge <= FIGHT_REACH;
    if (!close && !fighting) continue;
    if (bitten && !close) continue;
    // On equal distances the earlier candidate stays.
    if (!best || edge < best_edge) {
      best = &c;
      best_edge = edge;
    }
  }
  return best ? best->beast : Dict{};
}

}  // namespace zerav::BossFocus
