// The spear guard of a spear hero on a rig: while the hero stands or runs with the spear drawn,
// the spear turns into a raised forward guard and a two-bone solver puts the left hand on the
// shaft, sliding along it to where the shoulder reaches.
#pragma once

#include "engine/core/node.hpp"

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace zerav {

class Holster;
class Node3D;
namespace anim {
class Skeleton;
class TwoBoneIK;
}  // namespace anim

class SpearStance : public Node {
 public:
  static constexpr double GUARD_PITCH = 0.349;
  static constexpr double SLIDE_MIN = 0.32;
  static constexpr double SLIDE_MAX = 0.78;
  static constexpr double PALM_OFFSET = 0.035;
  static constexpr glm::vec3 GUIDE_FROM_SHOULDER{-0.12f, -0.3f, 0.42f};
  static constexpr double BLEND = 10.0;

  explicit SpearStance(std::string name = "Guardia");

  Node3D* held = nullptr;
  Node3D* body = nullptr;
  anim::Skeleton* skeleton = nullptr;
  Holster* holster = nullptr;
  bool guard = false;
  bool striking = false;

  // The shaft point nearest `hand` within SLIDE_MIN..SLIDE_MAX of `rear` along `axis`.
  static glm::vec3 slide_point(const glm::vec3& rear, const glm::vec3& axis, const glm::vec3& hand);
  // The guard orientation for a body orientation (columns: left, up, forward).
  static glm::mat3 guard_basis(const glm::mat3& body);

  // Finds the left arm and adds the solver "ManoGuia" (entering does it too).
  bool set_up();
  void step(double delta);

  double guard_weight() const { return guard_w_; }
  double grip_weight() const { return grip_w_; }
  anim::TwoBoneIK* solver() const { return ik_; }

 private:
  void enter_tree() override;
  void process(double delta) override { step(delta); }

  anim::TwoBoneIK* ik_ = nullptr;
  int shoulder_ = -1;
  double guard_w_ = 0.0;
  double grip_w_ = 0.0;
};

}  // namespace zerav
