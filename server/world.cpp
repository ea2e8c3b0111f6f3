#include "server/world.hpp"

#include <algorithm>
#include <cmath>

#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/rules.hpp"

namespace zerav::server {

namespace {

// Flat ground over each domain's square until the shared terrain and scenery are in the tree.
void add_ground(physics::CollisionWorld& world) {
  for (size_t d = 0; d < Domains::CENTERS.size(); ++d) {
    const int side = static_cast<int>(Rules::DOMAIN_HALF[d]) * 2 + 1;
    world.add_height_field(Domains::CENTERS[d].x, Domains::CENTERS[d].z, side,
                           std::vector<double>(static_cast<size_t>(side) * side, 0.0));
  }
  world.finish();
}

Spawn fixed_spawn(int id, const glm::vec3& home) {
  Spawn s;
  s.id = id;
  s.kind = Combat::kind_of(id);
  const Combat::MonsterRow* row = Combat::monster(s.kind);
  s.name = std::string(row->name);
  s.level = row->level;
  s.home = home;
  s.max_hp = row->hp;
  s.bite = row->damage;
  s.respawn = row->respawn;
  s.xp = row->xp;
  s.crystals = row->crystals;
  s.elite = s.kind == "golem";
  return s;
}

// Four bodies on a ring around a centre, the first toward +x.
glm::vec3 ring_point(const glm::vec3& center, int index, int count, double radius) {
  const double a = 2.0 * M_PI * index / count;
  return {center.x + static_cast<float>(radius * std::cos(a)), center.y,
          center.z + static_cast<float>(radius * std::sin(a))};
}

}  // namespace

World::~World() = default;

std::unique_ptr<World> World::build() {
  std::unique_ptr<World> w(new World());
  w->collision_ = std::make_unique<physics::CollisionWorld>();
  add_ground(*w->collision_);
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
  w->id_end_ = Combat::kind_index_end();
  return w;
}

glm::vec3 World::refuge_point(int domain) const {
  const int d = std::clamp(domain, 0, static_cast<int>(Domains::CENTERS.size()) - 1);
  return Domains::CENTERS[static_cast<size_t>(d)];
}

glm::vec3 World::clamp_to_domain(const glm::vec3& point) const {
  const int d = Domains::index_of(point);
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
  // Half a metre inside the edge, where the ground still has a sample on both sides.
  const auto half = static_cast<float>(Rules::DOMAIN_HALF[static_cast<size_t>(d)] - 0.5);
  return {std::clamp(point.x, c.x - half, c.x + half), point.y,
          std::clamp(point.z, c.z - half, c.z + half)};
}

int64_t World::xp_for(const Spawn& spawn, int) const {
  return std::max<int64_t>(1, spawn.xp);
}

}  // namespace zerav::server
