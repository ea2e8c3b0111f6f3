#include "shared/bite.hpp"

#include "shared/rules.hpp"

#include <cmath>

namespace zerav::Bite {

namespace {
// Smooth step of x between a and b; a zero-length span is a plain step so a zero wind-up from
// an event never divides by zero.
double smooth(double a, double b, double x) {
  if (!(b > a)) return x < a ? 0.0 : 1.0;
  double s = (x - a) / (b - a);
  s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
  return s * s * (3.0 - 2.0 * s);
}
}  // namespace

double windup(std::string_view kind) {
  for (const Windup& w : WINDUP) {
    if (w.kind == kind) return w.seconds;
  }
  return DEFAULT_WINDUP;
}

bool lands(const glm::vec3& monster, const glm::vec3& prey, double reach) {
  // Positions are single precision; compare at that precision so a prey placed exactly at
  // the edge counts as inside.
  const float dist = static_cast<float>(Rules::flat_distance(monster, prey));
  const float limit = static_cast<float>(reach + GRACE);
  return dist <= limit && std::fabs(prey.y - monster.y) < static_cast<float>(JUMP_CLEAR);
}

double push(double t, double windup_time) {
  const double loaded = LOAD * windup_time;
  if (t <= loaded) return PULL * smooth(0.0, loaded, t);
  if (t <= windup_time) return PULL + (1.0 - PULL) * smooth(loaded, windup_time, t);
  return 1.0 - smooth(windup_time, windup_time + RECOVER, t);
}

}  // namespace zerav::Bite
