// The DTLS datagram relay. Sections: sockets, client relay, server relay.
#include "engine/net/relay.hpp"

#include "engine/core/log.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zerav::wire {

namespace {

// Datagrams read from one socket per pump, so one busy socket cannot starve the others.
constexpr int READ_BUDGET = 256;

// Nonblocking, so a pump never stalls on a socket, and close-on-exec, so child processes do not
// inherit it. Returns -1 on failure, which callers test before use.
int udp_socket(int family) {
  return ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Leaves -1 behind, so closing the same variable twice is harmless and later `fd >= 0` tests see a
// closed socket.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Port 0 asks the kernel for a free port when the result is bound. The port is given in host byte
// order and stored in network order.
SockAddr loopback(uint16_t port) {
  SockAddr a;
  auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
  in->sin_family = AF_INET;
  in->sin_port = htons(port);
  in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.len = sizeof(sockaddr_in);
  return a;
}

// Returns 0 on failure. A bound UDP socket never has port 0, so callers treat 0 as an error.
uint16_t bound_port(int fd) {
  SockAddr a;
  a.len = sizeof a.storage;
  if (::getsockname(fd, a.get(), &a.len) != 0) return 0;
  return a.port();
}

// A loopback socket bound to a free port and connected to the ENet host, so that it hears
// from nobody else.
int inner_socket(uint16_t enet_port, uint16_t& port) {
  int fd = udp_socket(AF_INET);
  if (fd < 0) return -1;
  // Binding to port 0 picks the free port. The socket is bound before it is connected, and
  // bound_port() then reads back the port ENet will see as the sender.
  SockAddr any = loopback(0);
  SockAddr to = loopback(enet_port);
  if (::bind(fd, any.get(), any.len) != 0 || ::connect(fd, to.get(), to.len) != 0) {
    ::close(fd);
    return -1;
  }
  port = bound_port(fd);
  return fd;
}

// Takes the datagrams waiting on `fd` without blocking, at most READ_BUDGET of them, into `buf`:
// `got(n)` for each (`n` beyond the buffer when the datagram was cut), `failed(errno)` for a
// read that failed other than on an empty queue; either returns false to stop. `from`, when
// given, is where each datagram came from. Whether any datagram came.
template <class Got, class Failed>
bool drain(int fd, std::span<uint8_t> buf, SockAddr* from, Got got, Failed failed) {
  // Each turn of the loop uses up budget whether the read worked or failed, so a socket that keeps
  // reporting errors still ends after READ_BUDGET turns.
  bool moved = false;
  for (int i = 0; i < READ_BUDGET && fd >= 0; ++i) {
    ssize_t n;
    if (from) {
      // recvfrom overwrites the length with the size of the sender's address, so the full capacity
      // is restored before each read.
      from->len = sizeof from->storage;
      // MSG_TRUNC makes the result the datagram's real length, not the bytes copied: 2000 bytes
      // read into a 1501-byte buffer give n = 2000. Callers must therefore check n before slicing
      // `buf`.
      n = ::recvfrom(fd, buf.data(), buf.size(), MSG_TRUNC | MSG_DONTWAIT, from->get(), &from->len);
    } else {
      n = ::recv(fd, buf.data(), buf.size(), MSG_TRUNC | MSG_DONTWAIT);
    }
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (!failed(errno)) break;
      continue;
    }
    moved = true;
    if (!got(static_cast<size_t>(n))) break;
  }
  return moved;
}

// For sockets where a read error tells of one earlier datagram and not of the socket itself, so
// draining goes on.
bool keep_reading(int) {
  return true;
}

// ENet's datagrams from its loopback socket into the link, each sealed and sent on; dropped
// while the link is not up (ENet does not send before it is) or when one was cut.
bool forward_loop(int fd, std::span<uint8_t> buf, DtlsEndpoint* endpoint, bool up,
                  HostStats& stats) {
  return drain(
      fd, buf, nullptr,
      [&](size_t n) {
        // The tests run in this order on purpose: `endpoint` may be null while the link is down
        // and is touched only when `up` holds, and first(n) is reached only when n fits. With a
        // 1501-byte buffer, 1500 bytes pass and 1501 are dropped.
        if (!up || n > buf.size() - 1 || !endpoint->write(buf.first(n))) ++stats.datagrams_dropped;
        return true;
      },
      keep_reading);
}

}  // namespace

// Resolves a name or literal and writes `port` into the result. `out` is written only on success.
// The lookup blocks the calling thread until the resolver answers.
bool resolve_address(std::string_view host_in, uint16_t port, SockAddr& out) {
  std::string host(host_in);
  // Brackets are stripped because getaddrinfo does not accept them: "[::1]" becomes "::1", while
  // "[]" becomes empty and is refused below.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_family = AF_UNSPEC;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
  const addrinfo* pick = nullptr;
  for (const addrinfo* a = res; a; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      pick = a;
      break;
    }
    if (a->ai_family == AF_INET6 && !pick) pick = a;
  }
  bool ok = pick && pick->ai_addrlen <= sizeof out.storage;
  if (ok) {
    // The address is copied because `res` is freed before returning. The lookup was given no
    // service, so the port is filled in afterwards, at the place its family keeps it.
    std::memcpy(&out.storage, pick->ai_addr, pick->ai_addrlen);
    out.len = pick->ai_addrlen;
    if (pick->ai_family == AF_INET) {
      reinterpret_cast<sockaddr_in*>(&out.storage)->sin_port = htons(port);
    } else {
      reinterpret_cast<sockaddr_in6*>(&out.storage)->sin6_port = htons(port);
    }
  }
  ::freeaddrinfo(res);
  return ok;
}

// ---- client relay ------------------------------------------------------------------------

ClientRelay::ClientRelay(FaultInjector& faults, HostStats& stats)
    : faults_(faults), stats_(stats) {}

ClientRelay::~ClientRelay() {
  // Held datagrams go first, since their send callbacks carry the raw descriptor number and must
  // not run once it is closed. The endpoint goes next, while the relay and socket its output
  // callback uses still exist.
  faults_.discard_held();
  endpoint_.reset();
  close_fd(pub_fd_);
  close_fd(loop_fd_);
}

// Needs the port of an ENet host that is already bound. On failure a socket may stay open in its
// member; the destructor closes it.
HostError ClientRelay::open(const SockAddr& server, uint16_t enet_port) {
  server_ = server;
  pub_fd_ = udp_socket(server.get()->sa_family);
  // Connected, so the kernel passes only the server's datagrams.
  if (pub_fd_ < 0 || ::connect(pub_fd_, server.get(), server.len) != 0) return HostError::SOCKET;
  loop_fd_ = inner_socket(enet_port, loop_port_);
  if (loop_fd_ < 0 || loop_port_ == 0) return HostError::SOCKET;
  return HostError::NONE;
}

// Counts the datagram before the fault injector sees it, so the totals show what was handed over
// and not what reached the network. The callback copies the descriptor, not the relay.
void ClientRelay::send_public(std::span<const uint8_t> data, int64_t now_ms) {
  ++stats_.datagrams_out;
  stats_.bytes_out += data.size();
  int fd = pub_fd_;
  faults_.submit(data, now_ms, [fd](std::span<const uint8_t> d) {
    // A failed send is a lost datagram; ENet and DTLS retransmit.
    (void)::send(fd, d.data(), d.size(), MSG_DONTWAIT);
  });
}

bool ClientRelay::start(const std::shared_ptr<TlsContext>& ctx, const std::string& hostname,
                        std::string* error) {
  // Works once, and only after open() made the public socket. If creating the endpoint fails the
  // state stays IDLE; if the handshake cannot start it becomes FAILED, and a second call returns
  // false.
  if (state_ != State::IDLE || pub_fd_ < 0) return false;
  auto bio = std::make_unique<BioState>();
  bio->peer = server_;
  // The address argument is ignored because the public socket is already connected to the server.
  // now_ms_ is the time of the latest pump, as the DTLS layer passes none with its output.
  bio->out = [this](const SockAddr&, std::span<const uint8_t> d) { send_public(d, now_ms_); };
  endpoint_ = std::make_unique<DtlsEndpoint>();
  if (!endpoint_->create(ctx, std::move(bio))) {
    if (error) *error = "DTLS endpoint: " + take_ssl_error();
    return false;
  }
  state_ = State::HANDSHAKING;
  if (!endpoint_->start_client(hostname, ctx->verify, &error_)) {
    state_ = State::FAILED;
    if (error) *error = error_;
    return false;
  }
  return true;
}

void ClientRelay::on_public(std::span<const uint8_t> data) {
  ++stats_.datagrams_in;
  stats_.bytes_in += data.size();
  // Once the link has failed or closed, late datagrams are still counted but never reach the
  // endpoint.
  if (data.empty() || data.size() > MAX_LINK_DATAGRAM || !endpoint_ ||
      (state_ != State::HANDSHAKING && state_ != State::ESTABLISHED)) {
    ++stats_.datagrams_dropped;
    return;
  }
  // Read before feed(), which can change it. It tells a broken link from a failed handshake, and a
  // handshake that finishes now from one that finished earlier.
  bool was_established = endpoint_->established();
  int fd = loop_fd_;
  // Decrypted payloads go to ENet over the loopback socket, so ENet sees plain datagrams from
  // loop_port_ and knows nothing of DTLS.
  auto r = endpoint_->feed(data, [fd](std::span<const uint8_t> plain) {
    (void)::send(fd, plain.data(), plain.size(), MSG_DONTWAIT);
  });
  switch (r) {
    case DtlsEndpoint::Feed::FATAL:
      ++(was_established ? stats_.links_dropped : stats_.handshakes_failed);
      error_ = endpoint_->error();
      state_ = State::FAILED;
      break;
    case DtlsEndpoint::Feed::CLOSED:
      ++stats_.links_dropped;
      state_ = State::CLOSED;
      break;
    case DtlsEndpoint::Feed::ESTABLISHED:
      ++stats_.handshakes_done;
      state_ = State::ESTABLISHED;
      break;
    case DtlsEndpoint::Feed::OK:
      // The handshake can also finish during a feed that reports OK. Comparing with the earlier
      // value counts it once: false then true adds one, true then true adds nothing.
      if (!was_established && endpoint_->established()) {
        ++stats_.handshakes_done;
        state_ = State::ESTABLISHED;
      }
      break;
  }
}

// One round of work: public datagrams in, ENet's datagrams out, the handshake timer, then the
// fault injector. Returns whether any datagram was read from either socket.
bool ClientRelay::pump(int64_t now_ms) {
  now_ms_ = now_ms;
  bool moved = false;
  // One byte more than the largest accepted datagram, which is the margin forward_loop() subtracts
  // when it tests for a cut one.
  uint8_t bytes[MAX_LINK_DATAGRAM + 1];
  const std::span<uint8_t> buf(bytes);
  moved |= drain(
      pub_fd_, buf, nullptr,
      [&](size_t n) {
        if (n > MAX_LINK_DATAGRAM) {
          ++stats_.datagrams_in;
          ++stats_.datagrams_dropped;
        } else {
          on_public(buf.first(n));
        }
        return pub_fd_ >= 0;
      },
      [&](int error) {
        // Nobody listens there: the system says so for a connected socket. Fail the attempt at
        // once rather than at the deadline (never an established link).
        if (error == ECONNREFUSED && state_ == State::HANDSHAKING && ++refusals_ >= 2) {
          // The first refusal is tolerated and the second ends the attempt. The count is kept in a
          // member, so the two may come in different pumps.
          ++stats_.handshakes_failed;
          error_ = "connection refused";
          state_ = State::FAILED;
          return false;
        }
        return true;
      });
  // Runs after the public side, so a link established earlier in this same pump already carries
  // ENet's waiting datagrams.
  moved |= forward_loop(loop_fd_, buf, endpoint_.get(), state_ == State::ESTABLISHED, stats_);
  // timer_ms() of 0 means the retransmission timer is due. When handle_timer() returns false the
  // handshake is given up.
  if (state_ == State::HANDSHAKING && endpoint_ && endpoint_->timer_ms() == 0) {
    if (!endpoint_->handle_timer()) {
      ++stats_.handshakes_failed;
      error_ = endpoint_->error();
      state_ = State::FAILED;
    }
  }
  faults_.flush(now_ms);
  return moved;
}

// How long the caller may wait before the next pump, or -1 when no timer runs. With 400 ms left on
// the handshake and a held datagram due in 30 ms the answer is 30; with no handshake it is still
// 30.
int ClientRelay::next_timer_ms(int64_t now_ms) {
  int t = -1;
  if (state_ == State::HANDSHAKING && endpoint_) t = endpoint_->timer_ms();
  int f = faults_.flush(now_ms);
  if (f >= 0) t = t < 0 ? f : std::min(t, f);
  return t;
}

void ClientRelay::collect_fds(std::vector<pollfd>& fds) const {
  if (pub_fd_ >= 0) fds.push_back({pub_fd_, POLLIN, 0});
  if (loop_fd_ >= 0) fds.push_back({loop_fd_, POLLIN, 0});
}

void ClientRelay::shutdown() {
  // Must come before the state changes, since only an established link is shut down through its
  // endpoint. FAILED is kept so that the cause of the failure is not overwritten by an ordinary
  // close.
  if (endpoint_ && state_ == State::ESTABLISHED) endpoint_->shutdown();
  if (state_ != State::FAILED) state_ = State::CLOSED;
}

// ---- server relay ------------------------------------------------------------------------

ServerRelay::ServerRelay(FaultInjector& faults, HostStats& stats, const ServerSettings& settings)
    : faults_(faults), stats_(stats), settings_(settings) {}

ServerRelay::~ServerRelay() {
  faults_.discard_held();
  // Sessions end here without a farewell and without on_session_lost. Callers who want the peers
  // told must use close_all() first.
  for (auto& [key, s] : sessions_) close_fd(s->loop_fd);
  sessions_.clear();
  listener_.reset();
  close_fd(pub_fd_);
}

HostError ServerRelay::open(const std::string& bind_address, uint16_t port, uint16_t enet_port) {
  enet_port_ = enet_port;
  SockAddr addr;
  if (bind_address.empty()) {
    // Both families on one socket where the system allows it; else IPv4 only.
    pub_fd_ = udp_socket(AF_INET6);
    if (pub_fd_ >= 0) {
      // With this option off, IPv4 peers reach the same socket as IPv4-mapped IPv6 addresses.
      int off = 0;
      ::setsockopt(pub_fd_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr.storage);
      in6->sin6_family = AF_INET6;
      in6->sin6_port = htons(port);
      in6->sin6_addr = in6addr_any;
      addr.len = sizeof(sockaddr_in6);
      // A failed bind sets pub_fd_ back to -1, which is what sends the code on to the IPv4 attempt
      // below.
      if (::bind(pub_fd_, addr.get(), addr.len) != 0) close_fd(pub_fd_);
    }
    if (pub_fd_ < 0) {
      // loopback() is borrowed for its family, port and length; the address itself is then widened
      // to every IPv4 interface.
      addr = loopback(port);
      reinterpret_cast<sockaddr_in*>(&addr.storage)->sin_addr.s_addr = htonl(INADDR_ANY);
    }
  } else if (!resolve_address(bind_address, port, addr)) {
    return HostError::BAD_ADDRESS;
  }
  if (pub_fd_ < 0) {
    pub_fd_ = udp_socket(addr.get()->sa_family);
    if (pub_fd_ < 0 || ::bind(pub_fd_, addr.get(), addr.len) != 0) {
      close_fd(pub_fd_);
      return HostError::SOCKET;
    }
  }
  // Read back from the socket because `port` may be 0, in which case the kernel chose the real
  // one.
  port_ = bound_port(pub_fd_);
  return port_ ? HostError::NONE : HostError::SOCKET;
}

void ServerRelay::set_context(std::shared_ptr<TlsContext> ctx) {
  ctx_ = std::move(ctx);
  // The listener was built on the previous context. The next unknown address makes a new one,
  // while existing sessions keep the endpoints they have.
  listener_.reset();
}

std::unique_ptr<BioState> ServerRelay::make_bio(const SockAddr& peer) {
  auto bio = std::make_unique<BioState>();
  bio->peer = peer;
  bio->out = [this](const SockAddr& to, std::span<const uint8_t> d) { send_public(to, d); };
  return bio;
}

bool ServerRelay::make_listener() {
  listener_ = std::make_unique<DtlsEndpoint>();
  // The peer address is blank for now; handle_datagram() fills it in before every listen().
  if (!listener_->create(ctx_, make_bio(SockAddr{}))) {
    listener_.reset();
    return false;
  }
  return true;
}

void ServerRelay::send_public(const SockAddr& to, std::span<const uint8_t> data) {
  ++stats_.datagrams_out;
  stats_.bytes_out += data.size();
  // When a sink is set it takes the datagram in place of the socket, and the fault injector is
  // bypassed.
  if (public_sink) {
    public_sink(to, data);
    return;
  }
  int fd = pub_fd_;
  // `to` is captured by value, since the injector may run the callback after the caller's address
  // is gone.
  faults_.submit(data, now_ms_, [fd, to](std::span<const uint8_t> d) {
    (void)::sendto(fd, d.data(), d.size(), MSG_DONTWAIT, to.get(), to.len);
  });
}

size_t ServerRelay::pending_count() const {
  size_t n = 0;
  for (const auto& [key, s] : sessions_) {
    if (!s->endpoint->established()) ++n;
  }
  return n;
}

// Compares hosts without ports, so one machine handshaking from several ports is counted as one
// source. Established sessions do not count.
size_t ServerRelay::pending_from(const SockAddr& peer) const {
  const std::string host = peer.host();
  size_t n = 0;
  for (const auto& [key, s] : sessions_) {
    if (!s->endpoint->established() && s->endpoint->bio().peer.host() == host) ++n;
  }
  return n;
}

void ServerRelay::handle_datagram(const SockAddr& from, std::span<const uint8_t> data,
                                  int64_t now_ms) {
  // Set first, because feeding an endpoint can make it send, and send_public() stamps its
  // datagrams with now_ms_.
  now_ms_ = now_ms;
  ++stats_.datagrams_in;
  stats_.bytes_in += data.size();
  // An empty datagram would read as end of stream and end the session.
  if (data.empty() || data.size() > MAX_LINK_DATAGRAM || !ctx_) {
    ++stats_.datagrams_dropped;
    return;
  }
  std::string key = from.key();
  if (key.empty()) {
    ++stats_.datagrams_dropped;
    return;
  }
  auto it = sessions_.find(key);
  if (it != sessions_.end()) {
    Session& s = *it->second;
    // Restarts the silence allowance that run_timers() applies while the handshake is pending.
    s.heard_ms = now_ms;
    bool was_established = s.endpoint->established();
    int fd = s.loop_fd;
    auto r = s.endpoint->feed(data, [fd](std::span<const uint8_t> plain) {
      (void)::send(fd, plain.data(), plain.size(), MSG_DONTWAIT);
    });
    // remove() destroys the session that `s` refers to, so those branches return at once without
    // touching it again. A handshake that fails is only counted, while a lost established link is
    // reported to the owner.
    switch (r) {
      case DtlsEndpoint::Feed::FATAL:
        ++stats_.records_rejected;
        if (was_established) {
          remove(key, {.report_lost = true, .reason = DisconnectReason::LINK_ERROR});
        } else {
          ++stats_.handshakes_failed;
          remove(key, {.reason = DisconnectReason::CONNECT_FAILED});
        }
        return;
      case DtlsEndpoint::Feed::CLOSED:
        remove(key, {.report_lost = true, .reason = DisconnectReason::CLOSED});
        return;
      case DtlsEndpoint::Feed::ESTABLISHED:
        // If the handshake ends at 12000 ms with the default allowance of 5000, run_timers() ends
        // the session at 17000 unless mark_enet_connected() was called by then.
        ++stats_.handshakes_done;
        // Now the ENet connect must follow within the same allowance.
        s.deadline_ms = now_ms + settings_.handshake_timeout_ms;
        return;
      case DtlsEndpoint::Feed::OK:
        if (!was_established && s.endpoint->established()) {
          ++stats_.handshakes_done;
          s.deadline_ms = now_ms + settings_.handshake_timeout_ms;
        }
        return;
    }
    return;
  }

  // A new address: the stateless cookie exchange first; nothing is kept until it verifies.
  if (!listener_ && !make_listener()) {
    ++stats_.datagrams_dropped;
    return;
  }
  // The listener serves every unknown address in turn, so its peer and input are set for each
  // datagram. The input points into the caller's buffer and is cleared right after listen() so
  // that it cannot dangle.
  BioState& lb = listener_->bio();
  lb.peer = from;
  lb.in = data.data();
  lb.in_len = data.size();
  // The listener's write count, compared after listen(), shows whether this datagram drew an
  // answer. A result of 0 with a write is a cookie sent; 0 without one is a datagram that led
  // nowhere.
  uint64_t writes = lb.writes;
  int r = listener_->listen();
  lb.in = nullptr;
  lb.in_len = 0;
  if (lb.writes != writes) ++stats_.cookies_sent;
  if (r < 0) {
    ++stats_.records_rejected;
    listener_.reset();  // its state is unknown after an error
    return;
  }
  if (r == 0) {
    if (lb.writes == writes) ++stats_.records_rejected;
    return;
  }
  // A verified ClientHello: this address can receive. Keep it if there is room, and never let
  // one address hold more than its share of the pending room.
  const size_t pending = pending_count();
  // Every session is either pending or established, so ten sessions with three pending leave seven
  // established. The two groups have separate caps.
  const size_t established = sessions_.size() - pending;
  if (pending >= settings_.max_pending_handshakes || established >= settings_.max_peers ||
      pending_from(from) >= settings_.max_pending_per_address) {
    ++stats_.handshakes_refused;
    // The listener now holds this client's handshake and cannot serve another address, so a
    // refusal discards it.
    listener_.reset();
    return;
  }
  auto s = std::make_unique<Session>();
  // Each peer gets its own loopback socket. ENet then sees a different source port per peer, and
  // that port identifies the session in the other methods.
  s->loop_fd = inner_socket(enet_port_, s->loop_port);
  if (s->loop_fd < 0 || s->loop_port == 0) {
    close_fd(s->loop_fd);
    listener_.reset();
    return;
  }
  // The listener becomes this session's endpoint; a fresh one listens next time.
  s->endpoint = std::move(listener_);
  s->deadline_ms = now_ms + settings_.handshake_timeout_ms;
  s->heard_ms = now_ms;
  ++stats_.handshakes_started;
  // Carries on the handshake from the ClientHello that listen() already consumed, without waiting
  // for another datagram.
  auto step = s->endpoint->drive();
  if (step == DtlsEndpoint::Feed::FATAL) {
    ++stats_.handshakes_failed;
    // The session is in neither map yet, so there is nothing to remove and closing its descriptor
    // is enough.
    close_fd(s->loop_fd);
    return;
  }
  // The two maps are filled together and emptied together in remove(): by_port_ leads from a
  // loopback port to the key, and sessions_ owns the session under that key.
  by_port_[s->loop_port] = key;
  sessions_[key] = std::move(s);
}

// The one way a registered session ends while the relay runs. An unknown key does nothing, so a
// repeated removal is harmless.
void ServerRelay::remove(const std::string& key, const Ending& ending) {
  auto it = sessions_.find(key);
  if (it == sessions_.end()) return;
  // Taken out of both maps before anything else happens, so lookups no longer find a session that
  // is being torn down.
  std::unique_ptr<Session> s = std::move(it->second);
  sessions_.erase(it);
  by_port_.erase(s->loop_port);
  if (ending.farewell == Farewell::CLOSE_NOTIFY) s->endpoint->shutdown();
  if (s->endpoint->established()) ++stats_.links_dropped;
  close_fd(s->loop_fd);
  // The port outlives the session for the callback, which comes last, when the maps are consistent
  // and the session is gone.
  uint16_t port = s->loop_port;
  s.reset();
  if (ending.report_lost && on_session_lost) on_session_lost(port, ending.reason);
}

// Null when the port is unknown. The pointer is good only until that session is removed.
ServerRelay::Session* ServerRelay::session_of(uint16_t loop_port) const {
  auto it = by_port_.find(loop_port);
  if (it == by_port_.end()) return nullptr;
  auto s = sessions_.find(it->second);
  return s == sessions_.end() ? nullptr : s->second.get();
}

// Points into the session's own state, so callers must copy the address if they need it after the
// session ends.
const SockAddr* ServerRelay::real_address(uint16_t loop_port) const {
  Session* s = session_of(loop_port);
  return s ? &s->endpoint->bio().peer : nullptr;
}

void ServerRelay::mark_enet_connected(uint16_t loop_port) {
  // From here run_timers() leaves the session alone: neither the deadline nor the silence limit
  // applies any more.
  if (Session* s = session_of(loop_port)) s->enet_connected = true;
}

void ServerRelay::close_session(uint16_t loop_port, Farewell farewell) {
  auto it = by_port_.find(loop_port);
  if (it == by_port_.end()) return;
  // Copied because remove() erases the map entry this string lives in.
  std::string key = it->second;
  remove(key, {.farewell = farewell});
}

void ServerRelay::close_all(Farewell farewell) {
  // The keys are collected first, since remove() erases from sessions_ and would invalidate a loop
  // running over it.
  std::vector<std::string> keys;
  for (const auto& [key, s] : sessions_) keys.push_back(key);
  for (const std::string& k : keys) remove(k, {.farewell = farewell});
}

void ServerRelay::run_timers(int64_t now_ms) {
  now_ms_ = now_ms;
  // Expired sessions are only noted during the walk and removed after it, because remove() changes
  // the map being walked.
  std::vector<std::pair<std::string, bool>> expired;  // key, established
  for (auto& [key, s] : sessions_) {
    if (s->enet_connected) continue;
    // A handshake whose peer fell silent goes early: verified floods hold no room for long.
    const bool idle =
        !s->endpoint->established() && now_ms - s->heard_ms >= settings_.handshake_idle_ms;
    // With the defaults, a peer last heard at 1000 ms whose deadline is 6000 is dropped at 3000 if
    // it stays silent. Once established, only the deadline counts.
    if (now_ms >= s->deadline_ms || idle) {
      expired.emplace_back(key, s->endpoint->established());
      continue;
    }
    if (!s->endpoint->established() && s->endpoint->timer_ms() == 0 &&
        !s->endpoint->handle_timer()) {
      // A handshake whose timer handling fails is removed in the same way and counted as timed
      // out.
      expired.emplace_back(key, false);
    }
  }
  for (const auto& [key, established] : expired) {
    if (!established) ++stats_.handshakes_timed_out;
    // An established link that never finished its ENet connect is told, and reported lost.
    remove(key, {.farewell = established ? Farewell::CLOSE_NOTIFY : Farewell::SILENT,
                 .report_lost = established,
                 .reason = DisconnectReason::TIMED_OUT});
  }
  faults_.flush(now_ms);
}

// Public input comes first, so sessions made or removed by it are settled before the session list
// below is built. Timers come last, as they may remove sessions too.
bool ServerRelay::pump(int64_t now_ms) {
  now_ms_ = now_ms;
  bool moved = false;
  uint8_t bytes[MAX_LINK_DATAGRAM + 1];
  const std::span<uint8_t> buf(bytes);
  SockAddr from;
  moved |= drain(
      pub_fd_, buf, &from,
      [&](size_t n) {
        if (n > MAX_LINK_DATAGRAM) {
          ++stats_.datagrams_in;
          ++stats_.datagrams_dropped;
        } else {
          handle_datagram(from, buf.first(n), now_ms);
        }
        return true;
      },
      keep_reading);
  // ENet's output toward each peer: one poll finds the sockets that have something.
  std::vector<pollfd> fds;
  // Runs parallel to `fds`: owners[k] belongs to fds[k]. The raw pointers hold because nothing
  // between here and the end of the forwarding loop removes a session.
  std::vector<Session*> owners;
  fds.reserve(sessions_.size());
  owners.reserve(sessions_.size());
  for (auto& [key, s] : sessions_) {
    fds.push_back({s->loop_fd, POLLIN, 0});
    owners.push_back(s.get());
  }
  // With nothing ready, or on an error, the list is emptied and the loop below is skipped; waiting
  // datagrams stay queued for the next pump.
  if (!fds.empty() && ::poll(fds.data(), fds.size(), 0) <= 0) fds.clear();
  for (size_t k = 0; k < fds.size(); ++k) {
    if (!(fds[k].revents & POLLIN)) continue;
    Session* s = owners[k];
    moved |= forward_loop(s->loop_fd, buf, s->endpoint.get(), s->endpoint->established(), stats_);
  }
  run_timers(now_ms);
  return moved;
}

int ServerRelay::next_timer_ms(int64_t now_ms) {
  int t = -1;
  // Keeps the smallest wait seen. Negative values mean no timer and are ignored, so the result
  // stays -1 when nothing is pending.
  auto fold = [&t](int v) {
    if (v >= 0) t = t < 0 ? v : std::min(t, v);
  };
  for (auto& [key, s] : sessions_) {
    if (s->enet_connected) continue;
    // An overdue deadline becomes 0, meaning pump now. The upper bound keeps the 64-bit difference
    // within an int and at worst causes an early wake-up.
    fold(static_cast<int>(std::clamp<int64_t>(s->deadline_ms - now_ms, 0, 60'000)));
    if (!s->endpoint->established()) {
      fold(s->endpoint->timer_ms());
      // Mirrors the silence test in run_timers(), so the wait ends when that test can first
      // succeed: heard at 1000 with a limit of 2000 and the time now 2500 gives 500.
      fold(static_cast<int>(
          std::clamp<int64_t>(s->heard_ms + settings_.handshake_idle_ms - now_ms, 0, 60'000)));
    }
  }
  fold(faults_.flush(now_ms));
  return t;
}

// Appends to `fds` without clearing it. The descriptors are a snapshot, to be collected again
// after a pump, which may open or close session sockets.
void ServerRelay::collect_fds(std::vector<pollfd>& fds) const {
  if (pub_fd_ >= 0) fds.push_back({pub_fd_, POLLIN, 0});
  for (const auto& [key, s] : sessions_) fds.push_back({s->loop_fd, POLLIN, 0});
}

}  // namespace zerav::wire
