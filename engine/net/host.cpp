// The network host. Sections: ENet glue, set-up, polling and events, network thread, calls,
// queries.
#include "engine/net/host.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/net/relay.hpp"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace zerav::wire {

namespace {

// Disconnect data of a deliberate close, so the other side can tell it from a time-out.
constexpr enet_uint32 DATA_CLOSED = 0x5a43;
// Longest single wait inside poll(), so ENet's own timers keep running.
constexpr int MAX_WAIT_SLICE_MS = 5;
// Unreliable calls the network thread keeps for a poll() that lags; older ones are dropped first
// (a later snapshot supersedes them), so a stalled caller cannot grow the queue without bound.
constexpr size_t MAX_WAITING_UNRELIABLE = 256;

bool enet_ready() {
  // Runs once per process; a failure is remembered as well, so later hosts fail without trying
  // again.
  static bool ok = enet_initialize() == 0;
  return ok;
}

enum class PendingKind { CONNECTED, DISCONNECTED, FAILED, CALL };
// An event made while the link is serviced and delivered later by Host::poll. FAILED ends a client
// attempt that never connected, DISCONNECTED ends a peer that had.
struct Pending {
  PendingKind kind = PendingKind::CALL;
  int peer = 0;
  DisconnectReason reason = DisconnectReason::CLOSED;
  bool unreliable = false;
  std::string name;
  List args;
};

// A send or a disconnect asked for on the caller's thread, for the network thread to carry out.
struct Outgoing {
  int peer = 0;
  bool disconnect = false;
  enet_uint8 channel = 0;
  enet_uint32 flags = 0;
  Bytes data;
};

// On the server, ENetPeer::data points to one of these, owned by peer_data; a client uses
// server_data instead. loop_port ties the ENet peer to its relay session.
struct PeerData {
  int id = 0;
  uint16_t loop_port = 0;
  bool closing = false;  // we asked for the disconnect
  uint64_t sent = 0;
  uint64_t received = 0;
};

}  // namespace

// Joins two layers. ENet talks only to loopback, where a ClientRelay or ServerRelay carries its
// datagrams over the secured link. pump() moves data through both and turns ENet events into
// Pending entries; Host::poll hands those to the callbacks. Without a network thread all of this
// runs inside poll(); with one, the thread pumps, send() and disconnect() go through outbox, and
// `mutex` covers the shared state.
struct Host::Impl {
  Host* self = nullptr;
  CallRegistry registry;
  Role role = Role::NONE;
  ENetHost* enet = nullptr;
  HostStats stats;
  FaultInjector faults;
  std::string last_error;
  // Shared with a running poll(), so the flag can still be read after a callback has destroyed the
  // host.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  uint64_t generation = 0;  // bumped by close(): events queued before it are dropped
  std::vector<Pending> pending;
  size_t pending_unreliable = 0;
  Bytes scratch;

  // Network thread (client with own_thread). `mutex` guards everything the thread touches;
  // the thread holds it while it services the link and never while it waits.
  mutable std::mutex mutex;
  std::condition_variable arrived;  // pending got something
  std::thread thread;
  std::atomic<bool> stopping{false};
  int wake_fd = -1;
  std::vector<Outgoing> outbox;
  // Copies that stats() and last_error() return by reference, because the network thread keeps
  // changing the originals.
  mutable HostStats stats_view;
  mutable std::string error_view;

  // Client
  std::unique_ptr<ClientRelay> client;
  ClientSettings client_settings;
  SockAddr server_addr;
  ENetPeer* server_peer = nullptr;
  PeerData server_data;
  PeerStatus client_status = PeerStatus::DISCONNECTED;
  bool secured = false;
  bool enet_connecting = false;
  int64_t connect_deadline_ms = 0;

  // Server
  std::unique_ptr<ServerRelay> server;
  ServerSettings server_settings;
  std::unordered_map<int, ENetPeer*> peers;
  std::unordered_map<int, std::unique_ptr<PeerData>> peer_data;
  // Ids only count up, so an id from an old event does not come to mean a newer peer. 0 is never
  // given out; handle() uses it for "no peer".
  int next_id = 2;

  // The thread must be gone first. It runs destroy() itself before ending, so the second call
  // finds no ENet host left to close.
  ~Impl() {
    stop_thread();
    destroy();
  }

  bool threaded() const { return thread.joinable(); }
  std::unique_lock<std::mutex> guard() const { return std::unique_lock(mutex); }
  bool make_enet(size_t peer_count);
  void destroy();
  bool start_thread();
  void stop_thread();
  void run_thread();
  void wake() const;
  void drain_outbox();
  bool transmit(ENetPeer* p, enet_uint8 channel, enet_uint32 flags, std::span<const uint8_t> d);
  void ask_disconnect(int peer);
  void queue_event(Pending e);
  std::vector<Pending> take_pending(int timeout_ms);
  bool pump(int64_t now);
  void client_transitions(int64_t now);
  void fail_client(DisconnectReason reason, const std::string& why);
  void drop_client(DisconnectReason reason);
  void handle(const ENetEvent& ev);
  void handle_packet(int peer, enet_uint8 channel, const ENetPacket* packet);
  void session_lost(uint16_t loop_port, DisconnectReason reason);
  void forget_server_peer(ENetPeer* p, bool reset);
  void drop_extra_enet_peers();
  ENetPeer* peer_of(int id) const;
  PeerData* data_of(int id) const;
  int wait_ms(int64_t now, int64_t deadline) const;
};

// ---- ENet glue ---------------------------------------------------------------------------

namespace {

// ENet's intercept hook carries no user data; hosts on several threads share this map.
std::mutex& hosts_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<ENetHost*, Host::Impl*>& hosts_by_enet() {
  static std::unordered_map<ENetHost*, Host::Impl*> map;
  return map;
}

Host::Impl* impl_of(ENetHost* host) {
  std::lock_guard lock(hosts_mutex());
  auto it = hosts_by_enet().find(host);
  return it == hosts_by_enet().end() ? nullptr : it->second;
}

// ENet listens on loopback only, and only its relay's sockets may talk to it.
int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
  // In ENet's hook, 1 means the datagram is used up and 0 lets ENet process it, so every datagram
  // that is not allowed disappears here. A host missing from the map takes nothing.
  Host::Impl* impl = impl_of(host);
  if (!impl) return 1;
  const ENetAddress& from = host->receivedAddress;
  bool allowed = from.host == htonl(INADDR_LOOPBACK) &&
                 ((impl->client && from.port == impl->client->loop_port()) ||
                  (impl->server && impl->server->is_session_port(from.port)));
  if (allowed) return 0;
  ++impl->stats.datagrams_dropped;
  return 1;
}

}  // namespace

// Leaves `enet` set on success; callers that fail after it must call destroy().
bool Host::Impl::make_enet(size_t peer_count) {
  if (!enet_ready()) return false;
  ENetAddress addr{};
  addr.host = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one. ENet reads the result back into enet->address, from
  // where the relay gets it.
  addr.port = 0;
  enet = enet_host_create(&addr, peer_count, registry.channel_count(), 0, 0);
  if (!enet) return false;
  // The protocol's own limits instead of ENet's 32 MiB, and room for the DTLS record.
  enet->mtu = static_cast<enet_uint32>(ENET_MTU);
  enet->maximumPacketSize = MAX_MESSAGE_BYTES;
  enet->maximumWaitingData = MAX_WAITING_BYTES;
  enet->intercept = intercept;
  // Peers took the default MTU when the host was made; a reset peer takes the host's again.
  for (size_t i = 0; i < enet->peerCount; ++i) enet->peers[i].mtu = enet->mtu;
  std::lock_guard lock(hosts_mutex());
  // Registered before the first service call; otherwise intercept() would find no owner and drop
  // everything.
  hosts_by_enet()[enet] = this;
  return true;
}

// The order matters: ENet queues its disconnects, the flush writes them to loopback, and the relay
// pump seals them while the DTLS session is still open. Only then are the sessions closed and the
// relays and ENet freed. It copes with a half-made host and with a second call.
void Host::Impl::destroy() {
  // Tell the other side at once, then drop the link.
  if (enet) {
    if (client && server_peer) {
      enet_peer_disconnect_now(server_peer, DATA_CLOSED);
      server_peer = nullptr;
    }
    if (server) {
      for (auto& [id, p] : peers) enet_peer_disconnect_now(p, DATA_CLOSED);
    }
    enet_host_flush(enet);
    int64_t now = clock::ticks_ms();
    if (client) client->pump(now);
    if (server) server->pump(now);
  }
  if (client) client->shutdown();
  if (server) {
    // Closing the sessions must not call back into session_lost() and queue events or reset peers
    // during the teardown.
    server->on_session_lost = nullptr;
    server->close_all(Farewell::CLOSE_NOTIFY);
  }
  faults.flush(clock::ticks_ms() + 1'000'000);  // whatever is held goes now
  client.reset();
  server.reset();
  if (enet) {
    // These pointers lead into peer_data, which is cleared below.
    for (size_t i = 0; i < enet->peerCount; ++i) enet->peers[i].data = nullptr;
    {
      std::lock_guard lock(hosts_mutex());
      // Removed before the ENet host is freed, since a new host could get the same address and be
      // taken for this one.
      hosts_by_enet().erase(enet);
    }
    enet_host_destroy(enet);
    enet = nullptr;
  }
  peers.clear();
  peer_data.clear();
  client_status = PeerStatus::DISCONNECTED;
  pending.clear();
  pending_unreliable = 0;
  outbox.clear();
}

// ---- set-up ------------------------------------------------------------------------------

Host::Host(CallRegistry registry) : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->registry = std::move(registry);
}

// A poll() further up the stack holds its own reference to the flag. It sees false when its
// callback returns and leaves without touching the host.
Host::~Host() {
  *impl_->alive = false;
  impl_.reset();
}

// Only resolves the address and opens the sockets; secure_client() starts the connection. The role
// is set last, so after a failure the host is still unused and creation can be tried again.
HostError Host::create_client(std::string_view host, uint16_t port,
                              const ClientSettings& settings) {
  Impl& m = *impl_;
  if (m.role != Role::NONE) return HostError::STATE;
  if (port == 0 || !resolve_address(host, port, m.server_addr)) {
    m.last_error = "address does not resolve";
    return HostError::BAD_ADDRESS;
  }
  if (!m.make_enet(1)) return HostError::ENET;
  m.client = std::make_unique<ClientRelay>(m.faults, m.stats);
  // The relay needs ENet's loopback port, so the ENet host has to exist first.
  if (HostError e = m.client->open(m.server_addr, m.enet->address.port); e != HostError::NONE) {
    m.destroy();
    return e;
  }
  m.client_settings = settings;
  m.role = Role::CLIENT;
  return HostError::NONE;
}

// Starts the handshake and the connect deadline. True success shows later, as a connected event
// from poll(). A failed build or start leaves `secured` false, so the call may be repeated.
HostError Host::secure_client(const TlsClientOptions& options, std::string_view hostname) {
  Impl& m = *impl_;
  if (m.role != Role::CLIENT || m.secured || !m.client) return HostError::STATE;
  std::string error;
  auto ctx = options.build(&error);
  if (!ctx) {
    m.last_error = error;
    return HostError::TLS;
  }
  if (!m.client->start(ctx, std::string(hostname), &error)) {
    m.last_error = error;
    return HostError::TLS;
  }
  m.secured = true;
  m.client_status = PeerStatus::CONNECTING;
  m.connect_deadline_ms = clock::ticks_ms() + m.client_settings.connect_timeout_ms;
  // The thread starts last: the set-up above runs without the lock and must not overlap with
  // pump().
  if (m.client_settings.own_thread && !m.start_thread()) {
    m.last_error = "network thread";
    m.destroy();
    return HostError::STATE;
  }
  return HostError::NONE;
}

HostError Host::create_server(const ServerSettings& settings) {
  Impl& m = *impl_;
  if (m.role != Role::NONE) return HostError::STATE;
  if (settings.max_peers == 0) return HostError::STATE;
  if (!m.make_enet(settings.max_peers)) return HostError::ENET;
  m.server_settings = settings;
  m.server = std::make_unique<ServerRelay>(m.faults, m.stats, settings);
  HostError e = m.server->open(settings.bind_address, settings.port, m.enet->address.port);
  if (e != HostError::NONE) {
    m.destroy();
    return e;
  }
  // Called by the relay when a session ends below ENet, so that the matching ENet peer is dropped
  // now and not only at its time-out.
  m.server->on_session_lost = [&m](uint16_t port, DisconnectReason reason) {
    m.session_lost(port, reason);
  };
  m.role = Role::SERVER;
  return HostError::NONE;
}

HostError Host::secure_server(const TlsServerOptions& options) {
  Impl& m = *impl_;
  // A server takes its TLS context once; when it already accepts, the call is refused.
  if (m.role != Role::SERVER || !m.server || m.server->accepting()) return HostError::STATE;
  std::string error;
  auto ctx = options.build(&error);
  if (!ctx) {
    m.last_error = error;
    return HostError::TLS;
  }
  m.server->set_context(std::move(ctx));
  return HostError::NONE;
}

// ---- polling and events ------------------------------------------------------------------

void Host::Impl::fail_client(DisconnectReason reason, const std::string& why) {
  // Ends the client link in one place for every cause. An empty `why` keeps the earlier error
  // text.
  if (!why.empty()) last_error = why;
  if (server_peer) {
    // A reset sends nothing and raises no ENet event, so the event queued below is the only one
    // for this failure.
    enet_peer_reset(server_peer);
    server_peer = nullptr;
  }
  if (client) client->shutdown();
  // Read before the status changes, as it decides between DISCONNECTED and FAILED. On a link that
  // was up, CONNECT_FAILED makes no sense and becomes LINK_ERROR; if we had asked for the
  // disconnect, the reason is LOCAL.
  bool was_connected = client_status == PeerStatus::CONNECTED;
  client_status = PeerStatus::DISCONNECTED;
  Pending p;
  p.kind = was_connected ? PendingKind::DISCONNECTED : PendingKind::FAILED;
  p.peer = SERVER_PEER;
  p.reason = was_connected && reason == DisconnectReason::CONNECT_FAILED
                 ? DisconnectReason::LINK_ERROR
                 : reason;
  if (was_connected && server_data.closing) p.reason = DisconnectReason::LOCAL;
  queue_event(std::move(p));
}

// Follows the relay's state. Once DTLS is established, ENet connects through it, and the ENet
// connect event in handle() finally sets CONNECTED. After a failure the status is DISCONNECTED and
// later calls return at once.
void Host::Impl::client_transitions(int64_t now) {
  if (!client || client_status == PeerStatus::DISCONNECTED) return;
  switch (client->state()) {
    case ClientRelay::State::ESTABLISHED:
      // The state stays ESTABLISHED over many pumps, so the flag makes sure that ENet connects
      // only once.
      if (!enet_connecting) {
        enet_connecting = true;
        ENetAddress to{};
        to.host = htonl(INADDR_LOOPBACK);
        to.port = client->loop_port();
        server_peer = enet_host_connect(enet, &to, registry.channel_count(), 0);
        if (!server_peer) fail_client(DisconnectReason::CONNECT_FAILED, "ENet connect failed");
      }
      break;
    case ClientRelay::State::FAILED: {
      // A failed certificate check is told apart by its verify result, so the caller learns of
      // TLS_REFUSED and not of a general connect failure.
      bool refused = client->verify_result() != X509_V_OK;
      std::string why = client->error();
      if (refused) {
        why = std::string("certificate refused: ") +
              X509_verify_cert_error_string(client->verify_result());
      }
      fail_client(refused && client_status == PeerStatus::CONNECTING
                      ? DisconnectReason::TLS_REFUSED
                      : DisconnectReason::CONNECT_FAILED,
                  why);
      return;
    }
    case ClientRelay::State::CLOSED:
      fail_client(client_status == PeerStatus::CONNECTED ? DisconnectReason::CLOSED
                                                         : DisconnectReason::CONNECT_FAILED,
                  "link closed");
      return;
    default:
      break;
  }
  // One deadline covers the DTLS handshake and the ENet connect together. If the ENet connect just
  // failed above, the status is no longer CONNECTING and no second failure is queued.
  if (client_status == PeerStatus::CONNECTING && now >= connect_deadline_ms) {
    fail_client(DisconnectReason::CONNECT_FAILED, "connection timed out");
  }
}

ENetPeer* Host::Impl::peer_of(int id) const {
  if (role == Role::CLIENT) {
    // Null until the ENet connect event arrives, so sends and disconnects before that find no
    // peer.
    return id == SERVER_PEER && client_status == PeerStatus::CONNECTED ? server_peer : nullptr;
  }
  auto it = peers.find(id);
  return it == peers.end() ? nullptr : it->second;
}

PeerData* Host::Impl::data_of(int id) const {
  if (role == Role::CLIENT) {
    return id == SERVER_PEER ? const_cast<PeerData*>(&server_data) : nullptr;
  }
  auto it = peer_data.find(id);
  return it == peer_data.end() ? nullptr : it->second.get();
}

// `reset` is false after an ENet disconnect event, where ENet has already reset the peer itself.
void Host::Impl::forget_server_peer(ENetPeer* p, bool reset) {
  auto* pd = static_cast<PeerData*>(p->data);
  p->data = nullptr;
  if (pd) {
    peers.erase(pd->id);
    peer_data.erase(pd->id);
  }
  if (reset) enet_peer_reset(p);
}

// Called by the server relay, which knows a session only by its loopback port. All ENet peers on
// that port go; only one with our data was announced to the caller, so only that one gives an
// event.
void Host::Impl::session_lost(uint16_t loop_port, DisconnectReason reason) {
  for (size_t i = 0; i < enet->peerCount; ++i) {
    ENetPeer* p = &enet->peers[i];
    if (p->state == ENET_PEER_STATE_DISCONNECTED || p->address.port != loop_port) continue;
    if (auto* pd = static_cast<PeerData*>(p->data)) {
      Pending e;
      e.kind = PendingKind::DISCONNECTED;
      e.peer = pd->id;
      e.reason = pd->closing ? DisconnectReason::LOCAL : reason;
      queue_event(std::move(e));
    }
    forget_server_peer(p, true);
  }
}

void Host::Impl::handle(const ENetEvent& ev) {
  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      if (role == Role::CLIENT) {
        // A connect that arrives after the attempt was given up is ignored.
        if (ev.peer != server_peer || client_status != PeerStatus::CONNECTING) break;
        client_status = PeerStatus::CONNECTED;
        // A fresh PeerData also clears `closing` and the counters.
        server_data = PeerData{SERVER_PEER, client->loop_port(), false, 0, 0};
        Pending e;
        e.kind = PendingKind::CONNECTED;
        e.peer = SERVER_PEER;
        queue_event(std::move(e));
        break;
      }
      uint16_t port = ev.peer->address.port;
      bool taken = std::any_of(peer_data.begin(), peer_data.end(),
                               [port](const auto& kv) { return kv.second->loop_port == port; });
      // An ENet peer is accepted only on the port of a live session, and only one for each
      // session.
      if (!server->is_session_port(port) || taken) {
        enet_peer_reset(ev.peer);
        break;
      }
      // The client proposes the MTU; never send more than the link carries.
      ev.peer->mtu = std::min<enet_uint32>(ev.peer->mtu, static_cast<enet_uint32>(ENET_MTU));
      auto pd = std::make_unique<PeerData>();
      pd->id = next_id++;
      pd->loop_port = port;
      // ENet keeps a plain pointer. The object stays where it is when the unique_ptr moves into
      // peer_data below.
      ev.peer->data = pd.get();
      peers[pd->id] = ev.peer;
      Pending e;
      e.kind = PendingKind::CONNECTED;
      e.peer = pd->id;
      peer_data[pd->id] = std::move(pd);
      server->mark_enet_connected(port);
      queue_event(std::move(e));
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      if (role == Role::CLIENT) {
        if (ev.peer != server_peer) break;
        // ENet has already reset this peer, so clearing the pointer keeps fail_client() from doing
        // it again.
        server_peer = nullptr;
        // Our own request wins, then the marker the other side sends on a deliberate close;
        // anything else counts as a time-out.
        DisconnectReason reason = server_data.closing      ? DisconnectReason::LOCAL
                                  : ev.data == DATA_CLOSED ? DisconnectReason::CLOSED
                                                           : DisconnectReason::TIMED_OUT;
        fail_client(
            client_status == PeerStatus::CONNECTED ? reason : DisconnectReason::CONNECT_FAILED, "");
        break;
      }
      auto* pd = static_cast<PeerData*>(ev.peer->data);
      uint16_t port = ev.peer->address.port;
      if (pd) {
        Pending e;
        e.kind = PendingKind::DISCONNECTED;
        e.peer = pd->id;
        e.reason = pd->closing              ? DisconnectReason::LOCAL
                   : ev.data == DATA_CLOSED ? DisconnectReason::CLOSED
                                            : DisconnectReason::TIMED_OUT;
        queue_event(std::move(e));
      }
      forget_server_peer(ev.peer, false);
      // The ENet peer was this session's only player, so the DTLS session ends with it.
      server->close_session(port, Farewell::CLOSE_NOTIFY);
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      // 0 means the packet came from a peer we do not count as connected, and it is discarded
      // unread.
      int id = 0;
      if (role == Role::CLIENT) {
        if (ev.peer == server_peer && client_status == PeerStatus::CONNECTED) id = SERVER_PEER;
      } else if (auto* pd = static_cast<PeerData*>(ev.peer->data)) {
        id = pd->id;
      }
      if (id != 0) handle_packet(id, ev.channelID, ev.packet);
      // A received packet belongs to us, so it is freed on each path, refused calls included.
      enet_packet_destroy(ev.packet);
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

// Nothing from the wire reaches the caller before it has decoded, named a registered call and
// matched that call's direction, channel and reliability. Each kind of refusal has its own
// counter.
void Host::Impl::handle_packet(int peer, enet_uint8 channel, const ENetPacket* packet) {
  CallMessage msg;
  DecodeError err = decode_call(std::span<const uint8_t>(packet->data, packet->dataLength), msg);
  if (err != DecodeError::NONE) {
    stats.decode_errors.count(err);
    return;
  }
  const CallInfo* info = registry.find(msg.name);
  if (!info) {
    ++stats.unknown_calls;
    return;
  }
  // "s_" calls only from the server, "c_" calls only on the server, each on its own channel.
  Direction expected = role == Role::SERVER ? Direction::TO_SERVER : Direction::TO_CLIENT;
  // Checked one way only: a reliable call must arrive reliably, while an unreliable one that came
  // reliably still passes.
  bool reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
  if (info->direction != expected || info->channel != channel ||
      (info->transfer == Transfer::RELIABLE && !reliable) ||
      (role == Role::CLIENT && peer != SERVER_PEER)) {
    ++stats.refused_calls;
    return;
  }
  ++stats.calls_received;
  if (PeerData* pd = data_of(peer)) ++pd->received;
  Pending e;
  e.kind = PendingKind::CALL;
  e.peer = peer;
  e.unreliable = info->transfer != Transfer::RELIABLE;
  e.name = std::move(msg.name);
  e.args = std::move(msg.args);
  queue_event(std::move(e));
}

// One secured session is one player: further ENet peers opened through the same session
// (they share its loopback port) are reset, so one client cannot fill the server's slots.
void Host::Impl::drop_extra_enet_peers() {
  std::unordered_map<uint16_t, ENetPeer*> owner;
  for (size_t i = 0; i < enet->peerCount; ++i) {
    ENetPeer* p = &enet->peers[i];
    if (p->state == ENET_PEER_STATE_DISCONNECTED) continue;
    auto [it, fresh] = owner.emplace(p->address.port, p);
    if (fresh) continue;
    // Keep the connected one (it has our data), reset the other.
    ENetPeer* extra = p->data ? it->second : p;
    if (p->data) it->second = p;
    if (!extra->data) enet_peer_reset(extra);
  }
}

// One round of work: the relay brings in received datagrams, ENet turns them into events, and the
// relay runs again to send ENet's output. Returns true if anything moved, so callers can go round
// again without waiting. With a network thread, the mutex must be held.
bool Host::Impl::pump(int64_t now) {
  if (!enet) return false;
  bool moved = false;
  if (client) moved |= client->pump(now);
  if (server) moved |= server->pump(now);
  client_transitions(now);
  ENetEvent ev;
  int guard = 0;
  // The bound of 4096 events lets a flood end the round, so timers and the caller get their turn.
  while (enet && guard++ < 4096) {
    int r = enet_host_service(enet, &ev, 0);
    if (r <= 0) break;
    moved = true;
    handle(ev);
  }
  if (!enet) return moved;
  if (server) drop_extra_enet_peers();
  enet_host_flush(enet);
  // Seal what ENet just wrote, so it leaves in this poll.
  if (client) moved |= client->pump(now);
  if (server) moved |= server->pump(now);
  // Run again because the second relay pump can finish or lose the link too.
  client_transitions(now);
  return moved;
}

int Host::Impl::wait_ms(int64_t now, int64_t deadline) const {
  // With a deadline 100 ms away this gives 5, or 3 if a relay timer is due in 3 ms. Past the
  // deadline it gives 0. A timer value of -1 means that none runs.
  int w = static_cast<int>(std::clamp<int64_t>(deadline - now, 0, MAX_WAIT_SLICE_MS));
  int t = -1;
  if (client) t = client->next_timer_ms(now);
  if (server) t = server->next_timer_ms(now);
  if (t >= 0) w = std::min(w, t);
  return w;
}

void Host::Impl::queue_event(Pending e) {
  // Only a lagging caller lets unreliable calls pile up: keep the newest.
  if (e.unreliable && threaded() && pending_unreliable >= MAX_WAITING_UNRELIABLE) {
    // With 256 waiting, the next unreliable call pushes out the first of them. Reliable calls and
    // connection events are never dropped, and the order of the rest is kept.
    auto oldest =
        std::find_if(pending.begin(), pending.end(), [](const Pending& p) { return p.unreliable; });
    if (oldest != pending.end()) {
      pending.erase(oldest);
      --pending_unreliable;
      ++stats.stale_calls_dropped;
    }
  }
  if (e.unreliable) ++pending_unreliable;
  pending.push_back(std::move(e));
}

std::vector<Pending> Host::Impl::take_pending(int timeout_ms) {
  std::vector<Pending> batch;
  auto lock = guard();
  // Also wakes when the thread is stopping, so a caller waiting in poll() does not hold up close()
  // for its full timeout.
  if (pending.empty() && timeout_ms > 0) {
    arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                     [this] { return !pending.empty() || stopping; });
  }
  // Swapped out under the lock and delivered without it, so callbacks can call send() or
  // disconnect(), which take the same mutex.
  batch.swap(pending);
  pending_unreliable = 0;
  return batch;
}

// Without a network thread it pumps until an event is pending or the timeout passes, and a
// negative timeout counts as 0. With one it only waits for the thread's events.
void Host::poll(int timeout_ms) {
  std::shared_ptr<bool> alive = impl_->alive;
  if (!impl_->threaded()) {
    int64_t deadline = clock::ticks_ms() + std::max(0, timeout_ms);
    for (int round = 0;; ++round) {
      int64_t now = clock::ticks_ms();
      bool moved = impl_->pump(now);
      if (!impl_->pending.empty()) break;
      now = clock::ticks_ms();
      if (now >= deadline || !impl_->enet) return;
      // While data keeps moving, it goes round again without sleeping, for at most 64 rounds;
      // after that each round waits on the sockets first.
      if (moved && round < 64) continue;
      std::vector<pollfd> fds;
      if (impl_->client) impl_->client->collect_fds(fds);
      if (impl_->server) impl_->server->collect_fds(fds);
      fds.push_back({impl_->enet->socket, POLLIN, 0});
      ::poll(fds.data(), fds.size(), impl_->wait_ms(now, deadline));
    }
  }

  // Deliver. A callback may send, disconnect, close or even destroy this host.
  std::vector<Pending> batch = impl_->take_pending(impl_->threaded() ? timeout_ms : 0);
  uint64_t generation = impl_->generation;
  for (Pending& e : batch) {
    switch (e.kind) {
      case PendingKind::CONNECTED:
        // Calls a copy, so a callback that replaces its own handler or destroys the host does not
        // free the function it is running in.
        if (auto fn = events.connected) fn(e.peer);
        break;
      case PendingKind::DISCONNECTED:
        if (auto fn = events.disconnected) fn(e.peer, e.reason);
        break;
      case PendingKind::FAILED:
        if (auto fn = events.connection_failed) fn(e.reason);
        break;
      case PendingKind::CALL:
        if (auto fn = events.call) fn(e.peer, e.name, e.args);
        break;
    }
    // `alive` must be tested first, because impl_ is gone if the host was destroyed. After a
    // close() the rest of the batch is dropped.
    if (!*alive || impl_->generation != generation) return;
  }
  // Replies made by the callbacks leave now (a network thread was woken by each).
  if (impl_->enet && !impl_->threaded()) impl_->pump(clock::ticks_ms());
}

// ---- network thread ----------------------------------------------------------------------

bool Host::Impl::start_thread() {
  // Non-blocking, so the read in run_thread() returns at once when the sockets ended the wait and
  // not a wake().
  wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd < 0) return false;
  stopping = false;
  thread = std::thread([this] { run_thread(); });
  return true;
}

// Must run on another thread than the network thread, since it joins it. Without a thread it only
// closes a leftover descriptor.
void Host::Impl::stop_thread() {
  if (thread.joinable()) {
    {
      // Setting the flag under the lock keeps take_pending() from missing the notice between its
      // check and its sleep. The lock is released before the join, as the thread needs it to
      // finish.
      auto lock = guard();
      stopping = true;
    }
    wake();
    arrived.notify_all();
    thread.join();
  }
  // Closed only after the join, since the thread polls and reads it until the end.
  if (wake_fd >= 0) ::close(wake_fd);
  wake_fd = -1;
}

void Host::Impl::wake() const {
  if (wake_fd < 0) return;
  // An eventfd adds up what is written, so several wakes before the next read cost the thread a
  // single extra round.
  uint64_t one = 1;
  (void)::write(wake_fd, &one, sizeof one);
}

// Services the link until stopped, then ends it here too: every ENet and relay call of this
// host after the thread starts is made on it.
void Host::Impl::run_thread() {
  auto lock = guard();
  std::vector<pollfd> fds;
  while (!stopping && enet) {
    drain_outbox();
    int64_t now = clock::ticks_ms();
    bool moved = pump(now);
    if (!enet) break;
    bool news = !pending.empty();
    fds.clear();
    if (client) client->collect_fds(fds);
    fds.push_back({enet->socket, POLLIN, 0});
    fds.push_back({wake_fd, POLLIN, 0});
    // After progress the thread looks again at once; otherwise it sleeps for at most
    // MAX_WAIT_SLICE_MS.
    int wait = moved || !outbox.empty() ? 0 : wait_ms(now, now + MAX_WAIT_SLICE_MS);
    // Released before the notice and the wait, so poll() and send() can get in. A wake() that
    // comes before the sleep is not lost: the eventfd stays readable and ends the wait at once.
    lock.unlock();
    if (news) arrived.notify_all();
    ::poll(fds.data(), fds.size(), wait);
    uint64_t count = 0;
    (void)::read(wake_fd, &count, sizeof count);
    lock.lock();
  }
  // Still under the lock, so a query from another thread sees the host either whole or closed.
  if (stopping) destroy();
}

// Works in the order of the requests, so calls sent before a disconnect are handed to ENet before
// it.
void Host::Impl::drain_outbox() {
  std::vector<Outgoing> batch;
  batch.swap(outbox);
  for (Outgoing& o : batch) {
    if (o.disconnect) {
      ask_disconnect(o.peer);
    } else if (ENetPeer* p = peer_of(o.peer)) {
      // The peer is looked up again, as it may have left since send() accepted the call; the data
      // is then dropped without notice.
      transmit(p, o.channel, o.flags, o.data);
    }
  }
}

// ---- calls -------------------------------------------------------------------------------

bool Host::Impl::transmit(ENetPeer* p, enet_uint8 channel, enet_uint32 flags,
                          std::span<const uint8_t> d) {
  // ENet copies the bytes, so the caller may reuse its buffer right away.
  ENetPacket* packet = enet_packet_create(d.data(), d.size(), flags);
  if (!packet) return false;
  if (enet_peer_send(p, channel, packet) < 0) {
    // enet_peer_send takes over the packet only on success.
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

// False means nothing was sent: unknown call, wrong direction, no such peer or arguments that do
// not encode. With a network thread, true only means the call is queued, and calls_sent counts it
// then.
bool Host::send(int peer, std::string_view call, const List& args) {
  Impl& m = *impl_;
  // Registry and role are read without the lock because the network thread changes neither.
  const CallInfo* info = m.registry.find(call);
  if (!info || m.role == Role::NONE) return false;
  Direction allowed = m.role == Role::CLIENT ? Direction::TO_SERVER : Direction::TO_CLIENT;
  if (info->direction != allowed) return false;
  auto lock = m.guard();
  ENetPeer* p = m.peer_of(peer);
  if (!p) return false;
  if (!encode_call(call, args, m.scratch)) {
    ++m.stats.unencodable_calls;
    return false;
  }
  // Without the fragment flag, ENet would send an unreliable packet above the MTU as reliable
  // fragments.
  enet_uint32 flags = info->transfer == Transfer::RELIABLE ? ENET_PACKET_FLAG_RELIABLE
                                                           : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  auto channel = static_cast<enet_uint8>(info->channel);
  if (m.threaded()) {
    m.outbox.push_back({peer, false, channel, flags, m.scratch});
    m.wake();
  } else if (!m.transmit(p, channel, flags, m.scratch)) {
    return false;
  }
  ++m.stats.calls_sent;
  if (PeerData* pd = m.data_of(peer)) ++pd->sent;
  return true;
}

void Host::Impl::ask_disconnect(int peer) {
  ENetPeer* p = peer_of(peer);
  if (!p) return;
  // Remembered until the link ends, so that the event then gives LOCAL as its reason.
  if (PeerData* pd = data_of(peer)) pd->closing = true;
  // After what is already queued for the peer (the notice of why, say): a plain disconnect
  // drops ENet's queues. A peer that stops answering is still let go by its timeout.
  enet_peer_disconnect_later(p, DATA_CLOSED);
}

// Returns before the peer is gone; the disconnected event follows from a later poll(). An unknown
// or unconnected peer is ignored.
void Host::disconnect(int peer) {
  Impl& m = *impl_;
  auto lock = m.guard();
  if (m.threaded()) {
    m.outbox.push_back({.peer = peer, .disconnect = true, .channel = 0, .flags = 0, .data = {}});
    m.wake();
    return;
  }
  m.ask_disconnect(peer);
}

// Pending events are discarded, so the caller gets no disconnected events for its own close. The
// role stays, which makes create_client() and create_server() refuse a closed host.
void Host::close() {
  Impl& m = *impl_;
  ++m.generation;
  Role role = m.role;
  m.stop_thread();
  m.destroy();
  m.role = role;
}

// ---- queries -----------------------------------------------------------------------------

Role Host::role() const {
  return impl_->role;
}

// A server knows only connected peers, so CONNECTING appears on a client alone.
PeerStatus Host::status(int peer) const {
  const Impl& m = *impl_;
  auto lock = m.guard();
  if (m.role == Role::CLIENT) {
    return peer == SERVER_PEER ? m.client_status : PeerStatus::DISCONNECTED;
  }
  return m.peers.count(peer) ? PeerStatus::CONNECTED : PeerStatus::DISCONNECTED;
}

std::vector<int> Host::peers() const {
  const Impl& m = *impl_;
  auto lock = m.guard();
  std::vector<int> out;
  if (m.role == Role::CLIENT) {
    if (m.client_status == PeerStatus::CONNECTED) out.push_back(SERVER_PEER);
    return out;
  }
  for (const auto& [id, p] : m.peers) out.push_back(id);
  // The map has no fixed order; sorted ids also list the peers in the order they joined.
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<PeerStats> Host::peer_stats(int peer) const {
  const Impl& m = *impl_;
  auto lock = m.guard();
  ENetPeer* p = m.peer_of(peer);
  if (!p) return std::nullopt;
  PeerStats s;
  s.rtt_ms = p->roundTripTime;
  s.rtt_variance_ms = p->roundTripTimeVariance;
  // ENet keeps the loss as a fraction of 65536, so 32768 comes out as 0.5.
  s.packet_loss =
      static_cast<double>(p->packetLoss) / static_cast<double>(ENET_PEER_PACKET_LOSS_SCALE);
  if (PeerData* pd = m.data_of(peer)) {
    s.calls_sent = pd->sent;
    s.calls_received = pd->received;
  }
  return s;
}

// On a server ENet sees just loopback addresses, so the real one comes from the relay, found by
// the session's loopback port. A client returns the address it resolved at creation, connected or
// not.
std::string Host::remote_address(int peer) const {
  const Impl& m = *impl_;
  if (m.role == Role::CLIENT) return peer == SERVER_PEER ? m.server_addr.host() : std::string();
  auto lock = m.guard();
  PeerData* pd = m.data_of(peer);
  const SockAddr* a = pd && m.server ? m.server->real_address(pd->loop_port) : nullptr;
  return a ? a->host() : std::string();
}

uint16_t Host::remote_port(int peer) const {
  const Impl& m = *impl_;
  if (m.role == Role::CLIENT) return peer == SERVER_PEER ? m.server_addr.port() : 0;
  auto lock = m.guard();
  PeerData* pd = m.data_of(peer);
  const SockAddr* a = pd && m.server ? m.server->real_address(pd->loop_port) : nullptr;
  return a ? a->port() : 0;
}

// The relay's port, not ENet's loopback one. 0 for a client or after close().
uint16_t Host::port() const {
  return impl_->server ? impl_->server->port() : 0;
}
// With a network thread the reference leads to a copy that the next call overwrites, so two
// callers on different threads must not share it.
const HostStats& Host::stats() const {
  const Impl& m = *impl_;
  if (!m.threaded()) return m.stats;
  auto lock = m.guard();
  m.stats_view = m.stats;
  return m.stats_view;
}
FaultInjector& Host::faults() {
  // Handed out without the lock because the injector has its own.
  return impl_->faults;
}
// The same copy rule as in stats() applies to this text.
const std::string& Host::last_error() const {
  const Impl& m = *impl_;
  if (!m.threaded()) return m.last_error;
  auto lock = m.guard();
  m.error_view = m.last_error;
  return m.error_view;
}
const CallRegistry& Host::registry() const {
  return impl_->registry;
}

const char* host_error_name(HostError e) {
  // No default case, so compiler warnings can point to a new enum value that lacks a text; the
  // final return covers values outside the enum.
  switch (e) {
    case HostError::NONE:
      return "none";
    case HostError::BAD_ADDRESS:
      return "bad address";
    case HostError::SOCKET:
      return "socket";
    case HostError::TLS:
      return "tls";
    case HostError::STATE:
      return "wrong state";
    case HostError::ENET:
      return "enet";
  }
  return "unknown";
}

const char* disconnect_reason_name(DisconnectReason r) {
  switch (r) {
    case DisconnectReason::CONNECT_FAILED:
      return "no se pudo conectar";
    case DisconnectReason::TLS_REFUSED:
      return "certificado rechazado";
    case DisconnectReason::CLOSED:
      return "cerrada por el otro lado";
    case DisconnectReason::TIMED_OUT:
      return "sin respuesta";
    case DisconnectReason::LINK_ERROR:
      return "fallo del enlace seguro";
    case DisconnectReason::LOCAL:
      return "cerrada aquí";
  }
  return "unknown";
}

}  // namespace zerav::wire
