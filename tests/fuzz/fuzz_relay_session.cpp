// The server relay's receive path once a session stands. Each run first completes a real DTLS
// handshake between a client endpoint in this process (any certificate accepted) and the relay,
// over the relay's public sink and the client's own datagram sink, then plays the input as that
// peer's datagrams. Input: records of [kind 1 byte][length 2 bytes][bytes]; by kind % 4:
//   0  the bytes sealed by the client as one record: decrypted and handed on toward ENet;
//   1  the bytes as a raw datagram from the peer's address: record parsing, authentication,
//      the replay window and alerts of an established session;
//   2  the last sealed record again (a replay);
//   3  the last sealed record with one byte flipped (at the bytes' first value).
// Whatever the relay answers goes back to the client, which may answer in turn.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/net/dtls.hpp"
#include "engine/net/relay.hpp"
#include "engine/net/tls.hpp"

using namespace zerav;

namespace {

using Datagrams = std::vector<std::vector<uint8_t>>;

struct World {
  wire::FaultInjector faults;
  wire::HostStats stats;
  wire::ServerSettings settings;
  std::shared_ptr<wire::TlsContext> server, client;
  World() {
    log::set_quiet(true);
    settings.max_pending_handshakes = 4;
    settings.max_peers = 4;
    server = wire::TlsServerOptions::self_signed().build();
    client = wire::TlsClientOptions::unverified().build();
    if (!server || !client) std::abort();
  }
};

wire::SockAddr address(uint16_t port) {
  wire::SockAddr a;
  auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
  in->sin_family = AF_INET;
  in->sin_port = htons(port);
  in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.len = sizeof(sockaddr_in);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  wire::ServerRelay relay(world.faults, world.stats, world.settings);
  relay.open("127.0.0.1", 0, 9);  // sessions need somewhere to send; nothing is read
  relay.set_context(world.server);
  Datagrams to_client, to_server;
  relay.public_sink = [&](const wire::SockAddr&, std::span<const uint8_t> d) {
    to_client.emplace_back(d.begin(), d.end());
  };
  auto bio = std::make_unique<wire::BioState>();
  bio->peer = address(24565);
  bio->out = [&](const wire::SockAddr&, std::span<const uint8_t> d) {
    to_server.emplace_back(d.begin(), d.end());
  };
  wire::DtlsEndpoint client;
  if (!client.create(world.client, std::move(bio))) std::abort();
  if (!client.start_client("localhost", false, nullptr)) std::abort();
  const wire::SockAddr peer = address(40000);
  int64_t now = 0;
  auto exchange = [&] {
    for (int round = 0; round < 8 && (!to_server.empty() || !to_client.empty()); ++round) {
      for (const auto& d : std::exchange(to_server, {})) relay.handle_datagram(peer, d, now);
      for (const auto& d : std::exchange(to_client, {}))
        if (client.feed(d, [](std::span<const uint8_t>) {}) == wire::DtlsEndpoint::Feed::FATAL)
          return;
    }
  };
  // The handshake, on a clean line: it must complete, or the rest reaches nothing.
  for (int round = 0; round < 16 && !client.established(); ++round) {
    exchange();
    now += 5;
  }
  if (!client.established() || relay.session_count() != 1) std::abort();
  exchange();  // the relay's last flight

  std::vector<uint8_t> last;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t kind = data[at] % 4;
    size_t len = size_t{data[at + 1]} | size_t{data[at + 2]} << 8;
    at += 3;
    len = std::min(len, size - at);
    const std::span<const uint8_t> bytes(data + at, len);
    at += len;
    if (kind == 0 && !bytes.empty()) {
      if (client.write(bytes) && !to_server.empty()) last = to_server.back();
    } else if (kind == 1) {
      to_server.emplace_back(bytes.begin(), bytes.end());
    } else if (!last.empty()) {
      std::vector<uint8_t> again = last;
      if (kind == 3) again[(bytes.empty() ? 0 : bytes[0]) % again.size()] ^= 0x5a;
      to_server.push_back(std::move(again));
    }
    exchange();
    now += 20;
    relay.run_timers(now);
  }
  relay.close_all(wire::Farewell::CLOSE_NOTIFY);
  return 0;
}
