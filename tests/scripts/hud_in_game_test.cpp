// The game layer of the HUD in the game, against zerav-server on loopback: the client joins in an
// offscreen window, walks up to the nearest wolf and takes its bites, then strikes with each
// technique it has. The health bar falls and its pale ghost eases down after it, the chi bar
// falls with each technique, the cooldown clocks run and end ready, locked techniques show the
// level that opens them, and the window's pictures at 1280x720, 1920x1080 and 1024x768 stay for a
// look with ZERAV_KEEP_FRAMES set.
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/view_settings.hpp"

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/combat.hpp"
#include "shared/net.hpp"
#include "tests/scripts/client_driver.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/hud.hpp"
#include "ui/player_panel.hpp"
#include "ui/skill_button.hpp"
#include "ui/stat_bar.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

using namespace zerav;

namespace {

class HudInGame : public test::ClientDriver {
 protected:
  HudInGame() : ClientDriver("hud_juego", {1280, 720}) {}

  // Frames in real time on the window's tree; the window draws only when a picture is taken,
  // so a slow software renderer does not hold the ticks back.
  bool frames_until(const std::function<bool()>& done, double seconds,
                    const std::function<void()>& each = {}) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
      const auto now = Clock::now();
      app_->pump_events();
      app_->tree().step(std::min(std::chrono::duration<double>(now - last).count(), 0.25));
      last = now;
      if (each) each();
      if (done()) return true;
    }
    return false;
  }
  // The window at `size`, drawn a few times and saved as `name`; gives the picture.
  render::Image picture(glm::ivec2 size, const std::string& name) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(app_->window()), size.x, size.y);
    for (int i = 0; i < 4; ++i) {
      app_->pump_events();
      app_->step(1.0 / 60.0);
    }
    render::Image img = app_->read_frame();
    EXPECT_TRUE(render::save_png(img, (dir_ / name).string()));
    return img;
  }

  std::unique_ptr<app::App> app_;
};

TEST_F(HudInGame, BitesAndEveryTechniqueReachTheBarsAndTheFan) {
  app_ = test::open_game_window({1280, 720});
  if (!app_) GTEST_SKIP() << "no GL context under the offscreen driver";
  Main& m = app_->tree().root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(port_), "--name=Prueba",
      "--calidad=rendimiento"});
  m.player().keys = &keys_;
  main_ = &m;
  m.view_changed.connect(m, [this](const Graphics::ViewQuality& q, const std::string& profile) {
    if (render::Renderer* r = app_->renderer())
      r->set_settings(ViewSettings::apply(r->settings(), q, profile));
  });
  m.on_window_resized(app_->size());
  app_->resized.connect(m, [&m](glm::ivec2 pixels) { m.on_window_resized(pixels); });

  ASSERT_TRUE(
      frames_until([&] { return m.player().me != nullptr && !m.views().beasts().empty(); }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << test::slurp(dir_ / "server.log");
  ASSERT_NE(m.hud->layer, nullptr);
  GameLayer& layer = *m.hud->layer;
  StatBar& hp = *layer.panel->hp;
  StatBar& chi = *layer.panel->chi;
  frames_until([] { return false; }, 1.0);
  const double full_hp = hp.value();
  ASSERT_GT(full_hp, 0.0) << "the health bar got the self record";
  EXPECT_DOUBLE_EQ(hp.max_value, full_hp) << "a new hero starts whole";
  const auto full = picture({1280, 720}, "unido_1280.png");
  EXPECT_EQ(full.width, 1280);

  // Each technique in turn: the ones a new hero has run their clocks and spend chi; the locked
  // ones name the level that opens them.
  int struck = 0;
  for (const Combat::StrikeRow& row : Combat::SKILLS) {
    const auto it = layer.actions.find(row.kind);
    ASSERT_NE(it, layer.actions.end()) << row.kind;
    SkillButton& b = *it->second;
    if (b.locked_level() > 0) {
      EXPECT_GT(b.locked_level(), 1) << row.kind;
      continue;
    }
    if (m.hud->death->is_visible()) break;  // felled: the techniques wait for the return
    frames_until([&] { return b.cooldown() <= 0.0; }, row.cooldown + 2.0);
    const double chi_before = chi.value();
    m.player().do_action(std::string(row.kind));
    const bool clock = frames_until([&] { return b.cooldown() > 0.0 && b.seconds() > 0.0; }, 3.0);
    EXPECT_TRUE(clock) << row.kind << ": its cooldown clock runs";
    if (!clock) continue;
    ++struck;
    if (row.chi > 0.0) {
      EXPECT_LT(chi.value(), chi_before) << row.kind << " spends chi";
    }
    if (struck == 1) picture({1920, 1080}, "tecnica_1920.png");
    if (struck == 2) picture({1024, 768}, "tecnica_1024.png");
    EXPECT_TRUE(frames_until([&] { return b.cooldown() <= 0.0; }, row.cooldown + 3.0))
        << row.kind << ": ready again after its wait";
  }
  EXPECT_GE(struck, 2) << "the basic strike and the first skill are a new hero's";
  const auto narrow = picture({1024, 768}, "final_1024.png");

  // Up to the nearest wolf, then stand and let the pack bite.
  const int64_t wolf = nearest_wolf();
  ASSERT_GE(wolf, 0);
  key(SDL_SCANCODE_W, true);
  const bool near = frames_until(
      [&] {
        const auto it = m.views().monsters.find(wolf);
        return !m.player().me || it == m.views().monsters.end() ||
               test::flat(it->second->position(), m.player().me->position()) < 3.0;
      },
      60.0,
      [&] {
        const auto it = m.views().monsters.find(wolf);
        if (!m.player().me || it == m.views().monsters.end()) return;
        const glm::vec3 w = it->second->position(), me = m.player().me->position();
        face({w.x - me.x, w.z - me.z});
      });
  key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(near) << "the wolf was not reached";

  // The first bite: the value drops and the ghost holds above it, then eases down to it.
  double ghost_gap = 0.0;
  ASSERT_TRUE(frames_until(
      [&] {
        ghost_gap = std::max(ghost_gap, double(hp.trail().x) - hp.value());
        return hp.value() < full_hp;
      },
      60.0))
      << "no bite in a minute beside the wolf";
  EXPECT_GT(ghost_gap + double(hp.trail().x) - hp.value(), 0.0) << "the ghost held the old value";
  const auto bitten = picture({1280, 720}, "mordida_1280.png");
  EXPECT_EQ(bitten.height, 720);
  // More bites may follow, each holding the ghost again; between them it slides down.
  double last_ghost = hp.trail().x;
  const bool eased = frames_until(
      [&] {
        const double g = hp.trail().x;
        const bool sliding = g < last_ghost && g > hp.value();
        last_ghost = g;
        return sliding;
      },
      15.0);
  EXPECT_TRUE(eased) << "the ghost eased down towards the value";

  EXPECT_EQ(narrow.width, 1024);
  EXPECT_EQ(narrow.height, 768);
  test::keep_open(std::move(app_));
}

}  // namespace
