// One movement step of a character on a domain-sized height field (251 x 251 samples) with
// walls and a few hundred props, as the server runs it for every player at 60 Hz. The budget is
// 5 us a step: 32 players at 60 Hz within 1% of a core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "engine/physics/collision_world.hpp"
#include "shared/movement.hpp"

namespace {

using namespace zerav;
using glm::dvec2;
using glm::dvec3;

double hills(double x, double z) {
  return 1.6 * std::sin(x * 0.11) * std::cos(z * 0.09) + 0.7 * std::sin(x * 0.37 + z * 0.23) +
         0.25 * std::cos(x * 1.3 - z * 0.9);
}

// Laid out as the game world: four domains 400 m apart (two of 251 x 251 samples, two of
// 97 x 97), each with its four walls; the props stand in the first.
// The lap: a circle run at full speed, turning TURN radians a tick.
constexpr double TICK = 1.0 / 60.0;
constexpr double TURN = 0.004;
constexpr double LAP_RADIUS = 6.5 * TICK / TURN;
constexpr double LAP_START_X = 20.0;
constexpr double LAP_CENTER_X = LAP_START_X - LAP_RADIUS;
constexpr int LAP_TICKS = static_cast<int>(2.0 * std::numbers::pi / TURN);
constexpr int LAP_PROPS = 12;

std::unique_ptr<physics::CollisionWorld> make_world() {
  auto world = std::make_unique<physics::CollisionWorld>();
  for (int domain = 0; domain < 4; ++domain) {
    const double cx = 400.0 * domain;
    const int h = domain < 2 ? 125 : 48;
    const int side = 2 * h + 1;
    std::vector<double> samples(static_cast<size_t>(side) * side);
    for (int z = 0; z < side; ++z) {
      for (int x = 0; x < side; ++x) {
        samples[static_cast<size_t>(z) * side + x] = hills(x - h, z - h);
      }
    }
    world->add_height_field(cx, 0.0, side, std::move(samples));
    world->add_box({cx + h, 20.0, 0.0}, {0.5, 30.0, h});
    world->add_box({cx - h, 20.0, 0.0}, {0.5, 30.0, h});
    world->add_box({cx, 20.0, h}, {h, 30.0, 0.5});
    world->add_box({cx, 20.0, -h}, {h, 30.0, 0.5});
  }
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> spot(-115.0, 115.0);
  std::uniform_real_distribution<double> size(0.4, 1.5);
  for (int i = 0; i < 300; ++i) {
    const double x = spot(rng);
    const double z = spot(rng);
    world->add_cylinder({x, hills(x, z) + 2.2, z}, size(rng), 5.0);
  }
  // Props along the lap that the benchmarks run, alternately just inside and just outside it,
  // so that the body brushes against each and slides past.
  for (int i = 0; i < LAP_PROPS; ++i) {
    const double a = (i + 0.5) * 2.0 * std::numbers::pi / LAP_PROPS;
    const double r = LAP_RADIUS + (i % 2 == 0 ? 0.5 : -0.5);
    const double x = LAP_CENTER_X + r * std::cos(a);
    const double z = r * std::sin(a);
    world->add_cylinder({x, hills(x, z) + 2.2, z}, 0.6, 5.0);
  }
  world->finish();
  return world;
}

// Puts the body back at the start of the lap, so that every lap runs the same course however
// the props deflected the last one.
void start_lap(physics::CharacterBody& body, Movement::State& state, double& angle) {
  body.position = dvec3(LAP_START_X, hills(LAP_START_X, 0.0) + 0.2, 0.0);
  body.velocity = dvec3(0.0);
  state = Movement::new_state();
  angle = 0.0;
}

// Running laps over the hills, past the props.
void BM_StepRunning(benchmark::State& bench) {
  auto world = make_world();
  physics::CharacterBody body(*world);
  Movement::setup_body(body);
  Movement::State state;
  double angle = 0.0;
  start_lap(body, state, angle);
  int tick = 0;
  for (auto _ : bench) {
    if (++tick % LAP_TICKS == 0) start_lap(body, state, angle);
    angle += TURN;
    Movement::step(body, state, dvec2(-std::sin(angle), std::cos(angle)), TICK);
    benchmark::DoNotOptimize(body.position);
  }
}
BENCHMARK(BM_StepRunning);

// The same laps jumping, double jumping and hold-flying.
void BM_StepJumpingAndFlying(benchmark::State& bench) {
  auto world = make_world();
  physics::CharacterBody body(*world);
  Movement::setup_body(body);
  Movement::State state;
  double angle = 0.0;
  start_lap(body, state, angle);
  int tick = 0;
  for (auto _ : bench) {
    if (++tick % LAP_TICKS == 0) start_lap(body, state, angle);
    angle += TURN;
    if (tick % 90 == 0) Movement::jump(body, state);
    if (tick % 90 == 20) Movement::jump(body, state);
    const bool hold = tick % 90 >= 20 && tick % 90 < 70;
    Movement::step(body, state, dvec2(-std::sin(angle), std::cos(angle)), TICK, hold);
    benchmark::DoNotOptimize(body.position);
  }
}
BENCHMARK(BM_StepJumpingAndFlying);

}  // namespace

BENCHMARK_MAIN();
