#include "server/monsters.hpp"

#include <cmath>

#include "shared/bite.hpp"
#include "shared/combat.hpp"
#include "shared/rules.hpp"

namespace zerav::server {

namespace {

double flat(const glm::vec3& a, const glm::vec3& b) {
  return Rules::flat_distance(a, b);
}

const Combat::MonsterRow& row_of(const Monster& m) {
  return *Combat::monster(m.spawn->kind);
}

// Walks toward `goal` by at most `distance`, stopping `short_by` before it; true on arrival.
bool walk(Monster& m, const glm::vec3& goal, double distance, double short_by = 0.0) {
  const double d = flat(m.pos, goal);
  const double go = d - short_by;
  if (go <= 0.001) return true;
  const float dx = goal.x - m.pos.x;
  const float dz = goal.z - m.pos.z;
  m.yaw = std::atan2(dx, dz);
  const double s = std::min(distance, go) / d;
  m.pos.x += static_cast<float>(dx * s);
  m.pos.z += static_cast<float>(dz * s);
  return distance >= go;
}

const Prey* find(std::span<const Prey> prey, int peer) {
  for (const Prey& p : prey)
    if (p.peer == peer) return &p;
  return nullptr;
}

void go_home(Monster& m) {
  m.mode = MonsterMode::RETURN;
  m.target = 0;
  m.windup_left = 0.0;
}

void idle(Monster& m, std::span<const Prey> prey, double dt, RandomSource& rng) {
  if (!m.spawn->passive) {
    const Prey* best = nullptr;
    double best_d = Combat::AGGRO_RADIUS;
    for (const Prey& p : prey) {
      if (!p.alive || p.safe) continue;
      const double d = flat(m.pos, p.pos);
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
    if (walk(m, *m.wander, row_of(m).speed * WANDER_SPEED * dt)) {
      m.wander.reset();
      m.rest_left = rng.range(REST_MIN, REST_MAX);
    }
    return;
  }
  m.rest_left -= dt;
  if (m.rest_left > 0.0) return;
  // Evenly over the disc around home: the square root spreads the distances.
  const double angle = rng.unit() * 2.0 * M_PI;
  const double dist = WANDER_RADIUS * std::sqrt(rng.unit());
  m.wander = m.spawn->home + glm::vec3(static_cast<float>(std::cos(angle) * dist), 0.0f,
                                       static_cast<float>(std::sin(angle) * dist));
}

void chase(Monster& m, std::span<const Prey> prey, double dt, const MonsterHooks& hooks) {
  const Combat::MonsterRow& row = row_of(m);
  const Prey* p = find(prey, m.target);
  if (!p || !p->alive || p->safe || flat(m.pos, m.spawn->home) > Combat::LEASH_RADIUS)
    return go_home(m);
  if (m.windup_left > 0.0) {
    m.windup_left -= dt;
    if (m.windup_left > 0.0) return;
    m.windup_left = 0.0;
    const Prey* bitten = find(prey, m.bite_target);
    if (bitten && bitten->alive && !bitten->dodging && Bite::lands(m.pos, bitten->pos, row.reach))
      if (hooks.bite_landed) hooks.bite_landed(m, bitten->peer);
    return;
  }
  const double d = flat(m.pos, p->pos);
  if (d > row.reach) {
    walk(m, p->pos, row.speed * dt, row.reach * 0.85);
    return;
  }
  m.yaw = std::atan2(p->pos.x - m.pos.x, p->pos.z - m.pos.z);
  if (m.bite_cooldown > 0.0) return;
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
  m.rest_left = REST_MIN;
  return m;
}

void provoke(Monster& m, int peer) {
  if (m.dead || m.mode == MonsterMode::RETURN) return;
  if (m.mode != MonsterMode::CHASE) {
    m.mode = MonsterMode::CHASE;
    m.target = peer;
    m.wander.reset();
  }
}

void step_monster(Monster& m, std::span<const Prey> prey, double dt, RandomSource& rng,
                  const MonsterHooks& hooks) {
  if (m.dead) {
    m.respawn_left -= dt;
    if (m.respawn_left <= 0.0) m = spawn_monster(*m.spawn);
    return;
  }
  m.bite_cooldown = std::max(0.0, m.bite_cooldown - dt);
  switch (m.mode) {
    case MonsterMode::IDLE:
      idle(m, prey, dt, rng);
      break;
    case MonsterMode::CHASE:
      chase(m, prey, dt, hooks);
      break;
    case MonsterMode::RETURN:
      // Walking home it heals, and nobody can pull it back until it is there.
      if (walk(m, m.spawn->home, row_of(m).speed * RETURN_PACE * dt)) {
        m.mode = MonsterMode::IDLE;
        m.hp = m.spawn->max_hp;
        m.rest_left = REST_MIN;
      }
      break;
  }
}

}  // namespace zerav::server
