// Hostile traffic at the server's public port: spoofed ENet commands in clear, garbage,
// truncated and oversized datagrams, stalled handshakes and junk inside a real DTLS session.
#include "tests/engine/net/net_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zerav::wire {
namespace {

using testing::ClientFixture;
using testing::pump_for;
using testing::pump_until;
using testing::ServerFixture;

// A plain UDP socket aimed at the server.
struct Rogue {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  explicit Rogue(uint16_t port) {
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~Rogue() { ::close(fd); }
  void send(const Bytes& b) {
    (void)::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
};

// ENet commands as they would travel without the relay: a DISCONNECT and a reliable call
// for each likely peer id and session.
std::vector<Bytes> spoofed_enet() {
  std::vector<Bytes> out;
  Bytes call;
  EXPECT_TRUE(encode_call("c_hello", {Value("inyectado")}, call));
  for (int peer_id = 0; peer_id < 4; ++peer_id) {
    for (int session = 0; session < 4; ++session) {
      uint16_t header = static_cast<uint16_t>(peer_id | (session << 12));
      Bytes d{static_cast<uint8_t>(header >> 8),
              static_cast<uint8_t>(header),
              4 | 0x80,
              0xff,
              0,
              1,
              0,
              0,
              0,
              0};
      out.push_back(d);
      Bytes s{static_cast<uint8_t>(header >> 8),
              static_cast<uint8_t>(header),
              6 | 0x80,
              0,
              0,
              1,
              static_cast<uint8_t>(call.size() >> 8),
              static_cast<uint8_t>(call.size())};
      s.insert(s.end(), call.begin(), call.end());
      out.push_back(s);
    }
  }
  return out;
}

std::vector<Bytes> garbage() {
  std::vector<Bytes> out;
  out.push_back({});                        // empty
  out.push_back(Bytes(60000, 0x16));        // oversized
  out.push_back(Bytes(1500, 0xab));         // at the size limit
  out.push_back({0x16, 0xfe, 0xfd, 0, 0});  // a truncated record header
  out.push_back({0x16, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 1});  // length past end
  out.push_back({0x15, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 40});    // plaintext alert
  // A ClientHello cut short.
  out.push_back({0x16, 0xfe, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 1, 0, 0, 200, 0, 0});
  Pcg32 rng(7);
  for (int i = 0; i < 40; ++i) {
    Bytes b(static_cast<size_t>(1 + rng.range_int(0, 1400)));
    for (auto& x : b) x = static_cast<uint8_t>(rng.next_u32());
    if (i % 2) b[0] = 0x16;  // looks like a handshake record
    out.push_back(b);
  }
  return out;
}

struct Hostile : ::testing::Test {
  ServerFixture server;
  std::unique_ptr<ClientFixture> client;
  int peer = 0;

  void connect_client() {
    client = std::make_unique<ClientFixture>(server.port());
    ASSERT_TRUE(pump_until({client->host.get(), server.host.get()}, [&] {
      return client->host->status() == PeerStatus::CONNECTED && !server.seen.connected.empty();
    }));
    peer = server.seen.connected.back();
  }
  // The client still talks both ways.
  void expect_link_works(int tag) {
    ASSERT_TRUE(client->host->send(SERVER_PEER, "c_hello", {Value(tag)}));
    ASSERT_TRUE(server.host->send(peer, "s_echo", {Value(tag)}));
    EXPECT_TRUE(pump_until({client->host.get(), server.host.get()}, [&] {
      return !server.seen.calls.empty() && server.seen.calls.back().args[0].as_int() == tag &&
             !client->seen.calls.empty() && client->seen.calls.back().args[0].as_int() == tag;
    }));
  }
};

TEST_F(Hostile, SpoofedEnetCommandsInClearChangeNothing) {
  connect_client();
  size_t calls_before = server.seen.calls.size();
  Rogue rogue(server.port());
  for (int round = 0; round < 3; ++round) {
    for (const Bytes& d : spoofed_enet()) rogue.send(d);
    pump_for({client->host.get(), server.host.get()}, 30);
  }
  EXPECT_EQ(server.seen.calls.size(), calls_before);
  EXPECT_TRUE(server.seen.disconnected.empty());
  EXPECT_TRUE(client->seen.disconnected.empty());
  EXPECT_EQ(server.seen.connected.size(), 1u);
  EXPECT_EQ(server.host->stats().handshakes_started, 1u);  // only the real client
  expect_link_works(1);
}

TEST_F(Hostile, GarbageBeforeAndAfterTheHandshakeLeavesPeersConnected) {
  Rogue rogue(server.port());
  for (const Bytes& d : garbage()) rogue.send(d);
  server.host->poll(5);
  connect_client();
  for (int round = 0; round < 3; ++round) {
    for (const Bytes& d : garbage()) rogue.send(d);
    pump_for({client->host.get(), server.host.get()}, 20);
  }
  EXPECT_GT(server.host->stats().datagrams_dropped, 0u);
  EXPECT_TRUE(server.seen.disconnected.empty());
  EXPECT_EQ(client->host->status(), PeerStatus::CONNECTED);
  EXPECT_EQ(server.host->stats().handshakes_started, 1u);
  expect_link_works(2);
}

TEST(HostileHandshakes, StalledHandshakesExpireAndArePendingCapped) {
  ServerSettings settings;
  settings.handshake_timeout_ms = 300;
  settings.max_pending_handshakes = 1;
  ServerFixture server(settings);
  // A client that stops answering once the server has committed state to it.
  ClientFixture stalled(server.port());
  ASSERT_TRUE(pump_until({stalled.host.get(), server.host.get()},
                         [&] { return server.host->stats().handshakes_started == 1; }));
  stalled.host->faults().set({.drop = 1.0});
  // A second client finds the one pending slot taken, then gets it once the first expires.
  ClientFixture late(server.port());
  ASSERT_TRUE(pump_until(
      {stalled.host.get(), late.host.get(), server.host.get()},
      [&] { return late.host->status() == PeerStatus::CONNECTED; }, 5000))
      << late.host->last_error();
  EXPECT_GE(server.host->stats().handshakes_refused, 1u);
  EXPECT_GE(server.host->stats().handshakes_timed_out, 1u);
  EXPECT_EQ(server.seen.connected.size(), 1u);
}

// A real DTLS client outside the host, so it can send junk from inside its own session.
struct RawDtls {
  SSL_CTX* ctx = SSL_CTX_new(DTLS_client_method());
  SSL* ssl = nullptr;
  int fd = -1;
  // `from` is the loopback address it sends from (any of 127/8 is this machine).
  explicit RawDtls(uint16_t port, const char* from = nullptr) {
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (from) {
      sockaddr_in me{};
      me.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &me.sin_addr);
      ::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ssl = SSL_new(ctx);
    BIO* bio = BIO_new_dgram(fd, BIO_NOCLOSE);
    BIO_ADDR* peer = BIO_ADDR_new();
    BIO_ADDR_rawmake(peer, AF_INET, &to.sin_addr, sizeof to.sin_addr, to.sin_port);
    BIO_ctrl_set_connected(bio, peer);
    BIO_ADDR_free(peer);
    SSL_set_bio(ssl, bio, bio);
    SSL_set_options(ssl, SSL_OP_NO_QUERY_MTU);
    SSL_set_mtu(ssl, 1200);
    SSL_set_connect_state(ssl);
  }
  ~RawDtls() {
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(fd);
  }
  bool step() {
    ERR_clear_error();
    int r = SSL_do_handshake(ssl);
    if (r == 1) return true;
    int e = SSL_get_error(ssl, r);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
      char buf[256];
      ERR_error_string_n(ERR_peek_error(), buf, sizeof buf);
      ADD_FAILURE() << "raw handshake: " << e << " " << buf;
    }
    timeval tv{};
    if (DTLSv1_get_timeout(ssl, &tv) == 1 && tv.tv_sec == 0 && tv.tv_usec == 0) {
      DTLSv1_handle_timeout(ssl);
    }
    return false;
  }
  void raw(const Bytes& b) { (void)::send(fd, b.data(), b.size(), 0); }
  void sealed(const Bytes& b) { SSL_write(ssl, b.data(), static_cast<int>(b.size())); }
};

TEST_F(Hostile, JunkInsideAnEstablishedSessionHarmsNobody) {
  connect_client();
  RawDtls raw(server.port());
  ASSERT_TRUE(pump_until({client->host.get(), server.host.get()}, [&] { return raw.step(); }));
  EXPECT_EQ(server.host->stats().handshakes_done, 2u);
  // From the session's own address: garbage in clear, then sealed records that are not ENet,
  // and spoofed ENet commands sealed properly (they name no peer of this session).
  for (const Bytes& d : garbage()) {
    if (!d.empty()) raw.raw(d);
  }
  for (const Bytes& d : garbage()) {
    if (!d.empty() && d.size() <= 1000) raw.sealed(d);
  }
  for (const Bytes& d : spoofed_enet()) raw.sealed(d);
  pump_for({client->host.get(), server.host.get()}, 100);
  EXPECT_TRUE(server.seen.disconnected.empty());
  EXPECT_EQ(server.seen.connected.size(), 1u);
  EXPECT_EQ(client->host->status(), PeerStatus::CONNECTED);
  // Records that fail their checks are discarded, not fatal: the raw session lives on too.
  EXPECT_EQ(server.host->stats().links_dropped, 0u);
  expect_link_works(3);
}

TEST(HostileHandshakes, FloodOfSilentHandshakesFromOneAddressLetsOthersJoin) {
  ServerFixture server;  // the shipped limits
  Host& s = *server.host;
  // Each flooder passes the cookie exchange, so the server commits a handshake to it, then
  // falls silent; all from 127.0.0.2, each from a port of its own.
  constexpr int FLOOD = 80;
  std::vector<std::unique_ptr<RawDtls>> flood;
  for (int i = 0; i < FLOOD; ++i) {
    flood.push_back(std::make_unique<RawDtls>(server.port(), "127.0.0.2"));
    const uint64_t before = s.stats().handshakes_started + s.stats().handshakes_refused;
    ASSERT_TRUE(pump_until({&s},
                           [&] {
                             if (s.stats().handshakes_started + s.stats().handshakes_refused >
                                 before)
                               return true;
                             flood.back()->step();
                             return false;
                           }))
        << "flooder " << i;
  }
  EXPECT_GE(s.stats().handshakes_refused, uint64_t{FLOOD} - 64);
  // A player from another address joins while the flood still holds its handshakes.
  ClientSettings quick;
  quick.connect_timeout_ms = 1500;
  ClientFixture player(server.port(), TlsClientOptions::unverified(), "127.0.0.1", "127.0.0.1",
                       quick);
  ASSERT_TRUE(pump_until({player.host.get(), &s}, [&] {
    return player.host->status() == PeerStatus::CONNECTED || !player.seen.failed.empty();
  }));
  EXPECT_EQ(player.host->status(), PeerStatus::CONNECTED) << player.host->last_error();
  EXPECT_EQ(s.stats().handshakes_timed_out, 0u) << "the flood expired before the player came";
  // The silent ones go soon after.
  ASSERT_TRUE(pump_until(
      {player.host.get(), &s}, [&] { return s.stats().handshakes_timed_out >= 4; }, 4000));
  EXPECT_EQ(player.host->status(), PeerStatus::CONNECTED);
}

TEST(HostileHandshakes, SessionThatNeverSpeaksEnetIsDropped) {
  ServerSettings settings;
  settings.handshake_timeout_ms = 300;
  ServerFixture server(settings);
  RawDtls raw(server.port());
  ASSERT_TRUE(pump_until({server.host.get()}, [&] { return raw.step(); }));
  ASSERT_TRUE(pump_until(
      {server.host.get()}, [&] { return server.host->stats().links_dropped == 1; }, 2000));
  EXPECT_TRUE(server.seen.connected.empty());
}

}  // namespace
}  // namespace zerav::wire
