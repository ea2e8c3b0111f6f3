/*
 * Turns a held weapon about its own origin until its z axis lies along the line between the palms.
 * Each step puts the weapon back in its stored seat, measures the palms, eases a weight in or out,
 * moves a remembered axis towards the palm line and applies a weighted share of the turn. The seat
 * has to be taken before anything else turns the weapon, because each step starts from it.
 */
#include "art/two_hand_aim.hpp"

#include "engine/anim/two_bone_ik.hpp"
#include "engine/core/node3d.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace zerav {

namespace {

// Unit axes from a transform that may carry scale: x keeps its direction, y is squared to it and z
// is their cross product.
glm::mat3 frame_of(const glm::mat4& g) {
  const glm::vec3 x = glm::normalize(glm::vec3(g[0]));
  glm::vec3 y = glm::vec3(g[1]);
  y = glm::normalize(y - x * glm::dot(x, y));
  return glm::mat3(x, y, glm::cross(x, y));
}

}  // namespace

TwoHandAim::TwoHandAim(std::string name) : Node(std::move(name)) {}

glm::vec3 TwoHandAim::tip_axis(const glm::vec3& line, const glm::vec3& previous, bool engaged,
                               const glm::vec3& front, const glm::vec3& wanted) {
  glm::vec3 reference = engaged ? previous : front;
  if (glm::length(wanted) > 1e-6f) reference = glm::normalize(wanted);
  return glm::dot(line, reference) >= 0.0f ? line : -line;
}

void TwoHandAim::take_seat() {
  if (seated_ || !held) return;
  seat_ = held->transform();
  seated_ = true;
}

void TwoHandAim::step(double delta) {
  if (!held || !left || !body) return;
  take_seat();
  // Undoes the turn of the step before, which would otherwise add up.
  held->set_transform(seat_);
  const glm::vec3 right_palm = held->global_position();
  const glm::vec3 left_palm = glm::vec3(left->global_transform() * glm::vec4(palm, 1.0f));
  const float span = glm::distance(left_palm, right_palm);
  const bool gripping = active && span > SPAN_MIN && span < SPAN_MAX;
  // At 14 per second a full blend takes about 0.07 s.
  weight_ =
      gripping ? std::min(1.0, weight_ + delta * BLEND) : std::max(0.0, weight_ - delta * BLEND);
  if (weight_ <= 0.0) {
    engaged_ = false;
    return;
  }
  const glm::mat3 f = frame_of(body->global_transform());
  if (span > 0.001f) {
    const glm::vec3 line = (left_palm - right_palm) / span;
    const glm::vec3 wanted = glm::length(aim) > 1e-6f ? glm::normalize(f * aim) : glm::vec3(0.0f);
    const glm::vec3 goal = tip_axis(line, axis_, engaged_, f[2], wanted);
    if (!engaged_) {
      axis_ = goal;
    } else {
      const float k = float(std::min(1.0, delta * FOLLOW));
      const glm::quat turn =
          glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), anim::shortest_arc(axis_, goal), k);
      axis_ = glm::normalize(turn * axis_);
    }
    engaged_ = true;
  }
  const glm::mat4 g = held->global_transform();
  const glm::vec3 tip = glm::normalize(glm::vec3(g[2]));
  // Opposite directions have no single shortest arc, so the weapon stays in its seat for this
  // step.
  if (glm::dot(tip, axis_) < -0.999f) return;
  const double u = std::clamp(weight_, 0.0, 1.0);
  // Eases both ends of the blend: a weight of 0.25 turns the weapon by about 0.16 of the way.
  const float s = float(u * u * (3.0 - 2.0 * u));
  const glm::quat turn =
      glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), anim::shortest_arc(tip, axis_), s);
  const glm::mat4 r = glm::mat4_cast(turn);
  glm::mat4 t = g;
  t[0] = r * g[0];
  t[1] = r * g[1];
  t[2] = r * g[2];
  held->set_global_transform(t);
}

}  // namespace zerav
