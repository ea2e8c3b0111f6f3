// Keeping the hero in sight: the camera-to-chest segment against a boss's box, the body meshes
// and their box, the fade's stepping toward 0.55 and back to exactly 0, the silhouette laid and
// taken away once, and the see-through stone's shared materials and focus point.
#include "art/occluder_fade.hpp"

#include "art/kit.hpp"
#include "art/see_through.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

using namespace zerav;

namespace {

render::MeshInstance3D& body_part(Node3D& parent, glm::vec3 at, bool shadow = true) {
  auto& m = Kit::part(parent, Kit::box(glm::vec3(2.0f)), Kit::material("777777"), at);
  m.cast_shadow = shadow;
  return m;
}

TEST(OccluderFade, CoversTestsTheSegmentToTheChestAgainstTheBox) {
  const auto box = render::Aabb::of({-1.0f, 0.0f, -1.0f}, {1.0f, 3.0f, 1.0f});
  struct Case {
    glm::vec3 camera, feet;
    bool covers;
  };
  const Case cases[] = {
      {{0.0f, 1.5f, -10.0f}, {0.0f, 0.0f, 10.0f}, true},    // straight through
      {{5.0f, 1.5f, -10.0f}, {5.0f, 0.0f, 10.0f}, false},   // beside it
      {{0.0f, 1.5f, -10.0f}, {0.0f, 0.0f, -4.0f}, false},   // the hero stands before it
      {{0.0f, 8.0f, -10.0f}, {0.0f, 2.5f, 10.0f}, false},   // over its top
      {{0.0f, 1.5f, 0.0f}, {0.0f, 0.0f, 10.0f}, true},      // the camera inside it
      {{0.0f, 1.1f, -10.0f}, {0.0f, 0.0f, -10.0f}, false},  // no length, outside
  };
  for (const Case& c : cases)
    EXPECT_EQ(OccluderFade::covers(c.camera, c.feet, box), c.covers)
        << c.camera.z << " " << c.feet.x << " " << c.feet.z;
  EXPECT_FALSE(OccluderFade::covers({0, 1, -10}, {0, 0, 10}, render::Aabb{}));
}

TEST(OccluderFade, BodyMeshesAreTheVisibleCastersOrAllWhenNoneCasts) {
  SceneTree tree;
  auto& boss = tree.root().make_child<Node3D>("Jefe");
  boss.set_position({10.0f, 0.0f, 0.0f});
  EXPECT_EQ(OccluderFade::box_of(boss), render::Aabb::of(glm::vec3(0.0f), glm::vec3(0.0f)));
  auto& inner = boss.make_child<Node3D>("Torso");
  auto& a = body_part(inner, {0.0f, 1.0f, 0.0f});
  auto& fx = body_part(boss, {0.0f, 5.0f, 0.0f}, false);
  auto& hidden = body_part(boss, {0.0f, 9.0f, 0.0f});
  hidden.set_visible(false);
  EXPECT_EQ(OccluderFade::body_meshes(boss), std::vector<render::MeshInstance3D*>{&a});
  const render::Aabb box = OccluderFade::box_of(boss);
  EXPECT_NEAR(box.min.x, 9.0f, 1e-5f);
  EXPECT_NEAR(box.max.y, 2.0f, 1e-5f);  // the effect above is no part of the body
  a.cast_shadow = false;
  EXPECT_EQ(OccluderFade::body_meshes(boss), (std::vector<render::MeshInstance3D*>{&a, &fx}));
}

TEST(OccluderFade, StepFadesInASixthOfASecondAndBackToExactlyZero) {
  Node3D boss("Jefe");
  auto& part = body_part(boss, {});
  const double dt = 1.0 / 120.0;
  double t = 0.0, revealed_at = -1.0;
  float fade = 0.0f;
  while (fade < OccluderFade::MAX && t < 1.0) {
    fade = OccluderFade::step(boss, true, dt);
    t += dt;
    if (revealed_at < 0.0 && fade >= OccluderFade::REVEAL_FROM) revealed_at = t;
  }
  EXPECT_NEAR(t, 1.0 / 6.0, dt + 1e-9);
  EXPECT_NEAR(revealed_at, 0.045, dt);
  EXPECT_FLOAT_EQ(part.transparency, OccluderFade::MAX);
  EXPECT_FLOAT_EQ(float(boss.metas().get_float(OccluderFade::META)), OccluderFade::MAX);
  // At rest nothing is written: a change made meanwhile stays.
  part.transparency = 0.3f;
  EXPECT_FLOAT_EQ(OccluderFade::step(boss, true, dt), OccluderFade::MAX);
  EXPECT_FLOAT_EQ(part.transparency, 0.3f);
  for (int i = 0; i < 40; ++i) fade = OccluderFade::step(boss, false, dt);
  EXPECT_EQ(fade, 0.0f);
  EXPECT_EQ(part.transparency, 0.0f);
  EXPECT_EQ(boss.metas().get_float(OccluderFade::META, -1.0), 0.0);
  // The last tiny step down to 0 is written even when smaller than the threshold.
  boss.set_meta(OccluderFade::META, 0.0005);
  part.transparency = 0.0005f;
  EXPECT_EQ(OccluderFade::step(boss, false, dt), 0.0f);
  EXPECT_EQ(part.transparency, 0.0f);
}

TEST(OccluderFade, RevealLaysTheSilhouetteOnCastersOnceAndLeavesOtherOverlays) {
  Node3D hero("Heroe");
  auto& body = body_part(hero, {});
  auto& decal = body_part(hero, {}, false);
  auto& blade = body_part(hero, {});
  const auto aura = Kit::material("ff0000", 1.0);
  blade.material_overlay = aura;
  EXPECT_TRUE(OccluderFade::reveal(hero, true));
  EXPECT_EQ(body.material_overlay, OccluderFade::silhouette());
  EXPECT_EQ(OccluderFade::silhouette()->render_state().depth_test, false);
  EXPECT_EQ(decal.material_overlay, nullptr);
  EXPECT_EQ(blade.material_overlay, aura);
  EXPECT_TRUE(hero.metas().get_bool(OccluderFade::REVEAL_META));
  // A second call with the same value touches nothing.
  body.material_overlay.reset();
  EXPECT_TRUE(OccluderFade::reveal(hero, true));
  EXPECT_EQ(body.material_overlay, nullptr);
  body.material_overlay = OccluderFade::silhouette();
  EXPECT_FALSE(OccluderFade::reveal(hero, false));
  EXPECT_EQ(body.material_overlay, nullptr);
  EXPECT_EQ(blade.material_overlay, aura);
}

TEST(SeeThrough, StoneIsSharedPerColourAndTheFocusIsTheChestOrNowhere) {
  render::globals::reset_for_tests();
  render::globals::declare(SeeThrough::FOCUS, glm::vec3(0.0f));
  const auto a = SeeThrough::stone("8b93a6");
  EXPECT_EQ(SeeThrough::stone("8b93a6"), a);
  EXPECT_NE(SeeThrough::stone("596074"), a);
  EXPECT_EQ(std::get<glm::vec3>(*a->get_shader_parameter("albedo")),
            glm::vec3(Kit::color("8b93a6")));
  EXPECT_EQ(std::get<std::shared_ptr<render::Texture>>(*a->get_shader_parameter("grain")),
            Kit::grain_normal());
  SeeThrough::focus(glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(std::get<glm::vec3>(*render::globals::get(SeeThrough::FOCUS)),
            glm::vec3(1.0f, 3.1f, 3.0f));
  SeeThrough::focus(std::nullopt);
  EXPECT_EQ(std::get<glm::vec3>(*render::globals::get(SeeThrough::FOCUS)), SeeThrough::NOWHERE);
  render::globals::reset_for_tests();
}

}  // namespace
