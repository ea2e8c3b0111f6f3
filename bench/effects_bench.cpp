// The effects of a crowded fight: 32 heroes striking at once, each on its own beat, with the
// slash or thrust, the flare at the target, the sparks, the target's hit glow and the damage
// numbers split over the blows, as the running client shows them. Timed per frame: the tree's
// step over every effect node (particles, tweens, labels, caps), and, apart, the same frame
// with the gathering of what is drawn. Headless: no GL is needed for the CPU figure.
// The same crowd using its techniques (skill, whirl, bolt, ultimate between attacks): the
// skill-effect director with own effects, sheets and pack scenes, casts and arrows, crits with
// their pooled spark and burn, at "alto".
// BM_FirstStrike draws (GL, offscreen) one hero's technique with a critical hit ten times after
// the world's warm-up (argument 1) or without it (0) and reports the frame time of the first
// and the tenth; run each argument in a process of its own (--benchmark_filter), since what
// the first one loads stays loaded for the second.
#include "art/arrow.hpp"
#include "art/cast_fx.hpp"
#include "art/effects.hpp"
#include "art/energy_shapes.hpp"
#include "art/fire_slash.hpp"
#include "art/kit.hpp"
#include "art/skill_fx.hpp"
#include "art/strike_timing.hpp"
#include "bench/offscreen_app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "scripts/hit_feed.hpp"
#include "scripts/vfx.hpp"
#include "shared/classes.hpp"
#include "shared/graphics.hpp"
#include "shared/hit_look.hpp"
#include "vfx/energy.hpp"
#include "vfx/fx_pool.hpp"
#include "vfx/ravesk_fx.hpp"
#include "vfx/zodovur_fx.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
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

// ---- Techniques ----------------------------------------------------------------------------

const glm::vec3 UP(0.0f, 1.0f, 0.0f);

// The client's effect layers as the main scene installs them.
void install_effects() {
  EnergyShapes::install(&Energy::shapes());
  SkillFx::hooks().own = [](Node3D& where, std::string_view id, const glm::vec3& at, float k) {
    Vfx* player = Vfx::find(where);
    return player && player->play(id, at, glm::vec3(0.0f), glm::vec3(k)) != nullptr;
  };
  SkillFx::hooks().sheet = [](Node3D& where, std::string_view hero, std::string_view kind,
                              const glm::vec3& at) { Zodovur::play(where, hero, kind, at); };
  Ravesk::serve_director();
}

double radius_of(std::string_view kind) {
  if (kind == "attack") return 0.0;
  if (kind == "whirl") return 4.5;
  if (kind == "bolt") return 3.5;
  if (kind == "ultimate") return 6.0;
  return 2.5;
}

// One technique (or attack) of a hero at a target, as the player view and the strike event
// show it, with a critical hit every fifth time.
void technique(Node3D& world, std::string_view hero, std::string_view kind, const glm::vec3& feet,
               float yaw, Node3D& target, int count) {
  const glm::vec3 color = SkillFx::main_color(hero);
  const glm::vec3 hit = target.position();
  if (Classes::ranged(hero)) {
    const glm::vec3 hand = feet + UP * 1.35f;
    if (Classes::stats(hero).weapon == "bow") {
      Arrow::shoot(world, hand, hit + UP * 0.9f, color, kind != "attack");
    } else {
      CastFx::play(world, hand, hit + UP * 0.9f, color, kind == "ultimate" ? "skill" : kind, hero);
    }
  } else {
    FireSlash::slash(world, feet + UP * 1.05f, yaw, color, kind, count);
  }
  SkillFx::play(world, hero, kind, hit, radius_of(kind), 1.0, feet, count % 8);
  const bool crit = count % 5 == 0;
  Effects::damage_number(world, hit, HitLook::of(40 + count % 30, crit, false, false));
  if (crit) {
    if (!FxPool::play(PackKind::HIT_SPARK, &world, hit + UP))
      FireSlash::crit_spark(world, hit + UP);
    Ravesk::burn(target);
  } else {
    Effects::sparks(world, hit + UP, Effects::hex("ffe08a"), 18);
  }
  FireSlash::hit_glow(target, color, crit);
}

struct Techniques {
  static constexpr std::array<const char*, 12> ROTA = {"skill", "attack", "whirl", "attack",
                                                       "bolt",  "attack", "skill", "attack",
                                                       "whirl", "attack", "bolt",  "ultimate"};
  SceneTree tree;
  Node3D* world = nullptr;
  std::unique_ptr<render::Viewport> viewport;
  struct Caster {
    std::string hero;
    glm::vec3 feet;
    float yaw;
    Node3D* target;
    double next;
    int count = 0;
  };
  std::vector<Caster> casters;
  double clock = 0.0;

  Techniques() {
    Graphics::View v;
    Graphics::apply(v, "alto");
    install_effects();
    world = &tree.root().make_child<Node3D>("Mundo");
    Vfx::ensure(tree.root()).scene = world;
    auto& cam = tree.root().make_child<render::Camera3D>("Cam");
    cam.set_position({0.0f, 22.0f, -34.0f});
    cam.look_at({0.0f, 0.0f, 0.0f});
    cam.make_current();
    viewport = std::make_unique<render::Viewport>(tree.root(), glm::ivec2(1280, 720));
    auto fur = Kit::material("6b6f7a");
    for (int i = 0; i < HEROES; ++i) {
      const float a = static_cast<float>(i) / HEROES * 2.0f * std::numbers::pi_v<float>;
      const glm::vec3 feet(std::cos(a) * 16.0f, 0.0f, std::sin(a) * 16.0f);
      auto& wolf = world->make_child<Node3D>("Lobo");
      wolf.set_position(feet * 0.75f);
      Kit::part(wolf, Kit::box({0.5f, 0.45f, 1.1f}), fur, {0.0f, 0.62f, 0.0f});
      const std::string hero(Classes::HEROES[static_cast<size_t>(i) % Classes::HEROES.size()].id);
      casters.push_back({hero, feet, a + std::numbers::pi_v<float>, &wolf, 1.0 * i / HEROES});
    }
  }

  void frame() {
    clock += DT;
    for (Caster& c : casters) {
      if (clock < c.next) continue;
      const char* kind = ROTA[static_cast<size_t>(c.count) % ROTA.size()];
      ++c.count;
      technique(*world, c.hero, kind, c.feet, c.yaw, *c.target, c.count);
      c.next += 1.0;  // a technique or an attack a second each
    }
    tree.step(DT);
  }
};

Techniques& techniques() {
  static Techniques* t = [] {
    auto* x = new Techniques;
    for (int i = 0; i < 600; ++i) x->frame();  // every kind played, caps and pools full
    return x;
  }();
  return *t;
}

void BM_TechniquesStep(benchmark::State& state) {
  Techniques& t = techniques();
  for (auto _ : state) t.frame();
  state.counters["nodos"] = static_cast<double>(t.world->child_count());
  state.counters["huellas"] = static_cast<double>(SkillFx::linger_count());
  state.counters["chispas_libres"] = static_cast<double>(FxPool::idle_count(PackKind::HIT_SPARK));
  if (const Vfx* player = Vfx::find(t.tree.root()))
    state.counters["propios"] = static_cast<double>(player->active().size());
}
BENCHMARK(BM_TechniquesStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_TechniquesStepAndGather(benchmark::State& state) {
  Techniques& t = techniques();
  for (auto _ : state) {
    t.frame();
    render::Frame frame = t.viewport->build_frame();
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_TechniquesStepAndGather)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- The first strike --------------------------------------------------------------------

void BM_FirstStrike(benchmark::State& state) {
  app::App* app = bench::offscreen_app();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  const bool warm = state.range(0) != 0;
  const glm::ivec2 size(1280, 720);
  render::Renderer& r = *app->renderer();
  r.set_settings({});
  std::vector<double> peaks;
  for (auto _ : state) {
    Graphics::View v;
    Graphics::apply(v, "alto");
    install_effects();
    SceneTree tree;
    Node3D& world = tree.root().make_child<Node3D>("Mundo");
    Vfx::ensure(tree.root()).scene = &world;
    auto& sun = tree.root().make_child<render::DirectionalLight3D>("Sol");
    sun.look_at({-0.4f, -1.0f, -0.6f});
    auto& cam = tree.root().make_child<render::Camera3D>("Cam");
    cam.set_position({0.0f, 9.0f, -12.0f});
    cam.look_at({0.0f, 0.5f, 3.0f});
    cam.make_current();
    render::Viewport view(tree.root(), size);
    view.environment.glow_enabled = true;
    auto& ground = world.make_child<render::MeshInstance3D>(
        "Suelo", render::mesh_of(render::plane_surface({40.0f, 40.0f})));
    ground.material_override = Kit::material("3c4634");
    auto& wolf = world.make_child<Node3D>("Lobo");
    wolf.set_position({0.0f, 0.0f, 5.0f});
    Kit::part(wolf, Kit::box({0.5f, 0.45f, 1.1f}), Kit::material("6b6f7a"), {0.0f, 0.62f, 0.0f});
    double time = 0.0;
    auto draw = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      tree.step(DT);
      time += DT;
      r.draw_targets(tree.root(), time);
      render::Frame f = view.build_frame(time);
      r.draw(f, size, 0);
      glFinish();
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
          .count();
    };
    if (warm) Ravesk::warm_up(world);
    for (int i = 0; i < 90; ++i) draw();  // the effect player's loads come in meanwhile
    for (int strike = 1; strike <= 10; ++strike) {
      technique(world, "lyra", "skill", {0.0f, 0.0f, 0.0f}, 0.0f, wolf, 5 * strike);
      double peak = 0.0;
      for (int i = 0; i < 70; ++i) peak = std::max(peak, draw());
      peaks.push_back(peak);
    }
  }
  state.counters["primero_ms"] = peaks.front();
  state.counters["decimo_ms"] = peaks.back();
  std::vector<double> later(peaks.begin() + 1, peaks.end());
  std::sort(later.begin(), later.end());
  state.counters["mediana_2_10_ms"] = later[later.size() / 2];
}
BENCHMARK(BM_FirstStrike)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
