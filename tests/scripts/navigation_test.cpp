#include "scripts/navigation.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zerav {
namespace {

TEST(NavigationRegion, ObstructionIsATwelveGonGrownByRadiusAndClearance) {
  const nav::Prism p = NavigationRegion::obstruction({10.0f, 2.0f, -4.0f}, 1.5);
  ASSERT_EQ(p.outline.size(), 12u);
  EXPECT_NEAR(p.outline[0].x, 12.25f, 1e-4f);  // 1.5 + 0.5 + 0.25 at angle 0
  EXPECT_NEAR(p.outline[0].y, -4.0f, 1e-4f);
  EXPECT_NEAR(p.outline[3].x, 10.0f, 1e-4f);  // a quarter turn on
  EXPECT_NEAR(p.outline[3].y, -1.75f, 1e-4f);
  EXPECT_FLOAT_EQ(p.bottom, -1.0f);
  EXPECT_FLOAT_EQ(p.height, 9.0f);
}

TEST(NavigationRegion, WorldSourceIsFourGroundDiscsWithEveryColliderCut) {
  EXPECT_EQ(NavigationRegion::walkable_half(0), 119);
  EXPECT_EQ(NavigationRegion::walkable_half(3), 42);
  const nav::Source s = NavigationRegion::world_source();
  size_t expected = 0;
  for (int d = 0; d < 4; ++d) {
    const int w = NavigationRegion::walkable_half(d);
    for (int x = -w; x < w; ++x) {
      for (int z = -w; z < w; ++z) expected += std::hypot(x + 0.5, z + 0.5) <= w ? 2 : 0;
    }
  }
  EXPECT_EQ(s.triangle_count(), expected);
  // The first quad follows the ground, its first edge one cell along x.
  const glm::vec3& a = s.vertices[s.indices[0]];
  const glm::vec3& b = s.vertices[s.indices[1]];
  EXPECT_EQ(b.x - a.x, 1.0f);
  EXPECT_EQ(b.z, a.z);
  EXPECT_NEAR(a.y, Terrain::height(a.x, a.z), 1e-4);
  size_t colliders = 0;
  for (const Layout::Prop& p : Layout::props()) {
    colliders += Layout::collider_radius(p.kind, p.size) > 0.0 ? 1 : 0;
  }
  EXPECT_EQ(s.prisms.size(), colliders + Rules::VEINS.size());
}

TEST(NavigationRegion, RoutesAreEmptyUntilAMeshArrives) {
  NavigationRegion region(NavigationRegion::Bake::NEVER);
  EXPECT_TRUE(region.route({0, 0, 0}, {5, 0, 5}).empty());
  // A patch of the valley's own ground around the centre with a pillar in the way.
  nav::Source s;
  for (int x = -15; x < 15; ++x) {
    for (int z = -15; z < 15; ++z) {
      s.add_triangle(Terrain::on_ground(x, z), Terrain::on_ground(x + 1, z),
                     Terrain::on_ground(x + 1, z + 1));
      s.add_triangle(Terrain::on_ground(x, z), Terrain::on_ground(x + 1, z + 1),
                     Terrain::on_ground(x, z + 1));
    }
  }
  s.prisms.push_back(NavigationRegion::obstruction(Terrain::on_ground(0, 0), 2.0));
  nav::BakeResult r = nav::bake(s, NavigationRegion::settings());
  ASSERT_TRUE(r.mesh) << r.error;
  region.use_mesh(r.mesh);
  // Heights of the ends do not matter: both are put on the ground first.
  const auto route = region.route({-8.0f, 40.0f, 0.0f}, {8.0f, -40.0f, 0.0f});
  ASSERT_GE(route.size(), 3u);
  EXPECT_NEAR(route.front().x, -8.0f, 0.1f);
  EXPECT_NEAR(route.back().x, 8.0f, 0.1f);
  for (const glm::vec3& p : route) EXPECT_GE(std::hypot(p.x, p.z), 2.7f);
}

TEST(NavigationRegion, TheWorldBakesInTheBackgroundAndRoutesAroundItsProps) {
  SceneTree tree;
  auto& region = tree.root().make_child<NavigationRegion>();
  EXPECT_FALSE(region.baked());
  EXPECT_TRUE(region.baking());
  region.wait();
  ASSERT_TRUE(region.baked());
  // From the valley centre to the ruins domain's centre there is no route; within the valley,
  // a route around the first collider prop of the valley keeps clear of it.
  const auto across = region.route({0, 0, 0}, {400, 0, 0});
  EXPECT_TRUE(across.empty() || Rules::flat_distance(across.back(), {400, 0, 0}) > 100.0);
  for (const Layout::Prop& p : Layout::props()) {
    const double r = Layout::collider_radius(p.kind, p.size);
    if (r <= 0.0 || p.position.x > 100.0f || std::hypot(p.position.x, p.position.z) > 90.0f) {
      continue;
    }
    const glm::vec3 from = p.position + glm::vec3(-float(r) - 4.0f, 0.0f, 0.0f);
    const glm::vec3 to = p.position + glm::vec3(float(r) + 4.0f, 0.0f, 0.0f);
    const auto route = region.route(from, to);
    ASSERT_GE(route.size(), 2u) << p.kind;
    for (size_t i = 1; i < route.size(); ++i) {
      for (int k = 0; k <= 50; ++k) {
        const glm::vec3 q = route[i - 1] + (route[i] - route[i - 1]) * (float(k) / 50.0f);
        EXPECT_GE(Rules::flat_distance(q, p.position), r + 0.5) << p.kind;
      }
    }
    break;
  }
}

}  // namespace
}  // namespace zerav
