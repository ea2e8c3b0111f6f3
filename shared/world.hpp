// The static collision world that character bodies move in: a height field per domain sampled
// from the terrain, four walls around each domain, an upright cylinder for every scenery prop with
// a collision radius and one for every crystal vein. Client and server build the same, in the
// same order, on collision layer 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/node3d.hpp"
#include "engine/physics/collision_world.hpp"

namespace zerav::World {

constexpr uint32_t LAYER = 1;  // every body of this world; character bodies collide with it
constexpr uint32_t MASK = 1;
constexpr double WALL_HEIGHT = 60.0;
constexpr double WALL_CENTER_Y = 20.0;  // spans y -10 to 50
constexpr double WALL_THICKNESS = 1.0;
constexpr double PROP_HEIGHT = 5.0;
constexpr double PROP_SINK = 0.3;  // cylinders start this far below the ground point
constexpr double VEIN_RADIUS = 1.2;
constexpr double VEIN_HEIGHT = 1.6;

// Samples per side of a domain's height field: 2h + 1 with h its whole half side (251 or 97).
int field_side(int domain);
// The domain's height samples, row-major: samples[z * n + x] is the terrain height at
// (centre.x + x - h, centre.z + z - h).
std::vector<double> ground_samples(int domain);

// Adds every piece to `world` in the shared order (per domain its field and walls +x, -x, +z,
// -z; then the prop cylinders in layout order; then the vein cylinders) and finishes it.
void build(physics::CollisionWorld& world);

// The node the client creates once at start-up: it builds the world when it enters the scene.
class WorldNode : public Node3D {
 public:
  WorldNode();
  // Empty until the node has entered a tree.
  const physics::CollisionWorld& collision() const { return *collision_; }
  bool built() const { return built_; }

 protected:
  void enter_tree() override;

 private:
  std::unique_ptr<physics::CollisionWorld> collision_;
  bool built_ = false;
};

}  // namespace zerav::World
