// Layered effects in a crowded fight: 32 casters in a ring each fire a 10-layer recipe (slash,
// helix, beam, bolt, shock, decal, flash, sparks, projectile, column) at the same moment, again
// every 1.2 s. Timed per frame on the CPU, headless: the burst frame (the 32 effects scheduled
// and their first layers built, then the tree stepped), every frame of the effects' lives (the
// tree's step over every layer node), and the same frame with the gathering of what is drawn,
// at each profile. Then the client frame at "rendimiento" under SDL's offscreen driver at
// 1280x720: the main scene with its 32 players, every one of them firing the recipe at once,
// and the same frame without effects. ms_peor is the slowest frame (a burst's).
#include "bench/offscreen_app.hpp"
#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/texture.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/view_settings.hpp"
#include "shared/classes.hpp"
#include "shared/graphics.hpp"
#include "shared/net.hpp"
#include "shared/terrain.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

using namespace zerav;
using HdFx::EffectLayer;

namespace {

constexpr int CASTERS = 32;
constexpr double DT = 1.0 / 60.0;
constexpr double EVERY = 1.2;  // seconds between two bursts
constexpr glm::ivec2 SIZE{1280, 720};

// Ten layers over three priorities, as a hero's heavier strike has them.
HdFx::Recipe recipe() {
  return {
      EffectLayer{{"fx", "slash"}, {"at", -0.1}, {"anchor", "front"}, {"lift", 1.0}},
      EffectLayer{{"fx", "flash"}, {"prio", 1}},
      EffectLayer{{"fx", "particles"}, {"prio", 1}, {"count", 24}, {"life", 0.5}},
      EffectLayer{{"fx", "shock"}, {"prio", 1}, {"radius", 2.0}},
      EffectLayer{{"fx", "beam"}, {"at", -0.05}, {"prio", 2}},
      EffectLayer{{"fx", "decal"}, {"prio", 2}},
      EffectLayer{{"fx", "projectile"}, {"at", -0.25}, {"prio", 2}},
      EffectLayer{{"fx", "helix"}, {"at", -0.15}, {"prio", 3}},
      EffectLayer{{"fx", "lightning"}, {"prio", 3}, {"from_sky", true}},
      EffectLayer{{"fx", "column"}, {"prio", 3}, {"radius", 0.6}, {"height", 3.0}},
  };
}

HdFx::EffectPalette palette() {
  HdFx::EffectPalette p;
  p.colors = {{"core", {1.0f, 0.96f, 0.85f}},
              {"main", {1.0f, 0.5f, 0.12f}},
              {"accent", {0.62f, 0.3f, 1.0f}},
              {"dark", {0.14f, 0.07f, 0.05f}},
              {"trail", {1.0f, 0.74f, 0.32f}}};
  return p;
}

struct Caster {
  HdFx::EffectContext context;
};

std::vector<Caster> ring(float radius, const glm::vec3& centre) {
  std::vector<Caster> out;
  for (int i = 0; i < CASTERS; ++i) {
    const float a = static_cast<float>(i) / CASTERS * 2.0f * std::numbers::pi_v<float>;
    HdFx::EffectContext c;
    c.base = centre + glm::vec3(std::cos(a) * radius, 0.0f, std::sin(a) * radius);
    c.from = *c.base + glm::vec3(0.0f, 1.1f, 0.0f);
    c.yaw = a + std::numbers::pi_v<float>;
    c.to = *c.base + glm::vec3(std::sin(c.yaw), 0.0f, std::cos(c.yaw)) * 2.4f;
    c.radius = 3.6f;
    c.combo = i;
    c.pal = palette();
    out.push_back({c});
  }
  return out;
}

// Every caster fires at once: the recipe is built per request, as the catalogue does.
void burst(Node3D& world, const std::vector<Caster>& casters, const HdFx::QualitySpec& q) {
  for (const Caster& c : casters) {
    const HdFx::Recipe r = recipe();
    (void)HdFx::run(world, r, c.context, HdFx::lead(r), q);
  }
}

struct Fight {
  SceneTree tree;
  Node3D* world = nullptr;
  std::unique_ptr<render::Viewport> viewport;
  std::vector<Caster> casters = ring(9.0f, glm::vec3(0.0f));
  HdFx::QualitySpec q;
  double clock = 0.0, next = 0.0;

  explicit Fight(std::string_view profile) : q(HdFx::quality(profile)) {
    world = &tree.root().make_child<Node3D>("Mundo");
    auto& cam = tree.root().make_child<render::Camera3D>("Cam");
    cam.set_position({0.0f, 14.0f, -22.0f});
    cam.look_at({0.0f, 0.0f, 0.0f});
    cam.make_current();
    viewport = std::make_unique<render::Viewport>(tree.root(), SIZE);
  }
  void frame() {
    clock += DT;
    if (clock >= next) {
      burst(*world, casters, q);
      next += EVERY;
    }
    tree.step(DT);
  }
};

void BM_HdBurstFrame(benchmark::State& state, std::string_view profile) {
  Fight f(profile);
  for (int i = 0; i < 120; ++i) f.frame();  // shaders loaded, meshes cached
  for (auto _ : state) {
    burst(*f.world, f.casters, f.q);
    f.tree.step(DT);
    state.PauseTiming();
    for (int i = 0; i < 90; ++i) f.tree.step(DT);  // the effects live out their lives
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_HdBurstFrame, alto, "alto")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HdBurstFrame, rendimiento, "rendimiento")->Unit(benchmark::kMillisecond);

void BM_HdFrame(benchmark::State& state, std::string_view profile, bool gather) {
  Fight f(profile);
  for (int i = 0; i < 120; ++i) f.frame();
  size_t most = 0;
  for (auto _ : state) {
    f.frame();
    most = std::max(most, f.world->child_count());
    if (gather) {
      render::Frame frame = f.viewport->build_frame(f.tree.time());
      benchmark::DoNotOptimize(frame);
    }
  }
  state.counters["nodos_max"] = static_cast<double>(most);
}
BENCHMARK_CAPTURE(BM_HdFrame, alto, "alto", false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_HdFrame, alto_y_reunir, "alto", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_HdFrame, rendimiento_y_reunir, "rendimiento", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// ---- The client frame ----------------------------------------------------------------------

struct NoLink final : ServerLink {
  bool send(std::string_view, const List&) override { return true; }
};

struct ClientScene {
  SceneTree tree;
  Main* main = nullptr;
  NoLink link;
  Node3D* effects = nullptr;
  std::unique_ptr<render::Viewport> viewport;
  std::vector<Caster> casters;

  ClientScene() {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zerav_hd_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    files::set_user_dir_override(dir);
    tree.root().make_child<Net::Hub>();
    main = &tree.root().make_child<Main>(std::vector<std::string>{"--token=banco"});
    main->session().set_link(&link);
    main->_on_welcomed(1);
    main->views().last_self = Dict{{"speed_mult", 1.0}};
    List rows;
    for (int i = 0; i < CASTERS; ++i) {
      const double x = (i % 8) * 2.2 - 7.7, z = -double(i / 8) * 2.5;
      Dict r;
      r.set("id", int64_t{i + 1});
      r.set("pos", glm::dvec3(Terrain::on_ground(x, z)));
      r.set("yaw", 3.14159);
      r.set("hp", 80.0);
      r.set("max_hp", 100.0);
      r.set("name", "Jugador " + std::to_string(i + 1));
      r.set("hero", std::string(Classes::HEROES[size_t(i) % Classes::HEROES.size()].id));
      r.set("level", int64_t{1 + i % 20});
      rows.push_back(r);
      HdFx::EffectContext c;
      c.base = glm::vec3(Terrain::on_ground(x, z));
      c.from = *c.base + glm::vec3(0.0f, 1.1f, 0.0f);
      c.yaw = 3.14159f;
      c.to = *c.base + glm::vec3(0.0f, 0.0f, -2.4f);
      c.radius = 3.6f;
      c.pal = palette();
      casters.push_back({c});
    }
    main->views().on_snapshot(rows, {});
    main->rig->set_view(0.0f, -0.42f);
    main->rig->distance = 14.0f;
    effects = &tree.root().make_child<Node3D>("EfectosHD");
    viewport = std::make_unique<render::Viewport>(tree.root(), SIZE);
    for (int i = 0; i < 60; ++i) tree.step(DT);
  }
  ~ClientScene() { files::set_user_dir_override({}); }
};

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_HdClientFrame(benchmark::State& state, std::string_view profile, bool fire) {
  app::App* app = [] {
    render::globals::declare("zerav_focus", glm::vec3(0.0f, -10000.0f, 0.0f));
    return bench::offscreen_app(SIZE);
  }();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  render::Renderer& r = *app->renderer();
  static ClientScene* s = new ClientScene();
  s->main->graphics = std::string(profile);
  s->main->on_window_resized(SIZE);
  const render::RenderSettings settings =
      ViewSettings::apply(r.settings(), s->main->view().quality, profile);
  r.set_settings(settings);
  s->viewport->quality = settings;
  HdFx::set_profile(profile);
  const HdFx::QualitySpec q = HdFx::quality();
  double next = 0.0, clock = 0.0, step_ms = 0.0, worst = 0.0;
  int frames = 0;
  // Warm up: programs compiled, meshes uploaded.
  for (int i = 0; i < 90; ++i) {
    if (fire && i % 30 == 0) burst(*s->effects, s->casters, q);
    s->tree.step(DT);
    r.draw(s->viewport->build_frame(s->tree.time()), SIZE, 0);
  }
  glFinish();
  // With ZERAV_RENDER_SHOT set to a folder, a frame 0.1 s into a burst is saved there.
  if (const char* dir = std::getenv("ZERAV_RENDER_SHOT"); dir && fire) {
    burst(*s->effects, s->casters, q);
    for (int i = 0; i < 6; ++i) s->tree.step(DT);
    render::RenderTarget target;
    target.ensure(SIZE);
    r.draw(s->viewport->build_frame(s->tree.time()), SIZE, target.fbo());
    render::save_png(r.read_frame(),
                     std::string(dir) + "/hd_client_" + std::string(profile) + ".png");
  }
  uint64_t most_calls = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    clock += DT;
    if (fire && clock >= next) {
      burst(*s->effects, s->casters, q);
      next += EVERY;
    }
    s->tree.step(DT);
    step_ms += ms_since(start);
    r.draw(s->viewport->build_frame(s->tree.time()), SIZE, 0);
    if (r.finishing()) {
      r.end_output(false);
    } else {
      glFinish();
    }
    worst = std::max(worst, ms_since(start));
    most_calls = std::max<uint64_t>(most_calls, r.stats().draw_calls);
    ++frames;
  }
  r.wait_idle();
  state.counters["ms_step"] = frames ? step_ms / frames : 0.0;
  state.counters["ms_peor"] = worst;
  state.counters["draw_calls_max"] = static_cast<double>(most_calls);
}
BENCHMARK_CAPTURE(BM_HdClientFrame, rendimiento, "rendimiento", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0);
// The same frame without the effects, for what they add.
BENCHMARK_CAPTURE(BM_HdClientFrame, rendimiento_sin_efectos, "rendimiento", false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
