// A lightning arc: a jagged camera-facing ribbon between two points that is re-jittered twenty
// times a second (which also makes it flicker), fades out over its life and frees itself.
#pragma once

#include "engine/core/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <optional>
#include <string>

namespace zerav {

class Arc : public render::MeshInstance3D {
 public:
  static constexpr double REFRESH = 0.05;  // seconds between rebuilds
  static constexpr int SEGMENTS = 9;
  static constexpr float MIN_SPAN = 0.05f;  // shorter spans keep their previous shape
  static constexpr float JITTER = 0.09f;    // of the span's length, largest in the middle

  // `seed` picks the jitter sequence; each arc draws its own.
  explicit Arc(uint64_t seed = 0);

  glm::vec3 from{0.0f};  // both ends in the frame of the parent node
  glm::vec3 to{0.0f};
  glm::vec4 color{0.725f, 0.549f, 1.0f, 1.0f};  // b98cff
  float width = 0.09f;
  double life = 0.3;

  double age() const { return age_; }
  // How many times the ribbon has been rebuilt.
  int rebuilds() const { return rebuilds_; }
  const render::StandardMaterial& material() const { return *material_; }

  // Rebuilds the ribbon for a viewer at `eye` (in the parent's frame, as the ends are).
  void rebuild(const glm::vec3& eye);

 private:
  void process(double delta) override;
  glm::vec3 eye() const;

  std::shared_ptr<render::StandardMaterial> material_;
  Pcg32 rng_;
  double age_ = 0.0;
  double next_ = 0.0;  // first frame builds
  int rebuilds_ = 0;
};

}  // namespace zerav
