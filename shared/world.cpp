/*
 * Fills a collision world with static bodies: build adds ground and walls domain by domain, then
 * the prop and vein cylinders, and finishes the world last. The height grid and the walls take
 * their extent from whole_half, so their edges agree. WorldNode owns such a world and runs build
 * on it once.
 */
#include "shared/world.hpp"

#include <cmath>

#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"

namespace zerav::World {

namespace {

// Cut to whole metres so that samples lie one metre apart with one exactly on the centre: 125
// gives 251 per side.
int whole_half(int domain) {
  return static_cast<int>(Rules::half_of(domain));
}

void add_domain(physics::CollisionWorld& world, int domain) {
  const glm::vec3& c = Domains::CENTERS[static_cast<size_t>(domain)];
  const int n = field_side(domain);
  world.add_height_field(c.x, c.z, n, ground_samples(domain), LAYER, MASK);

  const double h = whole_half(domain);
  const double y = WALL_CENTER_Y;
  const double half_y = WALL_HEIGHT / 2.0;
  const double half_t = WALL_THICKNESS / 2.0;
  // Sizes are half extents. Each wall is centred on the field's edge, so half its thickness, 0.5
  // m, reaches inwards.
  world.add_box({c.x + h, y, c.z}, {half_t, half_y, h}, LAYER, MASK);
  world.add_box({c.x - h, y, c.z}, {half_t, half_y, h}, LAYER, MASK);
  world.add_box({c.x, y, c.z + h}, {h, half_y, half_t}, LAYER, MASK);
  world.add_box({c.x, y, c.z - h}, {h, half_y, half_t}, LAYER, MASK);
}

}  // namespace

int field_side(int domain) {
  return 2 * whole_half(domain) + 1;
}

std::vector<double> ground_samples(int domain) {
  const glm::vec3& c = Domains::CENTERS[static_cast<size_t>(domain)];
  const int h = whole_half(domain);
  const int n = 2 * h + 1;
  std::vector<double> samples(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int z = 0; z < n; ++z) {
    const double wz = static_cast<double>(c.z) + (z - h);
    for (int x = 0; x < n; ++x) {
      const double wx = static_cast<double>(c.x) + (x - h);
      samples[static_cast<size_t>(z) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
          Terrain::height(wx, wz);
    }
  }
  return samples;
}

void build(physics::CollisionWorld& world) {
  for (int d = 0; d < static_cast<int>(Domains::CENTERS.size()); ++d) add_domain(world, d);
  for (const Layout::Prop& p : Layout::props()) {
    const double r = Layout::collider_radius(p.kind, p.size);
    // Written this way round so that a NaN radius is skipped too.
    if (!(r > 0.0)) continue;
    // Ground at 2.0 puts the base at 1.7, the centre at 4.2 and the top at 6.7.
    const double base = static_cast<double>(p.position.y) - PROP_SINK;
    world.add_cylinder({p.position.x, base + PROP_HEIGHT / 2.0, p.position.z}, r, PROP_HEIGHT,
                       LAYER, MASK);
  }
  for (const glm::vec3& v : Rules::VEINS) {
    // The veins stand where the ground is flat at 0; the cylinder's base sinks below it.
    const double base = static_cast<double>(v.y) - PROP_SINK;
    world.add_cylinder({v.x, base + VEIN_HEIGHT / 2.0, v.z}, VEIN_RADIUS, VEIN_HEIGHT, LAYER, MASK);
  }
  world.finish();
}

WorldNode::WorldNode() : Node3D("World"), collision_(std::make_unique<physics::CollisionWorld>()) {}

void WorldNode::enter_tree() {
  // Entering a tree again would add every body a second time to a finished world.
  if (built_) return;
  build(*collision_);
  built_ = true;
}

}  // namespace zerav::World
