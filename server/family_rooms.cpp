#include "server/game.hpp"

// The timed rooms family: entering a room (level and the day's allowance), the room's clock
// that spends the allowance and puts the player out when it runs dry, the way out, and the
// cistern's meditation reward every few seconds.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "shared/arena_rules.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/progression.hpp"
#include "shared/raid_rules.hpp"

namespace zerav::server {

namespace {

namespace Text {
constexpr std::string_view NO_ROOM = "Esa sala no existe";
constexpr std::string_view INSIDE = "Primero salí de la sala (Menú, Salas)";
constexpr std::string_view LEVEL = "Se abre en el nivel {}";
constexpr std::string_view NO_TIME = "Ya no te queda tiempo hoy en esa sala";
constexpr std::string_view TIME_UP = "Se terminó tu tiempo de hoy en la sala";
constexpr std::string_view OUTSIDE = "No estás en ninguna sala";
}  // namespace Text

// The allowance is written to the store this often while inside (and on the way out).
constexpr double STORE_EVERY = 10.0;

// The raid arena and the duel rings lie in the rooms' domains but are no part of their rooms.
const Events::Room* room_at(const glm::vec3& at) {
  if (RaidRules::inside(glm::dvec3(at))) return nullptr;
  for (int ring = 0; ring < ArenaRules::SLOTS; ++ring)
    if (ArenaRules::inside(ring, at)) return nullptr;
  const int domain = Domains::index_of(at);
  for (const Events::Room& r : Events::ROOMS)
    if (r.domain == domain) return &r;
  return nullptr;
}

struct Stay {
  double meditate = 0.0;  // seconds toward the next meditation reward
  double unsaved = 0.0;   // seconds spent since the allowance was last stored
};

class Rooms : public Family {
 public:
  explicit Rooms(GameServer& s) : s_(s) {}

  void enter(const Request& q) {
    Player& p = q.player;
    const Events::Room* room = Events::room(q.value);
    if (!room) return s_.notice(p.peer, Text::NO_ROOM);
    if (p.dead) return;
    if (room_at(p.pos())) return s_.notice(p.peer, Text::INSIDE);
    if (p.level < room->level)
      return s_.notice(p.peer, fmt::format(fmt::runtime(Text::LEVEL), room->level));
    if (Events::room_left(times(p), room->id, s_.today()) <= 0.0)
      return s_.notice(p.peer, Text::NO_TIME);
    stays_[p.peer] = Stay{};
    s_.place(p, s_.world().refuge_point(room->domain));
    p.self_due = true;
  }

  void leave(const Request& q) {
    Player& p = q.player;
    if (!room_at(p.pos())) return s_.notice(p.peer, Text::OUTSIDE);
    put_out(p);
  }

  void tick(double dt) override {
    for (auto& [peer, pp] : s_.players()) {
      Player& p = *pp;
      const Events::Room* room = room_at(p.pos());
      if (!room) continue;
      Stay& stay = stays_[peer];
      p.world.set("rooms", Events::spend(times(p), room->id, s_.today(), dt));
      stay.unsaved += dt;
      if (Events::room_left(times(p), room->id, s_.today()) <= 0.0) {
        s_.notice(peer, Text::TIME_UP);
        put_out(p);
        continue;
      }
      if (stay.unsaved >= STORE_EVERY) {
        stay.unsaved = 0.0;
        s_.save_records(p, {"world"});
      }
      if (room->id == "cistern" && !p.dead) meditate(p, stay, dt);
    }
  }

  void leaving(Player& p) override { stays_.erase(p.peer); }

  void add_to_self(const Player& p, Dict& self) const override {
    const Events::Room* room = room_at(p.pos());
    Dict world = self.get_dict("world");
    Dict left;
    for (const Events::Room& r : Events::ROOMS)
      left.set(r.id, std::floor(Events::room_left(times(p), r.id, s_.today())));
    world.set("room", room ? std::string(room->name) : std::string());
    world.set("left", room ? left.get_float(room->id) : 0.0);
    world.set("times", left);
    self.set("world", world);
  }

 private:
  static Dict times(const Player& p) { return p.world.get_dict("rooms"); }

  // Back to the valley's refuge, the allowance stored.
  void put_out(Player& p) {
    stays_.erase(p.peer);
    s_.place(p, s_.world().refuge_point(0));
    p.self_due = true;
    s_.save_records(p, {"world"});
  }

  void meditate(Player& p, Stay& stay, double dt) {
    stay.meditate += dt;
    if (stay.meditate < Events::MEDITATE_EVERY) return;
    stay.meditate -= Events::MEDITATE_EVERY;
    Dict progress = p.story.get_dict("progress");
    progress.set("flow", progress.get_int("flow", 0) + Events::MEDITATE_FLOW);
    p.story.set("progress", progress);
    const auto xp = static_cast<int64_t>(
        std::llround(Events::MEDITATE_XP * static_cast<double>(Combat::xp_needed(p.level))));
    s_.event(
        p.peer, "gains",
        Dict{{"xp", xp}, {"currencies", Dict{{"flow", Events::MEDITATE_FLOW}}}, {"items", Dict{}}});
    s_.gain_xp(p, xp);
    s_.send_story(p);
    s_.save_records(p, {"story", "world"});
  }

  GameServer& s_;
  std::unordered_map<int, Stay> stays_;
};

}  // namespace

std::unique_ptr<Family> make_rooms(GameServer& s, Router& r) {
  auto f = std::make_unique<Rooms>(s);
  Rooms* me = f.get();
  r.on("c_world", "enter_room", [me](const Request& q) { me->enter(q); });
  r.on("c_world", "leave_room", [me](const Request& q) { me->leave(q); });
  return f;
}

}  // namespace zerav::server
