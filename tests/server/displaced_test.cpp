// A second login to the same account takes the player over: the first connection hears why
// ("Tu cuenta entró desde otro lugar.") before its link closes, and the second plays on.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "server_fixture.hpp"
#include "tests/shared/tls_fixture.hpp"

namespace zerav::server::testing {
namespace {

TEST(Displaced, TheFirstConnectionGetsTheNoticeBeforeItsLinkCloses) {
  log::set_quiet(true);
  auto world = GameWorld::build();
  const wire::TlsServerOptions& tls = zerav::test::self_signed_tls();
  const auto data = temp_dir("displaced");
  ServerRun run(data, tls);
  ASSERT_EQ(run.error(), "");

  // Logs in and joins; the token of the login.
  auto enter = [&](Bot& bot, std::string_view op) {
    EXPECT_TRUE(bot.connect()) << bot.error();
    EXPECT_TRUE(drive(
        {&bot}, [&] { return bot.stage() == BotStage::CONNECTED; }, 30));
    Dict reply = ask_account(bot, op, "Viajero", "clave-del-viajero", 30);
    EXPECT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
    bot.join(reply.get_text("token"));
  };
  Bot first(trusting(tls, run.port()), *world);
  enter(first, "register");
  ASSERT_TRUE(drive(
      {&first}, [&] { return first.stage() == BotStage::JOINED && first.me(); }, 30));

  Bot second(trusting(tls, run.port()), *world);
  enter(second, "login");
  ASSERT_TRUE(drive(
      {&first, &second},
      [&] { return first.stage() == BotStage::GONE && second.stage() == BotStage::JOINED; }, 30));
  bool told = false;
  for (const BotEvent& e : first.events())
    told |= e.kind == "notice" && e.data.get_text("text") == Notice::ELSEWHERE;
  EXPECT_TRUE(told) << "the displaced player never heard why";
  EXPECT_EQ(count_events(second, "notice"), 0u);
  log::set_quiet(false);
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace zerav::server::testing
