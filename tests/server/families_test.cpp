// Request families on a server without a network: what goes out is caught by the sink, players
// are offline players whose records are stored. A kill's experience shared with the party mates
// near it; the deployed spirits' bonus in the stats and their leader in the profile; the clan's
// badge in the profile once founded; the vein owner's bonus and the lords' mining tax; the
// season of the arena closed with its prizes; the chronicle's mount.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "server/game.hpp"
#include "shared/arena_rules.hpp"
#include "shared/clans.hpp"
#include "shared/mount_rules.hpp"
#include "shared/party.hpp"
#include "shared/power_calc.hpp"
#include "shared/rules.hpp"
#include "shared/spirits.hpp"

namespace zerav::server {
namespace {

struct Sent {
  int peer;
  std::string call;
  List args;
};

class Families : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_families_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    restart();
  }

  // A new server on the store: the offline accounts come back in the order they are added.
  void restart() {
    server_.reset();
    ServerConfig config;
    config.data_dir = dir_;
    config.accounts.cost = HashCost::lightest();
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

  // The profile of `of` in the last s_profiles that `to` was sent holding it.
  Dict profile_sent(int to, int of) const {
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it) {
      if (it->peer != to || it->call != "s_profiles") continue;
      for (const Value& v : it->args[0].list())
        if (v.dict().get_int("id") == of) return v.dict();
    }
    return {};
  }

  Player& player(int peer) { return *server_->players().at(peer); }

  // A free wolf of the spawn plan, far from every refuge.
  Monster& wolf() {
    for (Monster& m : server_->monsters())
      if (!m.dead && m.spawn->kind == "wolf" && !m.spawn->passive &&
          Rules::flat_distance(m.pos, server_->world().refuge_point(0)) > 40.0)
        return m;
    ADD_FAILURE() << "no wolf";
    return server_->monsters().front();
  }

  std::filesystem::path dir_;
  std::unique_ptr<GameServer> server_;
  std::vector<Sent> sent_;
};

TEST_F(Families, AKillSharesItsExperienceWithTheMatesNearIt) {
  Monster& m = wolf();
  const glm::vec3 at = m.pos;
  const int killer = server_->add_offline_player("Cazadora", at + glm::vec3(1.0f, 0.0f, 0.0f));
  const int near = server_->add_offline_player("Cerca", at + glm::vec3(20.0f, 0.0f, 0.0f));
  const int far = server_->add_offline_player("Lejos", at + glm::vec3(0.0f, 0.0f, 50.0f));
  const int alone = server_->add_offline_player("Solo", at + glm::vec3(-3.0f, 0.0f, 0.0f));
  for (const char* name : {"Cerca", "Lejos"}) {
    server_->route(killer, "c_chat", "", std::string("/grupo invitar ") + name);
    const int peer = std::string(name) == "Cerca" ? near : far;
    server_->route(peer, "c_party", "accept", "");
    for (int t = 0; t < 70; ++t) server_->tick();  // the chat's pace
  }
  ASSERT_EQ(Party::members(server_->parties(), Party::party_of(server_->parties(), killer)).size(),
            3u);
  const int64_t base = server_->world().xp_for(*m.spawn, 1);
  m.hp = 1.0;
  const size_t from = sent_.size();
  server_->route(killer, "c_action", "attack", "");
  ASSERT_TRUE(m.dead);
  // The experience of the gains events each was sent.
  auto gained = [&](int p) {
    int64_t n = 0;
    for (size_t i = from; i < sent_.size(); ++i)
      if (sent_[i].peer == p && sent_[i].call == "s_event" && sent_[i].args[0].as_text() == "gains")
        n += sent_[i].args[1].dict().get_int("xp");
    return n;
  };
  // Two share within range: 1.05 each; the far mate and the stranger get nothing.
  const auto shared = static_cast<int64_t>(std::llround(static_cast<double>(base) * 1.05));
  EXPECT_EQ(gained(near), shared);
  EXPECT_EQ(gained(far), 0);
  EXPECT_EQ(gained(alone), 0);
  EXPECT_GT(gained(killer), 0);
}

TEST_F(Families, DeployedSpiritsCountInTheStatsAndTheLeaderFollowsInTheProfile) {
  Dict spirits = Spirits::add_shards(Spirits::new_state(), "forest_sprout", 1000);
  spirits = Spirits::summon(spirits, "forest_sprout").state;
  spirits = Spirits::deploy(spirits, "forest_sprout", 1, true).state;
  ASSERT_EQ(Spirits::leader(spirits), "forest_sprout");
  // The next offline player's account, stored before it joins.
  const int first = server_->add_offline_player("Primera", server_->world().refuge_point(0));
  const std::string next = "bench_" + std::to_string(first + 1);
  ASSERT_TRUE(server_->store().create_account({next, "Segunda", ""}));
  ASSERT_TRUE(server_->store().save_character(next, 1, 0, Dict{{"spirits", spirits}}));
  const int peer = server_->add_offline_player("Segunda", server_->world().refuge_point(0), true);
  ASSERT_EQ(server_->account_of(peer), next);
  const Dict bare = PowerCalc::stats(player(peer).hero, 1, player(peer).gear,
                                     player(peer).story.get_dict("progress"));
  EXPECT_GT(player(peer).stats.get_float("hp"), bare.get_float("hp"));
  EXPECT_GT(player(peer).stats.get_float("def"), bare.get_float("def"));
  // The power of the self record counts them.
  server_->send_self(player(peer));
  ASSERT_EQ(sent_.back().call, "s_self");
  EXPECT_EQ(sent_.back().args[0].dict().get_int("power"),
            PowerCalc::power(player(peer).hero, 1, player(peer).gear,
                             player(peer).story.get_dict("progress"), spirits));
  EXPECT_GT(sent_.back().args[0].dict().get_int("power"),
            PowerCalc::power(player(peer).hero, 1, player(peer).gear,
                             player(peer).story.get_dict("progress")));
  // Switching to the other team (empty) takes the bonus and the follower away, and back again
  // brings them: everyone is told, the player too.
  server_->route(peer, "c_world", "spirit_team", "");
  EXPECT_DOUBLE_EQ(player(peer).stats.get_float("hp"), bare.get_float("hp"));
  EXPECT_EQ(profile_sent(first, peer).get_text("pet"), "");
  server_->route(peer, "c_world", "spirit_team", "");
  EXPECT_GT(player(peer).stats.get_float("hp"), bare.get_float("hp"));
  for (int to : {first, peer}) {
    EXPECT_EQ(profile_sent(to, peer).get_text("pet"), "forest_sprout");
    EXPECT_EQ(profile_sent(to, peer).get_int("pet_level"), 1);
  }
}

TEST_F(Families, AFoundedClanShowsInTheProfileOfItsMember) {
  const int a = server_->add_offline_player("Fundadora", server_->world().refuge_point(0), true);
  const int b = server_->add_offline_player("Vecino", server_->world().refuge_point(0), true);
  player(a).wallet.set("crystals", Clans::CREATE_COST);
  server_->route(a, "c_clan", "create", "Loto");
  EXPECT_EQ(player(a).wallet_int("crystals"), 0);
  EXPECT_EQ(profile_sent(b, a).get_text("clan_name"), "Loto");
  EXPECT_EQ(profile_sent(a, a).get_text("clan"), "Loto");
  server_->route(a, "c_clan", "leave", "");
  EXPECT_EQ(profile_sent(b, a).get_text("clan_name"), "");
}

// A typed name without any character a name keeps names nobody, not the player who wears the
// default name: neither an invitation nor an expulsion reaches that player.
TEST_F(Families, ATypedNameOfNoLettersNamesNobody) {
  const glm::vec3 refuge = server_->world().refuge_point(0);
  const int a = server_->add_offline_player("Fundadora", refuge, true);
  const int b = server_->add_offline_player(std::string(Rules::sanitize_name("")), refuge, true);
  player(a).wallet.set("crystals", Clans::CREATE_COST);
  server_->route(a, "c_clan", "create", "Loto");
  const auto invites_to = [&](int peer) {
    int n = 0;
    for (const Sent& s : sent_)
      if (s.peer == peer && s.call == "s_event" && s.args[0].as_text() == "party_invite") ++n;
    return n;
  };
  for (const char* typed : {"", "  ", "!!:?"}) server_->route(a, "c_clan", "invite", typed);
  EXPECT_EQ(invites_to(b), 0);
  server_->route(a, "c_clan", "invite", "discípulo");
  EXPECT_EQ(invites_to(b), 1);
  server_->route(b, "c_clan", "accept", "");
  const auto clan_of = [&](int peer) {
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
      if (it->peer == peer && it->call == "s_clan") return it->args[0].dict().get_text("name");
    return std::string("?");
  };
  ASSERT_EQ(clan_of(b), "Loto");
  for (const char* typed : {"", "%%"}) server_->route(a, "c_clan", "kick", typed);
  EXPECT_EQ(clan_of(b), "Loto") << "still a member";
  server_->route(a, "c_clan", "kick", "Discípulo");
  EXPECT_EQ(clan_of(b), "");
}

// Two clans founded, then, as a siege would leave them, one crowned lords and the other owning a
// vein of the lotus ruins. Its member's extractions there pay the owner's bonus; a player without
// a clan pays the lords' tax on his; what the miners pay is what the lord receives.
TEST_F(Families, ExtractionsPayTheOwnersBonusAndTheLordsTax) {
  const glm::vec3 refuge = server_->world().refuge_point(0);
  auto found = [&](const char* who, const char* clan) {
    const int peer = server_->add_offline_player(who, refuge, true);
    player(peer).wallet.set("crystals", Clans::CREATE_COST);
    server_->route(peer, "c_clan", "create", clan);
    return peer;
  };
  found("Senor", "Lotos");
  found("Duena", "Vetas");
  server_->add_offline_player("Ajeno", refuge, true);
  Dict registry = server_->store().server_records().get_dict("clans");
  const int64_t lords = Clans::find_by_name(registry, "Lotos");
  const int64_t owners = Clans::find_by_name(registry, "Vetas");
  ASSERT_NE(lords, 0);
  ASSERT_NE(owners, 0);
  registry = Clans::crown(registry, lords);
  List veins = registry.get("owners").to_list();
  veins[3] = Value(owners);
  registry.set("owners", veins);
  ASSERT_TRUE(server_->store().save_together({}, Dict{{"clans", registry}}));
  restart();
  const glm::vec3 v3 = Rules::VEINS[3], v4 = Rules::VEINS[4];
  // The camps by the veins stay down.
  for (Monster& m : server_->monsters())
    if (Rules::flat_distance(m.pos, v3) < 60.0 || Rules::flat_distance(m.pos, v4) < 60.0) {
      m.dead = true;
      m.respawn_left = 1.0e9;
    }
  const int lord = server_->add_offline_player("Senor", refuge, true);
  const int owner = server_->add_offline_player("Duena", v3 + glm::vec3(2.0f, 0.0f, 0.0f), true);
  const int stranger = server_->add_offline_player("Ajeno", v4 + glm::vec3(2.0f, 0.0f, 0.0f), true);
  for (int t = 0; t < 30; ++t) server_->tick();
  auto crystals = [&](int p) { return player(p).wallet_int("crystals"); };
  const int64_t lord_before = crystals(lord);  // the siege reward already claimed on joining
  EXPECT_EQ(lord_before, Clans::SIEGE_REWARD);
  const int64_t owner_before = crystals(owner), stranger_before = crystals(stranger);
  const int digs = 3;
  for (int n = 0; n < digs; ++n) {
    server_->route(owner, "c_action", "mine", "");
    server_->route(stranger, "c_action", "mine", "");
    for (int t = 0; t < static_cast<int>(Rules::MINE_TIME * 60) + 10; ++t) server_->tick();
  }
  const int64_t owner_gain = crystals(owner) - owner_before;
  const int64_t stranger_gain = crystals(stranger) - stranger_before;
  const int64_t lord_gain = crystals(lord) - lord_before;
  // The owner's member gets the bonus on each extraction and pays at most one crystal of tax.
  EXPECT_GE(owner_gain, digs * (Rules::MINE_YIELD + Clans::OWNER_BONUS - 1));
  EXPECT_LE(owner_gain, digs * (Rules::MINE_YIELD + Clans::OWNER_BONUS));
  EXPECT_GE(stranger_gain, digs * (Rules::MINE_YIELD - 1));
  EXPECT_LE(stranger_gain, digs * Rules::MINE_YIELD);
  EXPECT_EQ(lord_gain,
            digs * (2 * Rules::MINE_YIELD + Clans::OWNER_BONUS) - owner_gain - stranger_gain);
  // What is stored is what is held.
  server_->remove_offline_player(lord);
  EXPECT_EQ(server_->store()
                .character(server_->account_of(owner))
                .value()
                .records.get_dict("wallet")
                .get_int("crystals"),
            crystals(owner));
}

// Standings left from last week: the server closes the season on its first tick, the week's
// first place is owed its prize and paid when it joins, stored with the standings; every rating
// moves halfway back to the start and the results begin again.
TEST_F(Families, ALastWeeksSeasonIsClosedAndItsPrizesPaid) {
  const int first = server_->add_offline_player("Primera", server_->world().refuge_point(0), true);
  const int second = server_->add_offline_player("Segundo", server_->world().refuge_point(0), true);
  const std::string a = server_->account_of(first), b = server_->account_of(second);
  server_->remove_offline_player(first);
  server_->remove_offline_player(second);
  const int64_t week = ArenaRules::week_of(clock::unix_time()) - 1;
  Dict ra = ArenaRules::new_record("Primera", week), rb = ArenaRules::new_record("Segundo", week);
  ra.set("rating", 1200);
  ra.set("wins", 3);
  rb.set("rating", 900);
  rb.set("losses", 3);
  ASSERT_TRUE(server_->store().save_together(
      {}, Dict{{"arena", Dict{{"week", week}, {"records", Dict{{a, ra}, {b, rb}}}}}}));
  restart();
  server_->tick();
  const Dict closed = server_->store().server_records().get_dict("arena");
  EXPECT_EQ(closed.get_int("week"), week + 1);
  EXPECT_EQ(closed.get_dict("prizes").get_int(a), ArenaRules::season_prize(0));
  EXPECT_EQ(closed.get_dict("prizes").get_int(b), ArenaRules::season_prize(1));
  EXPECT_EQ(closed.get_dict("records").get_dict(a).get_int("rating"), 1100);
  EXPECT_EQ(closed.get_dict("records").get_dict(b).get_int("wins"), 0);
  const int back = server_->add_offline_player("Primera", server_->world().refuge_point(0), true);
  ASSERT_EQ(server_->account_of(back), a);
  EXPECT_EQ(player(back).wallet_int("gold"), ArenaRules::season_prize(0));
  const Dict after = server_->store().server_records().get_dict("arena");
  EXPECT_FALSE(after.get_dict("prizes").has(a));
  EXPECT_EQ(server_->store().character(a).value().records.get_dict("wallet").get_int("gold"),
            ArenaRules::season_prize(0));
}

// The chronicle's reward of a mount lands in the bag: it becomes the first mount, whatever the
// level, and leaves the bag; both are stored.
TEST_F(Families, TheChroniclesMountRewardGivesTheFirstMount) {
  const int peer = server_->add_offline_player("Cronista", server_->world().refuge_point(0), true);
  ASSERT_LT(player(peer).level, MountRules::UNLOCK_LEVEL);
  player(peer).supplies.set("mount", 1);
  for (int t = 0; t < 70; ++t) server_->tick();
  EXPECT_FALSE(player(peer).supplies.has("mount"));
  const CharacterRow row = server_->store().character(server_->account_of(peer)).value();
  EXPECT_EQ(row.records.get_dict("mounts").get_text("active"), MountRules::FIRST);
  EXPECT_FALSE(row.records.get_dict("supplies").has("mount"));
}

}  // namespace
}  // namespace zerav::server
