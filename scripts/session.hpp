// The session (scripts/main, connection section): the connection to the game server with its
// DTLS set-up and trust, the remote calls' way out, who we are (identity token, player name,
// own peer id) and the round-trip display's pacing. The main scene controller owns it and
// answers its notices; everything else reads it as a `SessionState`.
#pragma once

#include "engine/net/host.hpp"
#include "scripts/game_state.hpp"
#include "scripts/server_link.hpp"
#include "scripts/user_args.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zerav {

namespace Net {
class Hub;
}

class Session final : public SessionState {
 public:
  static constexpr double PING_SECONDS = 1.0;
  // The file (PEM) named here is trusted as a certificate authority, besides the system's: a
  // private server's own authority, or the certificate `make play` made for its local server.
  static constexpr std::string_view TRUST_ENV = "ZERAV_TLS_CA";

  explicit Session(const UserArgs::Args& args);
  ~Session() override;

  bool joined() const override { return joined_; }
  int64_t my_id() const override { return my_id_; }
  const std::string& player_name() const override { return player_name_; }
  void set_player_name(std::string name) { player_name_ = std::move(name); }

  void attach(Net::Hub* hub);
  // Opens a secured client peer to `host` (the `port` argument when it names none) as
  // `player_name`, replacing any peer; false when the address or the DTLS set-up is unusable.
  bool open(const std::string& host, const std::string& player_name);
  // Closes and forgets the peer; its events no longer arrive.
  void drop();
  void welcome(int64_t peer);
  void leave() { joined_ = false; }

  // Notices of the current peer (a replaced peer's never arrive).
  std::function<void()> on_connected;
  std::function<void()> on_failed;
  std::function<void()> on_closed;

  // The round trip to show now, in whole milliseconds: once a second while joined and
  // connected, nothing otherwise.
  std::optional<int> ping(double delta);

  // The identity token (`token` argument or the installation's file).
  std::string identity() const;
  // The server link's "address:port" ("" without one), and whether it is connected.
  std::string remote_address() const;
  bool link_up() const;

  // Where the remote calls go (the hub's peer unless a test gives its own).
  void set_link(ServerLink* link) { link_ = link ? link : &hub_link_; }
  ServerLink& link() const { return *link_; }
  wire::Host* peer() const { return peer_.get(); }

 private:
  const UserArgs::Args& args_;
  Net::Hub* hub_ = nullptr;
  mutable HubLink hub_link_;
  ServerLink* link_ = &hub_link_;
  std::shared_ptr<wire::Host> peer_;
  std::string trust_pem_;
  std::string player_name_ = "Discípulo";
  bool joined_ = false;
  int64_t my_id_ = 0;
  double ping_wait_ = 0.0;
};

}  // namespace zerav
