// The target ring and the dissolve drawn offscreen: a common and an elite target ringed on the
// ground, and a body half burnt away beside them. The frames stay for a look with
// ZERAV_KEEP_FRAMES set.
#include "art/dissolve.hpp"
#include "art/kit.hpp"
#include "art/target_outline.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

const glm::ivec2 SIZE{480, 270};

class GlTargetFx : public GlRender {
 protected:
  Node3D* world_node = nullptr;
  Camera3D* cam = nullptr;

  void stage() {
    viewport_ = std::make_unique<Viewport>(world_->root(), SIZE);
    viewport_->environment.background_color = {0.1f, 0.12f, 0.16f};
    viewport_->environment.ambient_color = {0.4f, 0.4f, 0.45f};
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.4f, -1.0f, -0.6f});
    world_node = &world_->root().make_child<Node3D>("Mundo");
    auto& ground =
        world_node->make_child<MeshInstance3D>("Suelo", mesh_of(plane_surface({30.0f, 30.0f})));
    ground.material_override = Kit::material("4a5a3a");
    cam = &add_camera({0.0f, 4.0f, 6.0f}, {0.0f, 0.4f, 0.0f});
    cam->fov = 50.0f;
  }
  // A view carrying a blocky creature body.
  Node3D& creature(glm::vec3 at, std::string_view fur) {
    auto& view = world_node->make_child<Node3D>("Vista");
    view.set_position(at);
    auto& body = view.make_child<Node3D>("Cuerpo");
    auto mat = Kit::material(fur);
    Kit::part(body, Kit::box({0.5f, 0.45f, 1.1f}), mat, {0.0f, 0.62f, 0.0f});
    Kit::part(body, Kit::box({0.36f, 0.34f, 0.42f}), mat, {0.0f, 0.82f, 0.62f});
    for (float x : {-0.17f, 0.17f})
      for (float z : {-0.4f, 0.4f})
        Kit::part(body, Kit::box({0.1f, 0.42f, 0.1f}), mat, {x, 0.21f, z});
    return body;
  }
  Image frame() { return draw_offscreen(SIZE); }
  glm::vec4 at(const Image& img, const glm::vec3& p) const {
    const glm::vec2 s = cam->unproject_position(p, glm::vec2(SIZE));
    return img.color(int(s.x), int(s.y));
  }
};

TEST_F(GlTargetFx, RingsUnderTargetsAndABodyBurningAway) {
  stage();
  Node3D& wolf = creature({-2.2f, 0.0f, 0.0f}, "6b6f7a");
  Node3D& golem = creature({0.6f, 0.0f, 0.0f}, "8a8070");
  golem.set_scale(glm::vec3(1.4f));
  Node3D& dying = creature({3.0f, 0.0f, -1.0f}, "6b6f7a");
  const Image calm = frame();

  Outline::mark(wolf, false);
  Outline::mark(golem, true);
  Node3D* copy = Dissolve::play(world_node, dying);
  ASSERT_NE(copy, nullptr);
  dying.hide();                                           // as the monster view does
  for (int i = 0; i < 33; ++i) world_->step(1.0 / 60.0);  // half way through the burn
  const Image lit = frame();
  ASSERT_TRUE(save_png(lit, file("objetivo_y_disolucion.png")));

  // The band at 0.82 of the ring's radius: red for the common one, gold for the elite.
  const glm::vec4 red = at(lit, wolf.parent_node3d()->position() + glm::vec3(0, 0.04f, 0.9f));
  EXPECT_GT(red.r, at(calm, wolf.parent_node3d()->position() + glm::vec3(0, 0.04f, 0.9f)).r + 0.3f);
  EXPECT_GT(red.r, red.g + 0.2f);
  const glm::vec3 gold_at = golem.parent_node3d()->position() + glm::vec3(0, 0.04f, 0.82f * 1.65f);
  const glm::vec4 gold = at(lit, gold_at);
  EXPECT_GT(gold.g, at(calm, gold_at).g + 0.2f);
  EXPECT_GT(gold.g, gold.b + 0.2f);

  // Half burnt: some of the body's pixels show what is behind it, some still show the body.
  int body = 0, gone = 0;
  const glm::vec3 centre = dying.parent_node3d()->position();
  for (float x = -0.2f; x <= 0.2f; x += 0.05f)
    for (float y = 0.45f; y <= 0.8f; y += 0.05f) {
      const glm::vec3 p = centre + glm::vec3(x, y, 0.0f);
      const glm::vec4 before = at(calm, p), now = at(lit, p);
      (glm::distance(glm::vec3(before), glm::vec3(now)) < 0.04f ? body : gone)++;
    }
  EXPECT_GT(body, 3);
  EXPECT_GT(gone, 3);
}

}  // namespace
