// The two-hand aim of a spear or staff hero on a rig: during a strike, while both palms are on
// the weapon, it turns the weapon to lie along the line from the right palm to the left.
#pragma once

#include "engine/core/node.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace zerav {

class Node3D;

class TwoHandAim : public Node {
 public:
  static constexpr double SPAN_MIN = 0.12;
  static constexpr double SPAN_MAX = 1.0;
  static constexpr double BLEND = 14.0;
  static constexpr double FOLLOW = 22.0;

  explicit TwoHandAim(std::string name = "AgarreDosManos");

  Node3D* held = nullptr;
  Node3D* left = nullptr;
  glm::vec3 palm{0.0f};  // the left palm in the left hand's frame
  Node3D* body = nullptr;
  bool active = false;
  glm::vec3 aim{0.0f};  // body frame; zero for none

  // The palm line, or its reverse, whichever points along the reference: the previous axis when
  // engaged, else `front`; a non-zero `wanted` replaces either.
  static glm::vec3 tip_axis(const glm::vec3& line, const glm::vec3& previous, bool engaged,
                            const glm::vec3& front, const glm::vec3& wanted = glm::vec3(0.0f));

  // Keeps the holder's seat (entering does it too).
  void take_seat();
  void step(double delta);

  double weight() const { return weight_; }
  bool engaged() const { return engaged_; }
  glm::vec3 axis() const { return axis_; }

 private:
  void enter_tree() override { take_seat(); }
  void process(double delta) override { step(delta); }

  glm::mat4 seat_{1.0f};
  bool seated_ = false;
  double weight_ = 0.0;
  bool engaged_ = false;
  glm::vec3 axis_{0.0f, 0.0f, 1.0f};
};

}  // namespace zerav
