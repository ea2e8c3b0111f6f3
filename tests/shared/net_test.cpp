// The hub on loopback: a server hub and a client hub through the secured relay exchange every
// call with its arguments; the server's cuts hold; wrong-direction and malformed calls do
// nothing; the status-effect cache keeps a cleaned list with its time of arrival.
#include "shared/net.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/secure_link.hpp"
#include "tests/shared/tls_fixture.hpp"

namespace zerav {
namespace {

using Clock = std::chrono::steady_clock;

// Connects two real hosts before each test. The server must exist first, because the client asks
// it for its port, and each side is secured before the hubs begin to poll. Both hubs run on the
// test's own thread, so nothing moves unless a test polls them.
class HubLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(options_.valid());
    auto server = std::make_shared<wire::Host>(Net::registry());
    wire::ServerSettings settings;
    settings.bind_address = "127.0.0.1";
    ASSERT_EQ(server->create_server(settings), wire::HostError::NONE);
    ASSERT_EQ(SecureLink::secure_server(*server, options_), wire::HostError::NONE);
    // The id the server gives the client. Tests use it to address s_ calls and to check who sent a
    // c_ call.
    server->events.connected = [this](int peer) { client_id_ = peer; };
    server_hub_.set_peer(server);

    auto client = std::make_shared<wire::Host>(Net::registry());
    ASSERT_EQ(client->create_client("127.0.0.1", server->port()), wire::HostError::NONE);
    ASSERT_EQ(SecureLink::secure_client(*client, "127.0.0.1", true), wire::HostError::NONE);
    client->events.connected = [this](int) { connected_ = true; };
    client_hub_.set_peer(client);
    client_ = client;
    // The two sides learn of the connection at different moments. Waiting for both keeps a test
    // from sending to peer 0.
    ASSERT_TRUE(pump([this] { return connected_ && client_id_ != 0; }));
  }

  // Polls both hubs until `done` holds (true) or a few seconds pass (false).
  bool pump(const std::function<bool()>& done, int seconds = 10) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      client_hub_.poll(1);
      server_hub_.poll(1);
    }
    return true;
  }
  // Polls a little longer so that anything still under way arrives.
  void settle() {
    const auto end = Clock::now() + std::chrono::milliseconds(150);
    while (Clock::now() < end) {
      client_hub_.poll(1);
      server_hub_.poll(1);
    }
  }

  const wire::TlsServerOptions& options_ = zerav::test::self_signed_tls();
  Net::Hub server_hub_;
  Net::Hub client_hub_;
  // Kept beside the hub so that a test can hand the same live connection to another hub.
  std::shared_ptr<wire::Host> client_;
  int client_id_ = 0;
  bool connected_ = false;
};

TEST_F(HubLoopback, EveryClientCallReachesTheServerWithItsArguments) {
  // Each handler writes one tagged line with its arguments, so a single vector shows what arrived,
  // with which values and in which order.
  std::vector<std::string> got;
  auto& s = server_hub_;
  const int me = client_id_;
  // The sender id has to be the one from the connection event, whatever the call carries.
  auto from_me = [&](int peer) { EXPECT_EQ(peer, me); };
  s.report_requested.connect(
      [&](int p, const std::string& cat, const std::string& t, const Dict& ctx) {
        from_me(p);
        got.push_back("report:" + cat + "|" + t + "|" + ctx.get_text("fps"));
      });
  s.rune_requested.connect([&](int p, const std::string& op, const std::string& v) {
    from_me(p);
    got.push_back("rune:" + op + "|" + v);
  });
  s.world_requested.connect([&](int p, const std::string& op, const std::string& v) {
    from_me(p);
    got.push_back("world:" + op + "|" + v);
  });
  s.account_requested.connect([&](int p, const std::string& op, const std::string& user,
                                  const std::string& pw, const std::string& legacy) {
    from_me(p);
    got.push_back("account:" + op + "|" + user + "|" + pw + "|" + legacy);
  });
  s.join_requested.connect([&](int p, const std::string& name, const std::string& token,
                               const std::string& hero, const std::string& skin,
                               const std::string& look) {
    from_me(p);
    got.push_back("join:" + name + "|" + token + "|" + hero + "|" + skin + "|" + look);
  });
  s.party_requested.connect([&](int p, const std::string& op, const std::string& v) {
    from_me(p);
    got.push_back("party:" + op + "|" + v);
  });
  s.clan_requested.connect([&](int p, const std::string& op, const std::string& v) {
    from_me(p);
    got.push_back("clan:" + op + "|" + v);
  });
  s.story_requested.connect([&](int p, const std::string& op, const std::string& v) {
    from_me(p);
    got.push_back("story:" + op + "|" + v);
  });
  s.daily_requested.connect([&](int p, const std::string& id) {
    from_me(p);
    got.push_back("daily:" + id);
  });
  // The uid is 64 bits wide. The value sent below, 1234567890123, does not fit in 32 bits and
  // would come out changed if any stage narrowed it.
  s.item_requested.connect([&](int p, const std::string& op, int64_t uid) {
    from_me(p);
    got.push_back("item:" + op + "|" + std::to_string(uid));
  });
  s.chat_requested.connect([&](int p, const std::string& t) {
    from_me(p);
    got.push_back("chat:" + t);
  });
  s.input_received.connect([&](int p, glm::vec2 move, bool held) {
    from_me(p);
    // Exact equality is fine here: the parts are 32-bit floats on both sides, with no rounding in
    // between.
    EXPECT_EQ(move, glm::vec2(0.6f, -0.8f));
    got.push_back(std::string("input:") + (held ? "held" : "free"));
  });
  s.target_received.connect([&](int p, glm::vec3 point) {
    from_me(p);
    EXPECT_EQ(point, glm::vec3(1.5f, 2.0f, -3.25f));
    got.push_back("target");
  });
  s.action_received.connect([&](int p, const std::string& a) {
    from_me(p);
    got.push_back("action:" + a);
  });

  auto& c = client_hub_;
  const std::string long_op(30, 'o');
  const std::string long_pw(300, 'p');
  // A true result from a c_ call means the peer took it for sending. It says nothing about whether
  // the server accepts it.
  EXPECT_TRUE(c.c_report("visual", "la capa brilla raro", Dict{{"fps", "60"}}));
  // The rune op is cut to 12 characters, so this one arrives as "fusion_larga".
  EXPECT_TRUE(c.c_rune("fusion_larga_de_mas", "piedra:p"));
  EXPECT_TRUE(c.c_world(long_op, "v"));
  EXPECT_TRUE(c.c_account("login", "ana_99", long_pw, "abc123"));
  EXPECT_TRUE(c.c_join("Ana", "tok", "mei", "jade", "0,100,100,0,"));
  EXPECT_TRUE(c.c_party("kick", "Bo"));
  EXPECT_TRUE(c.c_clan("rank", "Bo:elder"));
  EXPECT_TRUE(c.c_story("talk", "anciano"));
  EXPECT_TRUE(c.c_claim("checkin"));
  EXPECT_TRUE(c.c_item("equip", 1234567890123));
  EXPECT_TRUE(c.c_chat("/g hola"));
  EXPECT_TRUE(c.c_input({0.6f, -0.8f}, true));
  EXPECT_TRUE(c.c_target({1.5f, 2.0f, -3.25f}));
  EXPECT_TRUE(c.c_action("dash"));
  // Fourteen calls were sent. The extra polling afterwards would reveal any call delivered twice.
  ASSERT_TRUE(pump([&] { return got.size() >= 14; }));
  settle();

  const std::vector<std::string> reliable = {
      "report:visual|la capa brilla raro|60",
      "rune:fusion_larga|piedra:p",
      "world:" + std::string(24, 'o') + "|v",
      "account:login|ana_99|" + std::string(256, 'p') + "|abc123",
      "join:Ana|tok|mei|jade|0,100,100,0,",
      "party:kick|Bo",
      "clan:rank|Bo:elder",
      "story:talk|anciano",
      "daily:checkin",
      "item:equip|1234567890123",
      "chat:/g hola",
      "target",
      "action:dash",
  };
  // Reliable calls keep their order; the unreliable input may come anywhere among them.
  std::vector<std::string> ordered;
  // The input is taken out before comparing, since its place among the reliable calls is not
  // fixed; it is counted on its own below.
  for (const std::string& g : got)
    if (g != "input:held") ordered.push_back(g);
  EXPECT_EQ(ordered, reliable);
  EXPECT_EQ(std::count(got.begin(), got.end(), "input:held"), 1);
  EXPECT_EQ(server_hub_.rejected(), 0u);
}

TEST_F(HubLoopback, ServerCutsHold) {
  std::vector<std::string> reports;
  std::string world_op, world_value, user, password, legacy, party_value, story_op, story_value;
  server_hub_.report_requested.connect([&](int, const std::string& cat, const std::string& text,
                                           const Dict& ctx) {
    // Records sizes instead of contents, so one short line shows the cut of the category, the text
    // and the context together.
    reports.push_back(cat + "|" + std::to_string(text.size()) + "|" + std::to_string(ctx.size()));
  });
  server_hub_.world_requested.connect([&](int, const std::string& op, const std::string& v) {
    world_op = op;
    world_value = v;
  });
  server_hub_.account_requested.connect([&](int, const std::string&, const std::string& u,
                                            const std::string& p, const std::string& l) {
    user = u;
    password = p;
    legacy = l;
  });
  server_hub_.party_requested.connect(
      [&](int, const std::string&, const std::string& v) { party_value = v; });
  server_hub_.story_requested.connect([&](int, const std::string& op, const std::string& v) {
    story_op = op;
    story_value = v;
  });

  Dict nine;
  for (int i = 0; i < 9; ++i) nine.set("k" + std::to_string(i), "v");
  // Nine entries are one too many and eight are just allowed, which pins the limit from both
  // sides.
  Dict eight = nine;
  eight.erase("k8");
  // The send itself succeeds; the report is dropped on the receiving side because of its context.
  EXPECT_TRUE(client_hub_.c_report("bug", "nueve", nine));  // dropped
  // The category keeps 16 characters, "una_categoria_la", and the text 1200 of its 1500.
  EXPECT_TRUE(client_hub_.c_report("una_categoria_larga", std::string(1500, 't'), eight));
  // Characters, not bytes: 30 two-byte letters keep 24.
  std::string enie_op;
  // In UTF-8 this letter takes two bytes, so 24 letters fill 48 bytes. A cut by bytes would keep
  // 12 letters, or split one at an odd limit.
  for (int i = 0; i < 30; ++i) enie_op += "ñ";
  EXPECT_TRUE(client_hub_.c_world(enie_op, std::string(60, 'v')));
  EXPECT_TRUE(client_hub_.c_account("login", std::string(40, 'u'), std::string(300, 'p'),
                                    std::string(70, 'l')));
  EXPECT_TRUE(client_hub_.c_party("kick", std::string(40, 'n')));
  EXPECT_TRUE(client_hub_.c_story(std::string(40, 'o'), std::string(40, 'x')));
  // The story call was sent last and reliable calls keep their order, so once it is in, every
  // earlier one has arrived or been dropped.
  ASSERT_TRUE(pump([&] { return !story_op.empty(); }))
      << "reports " << reports.size() << ", world " << world_op.size() << ", calls in "
      << server_hub_.peer()->stats().calls_received << ", rejected " << server_hub_.rejected();
  settle();

  ASSERT_EQ(reports.size(), 1u);  // the nine-entry context never arrives
  EXPECT_EQ(reports[0], "una_categoria_la|1200|8");
  std::string want_op;
  for (int i = 0; i < 24; ++i) want_op += "ñ";
  EXPECT_EQ(world_op, want_op);
  EXPECT_EQ(world_value, std::string(48, 'v'));
  EXPECT_EQ(user, std::string(32, 'u'));
  EXPECT_EQ(password, std::string(256, 'p'));
  EXPECT_EQ(legacy, std::string(64, 'l'));
  EXPECT_EQ(party_value, std::string(32, 'n'));
  EXPECT_EQ(story_op, std::string(40, 'o'));  // op is not cut
  EXPECT_EQ(story_value, std::string(32, 'x'));
}

TEST_F(HubLoopback, EveryServerCallReachesTheClient) {
  std::vector<std::string> got;
  auto& c = client_hub_;
  // Makes a handler for the calls that carry a single Dict. The name is copied into it because
  // `name` ends with this call, while `got` is shared by reference and must outlive the
  // connections.
  auto record = [&](const char* name) {
    return
        [&got, name](const Dict& d) { got.push_back(std::string(name) + ":" + d.get_text("k")); };
  };
  c.report_received.connect(record("report"));
  c.rune_received.connect(record("rune"));
  c.world_received.connect(record("world"));
  c.account_received.connect(record("account"));
  c.clan_received.connect(record("clan"));
  c.war_received.connect(record("war"));
  c.story_received.connect(record("story"));
  c.daily_received.connect(record("daily"));
  c.gear_received.connect(record("gear"));
  c.self_received.connect(record("self"));
  c.welcomed.connect([&](int64_t id) { got.push_back("welcome:" + std::to_string(id)); });
  c.snapshot_received.connect([&](const Bytes& players, const List& veins) {
    EXPECT_EQ(players, (Bytes{1, 2, 3}));
    EXPECT_EQ(veins, (List{5, 0, 3}));
    got.push_back("snapshot");
  });
  c.profiles_received.connect([&](const List& profiles) {
    // Inside a handler a failed ASSERT returns from the handler only. It still keeps the next line
    // from reading a missing entry.
    ASSERT_EQ(profiles.size(), 1u);
    got.push_back("profiles:" + profiles[0].dict().get_text("name"));
  });
  c.monsters_received.connect([&](const FloatArray& packed) {
    EXPECT_EQ(packed, (FloatArray{1, 2, 3, 4, 5, 6, 0}));
    got.push_back("monsters");
  });
  c.effects_received.connect(
      [&](const List& fx) { got.push_back("effects:" + std::to_string(fx.size())); });
  c.event_received.connect([&](const std::string& kind, const Dict& d) {
    got.push_back("event:" + kind + ":" + d.get_text("k"));
  });

  auto& s = server_hub_;
  const int to = client_id_;
  const Dict k{{"k", "x"}};
  EXPECT_TRUE(s.s_report(to, k));
  EXPECT_TRUE(s.s_rune(to, k));
  EXPECT_TRUE(s.s_world(to, k));
  EXPECT_TRUE(s.s_account(to, k));
  EXPECT_TRUE(s.s_clan(to, k));
  EXPECT_TRUE(s.s_war(to, k));
  EXPECT_TRUE(s.s_story(to, k));
  EXPECT_TRUE(s.s_daily(to, k));
  EXPECT_TRUE(s.s_gear(to, k));
  EXPECT_TRUE(s.s_welcome(to, to));
  EXPECT_TRUE(s.s_snapshot(to, Bytes{1, 2, 3}, List{5, 0, 3}));
  EXPECT_TRUE(s.s_profiles(to, List{Dict{{"id", to}, {"name", "Ana"}}}));
  // Sent between reliable calls but itself unreliable, so it is left out of the ordered list, like
  // the snapshot and the monsters.
  EXPECT_TRUE(s.s_self(to, k));
  EXPECT_TRUE(s.s_monsters(to, FloatArray{1, 2, 3, 4, 5, 6, 0}));
  EXPECT_TRUE(s.s_effects(to, List{Dict{{"id", "stun"}, {"left", 2.0}}}));
  EXPECT_TRUE(s.s_event(to, "hit", k));
  // The count includes the three unreliable calls. They are expected to arrive too, as this test
  // sets no faults on the link.
  ASSERT_TRUE(pump([&] { return got.size() >= 16; }));
  settle();

  // Reliable calls in the order they were sent, with the three unreliable ones left out.
  std::vector<std::string> want = {
      "report:x",     "rune:x",    "world:x",    "account:x", "clan:x",
      "war:x",        "story:x",   "daily:x",    "gear:x",    "welcome:" + std::to_string(to),
      "profiles:Ana", "effects:1", "event:hit:x"};
  std::vector<std::string> ordered;
  for (const std::string& g : got)
    if (g != "snapshot" && g != "self:x" && g != "monsters") ordered.push_back(g);
  EXPECT_EQ(ordered, want);
  for (const char* unreliable : {"snapshot", "self:x", "monsters"})
    EXPECT_EQ(std::count(got.begin(), got.end(), unreliable), 1) << unreliable;
  EXPECT_EQ(client_hub_.rejected(), 0u);
}

TEST_F(HubLoopback, EffectsAreCleanedAndStampedOnArrival) {
  int signals = 0;
  client_hub_.effects_received.connect([&](const List& fx) {
    ++signals;
    // Compares addresses: the signal passes the cached list itself, so a handler that reads
    // effects() sees the same new data as its argument.
    EXPECT_EQ(&fx, &client_hub_.effects());  // emitted after the cache update
  });
  // Twenty effects are more than the cache takes; 16 remain.
  List twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(Dict{{"id", "poison"}, {"left", 5.0 + i}});
  // Carries a false name to show that the text shown is built on the client. Three stacks at 0.8
  // each give the 2.4 a second in the description.
  twenty[0] =
      Dict{{"id", "poison"}, {"left", 5.0}, {"name", "falso"}, {"stacks", 3}, {"value", 0.8}};
  const int64_t sent_at = clock::ticks_ms();
  ASSERT_TRUE(server_hub_.s_effects(client_id_, twenty));
  // Only the server moves for a while: the list waits, and its stamp is the time of receipt.
  const auto end = Clock::now() + std::chrono::milliseconds(60);
  while (Clock::now() < end) server_hub_.poll(1);
  ASSERT_TRUE(pump([&] { return signals == 1; }));
  // The client was not polled for 60 ms after the send. A stamp taken when the list was sent, or
  // copied from the server, would be too early.
  EXPECT_GE(client_hub_.effects_at_ms(), sent_at + 60);
  ASSERT_EQ(client_hub_.effects().size(), 16u);
  const Dict& first = client_hub_.effects()[0].dict();
  EXPECT_EQ(first.get_text("name"), "Veneno x3");  // from the table, not the sender
  EXPECT_EQ(first.get_text("desc"), "Perdés 2.4 de vida por segundo");

  // The cache outlives the peer.
  client_hub_.set_peer(nullptr);
  EXPECT_EQ(client_hub_.effects().size(), 16u);
  // Without a peer a call returns false and does nothing else.
  EXPECT_FALSE(client_hub_.c_chat("sin conexión"));
}

TEST_F(HubLoopback, LateUnreliableCallsAreDropped) {
  // Datagrams from the server overtake each other: a snapshot older than one already delivered
  // must not reach the client, while reliable calls all arrive in order.
  wire::FaultSettings faults;
  // Set after the connection is up, so only the calls of this test are reordered. The seed makes
  // the fault choices repeatable.
  faults.reorder = 0.5;
  faults.reorder_depth = 3;
  server_hub_.peer()->faults().seed(11);
  server_hub_.peer()->faults().set(faults);

  std::vector<int> snapshots;
  std::vector<int64_t> events;
  client_hub_.snapshot_received.connect(
      [&](const Bytes& b, const List&) { snapshots.push_back(b.empty() ? -1 : b[0]); });
  client_hub_.event_received.connect(
      [&](const std::string&, const Dict& d) { events.push_back(d.get_int("n")); });
  for (int i = 0; i < 60; ++i) {
    // Each snapshot carries its own number as its only byte, and the event sent with it carries
    // the same one, so both streams can be checked for order.
    ASSERT_TRUE(server_hub_.s_snapshot(client_id_, Bytes{static_cast<uint8_t>(i)}, {}));
    ASSERT_TRUE(server_hub_.s_event(client_id_, "n", Dict{{"n", i}}));
    server_hub_.poll(0);
  }
  ASSERT_TRUE(pump([&] { return events.size() == 60; }));
  settle();
  // Without this check the test could pass on a run in which nothing was reordered.
  EXPECT_GT(server_hub_.peer()->faults().counters().reordered, 0u);
  ASSERT_FALSE(snapshots.empty());
  // is_sorted accepts equal neighbours, so the next line rules those out. Together they demand
  // strictly rising numbers while allowing gaps: 0, 1, 4 passes, but 0, 2, 1 and 0, 1, 1 fail.
  EXPECT_TRUE(std::is_sorted(snapshots.begin(), snapshots.end()));
  EXPECT_EQ(std::adjacent_find(snapshots.begin(), snapshots.end()), snapshots.end());
  std::vector<int64_t> want(60);
  for (int i = 0; i < 60; ++i) want[static_cast<size_t>(i)] = i;
  // Reliable events must be complete as well as ordered: all 60, with no gaps.
  EXPECT_EQ(events, want);
}

TEST_F(HubLoopback, AHubInATreePollsItsPeerEveryFrame) {
  // The client's peer moves to a hub in a scene tree; only the tree's frames poll it.
  SceneTree tree;
  // The tree owns the hub; the reference stays good for as long as the tree keeps it.
  auto& hub = tree.root().add_child(std::make_unique<Net::Hub>());
  // The first hub lets go of the peer before the second takes it, so that only one hub ever polls
  // it.
  client_hub_.set_peer(nullptr);
  hub.set_peer(client_);
  int64_t welcomed = 0;
  hub.welcomed.connect([&](int64_t id) { welcomed = id; });
  ASSERT_TRUE(server_hub_.s_welcome(client_id_, 42));
  const auto end = Clock::now() + std::chrono::seconds(10);
  // pump is no use here, as it polls client_hub_, which has no peer now. The server is polled by
  // hand and the client side moves only through tree.step.
  while (welcomed == 0 && Clock::now() < end) {
    server_hub_.poll(1);
    tree.step(1.0 / 60.0);
  }
  EXPECT_EQ(welcomed, 42);
}

TEST_F(HubLoopback, WrongDirectionCallsDoNothing) {
  int welcomed = 0;
  client_hub_.welcomed.connect([&](int64_t) { ++welcomed; });
  server_hub_.welcomed.connect([&](int64_t) { ++welcomed; });
  int worlds = 0;
  client_hub_.world_requested.connect(
      [&](int, const std::string&, const std::string&) { ++worlds; });

  // The peers refuse to send a call of the other side.
  EXPECT_FALSE(client_hub_.s_welcome(wire::SERVER_PEER, 5));
  EXPECT_FALSE(server_hub_.c_world("op", "v"));
  settle();
  EXPECT_EQ(welcomed, 0);
  EXPECT_EQ(worlds, 0);

  // And the hub ignores such calls should any arrive.
  List args{Value(int64_t{7})};
  // Calls receive directly, which passes by the sending check. On a client an s_ call counts only
  // when it comes from peer 1, the server; this one names peer 5.
  client_hub_.receive(wire::Role::CLIENT, 5, "s_welcome", args);  // not from the server
  server_hub_.receive(wire::Role::SERVER, 2, "s_welcome", args);  // s_ on the server
  List world{Value("op"), Value("v")};
  client_hub_.receive(wire::Role::CLIENT, 1, "c_world", world);  // c_ on a client
  EXPECT_EQ(welcomed, 0);
  EXPECT_EQ(worlds, 0);
  // Two calls handed straight to the client hub and one to the server hub. The sends refused above
  // add nothing to these counters.
  EXPECT_EQ(client_hub_.rejected(), 2u);
  EXPECT_EQ(server_hub_.rejected(), 1u);
}

// Needs no connection: receive is given the role, the sender and the arguments directly, so each
// case tests the argument checks alone.
TEST(Hub, MalformedArgumentsAreDropped) {
  Net::Hub hub;
  int calls = 0;
  hub.world_requested.connect([&](int, const std::string&, const std::string&) { ++calls; });
  hub.item_requested.connect([&](int, const std::string&, int64_t) { ++calls; });
  hub.snapshot_received.connect([&](const Bytes&, const List&) { ++calls; });
  hub.account_received.connect([&](const Dict&) { ++calls; });
  // In order: a wrong type, too few arguments, too many, a fraction where an integer is needed,
  // and an unknown call. A fraction is refused, not rounded.
  const std::pair<std::string, List> bad_on_server[] = {
      {"c_world", {Value(5), Value("v")}},
      {"c_world", {Value("op")}},
      {"c_world", {Value("op"), Value("v"), Value("extra")}},
      {"c_item", {Value("equip"), Value(1.5)}},
      {"c_nope", {}},
  };
  for (auto [call, args] : bad_on_server) hub.receive(wire::Role::SERVER, 2, call, args);
  // A list in place of bytes, text in place of a Dict, and no argument at all.
  const std::pair<std::string, List> bad_on_client[] = {
      {"s_snapshot", {Value(List{}), Value(List{})}},
      {"s_account", {Value("no es un registro")}},
      {"s_account", {}},
  };
  for (auto [call, args] : bad_on_client) hub.receive(wire::Role::CLIENT, 1, call, args);
  EXPECT_EQ(calls, 0);
  // Five bad calls on the server side and three on the client side, each counted once.
  EXPECT_EQ(hub.rejected(), 8u);
  // The same call with proper arguments gets through, so the silence before came from the
  // arguments and not from a handler that was never connected.
  List ok{Value("op"), Value("v")};
  hub.receive(wire::Role::SERVER, 2, "c_world", ok);
  EXPECT_EQ(calls, 1);
}

TEST(Hub, RegistryAndLookupByName) {
  const wire::CallRegistry r = Net::registry();
  ASSERT_EQ(r.calls().size(), 30u);
  int to_server = 0;
  // Each comparison adds 0 or 1. With 14 calls to the server, the other 16 of the 30 go to
  // clients.
  for (const auto& c : r.calls()) to_server += c.direction == wire::Direction::TO_SERVER;
  EXPECT_EQ(to_server, 14);
  // Calls sent as a stream of current values may be lost, and late ones are dropped, because a
  // newer one replaces them. An account call has no successor, so it must be reliable.
  for (const char* name : {"c_input", "s_snapshot", "s_self", "s_monsters"})
    EXPECT_EQ(r.find(name)->transfer, wire::Transfer::UNRELIABLE_ORDERED) << name;
  EXPECT_EQ(r.find("c_account")->transfer, wire::Transfer::RELIABLE);

  SceneTree tree;
  Node probe("probe");
  // This node is in no tree, so there is no root to search from and the lookup returns null.
  EXPECT_EQ(Net::find_hub(probe), nullptr);
  auto& hub = tree.root().add_child(std::make_unique<Net::Hub>());
  auto& other = tree.root().make_child<Node>("Otro");
  // The lookup starts from any node in the tree and finds the hub by its default name, "Net". A
  // hub under another name would not be found this way.
  EXPECT_EQ(Net::find_hub(other), &hub);
  EXPECT_EQ(hub.name(), "Net");
  // A frame without a peer polls nothing and rejects nothing.
  tree.step(1.0 / 60.0);
  EXPECT_EQ(hub.peer(), nullptr);
  EXPECT_EQ(hub.rejected(), 0u);
}

}  // namespace
}  // namespace zerav
