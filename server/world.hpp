// The world the stand-in server runs and its bots predict on: the shared collision world of the
// four domains, the obstacles monsters steer around, and every monster of the id space it
// spawns (vein camps, room monsters, the spawn plan) with its kind, level, home, health and bite.
// Both peers must build the same one, so it comes from the shared rule modules alone.
#pragma once

#include "engine/physics/collision_world.hpp"
#include "shared/monster_steer.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zerav::server {

struct Spawn {
  int id = 0;
  std::string kind;  // "wolf", "golem" or "boss"
  std::string name;
  // What its bites afflict with (MonsterEffects' source): a boss id, or "" for the kind.
  std::string source;
  int level = 1;
  glm::vec3 home{0.0f};
  double max_hp = 1.0;
  double bite = 1.0;
  double respawn = 15.0;
  int64_t xp = 0;
  int crystals = 0;
  bool passive = false;
  bool elite = false;
};

class GameWorld {
 public:
  static std::unique_ptr<GameWorld> build();
  ~GameWorld();

  const physics::CollisionWorld& collision() const { return *collision_; }
  const std::vector<Spawn>& spawns() const { return spawns_; }
  // The circles monsters steer around: the props with a collider and the veins.
  const MonsterSteer::ObstacleField& obstacles() const { return obstacles_; }
  // The terrain height at a ground point.
  double ground(double x, double z) const;
  // Ids at or past this name no monster.
  int monster_id_end() const { return id_end_; }
  // Where a joining or revived player stands in a domain: beside its refuge's centre.
  glm::vec3 refuge_point(int domain) const;
  // Keeps a point inside its domain's square.
  glm::vec3 clamp_to_domain(const glm::vec3& point) const;
  // The experience a player of `player_level` earns for a kill of this spawn.
  int64_t xp_for(const Spawn& spawn, int player_level) const;

 private:
  GameWorld() = default;
  std::unique_ptr<physics::CollisionWorld> collision_;
  MonsterSteer::ObstacleField obstacles_;
  std::vector<Spawn> spawns_;
  int id_end_ = 0;
};

}  // namespace zerav::server
