#include "server/game.hpp"

// The bosses family: the valley boss that comes out on its schedule (a field boss of the
// rotation, picked for the players' levels), its telegraphed strikes and slams, its phases and
// rage; the lair boss's slams; where boss fights run; and the contested chest a fallen valley
// boss leaves, held by those who fought it, opened for the one who held it longest.

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.hpp"
#include "server/chest_rewards.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/boss_strikes.hpp"
#include "shared/events_db.hpp"
#include "shared/lair_slam.hpp"
#include "shared/monster_effects.hpp"
#include "shared/power_calc.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/terrain.hpp"

namespace zerav::server {

namespace {

constexpr int VALLEY_ID = 34;
// A boss's strikes and slams aim at the nearest living player within this reach.
constexpr double AIM_REACH = 30.0;
// Never: the valley boss comes back by its schedule, not by the monsters' respawn.
constexpr double NEVER = 1.0e9;

// The intervals between a boss's attacks while it is enraged.
double pace(bool enraged) {
  return enraged ? BossStrikes::RAGE_EVERY : 1.0;
}

// The valley boss, the raid slots and the lair's boss, the last of the spawn plan.
bool is_boss(const Spawn& s) {
  static const int lair = SpotSpawns::fixed_count() + SpotSpawns::count() - 1;
  return s.kind == "boss" || s.id == lair;
}

struct Blow {
  Dict strike;  // a strike record of the boss strikes, or a slam of the lair slams
  bool slam = false;
  double damage = 0.0;
  std::string source;  // what its hits afflict with (MonsterEffects), "" for nothing
};

// One boss in a fight: its strikes under way and its clocks.
struct Fight {
  double special_left = BossStrikes::SPECIAL_FIRST;
  double slam_left = Events::SLAM_EVERY;
  int count = 0;
  int phase = 1;
  Dict lair = LairSlam::fresh();
  std::vector<Blow> blows;
  std::set<int> fighters;  // peers who struck it in this life
  // Seconds until each area pattern of the boss's catalogue entry is used next; filled on the
  // fight's first step.
  std::vector<double> patterns;
};

struct Chest {
  glm::vec3 at{0.0f};
  double left = 0.0;
  List chests;  // the resolved chests
  std::string kind;
  std::set<int> fighters;
  std::vector<std::pair<int64_t, double>> held;
};

class Bosses : public Family {
 public:
  explicit Bosses(GameServer& s) : s_(s), next_in_(s.config().boss_first) {
    valley_.id = VALLEY_ID;
    valley_.kind = "boss";
    valley_.home = Terrain::on_ground(Events::BOSS_SPOT.x, Events::BOSS_SPOT.z);
    valley_.respawn = NEVER;
    valley_.elite = true;
    Monster m = spawn_monster(valley_);
    m.dead = true;
    m.respawn_left = NEVER;
    s_.monsters().push_back(m);
    choose_next();
  }

  void tick(double dt) override {
    s_.fights().clear();
    Monster* valley = monster(VALLEY_ID);
    if (valley && valley->dead) {
      next_in_ -= dt;
      if (next_in_ <= 0.0) come_out(*valley);
    }
    for (Monster& m : s_.monsters()) {
      if (!is_boss(*m.spawn)) continue;
      Fight& f = fights_[m.spawn->id];
      if (m.dead || m.mode != MonsterMode::CHASE) {
        if (!f.blows.empty() || f.count > 0) f = Fight{};
        continue;
      }
      s_.fights().push_back(m.pos);
      fight(m, f, dt);
    }
    if (chest_) contest(dt);
  }

  void struck(Player& p, const Monster& m, double /*amount*/) override {
    if (is_boss(*m.spawn)) fights_[m.spawn->id].fighters.insert(p.peer);
  }

  void killed(Player& p, const Monster& m) override {
    if (m.spawn != &valley_) return;
    Fight& f = fights_[VALLEY_ID];
    f.fighters.insert(p.peer);
    reward(p, f.fighters);
    // The valley boss comes back by its schedule.
    if (Monster* v = monster(VALLEY_ID)) v->respawn_left = NEVER;
    next_in_ = Events::BOSS_EVERY;
    drop_chest(f.fighters);
    f = Fight{};
    choose_next();
  }

  void leaving(Player& p) override {
    for (auto& [id, f] : fights_) f.fighters.erase(p.peer);
  }

  void add_to_self(const Player& /*p*/, Dict& self) const override {
    Dict world = self.get_dict("world");
    const Monster* valley = const_cast<Bosses*>(this)->monster(VALLEY_ID);
    const bool out = valley && !valley->dead;
    world.set("boss", boss_.get_text("id"));
    world.set("boss_in", out ? 0.0 : std::ceil(next_in_));
    world.set("chest", chest_ ? std::ceil(chest_->left) : 0.0);
    world.set("chest_kind", chest_ ? chest_->kind : std::string());
    self.set("world", world);
  }

 private:
  Monster* monster(int id) {
    for (Monster& m : s_.monsters())
      if (m.spawn->id == id) return &m;
    return nullptr;
  }

  // The next field boss, for the average level of the players on line.
  void choose_next() {
    int64_t levels = 0;
    for (auto& [peer, p] : s_.players()) levels += p->level;
    const int average = s_.players().empty()
                            ? 1
                            : static_cast<int>(levels / static_cast<int64_t>(s_.players().size()));
    boss_ = BossEncounterManager::pick(average, cursor_++);
  }

  void come_out(Monster& m) {
    choose_next();
    if (boss_.empty()) {
      next_in_ = Events::BOSS_EVERY;
      return;
    }
    valley_.name = boss_.get_text("name_es");
    valley_.source = boss_.get_text("id");
    valley_.level = static_cast<int>(std::max<int64_t>(1, boss_.get_int("recommended_level", 10)));
    valley_.max_hp = std::max(1.0, boss_.get_float("max_hp", 1.0));
    valley_.bite = 2.0 * SpotSpawns::bite("golem", valley_.level);
    m = spawn_monster(valley_);
    fights_[VALLEY_ID] = Fight{};
    log::info("sale el jefe del valle: {}", valley_.name);
  }

  // The valley boss pays BOSS_XP_MULT times a monster's experience to the one who fells it (the
  // combat tick paid the first share) and BOSS_SHARE of that to each other fighter on line.
  void reward(Player& killer, const std::set<int>& fighters) {
    for (int peer : fighters) {
      Player* p = s_.joined(peer);
      if (!p) continue;
      const auto base = static_cast<double>(s_.world().xp_for(valley_, p->level));
      const double mult =
          p == &killer ? Events::BOSS_XP_MULT - 1.0 : Events::BOSS_XP_MULT * Events::BOSS_SHARE;
      const auto xp = static_cast<int64_t>(std::llround(base * mult));
      if (xp <= 0) continue;
      s_.event(p->peer, "gains", Dict{{"xp", xp}, {"currencies", Dict{}}, {"items", Dict{}}});
      s_.gain_xp(*p, xp);
      p->self_due = true;
      if (p != &killer) s_.save_records(*p, {});
    }
  }

  const Player* prey_of(const Monster& m) const {
    const Player* best = nullptr;
    double near = AIM_REACH;
    for (auto& [peer, p] : s_.players()) {
      if (p->dead) continue;
      const double d = Rules::flat_distance(p->pos(), m.pos);
      if (d <= near) {
        near = d;
        best = p.get();
      }
    }
    return best;
  }

  void fight(Monster& m, Fight& f, double dt) {
    const bool lair = m.spawn != &valley_;
    const std::string id = lair ? std::string() : boss_.get_text("id");
    const int phase = BossStrikes::phase(m.hp, m.spawn->max_hp);
    if (phase > f.phase) {
      f.phase = phase;
      s_.event_near(m.pos, "boss_phase",
                    Dict{{"id", int64_t{m.spawn->id}}, {"phase", phase}, {"boss", id}});
    }
    const bool enraged = BossStrikes::enraged(m.hp, m.spawn->max_hp);
    const double rage = enraged ? BossStrikes::RAGE_DAMAGE : 1.0;
    const std::string source = lair ? std::string() : id;
    const Player* prey = prey_of(m);
    const glm::dvec3 boss_at(m.pos);
    const glm::dvec3 prey_at = prey ? glm::dvec3(prey->pos()) : boss_at;
    if (lair) {
      LairSlam::Step st = LairSlam::step(f.lair, dt, prey != nullptr, boss_at, prey_at);
      f.lair = std::move(st.state);
      for (const Value& w : st.warn) telegraph(m, w.dict(), true);
      for (const Value& l : st.land)
        land(Blow{l.dict(), true, m.spawn->bite * l.dict().get_float("mult", 1.0) * rage, {}});
    } else if (prey) {
      f.special_left -= dt;
      if (f.special_left <= 0.0) {
        const Dict plan =
            BossStrikes::plan(id, phase, f.count++, boss_at, prey_at, m.spawn->bite * rage);
        for (const Value& st : plan.sub_list("strikes")) {
          telegraph(m, st.dict(), false);
          f.blows.push_back(Blow{st.dict(), false, st.dict().get_float("damage"), source});
        }
        f.special_left =
            std::max(BossStrikes::SPECIAL_EVERY * pace(enraged), plan.get_float("hold"));
      }
      use_patterns(m, f, dt, boss_at, prey_at, rage, pace(enraged));
      f.slam_left -= dt;
      if (f.slam_left <= 0.0) {
        f.slam_left = Events::SLAM_EVERY * pace(enraged);
        const Dict slam{{"at", prey_at},
                        {"radius", Events::SLAM_RADIUS},
                        {"left", Events::SLAM_DELAY},
                        {"shape", "circle"}};
        telegraph(m, slam, false);
        f.blows.push_back(Blow{slam, false, Events::SLAM_DAMAGE * rage, {}});
      }
    }
    for (auto it = f.blows.begin(); it != f.blows.end();) {
      Dict& st = it->strike;
      st.set("left", st.get_float("left") - dt);
      if (st.get_float("left") > 0.0) {
        ++it;
        continue;
      }
      land(*it);
      it = f.blows.erase(it);
    }
  }

  // Every area pattern of the catalogue entry on its own clock: its impact points telegraphed,
  // each landing after the pattern's delay with the boss's bite times the pattern's factor.
  void use_patterns(const Monster& m, Fight& f, double dt, const glm::dvec3& boss_at,
                    const glm::dvec3& prey_at, double rage, double pace) {
    const List& patterns = boss_.sub_list("aoe_patterns");
    if (f.patterns.size() != patterns.size()) {
      // The first use of each comes half its interval into the fight, so they interleave.
      f.patterns.clear();
      for (const Value& v : patterns)
        f.patterns.push_back(0.5 * std::max(1.0, v.to_dict().get_float("every", 10.0)));
    }
    for (size_t i = 0; i < patterns.size(); ++i) {
      f.patterns[i] -= dt;
      if (f.patterns[i] > 0.0) continue;
      const Dict pattern = patterns[i].to_dict();
      f.patterns[i] = std::max(1.0, pattern.get_float("every", 10.0)) * pace;
      const double damage = m.spawn->bite * pattern.get_float("damage_mult", 1.0) * rage;
      for (const glm::vec3& at : BossEncounterManager::strike_points(
               pattern, glm::vec3(boss_at), glm::vec3(prey_at), s_.rng())) {
        const Dict st = BossStrikes::from_pattern(pattern, glm::dvec3(at), damage);
        telegraph(m, st, false);
        f.blows.push_back(Blow{st, false, damage, boss_.get_text("id")});
      }
    }
  }

  void telegraph(const Monster& m, const Dict& strike, bool slam) {
    Dict msg = slam ? Dict{{"id", int64_t{m.spawn->id}},
                           {"pos", strike.get("at")},
                           {"radius", strike.get_float("radius")},
                           {"seconds", strike.get_float("left")},
                           {"shape", "circle"}}
                    : BossStrikes::message(strike, m.spawn->id);
    s_.event_near(m.pos, "telegraph", msg);
  }

  void land(const Blow& b) {
    for (auto& [peer, p] : s_.players()) {
      if (p->dead) continue;
      const glm::dvec3 at(p->pos());
      const bool hit = b.slam ? LairSlam::hits(b.strike, at) : BossStrikes::hits(b.strike, at);
      if (!hit) continue;
      const double dealt =
          PowerCalc::mitigate(b.damage, s_.combat_stats(*p).get_float("def", 0.0), p->level);
      s_.hurt(*p, dealt);
      if (!b.source.empty() && !p->dead)
        s_.afflict(*p, MonsterEffects::roll(b.source, dealt, s_.rng().unit()), VALLEY_ID);
    }
  }

  void drop_chest(const std::set<int>& fighters) {
    const Dict loot = boss_.get_dict("contested_loot_table");
    List chests = BossChests::resolve(boss_, s_.rng());
    if (chests.empty()) return;
    if (loot.get_text("delivery") == "direct") {
      for (int peer : fighters)
        if (Player* p = s_.joined(peer)) open_for(*p, chests);
      return;
    }
    Chest c;
    c.at = Terrain::on_ground(Events::BOSS_SPOT.x, Events::BOSS_SPOT.z);
    c.left = Events::CHEST_SECONDS;
    c.chests = std::move(chests);
    c.kind = BossChests::kind_of(BossChests::headline(c.chests));
    c.fighters = fighters;
    s_.event_near(c.at, "chest",
                  Dict{{"pos", c.at}, {"seconds", Events::CHEST_SECONDS}, {"kind", c.kind}});
    chest_ = std::move(c);
  }

  // Those who fought the boss hold the chest while they stand by it; the longest holder opens it.
  void contest(double dt) {
    Chest& c = *chest_;
    for (int peer : c.fighters) {
      Player* p = s_.joined(peer);
      if (!p || p->dead || Rules::flat_distance(p->pos(), c.at) > Events::CHEST_RADIUS) continue;
      auto it = std::find_if(c.held.begin(), c.held.end(),
                             [&](const auto& h) { return h.first == peer; });
      if (it == c.held.end()) {
        c.held.emplace_back(peer, dt);
      } else {
        it->second += dt;
      }
    }
    c.left -= dt;
    if (c.left > 0.0) return;
    const int64_t winner = Events::chest_winner(c.held);
    s_.event_near(c.at, "chest_claim", Dict{{"winner", winner}});
    if (Player* p = winner ? s_.joined(static_cast<int>(winner)) : nullptr) open_for(*p, c.chests);
    s_.event_near(c.at, "chest_gone", Dict{});
    chest_.reset();
  }

  void open_for(Player& p, const List& chests) { open_chests(s_, p, chests); }

  GameServer& s_;
  Spawn valley_;
  Dict boss_;  // the definition of the valley boss coming or out
  int64_t cursor_ = 0;
  double next_in_;
  std::unordered_map<int, Fight> fights_;
  std::optional<Chest> chest_;
};

}  // namespace

std::unique_ptr<Family> make_bosses(GameServer& s, Router& /*r*/) {
  return std::make_unique<Bosses>(s);
}

}  // namespace zerav::server
