// 32 procedural heroes (the eight heroes four times, two skins) animated and drawn at 1280x720
// under SDL's offscreen driver: the CPU time of their animation alone, and whole frames with
// their draw calls; and the same crowd with eight of them mounted, each with its companion.
#include "art/beast.hpp"
#include "art/humanoid.hpp"
#include "bench/offscreen_app.hpp"
#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "scripts/companion_views.hpp"
#include "shared/classes.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::render;

namespace {

constexpr glm::ivec2 SIZE{1280, 720};
constexpr int BODIES = 32;
constexpr int RIDERS = 8;
constexpr double FRAME = 1.0 / 60.0;

app::App* shared_app() {
  return bench::offscreen_app(SIZE);
}

struct Crowd {
  SceneTree tree;
  std::unique_ptr<Viewport> viewport;
  std::vector<Humanoid*> bodies;
  std::vector<Beast*> creatures;
  int frame = 0;

  explicit Crowd(int riders = 0) {
    viewport = std::make_unique<Viewport>(tree.root(), SIZE);
    auto& root = tree.root();
    auto& cam = root.make_child<Camera3D>("Cam");
    cam.set_position({0, 6, 14});
    cam.look_at({0, 1, 0});
    cam.make_current();
    auto& sun = root.make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.5f, -1.0f, -0.7f});
    sun.shadow_enabled = true;
    viewport->environment.ambient_color = {0.4f, 0.4f, 0.45f};
    for (int i = 0; i < BODIES; ++i) {
      auto b = std::make_unique<Humanoid>();
      b->hero = std::string(Classes::HEROES[static_cast<size_t>(i) % Classes::HEROES.size()].id);
      // Each hero in both skins: rows 0 and 2 plain, rows 1 and 3 jade.
      b->skin = (i / 8) % 2 == 0 ? "basica" : "jade";
      b->set_position(
          {static_cast<float>(i % 8) * 1.6f - 5.6f, 0.0f, static_cast<float>(i / 8) * -2.0f});
      Humanoid& body = root.add_child(std::move(b));
      body.build();
      bodies.push_back(&body);
      if (i >= riders) continue;
      // A tinted mount under the rider and a companion beside it, as the game shows them.
      auto mount = std::make_unique<Beast>();
      mount->kind = "wolf";
      mount->set_scale(glm::vec3(1.35f));
      CompanionViews::tint(*mount, {0.72f, 0.82f, 0.95f});
      Beast& m = body.add_child(std::move(mount));
      auto pet = std::make_unique<Beast>();
      pet->kind = "wolf";
      pet->look = "mist_fox";
      pet->set_scale(glm::vec3(0.6f));
      pet->set_position(body.position() + glm::vec3(0.7f, 0.0f, 0.8f));
      CompanionViews::tint(*pet, {0.55f, 1.0f, 0.72f});
      Beast& c = root.add_child(std::move(pet));
      creatures.push_back(&m);
      creatures.push_back(&c);
    }
  }

  // A frame of play: half the crowd runs, a few strike now and then.
  void animate() {
    ++frame;
    for (size_t i = 0; i < bodies.size(); ++i) {
      Humanoid& b = *bodies[i];
      b.state = i % 2 == 0 ? BodyState::RUN : BodyState::IDLE;
      b.speed = 6.0;
      if ((frame + static_cast<int>(i) * 7) % 45 == 0) b.play_action("attack");
      b.step(FRAME);
    }
    for (Beast* c : creatures) {
      c->moving = true;
      c->step(FRAME);
    }
  }
};

void BM_BodiesAnimate(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) crowd.animate();
  state.counters["bodies"] = BODIES;
}

void frames(benchmark::State& state, int riders) {
  app::App* app = shared_app();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  Crowd crowd(riders);
  Renderer& r = *app->renderer();
  r.set_settings({});
  for (auto _ : state) {
    crowd.animate();
    Frame f = crowd.viewport->build_frame();
    r.draw(f, SIZE, 0);
    glFinish();
  }
  state.counters["draw_calls"] = static_cast<double>(r.stats().draw_calls);
  state.counters["shadow_calls"] = static_cast<double>(r.stats().shadow_draw_calls);
  state.counters["triangles"] = static_cast<double>(r.stats().triangles);
}

void BM_BodiesFrame(benchmark::State& state) {
  frames(state, 0);
}

void BM_MountedFrame(benchmark::State& state) {
  frames(state, RIDERS);
}

}  // namespace

BENCHMARK(BM_BodiesAnimate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodiesFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MountedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
