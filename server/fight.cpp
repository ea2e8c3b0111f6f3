/*
 * Advances players and monsters by one fixed step and turns player requests into movement,
 * strikes, potions and revivals. Input and click goals are only stored on arrival and used by the
 * next step_players, while action words act at once. Bites and hits between players go through
 * hurt, which may end in die; blows on monsters are settled in deal, which ends in kill or
 * provoke. The dead flag gates these paths, and revive is what lifts it. Events go to players
 * within reach, and changes to wallet, gear or supplies are saved along the way.
 */
#include "server/game.hpp"

// The movement and combat tick: input and click goals, the actions of the body (jump, flight,
// dash, strikes, potions, revival), players' vitals and movement, monsters and their bites,
// death, strikes and kills.

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "shared/balance.hpp"
#include "shared/bite.hpp"
#include "shared/classes.hpp"
#include "shared/combat.hpp"
#include "shared/death_rules.hpp"
#include "shared/domains.hpp"
#include "shared/items.hpp"
#include "shared/monster_brain.hpp"
#include "shared/monster_crowd.hpp"
#include "shared/monster_effects.hpp"
#include "shared/monster_steer.hpp"
#include "shared/mount_rules.hpp"
#include "shared/movement.hpp"
#include "shared/party.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/pvp_rules.hpp"
#include "shared/skill_db.hpp"
#include "shared/status_effects.hpp"
#include "shared/teleports.hpp"

namespace zerav::server {

namespace {

// A strike may come this early by the server's clock and still count: the client's estimate
// runs on the self record it last received.
constexpr double COOLDOWN_GRACE = 0.05;
// A body that falls this far below its domain has left the ground: it goes back to the refuge.
constexpr double FALL_LIMIT = -50.0;

// NaN slips through ordinary comparisons, so on_input and on_target drop non-finite values before
// they can reach a stored input or goal.
bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// --- Input and actions -----------------------------------------------------------------------

void GameServer::on_input(int peer, glm::vec2 move, bool held) {
  Player* p = joined(peer);
  if (!p || !finite(move)) return;
  // The input is stored rather than applied: step_players reads it on each tick, so it stays in
  // force until something replaces it.
  p->input = glm::dvec2(move);
  p->held = held;
}

void GameServer::on_target(int peer, glm::vec3 point) {
  Player* p = joined(peer);
  if (!p || !finite(point)) return;
  // A goal in another domain, or far outside this one, is not a walk: the goal is kept inside.
  p->move.target = glm::dvec3(world_->clamp_to_domain(point));
  // The domains are compared using the raw point, not the clamped one. A goal elsewhere also wipes
  // the earlier goal, so the player ends up with none instead of walking on to the old one.
  if (Domains::index_of(point) != Domains::index_of(p->pos())) p->move.target.reset();
}

void GameServer::add_actions() {
  Router& r = router_;
  // The prefix has seven letters, so substr(7) leaves the kind of revival: "revive_city" gives
  // "city". This handler is not wrapped in alive, since revival is for the dead.
  r.on_prefix("c_action", "revive_",
              [this](const Request& q) { revive(q.player, q.op.substr(7)); });
  // Wraps a member function so that its word is ignored while the player is dead. strike, drink
  // and on_action_word rely on this and do not test it themselves.
  auto alive = [this](void (GameServer::*f)(Player&, std::string_view)) {
    return [this, f](const Request& q) {
      if (!q.player.dead) (this->*f)(q.player, q.op);
    };
  };
  for (const Combat::StrikeRow& row : Combat::SKILLS)
    r.on("c_action", row.kind, alive(&GameServer::strike));
  r.on("c_action", "ultimate", [this](const Request& q) {
    if (!q.player.dead) ultimate(q.player);
  });
  for (std::string_view k : POTION_KINDS) r.on("c_action", k, alive(&GameServer::drink));
  for (std::string_view k : {"jump", "fly", "dash"})
    r.on("c_action", k, alive(&GameServer::on_action_word));
}

// Each branch reports a deed only when the body really did something: a jump by its non-empty
// kind, flight by the flag going up, a dash by its timer growing. Landing from flight or a refused
// dash counts for nothing.
void GameServer::on_action_word(Player& p, std::string_view action) {
  if (action == "jump") {
    const std::string kind = Movement::jump(*p.body, p.move);
    if (!kind.empty()) {
      const Dict hop{{"id", int64_t{p.peer}}, {"kind", kind}};
      // The jumper is left out here, which event_near cannot do, as it sends to everybody in
      // reach.
      for (auto& [id, other] : players_)
        if (id != p.peer && Rules::flat_distance(other->pos(), p.pos()) <= EVENT_REACH)
          event(id, "hop", hop);
      deed(p, "move_fly", "jump", 1);
    }
  } else if (action == "fly") {
    const bool was = p.move.flying;
    Movement::toggle_flight(*p.body, p.move);
    if (!was && p.move.flying) deed(p, "move_fly", "fly", 1);
  } else if (action == "dash") {
    const double before = p.move.dash_left;
    Movement::dash(p.move);
    if (p.move.dash_left > before) deed(p, "move_fly", "dash", 1);
  }
}

// --- Game logic: players ---------------------------------------------------------------------

void GameServer::step_players(double dt) {
  // The order within a player's step matters: timers and effects come first, as damage over time
  // may kill; the dead then leave the loop before regeneration and movement; the move and its
  // clamping to the domain come last.
  for (auto& [peer, pp] : players_) {
    Player& p = *pp;
    for (auto& [kind, left] : p.cooldowns) left = std::max(0.0, left - dt);
    p.combat_left = std::max(0.0, p.combat_left - dt);
    p.pvp_left = std::max(0.0, p.pvp_left - dt);
    if (!p.effects.empty()) {
      EffectRules::TickResult fx = EffectRules::tick(p.effects, dt);
      p.effects = std::move(fx.list);
      // Damage over time is taken straight from health, not through hurt, so it announces no hit
      // and does not renew the combat lock. The dead flag is tested again below because this
      // damage may have just set it.
      if (!p.dead && fx.dot > 0.0) {
        p.hp -= fx.dot;
        if (p.hp <= 0.0) die(p);
      }
      if (!p.dead) {
        const EffectRules::Regen r = EffectRules::regen(p.effects, p.combat_left > 0.0);
        // The rate is a percentage of the maximum per second: 2 percent of 500 health over a tick
        // of 1/60 s restores about 0.17.
        p.hp = std::min(p.max_hp(), p.hp + r.hp_pct / 100.0 * p.max_hp() * dt);
        p.chi = std::min(p.max_chi(), p.chi + r.chi_pct / 100.0 * p.max_chi() * dt);
      }
    }
    p.move.speed_mult = EffectRules::speed_mult(p.effects);
    // The larger of the two factors is used, not their product, so a slowing effect does not bring
    // a rider below the mount's own speed.
    if (p.mounted) p.move.speed_mult = std::max(MountRules::SPEED_MULT, p.move.speed_mult);
    p.move.held = EffectRules::held(p.effects);
    if (p.dead) {
      p.down_left = std::max(0.0, p.down_left - dt);
      // When the wait runs out the player is revived without being asked. down_left is 0 by then,
      // which lets the call past the choice test in revive.
      if (p.down_left <= 0.0) revive(p, "city");
      continue;
    }
    p.chi = std::min(p.max_chi(), p.chi + Rules::CHI_REGEN * dt);
    if (Rules::zone_at(p.pos()) == Rules::Zone::SAFE)
      p.hp = std::min(p.max_hp(), p.hp + Rules::SAFE_HP_REGEN * dt);
    // A stopping effect blanks the input for this tick only. The stored input is untouched, so a
    // player still holding a direction moves again once the effect ends.
    const glm::dvec2 input = EffectRules::stopped(p.effects) ? glm::dvec2(0.0) : p.input;
    Movement::step(*p.body, p.move, input, dt, p.held);
    const glm::vec3 kept = world_->clamp_to_domain(p.pos());
    // Only x and z are brought back inside the domain. Height stays as the movement step left it,
    // so the fall test below still sees the true depth.
    p.body->position.x = kept.x;
    p.body->position.z = kept.z;
    if (p.body->position.y < FALL_LIMIT) {
      p.body->position = glm::dvec3(world_->refuge_point(Domains::index_of(p.pos())));
      // Without this the body would arrive at the refuge still carrying the speed of its fall.
      p.body->velocity = glm::dvec3(0.0);
    }
  }
}

// Spends one potion and starts its cooldown before applying the effect, even when health or chi is
// already full. A running cooldown is refused silently, an empty stock with a notice.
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
    // The event carries what was really gained, not the potion's strength: at 480 of 500 health, a
    // potion of 100 reports 20.
    event_near(
        p.pos(), "healed",
        Dict{{"pos", p.pos()}, {"amount", static_cast<int64_t>(std::llround(p.hp - before))}});
  } else {
    p.chi = std::min(p.max_chi(), p.chi + row->amount);
  }
  // A failed write is logged only; the lower count stays in memory and the drink stands.
  if (!store_.save_record(p.account, "supplies", Value(p.supplies)))
    log::error("no se pudo guardar a {}: {}", p.name, store_.last_error());
}

// --- Game logic: monsters --------------------------------------------------------------------

void GameServer::step_monsters(double dt) {
  // The players are copied once, so every monster in this tick judges the same positions and
  // states, even if an earlier bite has killed somebody. bitten therefore tests for death again.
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
    // Busy or dead monsters are stepped however far the players are, so a chase can end and a
    // fallen one is not left frozen. Only living idle ones need a player close by.
    bool near = all_awake_ || m.mode != MonsterMode::IDLE || m.dead;
    for (size_t i = 0; !near && i < prey.size(); ++i)
      near = Rules::flat_distance(prey[i].pos, m.pos) <= MonsterBrain::AWAKE_DISTANCE;
    if (!near) continue;
    awake.push_back(&m);
    // bodies runs parallel to awake, so a dead monster keeps an empty slot; skipping it would
    // shift the index that MonsterPlace passes along. The vector holds x, z and the body size, not
    // a height.
    bodies.push_back(
        m.dead ? std::nullopt
               : std::optional<glm::vec3>(glm::vec3(
                     m.pos.x, m.pos.z, static_cast<float>(MonsterSteer::body_of(m.spawn->kind)))));
  }
  // Built before any monster moves, so the neighbours each one sees do not depend on the order of
  // the loop.
  const MonsterCrowd::NeighbourGrid crowd = MonsterCrowd::grid(bodies);
  for (size_t i = 0; i < awake.size(); ++i) {
    const MonsterPlace place{world_.get(), &crowd, static_cast<int>(i)};
    step_monster(*awake[i], prey, dt, rng_, place, hooks);
  }
}

void GameServer::bitten(const Monster& m, int peer) {
  Player* p = joined(peer);
  // Another monster may have killed this player earlier in the same tick, after the prey list was
  // made.
  if (!p || p->dead) return;
  // The level gap first, then the player's defence.
  const double raw = Balance::spot_bite(m.spawn->bite, m.spawn->level, p->level);
  const double bite = PowerCalc::mitigate(raw, combat_stats(*p).get_float("def", 0.0), p->level);
  hurt(*p, bite);
  // The spawn's source selects the effect to roll when it is set; otherwise the monster's kind
  // does.
  const std::string& source = m.spawn->source.empty() ? m.spawn->kind : m.spawn->source;
  // The roll comes after hurt because the bite may have killed, and the fallen take no new effect.
  // It is given the bite after defence but before what hurt takes off for running effects.
  if (!p->dead) afflict(*p, MonsterEffects::roll(source, bite, rng_.unit()), m.spawn->id);
}

// Scales the damage by the player's effects, then lets on_damage absorb part or all of it and
// keeps the effect list that this returns. The combat lock is renewed even when nothing gets
// through, but no hit is announced then.
void GameServer::hurt(Player& p, double amount, int64_t by, bool crit) {
  if (p.dead) return;
  EffectRules::DamageResult r =
      EffectRules::on_damage(p.effects, amount * EffectRules::taken_mult(p.effects));
  p.effects = std::move(r.list);
  p.combat_left = Teleports::COMBAT_LOCK;
  if (r.amount <= 0.0) return;
  // Damage that gets through costs at least 1: 0.3 rounds to 0 and becomes 1, while 12.6 becomes
  // 13. Health drops by the same whole number the event shows.
  const auto dealt = std::max<int64_t>(1, std::llround(r.amount));
  p.hp -= static_cast<double>(dealt);
  event_near(p.pos(), "hit",
             Dict{{"pos", p.pos()},
                  {"amount", dealt},
                  {"crit", crit},
                  {"player", int64_t{p.peer}},
                  {"by", by}});
  if (p.hp <= 0.0) die(p);
}

void GameServer::afflict(Player& p, const Dict& on_hit, int64_t source) {
  const std::string id = on_hit.get_text("id");
  // An empty id means there is no effect to apply.
  if (id.empty() || p.dead) return;
  p.effects =
      EffectRules::add(p.effects, id, on_hit.get_float("dur"), on_hit.get_float("value"), source);
  event_near(p.pos(), "effect",
             Dict{{"fx", id}, {"left", on_hit.get_float("dur")}, {"player", int64_t{p.peer}}});
}

void GameServer::send_effects(Player& p) {
  const Dict local{{"combat_left", p.combat_left},
                   {"pvp_left", p.pvp_left},
                   {"notoriety", int64_t{p.notoriety}},
                   {"clean_time", p.clean_time},
                   {"safe", !p.dead && Rules::zone_at(p.pos()) == Rules::Zone::SAFE}};
  List list = StatusEffects::collect(local);
  for (Value& v : StatusEffects::from_engine(p.effects)) list.push_back(std::move(v));
  // The states derived from the player's own timers were put in first, so an overlong list loses
  // running effects from its end.
  if (list.size() > static_cast<size_t>(StatusEffects::MAX_ENTRIES))
    list.resize(StatusEffects::MAX_ENTRIES);
  List sig = StatusEffects::signature(list, time_);
  // What is compared is the signature made from the list and the server clock, not the list
  // itself. effects_due forces a send even when the signature is unchanged.
  if (!p.effects_due && sig == p.effects_sent) return;
  p.effects_due = false;
  p.effects_sent = std::move(sig);
  send(p.peer, "s_effects", List{Value(list)});
}

void GameServer::die(Player& p) {
  // Health is set to exactly 0, however far the last blow overshot.
  p.hp = 0.0;
  p.dead = true;
  p.down_left = DeathRules::DOWN_SECONDS;
  // Death clears what runs on the body but the lasting effects.
  p.effects = EffectRules::kept(p.effects);
  // Input and goal are cleared so that the revived body does not set off on an order given before
  // the death.
  p.input = glm::dvec2(0.0);
  p.move.target.reset();
  p.body->velocity = glm::dvec3(0.0, p.body->velocity.y, 0.0);
}

void GameServer::revive(Player& p, std::string_view kind) {
  if (!p.dead) return;
  // While the wait runs, can_choose decides whether a choice is accepted yet; at 0 any call
  // passes.
  if (p.down_left > 0.0 && !DeathRules::can_choose(p.down_left)) return;
  const DeathRules::ReviveResult r = DeathRules::revive(kind, p.wallet_int("gold"));
  // Nothing has been changed up to here, so a refusal leaves the player down with the wait still
  // running.
  if (!r.ok) return notice(p.peer, r.reason);
  p.dead = false;
  p.down_left = 0.0;
  // r.hp is a share of the maximum: 0.5 of 800 gives 400.
  p.hp = p.max_hp() * r.hp;
  if (r.where == "city") {
    const int domain = Domains::index_of(p.pos());
    // Rooms have no refuge of their own: the fallen go back to the valley.
    p.body->position = glm::dvec3(world_->refuge_point(Domains::is_room(p.pos()) ? 0 : domain));
    p.body->velocity = glm::dvec3(0.0);
  }
  if (r.cost > 0) {
    p.wallet.set("gold", p.wallet_int("gold") - r.cost);
    save(p, false);
  }
  // Sent after any move to the refuge, so those told are the ones near where the player now
  // stands.
  event_near(p.pos(), "revived", Dict{{"id", int64_t{p.peer}}, {"pos", p.pos()}});
}

// --- Game logic: strikes and kills -----------------------------------------------------------

void GameServer::strike(Player& p, std::string_view kind) {
  // strike is registered only for the kinds in Combat::SKILLS, so the lookup is used without a
  // null test. A caller passing any other word would break that.
  const Combat::StrikeRow& row = *Combat::skill(kind);
  if (!Combat::unlocked(kind, p.level))
    return notice(p.peer, fmt::format(fmt::runtime(Notice::LOCKED), row.level));
  if (p.cooldown(kind) > COOLDOWN_GRACE) return;
  const double cost = PowerCalc::chi_cost(kind, p.hero, p.level);
  // The small margin keeps rounding error in the running chi total from refusing a strike the
  // player can just afford. All refusals stand before the first change, so a refused strike costs
  // nothing.
  if (p.chi + 1e-9 < cost) return notice(p.peer, Notice::NO_CHI);
  p.chi -= cost;
  // The reduction is a percentage held between 0 and 30: a stat of 45 counts as 30 and turns a
  // cooldown of 10 s into 7 s.
  const double cut = std::clamp(p.stats.get_float("cooldown_reduction", 0.0), 0.0, 30.0) / 100.0;
  p.cooldowns[std::string(kind)] = row.cooldown * (1.0 - cut);
  p.self_due = true;
  Movement::root(p.move, kind);

  const double reach = Classes::reach(p.hero, row);
  const glm::vec3 at = p.pos();
  std::vector<Target> hits = targets_near(p, at, reach);
  // targets_near sorts by distance, so cutting the list to one keeps the nearest target.
  if (!row.area && hits.size() > 1) hits.resize(1);
  Dict msg{{"id", int64_t{p.peer}}, {"kind", std::string(kind)}, {"ultimate", false}};
  aim(p, msg, hits.empty() ? nullptr : &hits.front());
  if (row.area) msg.set("area", Dict{{"center", at}, {"radius", reach}});
  // Sent before deal, so the swing goes out ahead of the hits it causes.
  event_near(at, "strike", msg);
  const double base =
      PowerCalc::hit(Combat::damage(kind, p.level), combat_stats(p).get_float("atk", 100.0));
  // The families hear of each swing, even one that finds no target, and before deal changes any
  // health.
  for (const auto& f : router_.families()) f->swung(p, kind, reach, base);
  deal(p, hits, base);
}

void GameServer::ultimate(Player& p) {
  if (p.ultimate + 1e-9 < Skills::ULTIMATE_FULL) return;
  // Emptied before deal, which adds charge for each target hit, so the ultimate's own hits already
  // count toward the next one.
  p.ultimate = 0.0;
  p.self_due = true;
  Movement::root(p.move, "skill");
  // Centred on the nearest target within its range, or on the caster without one.
  const Skills::UltimateSpec& u = Skills::ULTIMATE;
  const std::vector<Target> near = targets_near(p, p.pos(), u.range);
  const glm::vec3 centre = near.empty() ? p.pos() : near.front().at;
  std::vector<Target> hits = targets_near(p, centre, u.radius);
  // The list is sorted from the centre outward, so those beyond the limit are the farthest from
  // it.
  if (hits.size() > static_cast<size_t>(u.max_targets)) hits.resize(u.max_targets);
  Dict msg{{"id", int64_t{p.peer}}, {"kind", "skill"}, {"ultimate", true}};
  aim(p, msg, near.empty() ? nullptr : &near.front());
  msg.set("area", Dict{{"center", centre}, {"radius", u.radius}});
  event_near(p.pos(), "strike", msg);
  // Growth starts from a factor of 1 at level 1. With a step of 0.1 per level, level 6 would give
  // 1.5 times the damage.
  const double grown = num::round_half_away(
      u.damage * (1.0 + Combat::DAMAGE_PER_LEVEL * (static_cast<double>(p.level) - 1.0)));
  const double base = PowerCalc::hit(grown, combat_stats(p).get_float("atk", 100.0));
  for (const auto& f : router_.families()) f->swung(p, "ultimate", u.range, base);
  deal(p, hits, base);
}

// Collects living monsters and players that p may hurt, within a flat reach and at most 3 units of
// height apart. Monsters are gathered first and the sort is stable, so they precede players at
// equal distance. The targets point into the server's own monsters and players, so use them within
// the current action and do not keep them.
std::vector<GameServer::Target> GameServer::targets_near(const Player& p, const glm::vec3& centre,
                                                         double reach) {
  std::vector<Target> out;
  for (Monster& m : monsters_) {
    if (m.dead || std::abs(m.pos.y - centre.y) > 3.0) continue;
    const double d = Rules::flat_distance(m.pos, centre);
    if (d <= reach) out.push_back(Target{d, m.pos, &m, nullptr});
  }
  for (auto& [peer, other] : players_) {
    if (!may_hurt(p, *other)) continue;
    const glm::vec3 o = other->pos();
    const double d = Rules::flat_distance(o, centre);
    if (d <= reach && std::abs(o.y - centre.y) <= 3.0)
      out.push_back(Target{d, o, nullptr, other.get()});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Target& a, const Target& b) { return a.distance < b.distance; });
  return out;
}

void GameServer::aim(Player& p, Dict& msg, const Target* first) {
  if (first) {
    msg.set("at", first->at);
    // With x given before z, yaw 0 faces along +z and a target straight along +x gives a quarter
    // turn.
    p.move.yaw = std::atan2(first->at.x - p.pos().x, first->at.z - p.pos().z);
  } else {
    msg.set("at", Value());
  }
  const Dict weapon = Items::worn(p.gear, "weapon");
  msg.set("grade", weapon.get_int("grade", 0));
  msg.set("plus", weapon.get_int("plus", 0));
  msg.set("tier", weapon.get_int("grade", 0));
}

void GameServer::deal(Player& p, const std::vector<Target>& hits, double base) {
  if (hits.empty()) return;
  const Dict stats = combat_stats(p);
  const double crit_rate = stats.get_float("crit_rate", 0.0) / 100.0;
  // Critical damage is a percentage of the normal hit: 150 turns 200 into 300. Values under 100
  // count as 100, so a critical cannot weaken a blow.
  const double crit_dmg = std::max(100.0, stats.get_float("crit_dmg", 150.0)) / 100.0;
  p.combat_left = Teleports::COMBAT_LOCK;
  const double charge =
      Skills::CHARGE_PER_HIT * Progression::charge_factor(p.story.get_dict("progress"));
  for (const Target& t : hits) {
    const bool crit = rng_.unit() < crit_rate;
    // Charge is added per target, not per strike, so an area strike on four targets adds four
    // times as much, up to the cap.
    p.ultimate = std::min(Skills::ULTIMATE_FULL, p.ultimate + charge);
    if (t.player) {
      Player& o = *t.player;
      if (!may_hurt(p, o)) continue;  // an earlier hit of this strike may have felled it
      // Read before the blow lands, so the kill is judged by how the victim stood when struck.
      const bool provoked = provokes(o);
      const double dealt = PowerCalc::mitigate(base * (crit ? crit_dmg : 1.0),
                                               combat_stats(o).get_float("def", 0.0), o.level);
      p.pvp_left = Teleports::PVP_LOCK;
      o.pvp_left = Teleports::PVP_LOCK;
      hurt(o, dealt, p.peer, crit);
      if (o.dead) player_killed(p, o, provoked);
      continue;
    }
    Monster* m = t.monster;
    const double dealt = base * Balance::spot_dealt(m->spawn->level, p.level);
    const auto amount = std::max<int64_t>(1, std::llround(crit ? dealt * crit_dmg : dealt));
    m->hp -= static_cast<double>(amount);
    // Called before the death test, so for a killing blow the families receive struck first and
    // killed afterwards. The amount may exceed the health that was left.
    for (const auto& f : router_.families()) f->struck(p, *m, static_cast<double>(amount));
    event_near(m->pos, "hit",
               Dict{{"pos", m->pos},
                    {"amount", amount},
                    {"crit", crit},
                    {"player", 0},
                    {"by", int64_t{p.peer}}});
    if (m->hp <= 0.0) {
      kill(p, *m);
    } else {
      // Only a monster struck while idle calls its pack, so the mode has to be read before provoke
      // acts on the monster.
      if (m->mode == MonsterMode::IDLE) call_pack(*m, p.peer);
      provoke(*m, p.peer);
    }
  }
}

// --- Fights between players ------------------------------------------------------------------

bool GameServer::provokes(const Player& p) {
  return p.posture == PvpRules::HOSTILE || PvpRules::wanted(p.notoriety);
}

// The rule is one-sided: it weighs the attacker's posture against the target's standing, so one
// player may be able to hurt another who cannot strike back. It is asked both when targets are
// gathered and again before each hit.
bool GameServer::may_hurt(const Player& from, const Player& to) const {
  return &from != &to && !from.dead && !to.dead && Rules::can_damage(from.pos(), to.pos()) &&
         PvpRules::may_attack(from.posture, provokes(to));
}

void GameServer::player_killed(Player& killer, Player& victim, bool provoked) {
  // Kept to compare at the end, so the profile is announced anew only if this kill changed whether
  // the killer is wanted.
  const bool was_wanted = PvpRules::wanted(killer.notoriety);
  const int before = killer.notoriety;
  killer.notoriety = PvpRules::after_kill(killer.notoriety, provoked);
  if (killer.notoriety != before) killer.clean_time = 0.0;
  // Copies posture and notoriety into the world record, which the save at the end of this method
  // writes.
  keep_pvp(killer);
  // A wanted player's fall pays the bounty and costs the fallen a share of the gold.
  if (PvpRules::wanted(victim.notoriety)) {
    // The bounty is a fixed sum, not taken from the victim's purse, so it is paid even if the
    // victim has no gold. The saturating add keeps a huge balance from overflowing.
    killer.wallet.set("gold",
                      num::sat_add(killer.wallet_int("gold"), int64_t{PvpRules::BOUNTY_GOLD}));
    const int64_t gold = victim.wallet_int("gold");
    // The loss is rounded down: a tenth of 1005 gold costs 100 and leaves 905.
    victim.wallet.set("gold", gold - static_cast<int64_t>(std::floor(static_cast<double>(gold) *
                                                                     PvpRules::WANTED_LOSS)));
    save_records(victim, {"wallet"});
    event(killer.peer, "gains",
          Dict{{"xp", 0},
               {"currencies", Dict{{"gold", int64_t{PvpRules::BOUNTY_GOLD}}}},
               {"items", Dict{}}});
  }
  killer.self_due = true;
  victim.self_due = true;
  save_records(killer, {"wallet", "world"});
  if (PvpRules::wanted(killer.notoriety) != was_wanted) profile_changed(killer);
}

void GameServer::keep_pvp(Player& p) {
  p.world.set("pvp", Dict{{"posture", int64_t{p.posture}}, {"notoriety", int64_t{p.notoriety}}});
}

Dict GameServer::combat_stats(const Player& p) const {
  // Worked out anew on each call, so an effect that starts or ends shows in the very next blow.
  return EffectRules::apply_stats(p.stats, p.effects);
}

void GameServer::call_pack(const Monster& caller, int peer) {
  std::vector<MonsterBrain::PackCandidate> candidates;
  std::vector<Monster*> by_id;
  for (Monster& m : monsters_) {
    if (&m == &caller || m.dead || m.mode != MonsterMode::IDLE || m.spawn->passive) continue;
    if (Rules::flat_distance(m.pos, caller.pos) > MonsterBrain::PACK_RADIUS) continue;
    // The number stored is the position in by_id, not the spawn's id, because the loop below uses
    // what helpers returns as an index into that list.
    candidates.push_back({m.pos, static_cast<int64_t>(by_id.size())});
    by_id.push_back(&m);
  }
  for (int64_t i : MonsterBrain::helpers(caller.pos, candidates))
    provoke(*by_id[static_cast<size_t>(i)], peer);
}

// Closes the monster's fight, then hands out currency, loot and experience. The monster stays in
// monsters_, marked dead with its respawn wait set, so target pointers held by the running strike
// remain valid.
void GameServer::kill(Player& p, Monster& m) {
  m.hp = 0.0;
  m.dead = true;
  m.mode = MonsterMode::IDLE;
  m.windup_left = 0.0;
  m.respawn_left = m.spawn->respawn;
  // Taken before gain_xp, so the reward follows the level the killer had at the moment of the
  // kill.
  const int64_t xp = world_->xp_for(*m.spawn, p.level);
  Dict currencies;
  if (m.spawn->crystals > 0) {
    p.wallet.set("crystals", num::sat_add(p.wallet_int("crystals"), m.spawn->crystals));
    currencies.set("crystals", m.spawn->crystals);
  }
  bool gear_changed = false;
  // With a full bag the roll is skipped altogether.
  if (static_cast<int>(p.gear.get("items").to_list().size()) < Items::CAPACITY) {
    const Dict drop = Items::roll(m.spawn->kind, rng_);
    if (!drop.empty()) {
      p.gear = Items::add(p.gear, drop.get_text("slot"), static_cast<int>(drop.get_int("rarity")));
      // This relies on Items::add putting the new item at the end of the list.
      event(p.peer, "loot", Dict{{"item", p.gear.get("items").to_list().back()}});
      send(p.peer, "s_gear", List{Value(p.gear)});
      gear_changed = true;
    }
  }
  // Party members near the kill share it: each gains its own experience of the monster times the
  // party's multiplier; the killer alone gets the currencies and the loot.
  std::vector<std::pair<int64_t, glm::vec3>> positions{{p.peer, p.pos()}};
  for (int64_t mate : Party::members(parties_, Party::party_of(parties_, p.peer)))
    if (Player* o = joined(static_cast<int>(mate)); o && o != &p && !o->dead)
      positions.emplace_back(mate, o->pos());
  const std::vector<Party::Share> shares =
      Party::kill_shares(parties_, {int64_t{p.peer}}, positions, m.pos);
  for (const Party::Share& s : shares) {
    Player* mate = joined(static_cast<int>(s.peer));
    // The killer is passed over here and paid further down, together with the currencies.
    if (!mate || mate == &p) continue;
    const auto share = static_cast<int64_t>(
        std::llround(static_cast<double>(world_->xp_for(*m.spawn, mate->level)) * s.mult));
    event(mate->peer, "gains", Dict{{"xp", share}, {"currencies", Dict{}}, {"items", Dict{}}});
    gain_xp(*mate, share);
    save(*mate, false);
  }
  // Stays at 1 when the killer has no entry among the shares, so the full experience is paid.
  double mult = 1.0;
  for (const Party::Share& s : shares)
    if (s.peer == p.peer) mult = s.mult;
  const auto own = static_cast<int64_t>(std::llround(static_cast<double>(xp) * mult));
  event(p.peer, "gains", Dict{{"xp", own}, {"currencies", currencies}, {"items", Dict{}}});
  gain_xp(p, own);
  // The families come after gain_xp, so they see any new level. The save comes last, once
  // experience, crystals and loot are all in place.
  for (const auto& f : router_.families()) f->killed(p, m);
  deed(p, "kill_mob", m.spawn->kind, 1);
  save(p, gear_changed);
}

void GameServer::gain_xp(Player& p, int64_t amount) {
  const int before = p.level;
  const Combat::LevelUp up = Combat::add_xp(p.level, p.xp, amount);
  p.level = up.level;
  p.xp = up.xp;
  // Without a new level only the experience changes, with no refill and no announcement.
  if (p.level == before) return;
  refresh_stats(p);
  // Filled after refresh_stats, so that the maxima used are those of the new level.
  p.hp = p.max_hp();
  p.chi = p.max_chi();
  event_near(p.pos(), "levelup", Dict{{"id", int64_t{p.peer}}, {"level", p.level}});
  profile_changed(p);
}

void GameServer::place(Player& p, const glm::vec3& at) {
  p.body->position = glm::dvec3(at);
  p.body->velocity = glm::dvec3(0.0);
  // An old click goal would make the player walk off from the new place at once.
  p.move.target.reset();
}

}  // namespace zerav::server
