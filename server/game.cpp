/*
 * Runs the server from opening the store to closing it, stepping the game at a fixed rate.
 * start_offline prepares everything but the network, start adds the host on top, and poll, or run
 * around it, drives the server until shutdown. Client messages are taken in during the hub's poll
 * and reach handlers or the router; due ticks run afterwards in the same call, so the two do not
 * interleave. On every third tick each player is sent a view of the world, and outgoing calls go
 * through send, which chooses between a sink and the host.
 */
#include "server/game.hpp"

// Sections: life and loop, world state, sending.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/domains.hpp"
#include "shared/monster_net.hpp"
#include "shared/player_net.hpp"
#include "shared/secure_link.hpp"

namespace zerav::server {

namespace {

// Each simulation step has this one length, so timers and speeds do not depend on how late poll is
// called.
constexpr double TICK = SceneTree::FIXED_DELTA;
// Snapshots every third tick (20 per second); monster rows every sixth, and only when changed.
constexpr uint64_t SNAPSHOT_EVERY = 3;
// Must stay a multiple of SNAPSHOT_EVERY, because it is tested inside send_world_state, which runs
// on snapshot ticks only. With 3 and 5, monsters would go out every fifteenth tick.
constexpr uint64_t MONSTERS_EVERY = 6;
// Seconds after which a self record goes out even when nothing in it changed.
constexpr double SELF_KEEPALIVE = 2.0;
// Extra hosts beyond the players, so that a full server can still answer logins with a notice.
constexpr size_t SPARE_PEERS = 8;

// The running clocks of a self record, which the client counts down (or up) by itself.
void drop_clocks(Dict& self) {
  // A self-running value missing from this list would make each comparison with last_self fail and
  // send the record on every snapshot.
  for (std::string_view k : {"cooldowns", "clock", "travel_cd", "tp_since"}) self.erase(k);
}

}  // namespace

// An empty variable counts as unset. Without HOME the path becomes relative to the working
// directory.
std::filesystem::path default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "zerav-server";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "zerav-server";
}

// --- Life and loop ---------------------------------------------------------------------------

GameServer::GameServer(ServerConfig config) : config_(std::move(config)), rng_(config_.seed) {}

GameServer::~GameServer() {
  // Does nothing if the server was already shut down or never started.
  shutdown();
}

// Returns an empty text on success, otherwise the store's error. started_ is set near the end, so
// after a failed open both poll and shutdown return at once.
std::string GameServer::start_offline(Sink sink) {
  sink_ = std::move(sink);
  if (config_.data_dir.empty()) config_.data_dir = default_data_dir();
  if (std::string e = store_.open(config_.data_dir / STORE_FILE); !e.empty()) return e;
  accounts_ = std::make_unique<Accounts>(
      store_, config_.accounts,
      [this](int peer, const Dict& reply) { send(peer, "s_account", List{Value(reply)}); });
  world_ = GameWorld::build();
  monsters_.clear();
  for (const Spawn& s : world_->spawns()) monsters_.push_back(spawn_monster(s));
  veins_.assign(Rules::VEINS.size(), Rules::VEIN_CHARGES);
  hub_ = std::make_unique<Net::Hub>();
  // A fresh router keeps a repeated start from registering the same handlers twice. The hub must
  // exist before wire connects to its signals.
  router_ = Router();
  add_actions();
  add_families(*this, router_);
  wire();
  started_ = true;
  // The first tick is due now, so the time spent building the world is not made up with extra
  // ticks.
  next_tick_ms_ = static_cast<double>(clock::ticks_ms());
  return "";
}

std::string GameServer::start(const wire::TlsServerOptions& tls) {
  if (std::string e = start_offline(nullptr); !e.empty()) return e;
  host_ = std::make_shared<wire::Host>(Net::registry());
  wire::ServerSettings settings;
  settings.bind_address = config_.bind_address;
  settings.port = config_.port;
  settings.max_peers = config_.max_players + SPARE_PEERS;
  if (wire::HostError e = host_->create_server(settings); e != wire::HostError::NONE)
    return "No se pudo abrir el puerto " + std::to_string(config_.port) + ": " +
           wire::host_error_name(e);
  if (wire::HostError e = SecureLink::secure_server(*host_, tls); e != wire::HostError::NONE)
    return std::string("No se pudo asegurar el enlace: ") + wire::host_error_name(e);
  host_->events.connected = [this](int peer) { on_connected(peer); };
  host_->events.disconnected = [this](int peer, wire::DisconnectReason why) {
    log::info("desconexión del jugador {}: {}", peer, wire::disconnect_reason_name(why));
    on_disconnected(peer);
  };
  // The hub receives the host last, once the port is open, the link set up and the callbacks in
  // place, so polling cannot deliver an event before its handler exists.
  hub_->set_peer(host_);
  return "";
}

// Messages of different shapes are flattened into a call, an op and a value for route: a chat line
// has an empty op, an action an empty value, and an item's uid travels as decimal text.
void GameServer::wire() {
  Net::Hub& h = *hub_;
  h.account_requested.connect([this](int peer, const std::string& op, const std::string& user,
                                     const std::string& pw,
                                     const std::string&) { on_account(peer, op, user, pw); });
  h.join_requested.connect(
      [this](int peer, const std::string& name, const std::string& token, const std::string& hero,
             const std::string& skin,
             const std::string& look) { on_join(peer, name, token, hero, skin, look); });
  h.input_received.connect([this](int peer, glm::vec2 m, bool held) { on_input(peer, m, held); });
  h.target_received.connect([this](int peer, glm::vec3 p) { on_target(peer, p); });
  h.action_received.connect(
      [this](int peer, const std::string& a) { route(peer, "c_action", a, ""); });
  h.chat_requested.connect(
      [this](int peer, const std::string& t) { route(peer, "c_chat", "", t); });
  h.item_requested.connect([this](int peer, const std::string& op, int64_t uid) {
    route(peer, "c_item", op, std::to_string(uid));
  });
  h.report_requested.connect([this](int peer, const std::string& c, const std::string& t,
                                    const Dict& ctx) { route(peer, "c_report", c, t, &ctx); });
  // The inner lambda keeps only a view of the call name. That holds because string literals are
  // passed, which live as long as the program; a temporary string would leave it dangling.
  auto two = [this](std::string_view call) {
    return [this, call](int peer, const std::string& op, const std::string& v) {
      route(peer, call, op, v);
    };
  };
  h.world_requested.connect(two("c_world"));
  h.story_requested.connect(two("c_story"));
  h.rune_requested.connect(two("c_rune"));
  h.party_requested.connect(two("c_party"));
  h.clan_requested.connect(two("c_clan"));
  h.daily_requested.connect(
      [this](int peer, const std::string& id) { route(peer, "c_claim", id, ""); });
}

void GameServer::route(int peer, std::string_view call, std::string_view op, std::string_view value,
                       const Dict* context) {
  Player* p = joined(peer);
  // A peer without a player is ignored silently; a joined one whose request no handler takes gets
  // a notice.
  if (!p) return;
  if (!router_.dispatch(Request{*p, call, op, value, context})) notice(peer, Notice::NOT_YET);
}

void GameServer::not_yet(int peer) {
  if (joined(peer)) notice(peer, Notice::NOT_YET);
}

std::string GameServer::today() const {
  const auto t = static_cast<time_t>(clock::unix_time());
  std::tm utc{};
  // The date is in UTC, so the day turns at the same moment whatever the machine's time zone.
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  gmtime_r(&t, &utc);
  return fmt::format("{:04d}-{:02d}-{:02d}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

void GameServer::deed(Player& p, std::string_view type, std::string_view target, int64_t amount) {
  for (const auto& f : router_.families()) f->deed(p, type, target, amount);
}

int64_t GameServer::quest_step(const Player& p) const {
  return p.story.get_dict("quest").get_int("step", 0);
}

uint16_t GameServer::port() const {
  // 0 means that no host is open, as after start_offline.
  return host_ ? host_->port() : 0;
}

void GameServer::poll(int timeout_ms) {
  if (!started_) return;
  const double tick_ms = TICK * 1000.0;
  double now = static_cast<double>(clock::ticks_ms());
  // Waits no longer than the next tick allows: with a timeout of 5 ms, 9 ms to go waits 5, 2 ms to
  // go waits 2, and a late tick waits 0.
  const int wait = static_cast<int>(std::clamp(next_tick_ms_ - now, 0.0, double(timeout_ms)));
  if (hub_) hub_->poll(wait);
  accounts_->poll(clock::ticks_ms());
  // Read again because the network poll may have slept.
  now = static_cast<double>(clock::ticks_ms());
  int ran = 0;
  while (now >= next_tick_ms_) {
    tick();
    // Moves on from when the tick was due, not from now, so small delays are caught up and the
    // average rate holds.
    next_tick_ms_ += tick_ms;
    // After a long stall the lost ticks are dropped rather than run in a burst.
    if (++ran >= SceneTree::DEFAULT_MAX_TICKS_PER_FRAME) {
      next_tick_ms_ = now + tick_ms;
      break;
    }
  }
}

void GameServer::run(const std::atomic<bool>& stop) {
  while (!stop.load()) poll(5);
  // Runs on this thread after the last poll has returned, so no tick is under way.
  shutdown();
}

void GameServer::shutdown() {
  if (!started_) return;
  // The order matters: players are saved while the store is open, the hub lets go of the host
  // before it closes, and accounts_, built on store_, goes before the store is closed.
  for (auto& [peer, p] : players_) save(*p);
  players_.clear();
  if (host_) {
    hub_->set_peer(nullptr);
    host_->close();
  }
  host_.reset();
  accounts_.reset();
  store_.close();
  started_ = false;
}

// Players move first, so monsters judge this tick's positions. The families follow both, and a
// snapshot shows the finished tick.
void GameServer::tick() {
  ++ticks_;
  time_ += TICK;
  step_players(TICK);
  step_monsters(TICK);
  for (const auto& f : router_.families()) f->tick(TICK);
  if (ticks_ % SNAPSHOT_EVERY == 0) send_world_state();
}

// --- World state -----------------------------------------------------------------------------

void GameServer::send_world_state() {
  List veins;
  for (int charges : veins_) veins.push_back(Value(charges));
  std::vector<PlayerNet::Candidate> candidates;
  std::unordered_map<int64_t, PlayerNet::Row> rows;
  candidates.reserve(players_.size());
  // Each player's row is built once here; the sending loop below only picks from them.
  for (auto& [peer, p] : players_) {
    candidates.push_back({peer, p->pos(), false});
    PlayerNet::Row r;
    r.id = peer;
    r.pos = p->pos();
    r.yaw = static_cast<float>(p->move.yaw);
    r.hp = static_cast<float>(std::max(0.0, p->hp));
    r.max_hp = static_cast<float>(p->max_hp());
    r.down_left = static_cast<float>(p->down_left);
    r.dead = p->dead;
    r.flying = p->move.flying;
    for (const auto& f : router_.families()) r.channel = std::max(r.channel, f->channel(*p));
    rows[peer] = r;
  }
  const bool monsters_now = ticks_ % MONSTERS_EVERY == 0;
  MonsterNet::Grid grid;
  if (monsters_now) {
    std::vector<MonsterNet::Entry> entries;
    entries.reserve(monsters_.size());
    for (const Monster& m : monsters_)
      entries.push_back({m.spawn->id, m.pos, m.yaw, static_cast<float>(std::max(0.0, m.hp)), m.dead,
                         m.mode == MonsterMode::RETURN, false});
    grid = MonsterNet::grid(entries);
  }
  for (auto& [peer, p] : players_) {
    const std::vector<int64_t> ids =
        PlayerNet::choose(peer, p->pos(), candidates, p->known_players);
    std::vector<PlayerNet::Row> chosen;
    chosen.reserve(ids.size());
    // Cleared only after choose has read the previous set, then refilled with exactly the ids sent
    // now.
    p->known_players.clear();
    for (int64_t id : ids) {
      chosen.push_back(rows[id]);
      p->known_players.insert(id);
    }
    send(peer, "s_snapshot", List{Value(PlayerNet::pack(chosen)), Value(veins)});
    // This runs once per snapshot, so the age grows by three ticks at a time, 0.05 s.
    p->self_age += TICK * SNAPSHOT_EVERY;
    Dict self = self_of(*p);
    // The client counts cooldowns and the clock down by itself from the record's arrival, so
    // their running down alone is no change; a record still goes out now and then, since one
    // may be lost on the way.
    drop_clocks(self);
    send_effects(*p);
    // Both sides of the comparison lack their clocks: self lost them just above, last_self in
    // send_self.
    if (p->self_due || p->self_age >= SELF_KEEPALIVE || !(self == p->last_self)) send_self(*p);
    if (monsters_now) {
      const std::vector<MonsterNet::Entry> near = MonsterNet::near(grid, p->pos());
      FloatArray packed = MonsterNet::pack(near, p->pos(), p->known_monsters);
      // Idle monsters do not move: an unchanged set is not sent again.
      if (!p->monsters_sent || !(packed == p->last_monsters)) {
        send(peer, "s_monsters", List{Value(packed)});
        // Updated only when the rows go out, so it matches the set last sent, which the next pack
        // is given.
        p->known_monsters = MonsterNet::ids(packed);
        p->last_monsters = std::move(packed);
        p->monsters_sent = true;
      }
    }
  }
}

// --- Sending ---------------------------------------------------------------------------------

void GameServer::send_self(Player& p) {
  Dict self = self_of(p);
  send(p.peer, "s_self", List{Value(self)});
  // The record is sent with its clocks but remembered without them, to suit the comparison in
  // send_world_state.
  drop_clocks(self);
  p.last_self = std::move(self);
  p.self_due = false;
  p.self_age = 0.0;
}

bool GameServer::send(int peer, std::string_view call, const List& args) {
  // A sink takes every call and reports success. Without one, a player marked offline counts as
  // served, and otherwise the host's answer is returned, or false when there is no host.
  if (sink_) {
    sink_(peer, call, args);
    return true;
  }
  auto it = players_.find(peer);
  if (it != players_.end() && it->second->offline) return true;
  return host_ && host_->send(peer, call, args);
}

void GameServer::event(int peer, std::string_view kind, const Dict& data) {
  send(peer, "s_event", List{Value(std::string(kind)), Value(data)});
}

void GameServer::event_near(const glm::vec3& at, std::string_view kind, const Dict& data) {
  // Distance is measured flat, so height does not matter, and a player who caused the event is
  // told as well if in reach.
  for (auto& [peer, p] : players_)
    if (Rules::flat_distance(p->pos(), at) <= EVENT_REACH) event(peer, kind, data);
}

void GameServer::notice(int peer, std::string_view text) {
  event(peer, "notice", Dict{{"text", std::string(text)}});
}

}  // namespace zerav::server
