// The ground height of every point of the four domains from one fixed noise field: flat at the
// domain centres, along the paths to the veins, at the veins, ponds and the valley boss point,
// rolling hills elsewhere and a high rim closing each domain. Client and server compute the same.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace zerav::Terrain {

constexpr double HILL_HEIGHT = 2.6;  // scale of the rolling hills
// The rim starts this far inside the domain's half side; navigation and the world map also take
// the half side less this inset as the walkable extent.
constexpr double RIM_INSET = 6.0;
constexpr double RIM_HEIGHT = 16.0;  // mean height of the rim

// The terrain height noise: seed 7, frequency 0.055, the default five octaves.
constexpr int NOISE_SEED = 7;
constexpr double NOISE_FREQUENCY = 0.055;

// Ground height in metres. Never fails; allocates nothing.
double height(double x, double z);
// (x, height(x, z), z).
glm::vec3 on_ground(double x, double z);
// Flat distance to the nearest path (centre to vein segment) of the point's domain; infinity in
// a domain without veins.
double path_distance(double x, double z);
inline double path_distance(glm::vec2 point) {
  return path_distance(point.x, point.y);
}

// smoothstep as the terrain uses it: 0 at or below a, 1 at or above b.
double smoothstep(double a, double b, double v);

}  // namespace zerav::Terrain
