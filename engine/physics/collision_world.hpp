// A static collision world: height fields, boxes, upright cylinders and upright capsules on
// collision layers, with ray queries and the capsule sweeps that character bodies slide with.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/constants.hpp"

namespace zerav::physics {

enum class ShapeKind : uint8_t { HEIGHT_FIELD, BOX, CYLINDER, CAPSULE };

struct BodyInfo {
  ShapeKind kind = ShapeKind::BOX;
  uint32_t layer = 1;
  uint32_t mask = 1;
  glm::dvec3 center{0.0};  // height fields: the centre of the sample grid at y 0
};

struct RayHit {
  glm::dvec3 position{0.0};
  glm::dvec3 normal{0.0, 1.0, 0.0};
  int body = -1;
  double fraction = 0.0;  // along from..to
};

struct SweepHit {
  bool hit = false;
  double distance = 0.0;             // how far the capsule moves along the motion before it touches
  glm::dvec3 normal{0.0, 1.0, 0.0};  // from the obstacle toward the capsule
  int body = -1;
};

// Layers and masks are bit sets. A query (ray or sweep) meets a body when the query's mask shares
// a bit with the body's layer; a body's own mask is kept for its owner and plays no part here.
// Height fields and the sweeps are our own code; Bullet holds the other bodies and answers rays
// against them. Queries leave the world unchanged; run them from one thread at a time.
class CollisionWorld {
 public:
  CollisionWorld();
  ~CollisionWorld();
  CollisionWorld(const CollisionWorld&) = delete;
  CollisionWorld& operator=(const CollisionWorld&) = delete;

  // A square height field of side `side` samples, one per metre, row-major:
  // samples[z * side + x] is the ground height at (center_x + x - h, center_z + z - h) with
  // h = (side - 1) / 2. Returns the body id, or -1 (logged) for a malformed field.
  int add_height_field(double center_x, double center_z, int side, std::vector<double> samples,
                       uint32_t layer = 1, uint32_t mask = 1);
  // An axis-aligned box.
  int add_box(glm::dvec3 center, glm::dvec3 half_extents, uint32_t layer = 1, uint32_t mask = 1);
  // An upright cylinder of full height `height`.
  int add_cylinder(glm::dvec3 center, double radius, double height, uint32_t layer = 1,
                   uint32_t mask = 1);
  // An upright capsule of full height `height` (caps included, at least 2 * radius).
  int add_capsule(glm::dvec3 center, double radius, double height, uint32_t layer = 1,
                  uint32_t mask = 1);
  // Call once after the last body: tidies the broadphase so that queries run fast.
  void finish();

  int body_count() const;
  const BodyInfo& body(int id) const;  // id in 0..body_count() - 1

  // The height of the highest height field on `mask` at (x, z), from the two triangles of the
  // cell there (not a bilinear blend), or nothing outside every field.
  std::optional<double> ground_height(double x, double z, uint32_t mask = ALL_LAYERS) const;

  // The nearest hit of the segment from..to on a body whose layer shares a bit with `mask`.
  std::optional<RayHit> ray(glm::dvec3 from, glm::dvec3 to, uint32_t mask = ALL_LAYERS) const;

  // Sweeps an upright capsule (sphere centres `half_segment` above and below `center`) along
  // `motion` and returns the first contact with a body on `mask`. Contacts that the capsule
  // already leaves or slides along are not hits.
  SweepHit sweep_capsule(glm::dvec3 center, glm::dvec3 motion, double radius, double half_segment,
                         uint32_t mask) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zerav::physics
