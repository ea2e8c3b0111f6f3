// Pixel checks of the GL back end under SDL's offscreen driver (real GL, no display).
#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <memory>

using namespace zerav;
using namespace zerav::render;

namespace {

// One offscreen app for the whole program: contexts are costly on the software renderer. It is
// never destroyed, so the GL driver stays loaded and its own allocations stay reachable.
app::App* shared_app() {
  static app::App* app = [] {
    globals::declare("zerav_focus", glm::vec3(0.0f));
    app::AppConfig cfg;
    cfg.mode = app::DisplayMode::OFFSCREEN;
    cfg.size = {160, 120};
    cfg.vsync = false;
    auto a = std::make_unique<app::App>(cfg);
    if (!a->open()) a.reset();
    return a.release();
  }();
  return app;
}

class GlRender : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = shared_app();
    if (!app_) GTEST_SKIP() << "no GL context under the offscreen driver";
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(160, 120));
    viewport_->environment.background_color = {0.1f, 0.2f, 0.6f};
    app_->renderer()->set_settings({});
  }

  Camera3D& add_camera(glm::vec3 pos, glm::vec3 target) {
    auto& cam = world_->root().make_child<Camera3D>("Cam");
    cam.set_position(pos);
    cam.look_at(target);
    cam.make_current();
    return cam;
  }

  Image draw(glm::ivec2 size = {160, 120}) {
    viewport_->set_size(size);
    Frame f = viewport_->build_frame();
    app_->renderer()->draw(f, size, 0);
    return app_->renderer()->read_frame();
  }

  app::App* app_ = nullptr;
  std::unique_ptr<SceneTree> world_;
  std::unique_ptr<Viewport> viewport_;
};

TEST_F(GlRender, LitBoxIsBrightOnSunSideAndBackgroundShowsElsewhere) {
  add_camera({2.2f, 1.6f, 2.6f}, {0, 0, 0});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  // Light travels towards -x: the +x face is lit, the +z face (also in view) is not.
  sun.look_at({-1, 0, 0});
  sun.energy = 1.0f;
  StandardMaterial look;
  look.albedo_color = {0.8f, 0.8f, 0.8f, 1.0f};
  world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()), shared_material(look));
  Image img = draw();
  save_png(img, "/tmp/zerav_lit_box.png");
  const auto cam = world_->root().find_as<Camera3D>("Cam");
  const glm::vec2 px_face = cam->unproject_position({0.5f, 0.0f, 0.1f}, {160, 120});
  const glm::vec2 pz_face = cam->unproject_position({0.1f, 0.0f, 0.5f}, {160, 120});
  const glm::vec4 lit = img.average(int(px_face.x) - 2, int(px_face.y) - 2, 5, 5);
  const glm::vec4 dark = img.average(int(pz_face.x) - 2, int(pz_face.y) - 2, 5, 5);
  EXPECT_GT(lit.r, 0.5f);
  EXPECT_LT(dark.r, 0.15f);
  // A corner shows the background colour untouched (linear tonemap).
  const glm::vec4 bg = img.color(2, 2);
  EXPECT_NEAR(bg.r, 0.1f, 0.02f);
  EXPECT_NEAR(bg.g, 0.2f, 0.02f);
  EXPECT_NEAR(bg.b, 0.6f, 0.02f);
  EXPECT_GT(app_->renderer()->stats().draw_calls, 0u);
  EXPECT_EQ(app_->renderer()->stats().triangles, 12u);
}

}  // namespace
