#include "server/game.hpp"

// The travel family: the travel nodes a player discovers by walking near them, trips to a node
// after a channel (checked, priced and charged), the return scroll, and the portals between the
// open domains, gated by level and by the chronicle.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "shared/domains.hpp"
#include "shared/progression.hpp"
#include "shared/teleports.hpp"
#include "shared/terrain.hpp"

namespace zerav::server {

namespace {

// Discovery and the portals are looked at this often, not every tick.
constexpr double LOOK_EVERY = 0.25;
// A move input this long breaks off a channel, as on the client.
constexpr double MOVE_BREAKS = 0.1;
constexpr std::string_view RETURN = "return";

struct Cast {
  std::string node;  // a node id, or RETURN for the scroll
  std::string name;  // the destination as the HUD shows it
  double total = 0.0;
  double left = 0.0;
  double hp = 0.0;  // health at the start: a blow taken breaks the channel off
};

struct Trip {
  std::optional<Cast> cast;
  double cooldown = 0.0;         // between trips
  double scroll_cooldown = 0.0;  // between return scrolls
  double since = Teleports::PVP_SPOT_WAIT;
  bool near_portal = false;  // stood in a portal's trigger at the last look
};

class Travel : public Family {
 public:
  explicit Travel(GameServer& s) : s_(s) {}

  void teleport(const Request& q) {
    Player& p = q.player;
    Trip& t = trips_[p.peer];
    const Dict& node = Teleports::find(q.value);
    const glm::vec3 at = p.pos();
    Dict request{{"id", std::string(q.value)},
                 {"casting", t.cast.has_value()},
                 {"in_room", Domains::is_room(at)},
                 {"pvp_left", p.pvp_left},
                 {"fights", fights()},
                 {"from", at},
                 {"combat_left", p.combat_left},
                 {"cooldown_left", t.cooldown},
                 {"visited", visited(p)},
                 {"level", p.level},
                 {"quest_step", s_.quest_step(p)},
                 {"since_travel", t.since},
                 {"gold", p.wallet_int("gold")},
                 {"domain", Domains::index_of(at)}};
    if (p.dead) return s_.notice(p.peer, Teleports::message("NO_SESSION"));
    if (std::string code = Teleports::check(request); !code.empty())
      return s_.notice(p.peer, Teleports::message(code));
    t.cast = Cast{node.get_text("id"), node.get_text("name_es"), Teleports::CAST_TIME,
                  Teleports::CAST_TIME, p.hp};
    p.self_due = true;
  }

  void scroll(const Request& q) {
    Player& p = q.player;
    if (p.dead) return;
    Trip& t = trips_[p.peer];
    const Dict request{{"scrolls", scrolls(p)},
                       {"casting", t.cast.has_value()},
                       {"from", p.pos()},
                       {"pvp_left", p.pvp_left},
                       {"cooldown_left", t.scroll_cooldown}};
    if (std::string code = Teleports::check_return(request); !code.empty())
      return s_.notice(p.peer, Teleports::message(code));
    const Dict& stone = Teleports::find(Teleports::return_to(p.pos()));
    t.cast = Cast{std::string(RETURN), stone.get_text("name_es"), Teleports::SCROLL_CAST,
                  Teleports::SCROLL_CAST, p.hp};
    p.self_due = true;
  }

  void tick(double dt) override {
    look_left_ -= dt;
    const bool look = look_left_ <= 0.0;
    if (look) look_left_ += LOOK_EVERY;
    for (auto& [peer, pp] : s_.players()) {
      Player& p = *pp;
      Trip& t = trips_[peer];
      t.cooldown = std::max(0.0, t.cooldown - dt);
      t.scroll_cooldown = std::max(0.0, t.scroll_cooldown - dt);
      t.since += dt;
      if (t.cast) channel(p, t, dt);
      if (look && !p.dead) {
        discover(p);
        portal(p, t);
      }
    }
  }

  void joined(Player& p) override {
    trips_[p.peer] = Trip{};
    s_.event(p.peer, "travel", Dict{{"visited", visited(p)}});
  }

  void leaving(Player& p) override { trips_.erase(p.peer); }

  void add_to_self(const Player& p, Dict& self) const override {
    auto it = trips_.find(p.peer);
    if (it == trips_.end()) return;
    const Trip& t = it->second;
    const double total = t.cast ? t.cast->total : 0.0;
    self.set("cast", t.cast ? std::clamp(1.0 - t.cast->left / total, 0.0, 1.0) : 0.0);
    self.set("cast_name", t.cast ? t.cast->name : std::string());
    self.set("cast_total", total > 0.0 ? total : Teleports::CAST_TIME);
    self.set("travel_cd", std::ceil(t.scroll_cooldown * 10.0) / 10.0);
    self.set("tp_since", std::min(std::floor(t.since), 600.0));
  }

 private:
  List fights() const {
    List out;
    for (const glm::vec3& f : s_.fights()) out.push_back(Value(f));
    return out;
  }

  static List visited(const Player& p) {
    return Teleports::sanitize_visited(p.world.get("visited"));
  }

  static int64_t scrolls(const Player& p) {
    return p.story.get_dict("progress").get_int("returns", 0);
  }

  void channel(Player& p, Trip& t, double dt) {
    Cast& c = *t.cast;
    // Walking away or falling breaks a channel off, and a blow taken a trip's: the scroll is
    // the way out of a fight.
    const bool moved = glm::length(p.input) > MOVE_BREAKS || p.move.target.has_value();
    const bool struck = c.node != RETURN && p.hp < c.hp - 1e-6;
    if (p.dead || moved || struck) {
      t.cast.reset();
      p.self_due = true;
      return;
    }
    c.left -= dt;
    if (c.left > 0.0) return;
    const Cast done = c;
    t.cast.reset();
    p.self_due = true;
    if (done.node == RETURN) return finish_return(p, t);
    finish_trip(p, t, done.node);
  }

  void finish_trip(Player& p, Trip& t, const std::string& id) {
    const Dict& node = Teleports::find(id);
    // The world may have changed during the channel: a boss fight, gold spent.
    const int64_t price = Teleports::cost(Domains::index_of(p.pos()), node);
    if (p.wallet_int("gold") < price) return s_.notice(p.peer, Teleports::message("NO_GOLD"));
    const glm::dvec3 at = node.get_vec3("at");
    for (const glm::vec3& f : s_.fights())
      if (Rules::flat_distance(f, glm::vec3(at)) <= Teleports::BOSS_RADIUS)
        return s_.notice(p.peer, Teleports::message("BOSS_THERE"));
    p.wallet.set("gold", p.wallet_int("gold") - price);
    arrive(p, Terrain::on_ground(at.x, at.z));
    t.cooldown = Teleports::COOLDOWN;
    t.since = 0.0;
    s_.save_records(p, {"wallet", "world"});
  }

  void finish_return(Player& p, Trip& t) {
    Dict progress = p.story.get_dict("progress");
    const int64_t left = progress.get_int("returns", 0);
    if (left <= 0) return s_.notice(p.peer, Teleports::message("NO_SCROLL"));
    progress.set("returns", left - 1);
    p.story.set("progress", progress);
    const glm::dvec3 at = Teleports::find(Teleports::return_to(p.pos())).get_vec3("at");
    arrive(p, Terrain::on_ground(at.x, at.z));
    t.scroll_cooldown = Teleports::COOLDOWN;
    t.since = 0.0;
    s_.send_story(p);
    s_.save_records(p, {"story", "world"});
  }

  void arrive(Player& p, const glm::vec3& to) {
    const glm::vec3 from = p.pos();
    s_.place(p, to);
    const Dict msg{{"id", int64_t{p.peer}}, {"from", from}, {"to", to}};
    // Those who saw the player leave and those where it arrives; each once.
    for (auto& [id, other] : s_.players()) {
      const glm::vec3 o = other->pos();
      if (Rules::flat_distance(o, from) <= EVENT_REACH ||
          Rules::flat_distance(o, to) <= EVENT_REACH)
        s_.event(id, "teleport", msg);
    }
    discover(p);
  }

  void discover(Player& p) {
    List seen = visited(p);
    bool added = false;
    for (const std::string& id : Teleports::discovered(p.pos())) {
      if (std::any_of(seen.begin(), seen.end(), [&](const Value& v) { return v.as_text() == id; }))
        continue;
      seen.push_back(Value(id));
      added = true;
    }
    if (!added) return;
    p.world.set("visited", seen);
    s_.event(p.peer, "travel", Dict{{"visited", seen}});
    s_.save_records(p, {"world"});
  }

  // A body that steps into a portal crosses it when the gate is open; else it is set back a
  // little toward its refuge and told why.
  void portal(Player& p, Trip& t) {
    const int domain = Domains::index_of(p.pos());
    if (domain >= static_cast<int>(Domains::PORTALS.size())) return;
    const auto& gate = Domains::PORTALS[static_cast<size_t>(domain)];
    const bool inside = Rules::flat_distance(p.pos(), gate.at) <= Domains::PORTAL_RADIUS;
    const bool entered = inside && !t.near_portal;
    t.near_portal = inside;
    if (!entered || t.cast) return;
    const std::string why = Teleports::portal_check(p.level, gate.to, s_.quest_step(p));
    if (!why.empty()) {
      const glm::vec3 back = Teleports::push_back(
          p.pos(), Terrain::on_ground(Domains::CENTERS[domain].x, Domains::CENTERS[domain].z));
      s_.place(p, Terrain::on_ground(back.x, back.z));
      t.near_portal = false;
      return s_.notice(p.peer, Teleports::portal_message(gate.to, p.level, s_.quest_step(p)));
    }
    arrive(p, Terrain::on_ground(gate.arrive.x, gate.arrive.z));
    t.near_portal = false;
  }

  GameServer& s_;
  std::unordered_map<int, Trip> trips_;
  double look_left_ = 0.0;
};

}  // namespace

std::unique_ptr<Family> make_travel(GameServer& s, Router& r) {
  auto f = std::make_unique<Travel>(s);
  Travel* me = f.get();
  r.on("c_world", "teleport", [me](const Request& q) { me->teleport(q); });
  r.on("c_action", "scroll_return", [me](const Request& q) { me->scroll(q); });
  return f;
}

}  // namespace zerav::server
