/*
 * Checks the static collision world: a height field and four walls per domain, then the props,
 * then the veins. Most tests read one world built on first use and compare it with the terrain,
 * the layout and the rules it is made from. The walking test moves bodies through it tick by tick,
 * and the last one builds a second world through a scene node.
 */
#include "shared/world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/scene_tree.hpp"
#include "engine/physics/character_body.hpp"
#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"

namespace zerav {
namespace {

using physics::CollisionWorld;
using physics::ShapeKind;

// Built on the first call and kept for the whole program, since the build is the same for every
// test. It is handed out as const, so no test can alter what another one sees.
const CollisionWorld& shared_world() {
  static const std::unique_ptr<CollisionWorld> world = [] {
    auto w = std::make_unique<CollisionWorld>();
    World::build(*w);
    return w;
  }();
  return *world;
}

TEST(World, GroundAtWholeMetresIsTheTerrainHeight) {
  const CollisionWorld& w = shared_world();
  for (int d = 0; d < 4; ++d) {
    const glm::vec3 c = Domains::CENTERS[d];
    const int h = static_cast<int>(Rules::half_of(d));
    // One sample per metre with both edges included: a half of 10 m would need 21.
    EXPECT_EQ(World::field_side(d), 2 * h + 1);
    for (int z = -h; z <= h; z += 7) {
      for (int x = -h; x <= h; x += 3) {
        const double wx = c.x + x, wz = c.z + z;
        const auto g = w.ground_height(wx, wz, World::LAYER);
        ASSERT_TRUE(g.has_value()) << wx << ", " << wz;
        // Whole metres fall on the field's own samples, so nothing is interpolated and the heights
        // must be equal, not just close.
        EXPECT_EQ(*g, Terrain::height(wx, wz)) << wx << ", " << wz;
      }
    }
    // The field's last row and column are the edge of the domain.
    EXPECT_EQ(*w.ground_height(c.x + h, c.z + h), Terrain::height(c.x + h, c.z + h));
    EXPECT_EQ(*w.ground_height(c.x - h, c.z - h), Terrain::height(c.x - h, c.z - h));
  }
}

TEST(World, PiecesComeInTheSharedOrder) {
  const CollisionWorld& w = shared_world();
  // The expected index of the next body. Each domain takes five, so the props start at 20.
  int id = 0;
  for (int d = 0; d < 4; ++d) {
    const glm::vec3 c = Domains::CENTERS[d];
    const double h = static_cast<int>(Rules::half_of(d));
    EXPECT_EQ(w.body(id).kind, ShapeKind::HEIGHT_FIELD);
    EXPECT_EQ(w.body(id).center.x, c.x);
    ++id;
    // The order is +x, -x, +z, -z. The z values leave out c.z, so the domains' centres must lie on
    // z = 0.
    const glm::dvec3 walls[4] = {
        {c.x + h, 20.0, 0.0}, {c.x - h, 20.0, 0.0}, {c.x, 20.0, h}, {c.x, 20.0, -h}};
    for (const glm::dvec3& at : walls) {
      EXPECT_EQ(w.body(id).kind, ShapeKind::BOX);
      EXPECT_EQ(w.body(id).center, at);
      ++id;
    }
  }
  // Then one cylinder per prop with a collider, in layout order: every kind but the gate.
  for (const Layout::Prop& p : Layout::props()) {
    const double r = Layout::collider_radius(p.kind, p.size);
    EXPECT_EQ(r > 0.0, p.kind != "gate") << p.kind;
    // A prop without a collider takes no index, so id must not advance here.
    if (r <= 0.0) continue;
    const auto& b = w.body(id++);
    EXPECT_EQ(b.kind, ShapeKind::CYLINDER);
    // The centre is 2.2 m above the prop's position: a prop at height 1.0 has it at 3.2.
    EXPECT_EQ(b.center, glm::dvec3(p.position.x, p.position.y - 0.3 + 2.5, p.position.z));
  }
  // Nothing may stand between the last prop and the veins, nor after them.
  EXPECT_EQ(id + static_cast<int>(Rules::VEINS.size()), w.body_count());
  // The veins' cylinders close the list, in vein order.
  const int veins = static_cast<int>(Rules::VEINS.size());
  for (int i = 0; i < veins; ++i) {
    const auto& b = w.body(w.body_count() - veins + i);
    EXPECT_EQ(b.kind, ShapeKind::CYLINDER);
    EXPECT_EQ(b.center.x, Rules::VEINS[i].x);
    EXPECT_NEAR(b.center.y, 0.5, 1e-12);
    EXPECT_EQ(b.center.z, Rules::VEINS[i].z);
    EXPECT_EQ(b.layer, World::LAYER);
  }
}

TEST(World, BodiesHeadingOutwardStopAtTheWall) {
  const CollisionWorld& w = shared_world();
  constexpr double TICK = 1.0 / 60.0;
  for (int d : {0, 2}) {
    const glm::dvec3 c = Domains::CENTERS[d];
    const double h = Rules::half_of(d);
    // The wall is centred on the domain's edge, so its inner face is half a thickness nearer the
    // centre.
    const double face = h - World::WALL_THICKNESS / 2.0;
    for (const glm::dvec3 dir : {glm::dvec3(1, 0, 0), glm::dvec3(0, 0, -1)}) {
      // A walker on the ground: the rim rises before the wall and the wall holds it in.
      physics::CharacterBody walker(w);
      walker.position = c + dir * (h - 20.0);
      walker.position.y = Terrain::height(walker.position.x, walker.position.z) + 0.5;
      double furthest = 0.0;
      for (int i = 0; i < 60 * 20; ++i) {
        walker.velocity.x = dir.x * Rules::RUN_SPEED;
        walker.velocity.z = dir.z * Rules::RUN_SPEED;
        // The body does not add gravity by itself here; the loop does, and only while the walker
        // is off the floor.
        if (!walker.is_on_floor()) walker.velocity.y -= Rules::GRAVITY * TICK;
        walker.move_and_slide(TICK);
        furthest = std::max(furthest, glm::dot(walker.position - c, dir));
      }
      EXPECT_LE(furthest, face - walker.radius + 0.01) << "domain " << d;
      // The start is at h - 20, so this asks for more than 8 m of progress; a walker stuck at the
      // start would pass the check above.
      EXPECT_GT(furthest, h - 12.0) << "domain " << d << ": the walker reached the rim";

      // A flier above the rim meets the wall's face at h metres.
      physics::CharacterBody flier(w);
      flier.position = c + dir * (h - 4.0);
      // Well over the rim, which stays under 23 m in the terrain tests, so only the wall can stop
      // the flier.
      flier.position.y = 35.0;
      for (int i = 0; i < 60; ++i) {
        flier.velocity = dir * Rules::FLY_SPEED;
        flier.move_and_slide(TICK);
      }
      EXPECT_NEAR(glm::dot(flier.position - c, dir), face - flier.radius, 0.01) << "domain " << d;
    }
  }
}

TEST(World, TheNodeBuildsOnceWhenItEntersTheScene) {
  SceneTree tree;
  auto* node = &tree.root().add_child(std::make_unique<World::WorldNode>());
  // Adding the node to the root is enough to build it; no other call is made before this check.
  ASSERT_TRUE(node->built());
  EXPECT_EQ(node->collision().body_count(), shared_world().body_count());
}

}  // namespace
}  // namespace zerav
