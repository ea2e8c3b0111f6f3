// Mounts, raid rooms and the arena end to end: bots on loopback over DTLS against the server,
// each checking what the store holds after a restart. Characters are set up by writing their
// records into the store between two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "engine/core/log.hpp"
#include "server_fixture.hpp"
#include "shared/arena_rules.hpp"
#include "shared/mount_rules.hpp"
#include "shared/raid_rules.hpp"
#include "shared/spot_spawns.hpp"
#include "tests/shared/tls_fixture.hpp"

namespace zerav::server::testing {
namespace {

bool noticed(const Bot& bot, std::string_view text) {
  return std::any_of(bot.events().begin(), bot.events().end(), [&](const BotEvent& e) {
    return e.kind == "notice" && e.data.get_text("text") == text;
  });
}

std::string last_notice(const Bot& bot) {
  const BotEvent* e = last_event(bot, "notice");
  return e ? e->data.get_text("text") : std::string();
}

class ProgressionEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    world_ = GameWorld::build();
    data_ = temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    log::set_quiet(false);
    std::filesystem::remove_all(data_);
  }

  // Registers each user once at the given level, so that the store holds the characters.
  void make_characters(std::initializer_list<const char*> users, int level) {
    {
      ServerRun run(data_, tls_);
      ASSERT_EQ(run.error(), "");
      for (const char* u : users) {
        Bot bot(named(run.port(), u), *world_);
        ASSERT_TRUE(enter(bot, u, true));
        bot.disconnect();
      }
      drive_for({}, 0.3);
    }
    Store store;
    ASSERT_EQ(store.open(data_ / STORE_FILE), "");
    for (const char* u : users) {
      std::optional<CharacterRow> row = store.character(u);
      ASSERT_TRUE(row.has_value());
      ASSERT_TRUE(store.save_character(u, level, 0, row->records));
    }
  }

  BotOptions named(uint16_t port, std::string_view name) const {
    BotOptions o = trusting(tls_, port);
    o.name = std::string(name);
    return o;
  }

  CharacterRow stored(std::string_view user) {
    Store store;
    EXPECT_EQ(store.open(data_ / STORE_FILE), "");
    return store.character(user).value_or(CharacterRow{});
  }

  Dict server_record(std::string_view kind) {
    Store store;
    EXPECT_EQ(store.open(data_ / STORE_FILE), "");
    EXPECT_EQ(store.integrity(), "ok");
    return store.server_records().get_dict(kind);
  }

  const wire::TlsServerOptions& tls_ = zerav::test::self_signed_tls();
  std::unique_ptr<GameWorld> world_;
  std::filesystem::path data_;
};

// Level 10 gives the first mount; "mount" summons it for a second, others see it ridden in the
// profile and the rider runs faster; a second press gets off and starts the cooldown, during
// which a summon is refused with its text. What is owned and chosen is kept after a restart.
TEST_F(ProgressionEndToEnd, TheFirstMountIsGivenRiddenShownAndKept) {
  make_characters({"jinete", "testigo"}, MountRules::UNLOCK_LEVEL);
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot rider(named(run.port(), "Jinete"), *world_);
    Bot other(named(run.port(), "Testigo"), *world_);
    ASSERT_TRUE(enter(rider, "jinete", false));
    ASSERT_TRUE(enter(other, "testigo", false));
    const std::vector<Bot*> all{&rider, &other};
    auto mount = [&] { return rider.self().get_dict("mount"); };
    ASSERT_TRUE(drive(
        all, [&] { return mount().get_text("active") == MountRules::FIRST; }, 10));
    EXPECT_EQ(mount().get("owned"), Value(List{Value(std::string(MountRules::FIRST))}));
    auto shown = [&] {
      auto it = other.profiles().find(rider.my_id());
      return it == other.profiles().end() ? Dict{} : it->second;
    };
    rider.action("mount");
    ASSERT_TRUE(drive(
        all, [&] { return mount().get_bool("mounted"); }, 5));
    EXPECT_GE(rider.self().get_float("speed_mult"), MountRules::SPEED_MULT);
    ASSERT_TRUE(drive(
        all, [&] { return shown().get_text("mount") == MountRules::FIRST; }, 5));
    rider.action("mount");
    ASSERT_TRUE(drive(
        all, [&] { return !mount().get_bool("mounted") && mount().get_float("cooldown") > 0.0; },
        5));
    ASSERT_TRUE(drive(
        all, [&] { return shown().get_text("mount").empty(); }, 5));
    rider.action("mount");
    ASSERT_TRUE(drive(
        all, [&] { return last_notice(rider).starts_with("Esperá "); }, 5));
    EXPECT_EQ(last_notice(rider), "Esperá 3 s para volver a montar");
    rider.world("mount_choose", "bronze_tiger");
    ASSERT_TRUE(drive(
        all, [&] { return noticed(rider, "Todavía no tenés esa montura"); }, 5));
    rider.disconnect();
    other.disconnect();
  }
  const Dict saved = stored("jinete").records.get_dict("mounts");
  EXPECT_EQ(saved.get_text("active"), MountRules::FIRST);
  EXPECT_FALSE(saved.has("mounted"));
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Bot rider(named(run.port(), "Jinete"), *world_);
  ASSERT_TRUE(enter(rider, "jinete", false));
  ASSERT_TRUE(drive(
      {&rider}, [&] { return rider.self().has("mount"); }, 5));
  EXPECT_EQ(rider.self().get_dict("mount").get_text("active"), MountRules::FIRST);
  EXPECT_FALSE(noticed(rider,
                       "¡Ganaste una montura: Lobo de Niebla! Montala con el botón de "
                       "montura."));
}

// A party of two opens the first raid boss: a lone player is refused first; inside, the members
// stand in the arena with the raid view, fight the boss to its fall (telegraphs arrive, the view
// follows its phases) and are paid, counted for the day and sent back to the valley. A restart
// keeps the day's runs.
TEST_F(ProgressionEndToEnd, APartyRunsARaidToItsReward) {
  make_characters({"lidera", "segundo"}, 60);
  const std::string first = RaidRules::bosses().front().dict().get_text("id");
  // What a character holds: every count of the wallet and the pieces of the bag.
  auto holdings = [&](std::string_view u) {
    const CharacterRow row = stored(u);
    int64_t n = static_cast<int64_t>(row.records.get_dict("gear").sub_list("items").size());
    for (const auto& [k, v] : row.records.get_dict("wallet")) n += v.as_int();
    for (const auto& [k, v] : row.records.get_dict("story").get_dict("progress"))
      if (v.is_int()) n += v.as_int();
    return n;
  };
  const std::map<std::string, int64_t> before{{"lidera", holdings("lidera")},
                                              {"segundo", holdings("segundo")}};
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot lead(named(run.port(), "Lidera"), *world_);
    Bot mate(named(run.port(), "Segundo"), *world_);
    ASSERT_TRUE(enter(lead, "lidera", false));
    ASSERT_TRUE(enter(mate, "segundo", false));
    const std::vector<Bot*> all{&lead, &mate};
    lead.world("raid_open", first);
    ASSERT_TRUE(drive(
        all, [&] { return noticed(lead, "Necesitás un grupo de al menos 2 para entrar"); }, 10));
    drive_for(all, 1.1);
    lead.chat("/grupo invitar Segundo");
    ASSERT_TRUE(drive(
        all, [&] { return last_event(mate, "party_invite") != nullptr; }, 10));
    mate.hub().c_party("accept", "");
    ASSERT_TRUE(drive(
        all, [&] { return last_event(lead, "party") && last_event(mate, "party"); }, 10));
    mate.world("raid_open", first);
    ASSERT_TRUE(drive(
        all, [&] { return noticed(mate, "Solo el líder abre la sala"); }, 10));
    lead.world("raid_open", first);
    ASSERT_TRUE(drive(
        all, [&] { return last_event(lead, "raid") && last_event(mate, "raid"); }, 10));
    const Dict view = last_event(lead, "raid")->data;
    EXPECT_EQ(view.get_text("boss"), first);
    EXPECT_EQ(view.get_int("phase"), 0);
    EXPECT_EQ(view.get_text("phase_name"), "Despertar");
    const int64_t boss_id = view.get_int("monster");
    EXPECT_EQ(boss_id, SpotSpawns::fixed_count() + SpotSpawns::count());
    EXPECT_NEAR(view.get_float("max_hp"),
                RaidRules::find(first).get_float("max_hp") * (1.0 + RaidRules::HP_PER_MEMBER),
                1e-6);
    ASSERT_TRUE(drive(
        all, [&] { return RaidRules::inside(glm::dvec3(lead.me()->pos)); }, 5));
    auto boss = [&](const Bot& b) -> const MonsterNet::Row* {
      for (const auto& m : b.monsters())
        if (m.id == boss_id) return &m;
      return nullptr;
    };
    double clock = 0.0;
    std::map<const Bot*, double> next;
    auto fight = [&](double dt) {
      clock += dt;
      for (Bot* b : all) {
        if (!b->me()) continue;
        if (b->me()->dead) {
          b->action("revive_here");
          continue;
        }
        const MonsterNet::Row* m = boss(*b);
        if (!m || m->dead || clock < next[b]) continue;
        if (Rules::flat_distance(b->me()->pos, m->pos) > 2.5) {
          b->target(m->pos);
          continue;
        }
        b->action("attack");
        next[b] = clock + 0.7;
      }
    };
    ASSERT_TRUE(drive(
        all, [&] { return last_notice(lead).starts_with("¡Vencieron a "); }, 120, fight))
        << last_notice(lead) << " / " << last_notice(mate);
    EXPECT_GE(count_events(lead, "telegraph"), 1u);
    // The raid view followed the boss's health down through the phases.
    std::vector<std::string> phases;
    for (const BotEvent& e : lead.events())
      if (e.kind == "raid" && !e.data.empty()) phases.push_back(e.data.get_text("phase_name"));
    EXPECT_NE(std::find(phases.begin(), phases.end(), "Furia"), phases.end());
    EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end(), [](const auto& a, const auto& b) {
      auto at = [](const std::string& n) {
        for (size_t i = 0; i < RaidRules::PHASES.size(); ++i)
          if (RaidRules::PHASES[i].name == n) return i;
        return RaidRules::PHASES.size();
      };
      return at(a) < at(b);
    }));
    // After the exit delay both are back in the valley and out of the room.
    ASSERT_TRUE(drive(
        all,
        [&] {
          return last_event(lead, "raid")->data.empty() && last_event(mate, "raid")->data.empty();
        },
        RaidRules::EXIT_DELAY + 5));
    drive_for(all, 0.5);
    EXPECT_FALSE(RaidRules::inside(glm::dvec3(lead.me()->pos)));
    lead.disconnect();
    mate.disconnect();
  }
  const Dict runs = server_record("raid_runs");
  for (const char* u : {"lidera", "segundo"}) {
    EXPECT_EQ(runs.get_dict(u).get_int("count"), 1) << u;
    // The chests paid something: a currency, a cultivation count or a piece.
    EXPECT_GT(holdings(u), before.at(u)) << u;
  }
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Bot lead(named(run.port(), "Lidera"), *world_);
  ASSERT_TRUE(enter(lead, "lidera", false));
  EXPECT_FALSE(RaidRules::inside(glm::dvec3(lead.me()->pos)));
}

// Two players queue and are paired at once (equal ratings); after the countdown one strikes the
// other down; the winner gains 16 points and 60 gold, the loser loses 16 and gets 20; both go
// back to the valley whole. The standings and the wallets are kept after a restart, and the
// ranking lists both.
TEST_F(ProgressionEndToEnd, TwoFightAnArenaDuel) {
  make_characters({"campeona", "retador"}, 30);
  int64_t gold_winner = 0, gold_loser = 0;
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot a(named(run.port(), "Campeona"), *world_);
    Bot b(named(run.port(), "Retador"), *world_);
    ASSERT_TRUE(enter(a, "campeona", false));
    ASSERT_TRUE(enter(b, "retador", false));
    const std::vector<Bot*> all{&a, &b};
    gold_winner = a.self().get_int("gold");
    gold_loser = b.self().get_int("gold");
    a.world("arena_queue", "");
    ASSERT_TRUE(drive(
        all,
        [&] {
          const BotEvent* e = last_event(a, "arena");
          return e && e->data.get_bool("queued");
        },
        5));
    a.world("arena_queue", "");
    ASSERT_TRUE(drive(
        all, [&] { return noticed(a, "Ya estás buscando rival"); }, 5));
    b.world("arena_queue", "");
    ASSERT_TRUE(drive(
        all,
        [&] {
          const BotEvent* e = last_event(b, "arena");
          return e && e->data.get_dict("match").get_text("rival") == "Campeona";
        },
        5));
    drive_for(all, 0.3);
    const glm::vec3 ring = ArenaRules::center(0);
    EXPECT_TRUE(ArenaRules::inside(0, a.me()->pos));
    EXPECT_LT(Rules::flat_distance(a.me()->pos, ring), ArenaRules::SPREAD + 0.5);
    // The winner strikes through the countdown (those blows count nothing) and the fight.
    double clock = 0.0, next = 0.0;
    auto fight = [&](double dt) {
      clock += dt;
      if (clock < next || !a.me()) return;
      for (const auto& row : a.players())
        if (row.id == b.my_id() && Rules::flat_distance(row.pos, a.me()->pos) > 2.0)
          a.target(row.pos);
      a.action("attack");
      next = clock + 0.7;
    };
    ASSERT_TRUE(drive(
        all, [&] { return noticed(a, "¡Ganaste el duelo contra Retador!"); },
        ArenaRules::COUNTDOWN + ArenaRules::FIGHT_SECONDS + 5, fight))
        << last_notice(a);
    EXPECT_TRUE(noticed(b, "Perdiste el duelo contra Campeona."));
    const Dict view = last_event(a, "arena")->data;
    EXPECT_EQ(view.get_int("rating"), 1016);
    EXPECT_EQ(view.get_int("wins"), 1);
    EXPECT_EQ(view.get_int("today"), 1);
    ASSERT_EQ(view.sub_list("ranking").size(), 2u);
    EXPECT_TRUE(view.sub_list("ranking")[0].dict().get_bool("me"));
    ASSERT_TRUE(drive(
        all, [&] { return !ArenaRules::inside(0, b.me()->pos) && !b.me()->dead; },
        ArenaRules::EXIT_DELAY + 5));
    EXPECT_FLOAT_EQ(b.me()->hp, b.me()->max_hp);
    a.disconnect();
    b.disconnect();
  }
  const Dict arena = server_record("arena");
  EXPECT_EQ(arena.get_dict("records").get_dict("campeona").get_int("rating"), 1016);
  EXPECT_EQ(arena.get_dict("records").get_dict("retador").get_int("rating"), 984);
  EXPECT_EQ(arena.get_dict("records").get_dict("retador").get_int("losses"), 1);
  EXPECT_EQ(stored("campeona").records.get_dict("wallet").get_int("gold"),
            gold_winner + ArenaRules::WIN_GOLD);
  EXPECT_EQ(stored("retador").records.get_dict("wallet").get_int("gold"),
            gold_loser + ArenaRules::LOSS_GOLD);
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Bot b(named(run.port(), "Retador"), *world_);
  ASSERT_TRUE(enter(b, "retador", false));
  b.world("arena_refresh", "");
  ASSERT_TRUE(drive(
      {&b}, [&] { return last_event(b, "arena") != nullptr; }, 5));
  EXPECT_EQ(last_event(b, "arena")->data.get_int("rating"), 984);
  EXPECT_EQ(last_event(b, "arena")->data.get_int("losses"), 1);
}

}  // namespace
}  // namespace zerav::server::testing
