// The burst where a pickaxe's head strikes: sparks, stone chips, crystal shards, dust and a
// short light, thrown once and freed after 1.3 s. Presentation only.
#pragma once

#include "engine/core/node3d.hpp"

#include <glm/vec3.hpp>

namespace zerav {

namespace render {
class OmniLight3D;
}

class MineImpact : public Node3D {
 public:
  static constexpr double LIFE = 1.3;
  static constexpr double FLASH = 0.14;
  static constexpr float LIGHT_ENERGY = 2.2f;

  MineImpact();

  // Adds one burst at `at` (world) under `parent`; null when there is no parent.
  static MineImpact* spawn(Node3D* parent, const glm::vec3& at);

  void step(double delta);
  double age() const { return age_; }
  render::OmniLight3D* light() const { return light_; }

 private:
  void process(double delta) override { step(delta); }
  void build();

  render::OmniLight3D* light_ = nullptr;
  double age_ = 0.0;
};

}  // namespace zerav
