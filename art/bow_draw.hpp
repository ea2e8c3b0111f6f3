// The bow-draw pose of a bow hero on a rig: a two-bone solver on both arms that, while the hero
// draws, stretches the left arm forward and brings the right hand to an anchor under the chin,
// with a short follow-through after the release.
#pragma once

#include "engine/core/node.hpp"

#include <glm/vec3.hpp>

#include <array>

namespace zerav {

class Holster;
class Node3D;
namespace anim {
class Skeleton;
class TwoBoneIK;
}  // namespace anim

class BowDraw : public Node {
 public:
  static constexpr glm::vec3 BOW_HAND{0.02f, 0.02f, 0.6f};
  static constexpr glm::vec3 ANCHOR{-0.05f, -0.09f, 0.07f};
  static constexpr glm::vec3 FOLLOW_THROUGH{-0.06f, 0.0f, -0.1f};
  static constexpr double ENTER = 18.0;
  static constexpr double LEAVE = 7.0;

  explicit BowDraw(std::string name = "PoseDeTiro");

  // Set before it is added.
  anim::Skeleton* skeleton = nullptr;
  Node3D* body = nullptr;
  Holster* holster = nullptr;
  // Set every frame.
  bool drawing = false;

  // Finds the bones and adds the solver; false when a bone is missing (nothing is added).
  bool set_up();
  // One frame: weight, release and targets. process() calls it.
  void step(double delta);

  double weight() const { return weight_; }
  double release() const { return release_; }
  anim::TwoBoneIK* solver() const { return ik_; }

 private:
  void enter_tree() override;
  void process(double delta) override { step(delta); }

  anim::TwoBoneIK* ik_ = nullptr;
  std::array<int, 7> bones_{};
  double weight_ = 0.0;
  double release_ = 0.0;
};

}  // namespace zerav
