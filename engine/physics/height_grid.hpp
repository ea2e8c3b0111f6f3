// Our own queries against height-field triangles: the sweep of an upright capsule and the ray.
// Bullet's generic per-triangle cast dominated the cost of a slide move; the sweep works on the
// exact Minkowski sum of the capsule and the ground (spheres, cylinders and offset faces), visits
// each grid vertex and edge once and culls every feature by its bounding box. The ray walks the
// cells it crosses and meets the same triangles, up to the field's last row and column.
#pragma once

#include <glm/vec3.hpp>

#include <vector>

namespace zerav::physics::detail {

// The centre's path: origin, unit direction and length.
struct CentreRay {
  glm::dvec3 origin{0.0};
  glm::dvec3 dir{0.0};
  double length = 0.0;
};

// The nearest contact found so far; `distance` starts at the ray's length.
struct Contact {
  bool hit = false;
  double distance = 0.0;
  glm::dvec3 normal{0.0, 1.0, 0.0};
};

struct HeightGrid {
  int side = 0;
  double x0 = 0.0;  // world x and z of sample (0, 0)
  double z0 = 0.0;
  double min_height = 0.0;
  double max_height = 0.0;
  std::vector<double> samples;  // samples[z * side + x]

  double at(int x, int z) const { return samples[static_cast<size_t>(z) * side + x]; }
};

// Sweeps the capsule (radius, sphere centres at origin +- half_segment along y) along the ray and
// lowers `best` when the ground is met sooner. Returns true when it did.
bool sweep_height_grid(const HeightGrid& grid, const CentreRay& ray, double radius,
                       double half_segment, Contact& best);

// The first hit of the segment from..to on the grid's triangles: the fraction along it and the
// triangle's normal turned toward `from`. Lowers `fraction` (start it at 1) when it hits sooner.
bool ray_height_grid(const HeightGrid& grid, const glm::dvec3& from, const glm::dvec3& to,
                     double& fraction, glm::dvec3& normal);

// The collision ground's height at (x, z) inside the grid's square, from its two triangles.
double grid_height(const HeightGrid& grid, double x, double z);

}  // namespace zerav::physics::detail
