/*
 * Turns the last two recorded tick positions into an offset that slides the drawn body from the
 * older one to the newer.
 */
#include "art/tick_smooth.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

namespace zerav {

void TickSmooth::record(const glm::dvec3& position) {
  from_ = to_ ? *to_ : position;
  to_ = position;
}

glm::dvec3 TickSmooth::offset(const glm::dvec3& position, double fraction) const {
  if (!from_ || !to_ || position != *to_) return glm::dvec3(0.0);
  if (glm::distance(*from_, *to_) >= MAX_STEP) return glm::dvec3(0.0);
  const double k = std::clamp(fraction, 0.0, 1.0);
  // From x = 1 to x = 2 at fraction 0.25 this gives -0.75.
  return *from_ + (*to_ - *from_) * k - *to_;
}

}  // namespace zerav
