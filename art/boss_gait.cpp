/*
 * Turns ground speed into a walk clip's playback scale and four height samples into a body tilt;
 * both results are clamped and no state is kept.
 */
#include "art/boss_gait.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::BossGait {

double clip_speed(double ground, double stride_speed, double size) {
  if (stride_speed < MIN_STRIDE || size <= 0.0) return 1.0;
  return std::clamp(ground / (stride_speed * size), MIN_SCALE, MAX_SCALE);
}

glm::dvec2 slope_tilt(const Height& height, const glm::dvec3& at, double yaw, double reach) {
  if (reach <= 0.0 || !height) return {0.0, 0.0};
  const glm::dvec2 ahead(std::sin(yaw) * reach, std::cos(yaw) * reach);
  const glm::dvec2 side(std::cos(yaw) * reach, -std::sin(yaw) * reach);
  const double front = height(at.x + ahead.x, at.z + ahead.y);
  const double back = height(at.x - ahead.x, at.z - ahead.y);
  const double left = height(at.x + side.x, at.z + side.y);
  const double right = height(at.x - side.x, at.z - side.y);
  // Front and back lie 2 * reach apart. With reach 1 and the front 1 m higher, pitch is -atan2(1,
  // 2), about -0.46, clamped to -0.314.
  const double pitch = -std::atan2(front - back, 2.0 * reach);
  const double roll = std::atan2(left - right, 2.0 * reach);
  return {std::clamp(pitch, -MAX_TILT, MAX_TILT), std::clamp(roll, -MAX_TILT, MAX_TILT)};
}

}  // namespace zerav::BossGait
