// GPU skinning under the offscreen driver: the generated figure drawn mid-stride with its legs
// apart, the same frame from eight influences per vertex and from rigid (one-bone) influences,
// and a figure without bones at rest.
#include "engine/anim/model.hpp"
#include "engine/anim/player.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>

#include "tests/engine/anim/figure_fixture.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <memory>
#include <string>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

// Pixels whose colours differ by more than a rounding step between two frames of one size.
int differing_pixels(const Image& a, const Image& b) {
  int differ = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const glm::vec4 d = glm::abs(a.color(x, y) - b.color(x, y));
      if (d.r + d.g + d.b > 0.05f) ++differ;
    }
  }
  return differ;
}

class GlSkinning : public GlRender {
 protected:
  Node3D* figure = nullptr;
  Camera3D* camera = nullptr;

  void stage(anim::Model model) {
    auto node = anim::instance(model);
    ASSERT_TRUE(node);
    figure = &world_->root().add_child(std::move(node));
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.6f, -1.0f, -0.8f});
    viewport_->environment.ambient_color = {0.45f, 0.45f, 0.5f};
    viewport_->environment.background_color = {0.55f, 0.7f, 0.85f};
    // From the figure's left side: its stride opens along the screen's horizontal.
    camera = &add_camera({2.3f, 0.95f, 0.0f}, {0.0f, 0.85f, 0.0f});
  }
  void pose(const char* clip, float time) {
    auto* player = anim::first_player(*figure);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play(clip));
    player->seek(time);
  }

  static bool body(const Image& img, int x, int y) { return img.color(x, y).b < 0.6f; }
  // How wide the lowest fifth of the figure (feet and shins) spreads, in pixels.
  static int leg_span(const Image& img) {
    int top = img.height, bottom = -1;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (body(img, x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (bottom < top) return 0;
    int lo = img.width, hi = -1;
    for (int y = bottom - (bottom - top) / 5; y <= bottom; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (body(img, x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    }
    return hi - lo + 1;
  }
};

TEST_F(GlSkinning, FigureMidStrideOpensItsLegs) {
  stage(anim::testing::make_figure({.fingers = true}));
  const glm::ivec2 size{320, 240};
  const Image rest = draw_offscreen(size);
  pose("run", 0.2f);  // a quarter cycle: the legs at their widest
  const Image stride = draw_offscreen(size);
  ASSERT_TRUE(save_png(rest, file("figura_reposo.png")));
  ASSERT_TRUE(save_png(stride, file("figura_zancada.png")));
  camera->set_position({1.9f, 1.25f, 1.6f});
  camera->look_at({0.0f, 0.85f, 0.0f});
  ASSERT_TRUE(save_png(draw_offscreen(size), file("figura_tres_cuartos.png")));
  const int rest_span = leg_span(rest), stride_span = leg_span(stride);
  EXPECT_GT(rest_span, 5);
  EXPECT_GT(stride_span, rest_span * 2) << "rest " << rest_span << ", stride " << stride_span;
  // The body is drawn, not only the sky.
  EXPECT_LT(stride.average(150, 80, 20, 40).b, 0.6f);
}

TEST_F(GlSkinning, ShaderMaterialsSkinToo) {
  anim::Model m = anim::testing::make_figure();
  auto shader = Shader::from_source(R"(
uniform vec4 tint = vec4(0.9, 0.2, 0.1, 1.0);
#[fragment]
void fragment() {
  ALBEDO = tint.rgb;
}
)",
                                    "tinte");
  ASSERT_TRUE(shader && shader->error.empty());
  auto mesh = std::make_shared<Mesh>(*m.meshes[0]);
  mesh->surfaces[0].material = std::make_shared<ShaderMaterial>(shader);
  m.meshes[0] = mesh;
  stage(m);
  const Image rest = draw_offscreen({320, 240});
  pose("run", 0.2f);
  const Image stride = draw_offscreen({320, 240});
  ASSERT_TRUE(save_png(stride, file("sombreador.png")));
  EXPECT_GT(leg_span(stride), leg_span(rest) * 2);
}

TEST_F(GlSkinning, EightInfluencesDrawLikeFour) {
  anim::Model four = anim::testing::make_figure();
  anim::Model eight = four;
  // Each influence split in halves over both sets gives the same skinning.
  auto mesh = std::make_shared<Mesh>(*four.meshes[0]);
  auto& skin = *(mesh->surfaces[0].skin = std::make_shared<SurfaceSkin>(*mesh->surfaces[0].skin));
  skin.joints2 = skin.joints;
  for (auto& w : skin.weights) w *= 0.5f;
  skin.weights2 = skin.weights;
  eight.meshes[0] = mesh;
  stage(four);
  pose("run", 0.3f);
  const Image a = draw();
  figure->free();
  auto node = anim::instance(eight);
  figure = &world_->root().add_child(std::move(node));
  pose("run", 0.3f);
  const Image b = draw();
  ASSERT_TRUE(save_png(b, file("ocho_pesos.png")));
  EXPECT_LT(differing_pixels(a, b), 10);
  EXPECT_GT(leg_span(b), 0);
}

// Each vertex on its strongest joint alone: drawn through the one-bone path, and through the
// weighted path as the same joint twice at half weight, the frames agree.
TEST_F(GlSkinning, RigidInfluencesDrawLikeWeightedOnes) {
  anim::Model base = anim::testing::make_figure();
  const auto variant = [&](bool rigid) {
    anim::Model m = base;
    auto mesh = std::make_shared<Mesh>(*base.meshes[0]);
    auto& skin = *(mesh->surfaces[0].skin = std::make_shared<SurfaceSkin>(*mesh->surfaces[0].skin));
    for (size_t v = 0; v < skin.weights.size(); ++v) {
      int best = 0;
      for (int k = 1; k < 4; ++k)
        if (skin.weights[v][k] > skin.weights[v][best]) best = k;
      const uint16_t j = skin.joints[v][best];
      skin.joints[v] = glm::u16vec4(j, rigid ? 0 : j, 0, 0);
      skin.weights[v] = rigid ? glm::vec4(1, 0, 0, 0) : glm::vec4(0.5f, 0.5f, 0, 0);
    }
    EXPECT_EQ(skin.rigid(), rigid);
    m.meshes[0] = mesh;
    return m;
  };
  stage(variant(true));
  pose("run", 0.3f);
  const Image a = draw();
  figure->free();
  figure = &world_->root().add_child(anim::instance(variant(false)));
  pose("run", 0.3f);
  const Image b = draw();
  ASSERT_TRUE(save_png(a, file("rigido.png")));
  EXPECT_LT(differing_pixels(a, b), 10);
  EXPECT_GT(leg_span(a), 0);
}

// Two figures of one skinned mesh in different poses: drawn together they take one call, and
// each looks as it does drawn alone.
TEST_F(GlSkinning, FiguresOfOneMeshDrawInOneCallEachInItsOwnPose) {
  const anim::Model model = anim::testing::make_figure();
  stage(model);
  Node3D* running = figure;
  running->set_position({0.0f, 0.0f, -0.75f});
  pose("run", 0.2f);
  Node3D& resting = world_->root().add_child(anim::instance(model));
  resting.set_position({0.0f, 0.0f, 0.75f});
  const glm::ivec2 size{320, 240};
  const Image both = draw_offscreen(size);
  const uint64_t calls_both = app_->renderer()->stats().draw_calls;
  resting.set_visible(false);
  const Image alone = draw_offscreen(size);
  const uint64_t calls_alone = app_->renderer()->stats().draw_calls;
  resting.set_visible(true);
  running->set_visible(false);
  const Image other = draw_offscreen(size);
  ASSERT_TRUE(save_png(both, file("dos_figuras.png")));
  EXPECT_EQ(calls_both, calls_alone) << "the second figure joins the first one's call";
  // Each pixel of the pair is that of the figure there, or the sky where neither is.
  int differ = 0;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      const Image& expected = body(alone, x, y) ? alone : other;
      const glm::vec4 d = glm::abs(both.color(x, y) - expected.color(x, y));
      if (d.r + d.g + d.b > 0.05f) ++differ;
    }
  }
  EXPECT_LT(differ, 10);
  EXPECT_GT(leg_span(alone), 2 * leg_span(other)) << "the running one strides, the other stands";
}

}  // namespace
