#include "tests/engine/net/net_fixture.hpp"

#include <gtest/gtest.h>

namespace zerav::net {
namespace {

using testing::ClientFixture;
using testing::pump_until;
using testing::ServerFixture;

TEST(Link, ConnectsAndExchangesCalls) {
  ServerFixture server;
  ASSERT_NE(server.port(), 0);
  ClientFixture client(server.port());
  ASSERT_EQ(client.made, HostError::NONE);
  ASSERT_EQ(client.secured, HostError::NONE);
  Host& c = *client.host;
  Host& s = *server.host;
  ASSERT_TRUE(pump_until({&c, &s}, [&] {
    return c.status() == PeerStatus::CONNECTED && !server.seen.connected.empty();
  })) << c.last_error();
  int peer = server.seen.connected.front();
  EXPECT_GE(peer, 2);
  EXPECT_TRUE(c.send(SERVER_PEER, "c_hello", {Value("hola"), Value(42)}));
  ASSERT_TRUE(pump_until({&c, &s}, [&] { return server.seen.count("c_hello") == 1; }));
  EXPECT_EQ(server.seen.calls[0].peer, peer);
  EXPECT_EQ(server.seen.calls[0].args, (List{Value("hola"), Value(42)}));
  EXPECT_TRUE(s.send(peer, "s_echo", {Value(Dict{{"ok", true}})}));
  EXPECT_TRUE(s.send(peer, "s_tick", {Value(7)}));
  ASSERT_TRUE(pump_until({&c, &s}, [&] {
    return client.seen.count("s_echo") == 1 && client.seen.count("s_tick") == 1;
  }));
  EXPECT_EQ(s.remote_address(peer), "127.0.0.1");
  EXPECT_EQ(c.remote_port(SERVER_PEER), server.port());
}

}  // namespace
}  // namespace zerav::net
