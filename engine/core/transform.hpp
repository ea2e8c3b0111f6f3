// Transform conventions shared by every 3D part: Euler angles (x, y, z) in radians give the
// orientation Ry(y)·Rx(x)·Rz(z) (turn about z first, then x, then the vertical y); right-handed,
// y up. The yaw of a flat offset (dx, dz) is atan2(dx, dz); its ground angle is atan2(dz, dx).
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace zerav::xform {

// Ry(euler.y)·Rx(euler.x)·Rz(euler.z).
glm::mat3 basis_from_euler(const glm::vec3& euler);
// The Euler angles of an orthonormal rotation basis (inverse of basis_from_euler; at pitch
// ±90° the roll is folded into the yaw).
glm::vec3 euler_from_basis(const glm::mat3& basis);

// translate · rotate(Ry·Rx·Rz) · scale.
glm::mat4 compose(const glm::vec3& position, const glm::vec3& euler, const glm::vec3& scale);
// Splits an affine transform back into position, Euler angles and scale (scale signs are
// folded into x when the basis is mirrored).
void decompose(const glm::mat4& m, glm::vec3& position, glm::vec3& euler, glm::vec3& scale);

// A rotation basis whose −z axis (or +z with front_plus_z) points along `forward`. A zero
// forward gives the identity; an `up` parallel to forward is replaced by another axis.
glm::mat3 basis_looking(const glm::vec3& forward, const glm::vec3& up, bool front_plus_z = false);

inline double yaw_of(double dx, double dz) {
  return std::atan2(dx, dz);
}
inline double ground_angle_of(double dx, double dz) {
  return std::atan2(dz, dx);
}

}  // namespace zerav::xform
