// Our own sweep of an upright capsule against the world's convex props: axis-aligned boxes,
// upright cylinders and upright capsules. Bullet's general convex cast cost several
// microseconds a prop; an upright segment against these shapes has an exact distance that is
// cheap to compute, and along a straight path that distance is a convex function, so Newton's
// method from the start walks up to the first contact without overshooting it.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

#include "engine/physics/height_grid.hpp"

namespace zerav::physics::detail {

struct PropShape {
  enum class Kind : uint8_t { BOX, CYLINDER, CAPSULE };
  Kind kind = Kind::BOX;
  glm::dvec3 center{0.0};
  // Box: half extents. Cylinder: radius, half height. Capsule: radius, half segment (between the
  // sphere centres).
  double radius = 0.0;
  double half_height = 0.0;
  glm::dvec3 half_extents{0.0};
};

// Sweeps the capsule (radius, sphere centres at origin +- half_segment along y) along the ray and
// lowers `best` when the prop is met sooner. Returns true when it did.
bool sweep_prop(const PropShape& prop, const CentreRay& ray, double radius, double half_segment,
                Contact& best);

}  // namespace zerav::physics::detail
