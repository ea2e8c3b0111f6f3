// The procedural creatures drawn offscreen: their far level keeps each one's outline and colours.
// The frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "art/beast.hpp"

#include <gtest/gtest.h>

#include "tests/engine/app/gl_fixture.hpp"

#include <memory>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

class GlCreatures : public GlRender {};

// Each procedural body drawn close up (about as tall as a hero 5 m away at 720 lines) at its
// full and its far level covers nearly the same pixels in nearly the same mean colour: no part
// cut away, no eye gone dark, no rock turned into a spike.
TEST_F(GlCreatures, TheFarLevelKeepsEachCreaturesOutlineAndColours) {
  const glm::vec3 bg(0.16f, 0.2f, 0.26f);
  struct Case {
    std::string kind, look;
    float tall, span;  // to the top of the body; its largest side
  };
  for (const Case& c : {Case{"wolf", "wolf", 1.2f, 1.8f}, Case{"wolf", "bandit", 2.0f, 2.0f},
                        Case{"wolf", "spirit", 1.9f, 1.9f}, Case{"golem", "treant", 5.1f, 5.3f},
                        Case{"golem", "golem", 3.1f, 3.1f}}) {
    const std::string& kind = c.look;
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(320, 320));
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.5f, -1.0f, -0.7f});
    viewport_->environment.ambient_color = {0.42f, 0.42f, 0.5f};
    viewport_->environment.background_color = bg;
    auto body = std::make_unique<Beast>();
    body->kind = c.kind;
    body->look = c.look;
    body->set_rotation({0.0f, 0.6f, 0.0f});
    Beast& b = world_->root().add_child(std::move(body));
    b.moving = true;
    for (int f = 0; f < 12; ++f) b.step(1.0 / 60.0);
    // The body fills most of the 320 lines: a 23-degree view from about 2.8 times its size.
    const glm::vec3 mid(0.0f, 0.5f * c.tall, 0.0f);
    add_camera(mid + glm::vec3(0.0f, 0.25f * c.span, 2.8f * c.span), mid).fov = 23.0f;
    std::vector<Image> shots;
    for (const float bias : {0.0f, 1000.0f}) {
      viewport_->quality.lod_bias = bias;
      shots.push_back(draw_offscreen({320, 320}));
      ASSERT_TRUE(save_png(shots.back(), file(kind + (bias > 0.0f ? "_lejos.png" : "_cerca.png"))));
    }
    int covered = 0, covered_far = 0, differ = 0;
    glm::dvec3 full_sum(0.0), far_sum(0.0);
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 320; ++x) {
        const glm::vec3 a(shots[0].color(x, y)), f(shots[1].color(x, y));
        const bool in_a = glm::length(a - bg) > 0.03f, in_c = glm::length(f - bg) > 0.03f;
        covered += in_a;
        covered_far += in_c;
        differ += in_a != in_c;
        if (in_a) full_sum += glm::dvec3(a);
        if (in_c) far_sum += glm::dvec3(f);
      }
    }
    ASSERT_GT(covered, 2000) << kind;
    EXPECT_LT(double(differ) / covered, 0.12) << kind;
    const glm::dvec3 mean_full = full_sum / double(covered);
    const glm::dvec3 mean_far = far_sum / double(std::max(covered_far, 1));
    EXPECT_LT(glm::length(mean_full - mean_far), 0.05) << kind;
  }
}

}  // namespace
