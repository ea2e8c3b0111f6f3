// The finger grip of a hero on a rig: a skeleton pose modifier that curls the fingers of each
// hand by one amount per hand (0 at rest, 1 fully closed), replacing their animated turn.
#pragma once

#include "engine/anim/skeleton.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <string>
#include <vector>

namespace zerav {

class Grip : public anim::SkeletonModifier {
 public:
  static constexpr double RELAXED = 0.35;
  static constexpr std::array<double, 3> FINGER = {62.0, 78.0, 55.0};
  static constexpr std::array<double, 3> THUMB = {22.0, 30.0, 35.0};

  struct Joint {
    int bone = -1;
    bool left = false;
    glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};  // in the bone's own rest frame
    double degrees = 0.0;
  };

  explicit Grip(std::string name = "Agarre") : SkeletonModifier(std::move(name)) {}

  double left = RELAXED;
  double right = RELAXED;

  // Finds the finger joints of `skeleton` (entering under it does this too).
  void set_up(anim::Skeleton& skeleton);
  const std::vector<Joint>& joints() const { return joints_; }

 protected:
  void enter_tree() override;
  void modify(anim::Skeleton& skeleton) override;

 private:
  bool set_ = false;
  std::vector<Joint> joints_;
};

}  // namespace zerav
