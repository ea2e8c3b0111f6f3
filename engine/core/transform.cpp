/*
 * Converts between Euler angles, 3x3 rotation bases and 4x4 affine matrices. compose builds its
 * rotation with basis_from_euler; decompose removes translation and scale first and hands the
 * remaining basis to euler_from_basis. The two Euler functions mirror each other element by
 * element, so a change of rotation order must be made in both.
 */
#include "engine/core/transform.hpp"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace zerav::xform {

glm::mat3 basis_from_euler(const glm::vec3& e) {
  const float cx = std::cos(e.x), sx = std::sin(e.x);
  const float cy = std::cos(e.y), sy = std::sin(e.y);
  const float cz = std::cos(e.z), sz = std::sin(e.z);
  // Rows of Ry·Rx·Rz written out; glm stores columns, so m[col][row].
  glm::mat3 m;
  m[0][0] = cy * cz + sy * sx * sz;
  m[1][0] = -cy * sz + sy * sx * cz;
  m[2][0] = sy * cx;
  m[0][1] = cx * sz;
  m[1][1] = cx * cz;
  m[2][1] = -sx;
  m[0][2] = -sy * cz + cy * sx * sz;
  m[1][2] = sy * sz + cy * sx * cz;
  m[2][2] = cy * cx;
  return m;
}

glm::vec3 euler_from_basis(const glm::mat3& m) {
  const float m12 = m[2][1];  // row 1, column 2 = −sin(x)
  // Rounding can push the element slightly past ±1, where asin would return NaN.
  const float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
  // Each element read below carries the factor cos(x), which cancels inside atan2 but vanishes
  // near ±90°. There x = 90°, y = 50°, z = 20° comes back as y = 30°, z = 0.
  if (std::abs(m12) < 0.999999f) {
    const float y = std::atan2(m[2][0], m[2][2]);
    const float z = std::atan2(m[0][1], m[1][1]);
    return {x, y, z};
  }
  // Looking straight up or down: only y ± z is defined; keep it all in y.
  return {x, std::atan2(-m[0][2], m[0][0]), 0.0f};
}

glm::mat4 compose(const glm::vec3& position, const glm::vec3& euler, const glm::vec3& scale) {
  const glm::mat3 b = basis_from_euler(euler);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(b[0] * scale.x, 0.0f);
  m[1] = glm::vec4(b[1] * scale.y, 0.0f);
  m[2] = glm::vec4(b[2] * scale.z, 0.0f);
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

void decompose(const glm::mat4& m, glm::vec3& position, glm::vec3& euler, glm::vec3& scale) {
  position = glm::vec3(m[3]);
  glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  scale = {glm::length(c0), glm::length(c1), glm::length(c2)};
  // A negative triple product means a mirrored basis, which no rotation can express. Negating
  // scale.x makes the division below flip that column back.
  if (glm::dot(glm::cross(c0, c1), c2) < 0.0f) scale.x = -scale.x;
  glm::mat3 b(1.0f);
  // A zero scale leaves the identity's column in place instead of dividing by zero.
  if (scale.x != 0.0f) b[0] = c0 / scale.x;
  if (scale.y != 0.0f) b[1] = c1 / scale.y;
  if (scale.z != 0.0f) b[2] = c2 / scale.z;
  euler = euler_from_basis(b);
}

glm::mat3 basis_looking(const glm::vec3& forward, const glm::vec3& up, bool front_plus_z) {
  const float len = glm::length(forward);
  // Written as a negated comparison so that a NaN length also takes this exit.
  if (!(len > 1e-8f)) return glm::mat3(1.0f);
  const glm::vec3 f = forward / len;
  glm::vec3 u = up;
  if (!(glm::length(glm::cross(u, f)) > 1e-6f)) {
    u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  }
  // Columns x, y, z of the basis; z points away from the target unless front_plus_z.
  const glm::vec3 z = front_plus_z ? f : -f;
  const glm::vec3 x = glm::normalize(glm::cross(u, z));
  // z and x are perpendicular unit vectors, so y needs no normalizing.
  const glm::vec3 y = glm::cross(z, x);
  return glm::mat3(x, y, z);
}

}  // namespace zerav::xform
