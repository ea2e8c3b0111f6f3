#include "art/spin.hpp"

#include <cmath>
#include <numbers>

namespace zerav {

void Spin::advance(double delta) {
  // Wrapped so that a long-lived ornament keeps its float precision.
  constexpr double TURN = 2.0 * std::numbers::pi;
  const double step = speed * delta;
  angle_ = std::fmod(angle_ + step, TURN);
  // The rotation turns z first, so a turn about the node's own z only adds to that angle: a tip
  // given to the node (the travel stone's crystal stands it upright) is kept.
  glm::vec3 r = rotation();
  r.z = static_cast<float>(std::fmod(static_cast<double>(r.z) + step, TURN));
  set_rotation(r);
}

}  // namespace zerav
