// A network host, client or server: ENet over a DTLS datagram relay, carrying remote calls by
// name. Calls and connection events are delivered from poll(), on the caller's thread. By default
// poll() also moves the traffic; a client made with `own_thread` services its link on a network
// thread instead (ENet and the relay are touched by that thread only; sends, events and queries
// pass through queues), so a long frame on the caller's thread never lets the link time out.
//
// Client: create_client(host, port), then secure_client(options, host name); the link starts on
// the next poll and the server is always peer 1. Server: create_server(settings), then
// secure_server(options); client peers get ids from 2 up, never reused within a process.
#pragma once

#include "engine/core/value.hpp"
#include "engine/net/calls.hpp"
#include "engine/net/codec.hpp"
#include "engine/net/faults.hpp"
#include "engine/net/limits.hpp"
#include "engine/net/tls.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::wire {

inline constexpr int SERVER_PEER = 1;

enum class Role : uint8_t { NONE, CLIENT, SERVER };
enum class PeerStatus : uint8_t { DISCONNECTED, CONNECTING, CONNECTED };

enum class HostError : uint8_t {
  NONE,
  BAD_ADDRESS,  // host name did not resolve, or port 0 for a client
  SOCKET,       // a socket could not be made or bound (port in use)
  TLS,          // the TLS options did not build
  STATE,        // called in the wrong order or twice
  ENET,         // ENet could not create its host
};
const char* host_error_name(HostError e);

enum class DisconnectReason : uint8_t {
  CONNECT_FAILED,  // no link was made (timeout, refused, handshake failure)
  TLS_REFUSED,     // the server's certificate or name did not verify
  CLOSED,          // the other side closed the connection
  TIMED_OUT,       // the other side stopped answering
  LINK_ERROR,      // the secured link failed (fatal DTLS error)
  LOCAL,           // this side closed it
};
// How a link ended, in words for log lines.
const char* disconnect_reason_name(DisconnectReason r);

struct ServerSettings {
  std::string bind_address;  // "" = every interface (IPv6 and IPv4 when available)
  uint16_t port = 0;         // 0 = any free port (see Host::port)
  size_t max_peers = 32;
  int handshake_timeout_ms = 5000;     // a pending handshake is dropped after this
  int handshake_idle_ms = 2000;        // ...or once its peer has been silent this long
  size_t max_pending_handshakes = 64;  // verified addresses still handshaking
  size_t max_pending_per_address = 4;  // of those, from one address (whatever its ports)
};

struct ClientSettings {
  int connect_timeout_ms = 8000;  // handshake plus ENet connect
  bool own_thread = false;        // service the link on a network thread (see above)
};

struct PeerStats {
  uint32_t rtt_ms = 0;  // ENet's mean round trip
  uint32_t rtt_variance_ms = 0;
  double packet_loss = 0.0;  // 0..1, ENet's estimate over reliable packets
  uint64_t calls_sent = 0;
  uint64_t calls_received = 0;
};

struct HostStats {
  DecodeCounters decode_errors;  // dropped malformed call messages
  uint64_t calls_sent = 0;
  uint64_t calls_received = 0;       // delivered to the call callback
  uint64_t unknown_calls = 0;        // a name not in the registry
  uint64_t refused_calls = 0;        // wrong direction, sender or channel
  uint64_t unencodable_calls = 0;    // our own sends whose arguments nest too deep or are too big
  uint64_t stale_calls_dropped = 0;  // unreliable calls dropped unread while poll() lagged behind
  // Relay
  uint64_t datagrams_in = 0;
  uint64_t datagrams_out = 0;
  uint64_t bytes_in = 0;            // UDP payload bytes of datagrams_in
  uint64_t bytes_out = 0;           // UDP payload bytes of datagrams_out (before injected faults)
  uint64_t datagrams_dropped = 0;   // empty, oversized or from an unexpected source
  uint64_t records_rejected = 0;    // datagrams the DTLS layer discarded or failed on
  uint64_t cookies_sent = 0;        // stateless cookie answers (server)
  uint64_t handshakes_started = 0;  // after a verified cookie (server)
  uint64_t handshakes_done = 0;
  uint64_t handshakes_failed = 0;  // fatal errors during a handshake
  uint64_t handshakes_timed_out = 0;
  uint64_t handshakes_refused = 0;  // pending cap or peer cap reached
  uint64_t links_dropped = 0;       // established links ended by a fatal error or close
};

struct HostEvents {
  // Client: the server (peer 1) is connected. Server: a new client peer.
  std::function<void(int peer)> connected;
  // A connected peer went away (the host has already forgotten it).
  std::function<void(int peer, DisconnectReason reason)> disconnected;
  // Client only: the connection was never made.
  std::function<void(DisconnectReason reason)> connection_failed;
  // A remote call that passed every check: known name, right direction, sender and channel.
  std::function<void(int peer, const std::string& call, List& args)> call;
};

class Host {
 public:
  explicit Host(CallRegistry registry);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Client set-up. `host` is a name or an IPv4/IPv6 literal (brackets allowed).
  HostError create_client(std::string_view host, uint16_t port,
                          const ClientSettings& settings = {});
  // `hostname` is what a verified link checks the certificate against (SNI only for names).
  HostError secure_client(const TlsClientOptions& options, std::string_view hostname);

  // Server set-up. Nothing is accepted before secure_server.
  HostError create_server(const ServerSettings& settings);
  HostError secure_server(const TlsServerOptions& options);

  // Moves datagrams, runs the handshakes and timers (unless a network thread does), and delivers
  // events and calls. Waits up to `timeout_ms` for something to arrive when there is nothing to do.
  void poll(int timeout_ms = 0);

  // Queues a call to `peer` (the client can only address peer 1 and only "c_" calls; the server
  // only its client peers and "s_" calls). False when refused: unknown call, wrong direction,
  // peer not connected, or a message that does not encode (counted in unencodable_calls).
  bool send(int peer, std::string_view call, const List& args);
  // Graceful close of one peer (client: of the server link) once the calls already sent to it
  // have gone; `disconnected` follows.
  void disconnect(int peer);
  // Drops every peer and the link at once, without events.
  void close();

  Role role() const;
  PeerStatus status(int peer = SERVER_PEER) const;
  std::vector<int> peers() const;  // connected peer ids
  std::optional<PeerStats> peer_stats(int peer) const;
  // The peer's real address ("127.0.0.1", "::1") and port; "" and 0 for an unknown peer.
  std::string remote_address(int peer) const;
  uint16_t remote_port(int peer) const;
  uint16_t port() const;           // server: the bound public port
  const HostStats& stats() const;  // a copy taken by this call when a network thread runs
  FaultInjector& faults();         // on this host's outgoing datagrams
  // Why the last connection attempt failed, for logs (never holds secrets).
  const std::string& last_error() const;

  HostEvents events;
  const CallRegistry& registry() const;

  struct Impl;  // internal

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zerav::wire
