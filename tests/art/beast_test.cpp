// Creature bodies without model files: the procedural body each family and look falls to, the
// joints in swing order, the walk cycle paced by measured speed and world scale, snaps that keep
// the speed, the lunge, and fitting a model to a height.
#include "art/beast.hpp"

#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;

namespace {

constexpr double DT = 1.0 / 60.0;

Beast& add(SceneTree& tree, const std::string& kind, const std::string& look) {
  auto b = std::make_unique<Beast>();
  b->kind = kind;
  b->look = look;
  return tree.root().add_child(std::move(b));
}

size_t meshes(const Node& n) {
  size_t count = dynamic_cast<const render::MeshInstance3D*>(&n) ? 1 : 0;
  for (const Node& c : n.children()) count += meshes(c);
  return count;
}

// The body's parts: those merged into its figure and those left as views of their own.
size_t parts(Beast& b) {
  const size_t views = meshes(b.body_node());
  return b.figure() ? views - 1 + b.figure()->part_count() : views;
}

TEST(Beast, EachFamilyAndLookFallsToItsProceduralBody) {
  struct Case {
    std::string kind, look, body;
    size_t parts, joints;
  };
  const std::vector<Case> cases = {
      {"wolf", "wolf", "wolf", 12, 4},    {"wolf", "tengu", "wolf", 12, 4},
      {"wolf", "bandit", "bandit", 8, 2}, {"wolf", "spirit", "spirit", 6, 0},
      {"wolf", "wisp", "spirit", 6, 0},   {"golem", "treant", "treant", 13, 2},
      {"golem", "tengu", "golem", 11, 2}, {"golem", "nadie", "golem", 11, 2},
      {"wolf", "nadie", "wolf", 12, 4},
  };
  SceneTree tree;
  for (const Case& c : cases) {
    Beast& b = add(tree, c.kind, c.look);
    EXPECT_EQ(b.choice().procedural, c.body) << c.kind << " " << c.look;
    EXPECT_EQ(parts(b), c.parts) << c.look;
    EXPECT_EQ(b.joints().size(), c.joints) << c.look;
    b.free();
  }
}

// A procedural body draws as one skinned mesh: its full level holds every part's triangles, its
// far level (from the same distance on) each part's own far level, bodies of one look share the
// mesh, and it casts its shadow as the parts did. Parts that cannot merge stay views.
TEST(Beast, AMergedBodyKeepsItsPartsLevelsAndShadows) {
  SceneTree tree;
  for (const std::string look : {"wolf", "bandit", "spirit", "treant", "golem"}) {
    const std::string kind = look == "treant" || look == "golem" ? "golem" : "wolf";
    auto loose = std::make_unique<Beast>();
    loose->kind = kind;
    loose->look = look;
    loose->merged = false;
    Beast& apart = tree.root().add_child(std::move(loose));
    EXPECT_EQ(apart.figure(), nullptr);
    size_t full = 0, far = 0, left = 0;
    apart.body_node().for_each_descendant([&](Node& n) {
      const auto* mi = dynamic_cast<const render::MeshInstance3D*>(&n);
      if (!mi) return;
      if (!FigureMesh::mergeable(*mi, true)) {
        ++left;
        return;
      }
      full += mi->mesh->triangle_count();
      far += mi->mesh_for_distance(Beast::FAR_DISTANCE, 1.0f)->triangle_count();
    });
    Beast& one = add(tree, kind, look);
    Beast& two = add(tree, kind, look);
    const FigureMesh* figure = one.figure();
    ASSERT_NE(figure, nullptr) << look;
    EXPECT_EQ(meshes(one.body_node()), left + 1) << look;
    EXPECT_EQ(figure->mesh->triangle_count(), full) << look;
    ASSERT_LT(far, full) << look;
    ASSERT_EQ(figure->mesh->lods.size(), 1u) << look;
    EXPECT_EQ(figure->mesh->lods[0].distance, Beast::FAR_DISTANCE) << look;
    EXPECT_EQ(figure->mesh->lods[0].mesh->triangle_count(), far) << look;
    EXPECT_EQ(figure->mesh_for_distance(Beast::FAR_DISTANCE - 0.5f, 1.0f), figure->mesh.get());
    EXPECT_EQ(two.figure()->mesh, figure->mesh) << look;
    EXPECT_EQ(figure->shadow_range_end, 0.0f);
    EXPECT_FALSE(figure->coarse_shadow);
    for (Beast* b : {&apart, &one, &two}) b->free();
  }
}

TEST(Beast, WolfLegsSwingInPairsWhileMoving) {
  SceneTree tree;
  Beast& b = add(tree, "wolf", "wolf");
  // Joints: (-1, back), (-1, front), (+1, back), (+1, front).
  EXPECT_LT(b.joints()[0]->position().x, 0.0f);
  EXPECT_LT(b.joints()[0]->position().z, 0.0f);
  EXPECT_GT(b.joints()[1]->position().z, 0.0f);
  EXPECT_GT(b.joints()[2]->position().x, 0.0f);
  b.moving = true;
  for (int i = 0; i < 20; ++i) {
    b.set_position(b.position() + glm::vec3(0.0f, 0.0f, 0.05f));
    b.step(DT);
  }
  const float a0 = b.joints()[0]->rotation().x, a1 = b.joints()[1]->rotation().x;
  EXPECT_NEAR(a0, b.joints()[2]->rotation().x, 1e-5);
  EXPECT_NEAR(a0, -a1, 1e-5);
  b.moving = false;
  b.step(DT);
  EXPECT_FLOAT_EQ(b.joints()[0]->rotation().x, 0.0f);
}

TEST(Beast, WalkCycleFollowsSpeedScaleAndIgnoresSnaps) {
  SceneTree tree;
  Beast& small = add(tree, "wolf", "wolf");
  Beast& big = add(tree, "wolf", "wolf");
  big.set_scale(glm::vec3(2.0f));
  small.moving = big.moving = true;
  for (Beast* b : {&small, &big}) {
    for (int i = 0; i < 120; ++i) {
      b->set_position(b->position() + glm::vec3(0.05f, 0.0f, 0.0f));  // 3 m/s
      b->step(DT);
    }
  }
  EXPECT_NEAR(small.ground_speed(), 3.0, 0.05);
  // Twice the size: half the cycle per metre.
  EXPECT_NEAR(big.clock() / small.clock(), 0.5, 0.05);
  const double before = small.ground_speed();
  small.set_position(small.position() + glm::vec3(2.0f, 0.0f, 0.0f));
  small.step(DT);
  EXPECT_DOUBLE_EQ(small.ground_speed(), before) << "a snap keeps the speed";
}

TEST(Beast, LungeDrawsBackThenSurgesAndTipsTheHead) {
  SceneTree tree;
  Beast& b = add(tree, "wolf", "wolf");
  b.lunge(0.45);
  for (int i = 0; i < 10; ++i) b.step(DT);
  EXPECT_LT(b.body_node().position().z, 0.0f) << "drawing back";
  for (int i = 0; i < 17; ++i) b.step(DT);
  EXPECT_GT(b.body_node().position().z, 0.3f) << "the blow";
  EXPECT_GT(b.body_node().rotation().x, 0.0f) << "the head dips";
  for (int i = 0; i < 60; ++i) b.step(DT);
  EXPECT_FLOAT_EQ(b.body_node().position().z, 0.0f);
  EXPECT_FALSE(b.die_in(nullptr));
  EXPECT_DOUBLE_EQ(Beast::recovery_scale(1.4, 1.0), 2.0);
  EXPECT_DOUBLE_EQ(Beast::recovery_scale(0.0, 1.0), 1.0);
}

TEST(Beast, FittingStandsAModelAtAHeightOnItsFootprint) {
  Node3D model("Modelo");
  Kit::part(model, Kit::box({2.0, 4.0, 2.0}), Kit::material("ffffff"), {3.0f, 5.0f, 0.0f});
  // A weapon inside a boss model does not count.
  auto& weapon = Kit::part(model, Kit::box({1.0, 20.0, 1.0}), Kit::material("ffffff"));
  weapon.set_name("ArmaEspada");
  ASSERT_TRUE(Beast::fit(model, 2.0));
  EXPECT_FLOAT_EQ(model.scale().y, 0.5f);
  EXPECT_NEAR(model.position().x, -1.5f, 1e-5);
  EXPECT_NEAR(model.position().y, -1.5f, 1e-5);  // its lowest point (y 3) at the origin
  Node3D empty("Vacio");
  EXPECT_FALSE(Beast::fit(empty, 2.0));
  EXPECT_FLOAT_EQ(empty.scale().y, 1.0f);
}

}  // namespace
