/*
 * Eases a drawn spear from its current orientation into a raised guard and draws the left hand
 * onto its shaft. The solver is added under the skeleton on entering the tree, or by set_up once
 * the skeleton is known. A step moves the two weights, turns the spear, then reads the turned
 * shaft back to place the hand, so the order of those stages matters.
 */
#include "art/spear_stance.hpp"

#include "art/weapon_holster.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/anim/two_bone_ik.hpp"
#include "engine/core/node3d.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

// Scale and shear are dropped by straightening y against x, and z is rebuilt by the cross product,
// so the result is a right-handed rotation that quat_cast can take.
glm::mat3 frame_of(const glm::mat4& g) {
  const glm::vec3 x = glm::normalize(glm::vec3(g[0]));
  glm::vec3 y = glm::vec3(g[1]);
  y = glm::normalize(y - x * glm::dot(x, y));
  return glm::mat3(x, y, glm::cross(x, y));
}

double smooth(double w) {
  const double u = std::clamp(w, 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

}  // namespace

SpearStance::SpearStance(std::string name) : Node(std::move(name)) {
  set_process_priority(5);
}

void SpearStance::enter_tree() {
  if (!ik_) set_up();
}

bool SpearStance::set_up() {
  if (ik_ || !skeleton) return ik_ != nullptr;
  const int arm = skeleton->find_bone_suffix("LeftArm");
  const int fore = skeleton->find_bone_suffix("LeftForeArm");
  const int hand = skeleton->find_bone_suffix("LeftHand");
  if (arm < 0 || fore < 0 || hand < 0) return false;
  shoulder_ = arm;
  auto& ik = skeleton->make_child<anim::TwoBoneIK>("ManoGuia");
  ik.add_chain(skeleton->bone_name(arm), skeleton->bone_name(fore), skeleton->bone_name(hand));
  ik.influence = 0.0f;
  ik_ = &ik;
  return true;
}

// `axis` must have unit length for the limits to hold: a hand 1.0 along it is held at 0.78, one
// behind `rear` at 0.32.
glm::vec3 SpearStance::slide_point(const glm::vec3& rear, const glm::vec3& axis,
                                   const glm::vec3& hand) {
  const double along = std::clamp(double(glm::dot(hand - rear, axis)), SLIDE_MIN, SLIDE_MAX);
  return rear + axis * float(along);
}

glm::mat3 SpearStance::guard_basis(const glm::mat3& f) {
  const glm::vec3 z =
      glm::normalize(f[2] * float(std::cos(GUARD_PITCH)) + f[1] * float(std::sin(GUARD_PITCH)));
  const glm::vec3 x = glm::normalize(glm::cross(f[1], z));
  return glm::mat3(x, glm::cross(z, x), z);
}

void SpearStance::step(double delta) {
  if (!held || !body || !holster) return;
  const bool ready = holster->weight() >= 1.0;
  const bool on = guard && ready && !striking;
  const auto toward = [&](double w) {
    return on ? std::min(1.0, w + delta * BLEND) : std::max(0.0, w - delta * BLEND);
  };
  // At BLEND 10 a full change takes 0.1 s; a step of 0.016 s moves a weight by 0.16.
  guard_w_ = toward(guard_w_);
  grip_w_ = toward(grip_w_);
  const glm::mat3 f = frame_of(body->global_transform());
  if (guard_w_ > 0.0) {
    const glm::mat4 g = held->global_transform();
    const glm::vec3 scale(glm::length(glm::vec3(g[0])), glm::length(glm::vec3(g[1])),
                          glm::length(glm::vec3(g[2])));
    const glm::quat now = glm::quat_cast(frame_of(g));
    const glm::quat goal = glm::quat_cast(guard_basis(f));
    const glm::mat3 r = glm::mat3_cast(glm::slerp(now, goal, float(smooth(guard_w_))));
    glm::mat4 t(1.0f);
    t[0] = glm::vec4(r[0] * scale.x, 0.0f);
    t[1] = glm::vec4(r[1] * scale.y, 0.0f);
    t[2] = glm::vec4(r[2] * scale.z, 0.0f);
    t[3] = g[3];
    held->set_global_transform(t);
  }
  if (!ik_ || !skeleton) return;
  // Written before the early return, so that a weight of 0 also reaches the solver and lets go of
  // the arm.
  ik_->influence = float(smooth(grip_w_));
  if (grip_w_ <= 0.0) return;
  // Read again because the guard may just have turned the spear.
  const glm::mat4 g = held->global_transform();
  const glm::vec3 axis = glm::normalize(glm::vec3(g[2]));
  const glm::vec3 rear(g[3]);
  const glm::vec3 shoulder = skeleton->bone_world_position(shoulder_);
  const glm::vec3 anchor = shoulder + f * GUIDE_FROM_SHOULDER;
  const glm::vec3 point = slide_point(rear, axis, anchor);
  glm::vec3 down = glm::cross(axis, f[0]);
  // A shaft lying along the body's left axis gives no cross product, so the body's own down stands
  // in.
  down = glm::length(down) > 1e-6f ? glm::normalize(down) : -f[1];
  if (down.y > 0.0f) down = -down;
  const glm::vec3 target = point + down * float(PALM_OFFSET);
  ik_->set_target(0, target);
  // The pole lies below and to the left of the arm's middle, which draws the elbow down and
  // outwards.
  ik_->set_pole(0, (shoulder + target) * 0.5f - glm::vec3(0.0f, 0.4f, 0.0f) + f[0] * 0.25f);
}

}  // namespace zerav
