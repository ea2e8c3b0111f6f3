// The preview tool's strips of every catalogue id at each profile, drawn by the GL back end:
// the layer nodes an effect makes over its life are the layers its recipe draws at that
// profile, every emitter it makes has particles, and each frame drawn the renderer makes exactly
// the draw calls the effect's live drawable nodes ask for over those of the bare stage. So no
// layer silently fails to draw under GL (a shader the driver refuses, an empty emitter) and
// nothing is drawn that no layer made.
#include "vfx_hd/preview/stage.hpp"
#include "vfx_hd/preview/strip.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/particles.hpp"
#include "shared/graphics.hpp"
#include "tests/engine/app/gl_fixture.hpp"
#include "vfx_hd/hd_fx.hpp"
#include "vfx_hd/hd_recipes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace zerav;
using namespace zerav::test;

namespace {

// The bare stage's own nodes; every other child of the stage is a layer of the effect.
constexpr std::array<std::string_view, 6> STAGE_NODES{"Entorno", "Sol",    "Caster",
                                                      "Target",  "Camara", "Suelo"};
// Pictures at these shares of the effect's lead plus tail.
constexpr std::array<double, 5> PICTURES{0.1, 0.3, 0.5, 0.7, 0.9};
// Of the frames between, one in this many is drawn too.
constexpr int EVERY = 6;

bool is_layer(const Node& n) {
  return std::find(STAGE_NODES.begin(), STAGE_NODES.end(), n.name()) == STAGE_NODES.end();
}

// A surface the renderer can upload and draw.
uint64_t drawable_surfaces(const Mesh& mesh) {
  uint64_t n = 0;
  for (const Surface& s : mesh.surfaces) n += s.vertex_count() > 0;
  return n;
}

// A drawn node for a failure's message: its shader's name, else its own.
std::string look(const Node& n) {
  const Material* m = nullptr;
  if (const auto* mi = dynamic_cast<const MeshInstance3D*>(&n)) m = mi->material_override.get();
  if (const auto* mm = dynamic_cast<const MultiMeshInstance3D*>(&n))
    m = mm->material_override.get();
  const auto* shm = dynamic_cast<const ShaderMaterial*>(m);
  return shm && shm->shader ? std::filesystem::path(shm->shader->path).stem().string() : n.name();
}

// The draw calls a node and the nodes below it cost as the renderer draws them (no shadow
// pass: the stage's sun casts none). A mesh costs one call per surface (one more per surface
// for an overlay) while it is visible, not wholly transparent and its box grown by its cull
// margin meets the view; a multimesh (an emitter's particles) one per surface while it has
// instances to draw and meets the view. A light costs none; the distortion's copy of the
// picture behind it is a blit, not a draw, so it costs its mesh's call like any other mesh.
// The layers carry no skin, parts or shared materials, so nothing is split or batched.
// Particles are also culled one by one, each by its own box grown by about the same margin:
// the stage's camera frames the whole effect, so no emitter lies across the view's edge where
// the two tests could differ (a frame where one did would fail here, naming its time).
uint64_t cost(const Node& n, const Frustum& view, std::string* what = nullptr) {
  if (const Node3D* n3 = n.as_node3d(); n3 && !n3->is_visible()) return 0;
  uint64_t calls = 0;
  if (const auto* mi = dynamic_cast<const MeshInstance3D*>(&n)) {
    if (mi->mesh && mi->transparency < 1.0f && view.intersects(mi->world_aabb()))
      calls += drawable_surfaces(*mi->mesh) * (mi->material_overlay ? 2 : 1);
  } else if (const auto* mm = dynamic_cast<const MultiMeshInstance3D*>(&n)) {
    if (mm->multimesh && mm->multimesh->mesh && mm->multimesh->visible_count() > 0 &&
        view.intersects(mm->world_aabb()))
      calls += drawable_surfaces(*mm->multimesh->mesh);
  }
  if (what && calls > 0) *what += fmt::format(" {}:{}", look(n), calls);
  for (const Node& c : n.children()) calls += cost(c, view, what);
  return calls;
}

// What one drawn frame showed.
struct Seen {
  double t = 0.0;      // seconds since the effect fired
  uint64_t calls = 0;  // the renderer's draw calls
  uint64_t asked = 0;  // what the live layers cost
  std::string layers;  // their drawn nodes and costs
};

// An emitter met among the layers, and whether it ever had particles to draw.
struct Emitter {
  std::string layer;
  bool shown = false;
};

// One effect on the stage, watched frame by frame.
struct Watch {
  Node3D* stage = nullptr;
  const Camera3D* camera = nullptr;
  float aspect = 1.0f;
  double start = 0.0;
  size_t made = 0;    // layer nodes made so far
  bool born = false;  // a layer was made in the last frame
  std::vector<Emitter> emitters;
  std::vector<Seen> frames;  // the drawn ones

  void note_emitters(Node& n, const std::string& layer) {
    if (auto* e = dynamic_cast<CPUParticles3D*>(&n)) {
      if (!e->has_meta("emisor")) {
        e->set_meta("emisor", Value(static_cast<int64_t>(emitters.size())));
        emitters.push_back({layer});
      }
      if (e->alive_count() > 0)
        emitters[static_cast<size_t>(e->get_meta("emisor").as_int())].shown = true;
    }
    for (Node& c : n.children()) note_emitters(c, layer);
  }

  size_t live_layers() const {
    size_t n = 0;
    for (const Node& c : stage->children()) n += is_layer(c);
    return n;
  }

  // After every frame: the layers made, the emitters' particles, and on a drawn frame what
  // the renderer drew against what the live layers cost.
  void after(bool drawn, double now, uint64_t calls) {
    born = false;
    const Frustum view =
        Frustum::from_matrix(camera->projection_matrix(aspect) * camera->view_matrix());
    Seen s{now - start, calls, 0, {}};
    for (Node& c : stage->children()) {
      if (!is_layer(c)) continue;
      if (!c.has_meta("visto")) {
        c.set_meta("visto", Value(true));
        ++made;
        born = true;
      }
      note_emitters(c, c.name());
      if (drawn) s.asked += cost(c, view, &s.layers);
    }
    if (drawn) frames.push_back(std::move(s));
  }
};

class GlHdStrips : public GlRender {};

TEST_F(GlHdStrips, EveryIdAtEachProfileDrawsTheLayersItsRecipeAsksFor) {
  HdRecipes::install();
  app::App& app = *app_;
  const bool keep = std::getenv("ZERAV_KEEP_FRAMES") != nullptr;
  const glm::ivec2 size = app.size();
  for (const std::string& id : HdRecipes::all_ids()) {
    const HdFx::Recipe recipe = HdRecipes::layers(id);
    const double length = HdFx::lead(recipe) + HdFx::tail(recipe);
    std::vector<double> times;
    for (double share : PICTURES) times.push_back(share * length);
    // The bare stage's own calls: the backdrop, the dummies and the post passes.
    auto& empty = app.tree().root().make_child<Node3D>("Vacia");
    (void)HdStage::bare(empty, id);
    const uint64_t bare = HdStrip::baseline(app);
    empty.free();
    app.tree().step(0.0);
    render::Image sheet(size.x * static_cast<int>(times.size()),
                        size.y * static_cast<int>(Graphics::ORDER.size()));
    for (size_t row = 0; row < Graphics::ORDER.size(); ++row) {
      const std::string_view profile = Graphics::ORDER[row];
      const std::string where = fmt::format("{} at \"{}\"", id, profile);
      auto& root = app.tree().root().make_child<Node3D>("Tira");
      Watch w;
      w.start = app.tree().time();
      // The stage fires the effect as it is built, and replays it lead + tail + gap later.
      w.stage = &HdStage::build(root, id, profile);
      w.camera = w.stage->find_as<Camera3D>("Camara");
      ASSERT_NE(w.camera, nullptr);
      w.aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
      // Drawn: the pictures, the frame after each layer is made (its first look) and every
      // EVERY-th frame; the others step the tree alone.
      HdStrip::Frames hooks;
      hooks.size = size;  // as drawn: the test's window is small
      int count = 0;
      hooks.draw = [&w, &count] { return w.born || ++count % EVERY == 0; };
      hooks.after = [&](bool drawn) {
        w.after(drawn, app.tree().time(), app.renderer()->stats().draw_calls);
      };
      const HdStrip::Strip strip = HdStrip::capture(app, times, hooks);
      // On until the last layer has gone (an emitter outlives the recipe's estimate by a
      // little: its node waits for its last particles), stopping short of the replay.
      const double replay = length + HdStage::GAP - 2 * HdStrip::STEP;
      while (w.live_layers() > 0 && app.tree().time() - w.start < replay)
        (void)HdStrip::frame(app, hooks);
      EXPECT_EQ(w.made, HdFx::pick(recipe, HdFx::quality(profile)).size())
          << where << ": layer nodes made over the effect's life";
      for (const Emitter& e : w.emitters)
        EXPECT_TRUE(e.shown) << where << ": an emitter of layer " << e.layer
                             << " never had particles";
      for (const Seen& s : w.frames) {
        if (s.calls == bare + s.asked) continue;
        ADD_FAILURE() << where << " at t=" << fmt::format("{:.3f}", s.t)
                      << " s: " << static_cast<int64_t>(s.calls) - static_cast<int64_t>(bare)
                      << " draw calls over the bare stage's " << bare << ", the layers ask for "
                      << s.asked << " (" << s.layers << " )";
        break;  // the first frame tells
      }
      if (keep) {
        for (int y = 0; y < strip.image.height; ++y)
          for (int x = 0; x < strip.image.width; ++x)
            sheet.set(x, static_cast<int>(row) * size.y + y, strip.image.at(x, y));
      }
      root.free();
      app.tree().step(0.0);
    }
    if (keep) {
      std::string name = id + ".png";
      std::replace(name.begin(), name.end(), '/', '_');
      EXPECT_TRUE(HdStrip::save(sheet, file(name)));
    }
  }
  HdFx::shutdown();
  HdFx::install_book({});
}

}  // namespace
