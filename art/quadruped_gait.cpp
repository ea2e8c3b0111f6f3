/*
 * Computes gait angles without keeping state: the caller holds the phase, moves it on with advance
 * and passes it to pose, which returns a fresh map of bone angles.
 */
#include "art/quadruped_gait.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav::Gait {

double advance(double phase, double metres) {
  constexpr double TAU = 2.0 * std::numbers::pi;
  // Half a stride, 0.675 m, adds π. fmod keeps the sign of its dividend, so walking backward needs
  // the correction below.
  const double p = std::fmod(phase + metres / STRIDE * TAU, TAU);
  return p < 0.0 ? p + TAU : p;
}

std::map<std::string, double> pose(double phase, double amount, double clock, double bite) {
  std::map<std::string, double> out;
  const double a = amount;
  for (const auto& [side, offset] : {std::pair{"l", 0.0}, std::pair{"r", std::numbers::pi}}) {
    const double front = phase + offset;
    // Half a cycle from the front leg of the same side, which pairs the left front with the right
    // back.
    const double back = front + std::numbers::pi;
    const std::string s(side);
    // Zero for half of the cycle and peaking at front = π, where the full lower arm angle is 0.75
    // and the hand's 0.375.
    const double fold_front = std::max(0.0, -std::cos(front));
    const double fold_back = std::max(0.0, -std::cos(back));
    out["upper_arm_" + s] = std::sin(front) * SWING * a;
    out["lower_arm_" + s] = fold_front * BEND * a;
    out["hand_" + s] = fold_front * BEND * 0.5 * a;
    out["thigh_" + s] = std::sin(back) * 0.45 * a;
    out["shin_" + s] = fold_back * 0.6 * a;
    out["foot_" + s] = -fold_back * 0.45 * a;
  }
  const double breath = std::sin(2.0 * clock);
  out["chest"] = std::sin(2.0 * phase) * 0.04 * a + breath * 0.015;
  out["neck_01"] = -std::sin(2.0 * phase) * 0.06 * a + bite * 0.35;
  out["head"] = breath * 0.04 + bite * 0.45;
  out["tail_01"] = std::sin(1.7 * clock) * 0.12 + 0.25 * a;
  // Each tail bone lags the one before it by 0.8 radians, so the sway runs down the tail as a
  // wave.
  out["tail_02"] = std::sin(1.7 * clock - 0.8) * 0.16 + 0.18 * a;
  out["tail_03"] = std::sin(1.7 * clock - 1.6) * 0.2 + 0.12 * a;
  return out;
}

}  // namespace zerav::Gait
