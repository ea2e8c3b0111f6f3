// A small collision world for physics and movement tests: a 61 x 61 height field centred on the
// origin (flat in the middle, a gentle slope east of x = 10, a 61-degree bank south of z = -20),
// four walls, a low platform and a pillar.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/collision_world.hpp"

namespace zerav::physics::testing {

inline constexpr int FIELD_SIDE = 61;
inline constexpr double GENTLE_SLOPE = 0.2;  // rise per metre east of x = 10 (11.3 degrees)
inline constexpr double STEEP_SLOPE = 1.8;   // rise per metre south of z = -20 (61 degrees)
inline constexpr double WALL_FACE = 27.5;    // the walls' inner faces, on every side
inline constexpr double PLATFORM_TOP = 0.3;  // platform at x -14..-6, z 6..14
inline constexpr double PILLAR_X = -10.0;    // pillar of radius 1 at (-10, -5)
inline constexpr double PILLAR_Z = -5.0;

// The ground height at a whole-metre point of the field.
inline double test_ground(double x, double z) {
  double h = 0.0;
  if (x > 10.0) h += (x - 10.0) * GENTLE_SLOPE;
  if (z < -20.0) h += (-20.0 - z) * STEEP_SLOPE;
  return h;
}

inline std::vector<double> test_samples() {
  std::vector<double> samples(static_cast<size_t>(FIELD_SIDE) * FIELD_SIDE);
  const int half = (FIELD_SIDE - 1) / 2;
  for (int z = 0; z < FIELD_SIDE; ++z) {
    for (int x = 0; x < FIELD_SIDE; ++x) {
      samples[static_cast<size_t>(z) * FIELD_SIDE + x] = test_ground(x - half, z - half);
    }
  }
  return samples;
}

inline std::unique_ptr<CollisionWorld> make_test_world() {
  auto world = std::make_unique<CollisionWorld>();
  world->add_height_field(0.0, 0.0, FIELD_SIDE, test_samples());
  const double c = WALL_FACE + 0.5;
  world->add_box({c, 20.0, 0.0}, {0.5, 30.0, 30.0});
  world->add_box({-c, 20.0, 0.0}, {0.5, 30.0, 30.0});
  world->add_box({0.0, 20.0, c}, {30.0, 30.0, 0.5});
  world->add_box({0.0, 20.0, -c}, {30.0, 30.0, 0.5});
  world->add_box({-10.0, PLATFORM_TOP / 2.0, 10.0}, {4.0, PLATFORM_TOP / 2.0, 4.0});
  world->add_cylinder({PILLAR_X, 2.2, PILLAR_Z}, 1.0, 5.0);
  world->finish();
  return world;
}

}  // namespace zerav::physics::testing
