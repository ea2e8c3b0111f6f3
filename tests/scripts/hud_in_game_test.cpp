// The game layer of the HUD in the game, against zerav-server on loopback: the client joins in an
// offscreen window, walks up to the nearest wolf and takes its bites, then strikes with each
// technique it has. The health bar falls and its pale ghost eases down after it, the chi bar
// falls with each technique, the cooldown clocks run and end ready, locked techniques show the
// level that opens them, and the window's pictures at 1280x720, 1920x1080 and 1024x768 stay for a
// look with ZERAV_KEEP_FRAMES set.
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/combat.hpp"
#include "shared/net.hpp"
#include "tests/scripts/window_driver.hpp"
#include "ui/hud.hpp"
#include "ui/player_panel.hpp"
#include "ui/skill_button.hpp"
#include "ui/stat_bar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace zerav;

namespace {

class HudInGame : public test::WindowDriver {
 protected:
  HudInGame() : WindowDriver("hud_juego", {1280, 720}) {}
};

TEST_F(HudInGame, BitesAndEveryTechniqueReachTheBarsAndTheFan) {
  Main* client = start_window_client({1280, 720});
  if (!client) GTEST_SKIP() << "no GL context under the offscreen driver";
  Main& m = *client;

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
  const auto full = picture("unido_1280.png", glm::ivec2(1280, 720));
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
    if (struck == 1) picture("tecnica_1920.png", glm::ivec2(1920, 1080));
    if (struck == 2) picture("tecnica_1024.png", glm::ivec2(1024, 768));
    EXPECT_TRUE(frames_until([&] { return b.cooldown() <= 0.0; }, row.cooldown + 3.0))
        << row.kind << ": ready again after its wait";
  }
  EXPECT_GE(struck, 2) << "the basic strike and the first skill are a new hero's";
  const auto narrow = picture("final_1024.png", glm::ivec2(1024, 768));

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
  const auto bitten = picture("mordida_1280.png", glm::ivec2(1280, 720));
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
}

}  // namespace
