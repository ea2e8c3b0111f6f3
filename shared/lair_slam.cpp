/*
 * Runs the slam timers as a pure function of a state record that the caller keeps and passes back
 * on the next step. A slam leaves first through warn, counts down in the pending list, and leaves
 * through land, after which hits can test a position against it.
 */
#include "shared/lair_slam.hpp"

#include <cmath>
#include <limits>

namespace zerav::LairSlam {

Dict fresh() {
  return Dict{{"wait", EVERY}, {"index", int64_t{0}}, {"pending", List{}}};
}

Step step(const Dict& state, double delta, bool fighting, const glm::dvec3& boss,
          const glm::dvec3& prey) {
  if (!fighting) return {fresh(), List{}, List{}};
  if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
  Step out{Dict{}, List{}, List{}};
  List pending;
  for (const Value& v : state.get_list("pending")) {
    if (!v.is_dict()) continue;
    Dict slam = v.dict();
    // Old slams count down before a new one is added, so a new slam keeps its full delay.
    slam.set("left", slam.get_float("left") - delta);
    (slam.get_float("left") <= 0.0 ? out.land : pending).emplace_back(std::move(slam));
  }
  double wait = state.get_float("wait", EVERY) - delta;
  int64_t index = std::max<int64_t>(0, state.get_int("index"));
  if (wait <= 0.0) {
    const Pattern& p = PATTERNS[static_cast<size_t>(index % 2)];
    Dict slam{
        {"at", p.on_boss ? boss : prey}, {"left", p.delay}, {"radius", p.radius}, {"mult", p.mult}};
    out.warn.emplace_back(slam);
    pending.emplace_back(std::move(slam));
    // Only the parity matters; at the top the count starts over at 0, which keeps it.
    index = index < std::numeric_limits<int64_t>::max() ? index + 1 : 0;
    wait = EVERY;
  }
  out.state = Dict{{"wait", wait}, {"index", index}, {"pending", std::move(pending)}};
  return out;
}

bool hits(const Dict& slam, const glm::dvec3& at) {
  const glm::dvec3 c = slam.get_vec3("at");
  // A height of exactly JUMP_CLEAR above the slam is still hit, as is the rim of the circle.
  if (at.y - c.y > JUMP_CLEAR) return false;
  return std::hypot(at.x - c.x, at.z - c.z) <= slam.get_float("radius");
}

}  // namespace zerav::LairSlam
