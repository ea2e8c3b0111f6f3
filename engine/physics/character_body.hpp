// A kinematic character: an upright capsule with a velocity that slides along what it meets,
// tells floor from wall and keeps to the floor over small drops. It is not part of the world it
// moves in, so characters never push one another.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

#include "engine/physics/collision_world.hpp"
#include "engine/physics/constants.hpp"

namespace zerav::physics {

class CharacterBody {
 public:
  explicit CharacterBody(const CollisionWorld& world) : world_(&world) {}

  glm::dvec3 position{0.0};  // the feet: the capsule is centred height / 2 above
  glm::dvec3 velocity{0.0};  // m/s
  double radius = 0.4;
  double height = 1.8;  // full height, caps included
  uint32_t collision_layer = 1;
  uint32_t collision_mask = 1;  // what the body collides with
  double floor_snap = FLOOR_SNAP;

  // Moves by velocity * delta, sliding at most MAX_SLIDES times; walls and ceilings take away the
  // velocity that points into them. Decides the floor contact that is_on_floor reports.
  void move_and_slide(double delta);

  bool is_on_floor() const { return on_floor_; }
  glm::dvec3 floor_normal() const { return floor_normal_; }
  const CollisionWorld& world() const { return *world_; }

 private:
  const CollisionWorld* world_;
  bool on_floor_ = false;
  glm::dvec3 floor_normal_{0.0, 1.0, 0.0};
};

}  // namespace zerav::physics
