// Draws a body moved at the fixed tick rate continuously between ticks: it remembers the last
// two tick positions and gives how far behind the physics position to draw at a frame.
#pragma once

#include <glm/vec3.hpp>

#include <optional>

namespace zerav {

class TickSmooth {
 public:
  static constexpr double MAX_STEP = 2.0;  // metres; a longer tick step is a snap or teleport

  // After the tick moved the body.
  void record(const glm::dvec3& position);
  // The drawing offset at `fraction` (0..1) of the current tick interval: 0 before any
  // record, when the body was moved outside the tick (position is not the last record) or
  // after a snap; else the point that far from the previous record to the last, minus the last.
  glm::dvec3 offset(const glm::dvec3& position, double fraction) const;

 private:
  std::optional<glm::dvec3> from_, to_;
};

}  // namespace zerav
