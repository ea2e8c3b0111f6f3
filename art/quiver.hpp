// The quiver a bow hero wears on the back when its rig has none: a leather tube with metal rims
// and five fletched arrows, in the skin's colours.
#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <utility>

#include "engine/core/node3d.hpp"

namespace zerav {

// It places itself in world space every frame from its socket and the body's frame.
class Quiver : public Node3D {
 public:
  static constexpr glm::vec3 BACK{-0.06f, -0.02f, -0.17f};
  static constexpr float TILT = 0.42f;
  static constexpr float LENGTH = 0.55f;
  static constexpr int ARROWS = 5;

  explicit Quiver(std::string name = "Carcaj") : Node3D(std::move(name)) {}
  Node3D* spine = nullptr;
  Node3D* body = nullptr;
  std::string skin = "basica";

  void build();
  void place();

 private:
  void enter_tree() override { build(); }
  void process(double) override { place(); }
  bool built_ = false;
};

}  // namespace zerav
