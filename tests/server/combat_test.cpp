// Blows between players, the ultimate and the running effects on stats, on a server without a
// network: what it would send is caught by its sink, and what it stores is read back from the
// store after the players leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "server/game.hpp"
#include "server_fixture.hpp"
#include "shared/effect_rules.hpp"
#include "shared/events_db.hpp"
#include "shared/pvp_rules.hpp"
#include "shared/skill_db.hpp"
#include "shared/terrain.hpp"

namespace zerav::server::testing {
namespace {

struct Sent {
  int peer = 0;
  std::string call;
  List args;
};

class ServerCombat : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    dir_ = temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ServerConfig config;
    config.data_dir = dir_;
    config.accounts.cost = HashCost::lightest();
    config.boss_first = 1.0e6;  // no valley boss in these fights
    server_ = std::make_unique<GameServer>(config);
    ASSERT_EQ(server_->start_offline([this](int peer, std::string_view call, const List& args) {
      sent_.push_back({peer, std::string(call), args});
    }),
              "");
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
    log::set_quiet(false);
  }

  // A stored player of `level` standing on the ground at (x, z).
  Player& add(std::string_view name, double x, double z, int level) {
    const int peer = server_->add_offline_player(name, Terrain::on_ground(x, z), true);
    Player& p = *server_->joined(peer);
    p.level = level;
    server_->refresh_stats(p);
    p.stats.set("crit_rate", 0.0);
    p.hp = p.max_hp();
    return p;
  }

  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) server_->tick();
  }

  void act(const Player& p, std::string_view action) {
    server_->route(p.peer, "c_action", action, "");
  }

  // The event payloads of a kind sent to a peer since `from` messages.
  std::vector<Dict> events(int peer, std::string_view kind, size_t from = 0) const {
    std::vector<Dict> out;
    for (size_t i = from; i < sent_.size(); ++i)
      if (sent_[i].peer == peer && sent_[i].call == "s_event" && sent_[i].args[0].as_text() == kind)
        out.push_back(sent_[i].args[1].to_dict());
    return out;
  }

  // The last profile of `of` that `to` was sent, empty for none.
  Dict profile(int to, int of) const {
    Dict out;
    for (const Sent& s : sent_)
      if (s.peer == to && s.call == "s_profiles")
        for (const Value& v : s.args[0].to_list())
          if (v.to_dict().get_int("id") == of) out = v.to_dict();
    return out;
  }

  std::filesystem::path dir_;
  std::unique_ptr<GameServer> server_;
  std::vector<Sent> sent_;
};

TEST_F(ServerCombat, PosturesGateBlowsAndAnUnprovokedKillMakesTheKillerWanted) {
  // Both inside the contested ground around the valley boss's point.
  const glm::vec3 spot = Events::BOSS_SPOT;
  Player& a = add("Agresora", spot.x, spot.z, 30);
  Player& b = add("Paseante", spot.x + 1.0, spot.z, 1);
  run(1.0);
  ASSERT_TRUE(Rules::can_damage(a.pos(), b.pos()));
  const double full = b.hp;
  // Pacifista hurts no one; Disputa only the hostile and the wanted.
  for (int posture : {PvpRules::PEACE, PvpRules::DISPUTE}) {
    ASSERT_EQ(a.posture, posture);
    act(a, "attack");
    run(1.0);
    EXPECT_EQ(b.hp, full) << "posture " << posture;
    act(a, "mode");
  }
  ASSERT_EQ(a.posture, PvpRules::HOSTILE);
  EXPECT_EQ(profile(b.peer, a.peer).get_int("posture"), PvpRules::HOSTILE);
  EXPECT_TRUE(profile(b.peer, a.peer).get_bool("hostile"));
  // Hostil strikes anyone in contested ground until the other falls.
  const size_t before = sent_.size();
  for (int i = 0; i < 20 && !b.dead; ++i) {
    act(a, "attack");
    run(1.0);
  }
  ASSERT_TRUE(b.dead);
  const std::vector<Dict> hits = events(b.peer, "hit", before);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().get_int("player"), b.peer);
  EXPECT_EQ(hits.front().get_int("by"), a.peer);
  EXPECT_EQ(a.notoriety, PvpRules::PER_KILL);
  EXPECT_TRUE(profile(b.peer, a.peer).get_bool("wanted"));
  EXPECT_GT(a.pvp_left, 0.0);
  // The killer's own records say so: the self record and the status effect list.
  run(0.2);
  Dict self;
  List effects;
  for (const Sent& m : sent_)
    if (m.peer == a.peer && m.call == "s_self") self = m.args[0].to_dict();
  EXPECT_EQ(self.get_int("notoriety"), PvpRules::PER_KILL);
  EXPECT_EQ(self.get_int("posture"), PvpRules::HOSTILE);
  for (const Sent& m : sent_)
    if (m.peer == a.peer && m.call == "s_effects") effects = m.args[0].to_list();
  EXPECT_TRUE(std::any_of(effects.begin(), effects.end(), [](const Value& e) {
    return e.to_dict().get_text("id") == "notoriety";
  }));

  // A point of notoriety falls for each clean stretch.
  run(PvpRules::DECAY_SECONDS + 0.1);
  EXPECT_EQ(a.notoriety, PvpRules::PER_KILL - 1);
  const int peer_a = a.peer;
  server_->remove_offline_player(peer_a);
  server_->remove_offline_player(b.peer);
  const Dict pvp = server_->store()
                       .character("bench_" + std::to_string(peer_a))
                       ->records.get_dict("world")
                       .get_dict("pvp");
  EXPECT_EQ(pvp.get_int("posture"), PvpRules::HOSTILE);
  EXPECT_EQ(pvp.get_int("notoriety"), PvpRules::PER_KILL - 1);
}

TEST_F(ServerCombat, FellingAWantedPlayerPaysTheBountyAndAddsNoNotoriety) {
  const glm::vec3 spot = Events::BOSS_SPOT;
  Player& a = add("Cazadora", spot.x, spot.z, 30);
  Player& b = add("Buscado", spot.x + 1.0, spot.z, 1);
  b.notoriety = 2 * PvpRules::WANTED;
  a.wallet.set("gold", 5);
  b.wallet.set("gold", 200);
  act(a, "mode");  // Disputa: the wanted are fair game
  run(1.0);
  for (int i = 0; i < 20 && !b.dead; ++i) {
    act(a, "attack");
    run(1.0);
  }
  ASSERT_TRUE(b.dead);
  EXPECT_EQ(a.notoriety, 0);
  EXPECT_EQ(a.wallet_int("gold"), 5 + PvpRules::BOUNTY_GOLD);
  EXPECT_EQ(b.wallet_int("gold"), 180);
}

TEST_F(ServerCombat, NoBlowBetweenPlayersOutsideContestedGround) {
  const glm::vec3 refuge = server_->world().refuge_point(0);
  Player& a = add("Agresora", refuge.x, refuge.z, 30);
  Player& b = add("Hostil", refuge.x + 1.0, refuge.z, 1);
  act(a, "mode");
  act(a, "mode");
  act(b, "mode");
  act(b, "mode");
  run(1.0);
  const double full = b.hp;
  act(a, "attack");
  run(1.0);
  EXPECT_EQ(b.hp, full);
  EXPECT_EQ(a.notoriety, 0);
}

TEST_F(ServerCombat, TheUltimateStrikesAroundItsAimOnceChargedByHits) {
  const Spawn& wolf =
      *std::find_if(server_->world().spawns().begin(), server_->world().spawns().end(),
                    [](const Spawn& s) { return s.kind == "wolf"; });
  Player& p = add("Definitiva", wolf.home.x + 1.0, wolf.home.z, 40);
  run(0.5);
  // Without a full charge it is not cast.
  size_t from = sent_.size();
  act(p, "ultimate");
  EXPECT_TRUE(events(p.peer, "strike", from).empty());
  // Hits charge it.
  act(p, "attack");
  EXPECT_EQ(p.ultimate, Skills::CHARGE_PER_HIT);
  p.ultimate = Skills::ULTIMATE_FULL;
  run(0.2);
  from = sent_.size();
  act(p, "ultimate");
  const std::vector<Dict> strikes = events(p.peer, "strike", from);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_TRUE(strikes[0].get_bool("ultimate"));
  EXPECT_EQ(strikes[0].get_dict("area").get_float("radius"), Skills::ULTIMATE.radius);
  std::vector<Dict> hits = events(p.peer, "hit", from);
  ASSERT_FALSE(hits.empty());
  EXPECT_LE(hits.size(), static_cast<size_t>(Skills::ULTIMATE.max_targets));
  // Spent, then charged again by its own hits.
  EXPECT_EQ(p.ultimate, Skills::CHARGE_PER_HIT * static_cast<double>(hits.size()));
}

TEST_F(ServerCombat, RunningEffectsChangeTheStatsBlowsUse) {
  Player& p = add("Fuerte", 0.0, 0.0, 10);
  const double atk = server_->combat_stats(p).get_float("atk");
  const double def = server_->combat_stats(p).get_float("def");
  p.effects = EffectRules::add(p.effects, "atk_up", 30.0);
  p.effects = EffectRules::add(p.effects, "def_down", 30.0);
  EXPECT_DOUBLE_EQ(server_->combat_stats(p).get_float("atk"), atk * 1.1);
  EXPECT_DOUBLE_EQ(server_->combat_stats(p).get_float("def"), def * 0.85);
  // The stored stats stay the bare ones.
  EXPECT_DOUBLE_EQ(p.stats.get_float("atk"), atk);
}

}  // namespace
}  // namespace zerav::server::testing
