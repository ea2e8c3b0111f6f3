#include "server/game.hpp"

// Sections: players and records, life and loop, connection and accounts, join and leave,
// requests, game logic (players, monsters, strikes, kills, bites, death), world state, sending.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/character_body.hpp"
#include "shared/balance.hpp"
#include "shared/bite.hpp"
#include "shared/bug_report.hpp"
#include "shared/classes.hpp"
#include "shared/combat.hpp"
#include "shared/death_rules.hpp"
#include "shared/domains.hpp"
#include "shared/items.hpp"
#include "shared/looks.hpp"
#include "shared/monster_brain.hpp"
#include "shared/monster_crowd.hpp"
#include "shared/monster_net.hpp"
#include "shared/monster_steer.hpp"
#include "shared/movement.hpp"
#include "shared/player_net.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/secure_link.hpp"
#include "shared/skins.hpp"

namespace zerav::server {

namespace {

constexpr double TICK = SceneTree::FIXED_DELTA;
// Snapshots every third tick (20 per second); monster rows every sixth, and only when changed.
constexpr uint64_t SNAPSHOT_EVERY = 3;
constexpr uint64_t MONSTERS_EVERY = 6;
// Seconds after which a self record goes out even when nothing in it changed.
constexpr double SELF_KEEPALIVE = 2.0;
// Reach of strike, hit and bite events: whoever could see the monster rows of the place.
constexpr double EVENT_REACH = 61.0;
// A strike may come this early by the server's clock and still count: the client's estimate
// runs on the self record it last received.
constexpr double COOLDOWN_GRACE = 0.05;
// A body that falls this far below its domain has left the ground: it goes back to the refuge.
constexpr double FALL_LIMIT = -50.0;
// Extra hosts beyond the players, so that a full server can still answer logins with a notice.
constexpr size_t SPARE_PEERS = 8;

constexpr std::array<std::string_view, 2> POTION_KINDS = {"potion_hp", "potion_chi"};

Dict starting_wallet() {
  return Dict{{"gold", 0},  {"crystals", 0}, {"steel", 0}, {"stones", 0},
              {"cores", 0}, {"seals", 0},    {"wards", 0}};
}

Dict starting_supplies() {
  return Dict{{"potion_hp", Combat::POTION_STOCK}, {"potion_chi", Combat::POTION_STOCK}};
}

Dict starting_story() {
  return Dict{{"progress", Progression::new_state()}, {"quest", Dict{}}, {"cinematics", List{}}};
}

// A wallet read back from the store: whole non-negative counts of the known keys.
Dict clean_wallet(const Value& raw) {
  Dict out = starting_wallet();
  if (!raw.is_dict()) return out;
  for (auto& [key, value] : out) value = std::max<int64_t>(0, raw.dict().get_int(key, 0));
  return out;
}

Dict clean_supplies(const Value& raw) {
  Dict out = starting_supplies();
  if (!raw.is_dict()) return out;
  for (auto& [key, value] : out)
    value = std::clamp<int64_t>(raw.dict().get_int(key, Combat::POTION_STOCK), 0, 999);
  return out;
}

Dict clean_story(const Value& raw) {
  Dict out = starting_story();
  if (!raw.is_dict()) return out;
  const Dict& d = raw.dict();
  out.set("progress", Progression::sanitize(d.get("progress")));
  if (const Value* q = d.find("quest"); q && q->is_dict()) out.set("quest", *q);
  List seen;
  if (const Value* c = d.find("cinematics"); c && c->is_list())
    for (const Value& v : c->list())
      if (v.is_int() && v.as_int() >= 1 && v.as_int() <= 6 && seen.size() < 6) seen.push_back(v);
  out.set("cinematics", seen);
  return out;
}

double round_to(double v, double step) {
  return std::round(v / step) * step;
}

bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int64_t wallet_int(const Dict& w, std::string_view key) {
  return w.get_int(key, 0);
}

}  // namespace

// --- Players and records ---------------------------------------------------------------------

struct GameServer::Player {
  int peer = 0;
  bool offline = false;
  std::string account;
  std::string name;
  std::string hero;
  std::string skin;
  std::string look;
  std::unique_ptr<physics::CharacterBody> body;
  Movement::State move;
  glm::dvec2 input{0.0};
  bool held = false;
  int level = 1;
  int64_t xp = 0;
  double hp = 100.0;
  double chi = 100.0;
  Dict stats;  // combat stats at the level with the gear worn
  bool dead = false;
  double down_left = 0.0;
  std::unordered_map<std::string, double> cooldowns;
  Dict gear;
  Dict wallet;
  Dict story;
  Dict daily;
  Dict supplies;
  double chat_ready = 0.0;
  PlayerNet::IdSet known_players;
  MonsterNet::IdSet known_monsters;
  FloatArray last_monsters;
  bool monsters_sent = false;
  Dict last_self;         // the last self record sent, without its running clocks
  bool self_due = false;  // a cooldown was set: the record goes out whatever else changed
  double self_age = 0.0;  // seconds since the last self record

  glm::vec3 pos() const { return glm::vec3(body->position); }
  double max_hp() const { return std::max(1.0, stats.get_float("hp", Combat::max_hp(level))); }
  double max_chi() const { return std::max(1.0, stats.get_float("chi", Combat::max_chi(level))); }
  double cooldown(std::string_view kind) const {
    auto it = cooldowns.find(std::string(kind));
    return it == cooldowns.end() ? 0.0 : it->second;
  }
};

std::filesystem::path default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "zerav-server";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "zerav-server";
}

// --- Life and loop ---------------------------------------------------------------------------

GameServer::GameServer(ServerConfig config) : config_(std::move(config)), rng_(config_.seed) {}

GameServer::~GameServer() {
  shutdown();
}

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
  hub_ = std::make_unique<Net::Hub>();
  wire();
  started_ = true;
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
  hub_->set_peer(host_);
  return "";
}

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
  h.action_received.connect([this](int peer, const std::string& a) { on_action(peer, a); });
  h.chat_requested.connect([this](int peer, const std::string& t) { on_chat(peer, t); });
  h.item_requested.connect(
      [this](int peer, const std::string& op, int64_t uid) { on_item(peer, op, uid); });
  h.report_requested.connect([this](int peer, const std::string& c, const std::string& t,
                                    const Dict& ctx) { on_report(peer, c, t, ctx); });
  h.world_requested.connect(
      [this](int peer, const std::string& op, const std::string& v) { on_world(peer, op, v); });
  // Rules not built on this server yet: the player hears so instead of silence.
  auto later2 = [this](int peer, const std::string&, const std::string&) { not_yet(peer); };
  h.rune_requested.connect(later2);
  h.party_requested.connect(later2);
  h.clan_requested.connect(later2);
  h.story_requested.connect(later2);
  h.daily_requested.connect([this](int peer, const std::string&) { not_yet(peer); });
}

uint16_t GameServer::port() const {
  return host_ ? host_->port() : 0;
}

void GameServer::poll(int timeout_ms) {
  if (!started_) return;
  const double tick_ms = TICK * 1000.0;
  double now = static_cast<double>(clock::ticks_ms());
  const int wait = static_cast<int>(std::clamp(next_tick_ms_ - now, 0.0, double(timeout_ms)));
  if (hub_) hub_->poll(wait);
  accounts_->poll(clock::ticks_ms());
  now = static_cast<double>(clock::ticks_ms());
  int ran = 0;
  while (now >= next_tick_ms_) {
    tick();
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
  shutdown();
}

void GameServer::shutdown() {
  if (!started_) return;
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

void GameServer::tick() {
  ++ticks_;
  time_ += TICK;
  step_players(TICK);
  step_monsters(TICK);
  if (ticks_ % SNAPSHOT_EVERY == 0) send_world_state();
}

// --- Connection and accounts -----------------------------------------------------------------

void GameServer::on_connected(int peer) {
  connections_[peer] = {host_ ? host_->remote_address(peer) : std::string()};
}

void GameServer::on_disconnected(int peer) {
  leave(peer);
  connections_.erase(peer);
  accounts_->forget_peer(peer);
}

void GameServer::on_account(int peer, const std::string& op, const std::string& user,
                            const std::string& password) {
  auto it = connections_.find(peer);
  const std::string address = it == connections_.end() ? "" : it->second.address;
  accounts_->request(peer, address, op, user, password, clock::ticks_ms());
}

// --- Join and leave --------------------------------------------------------------------------

GameServer::Player* GameServer::joined(int peer) {
  auto it = players_.find(peer);
  return it == players_.end() ? nullptr : it->second.get();
}

void GameServer::on_join(int peer, const std::string& name, const std::string& token,
                         const std::string& hero, const std::string& skin,
                         const std::string& look) {
  if (joined(peer)) return;
  std::optional<Session> session = accounts_->redeem(token, clock::ticks_ms());
  if (!session) {
    log::warn("entrada rechazada: sesión inválida (jugador {})", peer);
    Dict reply{{"ok", false}, {"text", std::string(AccountText::EXPIRED)}, {"expired", true}};
    send(peer, "s_account", List{Value(reply)});
    return;
  }
  // The same account from a new connection takes over: the old one is saved and let go.
  for (auto& [other, p] : players_) {
    if (p->account != session->account) continue;
    notice(other, Notice::ELSEWHERE);
    const int old = other;
    leave(old);
    if (host_) host_->disconnect(old);
    break;
  }
  if (players_.size() >= config_.max_players) {
    notice(peer, Notice::FULL);
    return;
  }
  Player& p = enter(peer, *session, name, hero, skin, look);
  // The order the client needs: the welcome, the profiles before the first snapshot that holds
  // the player, then its private values and records.
  send(peer, "s_welcome", List{Value(int64_t{peer})});
  List all;
  for (auto& [id, other] : players_) all.push_back(profile_of(*other));
  send(peer, "s_profiles", List{Value(all)});
  send_profiles_of(p);
  send_self(p);
  send(peer, "s_gear", List{Value(p.gear)});
  send(peer, "s_story", List{Value(p.story)});
  send(peer, "s_daily", List{Value(p.daily)});
  send(peer, "s_effects", List{Value(List{})});
  log::info("entra {} ({}) como jugador {}", p.name, p.hero, peer);
}

GameServer::Player& GameServer::enter(int peer, const Session& session, std::string_view name,
                                      std::string_view hero, std::string_view skin,
                                      std::string_view look) {
  auto p = std::make_unique<Player>();
  p->peer = peer;
  p->account = session.account;
  p->name = Rules::sanitize_name(name);
  p->hero = Classes::sanitize(hero);
  p->skin = Skins::sanitize(skin);
  p->look = Looks::sanitize(Value(std::string(look)));
  std::optional<CharacterRow> row = store_.character(session.account);
  const bool fresh = !row;
  if (row) {
    p->level = std::clamp(row->level, 1, Combat::MAX_LEVEL);
    p->xp = std::max<int64_t>(0, row->xp);
  }
  const Dict& r = row ? row->records : Dict{};
  p->gear = r.has("gear") ? Items::sanitize(r.get("gear")) : Items::starting_gear();
  p->wallet = clean_wallet(r.get("wallet"));
  p->story = clean_story(r.get("story"));
  p->supplies = clean_supplies(r.get("supplies"));
  p->daily = r.get("daily").to_dict();
  p->body = std::make_unique<physics::CharacterBody>(world_->collision());
  Movement::setup_body(*p->body);
  p->move = Movement::new_state();
  // Joining players stand on a small ring around the refuge's centre, not on one another.
  const double a = (peer % 12) * (2.0 * M_PI / 12.0);
  const glm::vec3 c = world_->refuge_point(0);
  p->body->position = glm::dvec3(c.x + 3.0 * std::cos(a), c.y, c.z + 3.0 * std::sin(a));
  refresh_stats(*p);
  p->hp = p->max_hp();
  p->chi = p->max_chi();
  Player& ref = *p;
  players_[peer] = std::move(p);
  if (fresh) save(ref);
  return ref;
}

void GameServer::leave(int peer) {
  auto it = players_.find(peer);
  if (it == players_.end()) return;
  save(*it->second);
  log::info("sale {} (jugador {})", it->second->name, peer);
  players_.erase(it);
}

int GameServer::add_offline_player(std::string_view name, const glm::vec3& at) {
  const int peer = next_offline_peer_++;
  Player& p =
      enter(peer, {"bench_" + std::to_string(peer), std::string(name)}, name, "kaelen", "", "");
  p.offline = true;
  p.body->position = glm::dvec3(at);
  return peer;
}

void GameServer::set_input(int peer, glm::vec2 move) {
  on_input(peer, move, false);
}

bool GameServer::save(Player& p, bool full) {
  if (p.offline) return true;
  Dict records;
  records.set("wallet", p.wallet);
  if (full) {
    records.set("gear", p.gear);
    records.set("story", p.story);
    records.set("daily", p.daily);
    records.set("supplies", p.supplies);
  }
  if (store_.save_character(p.account, p.level, p.xp, records)) return true;
  log::error("no se pudo guardar a {}: {}", p.name, store_.last_error());
  notice(p.peer, Notice::SAVE_FAILED);
  return false;
}

void GameServer::refresh_stats(Player& p) {
  p.stats = PowerCalc::stats(p.hero, p.level, p.gear, p.story.get_dict("progress"));
}

Dict GameServer::profile_of(const Player& p) const {
  const Dict weapon = Items::worn(p.gear, "weapon");
  Dict record{{"name", p.name},
              {"hero", p.hero},
              {"skin", p.skin},
              {"look", p.look},
              {"level", p.level},
              {"hostile", false},
              {"posture", 0},
              {"wanted", false},
              {"clan", ""},
              {"clan_name", ""},
              {"title", ""},
              {"weapon", weapon.get_int("rarity", 0)},
              {"plus", weapon.get_int("plus", 0)},
              {"pet", ""},
              {"pet_level", 0},
              {"mount", ""}};
  Dict out = PlayerNet::profile(record);
  out.set("id", int64_t{p.peer});
  return out;
}

void GameServer::send_profiles_of(Player& p) {
  const List one{Value(profile_of(p))};
  for (auto& [id, other] : players_)
    if (id != p.peer) send(id, "s_profiles", List{Value(one)});
}

Dict GameServer::self_of(const Player& p) const {
  Dict cooldowns;
  for (const auto& row : Combat::SKILLS)
    cooldowns.set(row.kind, round_to(std::max(0.0, p.cooldown(row.kind)), 0.1));
  for (std::string_view k : POTION_KINDS)
    cooldowns.set(k, round_to(std::max(0.0, p.cooldown(k)), 0.1));
  const double day = std::fmod(clock::unix_time(), 86400.0);
  return Dict{
      {"speed_mult", 1.0},
      {"held", false},
      {"chi", std::floor(p.chi)},
      {"max_chi", p.max_chi()},
      {"power", PowerCalc::power(p.hero, p.level, p.gear, p.story.get_dict("progress"))},
      {"posture", 0},
      {"notoriety", 0},
      {"level", p.level},
      {"xp", p.xp},
      {"crystals", wallet_int(p.wallet, "crystals")},
      {"steel", wallet_int(p.wallet, "steel")},
      {"gold", wallet_int(p.wallet, "gold")},
      {"potions", p.supplies},
      {"cooldowns", cooldowns},
      {"ultimate", 0.0},
      {"cast", 0.0},
      {"air", std::round(p.move.air)},
      // Whole seconds of the server's day: enough for the client's clock offset.
      {"clock", std::floor(day)},
      {"world", Dict{{"room", ""},
                     {"left", 0.0},
                     {"times", Dict{}},
                     {"boss", ""},
                     {"boss_in", 0.0},
                     {"chest", 0.0},
                     {"chest_kind", ""}}},
  };
}

// --- Requests --------------------------------------------------------------------------------

void GameServer::not_yet(int peer) {
  if (joined(peer)) notice(peer, Notice::NOT_YET);
}

void GameServer::on_input(int peer, glm::vec2 move, bool held) {
  Player* p = joined(peer);
  if (!p || !finite(move)) return;
  p->input = glm::dvec2(move);
  p->held = held;
}

void GameServer::on_target(int peer, glm::vec3 point) {
  Player* p = joined(peer);
  if (!p || !finite(point)) return;
  // A goal in another domain, or far outside this one, is not a walk: the goal is kept inside.
  p->move.target = glm::dvec3(world_->clamp_to_domain(point));
  if (Domains::index_of(point) != Domains::index_of(p->pos())) p->move.target.reset();
}

void GameServer::on_action(int peer, const std::string& action) {
  Player* p = joined(peer);
  if (!p) return;
  if (action.starts_with("revive_")) return revive(*p, std::string_view(action).substr(7));
  if (p->dead) return;
  if (Combat::skill(action)) return strike(*p, action);
  if (action == "jump") {
    const std::string kind = Movement::jump(*p->body, p->move);
    if (!kind.empty()) {
      const Dict hop{{"id", int64_t{peer}}, {"kind", kind}};
      for (auto& [id, other] : players_)
        if (id != peer && Rules::flat_distance(other->pos(), p->pos()) <= EVENT_REACH)
          event(id, "hop", hop);
    }
    return;
  }
  if (action == "fly") return Movement::toggle_flight(*p->body, p->move);
  if (action == "dash") return Movement::dash(p->move);
  if (action == "potion_hp" || action == "potion_chi") return drink(*p, action);
  not_yet(peer);
}

void GameServer::on_chat(int peer, const std::string& raw) {
  Player* p = joined(peer);
  if (!p) return;
  const std::string text = Rules::sanitize_chat(raw);
  if (text.empty()) return;
  if (time_ < p->chat_ready) return notice(peer, Notice::CHAT_FAST);
  p->chat_ready = time_ + Rules::CHAT_COOLDOWN;
  const Dict line{{"channel", "chat"}, {"name", p->name}, {"text", text}};
  for (auto& [id, other] : players_) event(id, "chat", line);
}

void GameServer::on_item(int peer, const std::string& op, int64_t uid) {
  Player* p = joined(peer);
  if (!p) return;
  bool changed = false;
  if (op == "equip") {
    if (Items::find(p->gear, uid).empty()) return notice(peer, Notice::NO_ITEM);
    p->gear = Items::equip(p->gear, uid);
    changed = true;
  } else if (op == "salvage" || op == "salvage_common") {
    std::vector<int64_t> uids;
    if (op == "salvage") {
      uids.push_back(uid);
    } else {
      for (const Value& it : p->gear.get("items").to_list())
        if (it.to_dict().get_int("rarity", 0) == 0) uids.push_back(it.to_dict().get_int("uid"));
    }
    Items::SalvageResult r = Items::salvage(p->gear, uids);
    if (r.gained == 0) return notice(peer, Notice::NO_ITEM);
    p->gear = std::move(r.gear);
    p->wallet.set("steel", num::sat_add(wallet_int(p->wallet, "steel"), r.gained));
    event(peer, "gains",
          Dict{{"xp", 0}, {"currencies", Dict{{"steel", r.gained}}}, {"items", Dict{}}});
    changed = true;
  } else if (op == "upgrade") {
    const Dict item = Items::find(p->gear, uid);
    if (item.empty()) return notice(peer, Notice::NO_ITEM);
    Items::UpgradeResult r = Items::upgrade(p->gear, uid, p->wallet, rng_.unit(), rng_.unit());
    if (r.result == "nada") return notice(peer, Notice::NO_MATERIALS);
    p->gear = std::move(r.gear);
    p->wallet = std::move(r.wallet);
    const Dict after = Items::find(p->gear, uid);
    event(peer, "refine",
          Dict{{"result", r.result},
               {"level", item.get_int("plus", 0) + 1},
               {"plus", after.get_int("plus", 0)},
               {"trans", after.get_int("trans", 0)},
               {"item", after}});
    changed = true;
  } else if (op == "fuse") {
    Items::FuseResult r = Items::fuse(p->gear, uid);
    if (r.result == "nada") return notice(peer, Notice::NO_MATERIALS);
    p->gear = std::move(r.gear);
    const Dict after = Items::find(p->gear, uid);
    // The forge animation names a transcendence "trascendencia".
    event(peer, "refine",
          Dict{{"result", r.result == "trascendida" ? "trascendencia" : r.result},
               {"level", after.get_int("plus", 0)},
               {"plus", after.get_int("plus", 0)},
               {"trans", after.get_int("trans", 0)},
               {"item", after}});
    changed = true;
  } else if (op == "craft") {
    if (uid < 0 || uid >= static_cast<int64_t>(Items::SLOTS.size()))
      return notice(peer, Notice::NO_ITEM);
    if (static_cast<int>(p->gear.get("items").to_list().size()) >= Items::CAPACITY)
      return notice(peer, Notice::BAG_FULL);
    if (!Items::can_craft(p->gear, wallet_int(p->wallet, "crystals"),
                          wallet_int(p->wallet, "steel")))
      return notice(peer, Notice::NO_MATERIALS);
    p->wallet.set("crystals", wallet_int(p->wallet, "crystals") - Items::CRAFT_CRYSTALS);
    p->wallet.set("steel", wallet_int(p->wallet, "steel") - Items::CRAFT_STEEL);
    const int rarity = std::max(0, rng_.weighted_pick(Items::CRAFT_WEIGHTS));
    p->gear = Items::add(p->gear, Items::SLOTS[static_cast<size_t>(uid)], rarity, 0);
    const List items = p->gear.get("items").to_list();
    event(peer, "crafted", Dict{{"item", items.back()}});
    changed = true;
  } else {
    return notice(peer, Notice::NOT_YET);
  }
  if (!changed) return;
  refresh_stats(*p);
  send(peer, "s_gear", List{Value(p->gear)});
  if (op == "equip" || op == "upgrade" || op == "fuse") send_profiles_of(*p);
  save(*p);
}

void GameServer::on_report(int peer, const std::string& category, const std::string& text,
                           const Dict& context) {
  Player* p = joined(peer);
  if (!p) return;
  auto reply = [&](bool ok, std::string_view t) {
    send(peer, "s_report", List{Value(Dict{{"ok", ok}, {"text", std::string(t)}})});
  };
  const std::string body = BugReport::clean_text(text);
  if (std::string why = BugReport::problem_with(body); !why.empty()) return reply(false, why);
  const int64_t now = clock::ticks_ms();
  auto& times = reports_[p->account];
  std::erase_if(times, [&](int64_t t) { return now - t >= 86400 * 1000LL; });
  if (!times.empty() && now - times.back() < static_cast<int64_t>(BugReport::COOLDOWN_SEC * 1000))
    return reply(false, ReportText::WAIT);
  if (static_cast<int>(times.size()) >= BugReport::DAILY_MAX)
    return reply(false, ReportText::DAILY);
  if (!store_.add_report(p->account, BugReport::clean_category(category), body,
                         BugReport::clean_context(Value(context)))) {
    log::error("no se pudo guardar un reporte: {}", store_.last_error());
    return reply(false, Notice::SAVE_FAILED);
  }
  times.push_back(now);
  reply(true, ReportText::THANKS);
}

void GameServer::on_world(int peer, const std::string& op, const std::string& value) {
  Player* p = joined(peer);
  if (!p) return;
  if (op != "cine_seen") return not_yet(peer);
  const int chapter = std::atoi(value.c_str());
  if (chapter < 1 || chapter > 6) return;
  List seen = p->story.get("cinematics").to_list();
  for (const Value& v : seen)
    if (v.as_int() == chapter) return;
  seen.push_back(Value(chapter));
  p->story.set("cinematics", seen);
  send(peer, "s_story", List{Value(p->story)});
  if (!store_.save_record(p->account, "story", Value(p->story)))
    log::error("no se pudo guardar la historia de {}: {}", p->name, store_.last_error());
}

// --- Game logic: players ---------------------------------------------------------------------

void GameServer::step_players(double dt) {
  for (auto& [peer, pp] : players_) {
    Player& p = *pp;
    for (auto& [kind, left] : p.cooldowns) left = std::max(0.0, left - dt);
    if (p.dead) {
      p.down_left = std::max(0.0, p.down_left - dt);
      if (p.down_left <= 0.0) revive(p, "city");
      continue;
    }
    p.chi = std::min(p.max_chi(), p.chi + Rules::CHI_REGEN * dt);
    if (Rules::zone_at(p.pos()) == Rules::Zone::SAFE)
      p.hp = std::min(p.max_hp(), p.hp + Rules::SAFE_HP_REGEN * dt);
    Movement::step(*p.body, p.move, p.input, dt, p.held);
    const glm::vec3 kept = world_->clamp_to_domain(p.pos());
    p.body->position.x = kept.x;
    p.body->position.z = kept.z;
    if (p.body->position.y < FALL_LIMIT) {
      p.body->position = glm::dvec3(world_->refuge_point(Domains::index_of(p.pos())));
      p.body->velocity = glm::dvec3(0.0);
    }
  }
}

void GameServer::drink(Player& p, std::string_view potion) {
  const Combat::PotionRow* row = Combat::potion(potion);
  if (!row || p.cooldown(potion) > 0.0) return;
  const int64_t left = p.supplies.get_int(potion, 0);
  if (left <= 0) return notice(p.peer, Notice::NO_POTION);
  p.supplies.set(potion, left - 1);
  p.cooldowns[std::string(potion)] = row->cooldown;
  p.self_due = true;
  if (row->stat == "hp") {
    const double before = p.hp;
    p.hp = std::min(p.max_hp(), p.hp + row->amount);
    event_near(
        p.pos(), "healed",
        Dict{{"pos", p.pos()}, {"amount", static_cast<int64_t>(std::llround(p.hp - before))}});
  } else {
    p.chi = std::min(p.max_chi(), p.chi + row->amount);
  }
  if (!store_.save_record(p.account, "supplies", Value(p.supplies)))
    log::error("no se pudo guardar a {}: {}", p.name, store_.last_error());
}

// --- Game logic: monsters --------------------------------------------------------------------

void GameServer::step_monsters(double dt) {
  std::vector<Prey> prey;
  prey.reserve(players_.size());
  for (auto& [peer, p] : players_) {
    Prey q;
    q.peer = peer;
    q.pos = p->pos();
    q.alive = !p->dead;
    q.safe = Rules::zone_at(q.pos) == Rules::Zone::SAFE;
    q.dodging = Movement::dodging(p->move, p->hero);
    prey.push_back(q);
  }
  MonsterHooks hooks;
  hooks.bite_started = [this](const Monster& m, int peer) {
    const Combat::MonsterRow* row = Combat::monster(m.spawn->kind);
    event_near(m.pos, "bite",
               Dict{{"id", int64_t{m.spawn->id}},
                    {"windup", Bite::windup(m.spawn->kind)},
                    {"target", int64_t{peer}},
                    {"light", !m.spawn->elite},
                    {"yaw", static_cast<double>(m.yaw)},
                    {"reach", row->reach},
                    {"lock_ms", 0}});
  };
  hooks.bite_landed = [this](const Monster& m, int peer) { bitten(m, peer); };
  // Only monsters near a player act; they keep apart from the other awake ones.
  std::vector<Monster*> awake;
  awake.reserve(monsters_.size());
  std::vector<std::optional<glm::vec3>> bodies;
  for (Monster& m : monsters_) {
    bool near = all_awake_ || m.mode != MonsterMode::IDLE || m.dead;
    for (size_t i = 0; !near && i < prey.size(); ++i)
      near = Rules::flat_distance(prey[i].pos, m.pos) <= MonsterBrain::AWAKE_DISTANCE;
    if (!near) continue;
    awake.push_back(&m);
    bodies.push_back(
        m.dead ? std::nullopt
               : std::optional<glm::vec3>(glm::vec3(
                     m.pos.x, m.pos.z, static_cast<float>(MonsterSteer::body_of(m.spawn->kind)))));
  }
  const MonsterCrowd::NeighbourGrid crowd = MonsterCrowd::grid(bodies);
  for (size_t i = 0; i < awake.size(); ++i) {
    const MonsterPlace place{world_.get(), &crowd, static_cast<int>(i)};
    step_monster(*awake[i], prey, dt, rng_, place, hooks);
  }
}

void GameServer::bitten(const Monster& m, int peer) {
  Player* p = joined(peer);
  if (!p || p->dead) return;
  // The level gap first, then the player's defence.
  const double raw = Balance::spot_bite(m.spawn->bite, m.spawn->level, p->level);
  const double bite = PowerCalc::mitigate(raw, p->stats.get_float("def", 0.0), p->level);
  const auto amount = std::max<int64_t>(1, std::llround(bite));
  p->hp -= static_cast<double>(amount);
  event_near(p->pos(), "hit",
             Dict{{"pos", p->pos()},
                  {"amount", amount},
                  {"crit", false},
                  {"player", int64_t{peer}},
                  {"by", -1}});
  if (p->hp <= 0.0) die(*p);
}

void GameServer::die(Player& p) {
  p.hp = 0.0;
  p.dead = true;
  p.down_left = DeathRules::DOWN_SECONDS;
  p.input = glm::dvec2(0.0);
  p.move.target.reset();
  p.body->velocity = glm::dvec3(0.0, p.body->velocity.y, 0.0);
}

void GameServer::revive(Player& p, std::string_view kind) {
  if (!p.dead) return;
  if (p.down_left > 0.0 && !DeathRules::can_choose(p.down_left)) return;
  const DeathRules::ReviveResult r = DeathRules::revive(kind, wallet_int(p.wallet, "gold"));
  if (!r.ok) return notice(p.peer, r.reason);
  p.dead = false;
  p.down_left = 0.0;
  p.hp = p.max_hp() * r.hp;
  if (r.where == "city") {
    const int domain = Domains::index_of(p.pos());
    // Rooms have no refuge of their own: the fallen go back to the valley.
    p.body->position = glm::dvec3(world_->refuge_point(Domains::is_room(p.pos()) ? 0 : domain));
    p.body->velocity = glm::dvec3(0.0);
  }
  if (r.cost > 0) {
    p.wallet.set("gold", wallet_int(p.wallet, "gold") - r.cost);
    save(p, false);
  }
  event_near(p.pos(), "revived", Dict{{"id", int64_t{p.peer}}, {"pos", p.pos()}});
}

// --- Game logic: strikes and kills -----------------------------------------------------------

void GameServer::strike(Player& p, std::string_view kind) {
  const Combat::StrikeRow& row = *Combat::skill(kind);
  if (!Combat::unlocked(kind, p.level))
    return notice(p.peer, fmt::format(fmt::runtime(Notice::LOCKED), row.level));
  if (p.cooldown(kind) > COOLDOWN_GRACE) return;
  const double cost = PowerCalc::chi_cost(kind, p.hero, p.level);
  if (p.chi + 1e-9 < cost) return notice(p.peer, Notice::NO_CHI);
  p.chi -= cost;
  const double cut = std::clamp(p.stats.get_float("cooldown_reduction", 0.0), 0.0, 30.0) / 100.0;
  p.cooldowns[std::string(kind)] = row.cooldown * (1.0 - cut);
  p.self_due = true;
  Movement::root(p.move, kind);

  const double reach = Classes::reach(p.hero, row);
  const glm::vec3 at = p.pos();
  std::vector<Monster*> targets;
  Monster* nearest = nullptr;
  double best = reach;
  for (Monster& m : monsters_) {
    if (m.dead || std::abs(m.pos.y - at.y) > 3.0) continue;
    const double d = Rules::flat_distance(m.pos, at);
    if (d > reach) continue;
    if (row.area) targets.push_back(&m);
    if (d <= best) {
      best = d;
      nearest = &m;
    }
  }
  if (!row.area && nearest) targets.push_back(nearest);
  Dict msg{{"id", int64_t{p.peer}}, {"kind", std::string(kind)}, {"ultimate", false}};
  if (nearest) {
    msg.set("at", nearest->pos);
    p.move.yaw = std::atan2(nearest->pos.x - at.x, nearest->pos.z - at.z);
  } else {
    msg.set("at", Value());
  }
  if (row.area) msg.set("area", Dict{{"center", at}, {"radius", reach}});
  const Dict weapon = Items::worn(p.gear, "weapon");
  msg.set("grade", weapon.get_int("grade", 0));
  msg.set("plus", weapon.get_int("plus", 0));
  msg.set("tier", weapon.get_int("grade", 0));
  event_near(at, "strike", msg);

  const double base =
      PowerCalc::hit(Combat::damage(kind, p.level), p.stats.get_float("atk", 100.0));
  const double crit_rate = p.stats.get_float("crit_rate", 0.0) / 100.0;
  const double crit_dmg = std::max(100.0, p.stats.get_float("crit_dmg", 150.0)) / 100.0;
  for (Monster* m : targets) {
    const bool crit = rng_.unit() < crit_rate;
    const double dealt = base * Balance::spot_dealt(m->spawn->level, p.level);
    const auto amount = std::max<int64_t>(1, std::llround(crit ? dealt * crit_dmg : dealt));
    m->hp -= static_cast<double>(amount);
    event_near(m->pos, "hit",
               Dict{{"pos", m->pos},
                    {"amount", amount},
                    {"crit", crit},
                    {"player", 0},
                    {"by", int64_t{p.peer}}});
    if (m->hp <= 0.0) {
      kill(p, *m);
    } else {
      if (m->mode == MonsterMode::IDLE) call_pack(*m, p.peer);
      provoke(*m, p.peer);
    }
  }
}

void GameServer::call_pack(const Monster& caller, int peer) {
  std::vector<MonsterBrain::PackCandidate> candidates;
  std::vector<Monster*> by_id;
  for (Monster& m : monsters_) {
    if (&m == &caller || m.dead || m.mode != MonsterMode::IDLE || m.spawn->passive) continue;
    if (Rules::flat_distance(m.pos, caller.pos) > MonsterBrain::PACK_RADIUS) continue;
    candidates.push_back({m.pos, static_cast<int64_t>(by_id.size())});
    by_id.push_back(&m);
  }
  for (int64_t i : MonsterBrain::helpers(caller.pos, candidates))
    provoke(*by_id[static_cast<size_t>(i)], peer);
}

void GameServer::kill(Player& p, Monster& m) {
  m.hp = 0.0;
  m.dead = true;
  m.mode = MonsterMode::IDLE;
  m.windup_left = 0.0;
  m.respawn_left = m.spawn->respawn;
  const int64_t xp = world_->xp_for(*m.spawn, p.level);
  Dict currencies;
  if (m.spawn->crystals > 0) {
    p.wallet.set("crystals", num::sat_add(wallet_int(p.wallet, "crystals"), m.spawn->crystals));
    currencies.set("crystals", m.spawn->crystals);
  }
  bool gear_changed = false;
  if (static_cast<int>(p.gear.get("items").to_list().size()) < Items::CAPACITY) {
    const Dict drop = Items::roll(m.spawn->kind, rng_);
    if (!drop.empty()) {
      p.gear = Items::add(p.gear, drop.get_text("slot"), static_cast<int>(drop.get_int("rarity")));
      event(p.peer, "loot", Dict{{"item", p.gear.get("items").to_list().back()}});
      send(p.peer, "s_gear", List{Value(p.gear)});
      gear_changed = true;
    }
  }
  event(p.peer, "gains", Dict{{"xp", xp}, {"currencies", currencies}, {"items", Dict{}}});
  gain_xp(p, xp);
  save(p, gear_changed);
}

void GameServer::gain_xp(Player& p, int64_t amount) {
  const int before = p.level;
  const Combat::LevelUp up = Combat::add_xp(p.level, p.xp, amount);
  p.level = up.level;
  p.xp = up.xp;
  if (p.level == before) return;
  refresh_stats(p);
  p.hp = p.max_hp();
  p.chi = p.max_chi();
  event_near(p.pos(), "levelup", Dict{{"id", int64_t{p.peer}}, {"level", p.level}});
  const List mine{Value(profile_of(p))};
  send(p.peer, "s_profiles", List{Value(mine)});
  send_profiles_of(p);
}

// --- World state -----------------------------------------------------------------------------

void GameServer::send_world_state() {
  List veins;
  for (size_t i = 0; i < Rules::VEINS.size(); ++i) veins.push_back(Value(Rules::VEIN_CHARGES));
  std::vector<PlayerNet::Candidate> candidates;
  std::unordered_map<int64_t, PlayerNet::Row> rows;
  candidates.reserve(players_.size());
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
    p->known_players.clear();
    for (int64_t id : ids) {
      chosen.push_back(rows[id]);
      p->known_players.insert(id);
    }
    send(peer, "s_snapshot", List{Value(PlayerNet::pack(chosen)), Value(veins)});
    p->self_age += TICK * SNAPSHOT_EVERY;
    Dict self = self_of(*p);
    // The client counts cooldowns and the clock down by itself from the record's arrival, so
    // their running down alone is no change; a record still goes out now and then, since one
    // may be lost on the way.
    self.erase("cooldowns");
    self.erase("clock");
    if (p->self_due || p->self_age >= SELF_KEEPALIVE || !(self == p->last_self)) send_self(*p);
    if (monsters_now) {
      const std::vector<MonsterNet::Entry> near = MonsterNet::near(grid, p->pos());
      FloatArray packed = MonsterNet::pack(near, p->pos(), p->known_monsters);
      // Idle monsters do not move: an unchanged set is not sent again.
      if (!p->monsters_sent || !(packed == p->last_monsters)) {
        send(peer, "s_monsters", List{Value(packed)});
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
  self.erase("cooldowns");
  self.erase("clock");
  p.last_self = std::move(self);
  p.self_due = false;
  p.self_age = 0.0;
}

bool GameServer::send(int peer, std::string_view call, const List& args) {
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
  for (auto& [peer, p] : players_)
    if (Rules::flat_distance(p->pos(), at) <= EVENT_REACH) event(peer, kind, data);
}

void GameServer::notice(int peer, std::string_view text) {
  event(peer, "notice", Dict{{"text", std::string(text)}});
}

}  // namespace zerav::server
