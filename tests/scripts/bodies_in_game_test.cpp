// The bodies in the game, against zerav-server on loopback, in the game's offscreen window: an
// archer of level 10 with a spirit in her team joins, mounts in the refuge and rides to the
// nearest crystal vein with the spirit behind, gets off and mines it, looses arrows at the
// nearest wolf pack, then waits by the valley boss's place until it comes out. Each moment's
// picture stays for a look with ZERAV_KEEP_FRAMES set.
#include "art/beast.hpp"
#include "scripts/companion_views.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/mount_views.hpp"
#include "scripts/traveler.hpp"

#include "server/store.hpp"
#include "shared/events_db.hpp"
#include "shared/mount_rules.hpp"
#include "shared/net.hpp"
#include "shared/rules.hpp"
#include "shared/spirits.hpp"
#include "tests/scripts/window_driver.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>

#include <string>

using namespace zerav;

namespace {

constexpr const char* USER = "arquera";
constexpr const char* PASS = "clave-de-la-arquera";

class BodiesInGame : public test::WindowDriver {
 protected:
  BodiesInGame() : WindowDriver("cuerpos_juego", {1280, 720}) {}

  // The account and its character written to the server's store while it is down: level 10
  // (the first mount) and the first spirit owned and leading the team, which follows her.
  void seed_character() {
    test::stop_process(server_);
    ASSERT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(hash, PASS, std::char_traits<char>::length(PASS),
                                crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
              0);
    {
      server::Store store;
      ASSERT_EQ(store.open(dir_ / "data" / server::STORE_FILE), "");
      ASSERT_TRUE(store.create_account({USER, "Arquera", hash}));
      const std::string pet(Spirits::CATALOG.front().id);
      Dict spirits = Spirits::new_state();
      spirits.set("owned", Dict{{pet, Value(int64_t{1})}});
      spirits.set("teams", List{Value(List{Value(pet)}), Value(List{})});
      ASSERT_TRUE(store.save_character(USER, MountRules::UNLOCK_LEVEL, 0,
                                       Dict{{"spirits", Value(spirits)}}));
    }
    ASSERT_NO_FATAL_FAILURE(test::start_server(server_bin_, dir_, port_, server_));
  }

  // Walks by a route to `to` until within `near` metres (flat).
  bool walk_to(Main& m, glm::vec3 to, double near, double seconds) {
    m.traveler->walk(to);
    double next_route = 2.0, clock = 0.0;
    return frames_until(
        [&] { return m.player().me && test::flat(m.player().me->position(), to) < near; }, seconds,
        [&] {
          clock += 1.0 / 60.0;
          if (clock >= next_route) {  // planned again now and then, as a player clicks again
            m.traveler->walk(to);
            next_route = clock + 2.0;
          }
        });
  }
};

TEST_F(BodiesInGame, ArcherRiderCompanionMinerAndTheValleyBoss) {
  ASSERT_NO_FATAL_FAILURE(seed_character());
  Main* client = start_window_client(
      {1280, 720}, {std::string("--user=") + USER, std::string("--pass=") + PASS, "--clase=vael"});
  if (!client) GTEST_SKIP() << "no GL context under the offscreen driver";
  Main& m = *client;
  ASSERT_TRUE(frames_until([&] { return m.player().me != nullptr; }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << test::slurp(dir_ / "server.log");
  const int64_t me_id = m.session().my_id();
  AvatarView& me = *m.player().me;
  EXPECT_EQ(me.hero, "vael");

  // The spirit leading the stored team comes out beside its owner.
  ASSERT_TRUE(frames_until([&] { return m.pets->has_pet(me_id); }, 10.0))
      << "no companion for the owner";
  ASSERT_NE(m.pets->body_of(me_id), nullptr);

  // Mounted, riding toward the nearest vein, the companion following.
  const glm::vec3 vein = Rules::VEINS.front();
  frames_until([] { return false; }, 1.0);
  m.player().do_action("mount");
  ASSERT_TRUE(frames_until([&] { return m.mounts->riding(me_id); }, 8.0)) << "never mounted";
  ASSERT_NE(m.mounts->body_of(me_id), nullptr);
  const glm::vec3 from = me.position();
  walk_to(m, vein, 16.0, 12.0);
  EXPECT_GT(test::flat(me.position(), from), 3.0) << "the mount carried its rider nowhere";
  face({vein.x - me.position().x, vein.z - me.position().z});
  // The companion closes up on its stopped owner within a few frames, however long they take.
  frames_until(
      [&] {
        const Beast* pet = m.pets->body_of(me_id);
        return !pet || test::flat(pet->global_position(), me.global_position()) < 6.0;
      },
      4.0);
  picture("jinete.png");
  if (Beast* pet = m.pets->body_of(me_id)) {
    EXPECT_LT(test::flat(pet->global_position(), me.global_position()), 8.0)
        << "the companion was left behind: " << glm::to_string(pet->global_position()) << " "
        << glm::to_string(pet->position()) << " owner " << glm::to_string(me.global_position());
  }

  // Off the mount at the vein, and mining it.
  if (m.mounts->riding(me_id)) m.player().do_action("mount");
  frames_until([&] { return !m.mounts->riding(me_id); }, 5.0);
  ASSERT_TRUE(walk_to(m, vein, 2.4, 40.0)) << "never reached the vein";
  m.traveler->stop();
  m.player().stop_moving();
  frames_until([] { return false; }, 1.0);  // standing: a step breaks the dig
  face({vein.x - me.position().x, vein.z - me.position().z});
  m.player().do_action("mine");
  ASSERT_TRUE(frames_until([&] { return me.body_state() == "mine"; }, 5.0))
      << "the miner never swung (" << me.body_state() << ", " << m.hud->notice() << ", "
      << test::flat(me.position(), vein) << " m)";
  frames_until([] { return false; }, 0.7);
  picture("minero.png");

  // Out of the refuge to the nearest wolf, and arrows at it, the bow drawn in the picture.
  int loosed = 0;
  Net::find_hub(m)->event_received.connect(m, [&](const std::string& kind, const Dict& d) {
    if (kind == "strike" && d.get_int("id", -1) == me_id) ++loosed;
  });
  auto nearest_wolf = [&]() -> MonsterView* {
    MonsterView* wolf = nullptr;
    double best = 1e9;
    for (const auto& [id, view] : m.views().monsters) {
      if (!view || view->is_boss() || !view->is_visible_in_tree()) continue;
      if (!m.views().beast_alive(id)) continue;
      const double d = test::flat(view->global_position(), me.position());
      if (d < best) best = d, wolf = view;
    }
    return wolf;
  };
  ASSERT_TRUE(frames_until([&] { return nearest_wolf() != nullptr; }, 20.0)) << "no wolf in view";
  for (int leg = 0; leg < 10; ++leg) {
    MonsterView* wolf = nearest_wolf();
    if (!wolf || test::flat(wolf->global_position(), me.position()) < 7.0) break;
    walk_to(m, wolf->global_position(), 7.0, 4.0);
  }
  m.traveler->stop();
  m.player().stop_moving();
  frames_until([] { return false; }, 0.8);
  for (int i = 0; i < 5 && !m.hud->death->is_visible(); ++i) {
    MonsterView* wolf = nearest_wolf();
    if (!wolf) break;
    const glm::vec3 w = wolf->global_position() - me.position();
    face({w.x, w.z});
    m.player().do_action(i == 3 ? "skill" : "attack");
    frames_until([] { return false; }, 0.3);
    if (i == 0) picture("arquera_disparo.png");
    if (i == 2) picture("manada.png");
    frames_until([] { return false; }, 0.8);
  }
  EXPECT_GT(loosed, 0) << "the archer never loosed";
  if (m.hud->death->is_visible()) {
    m.hud->death->chosen.emit("here");
    frames_until([&] { return !m.hud->death->is_visible(); }, 10.0);
  }

  // The valley boss comes out on its schedule, two minutes after the server's start.
  walk_to(m, Events::BOSS_SPOT + glm::vec3(0.0f, 0.0f, 9.0f), 3.0, 30.0);
  m.traveler->stop();
  m.player().stop_moving();
  MonsterView* boss = nullptr;
  ASSERT_TRUE(frames_until(
      [&] {
        for (const auto& [id, view] : m.views().monsters)
          if (view && view->is_boss() && view->is_visible_in_tree()) boss = view;
        return boss != nullptr;
      },
      Events::BOSS_FIRST + 20.0))
      << "the valley boss never came out";
  const glm::vec3 b = boss->global_position() - me.position();
  face({b.x, b.z});
  frames_until([] { return false; }, 1.5);
  picture("jefe_valle.png");
  EXPECT_FALSE(boss->boss_id().empty());
}

}  // namespace
