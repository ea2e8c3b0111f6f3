// Internal to the network platform: the datagram relay between a local ENet host and the real
// peer. Each ENet datagram becomes one DTLS record and back, so ENet's own commands are
// authenticated too. Polled by the host; no threads.
#pragma once

#include "engine/net/dtls.hpp"
#include "engine/net/faults.hpp"
#include "engine/net/host.hpp"
#include "engine/net/limits.hpp"

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zerav::wire {

// Resolves a host name or literal (brackets allowed); IPv4 answers first.
bool resolve_address(std::string_view host, uint16_t port, SockAddr& out);

// Whether a session that we end tells the peer (a DTLS close_notify) or just goes.
enum class Farewell : uint8_t { SILENT, CLOSE_NOTIFY };

class ClientRelay {
 public:
  enum class State { IDLE, HANDSHAKING, ESTABLISHED, FAILED, CLOSED };

  ClientRelay(FaultInjector& faults, HostStats& stats);
  ~ClientRelay();
  ClientRelay(const ClientRelay&) = delete;
  ClientRelay& operator=(const ClientRelay&) = delete;

  // The public socket toward the server and the loopback socket ENet talks to.
  HostError open(const SockAddr& server, uint16_t enet_port);
  uint16_t loop_port() const { return loop_port_; }
  bool start(const std::shared_ptr<TlsContext>& ctx, const std::string& hostname,
             std::string* error);
  bool pump(int64_t now_ms);
  int next_timer_ms(int64_t now_ms);
  void collect_fds(std::vector<pollfd>& fds) const;
  void shutdown();  // close_notify, then CLOSED
  State state() const { return state_; }
  const std::string& error() const { return error_; }
  long verify_result() const { return endpoint_ ? endpoint_->verify_result() : 0; }
  const SockAddr& server() const { return server_; }

 private:
  void on_public(std::span<const uint8_t> data);
  void send_public(std::span<const uint8_t> data, int64_t now_ms);

  FaultInjector& faults_;
  HostStats& stats_;
  SockAddr server_;
  int pub_fd_ = -1;
  int loop_fd_ = -1;
  uint16_t loop_port_ = 0;
  std::unique_ptr<DtlsEndpoint> endpoint_;
  State state_ = State::IDLE;
  std::string error_;
  int refusals_ = 0;
  int64_t now_ms_ = 0;
};

class ServerRelay {
 public:
  ServerRelay(FaultInjector& faults, HostStats& stats, const ServerSettings& settings);
  ~ServerRelay();
  ServerRelay(const ServerRelay&) = delete;
  ServerRelay& operator=(const ServerRelay&) = delete;

  HostError open(const std::string& bind_address, uint16_t port, uint16_t enet_port);
  void set_context(std::shared_ptr<TlsContext> ctx);
  bool accepting() const { return ctx_ != nullptr; }
  uint16_t port() const { return port_; }

  bool pump(int64_t now_ms);
  // One datagram from the public side (the fuzzer calls this directly).
  void handle_datagram(const SockAddr& from, std::span<const uint8_t> data, int64_t now_ms);
  int next_timer_ms(int64_t now_ms);
  void run_timers(int64_t now_ms);
  void collect_fds(std::vector<pollfd>& fds) const;

  // Sessions as the ENet host sees them, by the port of their loopback socket.
  bool is_session_port(uint16_t loop_port) const { return by_port_.count(loop_port) != 0; }
  const SockAddr* real_address(uint16_t loop_port) const;
  void mark_enet_connected(uint16_t loop_port);
  // Ends a session; with `notify` the peer gets close_notify.
  void close_session(uint16_t loop_port, Farewell farewell);
  void close_all(Farewell farewell);
  size_t session_count() const { return sessions_.size(); }
  size_t pending_count() const;
  // Pending handshakes from this host address, whatever their ports.
  size_t pending_from(const SockAddr& peer) const;

  // An established session ended by the relay itself (fatal error, close_notify, deadline).
  std::function<void(uint16_t loop_port, DisconnectReason reason)> on_session_lost;
  // Replaces the public socket's output (fuzzing).
  std::function<void(const SockAddr&, std::span<const uint8_t>)> public_sink;

 private:
  struct Session {
    std::unique_ptr<DtlsEndpoint> endpoint;
    int loop_fd = -1;
    uint16_t loop_port = 0;
    int64_t deadline_ms = 0;  // handshake, then ENet connect
    int64_t heard_ms = 0;     // the peer's last datagram
    bool enet_connected = false;
  };

  std::unique_ptr<BioState> make_bio(const SockAddr& peer);
  bool make_listener();
  void send_public(const SockAddr& to, std::span<const uint8_t> data);
  // How a session ends: whether the peer gets a close_notify, and whether the host hears of it.
  struct Ending {
    Farewell farewell = Farewell::SILENT;
    bool report_lost = false;  // on_session_lost with `reason`
    DisconnectReason reason = DisconnectReason::LOCAL;
  };
  void remove(const std::string& key, const Ending& ending);
  Session* session_of(uint16_t loop_port) const;

  FaultInjector& faults_;
  HostStats& stats_;
  ServerSettings settings_;
  std::shared_ptr<TlsContext> ctx_;
  int pub_fd_ = -1;
  uint16_t port_ = 0;
  uint16_t enet_port_ = 0;
  std::unique_ptr<DtlsEndpoint> listener_;
  std::unordered_map<std::string, std::unique_ptr<Session>> sessions_;
  std::unordered_map<uint16_t, std::string> by_port_;
  int64_t now_ms_ = 0;
};

}  // namespace zerav::wire
