// The seven shaders compiled and drawn by the GL back end: every layer kind shows on screen at
// "alto", and the module's shutdown lets go of its uploaded meshes while the renderer lives
// (the leak checker watches this program).
#include "vfx_hd/hd_fx.hpp"

#include "engine/core/scene_tree.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace zerav;
using namespace zerav::test;
using HdFx::EffectLayer;

namespace {

constexpr double DT = 1.0 / 60.0;

class GlHdFx : public GlRender {
 protected:
  Node3D* world = nullptr;
  void stage() {
    viewport_->environment.background_color = {0.05f, 0.06f, 0.1f};
    world = &world_->root().make_child<Node3D>("Mundo");
    auto& floor = world->make_child<MeshInstance3D>("Suelo", mesh_of(plane_surface({20, 20})));
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = {0.25f, 0.27f, 0.25f, 1.0f};
    floor.material_override = m;
    // Bars on the floor, so that a ripple of the picture behind it shows.
    auto bar = std::make_shared<StandardMaterial>();
    bar->albedo_color = {0.9f, 0.9f, 0.8f, 1.0f};
    for (int i = -6; i <= 6; ++i) {
      auto& b =
          world->make_child<MeshInstance3D>("Barra", mesh_of(box_surface({0.15f, 0.05f, 8.0f})));
      b.material_override = bar;
      b.set_position({0.5f * static_cast<float>(i), 0.02f, 2.0f});
    }
    world_->root().make_child<DirectionalLight3D>("Sol").look_at({-0.4f, -1.0f, -0.6f});
    add_camera({3.6f, 3.0f, -3.5f}, {0.0f, 1.0f, 1.2f}).fov = 55.0f;
  }
  // Pixels that differ from the picture without the layer.
  static int changed(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const glm::ivec4 p(a.at(x, y)), q(b.at(x, y));
        n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24;
      }
    return n;
  }
};

TEST_F(GlHdFx, EveryKindDrawsAndShutdownLetsGoOfTheMeshes) {
  stage();
  HdFx::EffectContext c;
  c.base = glm::vec3(0.0f);
  c.from = glm::vec3(0.0f, 1.1f, 0.0f);
  c.to = glm::vec3(0.0f, 0.0f, 2.4f);
  c.radius = 3.6f;
  c.pal = HdFx::EffectPalette{};
  c.pal->colors = {{"core", {1.0f, 0.95f, 0.85f}},
                   {"main", {1.0f, 0.45f, 0.1f}},
                   {"accent", {0.7f, 0.3f, 1.0f}},
                   {"dark", {0.12f, 0.06f, 0.04f}},
                   {"trail", {1.0f, 0.7f, 0.3f}}};
  const auto q = HdFx::quality("alto");
  (void)draw();
  const Image empty = draw();
  struct Row {
    EffectLayer layer;
    double at;  // seconds into its timeline when the picture is taken
  };
  const Row rows[] = {
      {{{"fx", "slash"}, {"anchor", "target"}}, 0.12},
      {{{"fx", "helix"}}, 0.15},
      {{{"fx", "beam"}, {"width", 0.6}}, 0.1},
      {{{"fx", "lightning"}}, 0.05},
      {{{"fx", "shock"}}, 0.2},
      {{{"fx", "decal"}}, 0.5},
      {{{"fx", "sigil"}}, 0.5},
      {{{"fx", "telegraph"}}, 0.4},
      {{{"fx", "column"}}, 0.3},
      {{{"fx", "cone"}, {"length", 4.0}}, 0.3},
      {{{"fx", "flash"}}, 0.05},
      {{{"fx", "particles"}, {"shape", "glow"}, {"size", 0.3}, {"speed", glm::vec2(1, 2)}}, 0.1},
      {{{"fx", "particles"}, {"shape", "smoke"}, {"size", 0.6}, {"speed", glm::vec2(0.5, 1)}}, 0.2},
      {{{"fx", "projectile"}}, 0.12},
      {{{"fx", "light"}, {"energy", 6.0}}, 0.02},
      {{{"fx", "distort"}, {"strength", 0.2}}, 0.2},
      {{{"fx", "rage"}}, 0.6},
  };
  for (const Row& r : rows) {
    const std::string fx = r.layer.get_text("fx");
    WeakRef<Node3D> n(HdFx::spawn(*world, r.layer, c, q));
    ASSERT_TRUE(n) << fx;
    for (double t = 0; t < r.at; t += DT) world_->step(DT);
    const Image shot = draw();
    if (std::getenv("ZERAV_KEEP_FRAMES")) save_png(shot, file(fx + ".png"));
    EXPECT_GT(changed(shot, empty), 20) << fx;
    if (n) n->free();
    world_->step(DT);
  }
  ASSERT_GT(HdFx::mesh_count(), 0u);
  const std::weak_ptr<Mesh> quad = HdFx::quad_mesh();
  HdFx::shutdown();
  EXPECT_EQ(HdFx::mesh_count(), 0u);
  EXPECT_TRUE(quad.expired());  // its upload is handed back to the living renderer
  (void)draw();
}

}  // namespace
