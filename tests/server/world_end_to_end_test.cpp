// The world's requests end to end: bots on loopback over DTLS against the server, each family
// once, each checking what the store holds after a restart. Characters are set up by writing
// their records into the store between two runs, as a long play would have left them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/core/log.hpp"
#include "server_fixture.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/npc_db.hpp"
#include "shared/progression.hpp"
#include "shared/quest_db.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/teleports.hpp"
#include "tests/shared/tls_fixture.hpp"

#include <glm/geometric.hpp>

namespace zerav::server::testing {
namespace {

class WorldEndToEnd : public ::testing::Test {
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

  // Registers the user and joins once, so that the store holds the character.
  void make_character(std::string_view user) {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot bot(trusting(tls_, run.port()), *world_);
    ASSERT_TRUE(enter(bot, user, true));
    bot.disconnect();
  }

  // Changes the stored character while no server runs.
  void edit(std::string_view user, const std::function<void(CharacterRow&)>& change) {
    Store store;
    ASSERT_EQ(store.open(data_ / STORE_FILE), "");
    std::optional<CharacterRow> row = store.character(lower(user));
    ASSERT_TRUE(row.has_value());
    change(*row);
    ASSERT_TRUE(store.save_character(lower(user), row->level, row->xp, row->records));
  }

  CharacterRow stored(std::string_view user) {
    Store store;
    EXPECT_EQ(store.open(data_ / STORE_FILE), "");
    return store.character(lower(user)).value_or(CharacterRow{});
  }

  static std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return out;
  }

  static Dict progress_of(const CharacterRow& row) {
    return row.records.get_dict("story").get_dict("progress");
  }

  // The notice that answers a request, "" when none comes within 10 s.
  static std::string answer(Bot& bot, const std::function<void()>& ask) {
    const size_t seen = bot.events().size();
    ask();
    drive(
        {&bot}, [&] { return !last_notice(bot, seen).empty(); }, 10);
    return last_notice(bot, seen);
  }

  // The last notice the bot heard since `from` events, "" for none.
  static std::string last_notice(const Bot& bot, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < bot.events().size(); ++i)
      if (bot.events()[i].kind == "notice") out = bot.events()[i].data.get_text("text");
    return out;
  }

  // Walks the bot by click goals to within `reach` of a point.
  static bool walk_to(Bot& bot, const glm::vec3& at, double reach, double seconds = 30.0) {
    bot.target(at);
    return drive(
        {&bot}, [&] { return bot.me() && Rules::flat_distance(bot.me()->pos, at) <= reach; },
        seconds);
  }

  static void give(CharacterRow& row, std::string_view record, std::string_view key, Value v) {
    Dict r = row.records.get_dict(record);
    r.set(key, std::move(v));
    row.records.set(record, r);
  }

  static void give_progress(CharacterRow& row, std::string_view key, Value v) {
    Dict story = row.records.get_dict("story");
    Dict progress = Progression::sanitize(story.get("progress"));
    progress.set(key, std::move(v));
    story.set("progress", progress);
    row.records.set("story", story);
  }

  const wire::TlsServerOptions& tls_ = zerav::test::self_signed_tls();
  std::unique_ptr<GameWorld> world_;
  std::filesystem::path data_;
};

TEST_F(WorldEndToEnd, TravelToAnAltarPaysAndTheScrollBringsBackToTheStone) {
  const std::string user = "viajera";
  make_character(user);
  // An altar of the valley already discovered, gold for the trip and one return scroll.
  std::string altar;
  int64_t level = 0;
  for (const Value& n : Teleports::nodes())
    if (n.dict().get_text("kind") == "waypoint" && n.dict().get_int("domain") == 0 &&
        (altar.empty() || n.dict().get_int("min_level") < level)) {
      altar = n.dict().get_text("id");
      level = n.dict().get_int("min_level");
    }
  ASSERT_FALSE(altar.empty());
  edit(user, [&](CharacterRow& row) {
    row.level = static_cast<int>(std::max<int64_t>(1, level));
    give(row, "wallet", "gold", 100);
    give_progress(row, "returns", 1);
    row.records.set("world", Dict{{"visited", List{Value(altar)}}});
  });
  const glm::dvec3 altar_at = Teleports::find(altar).get_vec3("at");
  const glm::dvec3 stone_at = Teleports::find("stone_0").get_vec3("at");
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot bot(trusting(tls_, run.port()), *world_);
    ASSERT_TRUE(enter(bot, user, false));
    // A node that does not exist, then one never seen: refused with their texts.
    EXPECT_EQ(answer(bot, [&] { bot.world("teleport", "spot_nowhere"); }),
              Teleports::message("INVALID_NODE"));
    EXPECT_EQ(answer(bot, [&] { bot.world("teleport", "stone_1"); }),
              Teleports::message("NODE_LOCKED"));

    // The trip: a channel of three seconds, then the altar, ten gold less.
    bot.world("teleport", altar);
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.self().get_float("cast") > 0.0; }, 10));
    EXPECT_EQ(bot.self().get_float("cast_total"), Teleports::CAST_TIME);
    ASSERT_TRUE(drive(
        {&bot}, [&] { return count_events(bot, "teleport") >= 1; }, 15));
    ASSERT_TRUE(drive(
        {&bot},
        [&] { return bot.me() && Rules::flat_distance(bot.me()->pos, glm::vec3(altar_at)) < 0.5; },
        10));
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.self().get_int("gold") == 90; }, 10));

    // Back with the scroll to the refuge's stone.
    bot.action("scroll_return");
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.self().get_float("cast") > 0.0; }, 10))
        << last_notice(bot);
    ASSERT_TRUE(drive(
        {&bot}, [&] { return count_events(bot, "teleport") >= 2; }, 15))
        << last_notice(bot) << " hp " << bot.me()->hp << " cast " << bot.self().get_float("cast");
    ASSERT_TRUE(drive(
        {&bot},
        [&] { return bot.me() && Rules::flat_distance(bot.me()->pos, glm::vec3(stone_at)) < 0.5; },
        10));
    // No scroll left.
    drive_for({&bot}, 0.5);
    EXPECT_EQ(answer(bot, [&] { bot.action("scroll_return"); }), Teleports::message("NO_SCROLL"));
    bot.disconnect();
  }
  const CharacterRow row = stored(user);
  EXPECT_EQ(row.records.get_dict("wallet").get_int("gold"), 90);
  EXPECT_EQ(progress_of(row).get_int("returns"), 0);
  const List visited = Teleports::sanitize_visited(row.records.get_dict("world").get("visited"));
  EXPECT_TRUE(std::any_of(visited.begin(), visited.end(),
                          [&](const Value& v) { return v.as_text() == altar; }));
}

TEST_F(WorldEndToEnd, ATimedRoomIsEnteredLeftAndItsTimeKept) {
  const std::string user = "salera";
  make_character(user);
  edit(user, [&](CharacterRow& row) { row.level = 6; });
  double left_inside = 0.0;
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot bot(trusting(tls_, run.port()), *world_);
    ASSERT_TRUE(enter(bot, user, false));
    // The sanctum needs level 10.
    EXPECT_EQ(answer(bot, [&] { bot.world("enter_room", "sanctum"); }), "Se abre en el nivel 10");

    bot.world("enter_room", "cistern");
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.self().get_dict("world").get_text("room") == "Cisterna Astral"; },
        10));
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.me() && Domains::index_of(bot.me()->pos) == 2; }, 10));
    // The room's clock runs, and the cistern's meditation pays Flujo Vital (on a busy machine
    // the server's clock may run behind the test's).
    ASSERT_TRUE(drive(
        {&bot},
        [&] {
          return Progression::sanitize(bot.story().get("progress")).get_int("flow") >=
                 Events::MEDITATE_FLOW;
        },
        30));
    left_inside = bot.self().get_dict("world").get_float("left");
    EXPECT_LT(left_inside, 600.0);
    EXPECT_GT(left_inside, 500.0);
    // No travel from a room.
    EXPECT_EQ(answer(bot, [&] { bot.world("teleport", "stone_0"); }),
              Teleports::message("IN_ROOM"));

    bot.world("leave_room", "");
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.me() && Domains::index_of(bot.me()->pos) == 0; }, 10));
    EXPECT_EQ(bot.self().get_dict("world").get_text("room"), "");
    bot.disconnect();
  }
  const Dict rooms = stored(user).records.get_dict("world").get_dict("rooms");
  // The self record shows whole seconds.
  EXPECT_LE(Events::room_left(rooms, "cistern", rooms.get_text("day")), left_inside + 1.0);
  EXPECT_GT(Events::room_left(rooms, "cistern", rooms.get_text("day")), 450.0);
  EXPECT_GE(progress_of(stored(user)).get_int("flow"), Events::MEDITATE_FLOW);
}

TEST_F(WorldEndToEnd, AVeinIsMinedUntilItsChargesRunOut) {
  const std::string user = "minera";
  make_character(user);
  int64_t crystals = 0;
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot bot(trusting(tls_, run.port()), *world_);
    ASSERT_TRUE(enter(bot, user, false));
    // Far from every vein: refused.
    EXPECT_EQ(answer(bot, [&] { bot.action("mine"); }),
              "Acercate a una veta de cristal para extraer");
    // The vein south of the refuge, stood beside on the refuge's side.
    const glm::vec3 vein = Rules::VEINS[0];
    ASSERT_TRUE(walk_to(bot, vein + glm::vec3(0.0f, 0.0f, 2.2f), 0.6));
    drive_for({&bot}, 0.5);
    for (int i = 0; i < Rules::VEIN_CHARGES; ++i) {
      const int64_t before = bot.self().get_int("crystals");
      bot.action("mine");
      // The dig shows in the miner's row as its channel, rising while it lasts.
      double most = 0.0, last = 0.0;
      bool rising = true;
      ASSERT_TRUE(drive(
          {&bot}, [&] { return bot.self().get_int("crystals") >= before + Rules::MINE_YIELD; }, 10,
          [&](double) {
            const double c = bot.me() ? bot.me()->channel : 0.0;
            if (c > 0.0 && c + 1e-6 < last) rising = false;
            if (c > 0.0) last = c;
            most = std::max(most, c);
          }))
          << "extraction " << i << ": " << last_notice(bot);
      EXPECT_GT(most, 0.5) << "extraction " << i << ": the channel never showed the dig";
      EXPECT_TRUE(rising) << "extraction " << i;
    }
    drive_for({&bot}, 0.3);
    EXPECT_EQ(bot.me()->channel, 0.0) << "the channel ends with the dig";
    crystals = bot.self().get_int("crystals");
    EXPECT_EQ(crystals, Rules::VEIN_CHARGES * Rules::MINE_YIELD);
    EXPECT_EQ(answer(bot, [&] { bot.action("mine"); }),
              "La veta está agotada: se recarga en unos segundos");
    bot.disconnect();
  }
  EXPECT_EQ(stored(user).records.get_dict("wallet").get_int("crystals"), crystals);
  // The first quest of mining counts crystals: a fresh character is not there yet.
  EXPECT_EQ(QuestDb::sanitize(stored(user).records.get_dict("story").get("quest")).get_int("step"),
            0);
}

TEST_F(WorldEndToEnd, AWolfsBiteBleedsAndTheListSaysSo) {
  const std::string user = "mordida";
  make_character(user);
  // Strong enough to stand among the wolves of a camp for a while.
  edit(user, [&](CharacterRow& row) { row.level = 30; });
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Bot bot(trusting(tls_, run.port()), *world_);
  ASSERT_TRUE(enter(bot, user, false));
  auto bleeding = [&] {
    for (const Value& e : bot.effects())
      if (e.is_dict() && e.dict().get_text("id") == "bleed") return true;
    return false;
  };
  const glm::vec3 camp = Combat::camp_center(Rules::VEINS[0]);
  ASSERT_TRUE(walk_to(bot, camp, 2.0));
  // One bite in five bleeds.
  ASSERT_TRUE(drive({&bot}, bleeding, 90));
  EXPECT_GE(count_events(bot, "effect"), 1u);
  bool named = false;
  for (const Value& e : bot.effects())
    if (e.dict().get_text("id") == "bleed")
      named = e.dict().get_text("name").starts_with("Sangrado") && e.dict().get_float("left") > 0.0;
  EXPECT_TRUE(named);
  // Being in a fight shows as well.
  EXPECT_TRUE(std::any_of(bot.effects().begin(), bot.effects().end(),
                          [](const Value& e) { return e.dict().get_text("id") == "in_combat"; }));
  bot.disconnect();
  run.stop();
  // A bleed runs on the body only: the store keeps no trace of it.
  for (const Value& e : stored(user).records.get("effects").to_list())
    EXPECT_NE(e.to_dict().get_text("id"), "bleed");
}

TEST_F(WorldEndToEnd, TalkingToShenYunFinishesTheFirstQuestAndAGradeIsBought) {
  const std::string user = "discipula";
  make_character(user);
  edit(user, [&](CharacterRow& row) {
    give(row, "wallet", "crystals", 50);
    give_progress(row, "scrolls", 2);
  });
  const NpcDb::Npc& shen = NpcDb::TABLE[0];
  ASSERT_EQ(shen.id, "shen_yun");
  int64_t xp = 0;
  int64_t level = 0;
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot bot(trusting(tls_, run.port()), *world_);
    ASSERT_TRUE(enter(bot, user, false));
    EXPECT_EQ(answer(bot, [&] { bot.story("talk", "nadie"); }),
              "No hay nadie con ese nombre en el Refugio");

    ASSERT_TRUE(walk_to(bot, shen.pos, NpcDb::TALK_RANGE - 0.5));
    bot.story("talk", "shen_yun");
    ASSERT_TRUE(drive(
        {&bot}, [&] { return count_events(bot, "quest_done") >= 1; }, 10));
    ASSERT_TRUE(drive(
        {&bot}, [&] { return QuestDb::sanitize(bot.story().get("quest")).get_int("step") == 1; },
        10));
    for (const BotEvent& e : bot.events())
      if (e.kind == "quest_done") {
        EXPECT_EQ(e.data.get_text("id"), "c1_llegada");
      }
    // Talking again counts for nothing: the next quest wants jumps.
    bot.story("talk", "shen_yun");
    drive_for({&bot}, 0.5);
    EXPECT_EQ(count_events(bot, "quest_done"), 1u);

    // A second grade of the basic strike: 10 crystals and a technique scroll.
    bot.story("buy", "skill:attack");
    ASSERT_TRUE(drive(
        {&bot},
        [&] {
          return Progression::sanitize(bot.story().get("progress"))
                     .sub("skills")
                     .get_int("attack") == 2;
        },
        10));
    EXPECT_EQ(Progression::sanitize(bot.story().get("progress")).get_int("scrolls"), 1);
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.self().get_int("crystals") == 40; }, 10));
    // A pillar costs what the character lacks: refused with a text.
    EXPECT_FALSE(answer(bot, [&] { bot.story("buy", "pillar:vein"); }).empty());
    xp = bot.self().get_int("xp");
    level = bot.self().get_int("level");
    bot.disconnect();
  }
  const CharacterRow row = stored(user);
  const Dict progress = progress_of(row);
  EXPECT_EQ(progress.sub("skills").get_int("attack"), 2);
  EXPECT_EQ(progress.get_int("scrolls"), 1);
  EXPECT_EQ(row.records.get_dict("wallet").get_int("crystals"), 40);
  EXPECT_EQ(QuestDb::sanitize(row.records.get_dict("story").get("quest")).get_int("step"), 1);
  EXPECT_EQ(row.xp, xp);
  EXPECT_EQ(row.level, level);
  EXPECT_GT(row.xp + row.level, 1);
}

TEST_F(WorldEndToEnd, TheLairBossSlamsItsFighterAndNoTripStartsBesideIt) {
  const std::string user = "cazadora";
  make_character(user);
  // The spot node nearest the lair, already discovered, and the level to stand a few slams.
  const glm::vec3 lair = SpotSpawns::lair_home();
  std::string node;
  double best = 1.0e9;
  for (const Value& n : Teleports::nodes()) {
    const glm::vec3 at(n.dict().get_vec3("at"));
    const double d = glm::distance(at, lair);
    if (Domains::index_of(at) == Domains::index_of(lair) && d < best) {
      best = d;
      node = n.dict().get_text("id");
    }
  }
  ASSERT_FALSE(node.empty());
  edit(user, [&](CharacterRow& row) {
    row.level = 70;
    give(row, "wallet", "gold", 500);
    row.records.set("world", Dict{{"visited", List{Value(node)}}});
    // Past the chronicle's quest that opens the lair's domain.
    give(row, "story", "quest",
         Dict{{"step", QuestDb::step_of(Teleports::domain_quest(Domains::index_of(lair))) + 1}});
  });
  const int lair_id = SpotSpawns::fixed_count() + SpotSpawns::count() - 1;
  int64_t gold = 0;
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Bot bot(trusting(tls_, run.port()), *world_);
    ASSERT_TRUE(enter(bot, user, false));
    bot.world("teleport", node);
    ASSERT_TRUE(drive(
        {&bot}, [&] { return count_events(bot, "teleport") >= 1; }, 20))
        << last_notice(bot);
    auto boss = [&]() -> const MonsterNet::Row* {
      for (const auto& m : bot.monsters())
        if (m.id == lair_id) return &m;
      return nullptr;
    };
    ASSERT_TRUE(drive(
        {&bot}, [&] { return boss() && bot.me(); }, 20));
    // Strike it now and then and stay beside it: the slams come every few seconds. A walk that
    // makes no way among the bamboo steps aside for a moment.
    double clock = 0.0;
    double next = 0.0;
    double aside = 0.0;
    double check = 0.0;
    glm::vec3 last(0.0f);
    auto fight = [&](double dt) {
      clock += dt;
      const MonsterNet::Row* b = boss();
      if (!b || !bot.me() || bot.me()->dead) return;
      const glm::vec3 here = bot.me()->pos;
      const glm::vec2 to(b->pos.x - here.x, b->pos.z - here.z);
      if (glm::length(to) <= 2.5f) {
        bot.set_move(glm::vec2(0.0f));
        if (clock >= next) {
          bot.action("attack");
          next = clock + 0.8;
        }
        return;
      }
      if (clock >= check) {
        if (aside <= 0.0 && glm::distance(here, last) < 0.2f) aside = 0.8;
        last = here;
        check = clock + 0.5;
      }
      const glm::vec2 ahead = glm::normalize(to);
      aside -= dt;
      bot.set_move(aside > 0.0 ? glm::vec2(-ahead.y, ahead.x) : ahead);
    };
    auto slammed = [&] {
      bool warned = false;
      bool hurt = false;
      for (const BotEvent& e : bot.events()) {
        warned = warned || (e.kind == "telegraph" && e.data.get_int("id") == lair_id);
        hurt = hurt || (e.kind == "hit" && e.data.get_int("player") == bot.my_id() &&
                        e.data.get_int("by") == -1);
      }
      return warned && hurt;
    };
    ASSERT_TRUE(drive({&bot}, slammed, 60, fight))
        << "telegraphs " << count_events(bot, "telegraph") << ", strikes "
        << count_events(bot, "strike") << ", " << last_notice(bot);
    // Travel does not start in the middle of a boss fight.
    const std::string refused = answer(bot, [&] { bot.world("teleport", node); });
    EXPECT_TRUE(refused == Teleports::message("BOSS_HERE") ||
                refused == Teleports::message("IN_COMBAT"))
        << refused;
    gold = bot.self().get_int("gold");
    bot.disconnect();
  }
  EXPECT_LT(gold, 500);
  EXPECT_EQ(stored(user).records.get_dict("wallet").get_int("gold"), gold);
}

TEST_F(WorldEndToEnd, TwoFightTheValleyBossAndTheLongestHolderOpensItsChest) {
  const std::vector<std::string> users = {"luchadora", "luchador", "mirona"};
  for (const std::string& u : users) {
    make_character(u);
    edit(u, [&](CharacterRow& row) {
      row.level = 25;
      give(row, "wallet", "gold", 500);
    });
  }
  std::map<std::string, int64_t> gold;
  int64_t winner = -1;
  std::map<int64_t, std::string> by_peer;
  {
    // The boss comes out two seconds after the start.
    ServerRun run(data_, tls_, {}, 2.0);
    ASSERT_EQ(run.error(), "");
    std::vector<std::unique_ptr<Bot>> bots;
    std::vector<Bot*> all;
    for (const std::string& u : users) {
      bots.push_back(std::make_unique<Bot>(trusting(tls_, run.port()), *world_));
      ASSERT_TRUE(enter(*bots.back(), u, false));
      all.push_back(bots.back().get());
      by_peer[bots.back()->my_id()] = u;
    }
    const glm::vec3 spot = Events::BOSS_SPOT;
    auto boss_row = [&](const Bot& b) -> const MonsterNet::Row* {
      for (const auto& m : b.monsters())
        if (m.id == 34) return &m;
      return nullptr;
    };
    ASSERT_TRUE(drive(
        all, [&] { return boss_row(*all[0]) && !boss_row(*all[0])->dead; }, 20));
    EXPECT_FALSE(all[0]->self().get_dict("world").get_text("boss").empty());
    // Two fight it; the third stands by the chest's place and never strikes.
    for (Bot* b : all) b->target(spot + glm::vec3(2.0f, 0.0f, 2.0f));
    double clock = 0.0;
    std::vector<double> next(2, 0.0);
    auto fight = [&](double dt) {
      clock += dt;
      for (size_t i = 0; i < 2; ++i) {
        Bot& b = *all[i];
        if (!b.me()) continue;
        if (b.me()->dead) {
          b.action("revive_here");
          continue;
        }
        const MonsterNet::Row* boss = boss_row(b);
        if (!boss || boss->dead || clock < next[i]) continue;
        const glm::vec3 here = b.me()->pos;
        if (Rules::flat_distance(here, boss->pos) > 2.5) {
          b.target(boss->pos);
          continue;
        }
        b.action("attack");
        next[i] = clock + 0.7;
      }
    };
    ASSERT_TRUE(drive(
        all, [&] { return count_events(*all[0], "chest") >= 1; }, 150, fight))
        << "boss health " << (boss_row(*all[0]) ? boss_row(*all[0])->hp : -1.0f) << ", "
        << last_notice(*all[0]);
    EXPECT_GE(count_events(*all[0], "telegraph"), 1u);
    EXPECT_GE(count_events(*all[0], "boss_phase"), 1u);
    for (const BotEvent& e : all[0]->events())
      if (e.kind == "chest") {
        EXPECT_LT(Rules::flat_distance(glm::vec3(e.data.get_vec3("pos")), spot), 0.5f);
        EXPECT_FALSE(e.data.get_text("kind").empty());
      }
    // Both fighters share the boss's experience, the bystander none.
    auto xp_gained = [](const Bot& b) {
      int64_t xp = 0;
      for (const BotEvent& e : b.events())
        if (e.kind == "gains") xp += e.data.get_int("xp");
      return xp;
    };
    EXPECT_GT(xp_gained(*all[0]), 0);
    EXPECT_GT(xp_gained(*all[1]), 0);
    EXPECT_EQ(xp_gained(*all[2]), 0);
    for (size_t i = 0; i < users.size(); ++i) gold[users[i]] = all[i]->self().get_int("gold");
    // Everyone holds the chest's place; only the two who fought count.
    for (Bot* b : all) b->target(spot);
    ASSERT_TRUE(drive(
        all, [&] { return count_events(*all[2], "chest_claim") >= 1; }, 45));
    for (const BotEvent& e : all[2]->events())
      if (e.kind == "chest_claim") winner = e.data.get_int("winner");
    EXPECT_TRUE(winner == all[0]->my_id() || winner == all[1]->my_id()) << winner;
    drive_for(all, 1.0);
    for (Bot* b : all) b->disconnect();
  }
  ASSERT_TRUE(by_peer.contains(winner));
  const std::string won = by_peer[winner];
  // The winner's chest paid; the bystander got nothing.
  const Dict wallet = stored(won).records.get_dict("wallet");
  int64_t paid = 0;
  for (const auto& [k, v] : wallet) paid += v.as_int();
  EXPECT_GT(paid, 0);
  EXPECT_EQ(stored("mirona").records.get_dict("wallet").get_int("gold"), gold["mirona"]);
}

}  // namespace
}  // namespace zerav::server::testing
