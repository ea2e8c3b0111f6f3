// The navigation mesh of the whole world: making its source (ground discs and obstructions),
// the tiled bake on 1, 4 and 8 threads (once, in the background at start), and one route query
// across the valley (AUTO, clicks and trips ask for them).
#include <benchmark/benchmark.h>

#include "engine/core/random.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "scripts/navigation.hpp"
#include "shared/terrain.hpp"

namespace {

using namespace zerav;

void BM_WorldSource(benchmark::State& state) {
  for (auto _ : state) {
    const nav::Source s = NavigationRegion::world_source();
    benchmark::DoNotOptimize(s.indices.data());
  }
}
BENCHMARK(BM_WorldSource)->Unit(benchmark::kMillisecond);

void BM_WorldBake(benchmark::State& state) {
  const nav::Source source = NavigationRegion::world_source();
  nav::BakeSettings settings = NavigationRegion::settings();
  settings.threads = int(state.range(0));
  nav::BakeStats stats;
  for (auto _ : state) {
    nav::BakeResult r = nav::bake(source, settings);
    stats = r.stats;
    benchmark::DoNotOptimize(r.mesh.get());
  }
  state.counters["tiles"] = stats.tiles_built;
  state.counters["MB"] = double(stats.bytes) / 1e6;
  state.counters["triangles"] = double(source.triangle_count());
  state.counters["prisms"] = double(source.prisms.size());
}
BENCHMARK(BM_WorldBake)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Random pairs 30-200 m apart inside the valley's walkable disc.
void BM_ValleyRoute(benchmark::State& state) {
  nav::BakeResult r = nav::bake(NavigationRegion::world_source(), NavigationRegion::settings());
  if (!r.mesh) {
    state.SkipWithError("no mesh");
    return;
  }
  Pcg32 rng(11);
  int64_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    glm::vec3 a, b;
    do {
      a = Terrain::on_ground(rng.range(-110.0, 110.0), rng.range(-110.0, 110.0));
      b = Terrain::on_ground(rng.range(-110.0, 110.0), rng.range(-110.0, 110.0));
    } while (glm::length(glm::vec2(a.x, a.z)) > 110.0f ||
             glm::length(glm::vec2(b.x, b.z)) > 110.0f || glm::distance(a, b) < 30.0f ||
             glm::distance(a, b) > 200.0f);
    state.ResumeTiming();
    points += int64_t(r.mesh->path(a, b).size());
  }
  state.counters["points_per_route"] =
      benchmark::Counter(double(points), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ValleyRoute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
