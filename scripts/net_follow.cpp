/*
 * Stateless follow maths: a caller turns two rows into a velocity, then passes it to step() and
 * turn_rate() each frame.
 */
#include "scripts/net_follow.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::NetFollow {

glm::dvec3 velocity(const glm::dvec3& previous, double previous_time, const glm::dvec3& now,
                    double now_time) {
  const double dt = now_time - previous_time;
  // Written as a negated range so that a NaN gap also gives zero.
  if (!(dt >= MIN_SAMPLE_GAP && dt <= MAX_SAMPLE_GAP)) return glm::dvec3(0.0);
  glm::dvec3 v = (now - previous) / dt;
  v.y = 0.0;
  const double speed = glm::length(v);
  if (!std::isfinite(speed) || speed > MAX_SPEED) return glm::dvec3(0.0);
  return v;
}

glm::dvec3 step(const glm::dvec3& at, const glm::dvec3& server, const glm::dvec3& velocity,
                double since, double delta) {
  const glm::dvec3 goal = server + velocity * std::clamp(since, 0.0, MAX_LEAD);
  const glm::dvec3 error = goal - at;
  const double gap = glm::length(error);
  // A body that is far off or whose drawn position went bad is placed, not slid.
  if (!std::isfinite(gap) || gap > TELEPORT) return goal;
  const double dt = std::max(delta, 0.0);
  glm::dvec3 move = error * (1.0 - std::exp(-RATE * dt));
  // At speed 4, gap 1 and 0.05 s the cap is (5.2 + 3) * 0.05 = 0.41, which shortens the eased move
  // of about 0.45.
  const double cap =
      (std::max(glm::length(velocity) * SPEED_MARGIN, MIN_SPEED) + gap * ERROR_GAIN) * dt;
  const double len = glm::length(move);
  if (len > cap && len > 0.0) move *= cap / len;
  return at + move;
}

double turn_rate(const glm::dvec3& velocity) {
  const double speed = std::hypot(velocity.x, velocity.z);
  const double k = std::clamp(speed / TURN_FULL_AT, 0.0, 1.0);
  // Linear up to TURN_FULL_AT: speed 2 gives 22.
  return TURN_STILL + (TURN_RUNNING - TURN_STILL) * k;
}

}  // namespace zerav::NetFollow
