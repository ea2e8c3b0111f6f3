#include "server/game.hpp"

// The raids family: rooms where a party fights a boss of the catalogue in the arena of the
// sanctum's domain. The leader opens a room for the whole party (the rules' tests, a free slot),
// the members are put at their entry points and the boss takes its health for the party's size;
// its phases follow its health, its patterns throw telegraphed strikes at the tempo of the
// phase. The room ends won when the boss falls (each member within the day's runs opens the
// boss's chests, the runs stored in the server's records), or lost at the time limit or after
// the grace of a wiped party; after the exit delay the members go back to the valley.

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "server/chest_rewards.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/boss_strikes.hpp"
#include "shared/domains.hpp"
#include "shared/party.hpp"
#include "shared/power_calc.hpp"
#include "shared/raid_rules.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/terrain.hpp"

namespace zerav::server {

namespace RaidText {
constexpr std::string_view OPENED = "¡Sala abierta: {}!";
constexpr std::string_view WON = "¡Vencieron a {}!";
constexpr std::string_view NO_RUNS = "Ya hiciste tus {} salas con premio de hoy.";
constexpr std::string_view TIME_UP = "Se acabó el tiempo de la sala.";
constexpr std::string_view WIPED = "Todo el grupo cayó: la sala se cierra.";
constexpr std::string_view OUTSIDE = "No estás en ninguna sala";
}  // namespace RaidText

namespace {

constexpr const char* RUNS = "raid_runs";
// Never: a room's boss comes out only when a room opens.
constexpr double NEVER = 1.0e9;

struct Pending {
  Dict strike;  // a boss strike record, counted down under "left"
};

struct Room {
  Dict boss;
  std::vector<int> members;  // peers inside, in their entry order
  double left = RaidRules::TIME_LIMIT;
  double wipe_left = -1.0;  // counting down while every member is down
  double exit_left = -1.0;  // counting down once finished
  int phase = 0;
  std::vector<double> pattern_left;  // seconds to each pattern's next use
  std::vector<Pending> pending;
};

int64_t monster_id(int slot) {
  return SpotSpawns::fixed_count() + SpotSpawns::count() + slot;
}

class RaidsFamily : public Family {
 public:
  explicit RaidsFamily(GameServer& s) : s_(s) {
    runs_ = s_.store().server_records().get(RUNS).to_dict();
    for (int i = 0; i < RaidRules::SLOTS; ++i) {
      Spawn& sp = spawns_[static_cast<size_t>(i)];
      sp.id = static_cast<int>(monster_id(i));
      // Its own fight runs here: not a "boss" for the valley's family.
      sp.kind = "golem";
      sp.elite = true;
      sp.respawn = NEVER;
      sp.home = Terrain::on_ground(RaidRules::ARENA.x, RaidRules::ARENA.z);
      Monster m = spawn_monster(sp);
      m.dead = true;
      m.respawn_left = NEVER;
      s_.monsters().push_back(m);
    }
  }

  void open(const Request& q) {
    Player& p = q.player;
    const Dict boss = RaidRules::find(q.value);
    const Dict& parties = s_.parties();
    const int64_t party = Party::party_of(parties, p.peer);
    const std::vector<int64_t> peers = Party::members(parties, party);
    List facts;
    std::vector<Player*> members;
    for (int64_t m : peers) {
      Player* o = s_.joined(static_cast<int>(m));
      if (!o) continue;
      members.push_back(o);
      facts.push_back(Value(Dict{{"name", o->name},
                                 {"dead", o->dead},
                                 {"busy", Domains::is_room(o->pos()) || room_of(o->peer) >= 0},
                                 {"level", o->level}}));
    }
    int free = 0;
    for (const auto& r : rooms_) free += r ? 0 : 1;
    const std::string why =
        RaidRules::open_error(boss, p.peer, Party::leader_of(parties, party), facts, free);
    if (!why.empty()) return s_.notice(p.peer, why);
    const int slot = static_cast<int>(
        std::find_if(rooms_.begin(), rooms_.end(), [](const auto& r) { return !r; }) -
        rooms_.begin());
    Room room;
    room.boss = boss;
    for (const Value& pattern : boss.sub_list("aoe_patterns"))
      room.pattern_left.push_back(pattern.to_dict().get_float("every", 10.0));
    Spawn& sp = spawns_[static_cast<size_t>(slot)];
    sp.name = boss.get_text("name_es");
    sp.level = static_cast<int>(std::max<int64_t>(1, boss.get_int("recommended_level", 1)));
    sp.max_hp = std::max(1.0, RaidRules::max_hp(boss, static_cast<int>(members.size())));
    sp.bite = 2.0 * SpotSpawns::bite("golem", sp.level);
    if (Monster* m = monster(slot)) *m = spawn_monster(sp);
    for (size_t i = 0; i < members.size(); ++i) {
      const glm::dvec3 at = RaidRules::entry_point(static_cast<int>(i));
      s_.place(*members[i], Terrain::on_ground(at.x, at.z));
      room.members.push_back(members[i]->peer);
      members[i]->self_due = true;
    }
    rooms_[static_cast<size_t>(slot)] = std::move(room);
    log::info("sala de grupo {} abierta: {} con {} jugadores", slot, sp.name, members.size());
    for (Player* o : members) {
      s_.notice(o->peer, fmt::format(fmt::runtime(RaidText::OPENED), sp.name));
      send_view(slot, o->peer);
    }
  }

  void leave(const Request& q) {
    Player& p = q.player;
    const int slot = room_of(p.peer);
    if (slot < 0) return s_.notice(p.peer, RaidText::OUTSIDE);
    put_out(slot, p);
  }

  void tick(double dt) override {
    for (int slot = 0; slot < RaidRules::SLOTS; ++slot) {
      std::optional<Room>& r = rooms_[static_cast<size_t>(slot)];
      if (!r) continue;
      Room& room = *r;
      // Members who left the arena (revived in the valley, travelled) are out of the room.
      for (size_t i = 0; i < room.members.size();) {
        Player* p = s_.joined(room.members[i]);
        if (p && (p->dead || RaidRules::inside(glm::dvec3(p->pos())))) {
          ++i;
          continue;
        }
        if (p) s_.event(p->peer, "raid", Dict{});
        room.members.erase(room.members.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (room.members.empty()) {
        close(slot);
        continue;
      }
      if (room.exit_left >= 0.0) {
        room.exit_left -= dt;
        if (room.exit_left <= 0.0) close(slot);
        continue;
      }
      Monster* m = monster(slot);
      if (!m || m->dead) continue;  // the kill hook ends the room
      room.left -= dt;
      if (room.left <= 0.0) {
        finish(slot, RaidText::TIME_UP);
        continue;
      }
      const bool all_down = std::all_of(room.members.begin(), room.members.end(), [&](int peer) {
        const Player* p = s_.joined(peer);
        return !p || p->dead;
      });
      if (!all_down) {
        room.wipe_left = -1.0;
      } else if (room.wipe_left < 0.0) {
        room.wipe_left = RaidRules::WIPE_GRACE;
      } else if ((room.wipe_left -= dt) <= 0.0) {
        finish(slot, RaidText::WIPED);
        continue;
      }
      fight(slot, room, *m, dt);
    }
  }

  void killed(Player& /*p*/, const Monster& m) override {
    for (int slot = 0; slot < RaidRules::SLOTS; ++slot) {
      if (m.spawn != &spawns_[static_cast<size_t>(slot)] || !rooms_[static_cast<size_t>(slot)])
        continue;
      if (Monster* own = monster(slot)) own->respawn_left = NEVER;
      win(slot);
    }
  }

  void leaving(Player& p) override {
    const int slot = room_of(p.peer);
    if (slot < 0) return;
    auto& members = rooms_[static_cast<size_t>(slot)]->members;
    members.erase(std::remove(members.begin(), members.end(), p.peer), members.end());
    // Back at the refuge on the next join.
    s_.place(p, s_.world().refuge_point(0));
  }

 private:
  Monster* monster(int slot) {
    const int id = static_cast<int>(monster_id(slot));
    for (Monster& m : s_.monsters())
      if (m.spawn->id == id) return &m;
    return nullptr;
  }

  int room_of(int peer) const {
    for (int slot = 0; slot < RaidRules::SLOTS; ++slot) {
      const auto& r = rooms_[static_cast<size_t>(slot)];
      if (r && std::find(r->members.begin(), r->members.end(), peer) != r->members.end())
        return slot;
    }
    return -1;
  }

  void send_view(int slot, int peer) {
    const Room& room = *rooms_[static_cast<size_t>(slot)];
    s_.event(peer, "raid",
             RaidRules::view(room.boss.get_text("id"), monster_id(slot),
                             spawns_[static_cast<size_t>(slot)].max_hp, room.phase));
  }

  void fight(int slot, Room& room, Monster& m, double dt) {
    const Spawn& sp = spawns_[static_cast<size_t>(slot)];
    const int phase = RaidRules::phase_at(m.hp / std::max(1.0, sp.max_hp));
    if (phase != room.phase) {
      room.phase = phase;
      for (int peer : room.members) send_view(slot, peer);
    }
    std::vector<glm::dvec3> targets;
    for (int peer : room.members)
      if (const Player* p = s_.joined(peer); p && !p->dead) targets.emplace_back(p->pos());
    const List patterns = room.boss.sub_list("aoe_patterns");
    for (size_t i = 0; i < patterns.size() && i < room.pattern_left.size(); ++i) {
      room.pattern_left[i] -= dt;
      if (room.pattern_left[i] > 0.0) continue;
      const RaidRules::StrikeSet set = RaidRules::strikes(room.boss, phase, patterns[i].to_dict(),
                                                          glm::dvec3(m.pos), targets, s_.rng());
      room.pattern_left[i] = std::max(1.0, set.every);
      for (const RaidRules::Strike& st : set.strikes) {
        Dict strike = BossStrikes::from_pattern(
            Dict{{"radius", st.radius}, {"delay", st.delay}, {"shape", st.shape}}, st.at,
            st.damage);
        s_.event_near(m.pos, "telegraph", BossStrikes::message(strike, monster_id(slot)));
        room.pending.push_back(Pending{std::move(strike)});
      }
    }
    for (auto it = room.pending.begin(); it != room.pending.end();) {
      Dict& st = it->strike;
      st.set("left", st.get_float("left") - dt);
      if (st.get_float("left") > 0.0) {
        ++it;
        continue;
      }
      for (int peer : room.members) {
        Player* p = s_.joined(peer);
        if (!p || p->dead || !BossStrikes::hits(st, glm::dvec3(p->pos()))) continue;
        s_.hurt(*p, PowerCalc::mitigate(st.get_float("damage"), p->stats.get_float("def", 0.0),
                                        p->level));
      }
      it = room.pending.erase(it);
    }
  }

  // The boss fell: each member inside within the day's runs opens its chests, the runs are
  // counted and stored, and the party leaves after the exit delay.
  void win(int slot) {
    Room& room = *rooms_[static_cast<size_t>(slot)];
    room.exit_left = RaidRules::EXIT_DELAY;
    room.pending.clear();
    const std::string day = s_.today();
    Dict runs = runs_;
    std::vector<Player*> paid;
    for (int peer : room.members) {
      Player* p = s_.joined(peer);
      if (!p) continue;
      s_.notice(peer,
                fmt::format(fmt::runtime(RaidText::WON), spawns_[static_cast<size_t>(slot)].name));
      if (RaidRules::runs_today(runs, p->account, day) >= RaidRules::RUNS_PER_DAY) {
        s_.notice(peer, fmt::format(fmt::runtime(RaidText::NO_RUNS), RaidRules::RUNS_PER_DAY));
        continue;
      }
      runs = RaidRules::count_run(runs, p->account, day);
      paid.push_back(p);
    }
    if (paid.empty()) return;
    if (!s_.store().save_together({}, Dict{{RUNS, runs}})) {
      log::error("no se pudo guardar las salas del día: {}", s_.store().last_error());
      for (Player* p : paid) s_.notice(p->peer, Notice::SAVE_FAILED);
      return;
    }
    runs_ = std::move(runs);
    for (Player* p : paid) open_chests(s_, *p, BossChests::resolve(room.boss, s_.rng()));
  }

  void finish(int slot, std::string_view why) {
    Room& room = *rooms_[static_cast<size_t>(slot)];
    for (int peer : room.members) s_.notice(peer, why);
    room.exit_left = RaidRules::EXIT_DELAY;
    room.pending.clear();
    if (Monster* m = monster(slot)) {
      m->dead = true;
      m->respawn_left = NEVER;
    }
  }

  void put_out(int slot, Player& p) {
    auto& members = rooms_[static_cast<size_t>(slot)]->members;
    members.erase(std::remove(members.begin(), members.end(), p.peer), members.end());
    s_.place(p, s_.world().refuge_point(0));
    p.self_due = true;
    s_.event(p.peer, "raid", Dict{});
  }

  void close(int slot) {
    std::optional<Room>& r = rooms_[static_cast<size_t>(slot)];
    const std::vector<int> members = r->members;
    for (int peer : members)
      if (Player* p = s_.joined(peer)) put_out(slot, *p);
    if (Monster* m = monster(slot)) {
      m->dead = true;
      m->respawn_left = NEVER;
    }
    r.reset();
  }

  GameServer& s_;
  std::array<Spawn, RaidRules::SLOTS> spawns_;
  std::array<std::optional<Room>, RaidRules::SLOTS> rooms_;
  Dict runs_;  // account key -> {day, count}
};

}  // namespace

std::unique_ptr<Family> make_raids(GameServer& s, Router& r) {
  auto f = std::make_unique<RaidsFamily>(s);
  RaidsFamily* me = f.get();
  r.on("c_world", "raid_open", [me](const Request& q) { me->open(q); });
  r.on("c_world", "raid_leave", [me](const Request& q) { me->leave(q); });
  return f;
}

}  // namespace zerav::server
