#include "art/spin.hpp"

#include <cmath>
#include <numbers>

namespace zerav {

void Spin::advance(double delta) {
  // Wrapped so that a long-lived ornament keeps its float precision.
  angle_ = std::fmod(angle_ + speed * delta, 2.0 * std::numbers::pi);
  set_rotation({0.0f, 0.0f, static_cast<float>(angle_)});
}

}  // namespace zerav
