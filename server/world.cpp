#include "server/world.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/monster_brain.hpp"
#include "shared/rules.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"

namespace zerav::server {

namespace {

Spawn fixed_spawn(int id, const glm::vec3& at) {
  Spawn s;
  s.id = id;
  s.kind = Combat::kind_of(id);
  s.level = std::max(1, SpotSpawns::fixed_level(id));
  s.name = SpotSpawns::display_name(id, s.kind);
  s.home = Terrain::on_ground(at.x, at.z);
  s.elite = s.kind == "golem";
  s.max_hp = SpotSpawns::max_hp(s.kind, s.level);
  s.bite = SpotSpawns::bite(s.kind, s.level);
  s.respawn = Combat::monster(s.kind)->respawn;
  s.crystals = Combat::monster(s.kind)->crystals;
  return s;
}

// Bodies on a ring around a centre, the first toward +x.
glm::vec3 ring_point(const glm::vec3& center, int index, int count, double radius) {
  const double a = 2.0 * std::numbers::pi * index / count;
  return {center.x + static_cast<float>(radius * std::cos(a)), center.y,
          center.z + static_cast<float>(radius * std::sin(a))};
}

}  // namespace

GameWorld::~GameWorld() = default;

std::unique_ptr<GameWorld> GameWorld::build() {
  std::unique_ptr<GameWorld> w(new GameWorld());
  w->collision_ = std::make_unique<physics::CollisionWorld>();
  ::zerav::World::build(*w->collision_);
  // Monsters steer around what they cannot walk through: the props and the veins.
  std::vector<glm::vec3> circles;
  for (const Layout::Prop& p : Layout::props()) {
    const double r = Layout::collider_radius(p.kind, p.size);
    if (r > 0.0) circles.emplace_back(p.position.x, p.position.z, static_cast<float>(r));
  }
  for (const glm::vec3& v : Rules::VEINS)
    circles.emplace_back(v.x, v.z, static_cast<float>(::zerav::World::VEIN_RADIUS));
  w->obstacles_ = MonsterSteer::build(circles);

  // The vein camps: three wolves and a golem beyond each vein, away from its refuge.
  for (size_t v = 0; v < Rules::VEINS.size(); ++v) {
    const glm::vec3 camp = Combat::camp_center(Rules::VEINS[v]);
    for (int k = 0; k < 4; ++k) {
      const int id = static_cast<int>(v) * 4 + k;
      w->spawns_.push_back(fixed_spawn(id, ring_point(camp, k, 4, 2.5)));
    }
  }
  // The timed rooms: wolves in the cistern, golems in the sanctum.
  const int first_room = static_cast<int>(Rules::VEINS.size()) * 4;
  for (int i = 0; i < Combat::ROOM_WOLVES; ++i)
    w->spawns_.push_back(
        fixed_spawn(first_room + i, ring_point(Domains::CENTERS[2], i, Combat::ROOM_WOLVES, 18.0)));
  for (int i = 0; i < Combat::ROOM_GOLEMS; ++i)
    w->spawns_.push_back(
        fixed_spawn(first_room + Combat::ROOM_WOLVES + i,
                    ring_point(Domains::CENTERS[3], i, Combat::ROOM_GOLEMS, 20.0)));
  // The spawn plan: one monster per planned spot monster, the lair boss last.
  const auto& plan = SpotSpawns::plan();
  for (size_t i = 0; i < plan.size(); ++i) {
    const SpotSpawns::Entry& e = plan[i];
    const int id = SpotSpawns::fixed_count() + static_cast<int>(i);
    const Dict info = SpotSpawns::info(id);
    Spawn s;
    s.id = id;
    s.kind = e.kind;
    s.name = e.name_es;
    s.level = std::max(1, e.level);
    s.home = Terrain::on_ground(e.home.x, e.home.z);
    s.max_hp = std::max(1.0, info.get_float("max_hp", 1.0));
    s.bite = std::max(1.0, info.get_float("bite", 1.0));
    s.respawn = std::max(1.0, e.respawn);
    s.crystals = static_cast<int>(info.get_int("crystals", 0));
    s.passive = e.passive;
    s.elite = e.elite || e.kind == "golem";
    w->spawns_.push_back(std::move(s));
  }
  // A home inside a prop would hold its monster there for good.
  for (Spawn& s : w->spawns_) {
    const glm::vec2 free = MonsterSteer::free_point(w->obstacles_, {s.home.x, s.home.z},
                                                    MonsterSteer::body_of(s.kind));
    s.home = Terrain::on_ground(free.x, free.y);
  }
  w->id_end_ = SpotSpawns::fixed_count() + SpotSpawns::count() + SpotSpawns::RAID_SLOTS;
  return w;
}

glm::vec3 GameWorld::refuge_point(int domain) const {
  const int d = std::clamp(domain, 0, static_cast<int>(Domains::CENTERS.size()) - 1);
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
  return Terrain::on_ground(c.x, c.z);
}

glm::vec3 GameWorld::clamp_to_domain(const glm::vec3& point) const {
  const int d = Domains::index_of(point);
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
  // Inside the walls, where the ground still has a sample on both sides.
  const auto half = static_cast<float>(Rules::DOMAIN_HALF[static_cast<size_t>(d)] - 0.5);
  return {std::clamp(point.x, c.x - half, c.x + half), point.y,
          std::clamp(point.z, c.z - half, c.z + half)};
}

double GameWorld::ground(double x, double z) const {
  return Terrain::height(x, z);
}

int64_t GameWorld::xp_for(const Spawn& spawn, int player_level) const {
  return SpotSpawns::xp_for(spawn.level, player_level, spawn.elite);
}

}  // namespace zerav::server
