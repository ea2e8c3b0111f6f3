// Opening the game screens: the menu, the equipment screen, the forge and the market, fed a
// gear record of 24 pieces and a status, opened on a HUD that has never shown them (the first
// time) and again after closing, each with the frame that lays out and composes the page. And
// the HUD's frame with the equipment screen closed, whose figure view then draws nothing
// (counter: portrait_drawn, 0 or 1).
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/gui.hpp"
#include "shared/items.hpp"
#include "ui/gear_screen.hpp"
#include "ui/hud.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string_view>

using namespace zerav;

namespace {

constexpr std::array<std::string_view, 4> IDS = {"menu", "gear", "forge", "market"};

struct Game {
  SceneTree tree;
  ui::Gui& gui = tree.root().make_child<ui::Gui>();
  Hud& hud = tree.root().make_child<Hud>();
  ui::Canvas frame;

  Game() {
    gui.set_screen_size({1280, 720});
    hud.show_game("Banco");
    Dict gear = Items::starting_gear();
    for (int i = 0; i < 23; ++i) gear = Items::add(gear, Items::SLOTS[size_t(i) % 9], i % 4, i % 3);
    hud.set_record("gear", Value(gear));
    Dict entry{{"level", int64_t(12)},
               {"power", 2400.0},
               {"hp", 500.0},
               {"max_hp", 900.0},
               {"crystals", int64_t(40)},
               {"steel", int64_t(90)},
               {"hero", "kaelen"},
               {"potions", Dict{{"potion_hp", 4}, {"elixir_crit", 2}}}};
    hud.set_record("player", Dict{{"entry", entry}, {"zone", int64_t(1)}, {"dash", 0.0}});
    step();
  }
  void step() {
    tree.step(1.0 / 60.0);
    gui.compose(frame);
  }
};

void BM_ScreenFirstOpen(benchmark::State& state) {
  const std::string_view id = IDS[size_t(state.range(0))];
  state.SetLabel(std::string(id));
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Game>();
    state.ResumeTiming();
    g->hud.open_screen(id);
    g->step();
    benchmark::DoNotOptimize(g->frame.vertices().data());
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScreenFirstOpen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_ScreenOpenAgain(benchmark::State& state) {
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
BENCHMARK(BM_ScreenOpenAgain)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FrameWithEquipmentClosed(benchmark::State& state) {
  Game g;
  g.hud.open_screen("gear");
  g.step();
  g.hud.close_screens();
  g.step();
  auto* gear = static_cast<GearScreen*>(g.hud.screen(ScreenId::GEAR));
  for (auto _ : state) {
    g.step();
    benchmark::DoNotOptimize(g.frame.vertices().data());
  }
  state.counters["portrait_drawn"] =
      gear->portrait()->update == render::SubViewport::Update::DISABLED ? 0.0 : 1.0;
}
BENCHMARK(BM_FrameWithEquipmentClosed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
