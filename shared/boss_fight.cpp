/*
 * Derives a fight state from boss distance and health; the caller passes each returned state back
 * into step, and boss_view reads it.
 */
#include "shared/boss_fight.hpp"

#include <algorithm>

#include "shared/rules.hpp"

namespace zerav::BossFight {

State fresh() {
  return {};
}

State step(const State& state, const glm::vec3& point, std::span<const Boss> bosses, double delta) {
  const double reach = state.on ? STAY : ENTER;
  bool won = false;
  for (const Boss& b : bosses) {
    if (Rules::flat_distance(point, b.pos) > reach) continue;
    if (b.dead) {
      won = true;
    } else if (b.hp < b.max_hp - UNHURT) {
      return {true, LINGER};
    }
  }
  if (!state.on) return fresh();
  // The minimum only shortens: 5.0 left drops to 1.5 at the kill, but 0.8 stays 0.8, so a dead
  // boss in reach cannot prolong the fight.
  double left = won ? std::min(state.left, AFTER_KILL) : state.left;
  left -= delta;
  return {left > 0.0, left};
}

bool boss_view(const State& state, const glm::vec3& point, std::span<const Boss> bosses) {
  if (state.on) return true;
  return std::any_of(bosses.begin(), bosses.end(), [&](const Boss& b) {
    return !b.dead && Rules::flat_distance(point, b.pos) <= CAMERA_NEAR;
  });
}

}  // namespace zerav::BossFight
