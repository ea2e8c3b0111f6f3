// Playing end to end against zerav-server on loopback, drawn offscreen: the client joins,
// walks 20 m with a held key and stays within the reconciliation tolerance of the server,
// walks on to the nearest wolf, targets it and sees it move; a second client (the game's own
// bot, another process) runs circles and its avatar moves smoothly on the first one's screen.
// Then the same walk with 5 % of the client's datagrams lost and 100 ms added never snaps.
// The frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "scripts/avatar.hpp"
#include "scripts/local_control.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"

#include "engine/net/faults.hpp"
#include "shared/terrain.hpp"
#include "tests/scripts/client_driver.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdint>

using namespace zerav;

namespace {

using test::flat;
using test::slurp;

class Play : public test::ClientDriver {
 protected:
  Play() : ClientDriver("play", {960, 540}) {}
  // Holds W, turning toward `other` every frame, until within `metres` of it (flat) or out of
  // `seconds`.
  void walk_up_to(AvatarView& other, double metres, double seconds) {
    Main& m = *main_;
    key(SDL_SCANCODE_W, true);
    run_until([&] { return flat(m.player().me->position(), other.position()) < metres; }, seconds,
              [&] {
                face({other.position().x - m.player().me->position().x,
                      other.position().z - m.player().me->position().z});
              });
    key(SDL_SCANCODE_W, false);
  }
};

TEST_F(Play, WalkTargetAWolfAndWatchAnotherPlayer) {
  Main& m = start_client();
  ASSERT_TRUE(
      run_until([&] { return m.player().me != nullptr && !m.views().beasts().empty(); }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  start_bot();
  // Settle, then walk 20 m toward the nearest wolf.
  run_until([] { return false; }, 1.0);
  const int64_t wolf = nearest_wolf();
  ASSERT_GE(wolf, 0);
  const glm::vec3 wolf_at = m.views().monsters.at(wolf)->position();
  const glm::vec3 start = m.player().me->position();
  int snaps = 0;
  const double worst = walk({wolf_at.x - start.x, wolf_at.z - start.z}, 20.0, 15.0, &snaps);
  EXPECT_LT(worst, LocalControl::SNAP_ERROR) << "never far enough from the server to snap";
  EXPECT_EQ(snaps, 0);
  // Standing still, the prediction settles onto the server's position.
  run_until(
      [&] {
        return glm::distance(m.player().me->position(), m.player().me->server_position) <= 0.15f;
      },
      3.0);
  EXPECT_LE(glm::distance(m.player().me->position(), m.player().me->server_position),
            0.15f + 1e-3f);

  // On toward the wolf until it is the target.
  const glm::vec3 here = m.player().me->position();
  face({wolf_at.x - here.x, wolf_at.z - here.z});
  key(SDL_SCANCODE_W, true);
  const bool targeted = run_until([&] { return m.views().target_id >= 0; }, 15.0);
  key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(targeted) << "no monster within reach";
  EXPECT_TRUE(m.hud->target->is_visible());
  EXPECT_EQ(m.hud->target->target_kind, "m");
  MonsterView& target = *m.views().monsters.at(m.views().target_id);
  const glm::vec3 seen = target.position();
  // An idle wolf rests up to 6 s between strolls, and a stroll can start close by.
  run_until([&] { return glm::distance(target.position(), seen) > 0.5f; }, 20.0);
  EXPECT_GT(glm::distance(target.position(), seen), 0.5f) << "the wolf moves on screen";
  const glm::vec3 wolf_now = target.position();
  EXPECT_NEAR(wolf_now.y, Terrain::height(wolf_now.x, wolf_now.z), 0.6)
      << "it stands on the ground";
  face({target.position().x - m.player().me->position().x,
        target.position().z - m.player().me->position().z});
  run_until([] { return false; }, 0.5);
  shot("wolf.png");

  // The other player: smooth on this screen (it moves, never faster than a dash between two
  // frames: no jumps when snapshots arrive).
  // The bot is a whole client of its own that builds the world and its navigation first: on a
  // machine busy with other work that can take minutes.
  ASSERT_TRUE(run_until([&] { return m.views().avatars.size() >= 2; }, 240.0))
      << slurp(dir_ / "bot.log");
  AvatarView* other = nullptr;
  for (auto& [id, v] : m.views().avatars)
    if (v != m.player().me) other = v;
  ASSERT_NE(other, nullptr);
  // Back to the town, near enough to see the other player well.
  walk_up_to(*other, 7.0, 25.0);
  run_until([] { return false; }, 1.0);
  glm::vec3 last = other->position();
  double fastest = 0.0, travelled = 0.0;
  // The bot sends its keys from a client of its own: on a busy machine its frames (and so its
  // running) can stall for seconds, so it is given a while to cover the distance.
  run_until([&] { return travelled > 4.0; }, 15.0,
            [&] {
              const double step = glm::distance(other->position(), last);
              last = other->position();
              // Speed over the frame, so a slow frame on a busy machine is not taken for a jump.
              fastest = std::max(fastest, step / std::max(tree_->frame_delta(), 1e-3));
              travelled += step;
            });
  EXPECT_GT(travelled, 4.0) << "the bot runs its circle";
  EXPECT_LT(fastest, 16.0) << "no jumps between frames (m/s)";
  // The bot has run on meanwhile: close in again for the picture.
  walk_up_to(*other, 4.0, 20.0);
  face({other->position().x - m.player().me->position().x,
        other->position().z - m.player().me->position().z});
  run_until([] { return false; }, 0.3);
  shot("other_player.png");
}

TEST_F(Play, LossAndDelayNeverSnapOnOpenGround) {
  Main& m = start_client();
  ASSERT_TRUE(run_until([&] { return m.player().me != nullptr; }, 60.0)) << m.hud->menu_message();
  wire::FaultSettings faults;
  faults.drop = 0.05;
  faults.delay_ms = 100;
  m.session().peer()->faults().seed(11);
  m.session().peer()->faults().set(faults);
  run_until([] { return false; }, 1.0);
  int snaps = 0;
  // Along the open path from the town toward the first vein, then back.
  const double out = walk({0.0f, -1.0f}, 14.0, 12.0, &snaps);
  const double back = walk({0.0f, 1.0f}, 10.0, 12.0, &snaps);
  EXPECT_EQ(snaps, 0);
  EXPECT_LT(std::max(out, back), LocalControl::SNAP_ERROR);
  // The walks went through the faults: datagrams were lost and held back.
  const wire::FaultCounters sent = m.session().peer()->faults().counters();
  EXPECT_GT(sent.dropped, 0u);
  EXPECT_GT(sent.delayed, 0u);
}

}  // namespace
