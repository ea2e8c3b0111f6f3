// The server's monsters: each spawn's live state and one behaviour step on the shared monster
// rules: rest and wander at home, chase the nearest prey in aggro reach to an attack slot around
// it, steer around obstacles and keep apart from one another, bite with a wind-up, give up past
// the leash and walk home healing, and come back after their respawn time.
#pragma once

#include "engine/core/random.hpp"
#include "server/world.hpp"
#include "shared/monster_crowd.hpp"
#include "shared/monster_steer.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zerav::server {

// A monster walks home this much faster than it chases.
constexpr double RETURN_PACE = 1.5;

enum class MonsterMode : uint8_t { IDLE, CHASE, RETURN };

struct Monster {
  const Spawn* spawn = nullptr;
  glm::vec3 pos{0.0f};
  float yaw = 0.0f;
  double hp = 1.0;
  bool dead = false;
  double respawn_left = 0.0;
  MonsterMode mode = MonsterMode::IDLE;
  int target = 0;  // the prey's peer id while chasing
  double rest_left = 0.0;
  std::optional<glm::vec3> wander;
  double bite_cooldown = 0.0;
  double windup_left = 0.0;  // above 0 while a bite is under way
  int bite_target = 0;
};

// A player as the monsters see it.
struct Prey {
  int peer = 0;
  glm::vec3 pos{0.0f};
  bool alive = true;
  bool safe = false;     // inside a SAFE zone: never chased
  bool dodging = false;  // inside the dodge window of a dash
};

struct MonsterHooks {
  std::function<void(const Monster&, int peer)> bite_started;
  std::function<void(const Monster&, int peer)> bite_landed;
};

// What a step needs of the world around the monster.
struct MonsterPlace {
  const GameWorld* world = nullptr;
  const MonsterCrowd::NeighbourGrid* crowd = nullptr;  // awake monsters, indexed as stepped
  int index = 0;                                       // this monster's index in that grid
};

Monster spawn_monster(const Spawn& spawn);
// The monster turns on `peer` (struck by it), unless it is dead or already walking home.
void provoke(Monster& m, int peer);
// One step of `dt` seconds.
void step_monster(Monster& m, std::span<const Prey> prey, double dt, RandomSource& rng,
                  const MonsterPlace& place, const MonsterHooks& hooks);

}  // namespace zerav::server
