/*
 * Moves one monster per call through idling, chasing, walking home and death. step_monster picks
 * the behaviour from the mode; a chase begins when idle notices prey or when provoke is called,
 * and ends in go_home. Bites are only reported through the hooks, so damage is left to the caller.
 * The state lives in the Monster, which points at its Spawn, so the Spawn must outlive it.
 */
#include "server/monsters.hpp"

#include <cmath>

#include "shared/bite.hpp"
#include "shared/combat.hpp"
#include "shared/monster_brain.hpp"
#include "shared/rules.hpp"

namespace zerav::server {

namespace {

double flat(const glm::vec3& a, const glm::vec3& b) {
  return Rules::flat_distance(a, b);
}

const Combat::MonsterRow& row_of(const Monster& m) {
  // Dereferenced without a check: the spawn's kind must have a row in Combat's table.
  return *Combat::monster(m.spawn->kind);
}

// The second component of a ground point is the world z, hence the to.y wherever a position is
// rebuilt.
glm::vec2 ground_point(const glm::vec3& p) {
  return {p.x, p.z};
}

// Steers toward `goal` by at most `distance` around the obstacles, stopping `short_by` before it,
// then stands on the ground there; true on arrival.
bool walk(Monster& m, const glm::vec3& goal, double distance, const MonsterPlace& place,
          double short_by = 0.0) {
  const double d = flat(m.pos, goal);
  const double go = d - short_by;
  // Returning here also keeps the division by d below away from zero.
  if (go <= 0.001) return true;
  const double body = MonsterSteer::body_of(m.spawn->kind);
  const glm::vec2 from = ground_point(m.pos);
  // With 10 to the goal and a short_by of 2, go is 8 and the aim lies 8/10 of the way along.
  const glm::vec2 aim = from + (ground_point(goal) - from) * static_cast<float>(go / d);
  // Each monster turns to its own preferred side, so that a pack spreads around an obstacle.
  const int side = m.spawn->id % 2 == 0 ? 1 : -1;
  const glm::vec2 to =
      MonsterSteer::step(place.world->obstacles(), from, aim, std::min(distance, go), body, side);
  // A monster that could not move keeps its heading.
  if (to != from) m.yaw = std::atan2(to.x - from.x, to.y - from.y);
  m.pos = glm::vec3(to.x, static_cast<float>(place.world->ground(to.x, to.y)), to.y);
  return distance >= go;
}

// Keeps the monster out of its neighbours without pushing it into an obstacle.
void spread(Monster& m, const MonsterPlace& place, double dt) {
  if (!place.crowd) return;
  const glm::vec2 at = ground_point(m.pos);
  const std::vector<glm::vec3> near = MonsterCrowd::neighbors_of(*place.crowd, place.index, at);
  if (near.empty()) return;
  const double body = MonsterSteer::body_of(m.spawn->kind);
  // The push is capped at what the monster could walk in this tick, so crowding never throws it
  // faster than its own speed.
  const glm::vec2 to = MonsterCrowd::settle(place.world->obstacles(), at, body, near,
                                            row_of(m).speed * dt, m.spawn->id);
  if (to != at) m.pos = glm::vec3(to.x, static_cast<float>(place.world->ground(to.x, to.y)), to.y);
}

// Null when the peer is not in this tick's list, which chase treats as lost prey.
const Prey* find(std::span<const Prey> prey, int peer) {
  for (const Prey& p : prey)
    if (p.peer == peer) return &p;
  return nullptr;
}

void go_home(Monster& m) {
  m.mode = MonsterMode::RETURN;
  m.target = 0;
  // Drops a bite in progress, which would otherwise carry on in the next chase.
  m.windup_left = 0.0;
}

void idle(Monster& m, std::span<const Prey> prey, double dt, RandomSource& rng,
          const MonsterPlace& place) {
  if (!m.spawn->passive) {
    const Prey* best = nullptr;
    double best_d = Combat::AGGRO_RADIUS;
    for (const Prey& p : prey) {
      if (!p.alive || p.safe) continue;
      const double d = flat(m.pos, p.pos);
      // Prey exactly at the radius counts, and of two equally near the later in the list wins.
      if (d <= best_d) {
        best = &p;
        best_d = d;
      }
    }
    if (best) {
      m.mode = MonsterMode::CHASE;
      m.target = best->peer;
      m.wander.reset();
      return;
    }
  }
  if (m.wander) {
    if (walk(m, *m.wander, row_of(m).speed * MonsterBrain::WANDER_SPEED * dt, place)) {
      m.wander.reset();
      m.rest_left = MonsterBrain::rest_time(rng);
    }
    return;
  }
  m.rest_left -= dt;
  if (m.rest_left <= 0.0) m.wander = MonsterBrain::wander_point(m.spawn->home, rng);
}

void chase(Monster& m, std::span<const Prey> prey, double dt, const MonsterPlace& place,
           const MonsterHooks& hooks) {
  const Combat::MonsterRow& row = row_of(m);
  const Prey* p = find(prey, m.target);
  // The leash is measured from the monster's own position to its home, not from the prey.
  if (!p || !p->alive || p->safe || flat(m.pos, m.spawn->home) > Combat::LEASH_RADIUS)
    return go_home(m);
  if (m.windup_left > 0.0) {
    m.windup_left -= dt;
    // While winding up it neither walks nor turns, which gives the prey time to get away.
    if (m.windup_left > 0.0) return;
    m.windup_left = 0.0;
    // The prey is looked up and tested again as the wind-up ends, so dying, dodging or leaving the
    // reach by then avoids the bite.
    const Prey* bitten = find(prey, m.bite_target);
    if (bitten && bitten->alive && !bitten->dodging && Bite::lands(m.pos, bitten->pos, row.reach))
      if (hooks.bite_landed) hooks.bite_landed(m, bitten->peer);
    return;
  }
  const double d = flat(m.pos, p->pos);
  if (d > row.reach) {
    // Toward its own slot on the ring around the prey, so that a pack surrounds it.
    const glm::vec2 slot = MonsterCrowd::surround_goal(ground_point(p->pos), ground_point(m.pos),
                                                       m.spawn->id, row.reach);
    const glm::vec3 goal(slot.x, p->pos.y, slot.y);
    walk(m, goal, row.speed * dt, place);
    spread(m, place, dt);
    return;
  }
  m.yaw = std::atan2(p->pos.x - m.pos.x, p->pos.z - m.pos.z);
  spread(m, place, dt);
  if (m.bite_cooldown > 0.0) return;
  // The cooldown runs during the wind-up too, so the period counts from start to start: with a
  // period of 2 s and a wind-up of 0.5 s, about 1.5 s remain after the bite lands.
  m.bite_cooldown = row.period;
  m.windup_left = Bite::windup(m.spawn->kind);
  m.bite_target = p->peer;
  if (hooks.bite_started) hooks.bite_started(m, p->peer);
}

}  // namespace

Monster spawn_monster(const Spawn& spawn) {
  Monster m;
  m.spawn = &spawn;
  m.pos = spawn.home;
  m.hp = spawn.max_hp;
  m.rest_left = MonsterBrain::REST_MIN;
  return m;
}

void provoke(Monster& m, int peer) {
  // A monster on its way home ignores blows, and one already chasing keeps its first target
  // whoever strikes it.
  if (m.dead || m.mode == MonsterMode::RETURN) return;
  if (m.mode != MonsterMode::CHASE) {
    m.mode = MonsterMode::CHASE;
    m.target = peer;
    m.wander.reset();
  }
}

void step_monster(Monster& m, std::span<const Prey> prey, double dt, RandomSource& rng,
                  const MonsterPlace& place, const MonsterHooks& hooks) {
  if (m.dead) {
    m.respawn_left -= dt;
    // Replacing the whole monster clears target, wind-up and cooldown along with the health and
    // position.
    if (m.respawn_left <= 0.0) m = spawn_monster(*m.spawn);
    return;
  }
  m.bite_cooldown = std::max(0.0, m.bite_cooldown - dt);
  switch (m.mode) {
    case MonsterMode::IDLE:
      idle(m, prey, dt, rng, place);
      break;
    case MonsterMode::CHASE:
      chase(m, prey, dt, place, hooks);
      break;
    case MonsterMode::RETURN:
      // Walking home it heals, and nobody can pull it back until it is there.
      if (walk(m, m.spawn->home, row_of(m).speed * RETURN_PACE * dt, place)) {
        m.mode = MonsterMode::IDLE;
        // Health is restored in one go on arrival.
        m.hp = m.spawn->max_hp;
        m.rest_left = MonsterBrain::REST_MIN;
      }
      break;
  }
}

}  // namespace zerav::server
