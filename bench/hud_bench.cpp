// The game layer of the HUD live: every widget built, the own player fed 20 times a second with
// cooldowns running, health falling and rising and the channel filling, the frame laid out and
// drawn into the batched canvas at 60 frames a second; with the notices live (an alert, a loot
// line and a bundle of gains every two seconds, the boss timer counting, the tracker and the
// quest line shown) in the second benchmark; the third adds the social and world widgets (a
// party of four with their vitals, 24 players and 40 monsters on the minimap, the own status
// effects, a siege running and the chat open with a line every second). Counters: the HUD's
// draw calls (batches) and vertices of a frame. Apart: the minimap's terrain picture of a
// domain, drawn once per domain on a worker thread.
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "ui/chat_panel.hpp"
#include "ui/hud.hpp"
#include "ui/minimap.hpp"
#include "ui/player_panel.hpp"
#include "ui/status_row.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace zerav;

namespace {

struct Game {
  SceneTree tree;
  ui::Gui& gui = tree.root().make_child<ui::Gui>();
  Hud& hud = tree.root().make_child<Hud>();
  int frame = 0;
  bool notices = false, social = false;

  explicit Game(bool with_notices = false, bool with_social = false)
      : notices(with_notices), social(with_social) {
    gui.set_screen_size({1280, 720});
    hud.show_game("Banco");
    hud.target->set_target("Lobo espiritual  Nv. 3", 0.6, "27 / 45", ui::rgb(0xd9482b));
    if (social) meet();
    if (!notices) return;
    hud.set_daily(Dict{
        {"day", "2027-01-01"}, {"checkin_day", ""}, {"progress", Dict{{"wolves", int64_t(4)}}}});
    hud.set_story_line(Dict{{"title", "2. Caza en los senderos"},
                            {"detail", "Cazá Lobos Espirituales (3/8)"},
                            {"locked", false}});
    hud.set_world(Dict{{"boss_in", 400.0}, {"boss", "valley_boss"}}, 0, "");
  }

  // A party, the own effects, a siege and the chat open.
  void meet() {
    List members;
    for (int64_t id = 1; id <= 4; ++id)
      members.emplace_back(Dict{{"id", id}, {"name", "Miembro " + std::to_string(id)}});
    hud.set_record("party", Dict{{"leader", int64_t(1)}, {"members", std::move(members)}});
    List effects;
    for (const char* id : {"atk_up", "food_tea", "poison", "pet_skill"}) {
      effects.emplace_back(Dict{{"id", id},
                                {"kind", std::string(id) == "pet_skill" ? "companion" : "buff"},
                                {"left", 120.0},
                                {"stacks", int64_t(1)},
                                {"icon", ""},
                                {"name", id},
                                {"desc", ""}});
    }
    hud.layer->panel->effects->set_effects(effects, 0);
    hud.layer->chat->toggle();
    hud.set_record("war", Dict{{"owners", List{Value("A"), Value("B"), Value("")}},
                               {"siege_veins", int64_t(3)},
                               {"siege", Dict{{"active", true}, {"end", int64_t(4102444800)}}}});
  }

  // The players and monsters of a snapshot, moving a little every time.
  static Dict world(double t) {
    List players, beasts;
    for (int64_t id = 1; id <= 24; ++id) {
      const float a = float(id) + float(t) * 0.2f;
      players.emplace_back(Dict{{"id", id},
                                {"pos", glm::vec3(40.0f * std::cos(a), 0.0f, 40.0f * std::sin(a))},
                                {"hp", 400.0 + 10.0 * double(id)},
                                {"max_hp", 940.0},
                                {"hero", "kaelen"},
                                {"level", int64_t(4)}});
    }
    for (int64_t id = 0; id < 40; ++id) {
      const float a = float(id) * 0.7f + float(t) * 0.1f;
      beasts.emplace_back(Dict{{"id", id},
                               {"pos", glm::vec3(90.0f * std::cos(a), 0.0f, 90.0f * std::sin(a))},
                               {"kind", id % 5 == 0 ? "golem" : "wolf"}});
    }
    return Dict{{"rows", std::move(players)},
                {"party_chi", Dict{{"2", 40.0}, {"3", 70.0}}},
                {"me", int64_t(1)},
                {"yaw", t},
                {"veins", List{Value(int64_t(5)), Value(int64_t(0)), Value(int64_t(3))}},
                {"beasts", std::move(beasts)}};
  }

  // Every two seconds: an alert, a loot line and a bundle of gains.
  void tell() {
    hud.alert("¡Lobo espiritual se enoja! Golpea más seguido y más fuerte");
    hud.loot(Dict{{"slot", "weapon"}, {"rarity", int64_t(2)}, {"grade", int64_t(1)}});
    hud.gains->push_gains(Dict{{"xp", int64_t(1250)},
                               {"currencies", Dict{{"crystals", int64_t(3)}}},
                               {"items", Dict{{"potion_hp", int64_t(2)}}}});
  }

  // One frame; every third one brings a player record, as snapshots do at 20 Hz.
  void step(ui::Canvas& out) {
    ++frame;
    if (notices && frame % 120 == 1) tell();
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
      if (social) hud.set_record("players", world(t));
    }
    if (social && frame % 60 == 0) {
      hud.set_record("chat", Dict{{"channel", "chat"}, {"name", "Ana"}, {"text", "hola valle"}});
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

void BM_HudGameLayerWithNotices(benchmark::State& state) {
  Game g(true);
  ui::Canvas frame;
  for (int i = 0; i < 120; ++i) g.step(frame);
  for (auto _ : state) {
    g.step(frame);
    benchmark::DoNotOptimize(frame.vertices().data());
  }
  state.counters["draw_calls"] = static_cast<double>(frame.batches().size());
  state.counters["vertices"] = static_cast<double>(frame.vertices().size());
}
BENCHMARK(BM_HudGameLayerWithNotices)->Unit(benchmark::kMicrosecond);

void BM_HudGameLayerWithEverything(benchmark::State& state) {
  Game g(true, true);
  ui::Canvas frame;
  for (int i = 0; i < 120; ++i) g.step(frame);
  for (auto _ : state) {
    g.step(frame);
    benchmark::DoNotOptimize(frame.vertices().data());
  }
  state.counters["draw_calls"] = static_cast<double>(frame.batches().size());
  state.counters["vertices"] = static_cast<double>(frame.vertices().size());
}
BENCHMARK(BM_HudGameLayerWithEverything)->Unit(benchmark::kMicrosecond);

// The terrain picture of a domain at the minimap's size, as its worker draws it once.
void BM_MinimapTerrainPicture(benchmark::State& state) {
  for (auto _ : state) {
    render::Image img = Minimap::draw_terrain(int(state.range(0)));
    benchmark::DoNotOptimize(img.pixels.data());
  }
}
BENCHMARK(BM_MinimapTerrainPicture)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
