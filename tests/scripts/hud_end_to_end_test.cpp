// The HUD's notices and dialogue against zerav-server on loopback, drawn offscreen: a new
// character stands in the refuge under the zone banner with its quest line and tracker, walks
// up to an NPC and talks to it with the mine key (E), reads its dialogue, walks out into the
// field under a new zone banner, falls to the monsters, sees the death panel and goes back to
// the refuge. The frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "scripts/avatar.hpp"
#include "scripts/local_player.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"

#include "art/npcs.hpp"
#include "engine/ui/label_3d.hpp"
#include "shared/npc_db.hpp"
#include "tests/scripts/window_driver.hpp"
#include "ui/hud.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <functional>
#include <optional>
#include <string>

using namespace zerav;

namespace {

using test::flat;
using test::slurp;

class HudPlay : public test::WindowDriver {
 protected:
  HudPlay() : WindowDriver("hud", {1280, 720}) {}

  // Holds W toward a point until within `metres` of it (flat) or out of `seconds`.
  bool walk_to(const glm::vec3& at, double metres, double seconds,
               const std::function<bool()>& stop = {}) {
    Main& m = *main_;
    key(SDL_SCANCODE_W, true);
    const bool there = frames_until(
        [&] {
          return !m.player().me || flat(m.player().me->position(), at) < metres || (stop && stop());
        },
        seconds,
        [&] {
          if (!m.player().me) return;
          const glm::vec3 me = m.player().me->position();
          if (flat(me, at) > 0.3) face({at.x - me.x, at.z - me.z});
        });
    key(SDL_SCANCODE_W, false);
    return there;
  }

  // The nearest living beast that is not a wolf (each camp's crystal guardian), if any.
  std::optional<glm::vec3> guardian() const {
    std::optional<glm::vec3> best;
    double best_d = 1e9;
    if (!main_->player().me) return best;
    for (const Value& v : main_->views().beasts()) {
      const Dict& r = v.dict();
      if (r.get_text("kind") == "wolf" || r.get_bool("dead")) continue;
      const glm::vec3 p(r.get_vec3("pos"));
      const double d = flat(p, main_->player().me->position());
      if (d < best_d) best_d = d, best = p;
    }
    return best;
  }
};

TEST_F(HudPlay, TalkWalkOutFallAndComeBack) {
  Main* client = start_window_client({1280, 720});
  if (!client) GTEST_SKIP() << "no GL context under the offscreen driver";
  Main& m = *client;
  ASSERT_TRUE(frames_until(
      [&] {
        return m.player().me != nullptr && !m.views().story.empty() && !m.views().beasts().empty();
      },
      60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  frames_until([] { return false; }, 1.0);
  Hud& hud = *m.hud;
  EXPECT_TRUE(hud.zone_banner->is_visible());
  const std::string refuge = hud.zone_banner->zone();
  EXPECT_FALSE(refuge.empty());
  EXPECT_TRUE(hud.quest_line->is_visible()) << "the chronicle's first step";
  ASSERT_NE(m.folk, nullptr);
  ASSERT_NE(m.folk->mark_of("shen_yun"), nullptr);
  EXPECT_TRUE(m.folk->mark_of("shen_yun")->is_visible()) << "its giver is marked";
  picture("refugio.png");

  // Up to the refuge's guardian and a word with him.
  const NpcDb::Npc& shen = *NpcDb::find("shen_yun");
  ASSERT_TRUE(walk_to(shen.pos, 2.0, 20.0));
  frames_until([&] { return m.views().nearby_npc == "shen_yun"; }, 3.0);
  ASSERT_EQ(m.views().nearby_npc, "shen_yun");
  m.player().do_action("mine");  // the E key
  ASSERT_TRUE(frames_until([&] { return hud.dialog->is_visible(); }, 3.0));
  EXPECT_EQ(hud.dialog->npc, "shen_yun");
  EXPECT_EQ(hud.dialog->name_line(), "Maestro Shen Yun · Guardián del Refugio");
  EXPECT_FALSE(hud.dialog->text().empty());
  frames_until([] { return false; }, 0.6);
  picture("dialogo.png");

  // Out of the refuge toward the guardian's camp: the dialogue closes, a new zone is named.
  std::optional<glm::vec3> camp = guardian();
  ASSERT_TRUE(camp.has_value());
  walk_to(*camp, 6.0, 60.0, [&] { return hud.zone_banner->zone() != refuge; });
  EXPECT_NE(hud.zone_banner->zone(), refuge);
  EXPECT_FALSE(hud.dialog->is_visible()) << "out of every NPC's range";
  frames_until([] { return false; }, 0.5);
  picture("zona.png");

  // Into the camp until the hero falls.
  const bool fell = frames_until([&] { return hud.death->is_down(); }, 150.0,
                                 [&] {
                                   if (!m.player().me) return;
                                   if (auto g = guardian()) {
                                     const glm::vec3 me = m.player().me->position();
                                     const bool close = flat(me, *g) < 1.5;
                                     key(SDL_SCANCODE_W, !close);
                                     if (!close) face({g->x - me.x, g->z - me.z});
                                   }
                                 });
  key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(fell) << "still standing";
  EXPECT_TRUE(hud.death->is_visible());
  EXPECT_TRUE(hud.death->city().disabled()) << "the ways back wait a moment";
  frames_until([&] { return !hud.death->city().disabled(); }, 5.0);
  frames_until([] { return false; }, 0.5);
  EXPECT_FALSE(hud.death->here().disabled());
  picture("caido.png");
  hud.death->city().pressed.emit();
  ASSERT_TRUE(frames_until([&] { return !hud.death->is_visible(); }, 10.0)) << "revived";
  frames_until([&] { return hud.zone_banner->zone() == refuge; }, 5.0);
  EXPECT_EQ(hud.zone_banner->zone(), refuge) << "back in the refuge";
  frames_until([] { return false; }, 0.5);
  picture("de_vuelta.png");
}

}  // namespace
