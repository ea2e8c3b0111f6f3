/*
 * Adds a twist, a bend and a hip lunge to the pose the skeleton already holds, scaled by the
 * strike's progress. Bones are looked up once; modify() then reads combo and phase on every run.
 */
#include "art/attack_flair.hpp"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace zerav {

AttackFlair::Offsets AttackFlair::offsets(int step, double fraction) {
  // Wraps negative steps too: -1 picks entry 2.
  const Offsets& peak = PEAKS[size_t(((step % 3) + 3) % 3)];
  const double k = std::clamp(fraction, 0.0, 1.0);
  // Both halves give 1 at PEAK_AT, so nothing jumps; 0.675 gives 0.25.
  const double envelope = k < PEAK_AT ? 1.0 - std::pow(1.0 - k / PEAK_AT, 3.0)
                                      : std::pow(1.0 - (k - PEAK_AT) / (1.0 - PEAK_AT), 2.0);
  return {peak.twist * envelope, peak.bend * envelope, peak.lunge * envelope};
}

void AttackFlair::enter_tree() {
  if (auto* s = skeleton()) set_up(*s);
}

void AttackFlair::set_up(anim::Skeleton& s) {
  if (set_) return;
  set_ = true;
  spine_ = s.find_last_bone_suffix("Spine1");
  chest_ = s.find_last_bone_suffix("Spine2");
  hips_ = s.find_last_bone_suffix("Hips");
}

void AttackFlair::modify(anim::Skeleton& s) {
  if (phase < 0.0) return;
  const Offsets o = offsets(combo, phase);
  for (int b : {spine_, chest_}) {
    if (b < 0) continue;
    // Half per bone, since the two turns add up along the spine.
    const glm::quat turn = glm::angleAxis(float(o.twist / 2.0), glm::vec3(0.0f, 1.0f, 0.0f)) *
                           glm::angleAxis(float(o.bend / 2.0), glm::vec3(1.0f, 0.0f, 0.0f));
    s.set_bone_pose_rotation(b, s.bone_pose(b).rotation * turn);
  }
  if (hips_ >= 0) {
    // Converts metres to skeleton units: hips resting at 95 give 100.
    const float unit = s.bone_rest(hips_).position.y / float(HIP_HEIGHT);
    glm::vec3 p = s.bone_pose(hips_).position;
    p.z += float(o.lunge) * unit;
    s.set_bone_pose_position(hips_, p);
  }
}

}  // namespace zerav
