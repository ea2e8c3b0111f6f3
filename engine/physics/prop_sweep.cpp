#include "engine/physics/prop_sweep.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace zerav::physics::detail {
namespace {

using glm::dvec3;

// Overlap still accepted as touching at the start (as for the ground), and the slack of the
// contact that Newton's method settles for. A grazing path that creeps toward the surface
// without reaching it in the allowed steps is taken as touching where it stopped, which is
// before the true contact.
constexpr double START_TOLERANCE = 1e-6;
constexpr double SETTLED = 1e-12;
constexpr double GRAZING = 1e-4;
constexpr int MAX_STEPS = 48;

// Distance from the capsule's segment (centre c relative to the prop's centre, half segment a)
// to the prop's solid, and the unit direction from the prop's nearest point toward the segment.
// Both are vertical, so the distance splits into a horizontal and a vertical part.
double distance(const PropShape& p, const dvec3& c, double a, dvec3& away) {
  auto vertical_gap = [&](double half) { return std::max(0.0, std::abs(c.y) - (half + a)); };
  const double sy = c.y < 0.0 ? -1.0 : 1.0;
  switch (p.kind) {
    case PropShape::Kind::BOX: {
      const double gx = std::max(0.0, std::abs(c.x) - p.half_extents.x);
      const double gz = std::max(0.0, std::abs(c.z) - p.half_extents.z);
      const double gy = vertical_gap(p.half_extents.y);
      const double d = std::sqrt(gx * gx + gy * gy + gz * gz);
      if (d > 0.0) {
        away = dvec3(c.x < 0.0 ? -gx : gx, sy * gy, c.z < 0.0 ? -gz : gz) / d;
      }
      return d;
    }
    case PropShape::Kind::CYLINDER: {
      const double rho = std::sqrt(c.x * c.x + c.z * c.z);
      const double gh = std::max(0.0, rho - p.radius);
      const double gy = vertical_gap(p.half_height);
      const double d = std::sqrt(gh * gh + gy * gy);
      if (d > 0.0) {
        const double h = rho > 0.0 ? gh / rho : 0.0;
        away = dvec3(c.x * h, sy * gy, c.z * h) / d;
      }
      return d;
    }
    case PropShape::Kind::CAPSULE: {
      const double gy = vertical_gap(p.half_height);
      const double axis = std::sqrt(c.x * c.x + c.z * c.z + gy * gy);
      if (axis > 0.0) away = dvec3(c.x, sy * gy, c.z) / axis;
      return std::max(0.0, axis - p.radius);
    }
  }
  return 0.0;
}

}  // namespace

bool sweep_prop(const PropShape& prop, const CentreRay& ray, double radius, double half_segment,
                Contact& best) {
  const dvec3 start = ray.origin - prop.center;
  dvec3 away(0.0, 1.0, 0.0);
  double t = 0.0;
  double gap = distance(prop, start, half_segment, away) - radius;
  if (gap < 0.0) {
    // Already touching: a hit only if the path closes in; deep inside is not ours to resolve.
    if (gap < -START_TOLERANCE || glm::dot(away, ray.dir) >= 0.0) return false;
  } else {
    int step = 0;
    for (; step < MAX_STEPS && gap > SETTLED; ++step) {
      const double slope = glm::dot(away, ray.dir);
      if (slope >= -1e-15) return false;  // not closing in: the nearest approach stays clear
      const double next = t - gap / slope;
      if (next > best.distance) return false;  // the tangent's root bounds the contact below
      t = next;
      gap = distance(prop, start + ray.dir * t, half_segment, away) - radius;
    }
    if (gap > GRAZING) return false;
  }
  const bool sooner = best.hit ? t < best.distance : t <= best.distance;
  if (!sooner) return false;
  best.hit = true;
  best.distance = t;
  best.normal = away;
  return true;
}

}  // namespace zerav::physics::detail
