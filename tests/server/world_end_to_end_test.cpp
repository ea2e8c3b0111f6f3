// The world's requests end to end: bots on loopback over DTLS against the server, each family
// once, each checking what the store holds after a restart. Characters are set up by writing
// their records into the store between two runs, as a long play would have left them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/log.hpp"
#include "server_fixture.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/progression.hpp"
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

  // Connects, registers or logs in and joins.
  bool enter(Bot& bot, std::string_view user, bool fresh) {
    if (!bot.connect()) return false;
    if (!drive(
            {&bot}, [&] { return bot.stage() == BotStage::CONNECTED; }, 30))
      return false;
    Dict reply = ask_account(bot, fresh ? "register" : "login", user, "clave-muy-segura", 30);
    EXPECT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
    if (!reply.get_bool("ok")) return false;
    bot.join(reply.get_text("token"));
    return drive(
        {&bot},
        [&] { return bot.stage() == BotStage::JOINED && bot.me() && bot.has_self(); }, 30);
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
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  }

  static Dict progress_of(const CharacterRow& row) {
    return row.records.get_dict("story").get_dict("progress");
  }

  // The last notice the bot heard since `from` events, "" for none.
  static std::string last_notice(const Bot& bot, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < bot.events().size(); ++i)
      if (bot.events()[i].kind == "notice") out = bot.events()[i].data.get_text("text");
    return out;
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
    Dict wallet = row.records.get_dict("wallet");
    wallet.set("gold", 100);
    row.records.set("wallet", wallet);
    Dict story = row.records.get_dict("story");
    Dict progress = Progression::sanitize(story.get("progress"));
    progress.set("returns", 1);
    story.set("progress", progress);
    row.records.set("story", story);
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
    size_t seen = bot.events().size();
    bot.world("teleport", "spot_nowhere");
    ASSERT_TRUE(drive({&bot}, [&] { return !last_notice(bot, seen).empty(); }, 10));
    EXPECT_EQ(last_notice(bot, seen), Teleports::message("INVALID_NODE"));
    seen = bot.events().size();
    bot.world("teleport", "stone_1");
    ASSERT_TRUE(drive({&bot}, [&] { return !last_notice(bot, seen).empty(); }, 10));
    EXPECT_EQ(last_notice(bot, seen), Teleports::message("NODE_LOCKED"));

    // The trip: a channel of three seconds, then the altar, ten gold less.
    bot.world("teleport", altar);
    ASSERT_TRUE(drive({&bot}, [&] { return bot.self().get_float("cast") > 0.0; }, 10));
    EXPECT_EQ(bot.self().get_float("cast_total"), Teleports::CAST_TIME);
    ASSERT_TRUE(drive(
        {&bot}, [&] { return count_events(bot, "teleport") >= 1; }, 15));
    ASSERT_TRUE(drive(
        {&bot},
        [&] {
          return bot.me() && Rules::flat_distance(bot.me()->pos, glm::vec3(altar_at)) < 0.5;
        },
        10));
    ASSERT_TRUE(drive({&bot}, [&] { return bot.self().get_int("gold") == 90; }, 10));

    // Back with the scroll to the refuge's stone.
    bot.action("scroll_return");
    ASSERT_TRUE(drive({&bot}, [&] { return bot.self().get_float("cast") > 0.0; }, 10))
        << last_notice(bot);
    ASSERT_TRUE(drive(
        {&bot}, [&] { return count_events(bot, "teleport") >= 2; }, 15))
        << last_notice(bot) << " hp " << bot.me()->hp << " cast " << bot.self().get_float("cast");
    ASSERT_TRUE(drive(
        {&bot},
        [&] {
          return bot.me() && Rules::flat_distance(bot.me()->pos, glm::vec3(stone_at)) < 0.5;
        },
        10));
    // No scroll left.
    seen = bot.events().size();
    drive_for({&bot}, 0.5);
    bot.action("scroll_return");
    ASSERT_TRUE(drive({&bot}, [&] { return !last_notice(bot, seen).empty(); }, 10));
    EXPECT_EQ(last_notice(bot, seen), Teleports::message("NO_SCROLL"));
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
    size_t seen = bot.events().size();
    bot.world("enter_room", "sanctum");
    ASSERT_TRUE(drive({&bot}, [&] { return !last_notice(bot, seen).empty(); }, 10));
    EXPECT_EQ(last_notice(bot, seen), "Se abre en el nivel 10");

    bot.world("enter_room", "cistern");
    ASSERT_TRUE(drive(
        {&bot},
        [&] { return bot.self().get_dict("world").get_text("room") == "Cisterna Astral"; }, 10));
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.me() && Domains::index_of(bot.me()->pos) == 2; }, 10));
    // The room's clock runs, and the cistern's meditation pays Flujo Vital.
    drive_for({&bot}, 6.0);
    left_inside = bot.self().get_dict("world").get_float("left");
    EXPECT_LT(left_inside, 600.0);
    EXPECT_GT(left_inside, 580.0);
    EXPECT_GE(Progression::sanitize(bot.story().get("progress")).get_int("flow"),
              Events::MEDITATE_FLOW);
    // No travel from a room.
    seen = bot.events().size();
    bot.world("teleport", "stone_0");
    ASSERT_TRUE(drive({&bot}, [&] { return !last_notice(bot, seen).empty(); }, 10));
    EXPECT_EQ(last_notice(bot, seen), Teleports::message("IN_ROOM"));

    bot.world("leave_room", "");
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.me() && Domains::index_of(bot.me()->pos) == 0; }, 10));
    EXPECT_EQ(bot.self().get_dict("world").get_text("room"), "");
    bot.disconnect();
  }
  const Dict rooms = stored(user).records.get_dict("world").get_dict("rooms");
  // The self record shows whole seconds.
  EXPECT_LE(Events::room_left(rooms, "cistern", rooms.get_text("day")), left_inside + 1.0);
  EXPECT_GT(Events::room_left(rooms, "cistern", rooms.get_text("day")), 560.0);
  EXPECT_GE(progress_of(stored(user)).get_int("flow"), Events::MEDITATE_FLOW);
}

}  // namespace
}  // namespace zerav::server::testing
