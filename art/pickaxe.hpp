// The pickaxe a hero on a rig swings while mining: held between the hands (the head beyond the
// right hand, along the line from the left), it throws an impact burst at the bottom of each
// down-swing that ends low and in front of the hero.
#pragma once

#include "engine/core/node3d.hpp"

#include <functional>
#include <string>

namespace zerav {

class Pickaxe : public Node3D {
 public:
  static constexpr double HEAD = 0.62;
  static constexpr double HIT_HEIGHT = 0.6;
  static constexpr double DROP = 0.02;  // metres per frame that count as falling
  static constexpr double REACH = 0.2;  // the head must be farther ahead than this for a hit

  explicit Pickaxe(std::string name = "Pico");

  Node3D* right_hand = nullptr;
  Node3D* left_hand = nullptr;
  Node3D* body = nullptr;
  // Where a hit throws its burst; the scene's root by default.
  std::function<void(const glm::vec3&)> on_hit;

  void build();
  void step(double delta);

  bool falling() const { return falling_; }
  int hits() const { return hits_; }
  glm::vec3 head() const;

 private:
  void enter_tree() override { build(); }
  void process(double delta) override { step(delta); }

  bool built_ = false;
  double last_height_ = 0.0;
  bool falling_ = false;
  int hits_ = 0;
};

}  // namespace zerav
