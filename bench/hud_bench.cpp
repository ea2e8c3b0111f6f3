// The game layer of the HUD live: every widget built, the own player fed 20 times a second with
// cooldowns running, health falling and rising and the channel filling, the frame laid out and
// drawn into the batched canvas at 60 frames a second. Counters: the HUD's draw calls (batches)
// and vertices of a frame.
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "ui/hud.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace zerav;

namespace {

struct Game {
  SceneTree tree;
  ui::Gui& gui = tree.root().make_child<ui::Gui>();
  Hud& hud = tree.root().make_child<Hud>();
  int frame = 0;

  Game() {
    gui.set_screen_size({1280, 720});
    hud.show_game("Banco");
    hud.target->set_target("Lobo espiritual  Nv. 3", 0.6, "27 / 45", ui::rgb(0xd9482b));
  }

  // One frame; every third one brings a player record, as snapshots do at 20 Hz.
  void step(ui::Canvas& out) {
    ++frame;
    if (frame % 3 == 0) {
      const double t = frame / 60.0;
      const double left = std::fmod(t, 3.0);
      Dict entry{{"level", int64_t(4)},
                 {"power", 5200.0 + double(frame % 7)},
                 {"hp", 500.0 + 300.0 * std::sin(t)},
                 {"max_hp", 940.0},
                 {"chi", 200.0 + 100.0 * std::cos(t)},
                 {"max_chi", 410.0},
                 {"crystals", int64_t(frame / 90)},
                 {"steel", int64_t(3)},
                 {"xp", int64_t(frame % 500)},
                 {"channel", std::fmod(t, 2.5) / 2.5},
                 {"cooldowns", Dict{{"attack", std::fmod(t, 0.6)},
                                    {"skill", 3.0 - left},
                                    {"whirl", 6.0 - std::fmod(t, 6.0)},
                                    {"potion_hp", 8.0 - std::fmod(t, 8.0)}}},
                 {"potions", Dict{{"potion_hp", int64_t(5)}, {"potion_chi", int64_t(5)}}},
                 {"ultimate", std::fmod(t * 10.0, 100.0)},
                 {"hero", "kaelen"},
                 {"pos", glm::vec3(30.0f, 0.0f, 10.0f)}};
      hud.set_record("player", Dict{{"entry", entry}, {"zone", int64_t(1)}, {"dash", 0.0}});
    }
    tree.step(1.0 / 60.0);
    gui.compose(out);
  }
};

void BM_HudGameLayerFrame(benchmark::State& state) {
  Game g;
  ui::Canvas frame;
  for (int i = 0; i < 120; ++i) g.step(frame);  // past the first layout and the art lookups
  for (auto _ : state) {
    g.step(frame);
    benchmark::DoNotOptimize(frame.vertices().data());
  }
  state.counters["draw_calls"] = static_cast<double>(frame.batches().size());
  state.counters["vertices"] = static_cast<double>(frame.vertices().size());
}
BENCHMARK(BM_HudGameLayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
