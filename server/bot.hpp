// A headless bot client of the game server: it connects over the secured link, registers or
// logs in (retrying when told to), joins, predicts its own movement with the shared step and
// reconciles it with the server's rows as the client does, and can play on its own: walk to a
// camp and strike the nearest monster, mine at a vein, fight the valley boss, travel to the
// refuge's stone, revive, chat. The tests and zerav-bots run this same code.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"
#include "engine/net/faults.hpp"
#include "engine/net/host.hpp"
#include "engine/physics/character_body.hpp"
#include "server/world.hpp"
#include "shared/monster_net.hpp"
#include "shared/movement.hpp"
#include "shared/net.hpp"
#include "shared/player_net.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zerav::server {

struct BotOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::string tls_name;  // the name the certificate is checked against ("" = host)
  std::string ca_pem;    // an extra trusted certificate (the server's own, in tests)
  bool insecure = false;
  std::string name = "Bot";
  std::string hero = "kaelen";
  wire::FaultSettings faults;
  uint64_t seed = 1;
};

enum class BotStage : uint8_t { IDLE, CONNECTING, CONNECTED, JOINED, FAILED, GONE };

struct BotEvent {
  std::string kind;
  Dict data;
};

class Bot {
 public:
  Bot(BotOptions options, const GameWorld& world);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Creates and secures the peer; false (with a reason in error()) when that fails.
  bool connect();
  void disconnect();
  void poll(int timeout_ms = 0);
  // One 60 Hz client tick while joined: sends c_input, runs the prediction, reconciles.
  void tick(double dt);

  // Requests.
  void account(std::string_view op, std::string_view user, std::string_view password);
  void join(std::string_view token);
  void set_move(glm::vec2 move) { move_ = move; }
  void action(std::string_view word);
  void chat(std::string_view text);
  void world(std::string_view op, std::string_view value);
  void story(std::string_view op, std::string_view value);
  void target(const glm::vec3& point);
  wire::Host* host() { return host_.get(); }
  Net::Hub& hub() { return hub_; }

  // Plays on its own: registers a throw-away account, joins, hunts, revives and chats.
  void autoplay(double dt);

  // What the bot holds.
  BotStage stage() const { return stage_; }
  const std::string& error() const { return error_; }
  int my_id() const { return my_id_; }
  const Dict& last_account() const { return account_; }
  int account_replies() const { return account_replies_; }
  const Dict& self() const { return self_; }
  bool has_self() const { return has_self_; }
  std::optional<PlayerNet::Row> me() const;
  const std::vector<PlayerNet::Row>& players() const { return rows_; }
  const std::vector<MonsterNet::Row>& monsters() const { return monsters_; }
  const std::vector<BotEvent>& events() const { return events_; }
  const PlayerNet::Profiles& profiles() const { return profiles_; }
  const Dict& gear() const { return gear_; }
  const Dict& story() const { return story_; }
  // The last status-effect list received, as sent.
  const List& effects() const { return effects_; }
  glm::dvec3 predicted() const { return body_ ? body_->position : glm::dvec3(0.0); }
  // The own row arrived in a snapshot before the own profile: the client could not show it.
  bool row_before_profile() const { return row_before_profile_; }
  // Calls received, by name, in order of arrival of their first use.
  const std::vector<std::string>& call_order() const { return call_order_; }

  // Figures for zerav-bots.
  int joins() const { return joins_; }
  int disconnects() const { return disconnects_; }
  const std::vector<double>& rtt_samples() const { return rtt_ms_; }
  uint64_t bytes_in() const;
  double joined_seconds() const { return joined_seconds_; }

 private:
  void on_account_reply(const Dict& reply);
  void on_snapshot(const Bytes& players);
  void reconcile(glm::vec2 move, double dt);
  void note_call(const std::string& name);
  void hunt(double dt);
  void choose_errand();
  // Walks toward a point until within `reach`; true once there.
  bool go_to(const glm::vec3& at, double reach);

  BotOptions options_;
  const GameWorld& world_;
  std::shared_ptr<wire::Host> host_;
  Net::Hub hub_;
  Pcg32 rng_;
  BotStage stage_ = BotStage::IDLE;
  std::string error_;
  int my_id_ = 0;
  Dict account_;
  int account_replies_ = 0;
  Dict pending_;  // the account request in flight, for retries
  int retries_ = 0;
  double retry_in_ = -1.0;
  Dict self_;
  bool has_self_ = false;
  Dict gear_;
  Dict story_;
  List effects_;
  PlayerNet::Profiles profiles_;
  std::vector<PlayerNet::Row> rows_;
  std::vector<MonsterNet::Row> monsters_;
  std::vector<BotEvent> events_;
  std::vector<std::string> call_order_;
  std::unique_ptr<physics::CharacterBody> body_;
  Movement::State state_;
  glm::vec2 move_{0.0f};
  std::optional<glm::vec3> server_pos_;
  bool row_before_profile_ = false;

  // Autoplay.
  std::string user_;
  std::string password_;
  double play_time_ = 0.0;
  double next_strike_ = 0.0;
  double next_chat_ = 0.0;
  double dead_for_ = 0.0;
  glm::vec3 camp_{0.0f};
  // What the bot is about for a while: hunting, mining at a vein, fighting the valley boss when
  // it is out, or travelling to the refuge's stone.
  enum class Errand : uint8_t { HUNT, MINE, BOSS, TRAVEL };
  Errand errand_ = Errand::HUNT;
  double errand_left_ = 0.0;
  double next_ask_ = 0.0;

  int joins_ = 0;
  int disconnects_ = 0;
  std::vector<double> rtt_ms_;
  double rtt_wait_ = 1.0;
  double joined_seconds_ = 0.0;
};

}  // namespace zerav::server
