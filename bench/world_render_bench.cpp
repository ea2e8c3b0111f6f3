// The valley from the refuge at 1280 x 720 under SDL's offscreen driver, at each graphics
// profile: the whole built world (four domains, props batched, grass, bushes, mountains, sky,
// sun and fill, fog, glow, occlusion at "alto", the refuge's dressing) with the profile's view
// settings and world detail, and in view the vein ahead being mined with a mining channel, the
// contested chest, the town's NPC figures and the refuge's weather; the tree steps every frame.
// Reports frame time, the CPU time of building the frame, draw calls and triangles of every pass;
// with ZERAV_PASS_TIMES set also each pass's wall time (ms_) and the CPU time of every thread of
// the process in it (cpu_, steadier on a shared machine). With ZERAV_RENDER_SHOT set to a folder,
// each profile's last frame is saved there as PNG; ZERAV_BENCH_MSAA overrides the profiles'
// samples; ZERAV_BENCH_TIME draws every frame at that time (pictures of two builds then compare
// pixel for pixel).
#include "art/channel_fx.hpp"
#include "art/contested_loot_fx.hpp"
#include "art/energy_shapes.hpp"
#include "art/npcs.hpp"
#include "art/valley.hpp"
#include "art/weather.hpp"
#include "bench/offscreen_app.hpp"
#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "scripts/view_settings.hpp"
#include "shared/graphics.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "vfx/energy.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace zerav;
using namespace zerav::render;

namespace {

constexpr glm::ivec2 SIZE{1280, 720};

app::App* shared_app() {
  return bench::offscreen_app(SIZE);
}

// The view settings a profile gives the renderer, as the client hands them over: applied to a
// window of the bench's size, so screen anti-aliasing follows the same rule as in the game.
RenderSettings settings_for(std::string_view profile) {
  Graphics::View view;
  view.kind = Graphics::ViewKind::WINDOW;
  view.size_height = SIZE.y;
  Graphics::apply(view, profile);
  RenderSettings s = ViewSettings::apply({}, view.quality, profile);
  // What the profile's multisampling costs: ZERAV_BENCH_MSAA=0 draws it without.
  if (const char* x = std::getenv("ZERAV_BENCH_MSAA")) s.msaa = std::atoi(x);
  return s;
}

struct World {
  SceneTree tree;
  Valley* valley = nullptr;
  Camera3D* cam = nullptr;
  std::unique_ptr<Viewport> viewport;
  World() {
    // The veins' columns and runes, as the client draws them.
    EnergyShapes::install(&Energy::shapes());
    valley = &tree.root().make_child<Valley>();
    cam = &tree.root().make_child<Camera3D>("Cam");
    // Behind the refuge's plaza, at a player's camera height, looking across the valley.
    cam->set_position(Terrain::on_ground(-6.0, 22.0) + glm::vec3(0.0f, 5.5f, 0.0f));
    cam->look_at(Terrain::on_ground(10.0, -30.0) + glm::vec3(0.0f, 1.0f, 0.0f));
    cam->fov = 70.0f;
    cam->make_current();
    viewport = std::make_unique<Viewport>(tree.root(), SIZE);
    valley->set_domain(0);
    // The vein ahead being mined, its channel to a miner's hands beside it.
    CrystalVein& vein = *valley->veins[0];
    vein.set_mining(true);
    const glm::vec3 v = Rules::VEINS[0];
    auto& channel = tree.root().make_child<ChannelFx>();
    channel.set_position(Terrain::on_ground(v.x + 2.2, v.z + 2.0));
    channel.from = Terrain::on_ground(v.x, v.z) + glm::vec3(0.0f, 1.8f, 0.0f) - channel.position();
    channel.to = {-0.3f, 1.15f, -0.4f};
    auto chest = std::make_unique<ContestedLoot>();
    chest->seconds = 1e6;
    chest->kind = "gold:SSS";
    chest->set_position(Terrain::on_ground(11.0, 1.0));
    tree.root().add_child(std::move(chest));
    tree.root().make_child<TownFolk>();
    weather = &tree.root().make_child<WeatherParticles>();
    for (int i = 0; i < 60; ++i) step(1.0 / 60.0);
  }
  // The tree's frame: the weather follows a player standing before the camera.
  void step(double delta) {
    weather->follow(Terrain::on_ground(-4.0, 14.0), delta);
    tree.step(delta);
  }
  WeatherParticles* weather = nullptr;
};

// What a frame draws by kind (node name and material shader): draw calls, triangles and
// vertices, printed to stderr when ZERAV_BENCH_BREAKDOWN is set.
void print_breakdown(const Frame& f, std::string_view profile) {
  static std::set<std::string, std::less<>> done;
  if (!done.insert(std::string(profile)).second) return;
  struct Sum {
    size_t calls = 0, triangles = 0, vertices = 0;
  };
  std::map<std::string, Sum> by_kind;
  for (const auto* list : {&f.opaque, &f.transparent}) {
    for (const DrawItem& it : *list) {
      const auto* node = reinterpret_cast<const VisualInstance3D*>(it.owner);
      std::string kind = node ? node->name() : "?";
      if (const auto* sm = dynamic_cast<const ShaderMaterial*>(it.material)) {
        if (sm->shader) kind += " [" + sm->shader->path + "]";
      } else {
        kind += " [std]";
      }
      if (list == &f.transparent) kind += " (transparent)";
      if (std::getenv("ZERAV_BENCH_BREAKDOWN")[0] == '2') {
        const Surface& m = it.mesh->surfaces[it.surface];
        char extra[96];
        std::snprintf(extra, sizeof extra, " %zu tris x %zu @%.0f m", m.triangle_count(),
                      it.multimesh ? it.multimesh->visible_count() : size_t{1}, it.depth);
        kind += extra;
      }
      const Surface& s = it.mesh->surfaces[it.surface];
      const size_t n = it.multimesh ? it.multimesh->visible_count() : 1;
      Sum& sum = by_kind[kind];
      sum.calls += 1;
      sum.triangles += s.triangle_count() * n;
      sum.vertices += s.positions.size() * n;
    }
  }
  std::fprintf(stderr, "-- %.*s: calls triangles vertices by kind\n",
               static_cast<int>(profile.size()), profile.data());
  for (const auto& [kind, sum] : by_kind) {
    std::fprintf(stderr, "%6zu %9zu %9zu  %s\n", sum.calls, sum.triangles, sum.vertices,
                 kind.c_str());
  }
}

World& world() {
  static World* w = new World();
  return *w;
}

void BM_ValleyFromRefuge(benchmark::State& state, std::string_view profile) {
  app::App* app = shared_app();
  if (!app || !app->renderer()) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  World& w = world();
  w.valley->set_profile(profile);
  Renderer& r = *app->renderer();
  r.set_settings(settings_for(profile));
  RenderTarget target;
  target.ensure(SIZE);
  double t = 0.0;
  const char* still = std::getenv("ZERAV_BENCH_TIME");
  const double step = still ? 0.0 : 0.016;
  if (still) t = std::atof(still);
  for (int i = 0; i < 3; ++i) r.draw(w.viewport->build_frame(t += step), SIZE, target.fbo());
  if (std::getenv("ZERAV_BENCH_BREAKDOWN")) print_breakdown(w.viewport->build_frame(t), profile);
  glFinish();
  r.set_pass_timing(std::getenv("ZERAV_PASS_TIMES") != nullptr);
  std::array<double, PASS_COUNT> pass_total{}, pass_cpu{};
  double build_ms = 0.0;
  int frames = 0;
  for (auto _ : state) {
    w.step(step);
    const auto start = std::chrono::steady_clock::now();
    const Frame f = w.viewport->build_frame(t += step);
    build_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.draw(f, SIZE, target.fbo());
    // Frames finished on their own thread overlap the next frame's drawing, as in the game:
    // the loop then runs at the pace of the slower thread.
    if (r.finishing()) {
      r.end_output(false);
    } else {
      glFinish();
    }
    for (size_t i = 0; i < PASS_COUNT; ++i) {
      pass_total[i] += r.stats().pass_ms[i];
      pass_cpu[i] += r.stats().pass_cpu_ms[i];
    }
    ++frames;
  }
  r.wait_idle();
  r.set_pass_timing(false);
  // Mean milliseconds of building the frame on the CPU and of each pass that did something.
  if (frames > 0) state.counters["ms_build"] = build_ms / frames;
  for (size_t i = 0; i < PASS_COUNT && frames > 0 && std::getenv("ZERAV_PASS_TIMES"); ++i) {
    const double ms = pass_total[i] / frames;
    if (ms < 0.05) continue;
    state.counters[std::string("ms_") + pass_name(static_cast<Pass>(i))] = ms;
    state.counters[std::string("cpu_") + pass_name(static_cast<Pass>(i))] = pass_cpu[i] / frames;
  }
  const FrameStats& s = r.stats();
  state.counters["draw_calls"] = static_cast<double>(s.draw_calls);
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["shadow_calls"] = static_cast<double>(s.shadow_draw_calls);
  state.counters["shadow_tris"] = static_cast<double>(s.shadow_triangles);
  if (const char* dir = std::getenv("ZERAV_RENDER_SHOT")) {
    save_png(r.read_frame(), std::string(dir) + "/world_" + std::string(profile) + ".png");
  }
}

BENCHMARK_CAPTURE(BM_ValleyFromRefuge, alto, "alto")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ValleyFromRefuge, equilibrado, "equilibrado")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ValleyFromRefuge, rendimiento, "rendimiento")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
