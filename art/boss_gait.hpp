// How a large body walks on the ground: the walk clip's playback speed at which its planted
// feet do not slide, and the slope tilt of the body from four ground samples around it.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>

namespace zerav::BossGait {

inline constexpr int SAMPLES = 48;
inline constexpr double MIN_SCALE = 0.55;
inline constexpr double MAX_SCALE = 2.6;
inline constexpr double MIN_STRIDE = 0.15;
inline constexpr double MAX_TILT = 0.3141593;

using Height = std::function<double(double x, double z)>;

// The walk clip's speed scale for a world ground speed (m/s), the planted foot's speed at clip
// speed 1 (creature units per second) and the creature's world scale: 1 when the stride is
// unusable (below MIN_STRIDE) or the size is not positive.
double clip_speed(double ground, double stride_speed, double size);
// (pitch, roll) in radians of a body at `at` facing `yaw`, from the ground `reach` metres ahead,
// behind and to each side; a positive pitch tips the front down, a positive roll raises the +x
// side; each within ±MAX_TILT; (0, 0) for a reach ≤ 0.
glm::dvec2 slope_tilt(const Height& height, const glm::dvec3& at, double yaw, double reach);

}  // namespace zerav::BossGait
