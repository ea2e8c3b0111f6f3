// The health bar of a nameplate: a dark backing with the filled share drawn over it, facing the
// camera and drawn over the world. Bars of the same size and fill share one mesh, one draw.
#pragma once

#include "engine/render/scene.hpp"

#include <glm/vec2.hpp>

#include <memory>

namespace zerav {

class PlateBar : public render::MeshInstance3D {
 public:
  static constexpr int STEPS = 64;  // fill is shown in this many steps
  static constexpr int PRIORITY = 2;

  explicit PlateBar(glm::vec2 size);
  // The filled share, limited to 0..1 (not-a-number shows empty).
  void set_fill(double share);
  double fill() const { return fill_; }
  glm::vec2 size() const { return size_; }

 private:
  glm::vec2 size_;
  double fill_ = -1.0;
  int step_ = -1;
};

}  // namespace zerav
