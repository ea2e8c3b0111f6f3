/*
 * Fits a posed creature to uneven ground in two passes. The first measures, in world space, how
 * far each foot must move to keep its animated height above the terrain below it, and lowers the
 * root bones by the deepest need. The second re-reads the lowered pose and turns thigh and shin of
 * the legs that still need lifting. Legs are found once from the rest pose, so set_up or entering
 * the tree must come before modify has any effect.
 */
#include "art/leg_ground.hpp"

#include "engine/anim/two_bone_ik.hpp"
#include "engine/core/node3d.hpp"
#include "shared/terrain.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zerav {

LegGround::LegGround(std::string name) : SkeletonModifier(std::move(name)) {
  height = [](double x, double z) { return Terrain::height(x, z); };
}

// Pairs bones by the text after "Leg": LegL needs ShinL and takes its foot from LFoot. Without a
// foot bone, a tag that starts with a digit gets a foot extended outwards past the knee, and other
// tags get one straight below the knee at the root's rest height. A null skeleton gives an empty
// list.
std::vector<LegGround::Leg> LegGround::find_legs(const anim::Skeleton* s) {
  std::vector<Leg> out;
  if (!s) return out;
  const int root = s->find_bone("Root");
  const float floor = root >= 0 ? s->bone_global_rest(root)[3].y : 0.0f;
  for (int b = 0; b < int(s->bone_count()); ++b) {
    const std::string& name = s->bone_name(b);
    if (name.rfind("Leg", 0) != 0) continue;
    const std::string tag = name.substr(3);
    const int shin = s->find_bone("Shin" + tag);
    if (shin < 0) continue;
    const glm::vec3 hip(s->bone_global_rest(b)[3]);
    const glm::mat4 shin_rest = s->bone_global_rest(shin);
    const glm::vec3 knee(shin_rest[3]);
    glm::vec3 foot;
    if (const int f = s->find_bone(tag + "Foot"); f >= 0) {
      foot = glm::vec3(s->bone_global_rest(f)[3]);
    } else if (!tag.empty() && std::isdigit(uint8_t(tag[0]))) {
      // The knee is taken to lie at SPIDER_KNEE of the level distance from hip to foot: a knee 1.1
      // out puts the foot 1.1 / 0.55 = 2.0 out.
      const glm::vec2 flat(knee.x - hip.x, knee.z - hip.z);
      const float d = glm::length(flat);
      const glm::vec2 dir = d > 1e-6f ? flat / d : glm::vec2(0.0f);
      const glm::vec2 at = glm::vec2(hip.x, hip.z) + dir * (d / float(SPIDER_KNEE));
      foot = glm::vec3(at.x, floor, at.y);
    } else {
      foot = glm::vec3(knee.x, floor, knee.z);
    }
    Leg leg;
    leg.thigh = b;
    leg.shin = shin;
    leg.thigh_length = glm::distance(hip, knee);
    leg.calf_length = glm::distance(knee, foot);
    // Such short bones would also break two_bone, whose clamp needs its lower limit below its
    // upper one.
    if (leg.thigh_length <= 0.001 || leg.calf_length <= 0.001) continue;
    // Held relative to the shin, the foot point follows whatever pose the shin takes later.
    leg.foot = glm::vec3(glm::inverse(shin_rest) * glm::vec4(foot, 1.0f));
    out.push_back(leg);
  }
  return out;
}

glm::vec3 LegGround::two_bone(const glm::vec3& hip, const glm::vec3& knee, const glm::vec3& foot,
                              const glm::vec3& target, double thigh, double calf) {
  const glm::vec3 to = target - hip;
  if (glm::dot(to, to) < 1e-8f) return knee;
  // Keeps the three lengths a real triangle. A target too far away leaves the leg almost straight
  // and pointing at it.
  const double reach =
      std::clamp(double(glm::length(to)), std::abs(thigh - calf) + 0.001, thigh + calf - 0.001);
  const glm::vec3 dir = glm::normalize(to);
  // The present bend sets the plane, so the knee stays on its own side. A straight leg has no
  // plane and takes a fixed axis, one that is not parallel to dir.
  glm::vec3 axis = glm::cross(knee - hip, foot - hip);
  if (glm::dot(axis, axis) < 1e-10f) {
    axis = std::abs(dir.x) >= 0.9f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
  }
  axis = glm::normalize(axis);
  // Law of cosines for the angle at the hip: thigh 3, calf 4 and reach 5 give 18 / 30 = 0.6, about
  // 53 degrees.
  const double c = (thigh * thigh + reach * reach - calf * calf) / (2.0 * thigh * reach);
  const float angle = float(std::acos(std::clamp(c, -1.0, 1.0)));
  return hip + (glm::angleAxis(-angle, axis) * dir) * float(thigh);
}

void LegGround::enter_tree() {
  if (auto* s = skeleton()) set_up(*s);
}

// Later calls do nothing, even with another skeleton.
void LegGround::set_up(const anim::Skeleton& s) {
  if (set_) return;
  set_ = true;
  legs_ = find_legs(&s);
}

void LegGround::modify(anim::Skeleton& s) {
  if (!ground_ref || legs_.empty() || !height) return;
  const glm::vec3 ref = ground_ref->global_position();
  // A creature further than this from the ground, above or below, keeps its animated pose.
  if (std::abs(ref.y - height(ref.x, ref.z)) > OFF_GROUND) return;
  const glm::mat4 to_world = s.global_transform();
  const glm::mat4 to_skeleton = glm::inverse(to_world);
  const float scale_y = glm::length(glm::vec3(ground_ref->global_transform()[1]));
  struct Now {
    glm::vec3 hip, knee, foot;
    double shift;
  };
  std::vector<Now> now;
  double lowest = 0.0;
  for (const Leg& leg : legs_) {
    const glm::mat4 shin = s.bone_global_pose(leg.shin);
    const glm::vec3 hip(to_world * s.bone_global_pose(leg.thigh)[3]);
    const glm::vec3 knee(to_world * shin[3]);
    const glm::vec3 foot(to_world * shin * glm::vec4(leg.foot, 1.0f));
    const glm::vec3 local =
        glm::vec3(glm::inverse(ground_ref->global_transform()) * glm::vec4(foot, 1.0f));
    // Lift is the foot's height above the creature's own base, scaled back to world units, so a
    // stepping foot still rises: 0.3 of lift over ground at 2.0 wants 2.3.
    const double lift = std::max(0.0f, local.y) * scale_y;
    const double wanted = height(foot.x, foot.z) + lift;
    const double most = MAX_SHIFT * (glm::distance(hip, knee) + glm::distance(knee, foot));
    const double shift = std::clamp(wanted - foot.y, -most, most);
    lowest = std::min(lowest, shift);
    now.push_back({hip, knee, foot, shift});
  }
  if (lowest < -MIN_SHIFT) {
    // The zero w makes this a direction, so the skeleton's position does not leak into the drop.
    const glm::vec3 drop = glm::vec3(to_skeleton * glm::vec4(0.0f, float(lowest), 0.0f, 0.0f));
    for (int b = 0; b < int(s.bone_count()); ++b) {
      if (s.bone_parent(b) >= 0) continue;
      s.set_bone_pose_position(b, s.bone_pose(b).position + drop);
    }
  } else {
    lowest = 0.0;
  }
  for (size_t i = 0; i < legs_.size(); ++i) {
    const Leg& leg = legs_[i];
    // What remains after the drop: shifts of -0.2 and 0.1 lower the body by 0.2, leaving 0 for the
    // first leg and 0.3 for the second.
    const double shift = now[i].shift - lowest;
    if (std::abs(shift) < MIN_SHIFT) continue;
    // The leg as it stands after the drop, in skeleton space.
    const glm::mat4 thigh_pose = s.bone_global_pose(leg.thigh);
    const glm::mat4 shin_pose = s.bone_global_pose(leg.shin);
    const glm::vec3 hip(thigh_pose[3]);
    const glm::vec3 knee(shin_pose[3]);
    const glm::vec3 foot(shin_pose * glm::vec4(leg.foot, 1.0f));
    const glm::vec3 world_target =
        glm::vec3(to_world * glm::vec4(foot, 1.0f)) + glm::vec3(0.0f, float(shift), 0.0f);
    const glm::vec3 target(to_skeleton * glm::vec4(world_target, 1.0f));
    const glm::vec3 new_knee = two_bone(hip, knee, foot, target, leg.thigh_length, leg.calf_length);
    glm::mat4 thigh_new = thigh_pose;
    const glm::quat turn_thigh = anim::shortest_arc(knee - hip, new_knee - hip);
    const glm::mat4 r1 = glm::mat4_cast(turn_thigh);
    // Turns the three axis columns and leaves the origin column, so the hip stays in place.
    for (int c = 0; c < 3; ++c) thigh_new[c] = r1 * thigh_pose[c];
    s.set_bone_global_pose(leg.thigh, thigh_new);
    // Read again because the shin moved with its thigh; the turn to the target must start from the
    // knee's new place.
    const glm::mat4 shin_follow = s.bone_global_pose(leg.shin);
    const glm::vec3 knee_now(shin_follow[3]);
    const glm::vec3 foot_now(shin_follow * glm::vec4(leg.foot, 1.0f));
    const glm::quat turn_shin = anim::shortest_arc(foot_now - knee_now, target - knee_now);
    glm::mat4 shin_new = shin_follow;
    const glm::mat4 r2 = glm::mat4_cast(turn_shin);
    for (int c = 0; c < 3; ++c) shin_new[c] = r2 * shin_follow[c];
    s.set_bone_global_pose(leg.shin, shin_new);
  }
}

}  // namespace zerav
