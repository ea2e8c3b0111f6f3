// The procedural creatures drawn offscreen: their far level keeps each one's outline and colours,
// and a body merged into one mesh looks as its parts.
// The frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "art/beast.hpp"
#include "art/boss_looks.hpp"

#include <gtest/gtest.h>

#include "tests/engine/app/gl_fixture.hpp"

#include <memory>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

struct Creature {
  std::string kind, look;
  float tall, span;  // to the top of the body; its largest side
};

const std::vector<Creature> CREATURES = {{"wolf", "wolf", 1.2f, 1.8f},
                                         {"wolf", "bandit", 2.0f, 2.0f},
                                         {"wolf", "spirit", 1.9f, 1.9f},
                                         {"golem", "treant", 5.1f, 5.3f},
                                         {"golem", "golem", 3.1f, 3.1f}};

const glm::vec3 BG(0.16f, 0.2f, 0.26f);

class GlCreatures : public GlRender {
 protected:
  // The body walking (twelve frames in) under a sun, filling most of the 320 lines (a 23-degree
  // view from about 2.8 times its size); `merged` as the body's own switch.
  void stage(const Creature& c, bool merged) {
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(320, 320));
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.5f, -1.0f, -0.7f});
    viewport_->environment.ambient_color = {0.42f, 0.42f, 0.5f};
    viewport_->environment.background_color = BG;
    auto body = std::make_unique<Beast>();
    body->kind = c.kind;
    body->look = c.look;
    body->merged = merged;
    body->set_rotation({0.0f, 0.6f, 0.0f});
    Beast& b = world_->root().add_child(std::move(body));
    b.moving = true;
    for (int f = 0; f < 12; ++f) b.step(1.0 / 60.0);
    const glm::vec3 mid(0.0f, 0.5f * c.tall, 0.0f);
    add_camera(mid + glm::vec3(0.0f, 0.25f * c.span, 2.8f * c.span), mid).fov = 23.0f;
  }

  // A boss body walking, then caught 0.8 of the way through a one-second wind-up.
  Beast& stage_boss(const BossLooks::Look& look, bool merged) {
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(320, 320));
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.5f, -1.0f, -0.7f});
    viewport_->environment.ambient_color = {0.42f, 0.42f, 0.5f};
    viewport_->environment.background_color = BG;
    auto body = std::make_unique<Beast>();
    body->kind = "golem";
    body->boss_id = std::string(look.id);
    body->merged = merged;
    body->set_rotation({0.0f, 0.6f, 0.0f});
    Beast& b = world_->root().add_child(std::move(body));
    b.moving = true;
    for (int f = 0; f < 12; ++f) b.step(1.0 / 60.0);
    b.moving = false;
    b.lunge(1.0);
    for (int f = 0; f < 48; ++f) b.step(1.0 / 60.0);
    const float tall = float(look.height);
    const glm::vec3 mid(0.0f, 0.5f * tall, 0.0f);
    add_camera(mid + glm::vec3(0.0f, 0.3f * tall, 3.2f * tall), mid).fov = 23.0f;
    return b;
  }
};

struct Compared {
  int covered = 0, differ = 0;
  double colour = 0.0;  // between the mean colours of what each covers
};

Compared compare(const Image& a, const Image& b) {
  Compared out;
  int covered_b = 0;
  glm::dvec3 sum_a(0.0), sum_b(0.0);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const glm::vec3 ca(a.color(x, y)), cb(b.color(x, y));
      const bool in_a = glm::length(ca - BG) > 0.03f, in_b = glm::length(cb - BG) > 0.03f;
      out.covered += in_a;
      covered_b += in_b;
      out.differ += in_a != in_b;
      if (in_a) sum_a += glm::dvec3(ca);
      if (in_b) sum_b += glm::dvec3(cb);
    }
  }
  out.colour = glm::length(sum_a / double(std::max(out.covered, 1)) -
                           sum_b / double(std::max(covered_b, 1)));
  return out;
}

// Each procedural body drawn close up (about as tall as a hero 5 m away at 720 lines) at its
// full and its far level covers nearly the same pixels in nearly the same mean colour: no part
// cut away, no eye gone dark, no rock turned into a spike.
TEST_F(GlCreatures, TheFarLevelKeepsEachCreaturesOutlineAndColours) {
  for (const Creature& c : CREATURES) {
    stage(c, true);
    std::vector<Image> shots;
    for (const float bias : {0.0f, 1000.0f}) {
      viewport_->quality.lod_bias = bias;
      shots.push_back(draw_offscreen({320, 320}));
      ASSERT_TRUE(
          save_png(shots.back(), file(c.look + (bias > 0.0f ? "_lejos.png" : "_cerca.png"))));
    }
    const Compared d = compare(shots[0], shots[1]);
    ASSERT_GT(d.covered, 2000) << c.look;
    EXPECT_LT(double(d.differ) / d.covered, 0.12) << c.look;
    EXPECT_LT(d.colour, 0.05) << c.look;
  }
}

// A body merged into one skinned mesh looks as its parts drawn one by one, walking, at its full
// and its far level: the same pixels covered and the same colours (the merged look carries each
// part's colour, glow and surface; the joints pose it).
TEST_F(GlCreatures, AMergedBodyLooksAsItsPartsAtEveryLevel) {
  for (const Creature& c : CREATURES) {
    for (const float bias : {0.0f, 1000.0f}) {
      std::vector<Image> shots;
      for (const bool merged : {false, true}) {
        stage(c, merged);
        viewport_->quality.lod_bias = bias;
        shots.push_back(draw_offscreen({320, 320}));
        ASSERT_TRUE(save_png(shots.back(), file(c.look + (merged ? "_unido" : "_partes") +
                                                (bias > 0.0f ? "_lejos.png" : "_cerca.png"))));
      }
      const Compared d = compare(shots[0], shots[1]);
      ASSERT_GT(d.covered, 2000) << c.look;
      EXPECT_LT(double(d.differ) / d.covered, 0.01) << c.look << " bias " << bias;
      EXPECT_LT(d.colour, 0.01) << c.look << " bias " << bias;
    }
  }
}

// Each boss of the catalogue stands as a body of its own (no longer the golem) with its weapon
// raised, merged into one skinned mesh that looks as its parts drawn one by one.
TEST_F(GlCreatures, EachBossHasItsOwnBodyMergedAsItsParts) {
  for (const BossLooks::Look& look : BossLooks::LOOKS) {
    std::vector<Image> shots;
    for (const bool merged : {false, true}) {
      stage_boss(look, merged);
      shots.push_back(draw_offscreen({320, 320}));
      ASSERT_TRUE(save_png(shots.back(), file("jefe_" + std::string(look.id) +
                                              (merged ? "_unido.png" : "_partes.png"))));
    }
    const Compared d = compare(shots[0], shots[1]);
    ASSERT_GT(d.covered, 2500) << look.id;
    EXPECT_LT(double(d.differ) / d.covered, 0.03) << look.id;
    EXPECT_LT(d.colour, 0.03) << look.id;
  }
}

}  // namespace
