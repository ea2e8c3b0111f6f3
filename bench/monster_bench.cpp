// One server tick of monster crowding and steering: 300 monsters among 400 obstacle circles
// (a domain's props and trees), each finding its neighbours on the grid, settling out of them
// and taking one steering step toward a player. The budget is 1 ms a tick (20 Hz, 2% of a core).
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "engine/core/random.hpp"
#include "shared/monster_crowd.hpp"
#include "shared/monster_steer.hpp"

namespace {

using namespace zerav;

constexpr int MONSTERS = 300;
constexpr int OBSTACLES = 400;
constexpr double HALF = 120.0;  // metres: the monsters and props fill a 240 m square

std::vector<glm::vec3> obstacles() {
  Pcg32 rng(7);
  std::vector<glm::vec3> out;
  for (int i = 0; i < OBSTACLES; ++i) {
    out.push_back({static_cast<float>(rng.range(-HALF, HALF)),
                   static_cast<float>(rng.range(-HALF, HALF)),
                   static_cast<float>(rng.range(0.3, 1.6))});
  }
  return out;
}

// Monsters in packs of six around camps, as the spawn plan lays them out.
std::vector<std::optional<glm::vec3>> monsters(const MonsterSteer::ObstacleField& field) {
  Pcg32 rng(9);
  std::vector<std::optional<glm::vec3>> out;
  for (int i = 0; i < MONSTERS; i += 6) {
    const glm::vec2 camp{static_cast<float>(rng.range(-HALF, HALF)),
                         static_cast<float>(rng.range(-HALF, HALF))};
    for (int k = 0; k < 6; ++k) {
      const glm::vec2 at =
          MonsterSteer::free_point(field,
                                   camp + glm::vec2{static_cast<float>(rng.range(-2, 2)),
                                                    static_cast<float>(rng.range(-2, 2))},
                                   0.45);
      out.push_back(glm::vec3{at.x, at.y, k == 5 ? 0.75f : 0.45f});
    }
  }
  return out;
}

void BM_CrowdAndSteerTick(benchmark::State& state) {
  const std::vector<glm::vec3> circles = obstacles();
  const MonsterSteer::ObstacleField field = MonsterSteer::build(circles);
  const std::vector<std::optional<glm::vec3>> start = monsters(field);
  // Every tick reads the camp layout and writes its steps apart, so no tick needs a fresh copy:
  // each monster reads only its own place and the grid, both from before the tick.
  std::vector<std::optional<glm::vec3>> crowd(start.size());
  for (auto _ : state) {
    // Each pack fights a player standing 4 m from its first monster, so packs crowd their
    // prey as they do in play, not all of them one point.
    const MonsterCrowd::NeighbourGrid grid = MonsterCrowd::grid(start);
    for (size_t i = 0; i < start.size(); ++i) {
      const glm::vec3 m = *start[i];
      const glm::vec2 at{m.x, m.y};
      const std::vector<glm::vec3> near = MonsterCrowd::neighbors_of(grid, static_cast<int>(i), at);
      const glm::vec2 settled =
          MonsterCrowd::settle(field, at, m.z, near, 0.2, static_cast<int64_t>(i));
      const glm::vec3 lead = *start[i - i % 6];
      const glm::vec2 player{lead.x + 4.0f, lead.y};
      const glm::vec2 goal =
          MonsterCrowd::surround_goal(player, settled, static_cast<int64_t>(i % 6), 2.0);
      const glm::vec2 next = MonsterSteer::step(field, settled, goal, 0.2, m.z, i % 2 ? 1 : -1);
      crowd[i] = glm::vec3{next.x, next.y, m.z};
    }
    benchmark::DoNotOptimize(crowd.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * MONSTERS);
}
BENCHMARK(BM_CrowdAndSteerTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
