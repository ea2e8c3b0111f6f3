// The eight heroes as procedural figures with their weapons, drawn offscreen in two skins idle,
// running and striking; the frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "art/humanoid.hpp"

#include <gtest/gtest.h>

#include "shared/classes.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

class GlHeroes : public GlRender {
 protected:
  std::vector<Humanoid*> bodies;

  void stage(const std::string& skin) {
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.5f, -1.0f, -0.7f});
    sun.shadow_enabled = true;
    viewport_->environment.ambient_color = {0.42f, 0.42f, 0.5f};
    viewport_->environment.background_color = {0.16f, 0.2f, 0.26f};
    viewport_->environment.glow_enabled = true;
    viewport_->environment.tonemap = Tonemap::ACES;
    auto& ground =
        world_->root().make_child<MeshInstance3D>("Suelo", mesh_of(plane_surface({40.0f, 40.0f})));
    auto floor = std::make_shared<StandardMaterial>();
    floor->albedo_color = {0.32f, 0.3f, 0.27f, 1.0f};
    floor->roughness = 0.95f;
    ground.material_override = floor;
    for (size_t i = 0; i < Classes::HEROES.size(); ++i) {
      auto body = std::make_unique<Humanoid>(std::string(Classes::HEROES[i].id));
      body->hero = std::string(Classes::HEROES[i].id);
      body->skin = skin;
      body->set_position({(static_cast<float>(i) - 3.5f) * 1.15f, 0.0f, 0.0f});
      body->set_rotation({0.0f, 0.35f, 0.0f});
      bodies.push_back(&world_->root().add_child(std::move(body)));
    }
    add_camera({0.0f, 1.45f, 9.5f}, {0.0f, 0.98f, 0.0f}).fov = 23.0f;
  }

  // Steps every body as the game would, `frames` frames at 60 per second.
  void run(const std::string& state, double speed, int frames) {
    for (int f = 0; f < frames; ++f) {
      for (Humanoid* b : bodies) {
        b->state = body_state_of(state);
        b->speed = speed;
        b->step(1.0 / 60.0);
      }
    }
  }

  Image draw_big(glm::ivec2 size = {1280, 480}) { return draw_offscreen(size); }
};

TEST_F(GlHeroes, EightHeroesIdleRunningAndStriking) {
  for (const std::string skin : {"basica", "dragon"}) {
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(1280, 480));
    bodies.clear();
    stage(skin);
    run("idle", 0.0, 40);
    const Image idle = draw_big();
    ASSERT_TRUE(save_png(idle, file("heroes_" + skin + "_quietos.png")));
    run("idle", 0.0, 30);
    const Image idle_again = draw_big();
    run("run", 6.0, 23);
    const Image running = draw_big();
    ASSERT_TRUE(save_png(running, file("heroes_" + skin + "_corriendo.png")));
    run("idle", 0.0, 30);
    for (Humanoid* b : bodies) b->play_action("attack");
    run("idle", 0.0, 7);
    const Image striking = draw_big();
    ASSERT_TRUE(save_png(striking, file("heroes_" + skin + "_golpe.png")));
    for (const Image* img : {&idle, &running, &striking}) {
      ASSERT_EQ(img->width, 1280);
      ASSERT_EQ(img->height, 480);
    }
    const Camera3D& cam = *world_->root().find_as<Camera3D>("Cam");
    const glm::vec3 bg(0.16f, 0.2f, 0.26f);
    for (size_t i = 0; i < bodies.size(); ++i) {
      SCOPED_TRACE(Classes::HEROES[i].id);
      // Every figure stands out from the backdrop in the middle of its column, in each pose.
      const glm::vec2 p =
          cam.unproject_position(bodies[i]->to_global({0.0f, 1.25f, 0.0f}), {1280.0f, 480.0f});
      for (const Image* img : {&idle, &running, &striking}) {
        const glm::vec4 c = img->color(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_GT(glm::length(glm::vec3(c) - bg), 0.02f);
      }
      // Running and striking move the figure within its own column (from the head down to
      // the feet, half the spacing wide): many more of its pixels change from the idle frame
      // than the idle sway alone changes over half a second.
      const glm::vec2 head =
          cam.unproject_position(bodies[i]->to_global({0.0f, 1.9f, 0.0f}), {1280.0f, 480.0f});
      const glm::vec2 feet =
          cam.unproject_position(bodies[i]->to_global({0.0f, 0.0f, 0.0f}), {1280.0f, 480.0f});
      const auto changed = [&](const Image& a, const Image& b) {
        int n = 0;
        for (int y = static_cast<int>(head.y); y <= static_cast<int>(feet.y); ++y) {
          for (int x = static_cast<int>(p.x) - 40; x <= static_cast<int>(p.x) + 40; ++x) {
            const glm::vec4 d = glm::abs(a.color(x, y) - b.color(x, y));
            n += d.r + d.g + d.b > 0.15f;
          }
        }
        return n;
      };
      const int sway = std::max(changed(idle, idle_again), 500);
      EXPECT_GT(changed(idle, running), 3 * sway) << "the running pose";
      EXPECT_GT(changed(idle, striking), 5 * sway / 2) << "the striking pose";
    }
  }
}

// Two bodies of one hero in one skin share their merged mesh and draw in one call, each in
// its own pose, as each looks drawn alone.
TEST_F(GlHeroes, TwinsOfOneHeroDrawInOneCall) {
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
  sun.look_at({-0.5f, -1.0f, -0.7f});
  viewport_->environment.ambient_color = {0.42f, 0.42f, 0.5f};
  viewport_->environment.background_color = {0.16f, 0.2f, 0.26f};
  for (float x : {-0.6f, 0.6f}) {
    auto body = std::make_unique<Humanoid>();
    body->hero = "kaelen";
    body->set_position({x, 0.0f, 0.0f});
    bodies.push_back(&world_->root().add_child(std::move(body)));
  }
  add_camera({0.0f, 1.2f, 4.2f}, {0.0f, 0.95f, 0.0f});
  run("idle", 0.0, 10);
  bodies[1]->play_action("attack");
  for (int f = 0; f < 8; ++f) bodies[1]->step(1.0 / 60.0);
  const Image both = draw_big({320, 240});
  const uint64_t calls_both = app_->renderer()->stats().draw_calls;
  bodies[1]->set_visible(false);
  const Image left = draw_big({320, 240});
  const uint64_t calls_left = app_->renderer()->stats().draw_calls;
  bodies[1]->set_visible(true);
  bodies[0]->set_visible(false);
  const Image right = draw_big({320, 240});
  ASSERT_TRUE(save_png(both, file("gemelos.png")));
  EXPECT_EQ(calls_both, calls_left);
  int differ = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Image& expected = x < 160 ? left : right;
      const glm::vec4 d = glm::abs(both.color(x, y) - expected.color(x, y));
      if (d.r + d.g + d.b > 0.05f) ++differ;
    }
  }
  EXPECT_LT(differ, 20);
}

// The coarser levels of every hero keep its outline and its colours: drawn close up (as a body
// 5 m away at 720 lines) in one pose, each covers nearly the same pixels as the full mesh and
// shows each figure in nearly the same mean colour (no limb or weapon cut away, no spike, no
// part turned dark).
TEST_F(GlHeroes, TheCoarserLevelKeepsEachHerosOutlineAndColours) {
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
  sun.look_at({-0.5f, -1.0f, -0.7f});
  viewport_->environment.ambient_color = {0.42f, 0.42f, 0.5f};
  const glm::vec3 bg(0.16f, 0.2f, 0.26f);
  viewport_->environment.background_color = bg;
  for (size_t i = 0; i < Classes::HEROES.size(); ++i) {
    auto body = std::make_unique<Humanoid>(std::string(Classes::HEROES[i].id));
    body->hero = std::string(Classes::HEROES[i].id);
    body->set_position({(static_cast<float>(i) - 3.5f) * 1.15f, 0.0f, 0.0f});
    body->set_rotation({0.0f, 0.35f, 0.0f});
    bodies.push_back(&world_->root().add_child(std::move(body)));
  }
  add_camera({0.0f, 1.45f, 9.5f}, {0.0f, 0.98f, 0.0f}).fov = 23.0f;
  run("run", 6.0, 23);
  // The camera is about 9.5 m away: the bias picks the level drawn (none, near, far).
  std::vector<Image> shots;
  for (const float bias : {0.0f, 2.0f, 5.0f}) {
    viewport_->quality.lod_bias = bias;
    shots.push_back(draw_big());
    ASSERT_TRUE(save_png(shots.back(), file(bias > 3.0f   ? "nivel_lejano.png"
                                            : bias > 0.0f ? "nivel_cercano.png"
                                                          : "nivel_completo.png")));
  }
  const int column = 1280 / 8;
  for (size_t level = 1; level < shots.size(); ++level) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      int covered = 0, covered_level = 0, differ = 0;
      glm::dvec3 full_sum(0.0), level_sum(0.0);
      for (int y = 0; y < 480; ++y) {
        for (int x = int(i) * column; x < int(i + 1) * column; ++x) {
          const glm::vec3 a(shots[0].color(x, y)), b(shots[level].color(x, y));
          const bool in_a = glm::length(a - bg) > 0.03f, in_b = glm::length(b - bg) > 0.03f;
          covered += in_a;
          covered_level += in_b;
          differ += in_a != in_b;
          if (in_a) full_sum += glm::dvec3(a);
          if (in_b) level_sum += glm::dvec3(b);
        }
      }
      const std::string what =
          std::string(Classes::HEROES[i].id) + " level " + std::to_string(level);
      ASSERT_GT(covered, 2000) << what;
      EXPECT_LT(double(differ) / covered, 0.12) << what;
      const glm::dvec3 mean_full = full_sum / double(covered);
      const glm::dvec3 mean_level = level_sum / double(std::max(covered_level, 1));
      EXPECT_LT(glm::length(mean_full - mean_level), 0.05) << what;
    }
  }
}

}  // namespace
