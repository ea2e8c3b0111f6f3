// Ground warning marks: the fill over time, the fan, ring and strip layouts the shader reads,
// meshes shared by size and the bounded cache of server-chosen sizes, the two shared materials,
// and a cone that turns with what it follows until its lock (or until that is gone).
#include "art/boss_fx.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using namespace zerav;

namespace {

struct Stage {
  SceneTree tree;
  // Bound to a node that the tree owns, so the tree has to be declared, and thus built, first.
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  void run(double seconds) {
    // Rounding keeps a product that falls just under a whole number from losing a frame: 0.5 s
    // gives 30 steps.
    for (int i = 0; i < int(std::lround(seconds * 60.0)); ++i) tree.step(1.0 / 60.0);
  }
  float progress(const render::MeshInstance3D& m) const {
    return std::get<float>(*m.instance_shader_parameter("progress"));
  }
};

TEST(BossFx, FillRunsOverTheWarningTimeAndAZeroTimeStillShows) {
  struct Case {
    double t, seconds, want;
  };
  // The 0.4 fits a floor of 0.05 s under the warning time, as 0.02 / 0.05 = 0.4, which also spares
  // a division by zero. Results are held between 0 and 1: -0.2 s gives 0, and 5.0 s of 2.0 gives
  // 1.
  for (const Case c : {Case{0.3, 0.6, 0.5}, Case{1.0, 0.0, 1.0}, Case{-0.2, 1.0, 0.0},
                       Case{0.02, 0.0, 0.4}, Case{5.0, 2.0, 1.0}}) {
    EXPECT_DOUBLE_EQ(BossFx::progress_at(c.t, c.seconds), c.want) << c.t << " of " << c.seconds;
  }
}

TEST(BossFx, ConeFanRunsFromTheApexAcrossTheOpening) {
  const double half = 35.0 * std::numbers::pi / 180.0;
  const auto mesh = BossFx::cone_mesh(3.0, half);
  ASSERT_EQ(mesh->surfaces.size(), 1u);
  const render::Surface& s = mesh->surfaces[0];
  ASSERT_EQ(s.positions.size(), size_t(BossFx::STEPS) * 6);
  float min_u = 1, max_u = 0;
  for (size_t i = 0; i < s.positions.size(); ++i) {
    const float r = glm::length(s.positions[i]);
    EXPECT_NEAR(s.uvs[i].y, r / 3.0f, 1e-5f) << "v is 0 at the apex and 1 on the rim";
    EXPECT_FLOAT_EQ(s.positions[i].y, 0.0f);
    min_u = std::min(min_u, s.uvs[i].x);
    max_u = std::max(max_u, s.uvs[i].x);
    // Close to the apex the direction means little, and at the apex itself atan2 gets 0 and 0, so
    // u is checked further out. The angle is 0 on +z: u is 0 at -35 degrees, 0.5 straight ahead
    // and 1 at +35.
    if (r > 1.0f) {
      const double a = std::atan2(s.positions[i].x, s.positions[i].z);
      EXPECT_NEAR(s.uvs[i].x, (a + half) / (2 * half), 1e-4) << "u runs across the opening";
    }
  }
  EXPECT_FLOAT_EQ(min_u, 0.0f);
  EXPECT_FLOAT_EQ(max_u, 1.0f);
}

TEST(BossFx, DonutRunsFromTheOuterRimInAndWithNoInnerIsAFullDisc) {
  const render::Surface& s = BossFx::donut_mesh(0.0, 5.0)->surfaces[0];
  ASSERT_EQ(s.positions.size(), size_t(BossFx::STEPS) * 6);
  bool centre = false;
  for (size_t i = 0; i < s.positions.size(); ++i) {
    const float r = glm::length(s.positions[i]);
    // v runs the opposite way to the cone's: 0 on the outer rim, and a vertex at 2.5 of 5 would
    // have 0.5.
    EXPECT_NEAR(s.uvs[i].y, 1.0f - r / 5.0f, 1e-5f);
    if (r < 1e-5f) centre = s.uvs[i].y == 1.0f;
  }
  EXPECT_TRUE(centre) << "v is 1 at the centre";
  // A full turn that starts and ends at -z.
  EXPECT_NEAR(s.positions[0].z, -5.0f, 1e-4f);
  EXPECT_NEAR(s.positions[0].x, 0.0f, 1e-4f);
  const render::Surface& ring = BossFx::donut_mesh(4.0, 10.0)->surfaces[0];
  for (const glm::vec3& p : ring.positions) {
    EXPECT_GE(glm::length(p), 4.0f - 1e-4f);
    EXPECT_LE(glm::length(p), 10.0f + 1e-4f);
  }
}

TEST(BossFx, LineIsAStripAlongZFromThePoint) {
  const render::Surface& s = BossFx::line_mesh(16.0, 3.0)->surfaces[0];
  ASSERT_EQ(s.positions.size(), 6u);
  for (size_t i = 0; i < s.positions.size(); ++i) {
    const glm::vec3 p = s.positions[i];
    EXPECT_NEAR(s.uvs[i].x, (p.x + 1.5f) / 3.0f, 1e-5f) << "u 0 on -x, 1 on +x";
    EXPECT_NEAR(s.uvs[i].y, p.z / 16.0f, 1e-5f) << "v 0 at the point, 1 at the far end";
    // Exact comparison is possible because 1.5 and 16 have exact binary forms; six vertices on the
    // four corners make two triangles.
    EXPECT_TRUE(std::abs(p.x) == 1.5f && (p.z == 0.0f || p.z == 16.0f));
  }
}

TEST(BossFx, EqualSizesShareAMeshAndTheCacheStaysBoundedOverManySizes) {
  const double half = std::numbers::pi / 4;
  // Radii 3 mm apart share a mesh while radii 10 cm apart do not, so nearly equal sizes need not
  // each take a cache entry.
  EXPECT_EQ(BossFx::cone_mesh(3.001, half), BossFx::cone_mesh(3.004, half));
  EXPECT_NE(BossFx::cone_mesh(3.0, half), BossFx::cone_mesh(3.1, half));
  // Held here and asked for again on every tenth turn, so it must survive while hundreds of donut
  // meshes pass through the cache.
  const auto kept = BossFx::line_mesh(12.0, 3.0);
  // A long session: every strike of a new size asks for a new mesh.
  for (int i = 0; i < 500; ++i) {
    (void)BossFx::donut_mesh(1.0 + i * 0.01, 20.0);
    if (i % 10 == 0) {
      EXPECT_EQ(BossFx::line_mesh(12.0, 3.0), kept) << "in use, kept";
    }
    EXPECT_LE(BossFx::mesh_count(), BossFx::MESH_CACHE);
  }
  // Full at the end, which shows that the loop did press against the bound and the check inside it
  // was not met by a cache that stayed small.
  EXPECT_EQ(BossFx::mesh_count(), BossFx::MESH_CACHE);
}

TEST(BossFx, MarksShareTwoMaterialsAndCarryTheirOwnStrengthAndFill) {
  Stage s;
  auto& a = BossFx::cone(s.world, {1, 0, 2}, 0.5, 3.0, 70.0, 1.0, {}, 0.0, 0.45);
  auto& b = BossFx::line(s.world, {0, 0, 0}, 0.0, 10.0, 3.0, 1.0);
  auto& ring = BossFx::donut(s.world, {0, 0, 0}, 1.0, 2.5, 1.0);
  EXPECT_EQ(a.material_override, b.material_override);
  EXPECT_NE(a.material_override, ring.material_override);
  EXPECT_FLOAT_EQ(a.position().y, BossFx::LIFT);
  EXPECT_FLOAT_EQ(a.rotation().y, 0.5f);
  EXPECT_FALSE(a.cast_shadow);
  EXPECT_FLOAT_EQ(std::get<float>(*a.instance_shader_parameter("strength")), 0.45f);
  EXPECT_FLOAT_EQ(std::get<float>(*b.instance_shader_parameter("strength")), 1.0f);
  if (auto* m = dynamic_cast<render::ShaderMaterial*>(ring.material_override.get())) {
    EXPECT_TRUE(std::get<bool>(*m->get_shader_parameter("closed")));
  }
  // Halfway through a 1.0 s warning; the tolerance of 0.05 is three frames.
  s.run(0.5);
  EXPECT_NEAR(s.progress(a), 0.5f, 0.05f);
  // 1.1 s in total takes the three marks past their 1.0 s end, so a, b and ring must not be read
  // from here on; the count goes by node name instead.
  s.run(0.6);
  int left = 0;
  s.world.for_each_descendant([&](const Node& n) { left += n.name() == "Aviso"; });
  EXPECT_EQ(left, 0) << "every mark frees itself at its end";
}

TEST(BossFx, ConeTurnsWithItsFollowUntilTheLockThenHolds) {
  Stage s;
  // The callbacks capture these by reference, so they have to outlive the marks that call them.
  double facing = 0.0;
  bool gone = false;
  auto follow = [&]() -> std::optional<double> { return facing; };
  auto until_gone = [&]() -> std::optional<double> {
    if (gone) return std::nullopt;
    return facing;
  };
  WeakRef<render::MeshInstance3D> locked(
      BossFx::cone(s.world, {0, 0, 0}, 0.0, 3.0, 80.0, 1.2, follow, 0.4));
  WeakRef<render::MeshInstance3D> lost(
      BossFx::cone(s.world, {0, 0, 0}, 0.0, 3.0, 80.0, 1.2, until_gone, 0.0));
  for (int i = 0; i < 66; ++i) {  // 1.1 s, the facing turning all along
    facing += 0.01;
    // The count starts at 0, so 36 steps have run before this one and the callback last gave 36 *
    // 0.01 = 0.36.
    if (i == 36) gone = true;  // the followed body is freed halfway
    s.tree.step(1.0 / 60.0);
    if (!gone) {
      EXPECT_NEAR(lost.get()->rotation().y, facing, 0.02);
    }
  }
  // Locked 0.4 s before the end: it holds the facing of 0.8 s in (about 0.47), not the last
  // (0.72); the other kept the facing it had when its body went (about 0.36).
  ASSERT_TRUE(locked.valid());
  // The lock falls at 1.2 - 0.4 = 0.8 s, about 48 steps of 0.01; a cone still turning would read
  // about 0.66 after the 66 steps.
  EXPECT_NEAR(locked.get()->rotation().y, 0.47, 0.025) << "turned until the lock, then held";
  EXPECT_NEAR(lost.get()->rotation().y, 0.36, 0.025) << "kept its last yaw when the body went";
  // Six more steps bring the total to 72, or 1.2 s, when both marks reach their end and free
  // themselves.
  s.run(0.1);
  EXPECT_FALSE(locked.valid());
  EXPECT_FALSE(lost.valid());
}

}  // namespace
