// A client host with a network thread of its own: the link lives through a caller that does not
// poll for longer than the link's timeout, faults still apply, and closing joins the thread.
#include "tests/engine/net/net_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zerav::wire {
namespace {

using testing::ClientFixture;
using testing::pump_until;
using testing::ServerFixture;

ClientSettings threaded() {
  ClientSettings s;
  s.own_thread = true;
  return s;
}

std::unique_ptr<ClientFixture> threaded_client(uint16_t port) {
  return std::make_unique<ClientFixture>(port, TlsClientOptions::unverified(), "127.0.0.1",
                                         "127.0.0.1", threaded());
}

// The server polled on a thread of its own, answering each c_hello with an s_echo of its value.
struct EchoServer {
  ServerFixture server;
  std::atomic<int> peers{0};
  std::atomic<int> dropped{0};
  std::atomic<bool> stop{false};
  std::thread thread;

  EchoServer() {
    Host& s = *server.host;
    s.events.connected = [this](int) { ++peers; };
    s.events.disconnected = [this](int, DisconnectReason) { ++dropped; };
    s.events.call = [&s](int peer, const std::string& name, List& args) {
      if (name == "c_hello") s.send(peer, "s_echo", args);
    };
    thread = std::thread([this] {
      while (!stop) server.host->poll(1);
    });
  }
  ~EchoServer() {
    stop = true;
    thread.join();
  }
};

TEST(ThreadedLink, CallerThatStallsBeyondTheTimeoutKeepsItsLink) {
  EchoServer echo;
  auto client = threaded_client(echo.server.port());
  Host& c = *client->host;
  ASSERT_TRUE(pump_until({&c}, [&] { return c.status() == PeerStatus::CONNECTED; }))
      << c.last_error();
  ASSERT_TRUE(pump_until({&c}, [&] { return echo.peers == 1; }));
  ASSERT_TRUE(c.send(SERVER_PEER, "c_hello", {Value(1)}));
  ASSERT_TRUE(pump_until({&c}, [&] { return client->seen.count("s_echo") == 1; }));

  // Longer than ENet's minimum peer timeout (5 s): a polled link is dropped by both sides.
  std::this_thread::sleep_for(std::chrono::seconds(8));
  c.poll(0);
  EXPECT_TRUE(client->seen.disconnected.empty());
  EXPECT_EQ(c.status(), PeerStatus::CONNECTED);
  EXPECT_EQ(echo.dropped, 0);
  ASSERT_TRUE(c.send(SERVER_PEER, "c_hello", {Value(2)}));
  ASSERT_TRUE(pump_until({&c}, [&] { return client->seen.count("s_echo") == 2; }));
  EXPECT_EQ(client->seen.calls.back().args, List{Value(2)});
}

TEST(ThreadedLink, FaultsApplyAndReliableCallsKeepTheirOrder) {
  ServerFixture server;
  auto client = threaded_client(server.port());
  Host& c = *client->host;
  Host& s = *server.host;
  ASSERT_TRUE(pump_until({&c, &s}, [&] {
    return c.status() == PeerStatus::CONNECTED && !server.seen.connected.empty();
  }));
  const int peer = server.seen.connected.front();
  FaultSettings bad{
      .drop = 0.15, .duplicate = 0.1, .reorder = 0.3, .reorder_depth = 3, .jitter_ms = 4};
  c.faults().seed(21);
  c.faults().set(bad);
  s.faults().seed(22);
  s.faults().set(bad);
  constexpr int N = 100;
  for (int i = 0; i < N; ++i) {
    ASSERT_TRUE(c.send(SERVER_PEER, "c_hello", {Value(i)}));
    ASSERT_TRUE(s.send(peer, "s_echo", {Value(i)}));
    s.poll(1);
  }
  ASSERT_TRUE(pump_until(
      {&c, &s},
      [&] { return server.seen.count("c_hello") == N && client->seen.count("s_echo") == N; },
      10000));
  for (const auto* seen : {&server.seen, &client->seen}) {
    int64_t next = 0;
    for (const auto& call : seen->calls) EXPECT_EQ(call.args.at(0).as_int(), next++);
  }
  const FaultCounters f = c.faults().counters();
  EXPECT_GT(f.dropped, 0u);
  EXPECT_GT(f.duplicated, 0u);
  EXPECT_GT(f.reordered, 0u);
  EXPECT_GT(c.stats().calls_received, 0u);
}

TEST(ThreadedLink, ClosingAndDestroyingEndTheLinkOnBothSides) {
  ServerFixture server;
  auto client = threaded_client(server.port());
  Host& s = *server.host;
  ASSERT_TRUE(pump_until({client->host.get(), &s}, [&] {
    return client->host->status() == PeerStatus::CONNECTED && server.seen.connected.size() == 1;
  }));
  // A graceful close asked for on the caller's thread is carried out by the network thread.
  client->host->disconnect(SERVER_PEER);
  ASSERT_TRUE(pump_until({client->host.get(), &s}, [&] {
    return !client->seen.disconnected.empty() && server.seen.disconnected.size() == 1;
  }));
  EXPECT_EQ(client->seen.disconnected[0], std::make_pair(SERVER_PEER, DisconnectReason::LOCAL));
  EXPECT_EQ(server.seen.disconnected[0].second, DisconnectReason::CLOSED);

  // A host destroyed from its own callback, with its thread still running.
  auto again = threaded_client(server.port());
  ASSERT_TRUE(
      pump_until({again->host.get(), &s}, [&] { return server.seen.connected.size() == 2; }));
  const int peer = server.seen.connected.back();
  s.send(peer, "s_echo", {Value(1)});
  s.send(peer, "s_echo", {Value(2)});
  int seen = 0;
  again->host->events.call = [&](int, const std::string&, List&) {
    ++seen;
    again->host.reset();
  };
  int64_t end = clock::ticks_ms() + 3000;
  while (again->host && clock::ticks_ms() < end) {
    s.poll(1);
    if (again->host) again->host->poll(1);
  }
  EXPECT_FALSE(again->host);
  EXPECT_EQ(seen, 1);
  // Destroying told the server at once.
  ASSERT_TRUE(pump_until(
      {&s}, [&] { return server.seen.disconnected.size() == 2; }, 1000));
  EXPECT_EQ(server.seen.disconnected[1].second, DisconnectReason::CLOSED);
}

}  // namespace
}  // namespace zerav::wire
