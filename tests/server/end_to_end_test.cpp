// The server and a bot on loopback over DTLS, the bot trusting the server's self-signed
// certificate: register, log in, join in the order the client needs, walk 10 m and agree with
// the server, strike a wolf to death for experience, be bitten, chat a long line, and find
// level and experience kept after a restart. Once on a clean link, once under the fault
// injector (5 % loss, reordering, 100 ms delay on both sides).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "server_fixture.hpp"
#include "shared/combat.hpp"
#include "shared/rules.hpp"
#include "tests/shared/tls_fixture.hpp"

#include <glm/geometric.hpp>

namespace zerav::server::testing {
namespace {

struct LinkCase {
  const char* name;
  wire::FaultSettings faults;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

class EndToEnd : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    world_ = GameWorld::build();
  }
  void TearDown() override { log::set_quiet(false); }

  // Connects, logs in and joins; false with a test failure on the way.
  bool enter(Bot& bot, std::string_view user, std::string_view password) {
    if (!bot.connect()) return false;
    EXPECT_TRUE(drive(
        {&bot}, [&] { return bot.stage() == BotStage::CONNECTED; }, 30))
        << bot.error();
    Dict reply = ask_account(bot, "login", user, password, 30);
    EXPECT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
    if (!reply.get_bool("ok")) return false;
    bot.join(reply.get_text("token"));
    return drive(
        {&bot}, [&] { return bot.stage() == BotStage::JOINED && bot.me() && bot.has_self(); }, 30);
  }

  const wire::TlsServerOptions& tls_ = zerav::test::self_signed_tls();
  std::unique_ptr<GameWorld> world_;
};

TEST_P(EndToEnd, RegisterJoinMoveFightChatAndRestart) {
  const wire::FaultSettings faults = GetParam().faults;
  const auto data = temp_dir(std::string("e2e_") + GetParam().name);
  const std::string user = "Tester_1";
  const std::string password = "clave-muy-segura";
  int64_t level = 0;
  int64_t xp = 0;
  {
    ServerRun run(data, tls_, faults);
    ASSERT_EQ(run.error(), "");
    Bot bot(trusting(tls_, run.port(), faults), *world_);
    ASSERT_TRUE(bot.connect()) << bot.error();
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.stage() == BotStage::CONNECTED; }, 30))
        << bot.error();

    Dict reg = ask_account(bot, "register", user, password, 30);
    ASSERT_TRUE(reg.get_bool("ok")) << reg.get_text("text");
    EXPECT_EQ(reg.get_text("user"), user);
    EXPECT_EQ(reg.get_text("token").size(), 64u);
    Dict login = ask_account(bot, "login", "tester_1", password, 30);
    ASSERT_TRUE(login.get_bool("ok")) << login.get_text("text");
    EXPECT_NE(login.get_text("token"), reg.get_text("token"));

    bot.join(login.get_text("token"));
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.stage() == BotStage::JOINED && bot.me() && bot.has_self(); }, 30));
    // On the reliable stream the welcome comes first and the profiles before the records. A
    // snapshot is unreliable: under loss one may overtake them, and its rows are then skipped.
    std::vector<std::string> order;
    for (const std::string& c : bot.call_order())
      if (c != "s_snapshot" && c != "s_self" && c != "s_monsters") order.push_back(c);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "s_account");
    EXPECT_EQ(order[1], "s_welcome");
    EXPECT_EQ(order[2], "s_profiles");
    if (faults.drop == 0.0) {
      EXPECT_FALSE(bot.row_before_profile());
    }
    EXPECT_TRUE(bot.profiles().contains(bot.my_id()));

    // Walk 10 m toward the wolves beyond the first vein, stop, and agree with the server.
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.predicted() != glm::dvec3(0.0); }, 10));
    const glm::dvec3 start = bot.predicted();
    bot.set_move({0.0f, -1.0f});
    ASSERT_TRUE(drive(
        {&bot}, [&] { return glm::distance(bot.predicted(), start) >= 10.0; }, 10));
    bot.set_move({0.0f, 0.0f});
    // Where the client stopped: a slow step on a busy machine can carry it a little past 10 m.
    const double walked = glm::distance(bot.predicted(), start);
    drive_for({&bot}, 1.5);
    const glm::dvec3 server(bot.me()->pos);
    // The server keeps the last input until the stop arrives: up to a trip late.
    EXPECT_GE(glm::distance(server, start), 9.5);
    EXPECT_LE(glm::distance(server, start),
              walked + 0.5 + Rules::RUN_SPEED * faults.delay_ms * 2e-3);
    EXPECT_LE(glm::distance(server, bot.predicted()), 0.15 + 1e-3);

    // Hunt: walk to the nearest living wolf and strike it until experience rises.
    const double max_hp = bot.me()->max_hp;
    const int64_t xp_before = bot.self().get_int("xp");
    double next_strike = 0.0;
    double clock = 0.0;
    auto hunt = [&](double dt) {
      clock += dt;
      const glm::vec3 here(bot.predicted());
      const MonsterNet::Row* prey = nullptr;
      double best = 1e9;
      for (const auto& m : bot.monsters()) {
        if (m.dead || m.returning || Combat::kind_of(static_cast<int>(m.id)) != "wolf") continue;
        const double d = Rules::flat_distance(m.pos, here);
        if (d < best) {
          best = d;
          prey = &m;
        }
      }
      if (!prey) return bot.set_move({0.0f, 0.0f});
      glm::vec2 to(prey->pos.x - here.x, prey->pos.z - here.z);
      bot.set_move(best > 1.6 ? to / glm::length(to) : glm::vec2(0.0f));
      if (best <= 2.4 && clock >= next_strike) {
        bot.action("attack");
        next_strike = clock + 0.7;
      }
    };
    ASSERT_TRUE(drive(
        {&bot}, [&] { return bot.self().get_int("xp") > xp_before; }, 90, hunt));
    EXPECT_GE(count_events(bot, "strike"), 3u);
    EXPECT_GE(count_events(bot, "hit"), 3u);
    // Hits on this player (only monsters are about); hunt on until one has come.
    const auto bites = [&] {
      std::vector<const BotEvent*> on_me;
      for (const BotEvent& e : bot.events())
        if (e.kind == "hit" && e.data.get_int("player") == bot.my_id()) on_me.push_back(&e);
      return on_me;
    };
    if (bites().empty()) {
      ASSERT_TRUE(drive(
          {&bot}, [&] { return !bites().empty(); }, 30, hunt));
    }
    bool by_set = true;
    for (const BotEvent* e : bites()) by_set = by_set && e->data.get_int("by", 0) == -1;
    EXPECT_FALSE(bites().empty());
    EXPECT_TRUE(by_set) << "a monster's hit carries by = -1";
    EXPECT_LT(bot.me()->hp, max_hp);
    bot.set_move({0.0f, 0.0f});

    // A line of 300 characters arrives cut to the chat limit.
    bot.chat(std::string(150, 'a') + std::string(150, 'b'));
    const BotEvent* line = nullptr;
    ASSERT_TRUE(drive(
        {&bot},
        [&] {
          for (const BotEvent& e : bot.events())
            if (e.kind == "chat") line = &e;
          return line != nullptr;
        },
        20));
    EXPECT_LE(text::length(line->data.get_text("text")), static_cast<size_t>(Rules::CHAT_MAX));
    EXPECT_EQ(line->data.get_text("text"), std::string(90, 'a'));

    level = bot.self().get_int("level");
    xp = bot.self().get_int("xp");
    EXPECT_GT(xp + level, 1);
    const wire::FaultCounters mine = bot.host()->faults().counters();
    bot.disconnect();
    run.stop();
    // The injector worked on both sides when asked to, and stayed out of the way otherwise.
    const wire::FaultCounters& theirs = run.faults();
    for (const wire::FaultCounters* c : {&mine, &theirs}) {
      EXPECT_GT(c->passed, 0u);
      if (faults.drop > 0.0) {
        EXPECT_GT(c->dropped, 0u);
        EXPECT_GT(c->reordered, 0u);
        EXPECT_GT(c->delayed, 0u);
      } else {
        EXPECT_EQ(c->dropped + c->reordered + c->delayed, 0u);
      }
    }
  }
  // A new server on the same folder keeps what the first one saved.
  ServerRun again(data, tls_, faults);
  ASSERT_EQ(again.error(), "");
  Bot bot(trusting(tls_, again.port(), faults), *world_);
  ASSERT_TRUE(enter(bot, user, password));
  EXPECT_EQ(bot.self().get_int("level"), level);
  EXPECT_EQ(bot.self().get_int("xp"), xp);
  bot.disconnect();
  std::filesystem::remove_all(data);
}

wire::FaultSettings rough() {
  wire::FaultSettings f;
  f.drop = 0.05;
  f.reorder = 0.05;
  f.delay_ms = 100;
  return f;
}

INSTANTIATE_TEST_SUITE_P(Links, EndToEnd,
                         ::testing::Values(LinkCase{"clean", {}}, LinkCase{"faults", rough()}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace zerav::server::testing
