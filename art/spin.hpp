// A node that turns about its own +z at a steady speed every frame: orb rings on weapons,
// portal rings and other slow ornaments of the world.
#pragma once

#include <string>

#include "engine/core/node3d.hpp"

namespace zerav {

class Spin : public Node3D {
 public:
  explicit Spin(std::string name = "Giro", double turn_speed = 1.0)
      : Node3D(std::move(name)), speed(turn_speed) {
    set_behaviour(true);
  }

  double speed;  // radians per second, right-handed about +z

  // Also called by process(); public so that owners and tests can step it by hand.
  void advance(double delta);
  double angle() const { return angle_; }

 private:
  void process(double delta) override { advance(delta); }
  double angle_ = 0.0;
};

}  // namespace zerav
