// The ribbon that streams behind a swung weapon: every frame it samples where a stretch of the
// weapon lies in the world, keeps the samples for a short life and draws a smooth glowing band
// through them, clear along the inner edge, bright along the outer edge, fading with age. Its
// owner adds it under the body, points it at the weapon and drives `active` (or `gate`).
#pragma once

#include "engine/core/weak_ref.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec3.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace zerav {

class BladeTrail : public render::MeshInstance3D {
 public:
  static constexpr int STEPS = 8;  // drawn steps between two samples

  struct Sample {
    glm::vec3 start{0.0f}, end{0.0f};  // world positions of the stretch's two ends
    double age = 0.0;
  };

  explicit BladeTrail(std::string name = "EstelaArma");

  // The node whose local z axis runs along the blade.
  WeakRef<Node3D> weapon;
  // The stretch that trails, metres from the weapon's origin along its z direction (not scaled
  // by the weapon's scale: an owner that wants that multiplies them itself).
  float from = 0.2f;
  float to = 1.0f;
  glm::vec3 tone{1.0f};
  float glow = 1.0f;  // colour multiplier along the outer edge
  double life = 0.35;
  bool active = false;
  // When set, decides `active` every frame: above 0 on, 0 off, below 0 off and cleared.
  std::function<int()> gate;

  // One frame: age and drop, ask the gate, sample, rebuild the ribbon. process() calls it.
  void advance(double delta);

  const std::deque<Sample>& samples() const { return samples_; }
  // Vertex pairs (inner and outer) of the ribbon drawn now; 0 when nothing is drawn.
  size_t vertex_pairs() const;

 private:
  void enter_tree() override;
  void process(double delta) override { advance(delta); }
  void rebuild();

  std::deque<Sample> samples_;
};

}  // namespace zerav
