/*
 * Tests fault injection on datagrams, first alone and then under a real client and server. The
 * injector tests pass times in by hand, so delays need no waiting: submit() sends, drops or holds
 * a datagram and flush() lets out what is due. The link tests set faults on a host's injector and
 * pump both hosts until the calls arrive. FaultyLink connects before faults go on, so its tests
 * study traffic rather than the handshake.
 */
#include "engine/net/faults.hpp"

#include "tests/engine/net/net_fixture.hpp"

#include <gtest/gtest.h>

namespace zerav::wire {
namespace {

using testing::ClientFixture;
using testing::pump_until;
using testing::ServerFixture;

// ---- the injector alone ------------------------------------------------------------------

struct Sink {
  std::vector<int> got;
  // Keeps the first byte of each datagram as its id. The returned function holds this, so the Sink
  // must stay put while the injector may still send.
  FaultInjector::SendFn fn() {
    return [this](std::span<const uint8_t> d) { got.push_back(d[0]); };
  }
};

void submit(FaultInjector& f, Sink& s, int id, int64_t now) {
  uint8_t b = static_cast<uint8_t>(id);
  // The span points at a local, so a held datagram can come out later with the right id only if
  // the injector made its own copy.
  f.submit(std::span<const uint8_t>(&b, 1), now, s.fn());
}

TEST(FaultInjector, PassesThroughWhenOff) {
  FaultInjector f;
  Sink s;
  EXPECT_FALSE(f.active());
  for (int i = 0; i < 5; ++i) submit(f, s, i, 0);
  EXPECT_EQ(s.got, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(FaultInjector, DropsDuplicatesDelaysAndReorders) {
  FaultInjector f;
  Sink s;
  f.drop_next(2);
  for (int i = 0; i < 4; ++i) submit(f, s, i, 0);
  EXPECT_EQ(s.got, (std::vector<int>{2, 3}));

  s.got.clear();
  f.set({.duplicate = 1.0});
  submit(f, s, 7, 0);
  EXPECT_EQ(s.got, (std::vector<int>{7, 7}));

  s.got.clear();
  f.set({.delay_ms = 30});
  submit(f, s, 1, 100);
  EXPECT_TRUE(s.got.empty());
  // Submitted at 100 with a 30 ms delay, it is due at 130; at 110 flush() reports the 20 ms left.
  EXPECT_EQ(f.flush(110), 20);
  f.flush(130);
  EXPECT_EQ(s.got, (std::vector<int>{1}));

  s.got.clear();
  f.set({.reorder = 1.0, .reorder_depth = 2});
  submit(f, s, 1, 0);  // held behind the next two
  // New settings don't release what is held: 1 still waits for 2 and 3 to pass, then goes out
  // before 4.
  f.set({});
  submit(f, s, 2, 0);
  submit(f, s, 3, 0);
  submit(f, s, 4, 0);
  EXPECT_EQ(s.got, (std::vector<int>{2, 3, 1, 4}));
  // Counts run on across set(): two from drop_next, one from the duplicate step.
  EXPECT_EQ(f.counters().dropped, 2u);
  EXPECT_EQ(f.counters().duplicated, 1u);
}

TEST(FaultInjector, HeldDatagramsGoOutWithoutTraffic) {
  FaultInjector f;
  Sink s;
  f.set({.reorder = 1.0, .reorder_depth = 5});
  submit(f, s, 9, 0);
  EXPECT_TRUE(s.got.empty());
  // With no later datagrams to count off the depth of 5, elapsed time has to release it.
  f.flush(1000);
  EXPECT_EQ(s.got, (std::vector<int>{9}));
  f.set({.delay_ms = 50});
  submit(f, s, 8, 0);
  f.discard_held();
  f.flush(1000);
  EXPECT_EQ(s.got, (std::vector<int>{9}));
}

// ---- a link under faults -----------------------------------------------------------------

TEST(FaultyHandshake, ConnectsDespiteLossAndReorderingOfTheHandshake) {
  ServerFixture server;
  ClientSettings patient;
  // As long as the pump below waits, so the client does not give up first.
  patient.connect_timeout_ms = 15000;
  ClientFixture client(server.port(), TlsClientOptions::unverified(), "127.0.0.1", "127.0.0.1",
                       patient);
  FaultSettings bad{.drop = 0.25, .reorder = 0.2, .reorder_depth = 2, .jitter_ms = 3};
  // Fixed seeds make the random draws repeatable, and the faults go on before the first pump so
  // the handshake meets them.
  client.host->faults().seed(3);
  server.host->faults().seed(4);
  client.host->faults().set(bad);
  server.host->faults().set(bad);
  ASSERT_TRUE(pump_until(
      {client.host.get(), server.host.get()},
      [&] {
        return client.host->status() == PeerStatus::CONNECTED && !server.seen.connected.empty();
      },
      15000))
      << client.host->last_error();
  EXPECT_GT(client.host->faults().counters().dropped + server.host->faults().counters().dropped,
            0u);
}

struct FaultyLink : ::testing::Test {
  ServerFixture server;
  // Held by pointer because it needs the server's port and is built in SetUp(); declared after
  // server, it is destroyed first.
  std::unique_ptr<ClientFixture> client;
  int peer = 0;

  void SetUp() override {
    client = std::make_unique<ClientFixture>(server.port());
    ASSERT_TRUE(pump_until({client->host.get(), server.host.get()}, [&] {
      return client->host->status() == PeerStatus::CONNECTED && !server.seen.connected.empty();
    }));
    peer = server.seen.connected.front();
  }
  Host& c() { return *client->host; }
  Host& s() { return *server.host; }

  std::vector<int64_t> received(const testing::Recorder& r, const std::string& name) {
    std::vector<int64_t> out;
    for (const auto& call : r.calls) {
      if (call.name == name) out.push_back(call.args.at(0).as_int());
    }
    return out;
  }
};

// Strict, so a call delivered twice fails as well as one out of order; empty and single lists
// pass.
bool increasing(const std::vector<int64_t>& v) {
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] <= v[i - 1]) return false;
  }
  return true;
}

TEST_F(FaultyLink, ReliableCallsArriveInOrderAndLateUnreliableOnesAreDropped) {
  FaultSettings bad{
      .drop = 0.15, .duplicate = 0.1, .reorder = 0.3, .reorder_depth = 3, .jitter_ms = 4};
  c().faults().seed(11);
  s().faults().seed(12);
  c().faults().set(bad);
  s().faults().set(bad);
  constexpr int N = 150;
  for (int i = 0; i < N; ++i) {
    ASSERT_TRUE(c().send(SERVER_PEER, "c_hello", {Value(i)}));
    ASSERT_TRUE(c().send(SERVER_PEER, "c_input", {Value(i)}));
    ASSERT_TRUE(s().send(peer, "s_tick", {Value(i)}));
    ASSERT_TRUE(s().send(peer, "s_echo", {Value(i)}));
    // Polling inside the loop spreads the calls over many datagrams, giving the reordering
    // something to work on.
    c().poll(0);
    s().poll(1);
  }
  // Waits for the reliable calls alone, as lost unreliable ones are not sent again and their count
  // may never reach N.
  ASSERT_TRUE(pump_until(
      {&c(), &s()},
      [&] { return server.seen.count("c_hello") == N && client->seen.count("s_echo") == N; },
      10000))
      << server.seen.count("c_hello") << " " << client->seen.count("s_echo");
  std::vector<int64_t> expected(N);
  for (int i = 0; i < N; ++i) expected[i] = i;
  EXPECT_EQ(received(server.seen, "c_hello"), expected);
  EXPECT_EQ(received(client->seen, "s_echo"), expected);
  auto input = received(server.seen, "c_input");
  auto tick = received(client->seen, "s_tick");
  EXPECT_TRUE(increasing(input));
  EXPECT_TRUE(increasing(tick));
  EXPECT_LT(input.size(), static_cast<size_t>(N));
  EXPECT_LT(tick.size(), static_cast<size_t>(N));
  EXPECT_GT(c().faults().counters().reordered, 0u);
  EXPECT_GT(s().faults().counters().duplicated, 0u);
  EXPECT_EQ(c().status(), PeerStatus::CONNECTED);
}

TEST_F(FaultyLink, ReliableCallRetransmittedBehindAHundredUnreliableOnesArrives) {
  // The first transmission of the reliable call is lost...
  c().faults().set({.drop = 1.0});
  ASSERT_TRUE(c().send(SERVER_PEER, "c_hello", {Value(0)}));
  // Gets the call out while drop is 1.0, before the next line turns faults off.
  c().poll(0);
  c().faults().set({});
  // ...then a hundred unreliable datagrams go out before ENet sends it again.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(c().send(SERVER_PEER, "c_input", {Value(i)}));
    c().poll(0);
  }
  ASSERT_TRUE(c().send(SERVER_PEER, "c_hello", {Value(1)}));
  ASSERT_TRUE(pump_until(
      {&c(), &s()}, [&] { return server.seen.count("c_hello") == 2; }, 5000));
  EXPECT_EQ(received(server.seen, "c_hello"), (std::vector<int64_t>{0, 1}));
  EXPECT_TRUE(increasing(received(server.seen, "c_input")));
  EXPECT_EQ(server.seen.count("c_input"), 100u);
  // The resent one really came behind them (beyond a 64-record replay window).
  size_t before = 0;
  // Counts the calls that arrived ahead of the first c_hello.
  while (before < server.seen.calls.size() && server.seen.calls[before].name != "c_hello") {
    ++before;
  }
  EXPECT_GE(before, 64u);
  EXPECT_GE(c().faults().counters().dropped, 1u);
}

TEST_F(FaultyLink, DelayRaisesTheMeasuredRoundTrip) {
  c().faults().set({.delay_ms = 40});
  for (int i = 0; i < 20; ++i) {
    c().send(SERVER_PEER, "c_hello", {Value(i)});
    testing::pump_for({&c(), &s()}, 20);
  }
  ASSERT_TRUE(pump_until({&c(), &s()}, [&] { return server.seen.count("c_hello") == 20; }));
  auto stats = c().peer_stats(SERVER_PEER);
  ASSERT_TRUE(stats);
  // Half the added delay, which leaves room for ENet's smoothed average.
  EXPECT_GE(stats->rtt_ms, 20u);
}

}  // namespace
}  // namespace zerav::wire
