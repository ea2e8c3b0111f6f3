// The client against a scripted server on loopback that logs it in, welcomes it and then sends
// positions that are no numbers for the player, another player and a wolf: the client keeps every
// body where it was, keeps walking and sending its input, and takes the next good rows again.
#include "scripts/avatar.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "shared/monster_net.hpp"
#include "shared/net.hpp"
#include "shared/player_net.hpp"
#include "shared/secure_link.hpp"
#include "shared/terrain.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/shared/tls_fixture.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace zerav;

namespace {

constexpr int64_t OTHER = 77;
constexpr int64_t WOLF = 0;
const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class BadServer : public test::UserDirTest {
 protected:
  void SetUp() override {
    test::UserDirTest::SetUp();
    auto server = std::make_shared<wire::Host>(Net::registry());
    wire::ServerSettings settings;
    settings.bind_address = "127.0.0.1";
    ASSERT_EQ(server->create_server(settings), wire::HostError::NONE);
    ASSERT_EQ(SecureLink::secure_server(*server, test::self_signed_tls()), wire::HostError::NONE);
    server_hub_.set_peer(server);
    Net::Hub& s = server_hub_;
    s.account_requested.connect([&s](int peer, const std::string&, const std::string& user,
                                     const std::string&, const std::string&) {
      s.s_account(peer, Dict{{"ok", true}, {"token", "sesion"}, {"user", user}});
    });
    s.join_requested.connect([this, &s](int peer, const std::string& name, const std::string&,
                                        const std::string& hero, const std::string&,
                                        const std::string&) {
      peer_ = peer;
      s.s_welcome(peer, peer);
      s.s_profiles(peer, List{Dict{{"id", int64_t{peer}}, {"name", name}, {"hero", hero}},
                              Dict{{"id", OTHER}, {"name", "Otro"}, {"hero", "mei"}}});
      s.s_self(peer, Dict{{"speed_mult", 1.0}, {"level", 3}});
    });
    s.input_received.connect([this](int, glm::vec2 move, bool) {
      ++inputs_;
      if (!std::isfinite(move.x) || !std::isfinite(move.y)) ++bad_inputs_;
      last_move_ = move;
    });

    tree_ = std::make_unique<SceneTree>();
    tree_->root().make_child<Net::Hub>();
    main_ = &tree_->root().make_child<Main>(std::vector<std::string>{
        "--autoconnect", "--host=127.0.0.1", "--port=" + std::to_string(server->port()),
        "--name=Prueba", "--insecure-tls", "--token=t", "--user=ana", "--pass=secreta1"});
    main_->player().keys = &keys_;
  }
  void TearDown() override {
    tree_.reset();
    test::UserDirTest::TearDown();
  }

  // The rows of one server tick: the own player and the other at their places, and the wolf.
  void send_rows(glm::vec3 own, glm::vec3 other, glm::vec3 wolf) {
    if (peer_ < 0) return;
    PlayerNet::Row me, them;
    me.id = int32_t(peer_);
    me.pos = own;
    me.hp = me.max_hp = 100.0f;
    them.id = int32_t(OTHER);
    them.pos = other;
    them.hp = them.max_hp = 100.0f;
    const std::vector<PlayerNet::Row> rows = {me, them};
    // The self record and the rows go unreliable, as the server sends them, every tick.
    server_hub_.s_self(peer_, Dict{{"speed_mult", 1.0}, {"level", 3}});
    server_hub_.s_snapshot(peer_, PlayerNet::pack(rows), List{});
    // A row packed whole, then its position written over (the packer keeps only near ones).
    FloatArray packed = MonsterNet::pack(
        List{Dict{{"id", WOLF}, {"pos", TOWN + glm::vec3(4, 0, 0)}, {"hp", 50.0}}}, TOWN);
    packed[1] = wolf.x;
    packed[2] = wolf.y;
    packed[3] = wolf.z;
    server_hub_.s_monsters(peer_, packed);
  }
  // Frames of 1/60 s with the server polled; a server tick every third frame.
  bool run(int frames, const std::function<void()>& tick, const std::function<bool()>& done = {}) {
    for (int i = 0; i < frames; ++i) {
      server_hub_.poll(1);
      if (i % 3 == 0) tick();
      tree_->step(1.0 / 60.0);
      if (done && done()) return true;
    }
    return !done;
  }

  const glm::vec3 TOWN = Terrain::on_ground(0.0, 6.0);
  Net::Hub server_hub_;
  std::unique_ptr<SceneTree> tree_;
  Main* main_ = nullptr;
  input::Input keys_;
  int peer_ = -1;
  int inputs_ = 0, bad_inputs_ = 0;
  glm::vec2 last_move_{0.0f};
};

TEST_F(BadServer, PositionsThatAreNoNumbersLeaveTheClientPlayable) {
  const glm::vec3 other = TOWN + glm::vec3(3, 0, 0);
  const glm::vec3 wolf = TOWN + glm::vec3(4, 0, 0);
  auto good = [&] { send_rows(TOWN, other, wolf); };
  ASSERT_TRUE(run(900, good, [&] {
    return main_->player().me && main_->views().monster(WOLF) != nullptr;
  })) << "the client never joined the scripted server";
  AvatarView& me = *main_->player().me;
  ASSERT_NE(main_->views().avatar(OTHER), nullptr);
  run(30, good);
  const glm::vec3 start = me.position();
  ASSERT_TRUE(finite(start));

  // Walking while every row says NaN: the body moves on its own prediction, nothing is poisoned.
  const glm::vec3 nan(NOT_A_NUMBER);
  keys_.apply(test::key_event(SDL_SCANCODE_W, true));
  const int before = inputs_;
  bool stayed_finite = true;
  run(
      90, [&] { send_rows(nan, nan, nan); },
      [&] {
        AvatarView* them = main_->views().avatar(OTHER);
        MonsterView* beast = main_->views().monster(WOLF);
        stayed_finite = stayed_finite && finite(me.position()) && finite(me.server_position) &&
                        them && finite(them->position()) && beast && finite(beast->position()) &&
                        finite(beast->server_position);
        return false;
      });
  keys_.apply(test::key_event(SDL_SCANCODE_W, false));
  EXPECT_TRUE(stayed_finite);
  EXPECT_TRUE(main_->joined());
  EXPECT_EQ(main_->player().me, &me) << "the own view stays";
  EXPECT_GT(glm::length(glm::vec2(me.position().x - start.x, me.position().z - start.z)), 1.0f)
      << "the player kept walking";
  EXPECT_GT(inputs_, before + 20) << "the input kept reaching the server";
  EXPECT_EQ(bad_inputs_, 0);
  EXPECT_NE(last_move_, glm::vec2(0.0f));
  EXPECT_EQ(main_->views().avatar(OTHER)->server_position, other) << "the last good row stands";

  // Good rows again: the server's place is taken once more (far off: a snap).
  const glm::vec3 away = Terrain::on_ground(8.0, 14.0);
  run(
      120, [&] { send_rows(away, other, wolf); },
      [&] { return glm::distance(me.position(), away) < 0.5f; });
  EXPECT_LT(glm::distance(me.position(), away), 0.5f);
}

}  // namespace
