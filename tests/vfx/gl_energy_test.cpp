// The energy shapes drawn offscreen: a rune disc on dark ground beside a column and an arc, and
// the disc gone once its strength is 0. The frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "art/effects.hpp"
#include "art/kit.hpp"
#include "tests/engine/app/gl_fixture.hpp"
#include "vfx/arc.hpp"
#include "vfx/energy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

const glm::ivec2 SIZE{480, 270};

class GlEnergy : public GlRender {
 protected:
  Node3D* world_node = nullptr;
  Camera3D* cam = nullptr;

  void stage() {
    viewport_ = std::make_unique<Viewport>(world_->root(), SIZE);
    viewport_->environment.background_color = {0.05f, 0.06f, 0.09f};
    viewport_->environment.ambient_color = {0.3f, 0.3f, 0.34f};
    world_node = &world_->root().make_child<Node3D>("Mundo");
    auto& ground =
        world_node->make_child<MeshInstance3D>("Suelo", mesh_of(plane_surface({30.0f, 30.0f})));
    ground.material_override = Kit::material("2c3428");
    cam = &add_camera({0.0f, 3.6f, 4.2f}, {0.0f, 0.3f, 0.0f});
    cam->fov = 55.0f;
  }
  Image frame() { return draw_offscreen(SIZE); }
  glm::vec4 at(const Image& img, const glm::vec3& p) const {
    const glm::vec2 s = cam->unproject_position(p, glm::vec2(SIZE));
    return img.color(int(s.x), int(s.y));
  }
};

float gain(const glm::vec4& a, const glm::vec4& b) {
  return (a.r + a.g + a.b) - (b.r + b.g + b.b);
}

TEST_F(GlEnergy, ARuneDiscGlowsInItsTintAndVanishesAtStrengthZero) {
  stage();
  const Image calm = frame();
  const glm::vec4 tone = Effects::hex("9fe4ff");
  auto& disc = Energy::rune(*world_node, {0.0f, 0.0f, 0.0f}, tone, 1.3f);
  Energy::column(*world_node, {2.6f, 0.0f, -1.0f}, Effects::hex("8a55f0"), 0.6f, 4.0f, 0.85f);
  Energy::arc(*world_node, {-2.6f, 2.6f, -1.0f}, {-2.0f, 0.0f, 0.2f}, Effects::hex("c6a2ff"));
  world_->step(1.0 / 60.0);  // the arc builds on its first frame
  const Image lit = frame();
  ASSERT_TRUE(save_png(lit, file("runa.png")));
  ASSERT_EQ(lit.width, SIZE.x);
  ASSERT_EQ(lit.height, SIZE.y);

  // The outer ring (0.93 of the radius) shows bright and blue-white; the square's corner,
  // beyond the disc, shows the ground as it was.
  const glm::vec3 ring(0.93f * 1.3f, 0.1f, 0.0f);
  const glm::vec4 c = at(lit, ring);
  EXPECT_GT(gain(c, at(calm, ring)), 0.6f);
  EXPECT_GT(c.b, c.r);
  const glm::vec3 corner(1.2f, 0.1f, 1.2f);
  EXPECT_LT(std::abs(gain(at(lit, corner), at(calm, corner))), 0.03f);
  // The column and the arc light up their own places.
  EXPECT_GT(gain(at(lit, {2.6f, 0.6f, -1.0f}), at(calm, {2.6f, 0.6f, -1.0f})), 0.2f);
  // The arc is a jagged bolt: along its way from top to bottom each row has lit, violet pixels
  // within reach of the straight line (it jags a little either side), and the same rows a
  // little to the right, between the arc and the disc, stay dark.
  const glm::vec2 top = cam->unproject_position({-2.6f, 2.6f, -1.0f}, glm::vec2(SIZE));
  const glm::vec2 bottom = cam->unproject_position({-2.0f, 0.0f, 0.2f}, glm::vec2(SIZE));
  const auto bolt_rows = [&](float shift, float share) {
    int rows = 0;
    const int first = int(std::max(0.0f, top.y)) + 2;
    const int last = first + int((bottom.y - 2.0f - float(first)) * share);
    for (int y = first; y < last; ++y) {
      const float k = (float(y) - top.y) / (bottom.y - top.y);
      const int mid = int(top.x + k * (bottom.x - top.x) + shift);
      bool lit_row = false;
      for (int x = std::max(0, mid - 25); x <= std::min(SIZE.x - 1, mid + 25) && !lit_row; ++x) {
        const glm::vec4 px = lit.color(x, y);
        lit_row = gain(px, calm.color(x, y)) > 0.3f && px.b > px.g;
      }
      rows += lit_row;
    }
    return rows;
  };
  const int span = int(bottom.y - std::max(0.0f, top.y)) - 4;
  ASSERT_GT(span, 40) << "the arc crosses a good part of the frame";
  EXPECT_GT(bolt_rows(0.0f, 1.0f), span * 9 / 10) << "lit along its way";
  EXPECT_EQ(bolt_rows(90.0f, 0.7f), 0) << "nothing lit where no arc is";

  Energy::_fade(0.0f, *Energy::material_of(disc));
  const Image faded = frame();
  ASSERT_TRUE(save_png(faded, file("runa_apagada.png")));
  EXPECT_LT(std::abs(gain(at(faded, ring), at(calm, ring))), 0.03f);
}

}  // namespace
