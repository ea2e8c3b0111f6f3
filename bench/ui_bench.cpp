// A frame of the interface: 400 controls with text laid out and drawn into the batched canvas.
// Counters: draw calls (batches) and vertices of the frame.
#include "engine/core/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/label.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace zerav;
using namespace zerav::ui;

namespace {

struct Screen {
  SceneTree tree;
  Gui& gui = tree.root().make_child<Gui>();
  CanvasLayer& layer = tree.root().make_child<CanvasLayer>("Hud", 0);
  std::vector<Control*> controls;

  Screen() {
    gui.set_screen_size({1920, 1080});
    auto& panel = layer.make_child<PanelContainer>("Panel");
    panel.set_anchors_preset(Preset::FULL_RECT);
    auto& grid = panel.make_child<GridContainer>("Rejilla");
    grid.set_columns(10);
    // 20 rows of 10 cells, each a label and a button: 400 controls with text.
    for (int i = 0; i < 200; ++i) {
      auto& label = grid.make_child<Label>("L", "Objeto nº " + std::to_string(i) + " · ñ");
      label.set_outline_size(2);
      auto& button = grid.make_child<Button>("B", "Usar");
      button.set_custom_minimum_size({0, 0});
      controls.push_back(&label);
      controls.push_back(&button);
    }
  }
};

void report(benchmark::State& state, const Canvas& frame) {
  state.counters["draw_calls"] = static_cast<double>(frame.batches().size());
  state.counters["vertices"] = static_cast<double>(frame.vertices().size());
  state.counters["controls"] = 400;
}

// A steady frame: layout and replaying each control's kept drawing.
void BM_UiFrame(benchmark::State& state) {
  Screen s;
  Canvas frame;
  s.gui.compose(frame);
  for (auto _ : state) {
    s.gui.compose(frame);
    benchmark::DoNotOptimize(frame.vertices().data());
  }
  report(state, frame);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

// The worst frame: every control draws again (text shaped, boxes built).
void BM_UiFrameAllRedrawn(benchmark::State& state) {
  Screen s;
  Canvas frame;
  s.gui.compose(frame);
  for (auto _ : state) {
    for (Control* c : s.controls) c->queue_redraw();
    s.gui.compose(frame);
    benchmark::DoNotOptimize(frame.vertices().data());
  }
  report(state, frame);
}
BENCHMARK(BM_UiFrameAllRedrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
