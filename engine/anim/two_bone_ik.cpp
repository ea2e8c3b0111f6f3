/*
 * Bends three-bone chains toward world-space targets by analytic geometry rather than iteration.
 * For each enabled chain, `solve()` places the middle joint with the law of cosines, turns the
 * root bone to bring it there, then turns the middle bone to bring the end into place. The end
 * bone's own local pose is never written, so it is carried along by the middle one.
 */
#include "engine/anim/two_bone_ik.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::anim {

glm::quat shortest_arc(const glm::vec3& from, const glm::vec3& to) {
  const float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-12f || lt < 1e-12f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 a = from / lf, b = to / lt;
  const float d = glm::dot(a, b);
  // Near opposite directions the formula below shrinks to a zero quaternion, so a perpendicular
  // axis is built from x, or from y when `a` lies along x.
  if (d < -0.999999f) {
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), a);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 c = glm::cross(a, b);
  // (1 + d, cross) points along the half-angle quaternion. From x to y, d is 0 and the cross is z,
  // so (1, 0, 0, 1) normalises to 90 degrees about z.
  return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

namespace {

// Turns a skeleton-space pose about `pivot` by `q`.
glm::mat4 turned_about(const glm::mat4& pose, const glm::vec3& pivot, const glm::quat& q) {
  return glm::translate(glm::mat4(1.0f), pivot) * glm::mat4_cast(q) *
         glm::translate(glm::mat4(1.0f), -pivot) * pose;
}

}  // namespace

size_t TwoBoneIK::add_chain(std::string root, std::string middle, std::string end) {
  Chain c;
  c.root = std::move(root);
  c.middle = std::move(middle);
  c.end = std::move(end);
  chains_.push_back(std::move(c));
  return chains_.size() - 1;
}

void TwoBoneIK::modify(Skeleton& skeleton) {
  for (const auto& c : chains_) {
    if (c.enabled) solve(skeleton, c);
  }
}

void TwoBoneIK::solve(Skeleton& skel, const Chain& c) {
  const int r = skel.find_bone(c.root), m = skel.find_bone(c.middle), e = skel.find_bone(c.end);
  if (r < 0 || m < 0 || e < 0) return;
  const glm::mat4 to_skel = glm::inverse(skel.global_transform());
  const glm::vec3 target = glm::vec3(to_skel * glm::vec4(c.target, 1.0f));
  const glm::vec3 pole = glm::vec3(to_skel * glm::vec4(c.pole, 1.0f));

  // Copied, because the writes below cause `global_` to be recomputed.
  const glm::mat4 root_pose = skel.bone_global_pose(r);
  const glm::vec3 a = glm::vec3(root_pose[3]);
  const glm::vec3 mid = glm::vec3(skel.bone_global_pose(m)[3]);
  const glm::vec3 end = glm::vec3(skel.bone_global_pose(e)[3]);
  const float l1 = glm::length(mid - a), l2 = glm::length(end - mid);
  const glm::vec3 to = target - a;
  const float dist = glm::length(to);
  if (l1 < 1e-6f || l2 < 1e-6f || dist < 1e-6f) return;
  const glm::vec3 dir = to / dist;
  // Limits the distance to what the two lengths can span: with both 1, a target 3 away gives 2, a
  // straight chain.
  const float reach = std::clamp(dist, std::abs(l1 - l2), l1 + l2);

  // The bend plane holds the target line and the pole; without a usable pole the present bend.
  glm::vec3 bend = pole - a;
  bend -= dir * glm::dot(bend, dir);
  if (glm::dot(bend, bend) < 1e-10f) {
    bend = mid - a;
    bend -= dir * glm::dot(bend, dir);
  }
  if (glm::dot(bend, bend) < 1e-10f) {
    bend = glm::cross(dir, glm::vec3(0, 0, 1));
    if (glm::dot(bend, bend) < 1e-10f) bend = glm::cross(dir, glm::vec3(1, 0, 0));
  }
  bend = glm::normalize(bend);
  // With both lengths and reach 1, the cosine is 0.5 and the sine 0.866: the middle joint sits
  // halfway along and 0.866 toward the bend.
  const float cos_a =
      std::clamp((l1 * l1 + reach * reach - l2 * l2) / (2.0f * l1 * reach), -1.0f, 1.0f);
  const float sin_a = std::sqrt(std::max(0.0f, 1.0f - cos_a * cos_a));
  const glm::vec3 new_mid = a + (dir * cos_a + bend * sin_a) * l1;
  const glm::vec3 new_end = a + dir * reach;

  const BoneTransform root_before = skel.bone_pose(r);
  const BoneTransform mid_before = skel.bone_pose(m);

  skel.set_bone_global_pose(r, turned_about(root_pose, a, shortest_arc(mid - a, new_mid - a)));
  // Read again after the root turned, since that moved both the middle and the end.
  const glm::mat4 mid_pose = skel.bone_global_pose(m);
  const glm::vec3 mid_now = glm::vec3(mid_pose[3]);
  const glm::vec3 end_now = glm::vec3(skel.bone_global_pose(e)[3]);
  skel.set_bone_global_pose(
      m, turned_about(mid_pose, mid_now, shortest_arc(end_now - mid_now, new_end - mid_now)));

  // Blends local poses from before and after solving; at 1 or more the solved pose stands.
  if (influence < 1.0f) {
    BoneTransform rs = skel.bone_pose(r), ms = skel.bone_pose(m);
    rs = BoneTransform::mix(root_before, rs, influence);
    ms = BoneTransform::mix(mid_before, ms, influence);
    skel.set_bone_pose(r, rs);
    skel.set_bone_pose(m, ms);
  }
}

}  // namespace zerav::anim
