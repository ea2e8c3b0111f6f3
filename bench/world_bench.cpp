// The deterministic world's hot paths: one terrain height sample (called for every terrain and
// collision sample, every scenery draw and every path query; goal under 100 ns) and building the
// whole collision world of the four domains, props included (once at start-up; goal under 50 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/physics/collision_world.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"

namespace {

using namespace zerav;

// Points spread over domain 0's hills, paths and rim, visited in turn.
void BM_HeightSample(benchmark::State& state) {
  double x = -124.0, z = -124.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Terrain::height(x, z));
    x += 7.31;
    if (x > 124.0) {
      x -= 248.0;
      z += 3.17;
      if (z > 124.0) z -= 248.0;
    }
  }
}
BENCHMARK(BM_HeightSample);

void BM_BuildCollisionWorld(benchmark::State& state) {
  for (auto _ : state) {
    auto world = std::make_unique<physics::CollisionWorld>();
    World::build(*world);
    benchmark::DoNotOptimize(world->body_count());
  }
}
BENCHMARK(BM_BuildCollisionWorld)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
