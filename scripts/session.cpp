/*
 * Keeps the client's connection to the game server and hands it to the hub. open() secures a new
 * peer, drops the old one, wires the new peer's events to the on_* callbacks and gives it to the
 * hub. attach() must come before open() for that last step, as it does not pass on a peer already
 * open. Being connected and being joined are separate states: welcome() and leave() set the
 * second, and ping() needs both.
 */
#include "scripts/session.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "scripts/identity.hpp"
#include "shared/net.hpp"
#include "shared/rules.hpp"
#include "shared/secure_link.hpp"

#include <cstdlib>

namespace zerav {

// args is kept by reference, so it must outlive the session. An unset or empty variable leaves
// trust_pem_ empty, and an unreadable file is only logged.
Session::Session(const UserArgs::Args& args) : args_(args) {
  if (const char* ca = std::getenv(std::string(TRUST_ENV).c_str()); ca && *ca) {
    if (auto pem = files::read_text(ca)) {
      trust_pem_ = *pem;
    } else {
      log::warn("no se pudo leer el certificado de confianza {}", ca);
    }
  }
}

Session::~Session() {
  // The hub may already be gone; the peer's events must not reach a dead session.
  if (peer_) peer_->events = {};
}

void Session::attach(Net::Hub* hub) {
  hub_ = hub;
  hub_link_.set_hub(hub);
}

bool Session::open(const std::string& host, const std::string& player_name) {
  player_name_ = Rules::sanitize_name(player_name);
  auto address = UserArgs::address(host, args_);
  auto peer = std::make_shared<wire::Host>(Net::registry());
  const bool insecure = UserArgs::has(args_, SecureLink::INSECURE_ARG);
  // The link is serviced on a thread of its own, so a long frame cannot let it time out.
  if (!address ||
      peer->create_client(address->host, address->port, {.own_thread = true}) !=
          wire::HostError::NONE ||
      SecureLink::secure_client(*peer, address->host, insecure, trust_pem_) !=
          wire::HostError::NONE) {
    return false;
  }
  // The old peer goes only now, so an open() that fails above leaves the current connection
  // running.
  drop();
  peer_ = peer;
  // Captured raw: a shared_ptr inside the peer's own events would make the peer own itself until
  // they are cleared.
  wire::Host* raw = peer.get();
  // Events of a replaced peer must not reach the controller.
  peer->events.connected = [this, raw](int) {
    if (peer_.get() == raw && on_connected) on_connected();
  };
  peer->events.connection_failed = [this, raw](wire::DisconnectReason why) {
    if (peer_.get() != raw) return;
    log::warn("no se pudo conectar con el servidor: {}{}{}", wire::disconnect_reason_name(why),
              raw->last_error().empty() ? "" : ": ", raw->last_error());
    if (on_failed) on_failed();
  };
  peer->events.disconnected = [this, raw](int, wire::DisconnectReason why) {
    if (peer_.get() != raw) return;
    log::warn("conexión con el servidor perdida: {}{}{}", wire::disconnect_reason_name(why),
              raw->last_error().empty() ? "" : ": ", raw->last_error());
    if (on_closed) on_closed();
  };
  if (hub_) hub_->set_peer(peer_);
  return true;
}

void Session::drop() {
  // Another peer set on the hub in the meantime stays there.
  if (hub_ && peer_ && hub_->peer() == peer_.get()) hub_->set_peer(nullptr);
  if (peer_) {
    // Cleared before close(), so that closing on purpose does not raise on_closed.
    peer_->events = {};
    peer_->close();
  }
  peer_.reset();
}

void Session::welcome(int64_t peer) {
  my_id_ = peer;
  joined_ = true;
}

std::optional<int> Session::ping(double delta) {
  // The wait keeps falling while not joined, so the first call after welcome() can answer at once.
  ping_wait_ -= delta;
  if (ping_wait_ > 0.0 || !joined_) return std::nullopt;
  // Restarted before the link check, so without a connection the next try is also a second away.
  ping_wait_ = PING_SECONDS;
  if (!peer_ || peer_->status(wire::SERVER_PEER) != wire::PeerStatus::CONNECTED)
    return std::nullopt;
  if (auto stats = peer_->peer_stats(wire::SERVER_PEER)) return int(stats->rtt_ms);
  return std::nullopt;
}

std::string Session::identity() const {
  return Identity::token(args_);
}

std::string Session::remote_address() const {
  if (!peer_) return {};
  const std::string addr = peer_->remote_address(wire::SERVER_PEER);
  if (addr.empty()) return {};
  return addr + ":" + std::to_string(peer_->remote_port(wire::SERVER_PEER));
}

bool Session::link_up() const {
  return peer_ && peer_->status(wire::SERVER_PEER) == wire::PeerStatus::CONNECTED;
}

}  // namespace zerav
