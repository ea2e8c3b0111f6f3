// Bad input against the running server: garbage datagrams, a flood of abandoned handshakes, a
// join with a forged token, wrong passwords, over-long texts and malformed arguments in every
// call (also NaN points). The server stays up and keeps answering a good player.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "server_fixture.hpp"
#include "tests/shared/tls_fixture.hpp"

namespace zerav::server::testing {
namespace {

// Each test starts its own server, sends it bad traffic and then checks through ordinary bots that
// it still works. player() gives a bot that has connected, registered and, unless told otherwise,
// joined. still_answers() is the sign of life: a chat line that must come back to its sender as an
// event. Waits go through drive or drive_for, which are handed the bots they concern, and a
// condition that never comes true ends as a failed expectation.
class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    world_ = GameWorld::build();
    // The directory is named after the running test, so the account "bueno", registered by two
    // tests, is new in both.
    data_ = temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    run_ = std::make_unique<ServerRun>(data_, tls_);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(run_->error(), "");
  }
  void TearDown() override {
    // The server goes before its directory, so that it is not still using the files being deleted.
    run_.reset();
    std::filesystem::remove_all(data_);
    log::set_quiet(false);
  }

  // A connected bot with a fresh account, joined when `join` is set.
  std::unique_ptr<Bot> player(const std::string& user, bool join = true) {
    auto bot = std::make_unique<Bot>(trusting(tls_, run_->port()), *world_);
    EXPECT_TRUE(bot->connect());
    // EXPECT and not ASSERT: the fatal form returns without a value, which a function returning a
    // bot cannot do. After a failed step the bot is still returned and the test goes on, already
    // marked as failed.
    EXPECT_TRUE(drive(
        {bot.get()}, [&] { return bot->stage() == BotStage::CONNECTED; }, 20));
    // The password follows from the name ("clave-intruso" for "intruso"), so a test can pick one
    // that is surely different.
    Dict r = ask_account(*bot, "register", user, "clave-" + user);
    EXPECT_TRUE(r.get_bool("ok")) << r.get_text("text");
    if (join) {
      bot->join(r.get_text("token"));
      EXPECT_TRUE(drive(
          {bot.get()}, [&] { return bot->stage() == BotStage::JOINED; }, 20));
    }
    return bot;
  }

  // The good player still gets its own chat line back.
  void still_answers(Bot& good, const std::string& line) {
    drive_for({&good}, 1.1);  // past the chat pace
    good.chat(line);
    EXPECT_TRUE(drive(
        {&good},
        [&] {
          // The whole event list is searched, so a line already in it would pass at once. Give
          // each probe of the same bot a new text.
          for (const BotEvent& e : good.events())
            if (e.kind == "chat" && e.data.get_text("text") == line) return true;
          return false;
        },
        20))
        << "the server no longer answers";
  }

  const wire::TlsServerOptions& tls_ = zerav::test::self_signed_tls();
  std::unique_ptr<GameWorld> world_;
  std::filesystem::path data_;
  std::unique_ptr<ServerRun> run_;
};

// The good player joins before the noise and the late one after it, so both a standing link and
// the way in for new ones are checked.
TEST_F(BadInput, GarbageDatagramsAndAbandonedHandshakes) {
  auto good = player("bueno");
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(run_->port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The fixed seed gives the same lengths and bytes in each run, so a failure can be repeated.
  Pcg32 rng(99);
  std::vector<uint8_t> junk(1500);
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 0 to 1499, so an empty datagram can be sent too.
    const size_t n = rng.next_u32() % junk.size();
    for (size_t k = 0; k < n; ++k) junk[k] = static_cast<uint8_t>(rng.next_u32());
    // Some look like the start of a DTLS handshake record.
    if (n > 13 && i % 3 == 0) {
      // Content type 22 is a handshake and 0xfe 0xfd is the DTLS 1.2 version. The record header
      // takes 13 bytes, so n > 13 leaves at least one byte of body; the other header fields stay
      // random.
      junk[0] = 22;
      junk[1] = 0xfe;
      junk[2] = 0xfd;
    }
    sendto(fd, junk.data(), n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  close(fd);
  // Clients that start a handshake and vanish.
  for (int i = 0; i < 40; ++i) {
    wire::Host h(Net::registry());
    ASSERT_EQ(h.create_client("127.0.0.1", run_->port()), wire::HostError::NONE);
    ASSERT_EQ(SecureLink::secure_client(h, "127.0.0.1", true), wire::HostError::NONE);
    // Two polls get the connection started, then h is destroyed at the end of the pass without
    // waiting for the handshake to finish.
    h.poll(0);
    h.poll(1);
  }
  still_answers(*good, "sigo acá");
  // A newcomer can still connect, register and join.
  auto late = player("tarde");
  EXPECT_EQ(late->stage(), BotStage::JOINED);
}

TEST_F(BadInput, ForgedTokensAndWrongPasswordsNeverGetIn) {
  auto intruder = player("intruso", false);
  // As long as a real token, so the length alone does not give it away.
  intruder->join(std::string(64, 'f'));
  ASSERT_TRUE(drive(
      {intruder.get()}, [&] { return intruder->last_account().get_bool("expired"); }, 20));
  EXPECT_EQ(intruder->last_account().get_text("text"), AccountText::EXPIRED);
  // The extra time after the refusal would let a late join show; checking at once could miss it.
  drive_for({intruder.get()}, 0.3);
  EXPECT_NE(intruder->stage(), BotStage::JOINED);
  Dict wrong = ask_account(*intruder, "login", "intruso", "clave-otra");
  EXPECT_FALSE(wrong.get_bool("ok"));
  EXPECT_FALSE(wrong.has("token"));
  // No particular answer is awaited for an empty token, only that the stage stays short of JOINED.
  intruder->join("");
  drive_for({intruder.get()}, 0.3);
  EXPECT_NE(intruder->stage(), BotStage::JOINED);
}

TEST_F(BadInput, OverlongTextsAndMalformedArgumentsInEveryCall) {
  auto good = player("bueno");
  auto bad = player("malo");
  // Sending through the host itself allows argument lists of any shape under any call name.
  wire::Host& h = *bad->host();
  const std::string huge(60000, 'x');
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Dict big_context{
      {"version", huge}, {"os", huge}, {"device", huge}, {"fps", huge}, {"screen", huge}};
  // Every call with texts far past its cut, then with wrong shapes.
  const std::vector<std::pair<std::string, List>> calls = {
      {"c_report", {Value(huge), Value(huge), Value(big_context)}},
      {"c_rune", {Value(huge), Value(huge)}},
      {"c_world", {Value(huge), Value(huge)}},
      {"c_world", {Value("cine_seen"), Value(huge)}},
      {"c_account", {Value(huge), Value(huge), Value(huge), Value(huge)}},
      {"c_account", {Value("register"), Value(huge), Value(huge), Value(huge)}},
      {"c_join", {Value(huge), Value(huge), Value(huge), Value(huge), Value(huge)}},
      {"c_party", {Value(huge), Value(huge)}},
      {"c_clan", {Value(huge), Value(huge)}},
      {"c_story", {Value(huge), Value(huge)}},
      {"c_claim", {Value(huge)}},
      {"c_item", {Value(huge), Value(int64_t{-1})}},
      {"c_item", {Value("craft"), Value(std::numeric_limits<int64_t>::max())}},
      {"c_item", {Value("upgrade"), Value(std::numeric_limits<int64_t>::min())}},
      {"c_chat", {Value(huge)}},
      {"c_chat", {Value("/grupo invitar " + huge)}},
      {"c_chat", {Value("/c " + huge)}},
      {"c_rune", {Value("fuse"), Value(huge + ":p")}},
      {"c_world", {Value("market_buy"), Value(huge)}},
      {"c_world", {Value("market_sell"), Value("-1")}},
      {"c_world", {Value("market_cancel"), Value("99999999999999999999999")}},
      {"c_world", {Value("spirit_combine"), Value(huge)}},
      {"c_world", {Value("board_take"), Value(huge)}},
      {"c_world", {Value("wardrobe_buy"), Value(huge)}},
      {"c_party", {Value("kick"), Value(huge)}},
      {"c_clan", {Value("create"), Value(huge)}},
      {"c_clan", {Value("rank"), Value(huge + ":" + huge)}},
      {"c_clan", {Value("invite"), Value(huge)}},
      {"c_clan", {Value("donate"), Value("-5")}},
      {"c_claim", {Value("checkin")}},
      {"c_action", {Value(huge)}},
      {"c_action", {Value("revive_" + huge)}},
      {"c_input", {Value(glm::vec2(nan, nan)), Value(true)}},
      {"c_input", {Value(glm::vec2(1e30f, -1e30f)), Value(false)}},
      {"c_target", {Value(glm::vec3(nan, 0.0f, nan))}},
      {"c_target", {Value(glm::vec3(1e30f, 1e30f, 1e30f))}},
  };
  // From no arguments to six, with dictionaries, vectors, nested lists, bytes and float arrays
  // among them. Each shape goes to each client call, whatever that call expects.
  const std::vector<List> shapes = {{},
                                    {Value()},
                                    {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)},
                                    {Value(Dict{{"a", 1}})},
                                    {Value(glm::vec3(1.0f)), Value("x")},
                                    {Value(List{Value(huge)})},
                                    {Value(Bytes(2000, 7))},
                                    {Value(FloatArray(500, 1.0f))}};
  int sent = 0;
  for (const auto& [call, args] : calls) sent += h.send(wire::SERVER_PEER, call, args);
  for (const Net::CallSpec& call : Net::CALLS) {
    // The names come from the call table, so a new "c_" call is covered without touching this
    // test.
    if (!call.name.starts_with("c_")) continue;
    for (const List& args : shapes) sent += h.send(wire::SERVER_PEER, call.name, args);
  }
  // Guards against a pass in which little was sent. With one counted per send, the 36 listed calls
  // cannot exceed 80 alone; at least 45 of the shapes must go out too.
  EXPECT_GT(sent, 80);
  drive_for({bad.get(), good.get()}, 1.0);
  still_answers(*good, "todo bien");
  // The bad player is still in the game, in one piece, at a sane point.
  still_answers(*bad, "sigo entero");
  ASSERT_TRUE(bad->me().has_value());
  const glm::vec3 p = bad->me()->pos;
  // The only check on y. The bounds below catch the 1e30 inputs if they ever became a position.
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LT(std::abs(p.x), 2000.0f);
  EXPECT_LT(std::abs(p.z), 200.0f);
}

}  // namespace
}  // namespace zerav::server::testing
