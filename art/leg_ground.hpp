// Feet planted on the terrain: a skeleton pose modifier that finds a creature rig's legs by bone
// names, lowers the body when the ground under a foot lies below the animated foot, and bends
// the other legs with a two-bone solve so that every foot rests on the ground.
#pragma once

#include "engine/anim/skeleton.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <string>
#include <vector>

namespace zerav {

class Node3D;

class LegGround : public anim::SkeletonModifier {
 public:
  static constexpr double MAX_SHIFT = 0.45;
  static constexpr double MIN_SHIFT = 0.02;
  static constexpr double OFF_GROUND = 1.0;
  static constexpr double SPIDER_KNEE = 0.55;

  struct Leg {
    int thigh = -1;
    int shin = -1;
    double thigh_length = 0.0;
    double calf_length = 0.0;
    glm::vec3 foot{0.0f};  // in the shin bone's rest frame
  };

  explicit LegGround(std::string name = "Pisada");

  // The creature whose position and scale define its ground.
  Node3D* ground_ref = nullptr;
  // Ground height; the terrain's unless replaced.
  std::function<double(double x, double z)> height;

  static std::vector<Leg> find_legs(const anim::Skeleton* skeleton);
  // The new knee that puts the foot of a thigh and calf of these lengths at `target`.
  static glm::vec3 two_bone(const glm::vec3& hip, const glm::vec3& knee, const glm::vec3& foot,
                            const glm::vec3& target, double thigh, double calf);

  // Finds the legs (entering under the skeleton does it too).
  void set_up(const anim::Skeleton& skeleton);
  const std::vector<Leg>& legs() const { return legs_; }

 protected:
  void enter_tree() override;
  void modify(anim::Skeleton& skeleton) override;

 private:
  bool set_ = false;
  std::vector<Leg> legs_;
};

}  // namespace zerav
