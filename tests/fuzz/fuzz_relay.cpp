// The server relay's receive path: a run of datagrams from a few addresses, as the public
// socket would deliver them. Input: records of [address 1 byte][length 2 bytes][bytes].
// In fuzz builds the relay accepts the cookie "ZZZZZZZZZZZZZZZZ", so mutated ClientHellos get
// past the cookie exchange into the server's first handshake flight, the handshake limits and
// timers, and the dropping of peers. No handshake completes (the client's second flight needs
// the server's fresh key share), so the records of an established session are not reached here:
// fuzz_relay_session plays its input after a completed handshake.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "engine/core/log.hpp"
#include "engine/net/relay.hpp"
#include "engine/net/tls.hpp"

using namespace zerav;

namespace {

struct World {
  wire::FaultInjector faults;
  wire::HostStats stats;
  wire::ServerSettings settings;
  std::shared_ptr<wire::TlsContext> ctx;
  World() {
    log::set_quiet(true);
    settings.max_pending_handshakes = 4;
    settings.max_peers = 4;
    settings.handshake_timeout_ms = 50;
    ctx = wire::TlsServerOptions::self_signed().build();
  }
};

wire::SockAddr address(uint8_t which) {
  wire::SockAddr a;
  auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
  in->sin_family = AF_INET;
  in->sin_port = htons(static_cast<uint16_t>(40000 + (which & 3)));
  in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.len = sizeof(sockaddr_in);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  wire::ServerRelay relay(world.faults, world.stats, world.settings);
  relay.open("127.0.0.1", 0, 9);  // sessions need somewhere to send; nothing is read
  relay.set_context(world.ctx);
  relay.public_sink = [](const wire::SockAddr&, std::span<const uint8_t>) {};
  int64_t now = 0;
  size_t at = 0;
  while (at + 3 <= size) {
    uint8_t which = data[at];
    size_t len = size_t{data[at + 1]} | size_t{data[at + 2]} << 8;
    at += 3;
    len = std::min(len, size - at);
    relay.handle_datagram(address(which), std::span<const uint8_t>(data + at, len), now);
    at += len;
    now += 20;
    relay.run_timers(now);
  }
  relay.close_all(wire::Farewell::CLOSE_NOTIFY);
  return 0;
}
