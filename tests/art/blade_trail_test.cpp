// The weapon trail: samples taken from a weapon in the world, aged and dropped by their life,
// gated, and the ribbon built through them (pairs, ends, colours, fades).
#include "art/blade_trail.hpp"

#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

using namespace zerav;

namespace {

class Trail : public ::testing::Test {
 protected:
  void SetUp() override {
    body = &tree.root().make_child<Node3D>("Cuerpo");
    weapon = &body->make_child<Node3D>("Arma");
    trail = &body->make_child<BladeTrail>();
    trail->weapon = weapon;
  }
  // Frames of exact binary lengths, so ages compare exactly with the life.
  void frames(int n, double dt = 0.125) {
    for (int i = 0; i < n; ++i) trail->advance(dt);
  }
  SceneTree tree;
  Node3D* body = nullptr;
  Node3D* weapon = nullptr;
  BladeTrail* trail = nullptr;
};

TEST_F(Trail, RibbonRunsThroughTheSamplesOldestToNewest) {
  trail->active = true;
  trail->tone = {0.2f, 0.4f, 0.6f};
  trail->glow = 1.5f;
  trail->life = 1.0;
  frames(1);
  EXPECT_EQ(trail->samples().size(), 1u);
  EXPECT_EQ(trail->vertex_pairs(), 0u) << "one sample draws nothing";
  weapon->set_position({1.0f, 0.0f, 0.0f});
  frames(1);
  ASSERT_EQ(trail->vertex_pairs(), 9u) << "one interval: eight steps and its end";
  weapon->set_position({2.0f, 0.5f, 0.0f});
  frames(1);
  ASSERT_EQ(trail->vertex_pairs(), 17u);
  const render::Surface& s = trail->mesh->surfaces.at(0);
  EXPECT_EQ(s.primitive, render::PrimitiveType::TRIANGLE_STRIP);
  ASSERT_EQ(s.colors.size(), s.positions.size());
  // The ends are the oldest and the newest sample, inner point first.
  const auto& oldest = trail->samples().front();
  const auto& newest = trail->samples().back();
  EXPECT_LT(glm::distance(s.positions[0], oldest.start), 1e-5f);
  EXPECT_LT(glm::distance(s.positions[1], oldest.end), 1e-5f);
  EXPECT_LT(glm::distance(s.positions[32], newest.start), 1e-5f);
  EXPECT_LT(glm::distance(s.positions[33], newest.end), 1e-5f);
  EXPECT_LT(glm::distance(newest.end, glm::vec3(2.0f, 0.5f, 1.0f)), 1e-5f);
  // Halfway through an interval the curve passes between its two samples.
  EXPECT_GT(s.positions[8].x, 0.0f);
  EXPECT_LT(s.positions[8].x, 1.0f);
  for (size_t i = 0; i < s.colors.size(); i += 2) {
    EXPECT_EQ(s.colors[i], glm::vec4(0.2f, 0.4f, 0.6f, 0.0f)) << "clear inner edge";
    EXPECT_NEAR(s.colors[i + 1].b, 0.9f, 1e-6f) << "outer edge: tone times glow";
  }
  // Fades by age: the oldest sample is 0.25 s old of a 1 s life, the newest new.
  EXPECT_NEAR(s.colors[1].a, 0.75f * 0.75f * 0.5f, 1e-6f);
  EXPECT_NEAR(s.colors[17].a, 0.875f * 0.875f * 0.5f, 1e-6f);
  EXPECT_NEAR(s.colors[33].a, 0.5f, 1e-6f);
}

TEST_F(Trail, SamplesLiveExactlyTheirLife) {
  trail->life = 0.25;
  trail->active = true;
  frames(1);
  trail->active = false;
  frames(2);
  ASSERT_EQ(trail->samples().size(), 1u) << "aged exactly its life: kept";
  EXPECT_EQ(trail->samples().front().age, 0.25);
  frames(1);
  EXPECT_TRUE(trail->samples().empty()) << "older than its life: dropped";

  // A shorter life drops the older samples on the next frame and fades by the new life.
  trail->life = 1.0;
  trail->active = true;
  for (float x : {0.0f, 1.0f, 2.0f}) {
    weapon->set_position({x, 0.0f, 0.0f});
    frames(1, 0.25);
  }
  ASSERT_EQ(trail->samples().size(), 3u);  // ages 0.5, 0.25, 0
  trail->active = false;
  trail->life = 0.3;
  frames(1, 0.0);
  ASSERT_EQ(trail->samples().size(), 2u);
  EXPECT_EQ(trail->vertex_pairs(), 9u);
  const double fade = 1.0 - 0.25 / 0.3;
  EXPECT_NEAR(trail->mesh->surfaces[0].colors[1].a, fade * fade * 0.5, 1e-5);
}

TEST_F(Trail, HiddenWeaponsAddNoSamples) {
  trail->active = true;
  weapon->hide();
  frames(3);
  EXPECT_TRUE(trail->samples().empty());
  weapon->show();
  body->hide();  // a hidden holder hides the weapon too
  frames(3);
  EXPECT_TRUE(trail->samples().empty());
  body->show();
  frames(1);
  EXPECT_EQ(trail->samples().size(), 1u);
  trail->weapon = nullptr;
  frames(1);
  EXPECT_EQ(trail->samples().size(), 1u) << "no weapon: nothing sampled";
}

// The stretch is measured in metres whatever the weapon's scale, and the node itself stays in
// world space while the body carrying it moves.
TEST_F(Trail, PointsLieFromAndToMetresAlongTheWeaponInTheWorld) {
  body->set_position({3.0f, 1.0f, -2.0f});
  weapon->set_position({0.0f, 0.5f, 0.0f});
  weapon->set_rotation({0.0f, glm::half_pi<float>(), 0.0f});
  weapon->set_scale(glm::vec3(2.0f));
  trail->from = 0.25f;
  trail->to = 1.5f;
  trail->active = true;
  frames(1);
  ASSERT_EQ(trail->samples().size(), 1u);
  const glm::vec3 origin(3.0f, 1.5f, -2.0f);
  const glm::vec3 along = glm::vec3(weapon->global_transform()[2]) / 2.0f;
  EXPECT_LT(glm::distance(trail->samples()[0].start, origin + along * 0.25f), 1e-5f);
  EXPECT_LT(glm::distance(trail->samples()[0].end, origin + along * 1.5f), 1e-5f);
  EXPECT_EQ(trail->global_transform(), glm::mat4(1.0f));
}

TEST_F(Trail, GateDecidesAndClears) {
  int says = 1;
  trail->gate = [&] { return says; };
  trail->life = 0.25;
  frames(2);
  EXPECT_TRUE(trail->active);
  EXPECT_EQ(trail->samples().size(), 2u);
  says = 0;
  frames(1);
  EXPECT_FALSE(trail->active);
  EXPECT_EQ(trail->samples().size(), 2u) << "off: the samples age on";
  frames(2);
  EXPECT_TRUE(trail->samples().empty()) << "and age out";
  says = 1;
  frames(2);
  says = -1;
  frames(1);
  EXPECT_TRUE(trail->samples().empty()) << "-1 clears at once";
  EXPECT_EQ(trail->vertex_pairs(), 0u);
}

TEST_F(Trail, DrawsUnshadedAdditiveBothFacesInVertexColours) {
  const auto* m = dynamic_cast<const render::StandardMaterial*>(trail->material_override.get());
  ASSERT_TRUE(m) << "set up on entering the tree";
  EXPECT_TRUE(m->state.unshaded);
  EXPECT_EQ(m->state.blend, render::BlendMode::ADD);
  EXPECT_EQ(m->state.cull, render::CullMode::DISABLED);
  EXPECT_TRUE(m->vertex_color_use_as_albedo);
  EXPECT_FALSE(trail->cast_shadow);
  // A life of zero or less keeps nothing rather than dividing by it.
  trail->active = true;
  trail->life = 0.0;
  frames(2);
  EXPECT_TRUE(trail->samples().empty());
}

}  // namespace
