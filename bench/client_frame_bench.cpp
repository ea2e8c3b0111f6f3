// A client frame under SDL's offscreen driver at 1280x720 with 32 players (the local one
// included) and 60 monsters in view: the main scene controller fed one snapshot and one monster
// message, then every frame the whole tree steps (avatar and monster views, hero and creature
// bodies, labels) and the world draws through the camera rig with the profile's settings. Also
// in view: the refuge's dressing, its NPC figures and weather, two players mining the vein
// ahead with their channels, and the contested chest.
// The whole frame runs at each graphics profile, the profile applied as the client applies it
// (view settings to the renderer, world detail to the valley); the parts are timed apart at the
// default profile: the tree's step, gathering the frame, drawing it, and drawing it without the
// players, without the monsters, and without both (the world alone also at "rendimiento"); at
// "rendimiento" once more with the HUD's game layer drawn over the frame. With
// ZERAV_PASS_TIMES set the frame reports each pass's mean time and CPU of all threads; with
// ZERAV_RENDER_SHOT set to a folder each profile's first frame is saved there as PNG (run one
// profile alone to shoot the same moment every time), and with ZERAV_SHOT_VIEWS also a picture
// of each of the world's views (see shoot_views); with
// ZERAV_FRAME_PARTS set the gathered frame's heaviest meshes are printed (triangles times draws,
// and their size).
#include "art/beast.hpp"
#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "art/refuge.hpp"
#include "art/valley.hpp"
#include "bench/offscreen_app.hpp"
#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/local_player.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/server_events.hpp"
#include "scripts/view_settings.hpp"
#include "shared/classes.hpp"
#include "shared/domains.hpp"
#include "shared/graphics.hpp"
#include "shared/monster_net.hpp"
#include "shared/net.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace zerav;
using namespace zerav::render;

namespace {

constexpr glm::ivec2 SIZE{1280, 720};
constexpr int PLAYERS = 32;
constexpr int MONSTERS = 60;
constexpr double DT = 1.0 / 60.0;

app::App* shared_app() {
  static app::App* app = [] {
    globals::declare("zerav_focus", glm::vec3(0.0f, -10000.0f, 0.0f));
    return bench::offscreen_app(SIZE);
  }();
  return app;
}

struct NoLink final : ServerLink {
  bool send(std::string_view, const List&) override { return true; }
};

// The town with the crowd in front of the camera: players in rows, monsters behind them.
struct ClientScene {
  SceneTree tree;
  Main* main = nullptr;
  NoLink link;
  std::unique_ptr<Viewport> viewport;
  ui::Gui* gui = nullptr;  // with the HUD: the interface under the root, as the game has it

  explicit ClientScene(bool with_hud = false) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zerav_client_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    files::set_user_dir_override(dir);
    tree.root().make_child<Net::Hub>();
    if (with_hud) {
      gui = &tree.root().make_child<ui::Gui>();
      gui->set_screen_size(SIZE);
    }
    main = &tree.root().make_child<Main>(std::vector<std::string>{"--token=banco"});
    main->session().set_link(&link);
    main->_on_welcomed(1);
    main->views().last_self = Dict{{"speed_mult", 1.0}};
    List rows;
    for (int i = 0; i < PLAYERS; ++i) {
      const double x = (i % 8) * 2.2 - 7.7, z = -double(i / 8) * 2.5;
      Dict r;
      r.set("id", int64_t{i + 1});
      r.set("pos", glm::dvec3(Terrain::on_ground(x, z)));
      r.set("yaw", 0.3 * i);
      r.set("hp", 80.0);
      r.set("max_hp", 100.0);
      r.set("name", "Jugador " + std::to_string(i + 1));
      r.set("hero", std::string(Classes::HEROES[size_t(i) % Classes::HEROES.size()].id));
      r.set("level", int64_t{1 + i % 20});
      // The last two mine the vein ahead.
      if (i >= PLAYERS - 2) {
        const glm::vec3 v = Rules::VEINS[0];
        const double side = i == PLAYERS - 1 ? 1.0 : -1.0;
        r.set("pos", glm::dvec3(Terrain::on_ground(v.x + side * 2.2, v.z + 2.0)));
        r.set("yaw", std::atan2(-side * 2.2, -2.0));
        r.set("channel", 0.6);
      }
      rows.push_back(r);
    }
    main->views().on_snapshot(rows, List{int64_t(2)});
    main->events()->on_event(
        "chest", Dict{{"pos", glm::dvec3(Terrain::on_ground(6.0, -9.0))}, {"seconds", 3600.0}});
    List beasts;
    for (int i = 0; i < MONSTERS; ++i) {
      const double x = (i % 12) * 2.6 - 14.3, z = -14.0 - double(i / 12) * 3.0;
      Dict e;
      e.set("id", int64_t{i});
      e.set("pos", glm::dvec3(Terrain::on_ground(x, z)));
      e.set("hp", 40.0);
      beasts.push_back(e);
    }
    main->views().on_monsters(MonsterNet::pack(beasts, glm::vec3(0.0f)));
    main->rig->set_view(0.0f, -0.42f);
    main->rig->distance = 14.0f;
    viewport = std::make_unique<Viewport>(tree.root(), SIZE);
    for (int i = 0; i < 60; ++i) step();
  }
  ~ClientScene() { files::set_user_dir_override({}); }
  // One frame of play: players walk small circles, the monsters pace.
  void step() {
    const double t = tree.time();
    int k = 0;
    for (auto& [id, view] : main->views().avatars) {
      if (view == main->player().me) continue;
      const double a = t * 1.5 + k++;
      view->server_position +=
          glm::vec3(float(std::cos(a) * 0.06), 0.0f, float(std::sin(a) * 0.06));
      view->server_yaw = a;
    }
    tree.step(DT);
  }
};

ClientScene& scene() {
  static ClientScene* s = new ClientScene();
  return *s;
}
// A scene of its own with the game layer of the HUD shown over it, so that the other
// benchmarks time the world alone.
ClientScene& scene_with_hud() {
  static ClientScene* s = new ClientScene(true);
  return *s;
}

Renderer* renderer(benchmark::State& state) {
  app::App* app = shared_app();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return nullptr;
  }
  return app->renderer();
}

void report(benchmark::State& state, const Renderer& r) {
  state.counters["draw_calls"] = double(r.stats().draw_calls);
  state.counters["shadow_draw_calls"] = double(r.stats().shadow_draw_calls);
  state.counters["triangles"] = double(r.stats().triangles);
  state.counters["shadow_tris"] = double(r.stats().shadow_triangles);
}

// Mean wall time (ms_) and CPU of all threads (cpu_, steadier on a shared machine) of each pass
// that did something, over `frames` timed frames.
void pass_counters(benchmark::State& state, const std::array<double, PASS_COUNT>& wall,
                   const std::array<double, PASS_COUNT>& cpu, int frames) {
  for (size_t i = 0; i < PASS_COUNT && frames > 0; ++i) {
    const double ms = wall[i] / frames;
    if (ms < 0.05) continue;
    state.counters[std::string("ms_") + pass_name(Pass(i))] = ms;
    state.counters[std::string("cpu_") + pass_name(Pass(i))] = cpu[i] / frames;
  }
}

// The nearest instance to the refuge's centre of the refuge's batches of `mesh` (in `colour`
// when given).
glm::vec3 nearest_instance(const Valley& valley, const std::shared_ptr<Mesh>& mesh,
                           std::optional<glm::vec4> colour = std::nullopt) {
  glm::vec3 best(1e9f);
  for (const MultiMeshInstance3D* v : valley.refuge_views()) {
    if (v->multimesh->mesh != mesh) continue;
    for (size_t i = 0; i < v->multimesh->instance_count(); ++i) {
      if (colour && glm::distance(v->multimesh->instance_color(i), *colour) > 1e-3f) continue;
      const glm::vec3 at(v->multimesh->transforms()[i][3]);
      if (glm::length(glm::vec2(at.x, at.z)) < glm::length(glm::vec2(best.x, best.z))) best = at;
    }
  }
  return best;
}

// The world's views for a look, each from a camera of its own with the local player standing
// where the view wants it: the refuge by its pond, a bamboo grove, the portal, the vein being
// mined, the contested chest, the player behind a tree (the tree dissolving before the camera)
// and the refuge's weather falling around the player.
void shoot_views(ClientScene& s, Renderer& r, std::string_view profile, const std::string& dir) {
  Main& m = *s.main;
  AvatarView* me = m.player().me;
  if (!me || !m.valley) return;
  const glm::vec3 home = me->server_position;
  auto& cam = s.tree.root().make_child<Camera3D>("Toma");
  cam.fov = 70.0f;
  const auto up = [](float y) { return glm::vec3(0.0f, y, 0.0f); };
  const auto ground = [](glm::vec2 p) { return Terrain::on_ground(p.x, p.y); };
  const glm::vec3 pond = ground(glm::vec2(Refuge::POND));
  const glm::vec3 grove = nearest_instance(*m.valley, Refuge::mesh("stalk"));
  const glm::vec3 trunk =
      nearest_instance(*m.valley, Refuge::mesh("cylinder"), Kit::color(Refuge::BARK));
  const glm::vec2 in = -glm::normalize(glm::vec2(trunk.x, trunk.z));  // toward the centre
  const glm::vec2 to_grove = -glm::normalize(glm::vec2(grove.x, grove.z));
  const glm::vec3 vein = Rules::VEINS[0];
  const glm::vec3 portal = Domains::PORTALS[0].at;
  const glm::vec2 tree(trunk.x, trunk.z);
  struct View {
    const char* name;
    glm::vec3 feet, eye, at;
    int settle = 90;  // frames stepped before the picture
  };
  const View views[] = {
      {"refugio", ground({-32.0f, 46.0f}), pond + glm::vec3(14.0f, 7.0f, 15.0f), pond},
      {"bambu", ground(glm::vec2(grove.x, grove.z) + to_grove * 5.0f),
       ground(glm::vec2(grove.x, grove.z) + to_grove * 11.0f) + up(2.5f), grove + up(3.5f)},
      {"portal", ground({2.0f, 14.0f}), ground({3.0f, 19.0f}) + up(2.5f), portal + up(2.0f)},
      {"veta", ground({vein.x - 6.0f, vein.z + 10.0f}),
       ground({vein.x - 7.0f, vein.z + 4.5f}) + up(3.0f), vein + up(1.4f)},
      {"cofre", ground({4.0f, -13.0f}), ground({1.0f, -16.5f}) + up(3.2f), ground({6.0f, -9.0f})},
      {"arbol", ground(tree + in * 3.5f), ground(tree - in * 1.0f) + up(2.6f),
       ground(tree + in * 3.5f) + up(1.1f)},
      // The weather's particles live 7 s: the air around the player fills meanwhile.
      {"clima", ground({-3.0f, 10.0f}), ground({-3.0f, 14.5f}) + up(2.2f),
       ground({-3.0f, 4.0f}) + up(2.8f), 480},
  };
  // The crowd and the monsters stand aside for the pictures; the miners stay at their vein.
  std::vector<Node3D*> aside;
  for (auto& [id, view] : m.views().avatars) {
    if (view != me && !view->mining) aside.push_back(view);
  }
  for (auto& [id, view] : m.views().monsters) aside.push_back(view);
  for (Node3D* n : aside) n->set_visible(false);
  for (const View& v : views) {
    me->server_position = v.feet;
    me->set_position(v.feet);
    cam.set_position(v.eye);
    cam.look_at(v.at);
    cam.make_current();
    // Long enough for the fades to settle.
    for (int i = 0; i < v.settle; ++i) s.step();
    RenderTarget target;
    target.ensure(SIZE);
    r.draw(s.viewport->build_frame(s.tree.time()), SIZE, target.fbo());
    save_png(r.read_frame(), dir + "/vista_" + v.name + "_" + std::string(profile) + ".png");
  }
  for (Node3D* n : aside) n->set_visible(true);
  me->server_position = home;
  me->set_position(home);
  m.rig->camera().make_current();
  std::unique_ptr<Node> gone = s.tree.root().remove_child(cam);
  for (int i = 0; i < 3; ++i) s.step();
}

// Applies a profile as the client does: the main scene applies it (the valley takes its world
// detail) and its view settings reach the renderer.
void use_profile(ClientScene& s, Renderer& r, std::string_view profile) {
  s.main->graphics = std::string(profile);
  s.main->on_window_resized(SIZE);
  const RenderSettings settings =
      ViewSettings::apply(r.settings(), s.main->view().quality, profile);
  r.set_settings(settings);
  s.viewport->quality = settings;  // what the application's own view takes every frame
}

void print_parts(const Frame& f);

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The end of a timed frame: one finished on its own thread overlaps the next frame's work, as
// in the game (the loop then runs at the pace of the slower thread); else the GPU is waited for.
void frame_done(Renderer& r) {
  if (r.finishing()) {
    r.end_output(false);
  } else {
    glFinish();
  }
}

// The whole frame at one profile: tree step, gathering and drawing. Reports the mean time of
// the step and of gathering (CPU) and, with ZERAV_PASS_TIMES, of each pass that did something.
void BM_ClientFrame(benchmark::State& state, std::string_view profile, bool hud = false) {
  Renderer* r = renderer(state);
  if (!r) return;
  ClientScene& s = hud ? scene_with_hud() : scene();
  use_profile(s, *r, profile);
  for (int i = 0; i < 3; ++i) {
    s.step();
    r->draw(s.viewport->build_frame(s.tree.time()), SIZE, 0);
  }
  glFinish();
  // Before timing, so that one profile run alone always shoots the same moment.
  if (const char* dir = std::getenv("ZERAV_RENDER_SHOT")) {
    RenderTarget target;
    target.ensure(SIZE);
    r->draw(s.viewport->build_frame(s.tree.time()), SIZE, target.fbo());
    if (s.gui) s.gui->draw(*r, SIZE, target.fbo());
    save_png(r->read_frame(),
             std::string(dir) + "/client_" + std::string(profile) + (hud ? "_hud" : "") + ".png");
    if (std::getenv("ZERAV_SHOT_VIEWS") && !hud) shoot_views(s, *r, profile, dir);
  }
  const bool timing = std::getenv("ZERAV_PASS_TIMES") != nullptr;
  r->set_pass_timing(timing);
  std::array<double, PASS_COUNT> pass_total{}, pass_cpu{};
  double step_ms = 0.0, build_ms = 0.0, hud_ms = 0.0;
  int frames = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    s.step();
    step_ms += ms_since(start);
    start = std::chrono::steady_clock::now();
    Frame f = s.viewport->build_frame(s.tree.time());
    build_ms += ms_since(start);
    r->draw(f, SIZE, 0);
    if (s.gui) {
      start = std::chrono::steady_clock::now();
      s.gui->draw(*r, SIZE, 0);
      hud_ms += ms_since(start);
    }
    frame_done(*r);
    for (size_t i = 0; i < PASS_COUNT; ++i) {
      pass_total[i] += r->stats().pass_ms[i];
      pass_cpu[i] += r->stats().pass_cpu_ms[i];
    }
    ++frames;
  }
  r->wait_idle();
  r->set_pass_timing(false);
  report(state, *r);
  if (frames > 0) {
    state.counters["ms_step"] = step_ms / frames;
    state.counters["ms_build"] = build_ms / frames;
    if (s.gui) {
      // The interface: composed and drawn (name plates included), and its batches.
      state.counters["ms_ui"] = hud_ms / frames;
      state.counters["ui_draw_calls"] = double(s.gui->draw_calls());
    }
  }
  pass_counters(state, pass_total, pass_cpu, timing ? frames : 0);
  if (std::getenv("ZERAV_FRAME_PARTS")) {
    std::fprintf(stderr, "profile %s:\n", std::string(profile).c_str());
    print_parts(s.viewport->build_frame(s.tree.time()));
  }
  use_profile(s, *r, Graphics::default_profile());
}

// The tree's step alone: views, bodies, labels, the rig.
void BM_ClientTreeStep(benchmark::State& state) {
  ClientScene& s = scene();
  for (auto _ : state) s.step();
}

// The meshes of a gathered frame that cost the most triangles.
void print_parts(const Frame& f) {
  struct Part {
    size_t draws = 0, triangles = 0;
    glm::vec3 size{0.0f};
    bool skinned = false, transparent = false;
  };
  std::map<const Mesh*, Part> parts;
  size_t skinned_draws = 0, skinned_triangles = 0;
  for (const auto* list : {&f.opaque, &f.transparent}) {
    for (const DrawItem& d : *list) {
      if (!d.mesh || d.surface >= d.mesh->surfaces.size()) continue;
      Part& p = parts[d.mesh];
      const size_t instances = d.multimesh ? d.multimesh->instance_count() : 1;
      const size_t t = d.mesh->surfaces[d.surface].triangle_count() * instances;
      p.draws += 1;
      p.triangles += t;
      p.size = d.mesh->aabb().size();
      p.skinned = d.skin != nullptr;
      p.transparent = list == &f.transparent;
      if (d.skin) {
        ++skinned_draws;
        skinned_triangles += t;
      }
    }
  }
  std::fprintf(stderr, "%zu opaque, %zu transparent items; %zu skinned, %zu triangles\n",
               f.opaque.size(), f.transparent.size(), skinned_draws, skinned_triangles);
  std::vector<std::pair<const Mesh*, Part>> sorted(parts.begin(), parts.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.second.triangles > b.second.triangles; });
  for (size_t i = 0; i < std::min<size_t>(24, sorted.size()); ++i) {
    const Part& p = sorted[i].second;
    std::fprintf(stderr, "%8zu triangles in %4zu draws, mesh %.2f x %.2f x %.2f m%s%s\n",
                 p.triangles, p.draws, double(p.size.x), double(p.size.y), double(p.size.z),
                 p.skinned ? ", skinned" : "", p.transparent ? ", transparent" : "");
  }
  // Each cascade's casters, and how many of them are skinned bodies.
  for (size_t c = 0; c < f.shadow.cascades.size(); ++c) {
    size_t items = 0, triangles = 0, bodies = 0, body_triangles = 0;
    for (const DrawItem& d : f.shadow.cascades[c].casters) {
      if (!d.mesh || d.surface >= d.mesh->surfaces.size()) continue;
      const size_t t = d.mesh->surfaces[d.surface].triangle_count() *
                       (d.multimesh ? d.multimesh->instance_count() : 1);
      ++items;
      triangles += t;
      if (d.skin) {
        ++bodies;
        body_triangles += t;
      }
    }
    std::fprintf(
        stderr, "cascade %zu (to %.1f m): %zu casters, %zu triangles; %zu bodies, %zu triangles\n",
        c, double(f.shadow.cascades[c].split_far), items, triangles, bodies, body_triangles);
  }
}

// Gathering the frame alone (culling, sorting, batching).
void BM_ClientBuildFrame(benchmark::State& state) {
  ClientScene& s = scene();
  for (auto _ : state) {
    Frame f = s.viewport->build_frame(s.tree.time());
    benchmark::DoNotOptimize(f.opaque.data());
  }
  static bool printed = false;
  if (std::getenv("ZERAV_FRAME_PARTS") && !std::exchange(printed, true)) {
    print_parts(s.viewport->build_frame(s.tree.time()));
  }
}

// Draws one gathered frame over and over; with ZERAV_PASS_TIMES, the mean time of each pass.
void draw_again(benchmark::State& state, Renderer& r, const Frame& f) {
  const bool timing = std::getenv("ZERAV_PASS_TIMES") != nullptr;
  r.set_pass_timing(timing);
  std::array<double, PASS_COUNT> pass_total{}, pass_cpu{};
  int frames = 0;
  for (auto _ : state) {
    r.draw(f, SIZE, 0);
    frame_done(r);
    for (size_t i = 0; i < PASS_COUNT; ++i) {
      pass_total[i] += r.stats().pass_ms[i];
      pass_cpu[i] += r.stats().pass_cpu_ms[i];
    }
    ++frames;
  }
  r.wait_idle();
  r.set_pass_timing(false);
  report(state, r);
  pass_counters(state, pass_total, pass_cpu, timing ? frames : 0);
}

// Drawing one gathered frame alone.
void BM_ClientDraw(benchmark::State& state) {
  Renderer* r = renderer(state);
  if (!r) return;
  ClientScene& s = scene();
  use_profile(s, *r, Graphics::default_profile());
  draw_again(state, *r, s.viewport->build_frame(s.tree.time()));
}

// Drawing without one group of views at a profile, to show what each costs.
void draw_without(benchmark::State& state, std::string_view profile, bool players, bool monsters) {
  Renderer* r = renderer(state);
  if (!r) return;
  ClientScene& s = scene();
  use_profile(s, *r, profile);
  for (auto& [id, v] : s.main->views().avatars) v->set_visible(!players);
  for (auto& [id, v] : s.main->views().monsters) v->set_visible(!monsters);
  draw_again(state, *r, s.viewport->build_frame(s.tree.time()));
  for (auto& [id, v] : s.main->views().avatars) v->set_visible(true);
  for (auto& [id, v] : s.main->views().monsters) v->set_visible(true);
  use_profile(s, *r, Graphics::default_profile());
}

// Drawing with the bodies of players and monsters hidden and their plates (names, bars, trails)
// shown: the plates' share.
void BM_ClientDrawWithoutBodies(benchmark::State& state, std::string_view profile) {
  Renderer* r = renderer(state);
  if (!r) return;
  ClientScene& s = scene();
  use_profile(s, *r, profile);
  for (auto& [id, v] : s.main->views().avatars) v->model->set_visible(false);
  for (auto& [id, v] : s.main->views().monsters) v->model->set_visible(false);
  draw_again(state, *r, s.viewport->build_frame(s.tree.time()));
  for (auto& [id, v] : s.main->views().avatars) v->model->set_visible(true);
  for (auto& [id, v] : s.main->views().monsters) v->model->set_visible(true);
  use_profile(s, *r, Graphics::default_profile());
}

void BM_ClientDrawEverything(benchmark::State& state, std::string_view profile) {
  draw_without(state, profile, false, false);
}

void BM_ClientDrawWithoutPlayers(benchmark::State& state, std::string_view profile) {
  draw_without(state, profile, true, false);
}

void BM_ClientDrawWithoutMonsters(benchmark::State& state, std::string_view profile) {
  draw_without(state, profile, false, true);
}

void BM_ClientDrawWorldOnly(benchmark::State& state, std::string_view profile) {
  draw_without(state, profile, true, true);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ClientFrame, alto, "alto")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_ClientFrame, equilibrado, "equilibrado")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK_CAPTURE(BM_ClientFrame, rendimiento, "rendimiento")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
// The whole frame with the HUD's game layer laid out, composed and drawn over the world.
BENCHMARK_CAPTURE(BM_ClientFrame, rendimiento_con_hud, "rendimiento", true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK(BM_ClientTreeStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientBuildFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientDraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// The bodies' share at the highest profile and at the one a software renderer plays at.
BENCHMARK_CAPTURE(BM_ClientDrawWithoutPlayers, alto, "alto")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ClientDrawWithoutMonsters, alto, "alto")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ClientDrawWorldOnly, alto, "alto")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ClientDrawEverything, rendimiento, "rendimiento")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ClientDrawWithoutPlayers, rendimiento, "rendimiento")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ClientDrawWithoutMonsters, rendimiento, "rendimiento")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ClientDrawWithoutBodies, rendimiento, "rendimiento")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ClientDrawWorldOnly, rendimiento, "rendimiento")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_MAIN();
