// Opening the two maps: the region map (its canvas and side panel laid out and composed) and
// the valley map (its relief, scenery and live markers), on a HUD that has never shown them (the
// first time) and again after closing, each with the frame that shows the page; the valley map's
// first opening waits for nothing, since its reliefs are baked on a worker as the HUD starts
// (counter: relief_ready, whether the picture was there for that frame). And the relief bake of
// one domain by itself, which the worker does once per domain for the run.
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "ui/hud.hpp"
#include "ui/world_map.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string_view>

using namespace zerav;

namespace {

constexpr std::array<std::string_view, 2> IDS = {"regions", "map"};

struct Game {
  SceneTree tree;
  ui::Gui& gui = tree.root().make_child<ui::Gui>();
  Hud& hud = tree.root().make_child<Hud>();
  ui::Canvas frame;

  Game() {
    gui.set_screen_size({1280, 720});
    hud.show_game("Banco");
    Dict entry{{"id", int64_t(1)}, {"level", int64_t(12)}, {"pos", glm::vec3(6.0f, 0.0f, -4.0f)}};
    hud.set_record("player", Dict{{"entry", entry}, {"zone", int64_t(1)}, {"dash", 0.0}});
    List players{entry}, beasts;
    for (int i = 0; i < 40; ++i) {
      beasts.push_back(
          Dict{{"pos", glm::vec3(float(i * 5 % 90) - 45.0f, 0.0f, float(i * 7 % 80) - 40.0f)},
               {"dead", false},
               {"kind", i % 5 == 0 ? "golem" : "wolf"}});
    }
    for (int i = 0; i < 24; ++i) {
      players.push_back(
          Dict{{"id", int64_t(10 + i)},
               {"pos", glm::vec3(float(i * 9 % 100) - 50.0f, 0.0f, float(i * 4 % 60) - 30.0f)},
               {"dead", false}});
    }
    hud.set_record("players", Dict{{"rows", players},
                                   {"me", int64_t(1)},
                                   {"yaw", 0.4},
                                   {"veins", List{3, 0, 5}},
                                   {"beasts", beasts}});
    hud.set_record("war", Dict{{"owners", List{"Loto", "", "Grulla"}},
                               {"attackers", List{"", "Grulla", ""}},
                               {"progress", List{0.0, 0.4, 0.0}}});
    step();
  }
  void step() {
    tree.step(1.0 / 60.0);
    gui.compose(frame);
  }
};

void BM_MapFirstOpen(benchmark::State& state) {
  const std::string_view id = IDS[size_t(state.range(0))];
  state.SetLabel(std::string(id));
  double ready = 1.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Game>();
    ValleyMap::relief_now(0);  // the worker's bake, begun as the HUD started, is long done
    state.ResumeTiming();
    g->hud.open_screen(id);
    g->step();
    benchmark::DoNotOptimize(g->frame.vertices().data());
    state.PauseTiming();
    if (!ValleyMap::relief(0)) ready = 0.0;
    g.reset();
    state.ResumeTiming();
  }
  state.counters["relief_ready"] = ready;
}
BENCHMARK(BM_MapFirstOpen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_MapOpenAgain(benchmark::State& state) {
  const std::string_view id = IDS[size_t(state.range(0))];
  state.SetLabel(std::string(id));
  Game g;
  g.hud.open_screen(id);
  g.step();
  for (auto _ : state) {
    state.PauseTiming();
    g.hud.close_screens();
    g.step();
    state.ResumeTiming();
    g.hud.open_screen(id);
    g.step();
    benchmark::DoNotOptimize(g.frame.vertices().data());
  }
}
BENCHMARK(BM_MapOpenAgain)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_MapShownFrame(benchmark::State& state) {
  const std::string_view id = IDS[size_t(state.range(0))];
  state.SetLabel(std::string(id));
  Game g;
  g.hud.open_screen(id);
  g.step();
  for (auto _ : state) {
    g.step();
    benchmark::DoNotOptimize(g.frame.vertices().data());
  }
}
BENCHMARK(BM_MapShownFrame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_ReliefBake(benchmark::State& state) {
  for (auto _ : state) {
    render::Image img = ValleyMap::bake_relief(int(state.range(0)));
    benchmark::DoNotOptimize(img.pixels.data());
  }
}
BENCHMARK(BM_ReliefBake)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
