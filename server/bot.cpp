/*
 * Runs a client without a screen: it connects, logs in, joins, predicts its own movement as the
 * game client does and can play by itself. poll() delivers the hub's messages, whose handlers
 * store the latest rows, monsters and records; tick() then sends input, steps the local body and
 * pulls it towards the server's position. By hand the order is connect(), account(), join() with
 * the token of the reply, then tick() at every step. autoplay() does the account, the join and the
 * tick itself, so its caller only connects and polls.
 */
#include "server/bot.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/log.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/rules.hpp"
#include "shared/secure_link.hpp"

namespace zerav::server {

namespace {

constexpr int RETRY_MAX = 5;
constexpr double RETRY_SECONDS = 2.0;
// The client's reconciliation: snap beyond 5 m; at rest ease in from 0.15 m at 6 per second;
// moving, from 0.8 m on the ground or 1.8 m in the air at 3 per second.
constexpr double SNAP = 5.0;
constexpr double REST_ERROR = 0.15;
constexpr double MOVE_ERROR = 0.8;
constexpr double AIR_ERROR = 1.8;
// Autoplay: how near a bot stands to strike, and how often it talks.
constexpr double STRIKE_AT = 2.0;
constexpr double CHAT_EVERY = 15.0;
// An errand lasts this long, up to twice as long.
constexpr double ERRAND_SECONDS = 20.0;
// The valley boss's monster id.
constexpr int64_t FIELD_BOSS = 34;

// Two digits for each byte, with a leading zero where needed, so 4 bytes always give 8 characters.
std::string hex_of(RandomSource& rng, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += fmt::format("{:02x}", rng.next_u32() & 0xff);
  return out;
}

}  // namespace

Bot::Bot(BotOptions options, const GameWorld& world)
    : options_(std::move(options)), world_(world), rng_(options_.seed) {
  state_ = Movement::new_state();
  hub_.account_received.connect([this](const Dict& d) {
    note_call("s_account");
    on_account_reply(d);
  });
  hub_.welcomed.connect([this](int64_t peer) {
    note_call("s_welcome");
    // Every lookup of the bot's own row goes by this id; autoplay() also reads 0 as not yet
    // welcomed.
    my_id_ = static_cast<int>(peer);
    stage_ = BotStage::JOINED;
    ++joins_;
  });
  hub_.profiles_received.connect([this](const List& list) {
    note_call("s_profiles");
    for (const Value& v : list) {
      if (!v.is_dict()) continue;
      profiles_[v.dict().get_int("id", -1)] = v.dict();
    }
  });
  hub_.snapshot_received.connect([this](const Bytes& players, const List&) {
    note_call("s_snapshot");
    on_snapshot(players);
  });
  hub_.self_received.connect([this](const Dict& d) {
    note_call("s_self");
    self_ = d;
    has_self_ = true;
  });
  hub_.monsters_received.connect([this](const FloatArray& packed) {
    note_call("s_monsters");
    monsters_ = MonsterNet::read_rows(packed);
  });
  hub_.gear_received.connect([this](const Dict& d) {
    note_call("s_gear");
    gear_ = d;
  });
  hub_.story_received.connect([this](const Dict& d) {
    note_call("s_story");
    story_ = d;
  });
  hub_.effects_received.connect([this](const List& l) {
    note_call("s_effects");
    effects_ = l;
  });
  hub_.daily_received.connect([this](const Dict&) { note_call("s_daily"); });
  hub_.report_received.connect([this](const Dict& d) { events_.push_back({"s_report", d}); });
  hub_.event_received.connect([this](const std::string& kind, const Dict& d) {
    note_call("s_event");
    // A long run keeps only the recent events.
    if (events_.size() >= 4096) events_.erase(events_.begin(), events_.begin() + 2048);
    events_.push_back({kind, d});
  });
}

// The hub lets go of the host before it is closed.
Bot::~Bot() {
  hub_.set_peer(nullptr);
  if (host_) host_->close();
}

// Keeps each message name once, in the order of first arrival.
void Bot::note_call(const std::string& name) {
  if (std::find(call_order_.begin(), call_order_.end(), name) == call_order_.end())
    call_order_.push_back(name);
}

bool Bot::connect() {
  host_ = std::make_shared<wire::Host>(Net::registry());
  if (wire::HostError e = host_->create_client(options_.host, options_.port);
      e != wire::HostError::NONE) {
    error_ = wire::host_error_name(e);
    stage_ = BotStage::FAILED;
    return false;
  }
  // The name to secure the link for can differ from the address dialled, as when connecting by a
  // bare IP.
  const std::string name = options_.tls_name.empty() ? options_.host : options_.tls_name;
  if (wire::HostError e =
          SecureLink::secure_client(*host_, name, options_.insecure, options_.ca_pem);
      e != wire::HostError::NONE) {
    error_ = wire::host_error_name(e);
    stage_ = BotStage::FAILED;
    return false;
  }
  host_->faults().seed(options_.seed);
  host_->faults().set(options_.faults);
  host_->events.connected = [this](int) { stage_ = BotStage::CONNECTED; };
  host_->events.connection_failed = [this](wire::DisconnectReason r) {
    error_ = wire::disconnect_reason_name(r);
    stage_ = BotStage::FAILED;
  };
  host_->events.disconnected = [this](int, wire::DisconnectReason r) {
    error_ = wire::disconnect_reason_name(r);
    stage_ = BotStage::GONE;
    ++disconnects_;
  };
  hub_.set_peer(host_);
  stage_ = BotStage::CONNECTING;
  return true;
}

void Bot::disconnect() {
  if (host_ && host_->status() == wire::PeerStatus::CONNECTED) {
    // The stage turns to GONE in the disconnected handler, which runs during these polls. The wait
    // ends there, or after 20 polls of 5 ms, about 100 ms.
    host_->disconnect(wire::SERVER_PEER);
    // Let the close reach the server before the host goes.
    for (int i = 0; i < 20 && stage_ != BotStage::GONE; ++i) hub_.poll(5);
  }
  hub_.set_peer(nullptr);
  if (host_) host_->close();
  host_.reset();
  // The disconnected handler may have counted this one already; the test keeps it from counting
  // twice.
  if (stage_ != BotStage::GONE) ++disconnects_;
  stage_ = BotStage::GONE;
}

void Bot::poll(int timeout_ms) {
  hub_.poll(timeout_ms);
}

uint64_t Bot::bytes_in() const {
  return host_ ? host_->stats().bytes_in : 0;
}

void Bot::account(std::string_view op, std::string_view user, std::string_view password) {
  // Kept so that tick() can send the same request again when the server answers with `retry`.
  pending_ = Dict{
      {"op", std::string(op)}, {"user", std::string(user)}, {"password", std::string(password)}};
  retries_ = 0;
  retry_in_ = -1.0;
  account_.clear();
  hub_.c_account(op, user, password, "");
}

void Bot::on_account_reply(const Dict& reply) {
  ++account_replies_;
  // Up to five retries wait two seconds each; a sixth `retry` reply is taken as the final answer.
  // account_ is filled only by a final answer, so it stays empty while a retry is pending.
  if (reply.get_bool("retry") && !pending_.empty() && retries_ < RETRY_MAX) {
    ++retries_;
    retry_in_ = RETRY_SECONDS;
    return;
  }
  pending_.clear();
  account_ = reply;
}

void Bot::join(std::string_view token) {
  hub_.c_join(options_.name, token, options_.hero, "", "");
}

void Bot::action(std::string_view word) {
  // There is no body until the first own row arrives after the welcome, and actions before that
  // are dropped.
  if (!body_) return;
  // The client applies these to its own prediction before it sends them.
  if (word == "jump") Movement::jump(*body_, state_);
  if (word == "fly") Movement::toggle_flight(*body_, state_);
  if (word == "dash") Movement::dash(state_);
  if (Combat::skill(word)) Movement::root(state_, word);
  hub_.c_action(word);
}

void Bot::world(std::string_view op, std::string_view value) {
  hub_.c_world(op, value);
}

void Bot::story(std::string_view op, std::string_view value) {
  hub_.c_story(op, value);
}

void Bot::chat(std::string_view text) {
  hub_.c_chat(text);
}

void Bot::target(const glm::vec3& point) {
  // Set in the local state too, so prediction heads for the same point and reconcile() counts the
  // bot as moving.
  state_.target = glm::dvec3(point);
  hub_.c_target(point);
}

std::optional<PlayerNet::Row> Bot::me() const {
  for (const PlayerNet::Row& r : rows_)
    if (r.id == my_id_) return r;
  return std::nullopt;
}

void Bot::on_snapshot(const Bytes& players) {
  rows_ = PlayerNet::read_rows(players);
  // The rows are kept even before joining, but the own position and body wait for the welcome.
  if (stage_ != BotStage::JOINED) return;
  std::optional<PlayerNet::Row> mine = me();
  if (!mine) return;
  // Remembers that an own row came before the profile that describes it.
  if (!profiles_.contains(my_id_)) row_before_profile_ = true;
  server_pos_ = mine->pos;
  // Created once, at the server's position, so prediction starts without an error to correct.
  if (!body_) {
    body_ = std::make_unique<physics::CharacterBody>(world_.collision());
    Movement::setup_body(*body_);
    body_->position = glm::dvec3(mine->pos);
  }
}

void Bot::reconcile(glm::vec2 move, double dt) {
  if (!server_pos_ || !body_) return;
  const glm::dvec3 server(*server_pos_);
  const glm::dvec3 local = body_->position;
  // Another domain means a teleport, so the body jumps there whatever the distance and loses its
  // speed.
  if (Domains::index_of(*server_pos_) != Domains::index_of(glm::vec3(local))) {
    body_->position = server;
    body_->velocity = glm::dvec3(0.0);
    return;
  }
  const double error = glm::length(server - local);
  if (error > SNAP) {
    body_->position = server;
    return;
  }
  // Standing still in the air falls to the second branch and gets the air tolerance. An error of 1
  // m while moving is eased on the ground, being over 0.8, but left alone in the air, being under
  // 1.8.
  const bool moving = glm::length(move) > 0.0f || state_.target.has_value();
  const bool floor = body_->is_on_floor();
  double rate = 0.0;
  if (!moving && floor) {
    if (error > REST_ERROR) rate = 6.0;
  } else if (error > (floor ? MOVE_ERROR : AIR_ERROR)) {
    rate = 3.0;
  }
  // The exponential makes the correction independent of the step length. At rate 6 and a step of
  // 1/60 s it closes 1 - exp(-0.1), about 9.5% of the gap.
  if (rate > 0.0) body_->position += (server - local) * (1.0 - std::exp(-rate * dt));
}

void Bot::tick(double dt) {
  // Counted down before the stage test, because account requests are made before joining. A value
  // of zero or less means no retry is waiting.
  if (retry_in_ > 0.0) {
    retry_in_ -= dt;
    if (retry_in_ <= 0.0 && !pending_.empty() && host_ &&
        host_->status() == wire::PeerStatus::CONNECTED)
      hub_.c_account(pending_.get_text("op"), pending_.get_text("user"),
                     pending_.get_text("password"), "");
  }
  if (stage_ != BotStage::JOINED) return;
  joined_seconds_ += dt;
  rtt_wait_ -= dt;
  // Samples the round trip once a second.
  if (rtt_wait_ <= 0.0) {
    rtt_wait_ = 1.0;
    if (auto s = host_ ? host_->peer_stats(wire::SERVER_PEER) : std::nullopt)
      rtt_ms_.push_back(static_cast<double>(s->rtt_ms));
  }
  std::optional<PlayerNet::Row> mine = me();
  // A dead bot sends no input and is not stepped.
  if (!body_ || (mine && mine->dead)) return;
  hub_.c_input(move_, false);
  // Taken from the last self record before the step, so prediction moves at the server's speed and
  // stays put while held.
  state_.speed_mult = self_.get_float("speed_mult", 1.0);
  state_.held = self_.get_bool("held", false);
  Movement::step(*body_, state_, glm::dvec2(move_), dt, false);
  // After the step, so that the server's position is compared with the newest prediction.
  reconcile(move_, dt);
}

// --- Autoplay --------------------------------------------------------------------------------

void Bot::autoplay(double dt) {
  play_time_ += dt;
  // True only once: account() fills pending_, and the final reply fills account_.
  if (stage_ == BotStage::CONNECTED && pending_.empty() && account_.empty()) {
    user_ = "bot" + hex_of(rng_, 4);
    password_ = hex_of(rng_, 16);
    account("register", user_, password_);
  }
  if (stage_ == BotStage::CONNECTED && account_.get_bool("ok") && my_id_ == 0 &&
      play_time_ >= 0.0) {
    join(account_.get_text("token"));
    // Asked once; the welcome turns the stage to JOINED.
    account_.set("ok", false);
    // A hunting ground of its own: the home of a monster of the valley, drawn at random, so that
    // a crowd of bots spreads over the camps and spots as players do.
    std::vector<glm::vec3> homes;
    for (const Spawn& s : world_.spawns())
      if (Domains::index_of(s.home) == 0 && !s.passive && s.level <= 20) homes.push_back(s.home);
    // With no fitting monster home, the camp of the first vein serves.
    camp_ = homes.empty() ? Combat::camp_center(Rules::VEINS[0])
                          : homes[rng_.next_u32() % homes.size()];
  }
  // Before tick(), which sends and predicts the move_ chosen here.
  if (stage_ == BotStage::JOINED) hunt(dt);
  tick(dt);
}

void Bot::hunt(double dt) {
  std::optional<PlayerNet::Row> mine = me();
  if (!mine || !body_) return;
  if (mine->dead) {
    move_ = glm::vec2(0.0f);
    dead_for_ += dt;
    // The counter restarts after each request, so a bot still dead asks again about every two
    // seconds.
    if (dead_for_ > 2.0) {
      action("revive_city");
      dead_for_ = 0.0;
    }
    return;
  }
  dead_for_ = 0.0;
  errand_left_ -= dt;
  if (errand_left_ <= 0.0) choose_errand();
  const glm::vec3 here(body_->position);
  if (errand_ == Errand::MINE) {
    // Beside the nearest vein of the valley, on the side of the refuge.
    const glm::vec3* vein = nullptr;
    for (const glm::vec3& v : Rules::VEINS)
      if (!vein || Rules::flat_distance(v, here) < Rules::flat_distance(*vein, here)) vein = &v;
    // Steps from the vein towards the world's origin and stops 0.8 m inside the mining range. With
    // the 0.4 m tolerance of go_to() the bot still ends up within reach.
    const glm::vec3 stand = *vein - glm::normalize(*vein) * float(Rules::MINE_RANGE - 0.8);
    if (go_to(stand, 0.4) && play_time_ >= next_ask_) {
      action("mine");
      // Leaves the mining time and half a second more before asking again.
      next_ask_ = play_time_ + Rules::MINE_TIME + 0.5;
    }
  } else if (errand_ == Errand::TRAVEL) {
    // Stands still for the whole errand and asks for the teleport every 8 seconds.
    move_ = glm::vec2(0.0f);
    if (play_time_ >= next_ask_) {
      world("teleport", "stone_0");
      next_ask_ = play_time_ + 8.0;
    }
  } else {
    const MonsterNet::Row* prey = nullptr;
    // Also the search radius: monsters 30 m away or more are ignored, except the boss on its own
    // errand, which is sought at any distance.
    double best = 30.0;
    for (const MonsterNet::Row& m : monsters_) {
      if (m.dead || m.returning) continue;
      const bool boss = m.id == FIELD_BOSS;
      if (errand_ == Errand::BOSS && !boss) continue;
      const double d = Rules::flat_distance(m.pos, here);
      if (d < best || (boss && errand_ == Errand::BOSS)) {
        best = d;
        prey = &m;
      }
    }
    // With the boss dead, returning or out of the rows, the next call chooses another errand; for
    // this one the bot heads for its camp.
    if (errand_ == Errand::BOSS && !prey) errand_left_ = 0.0;
    const glm::vec3 goal = prey ? prey->pos : camp_;
    const glm::vec2 to(goal.x - here.x, goal.z - here.z);
    const float dist = glm::length(to);
    // Stopping at 2 m also keeps the division away from a zero length.
    move_ = dist > STRIKE_AT ? to / dist : glm::vec2(0.0f);
    // Strikes from up to 2.5 m, a little beyond where it stops, so prey that shifts slightly is
    // still hit at.
    if (prey && best <= STRIKE_AT + 0.5 && play_time_ >= next_strike_) {
      action("attack");
      next_strike_ = play_time_ + 0.65;
    }
  }
  if (play_time_ >= next_chat_) {
    next_chat_ = play_time_ + CHAT_EVERY + rng_.unit() * 5.0;
    chat(fmt::format("{} caza cerca de la veta", options_.name));
  }
}

void Bot::choose_errand() {
  errand_left_ = ERRAND_SECONDS + rng_.unit() * ERRAND_SECONDS;
  // Half a second passes before the first mining or teleport request of the new errand.
  next_ask_ = play_time_ + 0.5;
  bool boss_out = false;
  for (const MonsterNet::Row& m : monsters_) boss_out = boss_out || (m.id == FIELD_BOSS && !m.dead);
  const double roll = rng_.unit();
  // With the boss out, a roll of 0.3 goes for it, 0.52 hunts, 0.7 mines and 0.9 travels. Without
  // it, everything below 0.55 hunts.
  errand_ = boss_out && roll < 0.5 ? Errand::BOSS
            : roll < 0.55          ? Errand::HUNT
            : roll < 0.8           ? Errand::MINE
                                   : Errand::TRAVEL;
}

// Only sets the direction, on the flat; tick() does the walking, so this is called at every step
// until it returns true.
bool Bot::go_to(const glm::vec3& at, double reach) {
  const glm::vec3 here(body_->position);
  const glm::vec2 to(at.x - here.x, at.z - here.z);
  const float dist = glm::length(to);
  if (dist <= reach) {
    move_ = glm::vec2(0.0f);
    return true;
  }
  move_ = to / dist;
  return false;
}

}  // namespace zerav::server
