/*
 * Places a put-away weapon on the body and blends it with its pose in the hand. The carry pose
 * comes from the body's facing, an anchor position and a spot's directions. blend() mixes it with
 * the holder's current pose by the holster's eased weight, where 1 is the hand and 0 the body.
 * Because blend() overwrites the holder's transform, restore_seat() has to run first in each
 * frame, or the next blend would start from an already blended pose.
 */
#include "art/back_carry.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "art/kit.hpp"
#include "art/weapon_holster.hpp"
#include "art/weapons.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

namespace {

glm::mat3 orthonormal(const glm::mat3& m) {
  const glm::vec3 x = glm::normalize(m[0]);
  // Removes the part of y that lies along x; the cross product then makes z, so the result is
  // right-handed even for a mirrored input.
  const glm::vec3 y = glm::normalize(m[1] - x * glm::dot(x, m[1]));
  return glm::mat3(x, y, glm::cross(x, y));
}

}  // namespace

namespace Carry {

glm::mat3 body_frame(const Node3D& body) {
  return orthonormal(glm::mat3(body.global_transform()));
}

const Spot* spot(std::string_view name) {
  const auto it =
      std::find_if(SPOTS.begin(), SPOTS.end(), [&](const Spot& s) { return s.name == name; });
  return it == SPOTS.end() ? nullptr : &*it;
}

glm::mat4 carry_pose(const glm::mat3& body, glm::vec3 anchor, const Spot& s, float middle) {
  const glm::mat3 f = orthonormal(body);
  const glm::vec3 tip = glm::normalize(f * s.tip);
  const glm::vec3 out = glm::normalize(f * s.out);
  const glm::vec3 side = glm::normalize(glm::cross(out, tip));
  // Recomputed because a spot's `out` need not be square to its tip: the sword's tip has 0.12
  // along its `out`. The two must not be parallel, or `side` has no direction.
  const glm::vec3 up = glm::normalize(glm::cross(tip, side));
  const float m = middle >= 0.0f ? middle : s.middle;
  glm::mat4 t(1.0f);
  t[0] = glm::vec4(side, 0.0f);
  t[1] = glm::vec4(up, 0.0f);
  t[2] = glm::vec4(tip, 0.0f);
  // Stepping back along the tip puts the point `m` metres up the weapon, not the grip, on the
  // carry point.
  t[3] = glm::vec4(anchor + f * s.offset - tip * m, 1.0f);
  return t;
}

glm::mat4 back_pose(const glm::mat3& body, glm::vec3 chest, float middle) {
  // Tied to the first entry of SPOTS, the spear.
  return carry_pose(body, chest, SPOTS[0], middle);
}

std::unique_ptr<Node3D> make_sheath(float length, float width,
                                    std::shared_ptr<render::Material> leather,
                                    std::shared_ptr<render::Material> metal) {
  auto sheath = std::make_unique<Node3D>("Vaina");
  Kit::part(*sheath, Kit::box({width * 0.45f, width, length}), std::move(leather),
            {0.0f, 0.0f, length * 0.5f});
  const auto cap = Kit::box({width * 0.55f, width * 1.15f, 0.06f});
  Kit::part(*sheath, cap, metal, {0.0f, 0.0f, 0.03f});
  Kit::part(*sheath, cap, metal, {0.0f, 0.0f, length - 0.04f});
  return sheath;
}

}  // namespace Carry

void BackCarry::take_seat() {
  if (!held) return;
  seat_ = held->transform();
  seated_ = true;
}

void BackCarry::restore_seat() {
  if (!held) return;
  // The first call records the seat while the holder is still in the hand.
  if (!seated_) take_seat();
  held->set_transform(seat_);
}

void BackCarry::blend(double delta) {
  if (!ready_to_run()) return;
  clock_ += delta;
  glm::mat4 carry =
      Carry::carry_pose(Carry::body_frame(*body), spine->global_position(), *spot, middle);
  // Of the SPOTS entries, this matches just the orb, which floats up and down.
  if (spot->middle == 0.0f && spot->tip == glm::vec3(0, 1, 0)) {
    const glm::vec3 up = Carry::body_frame(*body)[1];
    carry[3] += glm::vec4(up * static_cast<float>(std::sin(2.2 * clock_) * Carry::ORB_BOB), 0.0f);
  }
  if (sheath) {
    glm::mat4 at = carry;
    at[3] += glm::vec4(glm::vec3(carry[2]) * Carry::SHEATH_FROM, 0.0f);
    // The sheath is placed before the early return below because it stays on the body while the
    // weapon is drawn.
    sheath->set_global_transform(at);
    sheath->set_visible(held->is_visible());
  }
  const double w = holster->eased();
  if (w >= 1.0) return;
  const glm::mat4 hand = held->global_transform();
  const glm::vec3 scale(glm::length(glm::vec3(hand[0])), glm::length(glm::vec3(hand[1])),
                        glm::length(glm::vec3(hand[2])));
  const glm::vec3 pos(hand[3]);
  // Dividing out the scale leaves the pure rotation that quat_cast needs.
  const glm::quat hand_rot = glm::quat_cast(glm::mat3(
      glm::vec3(hand[0]) / scale.x, glm::vec3(hand[1]) / scale.y, glm::vec3(hand[2]) / scale.z));
  const glm::quat carry_rot = glm::quat_cast(glm::mat3(carry));
  const float wf = static_cast<float>(w);
  const glm::quat rot = glm::slerp(carry_rot, hand_rot, wf);
  const glm::vec3 at = glm::mix(glm::vec3(carry[3]), pos, wf);
  // The carry orientation keeps the hand's scale, so the weapon keeps its size.
  glm::mat4 m = glm::mat4_cast(rot);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(at, 1.0f);
  held->set_global_transform(m);
}

}  // namespace zerav
