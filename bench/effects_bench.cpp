// The effects of a crowded fight: 32 heroes striking at once, each on its own beat, with the
// slash or thrust, the flare at the target, the sparks, the target's hit glow and the damage
// numbers split over the blows, as the running client shows them. Timed per frame: the tree's
// step over every effect node (particles, tweens, labels, caps), and, apart, the same frame
// with the gathering of what is drawn. Headless: no GL is needed for the CPU figure.
#include "art/effects.hpp"
#include "art/fire_slash.hpp"
#include "art/kit.hpp"
#include "art/skill_fx.hpp"
#include "art/strike_timing.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "scripts/hit_feed.hpp"
#include "shared/classes.hpp"
#include "shared/graphics.hpp"
#include "shared/hit_look.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace zerav;

namespace {

constexpr int HEROES = 32;
constexpr double DT = 1.0 / 60.0;

struct Fight {
  SceneTree tree;
  Node3D* world = nullptr;
  std::unique_ptr<render::Viewport> viewport;
  struct Striker {
    std::string hero;
    glm::vec3 at;
    float yaw;
    Node3D* target;
    double next;
    int count = 0;
  };
  std::vector<Striker> strikers;
  double clock = 0.0;

  Fight() {
    Graphics::View v;
    Graphics::apply(v, "alto");
    world = &tree.root().make_child<Node3D>("Mundo");
    auto& cam = tree.root().make_child<render::Camera3D>("Cam");
    cam.set_position({0.0f, 14.0f, -22.0f});
    cam.look_at({0.0f, 0.0f, 0.0f});
    cam.make_current();
    viewport = std::make_unique<render::Viewport>(tree.root(), glm::ivec2(1280, 720));
    auto fur = Kit::material("6b6f7a");
    for (int i = 0; i < HEROES; ++i) {
      const float a = static_cast<float>(i) / HEROES * 2.0f * std::numbers::pi_v<float>;
      const glm::vec3 at(std::cos(a) * 9.0f, 0.0f, std::sin(a) * 9.0f);
      auto& wolf = world->make_child<Node3D>("Lobo");
      wolf.set_position(at * 0.8f);
      Kit::part(wolf, Kit::box({0.5f, 0.45f, 1.1f}), fur, {0.0f, 0.62f, 0.0f});
      const std::string hero(Classes::HEROES[static_cast<size_t>(i) % Classes::HEROES.size()].id);
      strikers.push_back({hero, at, a + std::numbers::pi_v<float>, &wolf, 0.6 * i / HEROES});
    }
  }

  // One strike's release and its hit, as the client shows them.
  void strike(Striker& s) {
    ++s.count;
    const glm::vec3 color = SkillFx::main_color(s.hero);
    const glm::vec3 chest = s.at + glm::vec3(0, 1.05f, 0);
    const glm::vec3 hit = s.target->position();
    if (FireSlash::sweep_for("attack", s.count).thrust) {
      FireSlash::thrust(*world, chest, hit + glm::vec3(0, 1.05f, 0), color);
    } else {
      FireSlash::slash(*world, chest, s.yaw, color, "attack", s.count);
    }
    FireSlash::flare(*world, hit + glm::vec3(0, 1.0f, 0), color, 1.0f);
    FireSlash::hit_glow(*s.target, color, s.count % 5 == 0);
    const auto parts = HitFeed::split(37 + s.count % 20, 2);
    for (size_t i = 0; i < parts.size(); ++i) {
      const bool first = i == 0;
      const bool crit = first && s.count % 5 == 0;
      const int64_t amount = parts[i];
      world->later(0.14 * static_cast<double>(i), [this, hit, amount, crit, first] {
        Effects::damage_number(*world, hit, HitLook::of(amount, crit, false, false));
        if (crit) {
          FireSlash::crit_spark(*world, hit + glm::vec3(0, 1.0f, 0));
        } else {
          Effects::sparks(*world, hit + glm::vec3(0, 1.0f, 0), Effects::hex("ffe08a"),
                          first ? 18 : 10);
        }
      });
    }
    s.next += 0.6;  // an attack's length
  }

  void frame() {
    clock += DT;
    for (Striker& s : strikers)
      if (clock >= s.next) strike(s);
    tree.step(DT);
  }
};

Fight& fight() {
  static Fight* f = [] {
    auto* x = new Fight;                       // lives for the program, like the client's world
    for (int i = 0; i < 240; ++i) x->frame();  // into the steady state
    return x;
  }();
  return *f;
}

void BM_EffectsStep(benchmark::State& state) {
  Fight& f = fight();
  for (auto _ : state) f.frame();
  state.counters["nodos"] = static_cast<double>(f.world->child_count());
  state.counters["vivos_tajo"] = static_cast<double>(FireSlash::live_count());
  state.counters["numeros"] = Effects::number_count(*f.world);
}
BENCHMARK(BM_EffectsStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_EffectsStepAndGather(benchmark::State& state) {
  Fight& f = fight();
  for (auto _ : state) {
    f.frame();
    render::Frame frame = f.viewport->build_frame();
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_EffectsStepAndGather)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
