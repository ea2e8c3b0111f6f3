// The hero kept in sight, drawn offscreen: a faded boss in front lets the hero's silhouette
// show through it, and the see-through stone opens where it stands between the camera and the
// focus point and is whole stone when the focus is nowhere.
#include "art/occluder_fade.hpp"

#include "art/kit.hpp"
#include "art/see_through.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

using GlSeeHero = GlRender;

TEST_F(GlSeeHero, AFadedBossShowsTheHerosSilhouetteThroughIt) {
  add_camera({0.0f, 1.1f, 6.0f}, {0.0f, 1.1f, 0.0f});
  viewport_->environment.ambient_color = {0.5f, 0.5f, 0.5f};
  auto& hero = world_->root().make_child<Node3D>("Heroe");
  Kit::part(hero, Kit::sphere(0.6, 16), Kit::material("303030"), {0.0f, 1.1f, -2.0f});
  auto& boss = world_->root().make_child<Node3D>("Jefe");
  Kit::part(boss, Kit::box({3.0f, 3.0f, 0.5f}), Kit::material("a02020"), {0.0f, 1.1f, 1.5f});
  const glm::vec4 solid = draw().color(80, 60);
  for (int i = 0; i < 30; ++i) OccluderFade::step(boss, true, 1.0 / 60.0);
  OccluderFade::reveal(hero, true);
  const Image seen = draw();
  save_png(seen, file("silhouette.png"));
  const glm::vec4 through = seen.color(80, 60);
  EXPECT_GT(through.b, solid.b + 0.15f) << "the pale silhouette over the red boss";
  // Beside the hero the boss is only faded over the background.
  const glm::vec4 side = seen.color(80 + 45, 60);
  EXPECT_LT(side.g, through.g);
}

TEST_F(GlSeeHero, SeeThroughStoneOpensBetweenTheCameraAndTheFocus) {
  add_camera({0.0f, 1.1f, 8.0f}, {0.0f, 1.1f, 0.0f});
  viewport_->environment.ambient_color = {0.6f, 0.6f, 0.6f};
  auto& wall = world_->root().make_child<MeshInstance3D>("Muro", Kit::box({8.0f, 6.0f, 0.5f}));
  wall.material_override = SeeThrough::stone("8b93a6");
  SeeThrough::focus(std::nullopt);
  const Image closed = draw();
  SeeThrough::focus(glm::vec3(0.0f, 0.0f, -3.0f));
  const Image open = draw();
  save_png(open, file("stone_open.png"));
  const glm::vec4 sky = {0.1f, 0.2f, 0.6f, 1.0f};
  auto near_sky = [&](glm::vec4 c) { return glm::distance(glm::vec3(c), glm::vec3(sky)) < 0.12f; };
  EXPECT_FALSE(near_sky(closed.color(80, 60))) << "plain stone with the focus nowhere";
  int opened = 0;
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy) opened += near_sky(open.color(80 + dx, 60 + dy));
  EXPECT_GT(opened, 20) << "the stone opens in front of the player";
  EXPECT_FALSE(near_sky(open.color(44, 46))) << "far from the line the stone stays";
  SeeThrough::focus(std::nullopt);
}

}  // namespace
