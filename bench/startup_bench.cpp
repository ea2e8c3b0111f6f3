// Start-up of the client: the main scene built in its start-up order, to the end of its first
// frame, headless (no GL) and under SDL's offscreen driver (the first frame drawn).
#include "bench/offscreen_app.hpp"
#include "engine/app/app.hpp"
#include "engine/app/gui_wiring.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/main_scene.hpp"
#include "shared/net.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace zerav;

namespace {

const std::vector<std::string> ARGS = {"--token=banco"};

void use_own_user_dir() {
  static const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_startup_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  files::set_user_dir_override(dir);
}

void BM_StartUpHeadless(benchmark::State& state) {
  use_own_user_dir();
  for (auto _ : state) {
    SceneTree tree;
    tree.root().make_child<Net::Hub>();
    tree.root().make_child<ui::Gui>();
    auto& main = tree.root().make_child<Main>(ARGS);
    tree.step(1.0 / 60.0);
    benchmark::DoNotOptimize(&main);
  }
}
BENCHMARK(BM_StartUpHeadless)->Unit(benchmark::kMillisecond);

void BM_StartUpOffscreen(benchmark::State& state) {
  use_own_user_dir();
  render::globals::declare("zerav_focus", glm::vec3(0.0f, -10000.0f, 0.0f));
  app::App* app = bench::offscreen_app();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  Node& root = app->tree().root();
  if (!Net::find_hub(root)) {
    root.make_child<Net::Hub>();
    app::attach_gui(*app, root.make_child<ui::Gui>());
  }
  for (auto _ : state) {
    auto& main = root.make_child<Main>(ARGS);
    app->step(1.0 / 60.0);  // the first frame, drawn
    state.PauseTiming();
    main.free();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpOffscreen)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
