#include "tests/engine/net/net_fixture.hpp"

#include <gtest/gtest.h>

namespace zerav::wire {
namespace {

using testing::ClientFixture;
using testing::pump_until;
using testing::registry_of;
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
}  // namespace zerav::wire

namespace zerav::wire {
namespace {

using testing::ClientFixture;
using testing::pump_for;
using testing::pump_until;
using testing::registry_of;
using testing::ServerFixture;

bool connect_pair(ClientFixture& client, ServerFixture& server) {
  return pump_until({client.host.get(), server.host.get()}, [&] {
    return client.host->status() == PeerStatus::CONNECTED && !server.seen.connected.empty();
  });
}

TEST(Link, ReliableCallsKeepTheirOrderAcrossCalls) {
  ServerFixture server;
  ClientFixture client(server.port());
  ASSERT_TRUE(connect_pair(client, server)) << client.host->last_error();
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(client.host->send(SERVER_PEER, "c_hello", {Value(i), Value(std::string(i, 'x'))}));
  }
  ASSERT_TRUE(pump_until({client.host.get(), server.host.get()},
                         [&] { return server.seen.count("c_hello") == 300; }))
      << server.seen.count("c_hello") << " dropped c " << client.host->stats().datagrams_dropped
      << " s " << server.host->stats().datagrams_dropped;
  for (int i = 0; i < 300; ++i) EXPECT_EQ(server.seen.calls[i].args[0].as_int(), i);
  auto stats = client.host->peer_stats(SERVER_PEER);
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->calls_sent, 300u);
  EXPECT_LT(stats->rtt_ms, 1000u);
}

TEST(Link, LargeCallsAreFragmentedWithinTheLinkMtu) {
  ServerFixture server;
  ClientFixture client(server.port());
  ASSERT_TRUE(connect_pair(client, server));
  int peer = server.seen.connected.front();
  // A big reliable record and a big unreliable float array, both over one datagram.
  Dict big;
  for (int i = 0; i < 500; ++i) big.set("key_" + std::to_string(i), std::string(40, 'a'));
  FloatArray rows(7 * 300, 1.5f);
  ASSERT_TRUE(server.host->send(peer, "s_echo", {Value(big)}));
  ASSERT_TRUE(server.host->send(peer, "s_tick", {Value(rows)}));
  ASSERT_TRUE(pump_until({client.host.get(), server.host.get()}, [&] {
    return client.seen.count("s_echo") == 1 && client.seen.count("s_tick") == 1;
  }));
  EXPECT_EQ(client.seen.calls[0].args[0], Value(big));
  EXPECT_EQ(client.host->stats().datagrams_dropped, 0u);
  EXPECT_EQ(server.host->stats().datagrams_dropped, 0u);
}

TEST(Link, PollWithATimeoutWaitsForTheNextCall) {
  ServerFixture server;
  ClientFixture client(server.port());
  ASSERT_TRUE(connect_pair(client, server));
  ASSERT_TRUE(client.host->send(SERVER_PEER, "c_hello", {Value(9)}));
  client.host->poll(0);  // the datagram leaves
  server.host->poll(2000);
  ASSERT_EQ(server.seen.count("c_hello"), 1u);
  // With nothing to receive it simply returns.
  server.host->poll(5);
  EXPECT_EQ(server.seen.calls.size(), 1u);
}

TEST(Link, SendRefusesWrongDirectionsAndPeers) {
  ServerFixture server;
  ClientFixture client(server.port());
  // Not connected yet.
  EXPECT_FALSE(client.host->send(SERVER_PEER, "c_hello", {}));
  ASSERT_TRUE(connect_pair(client, server));
  int peer = server.seen.connected.front();
  EXPECT_FALSE(client.host->send(SERVER_PEER, "s_echo", {}));
  EXPECT_FALSE(client.host->send(5, "c_hello", {}));
  EXPECT_FALSE(client.host->send(SERVER_PEER, "c_unknown", {}));
  EXPECT_FALSE(server.host->send(peer, "c_hello", {}));
  EXPECT_FALSE(server.host->send(peer + 1, "s_echo", {}));
  EXPECT_TRUE(server.host->send(peer, "s_echo", {}));
}

TEST(Link, ArgumentsThatDoNotEncodeAreRefusedAndCounted) {
  ServerFixture server;
  ClientFixture client(server.port());
  ASSERT_TRUE(connect_pair(client, server));
  Value deep{1};
  for (int i = 0; i < 16; ++i) deep = Value{List{deep}};  // one level past the limit in a call
  EXPECT_FALSE(client.host->send(SERVER_PEER, "c_hello", {deep}));
  EXPECT_FALSE(client.host->send(SERVER_PEER, "c_hello", {Value(Bytes(MAX_MESSAGE_BYTES, 0))}));
  EXPECT_EQ(client.host->stats().unencodable_calls, 2u);
  EXPECT_EQ(client.host->stats().calls_sent, 0u);
}

TEST(Link, ReceiverChecksNameAgainstRegistryAndChannel) {
  ServerFixture server;
  // This client numbers its channels differently and knows a call the server does not.
  CallRegistry other = registry_of({{"c_extra", Transfer::UNRELIABLE_ORDERED},
                                    // channel 2 here, 1 on the server
                                    {"c_input", Transfer::UNRELIABLE_ORDERED},
                                    {"c_unknown", Transfer::RELIABLE},
                                    {"c_hello", Transfer::RELIABLE}});
  Host client(other);
  ASSERT_EQ(client.create_client("127.0.0.1", server.port()), HostError::NONE);
  ASSERT_EQ(client.secure_client(TlsClientOptions::unverified(), "127.0.0.1"), HostError::NONE);
  ASSERT_TRUE(pump_until({&client, server.host.get()}, [&] {
    return client.status() == PeerStatus::CONNECTED && !server.seen.connected.empty();
  }));
  EXPECT_TRUE(client.send(SERVER_PEER, "c_input", {Value(glm::vec2(1, 0)), Value(false)}));
  EXPECT_TRUE(client.send(SERVER_PEER, "c_unknown", {}));
  EXPECT_TRUE(client.send(SERVER_PEER, "c_hello", {Value(1)}));
  ASSERT_TRUE(
      pump_until({&client, server.host.get()}, [&] { return server.seen.count("c_hello") == 1; }));
  pump_for({&client, server.host.get()}, 50);
  EXPECT_EQ(server.seen.calls.size(), 1u);
  EXPECT_EQ(server.host->stats().refused_calls, 1u);
  EXPECT_EQ(server.host->stats().unknown_calls, 1u);
}

TEST(Link, ClosingIsSeenOnTheOtherSide) {
  ServerFixture server;
  ClientFixture a(server.port());
  ASSERT_TRUE(connect_pair(a, server));
  int peer_a = server.seen.connected.back();
  server.host->disconnect(peer_a);
  ASSERT_TRUE(pump_until({a.host.get(), server.host.get()}, [&] {
    return !a.seen.disconnected.empty() && !server.seen.disconnected.empty();
  }));
  EXPECT_EQ(a.seen.disconnected[0], std::make_pair(SERVER_PEER, DisconnectReason::CLOSED));
  EXPECT_EQ(server.seen.disconnected[0], std::make_pair(peer_a, DisconnectReason::LOCAL));
  EXPECT_EQ(a.host->status(), PeerStatus::DISCONNECTED);

  // A client that goes away at once (its host destroyed) is noticed at once, not by time-out.
  ClientFixture b(server.port());
  ASSERT_TRUE(pump_until({b.host.get(), server.host.get()},
                         [&] { return server.seen.connected.size() == 2; }));
  int peer_b = server.seen.connected.back();
  EXPECT_GT(peer_b, peer_a);  // ids are not reused
  b.host.reset();
  ASSERT_TRUE(pump_until(
      {server.host.get()}, [&] { return server.seen.disconnected.size() == 2; }, 1000));
  EXPECT_EQ(server.seen.disconnected[1].first, peer_b);
  EXPECT_TRUE(server.host->peers().empty());
}

TEST(Link, ServerTakesNoMorePeersThanItsLimit) {
  ServerSettings settings;
  settings.max_peers = 1;
  ServerFixture server(settings);
  ClientFixture first(server.port());
  ASSERT_TRUE(connect_pair(first, server));
  ClientSettings quick;
  quick.connect_timeout_ms = 600;
  ClientFixture second(server.port(), TlsClientOptions::unverified(), "127.0.0.1", "127.0.0.1",
                       quick);
  ASSERT_TRUE(pump_until({first.host.get(), second.host.get(), server.host.get()},
                         [&] { return !second.seen.failed.empty(); }));
  EXPECT_EQ(second.seen.failed[0], DisconnectReason::CONNECT_FAILED);
  EXPECT_EQ(server.seen.connected.size(), 1u);
  EXPECT_EQ(first.host->status(), PeerStatus::CONNECTED);
  EXPECT_GE(server.host->stats().handshakes_refused, 1u);
}

TEST(Link, HostMayBeDestroyedFromItsOwnCallback) {
  ServerFixture server;
  ClientFixture client(server.port());
  ASSERT_TRUE(connect_pair(client, server));
  int peer = server.seen.connected.front();
  server.host->send(peer, "s_echo", {Value(1)});
  server.host->send(peer, "s_echo", {Value(2)});
  int seen = 0;
  client.host->events.call = [&](int, const std::string&, List&) {
    ++seen;
    client.host.reset();
  };
  int64_t end = clock::ticks_ms() + 2000;
  while (client.host && clock::ticks_ms() < end) {
    server.host->poll(1);
    if (client.host) client.host->poll(1);
  }
  EXPECT_FALSE(client.host);
  EXPECT_EQ(seen, 1);
}

TEST(Link, UnreachableServerFailsWithinTheTimeout) {
  // A port nobody listens on (bound here, never read).
  ServerFixture silent;
  uint16_t port = silent.port();
  silent.host->close();
  ClientSettings settings;
  settings.connect_timeout_ms = 400;
  ClientFixture client(port, TlsClientOptions::unverified(), "127.0.0.1", "127.0.0.1", settings);
  ASSERT_TRUE(pump_until(
      {client.host.get()}, [&] { return !client.seen.failed.empty(); }, 3000));
  EXPECT_EQ(client.seen.failed[0], DisconnectReason::CONNECT_FAILED);
  EXPECT_TRUE(client.seen.connected.empty());
}

TEST(Link, ConnectsOverIpv6WhenTheSystemHasIt) {
  ServerFixture server;  // listens on both families where it can
  ClientFixture client(server.port(), TlsClientOptions::unverified(), "::1", "[::1]");
  if (client.made != HostError::NONE) GTEST_SKIP() << "no IPv6 here";
  bool up = pump_until(
      {client.host.get(), server.host.get()},
      [&] { return client.host->status() == PeerStatus::CONNECTED; }, 2000);
  if (!up && server.host->stats().datagrams_in == 0) GTEST_SKIP() << "IPv6 loopback unreachable";
  ASSERT_TRUE(up) << client.host->last_error();
  ASSERT_TRUE(pump_until({client.host.get(), server.host.get()},
                         [&] { return !server.seen.connected.empty(); }));
  EXPECT_EQ(server.host->remote_address(server.seen.connected[0]), "::1");
}

TEST(Link, BadAddressesAreRefusedAtCreation) {
  Host h(testing::test_registry());
  EXPECT_EQ(h.create_client("no-such-host.invalid", 24565), HostError::BAD_ADDRESS);
  Host h2(testing::test_registry());
  EXPECT_EQ(h2.create_client("127.0.0.1", 0), HostError::BAD_ADDRESS);
  Host h3(testing::test_registry());
  ASSERT_EQ(h3.create_client("[::1]", 24565), HostError::NONE);
  EXPECT_EQ(h3.remote_address(SERVER_PEER), "::1");
  EXPECT_EQ(h3.create_client("127.0.0.1", 1), HostError::STATE);
}

// ---- certificate verification ------------------------------------------------------------

TEST(Verification, VerifiedClientRefusesSelfSignedServer) {
  ServerFixture server;
  ClientFixture client(server.port(), TlsClientOptions::verified(), "localhost");
  ASSERT_EQ(client.secured, HostError::NONE);
  ASSERT_TRUE(pump_until({client.host.get(), server.host.get()},
                         [&] { return !client.seen.failed.empty(); }));
  EXPECT_EQ(client.seen.failed[0], DisconnectReason::TLS_REFUSED);
  EXPECT_NE(client.host->last_error().find("certificate"), std::string::npos)
      << client.host->last_error();
  EXPECT_TRUE(server.seen.connected.empty());
}

TEST(Verification, TrustedCertificateConnectsOnlyForItsName) {
  ServerFixture server;
  TlsClientOptions trusting = TlsClientOptions::verified();
  ASSERT_TRUE(trusting.add_trust_anchor_pem(testing::test_identity().certificate_pem()));
  EXPECT_FALSE(trusting.add_trust_anchor_pem("not a certificate"));

  ClientFixture good(server.port(), trusting, "localhost");
  ASSERT_TRUE(pump_until({good.host.get(), server.host.get()}, [&] {
    return good.host->status() == PeerStatus::CONNECTED;
  })) << good.host->last_error();

  ClientFixture by_ip(server.port(), trusting, "127.0.0.1");  // the SAN holds this address
  ASSERT_TRUE(pump_until({by_ip.host.get(), server.host.get()}, [&] {
    return by_ip.host->status() == PeerStatus::CONNECTED;
  })) << by_ip.host->last_error();

  ClientFixture wrong(server.port(), trusting, "juego.example.com");
  ASSERT_TRUE(pump_until({wrong.host.get(), server.host.get()},
                         [&] { return !wrong.seen.failed.empty(); }));
  EXPECT_EQ(wrong.seen.failed[0], DisconnectReason::TLS_REFUSED);
}

TEST(Verification, ServerIdentityLoadsFromPemAndChecksThePair) {
  const TlsServerOptions& id = testing::test_identity();
  ASSERT_TRUE(id.valid());
  std::string cert = id.certificate_pem();
  EXPECT_NE(cert.find("BEGIN CERTIFICATE"), std::string::npos);
  TlsServerOptions::PemError err = TlsServerOptions::PemError::NONE;
  EXPECT_FALSE(TlsServerOptions::from_pem("junk", "junk", &err));
  EXPECT_EQ(err, TlsServerOptions::PemError::CERT);
  EXPECT_FALSE(TlsServerOptions::from_pem(cert, "junk", &err));
  EXPECT_EQ(err, TlsServerOptions::PemError::KEY);
  EXPECT_FALSE(TlsServerOptions::from_pem_files("/nonexistent/cert.pem", "/x", &err));
  EXPECT_EQ(err, TlsServerOptions::PemError::CERT);
}

}  // namespace
}  // namespace zerav::wire
