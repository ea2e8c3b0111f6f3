/*
 * Drives a two-bone solver from two falling or rising numbers, weight_ and release_. set_up() must
 * find the seven bones before step() has any effect. Each step updates both numbers, turns the
 * weight into solver influence, and sets hand targets and elbow poles relative to body, head and
 * shoulders.
 */
#include "art/bow_draw.hpp"

#include "art/weapon_holster.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/anim/two_bone_ik.hpp"
#include "engine/core/node3d.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <string_view>

namespace zerav {

namespace {

// The order is a contract: 0 to 2 are the left arm, 3 to 5 the right, 6 the head.
constexpr std::array<std::string_view, 7> SUFFIXES = {
    "LeftArm", "LeftForeArm", "LeftHand", "RightArm", "RightForeArm", "RightHand", "Head"};

glm::mat3 frame_of(const Node3D& n) {
  const glm::mat4& g = n.global_transform();
  const glm::vec3 x = glm::normalize(glm::vec3(g[0]));
  glm::vec3 y = glm::vec3(g[1]);
  y = glm::normalize(y - x * glm::dot(x, y));
  return glm::mat3(x, y, glm::cross(x, y));
}

}  // namespace

BowDraw::BowDraw(std::string name) : Node(std::move(name)) {
  set_process_priority(5);
}

void BowDraw::enter_tree() {
  if (!ik_) set_up();
}

bool BowDraw::set_up() {
  if (ik_ || !skeleton) return ik_ != nullptr;
  for (size_t i = 0; i < SUFFIXES.size(); ++i) {
    bones_[i] = skeleton->find_bone_suffix(SUFFIXES[i]);
    if (bones_[i] < 0) return false;
  }
  auto& ik = skeleton->make_child<anim::TwoBoneIK>("Tiro");
  const auto name = [this](int i) { return skeleton->bone(bones_[size_t(i)]).name; };
  ik.add_chain(name(0), name(1), name(2));
  ik.add_chain(name(3), name(4), name(5));
  ik.influence = 0.0f;
  ik_ = &ik;
  return true;
}

void BowDraw::step(double delta) {
  if (!ik_ || !body || !skeleton) return;
  const bool ready = !holster || holster->weight() >= 1.0;
  const bool on = drawing && ready;
  // Starts the follow-through once per release; the test on release_ keeps it from restarting
  // while it runs.
  if (!on && weight_ > 0.0 && release_ <= 0.0) release_ = 1.0;
  if (on) release_ = 0.0;
  release_ = std::max(0.0, release_ - delta * LEAVE);
  weight_ = on ? std::min(1.0, weight_ + delta * ENTER) : std::max(0.0, weight_ - delta * LEAVE);
  const double u = std::clamp(weight_, 0.0, 1.0);
  // Smoothstep eases both ends: a weight of 0.25 gives 0.156, and 0.5 gives 0.5.
  ik_->influence = float(u * u * (3.0 - 2.0 * u));
  if (weight_ <= 0.0) return;
  const glm::mat3 f = frame_of(*body);
  const glm::mat4& sk = skeleton->global_transform();
  const auto at = [&](int i) {
    return glm::vec3(sk * skeleton->bone_global_pose(bones_[size_t(i)])[3]);
  };
  glm::vec3 right = at(6) + f * ANCHOR;
  // The offset grows from nothing to its full length as release_ falls from 1 to 0.
  if (release_ > 0.0) right += f * FOLLOW_THROUGH * float(1.0 - release_);
  ik_->set_target(1, right);
  ik_->set_target(0, at(0) + f * BOW_HAND);
  ik_->set_pole(0, at(0) + f * glm::vec3(0.35f, -0.35f, 0.2f));
  ik_->set_pole(1, at(3) + f * glm::vec3(-0.3f, 0.05f, -0.45f));
}

}  // namespace zerav
