// Frame time and draw calls under SDL's offscreen driver at 1280x720: 2,000 boxes (one
// multi-mesh, separate instances, mostly outside the view), and a world-sized scene (a 251 x 251
// terrain in chunks with detail levels, 600 props, 32 figures, the sun's cascades, glow, fog)
// with each pass switched off in turn to show what it costs. With ZERAV_PASS_TIMES set the
// world benchmarks also report each pass's time; with ZERAV_RENDER_SHOT set to a file name
// they save their last frame there as PNG.
#include "bench/offscreen_app.hpp"
#include "engine/app/app.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/label_3d.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using namespace zerav;
using namespace zerav::render;

namespace {

// Builds two kinds of test scene and times how long it takes to gather and draw them. Each
// benchmark makes its own scene, changes the one thing it wants to measure, and passes it to run
// or run_world. Those build a Frame from the scene's viewport in a loop, draw it, wait for the
// GPU, and then report the renderer's last statistics as counters. The renderer is shared by the
// whole program, so settings are set before each loop. The two build-only benchmarks stop after
// build_frame and never ask for the app.
constexpr int COUNT = 2000;
constexpr glm::ivec2 SIZE{1280, 720};

// The size counts only on the first call, which makes the app; later calls return the same
// pointer. It is null when no context could be made, so callers test it before use.
app::App* shared_app() {
  return bench::offscreen_app(SIZE);
}

// The remainder picks the column and the integer division the row, centred on the origin: box 0
// stands at (-49, 0.5, -39) and box 1999, column 49 of row 39, at (49, 0.5, 39).
glm::vec3 grid_position(int i) {
  // 50 x 40 boxes, 2 m apart, on the ground.
  return {static_cast<float>(i % 50) * 2.0f - 49.0f, 0.5f,
          static_cast<float>(i / 50) * 2.0f - 39.0f};
}

// The members' order matters: viewport is declared after tree, so it is destroyed first, while the
// root node it was built on still exists.
struct BoxScene {
  SceneTree tree;
  std::unique_ptr<Viewport> viewport;

  // `own_materials`: every instance gets a material object of its own (equal looks, not
  // shared), so nothing can be batched: one draw call per box.
  explicit BoxScene(bool multimesh, bool own_materials = false) {
    viewport = std::make_unique<Viewport>(tree.root(), SIZE);
    auto& root = tree.root();
    // camera() finds this node by the name "Cam" and dereferences the result, so the two names
    // have to change together.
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
      // The count comes before the transforms, whose indices run from 0 to COUNT - 1.
      mm->set_instance_count(COUNT);
      for (int i = 0; i < COUNT; ++i) {
        mm->set_instance_transform(static_cast<size_t>(i),
                                   glm::translate(glm::mat4(1.0f), grid_position(i)));
      }
      // BM_EmptyFrame looks this node up by name to hide it. It exists only in the multi-mesh form
      // of the scene.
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

// The scene is built by the caller, outside the timed loop. Without a context the benchmark is
// marked as skipped and returns before the loop starts.
void run(benchmark::State& state, BoxScene& scene) {
  app::App* app = shared_app();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  Renderer& r = *app->renderer();
  // Default settings, so nothing an earlier benchmark chose on the shared renderer carries over
  // into this one.
  r.set_settings({});
  for (auto _ : state) {
    Frame f = scene.viewport->build_frame();
    r.draw(f, SIZE, 0);
    // Blocks until the GPU has finished. Without it an iteration could end with commands merely
    // queued, and the time would not cover the drawing.
    glFinish();
  }
  // Read after the loop, so these are the counts of the last frame, not a sum. Nothing in the
  // scene moves between iterations, so one frame stands for them all.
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
  // Replaces the pose set by the constructor. Only 5 columns (x from -49 to -41) and 5 rows (z
  // from -39 to -31) lie beyond the eye on both axes, 25 boxes of the 2,000.
  scene.camera().set_position({-40, 4, -30});
  scene.camera().look_at({-52, 0, -42});
  run(state, scene);
}

// The fixed cost of a frame: sky, tonemap and scaling passes with nothing else drawn.
void BM_EmptyFrame(benchmark::State& state) {
  // The multi-mesh form holds all the boxes in one node, so a single hide() empties the scene.
  BoxScene scene(true);
  scene.tree.root().find_as<MultiMeshInstance3D>("Boxes")->hide();
  run(state, scene);
}

// Gathering the frame alone (culling and sorting), without drawing.
void BM_BuildFrame2000Instances(benchmark::State& state) {
  BoxScene scene(false);
  for (auto _ : state) {
    Frame f = scene.viewport->build_frame();
    // Keeps the compiler from dropping the frame as an unused result.
    benchmark::DoNotOptimize(f.opaque.data());
  }
}

// ---- The world scene -----------------------------------------------------------------------

constexpr int TERRAIN = 251;  // vertices a side, a metre apart
// 250 cells do not divide evenly by 32: seven chunks a side are full and the eighth has the
// remaining 26.
constexpr int CHUNK = 32;     // cells a side of a terrain chunk

// Depends on nothing but x and z, so the terrain, the props and the cameras all agree on where the
// ground is. The three waves add up to at most 3.0 + 1.2 + 0.3 = 4.5 m above or below zero.
float height_at(float x, float z) {
  return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 1.2f * std::sin(x * 0.13f + z * 0.11f) +
         0.3f * std::sin(x * 0.7f) * std::sin(z * 0.6f);
}

// One chunk of the height field, with coarser copies for distance.
std::shared_ptr<Mesh> terrain_chunk(int cx, int cz) {
  Surface s;
  const int x0 = cx * CHUNK, z0 = cz * CHUNK;
  // Clips the last chunk of a row or column to the field: for cx = 7, x0 is 224 and nx is min(32,
  // 250 - 224) = 26.
  const int nx = std::min(CHUNK, TERRAIN - 1 - x0), nz = std::min(CHUNK, TERRAIN - 1 - z0);
  // Centres the field on the origin, so x and z run from -125 to 125.
  const float half = (TERRAIN - 1) * 0.5f;
  // Both loops include the far edge, since n cells need n + 1 vertices. Neighbouring chunks
  // therefore repeat the vertices on their common edge and meet without a gap at full detail.
  for (int j = 0; j <= nz; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const float x = static_cast<float>(x0 + i) - half, z = static_cast<float>(z0 + j) - half;
      s.positions.emplace_back(x, height_at(x, z), z);
      const float e = 0.5f;
      // The slope is taken across one metre of the height function, not from this chunk's
      // triangles, so the copies of an edge vertex in two chunks get the same normal and no
      // lighting seam shows. Ground rising 0.2 m per metre along x gives (-0.2, 1, 0) before
      // normalising.
      const glm::vec3 n =
          glm::normalize(glm::vec3(height_at(x - e, z) - height_at(x + e, z), 2.0f * e,
                                   height_at(x, z - e) - height_at(x, z + e)));
      s.normals.push_back(n);
      s.uvs.emplace_back(static_cast<float>(i), static_cast<float>(j));
    }
  }
  for (int j = 0; j < nz; ++j) {
    for (int i = 0; i < nx; ++i) {
      // A row holds nx + 1 vertices, not nx. In a full chunk the cell i = 0, j = 1 has a = 33, b =
      // 34, c = 66 and d = 67. The two triangles share the edge b-c and run counter-clockwise seen
      // from above, so both face up.
      const auto a = static_cast<uint32_t>(j * (nx + 1) + i);
      const auto b = a + 1, c = a + static_cast<uint32_t>(nx + 1), d = c + 1;
      s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
    }
  }
  // The surface is moved into the mesh, so s must not be read after this; the coarser levels are
  // made from the mesh.
  auto mesh = mesh_of(std::move(s));
  generate_lods(*mesh, {{0.25f, 30.0f, 0.01f, true}, {0.06f, 80.0f, 0.03f, true}});
  return mesh;
}

// The raw pointers refer to nodes under tree's root, and are there so that a benchmark can change
// the camera, sun or environment after construction. They must not be used once the tree is gone.
struct WorldScene {
  SceneTree tree;
  std::unique_ptr<Viewport> viewport;
  Camera3D* camera = nullptr;
  DirectionalLight3D* sun = nullptr;
  // Points at the environment member inside the "Env" node, not at a separate object.
  Environment* env = nullptr;
  // Both lists are filled only by dress(), so in a plain scene they stay empty.
  std::vector<CPUParticles3D*> particles;
  std::vector<ui::Label3D*> labels;

  explicit WorldScene(bool dressing = false) {
    viewport = std::make_unique<Viewport>(tree.root(), SIZE);
    auto& root = tree.root();
    auto& cam = root.make_child<Camera3D>("Cam");
    cam.fov = 65.0f;
    // The farthest corner of the terrain is about 212 m from the eye, measured on the ground, so
    // the far plane cuts none of it away.
    cam.far = 400.0f;
    // Eye and target heights are taken from height_at, so the view keeps its clearance if the
    // terrain's formula changes.
    const glm::vec3 eye(-20.0f, height_at(-20.0f, 30.0f) + 4.5f, 30.0f);
    cam.set_position(eye);
    cam.look_at({10.0f, height_at(10.0f, -20.0f) + 1.0f, -20.0f});
    cam.make_current();
    camera = &cam;

    // Golden hour: a low sun 13 degrees up, warm light, a cool fill.
    auto& s = root.make_child<DirectionalLight3D>("Sun");
    // The vector in brackets points towards the sun and the minus turns it into the way the light
    // travels. Its length is about 1, so its y of 0.225 is the sine of 13 degrees.
    s.look_at(-glm::vec3(0.768f, 0.225f, -0.600f));
    s.color = {1.0f, 0.745f, 0.478f};
    s.energy = 1.35f;
    s.shadow_enabled = true;
    // BM_WorldFourCascades overrides this and the distance below; the other world benchmarks keep
    // them.
    s.shadow_splits = 2;
    s.shadow_max_distance = 30.0f;
    s.shadow_blend_splits = true;
    s.shadow_blur = 0.8f;
    s.shadow_normal_bias = 1.2f;
    sun = &s;
    auto& fill = root.make_child<DirectionalLight3D>("Fill");
    fill.look_at({0.6f, -0.35f, 0.7f});
    fill.color = {0.5f, 0.56f, 0.85f};
    fill.energy = 0.32f;
    fill.specular = 0.2f;

    auto& we = root.make_child<WorldEnvironment>("Env");
    Environment& e = we.environment;
    e.background = BackgroundMode::SKY;
    e.sky_top_color = {0.32f, 0.42f, 0.62f};
    e.sky_horizon_color = {0.98f, 0.72f, 0.46f};
    e.ground_horizon_color = {0.62f, 0.5f, 0.42f};
    e.ground_bottom_color = {0.2f, 0.17f, 0.15f};
    e.ambient_color = {0.478f, 0.471f, 0.588f};
    e.ambient_energy = 0.42f;
    e.ambient_sky_contribution = 0.5f;
    e.tonemap = Tonemap::ACES;
    e.exposure = 1.0f;
    e.white = 6.0f;
    e.adjustments_enabled = true;
    e.contrast = 1.1f;
    e.saturation = 1.22f;
    e.color_grade.stops = {{0.0f, {0.01f, 0.02f, 0.05f}},
                           {0.35f, {0.33f, 0.31f, 0.36f}},
                           {0.7f, {0.74f, 0.68f, 0.62f}},
                           {1.0f, {1.0f, 0.97f, 0.9f}}};
    e.fog_enabled = true;
    e.fog_color = {0.788f, 0.565f, 0.416f};
    e.fog_density = 0.0026f * 4.0f;
    e.fog_sun_scatter = 0.08f;
    e.fog_aerial_perspective = 0.4f;
    e.fog_height = -1.5f;
    e.fog_height_density = 0.05f;
    e.fog_sky_affect = 0.05f;
    // Switching it on here is not enough: the settings must allow it too, and world_settings()
    // turns it off.
    e.volumetric_fog_enabled = true;
    e.volumetric_fog_density = 0.003f;
    e.volumetric_fog_albedo = {0.94f, 0.77f, 0.6f};
    e.volumetric_fog_length = 70.0f;
    e.glow_enabled = true;
    e.glow_intensity = 0.8f;
    e.glow_bloom = 0.04f;
    e.glow_hdr_threshold = 1.0f;
    e.glow_hdr_luminance_cap = 4.0f;
    env = &we.environment;

    StandardMaterial ground;
    ground.albedo_color = {0.42f, 0.5f, 0.27f, 1.0f};
    ground.roughness = 0.95f;
    auto ground_mat = shared_material(ground);
    // Rounds up: (250 + 31) / 32 gives 8 chunks a side, 64 in all. Plain division would give 7 and
    // leave out the last 26 m.
    const int chunks = (TERRAIN - 1 + CHUNK - 1) / CHUNK;
    for (int cz = 0; cz < chunks; ++cz) {
      for (int cx = 0; cx < chunks; ++cx) {
        // The ground receives shadows; casting them would re-draw the whole field per cascade.
        root.make_child<MeshInstance3D>("Ground", terrain_chunk(cx, cz), ground_mat).cast_shadow =
            false;
      }
    }

    // 600 rocks of about a hundred triangles, in the near half where the camera looks.
    auto rock = mesh_of(sphere_surface(0.6f, 10, 6));
    generate_lods(*rock, {{0.4f, 20.0f, 0.05f}, {0.15f, 45.0f, 0.1f}});
    StandardMaterial stone;
    stone.albedo_color = {0.55f, 0.52f, 0.5f, 1.0f};
    stone.roughness = 0.8f;
    auto stone_mat = shared_material(stone);
    // A fixed seed gives every world benchmark the same rocks, so their times can be compared.
    // Each rock draws x, z and scale in that order; an extra draw or another order would change
    // the rocks that follow.
    Pcg32 rng(42);
    for (int i = 0; i < 600; ++i) {
      const float x = static_cast<float>(rng.range(-60.0, 80.0));
      const float z = static_cast<float>(rng.range(-90.0, 40.0));
      auto& r = root.make_child<MeshInstance3D>("Rock", rock, stone_mat);
      r.set_position({x, height_at(x, z) + 0.2f, z});
      const float sc = static_cast<float>(rng.range(0.6, 1.8));
      r.set_scale({sc, sc * 0.7f, sc});
      // The far corner of the rock area is about 156 m from the plain scene's eye, so this limit
      // does leave some rocks out.
      r.visibility_range_end = 120.0f;
    }
    // 32 figures of about 2,000 triangles, each its own call.
    StandardMaterial cloth;
    cloth.albedo_color = {0.6f, 0.25f, 0.2f, 1.0f};
    cloth.roughness = 0.72f;
    cloth.rim_enabled = true;
    cloth.rim = 0.4f;
    auto body = mesh_of(capsule_surface(0.35f, 1.8f, 40, 12));
    generate_lods(*body, {{0.25f, 12.0f}, {0.08f, 30.0f}});
    for (int i = 0; i < 32; ++i) {
      // Four rows of eight, 3 m apart in x and 6 m in z: figure 0 stands at (-10, 10) and figure
      // 31, column 7 of row 3, at (11, -8).
      const float x = -10.0f + static_cast<float>(i % 8) * 3.0f;
      const float z = 10.0f - static_cast<float>(i / 8) * 6.0f;
      auto& f = root.make_child<MeshInstance3D>("Figure", body,
                                                std::shared_ptr<Material>(cloth.duplicate()));
      // Half the capsule's 1.8 m height, which puts its lower end on the ground.
      f.set_position({x, height_at(x, z) + 0.9f, z});
    }
    // Comes last, so the pose set here replaces the earlier one. The dressed scene differs from
    // the plain one in view as well as content, so the gap between their times is not the cost of
    // the dressing alone.
    if (dressing) {
      // Closer in for the picture: the figures, their lanterns and names.
      const glm::vec3 near_eye(-13.0f, height_at(-13.0f, 21.0f) + 2.6f, 21.0f);
      cam.set_position(near_eye);
      cam.look_at({-1.0f, height_at(-1.0f, 7.0f) + 1.4f, 7.0f});
      dress(root);
    }
  }

  // What the screenshot adds: glowing lanterns, name labels and embers.
  void dress(Node& root) {
    StandardMaterial lamp;
    // Black albedo leaves the lamp's colour to its emission. Times the energy of 5 that is (5,
    // 3.5, 1.75), above the glow threshold of 1.0 in every channel.
    lamp.albedo_color = {0, 0, 0, 1};
    lamp.emission_enabled = true;
    lamp.emission = {1.0f, 0.7f, 0.35f};
    lamp.emission_energy = 5.0f;
    auto lamp_mat = shared_material(lamp);
    const char* names[] = {"Maestra Lián", "Guardián del Valle", "Xu Feng"};
    for (int i = 0; i < 3; ++i) {
      const float x = -8.0f + static_cast<float>(i) * 6.0f, z = 10.0f;
      auto& l = root.make_child<MeshInstance3D>("Lantern", mesh_of(sphere_surface(0.25f, 16, 8)),
                                                lamp_mat);
      // Uses the ground height at the label's x, not at its own, so a lantern hangs 0.4 m above
      // its name whatever the slope.
      l.set_position({x + 1.5f, height_at(x, z) + 2.6f, z});
      auto& label = root.make_child<ui::Label3D>("Name", names[i]);
      label.set_position({x, height_at(x, z) + 2.2f, z});
      label.font_size = 40.0f;
      label.outline_size = 8.0f;
      label.pixel_size = 0.008f;
      label.modulate = {1.0f, 0.9f, 0.6f, 1.0f};
      label.visibility_range_end = 45.0f;
      labels.push_back(&label);
    }
    auto& embers = root.make_child<CPUParticles3D>("Embers");
    embers.set_position({-2.0f, height_at(-2.0f, 8.0f) + 0.3f, 8.0f});
    embers.set_amount(120);
    embers.lifetime = 2.5f;
    embers.seed = 9;
    embers.shape = CPUParticles3D::Shape::SPHERE;
    embers.sphere_radius = 0.6f;
    embers.direction = {0, 1, 0};
    embers.spread = 25.0f;
    embers.initial_velocity_min = 0.6f;
    embers.initial_velocity_max = 1.6f;
    embers.gravity = {0.2f, 0.3f, 0.0f};
    embers.scale_min = 0.05f;
    embers.scale_max = 0.12f;
    // An ember grows from a fifth of its size to full size in the first 0.5 s of its 2.5 s life,
    // then shrinks to nothing, while the ramp below fades its alpha to 0.
    embers.scale_curve.points = {{0.0f, 0.2f}, {0.2f, 1.0f}, {1.0f, 0.0f}};
    embers.color_ramp.stops = {{0.0f, {1.0f, 0.9f, 0.5f, 1.0f}}, {1.0f, {1.0f, 0.3f, 0.05f, 0.0f}}};
    embers.preprocess = 2.5f;
    StandardMaterial spark;
    spark.albedo_color = {3.0f, 2.0f, 1.0f, 1.0f};
    spark.state.unshaded = true;
    spark.state.blend = BlendMode::ADD;
    spark.vertex_color_use_as_albedo = false;
    spark.billboard = BillboardMode::PARTICLES;
    embers.material_override = shared_material(spark);
    // Called once the amount, seed, curves and material are all in place.
    embers.restart();
    particles.push_back(&embers);
  }

  // Advances the dressing by hand, because run_world never steps the tree. In a plain scene it
  // does nothing.
  void step(double dt) {
    for (auto* p : particles) p->process(dt);
    for (auto* l : labels) l->refresh();
  }
};

void run_world(benchmark::State& state, WorldScene& scene, const RenderSettings& settings) {
  app::App* app = shared_app();
  if (!app) {
    state.SkipWithError("no GL context under the offscreen driver");
    return;
  }
  Renderer& r = *app->renderer();
  r.set_settings(settings);
  // Pass times drain the GPU around each pass, which slows the frame: only when asked.
  r.set_pass_timing(std::getenv("ZERAV_PASS_TIMES") != nullptr);
  // build_frame takes no settings, so the viewport needs its own copy; the renderer and the
  // viewport must be given the same ones.
  scene.viewport->quality = settings;
  // The braces start every total at zero, which the sums in the loop rely on.
  std::array<double, PASS_COUNT> pass_total{};
  int frames = 0;
  for (auto _ : state) {
    // A fixed step rather than the measured time, so frame n shows the same moment of the
    // particles however fast the machine is. It is inside the loop and counts towards the frame
    // time.
    scene.step(1.0 / 60.0);
    Frame f = scene.viewport->build_frame();
    r.draw(f, SIZE, 0);
    glFinish();
    for (size_t i = 0; i < PASS_COUNT; ++i) pass_total[i] += r.stats().pass_ms[i];
    ++frames;
  }
  // Off again, because the next benchmark to use the shared renderer may be one that goes through
  // run(), which does not set it.
  r.set_pass_timing(false);
  const FrameStats& st = r.stats();
  // Mean GPU milliseconds of each pass that did something.
  for (size_t i = 0; i < PASS_COUNT && frames > 0; ++i) {
    const double ms = pass_total[i] / frames;
    // Leaves idle passes out of the report: 12 ms over 300 frames is 0.04 ms and is dropped, 30 ms
    // is 0.1 ms and is kept.
    if (ms >= 0.05) state.counters[std::string("ms_") + pass_name(static_cast<Pass>(i))] = ms;
  }
  state.counters["draw_calls"] = static_cast<double>(st.draw_calls);
  state.counters["triangles"] = static_cast<double>(st.triangles);
  state.counters["shadow_calls"] = static_cast<double>(st.shadow_draw_calls);
  state.counters["shadow_tris"] = static_cast<double>(st.shadow_triangles);
  // Outside the loop, so saving is not timed. Every call writes to the same name, so the file ends
  // up with the picture of the last world benchmark run; a benchmark filter selects which.
  if (const char* shot = std::getenv("ZERAV_RENDER_SHOT")) save_png(r.read_frame(), shot);
  // Restores the defaults only after the picture has been read back.
  r.set_settings({});
}

// What the bench's quality asks for: the "equilibrado" detail (two cascades to 30 m).
RenderSettings world_settings() {
  // The variants start from these settings and change one or two things, so the difference from
  // BM_World's time is what the change costs. The cascades themselves are set on the sun in
  // WorldScene.
  RenderSettings s;
  s.ssao = false;
  s.volumetric_fog = false;
  return s;
}

void BM_World(benchmark::State& state) {
  WorldScene scene;
  run_world(state, scene, world_settings());
}

void BM_WorldDressed(benchmark::State& state) {
  WorldScene scene(true);
  run_world(state, scene, world_settings());
}

void BM_WorldNoShadows(benchmark::State& state) {
  WorldScene scene;
  RenderSettings s = world_settings();
  s.shadows = false;
  run_world(state, scene, s);
}

void BM_WorldFourCascades(benchmark::State& state) {
  WorldScene scene;
  scene.sun->shadow_splits = 4;
  scene.sun->shadow_max_distance = 70.0f;
  run_world(state, scene, world_settings());
}

void BM_WorldNoGlow(benchmark::State& state) {
  WorldScene scene;
  RenderSettings s = world_settings();
  s.glow = false;
  run_world(state, scene, s);
}

void BM_WorldNoFog(benchmark::State& state) {
  WorldScene scene;
  // Switched off in the environment, not in the settings. Volumetric fog is already barred by
  // world_settings().
  scene.env->fog_enabled = false;
  run_world(state, scene, world_settings());
}

void BM_WorldNoPostNoShadows(benchmark::State& state) {
  WorldScene scene;
  scene.env->fog_enabled = false;
  scene.env->adjustments_enabled = false;
  // Grading is removed separately from the adjustments, as its stops are a setting of their own.
  scene.env->color_grade.stops.clear();
  RenderSettings s = world_settings();
  s.glow = false;
  s.shadows = false;
  run_world(state, scene, s);
}

void BM_WorldSsaoVolumetric(benchmark::State& state) {
  WorldScene scene;
  scene.env->ssao_enabled = true;
  scene.env->ssao_radius = 1.4f;
  scene.env->ssao_intensity = 2.6f;
  // Starts from the defaults, not world_settings(), which would hold both effects off. Occlusion
  // must also be enabled in the environment, as above; volumetric fog already is.
  RenderSettings s;  // occlusion and volumetric fog allowed ("alto")
  run_world(state, scene, s);
}

void BM_WorldFullDetail(benchmark::State& state) {
  WorldScene scene;
  RenderSettings s = world_settings();
  s.lod_bias = 0.0f;  // every chunk at full detail
  run_world(state, scene, s);
}

void BM_WorldHardShadows(benchmark::State& state) {
  WorldScene scene;
  RenderSettings s = world_settings();
  s.soft_shadows = false;
  run_world(state, scene, s);
}

void BM_WorldScale075(benchmark::State& state) {
  WorldScene scene;
  RenderSettings s = world_settings();
  s.render_scale = 0.75f;
  run_world(state, scene, s);
}

void BM_WorldBuildFrame(benchmark::State& state) {
  WorldScene scene;
  // run_world is not used here, so the quality has to be set by hand for the frame to match
  // BM_World's.
  scene.viewport->quality = world_settings();
  for (auto _ : state) {
    Frame f = scene.viewport->build_frame();
    benchmark::DoNotOptimize(f.opaque.data());
  }
}

}  // namespace

// Wall time is the measure for the drawing benchmarks, because time spent waiting in glFinish need
// not appear as CPU time.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MultiMesh2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Instances2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Instances2000Unbatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Instances2000Culled)->Unit(benchmark::kMillisecond)->UseRealTime();
// No drawing and no GPU wait here, so the default CPU time is the right measure.
BENCHMARK(BM_BuildFrame2000Instances)->Unit(benchmark::kMillisecond);
// At least two seconds of running, so that the mean covers more frames of the heavier scene.
BENCHMARK(BM_World)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldDressed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldFourCascades)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldNoGlow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldNoFog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldNoPostNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldSsaoVolumetric)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldFullDetail)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldHardShadows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldScale075)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WorldBuildFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
