// A weapon trail drawn offscreen: a blade swung through a half turn leaves a glowing band,
// bright along the tip edge and clear along the grip edge, fading toward its oldest end. The
// frame stays for a look with ZERAV_KEEP_FRAMES set.
#include "art/blade_trail.hpp"
#include "art/kit.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

constexpr double DT = 1.0 / 60.0;

float brightness(const Image& img, const Camera3D& cam, const glm::vec3& at, glm::ivec2 size) {
  const glm::vec2 p = cam.unproject_position(at, glm::vec2(size));
  const glm::vec4 c = img.color(int(p.x), int(p.y));
  return (c.r + c.g + c.b) / 3.0f;
}

TEST_F(GlRender, ASwungBladeLeavesABandBrightAtTheTip) {
  const glm::ivec2 size{480, 360};
  viewport_->environment.background_color = {0.05f, 0.06f, 0.1f};
  auto& cam = add_camera({0.0f, 4.2f, 1.2f}, {0.0f, 1.0f, 0.2f});
  cam.fov = 50.0f;
  auto& pivot = world_->root().make_child<Node3D>("Hombro");
  pivot.set_position({0.0f, 1.0f, 0.0f});
  auto& blade = pivot.make_child<Node3D>("Arma");
  Kit::part(blade, Kit::box({0.04f, 0.01f, 1.1f}), Kit::material("dfe6f5"), {0, 0, 0.55f});
  auto& trail = world_->root().make_child<BladeTrail>();
  trail.weapon = &blade;
  trail.from = 0.15f;
  trail.to = 1.05f;
  trail.tone = glm::vec3(Kit::color("ffcc66"));
  trail.glow = 1.3f;
  trail.active = true;
  // A quarter second from right to left in front of the shoulder.
  const int frames = 15;
  for (int f = 0; f <= frames; ++f) {
    const float a = -1.4f + 2.8f * float(f) / float(frames);
    pivot.set_rotation({0.0f, a, 0.0f});
    world_->step(DT);
  }
  EXPECT_EQ(trail.vertex_pairs(), size_t(frames) * BladeTrail::STEPS + 1);
  RenderTarget target;
  target.ensure(size);
  viewport_->set_size(size);
  Frame frame = viewport_->build_frame();
  app_->renderer()->draw(frame, size, target.fbo());
  const Image img = app_->renderer()->read_frame();
  ASSERT_TRUE(save_png(img, file("estela.png")));
  // Across the band straight ahead (the swing's middle, about 0.13 s old): bright toward the
  // tip, nearly the backdrop at the grip edge.
  const glm::vec3 centre(0.0f, 1.0f, 0.0f), ahead(0.0f, 0.0f, 1.0f);
  const float tip = brightness(img, cam, centre + ahead * 1.0f, size);
  const float grip = brightness(img, cam, centre + ahead * 0.2f, size);
  const float back = brightness(img, cam, centre + glm::vec3(0.0f, 0.0f, -0.6f), size);
  EXPECT_GT(tip, back + 0.15f);
  EXPECT_LT(grip, back + 0.06f);
  EXPECT_GT(tip, grip + 0.12f);
  // The oldest end has faded below the middle; the newest is the brightest.
  const auto at_angle = [&](float a) {
    return brightness(img, cam, centre + glm::vec3(std::sin(a), 0.0f, std::cos(a)) * 1.0f, size);
  };
  EXPECT_LT(at_angle(-1.25f), tip);
  EXPECT_GT(at_angle(1.3f), tip);
}

}  // namespace
