// A small synthetic humanoid for the animation tests: a skeleton whose bones stand in a column
// of unit offsets (arms out to the sides, legs down) and clips that turn chosen bones about x by
// known angles, so that a pose can be read back as an angle.
#pragma once

#include "engine/anim/anim_tree.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/player.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/node3d.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace zerav::anim::testing {

inline glm::quat turn_x(float a) {
  return glm::angleAxis(a, glm::vec3(1, 0, 0));
}

// The signed angle of a rotation about x (rotations here turn about x only).
inline float angle_x(const glm::quat& q) {
  return 2.0f * std::atan2(q.x, q.w);
}

inline BoneTransform at(glm::vec3 p) {
  BoneTransform t;
  t.position = p;
  return t;
}

// Hips at 1 m; spine, chest, head up; arms out along ±x from the chest; legs down from the hips.
inline void build_humanoid(Skeleton& s) {
  const int hips = s.add_bone("Hips", -1, at({0, 1, 0}));
  const int spine = s.add_bone("Spine", hips, at({0, 0.2f, 0}));
  const int chest = s.add_bone("Spine2", spine, at({0, 0.2f, 0}));
  s.add_bone("Head", chest, at({0, 0.3f, 0}));
  for (int side : {1, -1}) {
    const std::string n = side > 0 ? "Left" : "Right";
    const int arm = s.add_bone(n + "Arm", chest, at({0.2f * side, 0.1f, 0}));
    const int fore = s.add_bone(n + "ForeArm", arm, at({0.3f * side, 0, 0}));
    s.add_bone(n + "Hand", fore, at({0.25f * side, 0, 0}));
  }
  for (int side : {1, -1}) {
    const std::string n = side > 0 ? "Left" : "Right";
    const int up = s.add_bone(n + "UpLeg", hips, at({0.1f * side, 0, 0}));
    const int leg = s.add_bone(n + "Leg", up, at({0, -0.45f, 0}));
    s.add_bone(n + "Foot", leg, at({0, -0.45f, 0}));
  }
}

// A clip of `length` seconds that turns each listed bone about x from 0 at the start to its
// angle at the end (two keys).
inline std::shared_ptr<Clip> ramp_clip(std::string name, float length,
                                       std::initializer_list<std::pair<const char*, float>> bones,
                                       LoopMode loop = LoopMode::NONE) {
  auto c = std::make_shared<Clip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  for (const auto& [bone, angle] : bones) {
    Track& t = c->add_track(TrackKind::ROTATION, bone);
    t.insert_key(0.0f, turn_x(0.0f));
    t.insert_key(length, turn_x(angle));
  }
  return c;
}

// A clip that holds each listed bone at its angle for the whole length.
inline std::shared_ptr<Clip> hold_clip(std::string name, float length,
                                       std::initializer_list<std::pair<const char*, float>> bones,
                                       LoopMode loop = LoopMode::LINEAR) {
  auto c = std::make_shared<Clip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  for (const auto& [bone, angle] : bones) {
    Track& t = c->add_track(TrackKind::ROTATION, bone);
    t.insert_key(0.0f, turn_x(angle));
    t.insert_key(length, turn_x(angle));
  }
  return c;
}

// A model node holding a skeleton and a clip player with the library "zerav".
struct Rig {
  Node3D* model = nullptr;
  Skeleton* skeleton = nullptr;
  AnimationPlayer* player = nullptr;
  std::shared_ptr<Library> library = std::make_shared<Library>();

  explicit Rig(Node& parent) {
    model = &parent.make_child<Node3D>("Modelo");
    skeleton = &model->make_child<Skeleton>("Skeleton");
    build_humanoid(*skeleton);
    player = &model->make_child<AnimationPlayer>("AnimationPlayer");
    player->add_library("zerav", library);
  }
  void add(const std::shared_ptr<Clip>& c) {
    library->add(c->name, c);
    player->add_library("zerav", library);  // moves the version on
  }
  float angle(const char* bone) const {
    return angle_x(skeleton->bone_pose(skeleton->find_bone(bone)).rotation);
  }
};

}  // namespace zerav::anim::testing
