// Frame time and draw calls for 2,000 boxes under SDL's offscreen driver at 1280x720: one
// multi-mesh, 2,000 separate instances, and the instances with most of them outside the view.
#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>

using namespace zerav;
using namespace zerav::render;

namespace {

constexpr int COUNT = 2000;
constexpr glm::ivec2 SIZE{1280, 720};

app::App* shared_app() {
  static app::App* app = [] {
    app::AppConfig cfg;
    cfg.mode = app::DisplayMode::OFFSCREEN;
    cfg.size = SIZE;
    cfg.vsync = false;
    auto a = std::make_unique<app::App>(cfg);
    if (!a->open()) a.reset();
    return a.release();
  }();
  return app;
}

glm::vec3 grid_position(int i) {
  // 50 x 40 boxes, 2 m apart, on the ground.
  return {static_cast<float>(i % 50) * 2.0f - 49.0f, 0.5f,
          static_cast<float>(i / 50) * 2.0f - 39.0f};
}

struct BoxScene {
  SceneTree tree;
  std::unique_ptr<Viewport> viewport;

  // `own_materials`: every instance gets a material object of its own (equal looks, not
  // shared), so nothing can be batched: one draw call per box.
  explicit BoxScene(bool multimesh, bool own_materials = false) {
    viewport = std::make_unique<Viewport>(tree.root(), SIZE);
    auto& root = tree.root();
    auto& cam = root.make_child<Camera3D>("Cam");
    cam.set_position({0, 40, 60});
    cam.look_at({0, 0, 0});
    cam.make_current();
    auto& sun = root.make_child<DirectionalLight3D>("Sun");
    sun.look_at({-1, -2, -1});
    auto& env = root.make_child<WorldEnvironment>("Env");
    env.environment.background = BackgroundMode::SKY;
    env.environment.ambient_color = {0.3f, 0.3f, 0.3f};
    env.environment.tonemap = Tonemap::ACES;
    StandardMaterial look;
    look.albedo_color = {0.8f, 0.6f, 0.4f, 1.0f};
    auto mat = shared_material(look);
    auto box = mesh_of(box_surface());
    if (multimesh) {
      auto mm = std::make_shared<MultiMesh>();
      mm->mesh = box;
      mm->set_instance_count(COUNT);
      for (int i = 0; i < COUNT; ++i) {
        mm->set_instance_transform(static_cast<size_t>(i),
                                   glm::translate(glm::mat4(1.0f), grid_position(i)));
      }
      auto& node = root.make_child<MultiMeshInstance3D>("Boxes");
      node.multimesh = mm;
      node.material_override = mat;
    } else {
      for (int i = 0; i < COUNT; ++i) {
        auto& mi = root.make_child<MeshInstance3D>(
            "Box", box, own_materials ? std::shared_ptr<Material>(mat->duplicate()) : mat);
        mi.set_position(grid_position(i));
      }
    }
  }
  Camera3D& camera() { return *tree.root().find_as<Camera3D>("Cam"); }
};

void run(benchmark::State& state, BoxScene& scene) {
  app::App* app = shared_app();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  Renderer& r = *app->renderer();
  r.set_settings({});
  for (auto _ : state) {
    Frame f = scene.viewport->build_frame();
    r.draw(f, SIZE, 0);
    glFinish();
  }
  state.counters["draw_calls"] = static_cast<double>(r.stats().draw_calls);
  state.counters["triangles"] = static_cast<double>(r.stats().triangles);
}

void BM_MultiMesh2000(benchmark::State& state) {
  BoxScene scene(true);
  run(state, scene);
}

void BM_Instances2000(benchmark::State& state) {
  BoxScene scene(false);
  run(state, scene);
}

void BM_Instances2000Unbatched(benchmark::State& state) {
  BoxScene scene(false, true);
  run(state, scene);
}

// Low over one corner looking outwards past it: most boxes are behind or beside the view.
void BM_Instances2000Culled(benchmark::State& state) {
  BoxScene scene(false);
  scene.camera().set_position({-40, 4, -30});
  scene.camera().look_at({-52, 0, -42});
  run(state, scene);
}

// The fixed cost of a frame: sky, tonemap and scaling passes with nothing else drawn.
void BM_EmptyFrame(benchmark::State& state) {
  BoxScene scene(true);
  scene.tree.root().find_as<MultiMeshInstance3D>("Boxes")->hide();
  run(state, scene);
}

// Gathering the frame alone (culling and sorting), without drawing.
void BM_BuildFrame2000Instances(benchmark::State& state) {
  BoxScene scene(false);
  for (auto _ : state) {
    Frame f = scene.viewport->build_frame();
    benchmark::DoNotOptimize(f.opaque.data());
  }
}

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MultiMesh2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Instances2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Instances2000Unbatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Instances2000Culled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildFrame2000Instances)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
