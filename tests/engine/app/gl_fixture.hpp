// The offscreen GL fixture of the pixel tests: one app for the whole program, a world and a
// viewport per test, and a folder of its own for the frames a test saves.
#pragma once

#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

// SDL talks to D-Bus when a display is set and libdbus keeps a buffer for the whole process;
// that is not ours to free.
// The software GL driver keeps a few blocks only its own threads and generated code point at
// (now and then one looks unreferenced at exit); those are not ours to free either.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace zerav::test {

using namespace zerav::render;

// One offscreen app for the whole program: contexts are costly on the software renderer. It is
// never destroyed, so the GL driver stays loaded and its own allocations stay reachable.
inline app::App* shared_app() {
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
    // Its own folder: ctest runs the tests of this program in parallel processes.
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_gl_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // The saved frames stay for a look when ZERAV_KEEP_FRAMES is set.
  void TearDown() override {
    offscreen_.reset();
    if (!dir_.empty() && !std::getenv("ZERAV_KEEP_FRAMES")) std::filesystem::remove_all(dir_);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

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
  // A frame of any size, larger than the offscreen window too, through a target of its own.
  Image draw_offscreen(glm::ivec2 size) {
    if (!offscreen_) offscreen_ = std::make_unique<RenderTarget>();
    offscreen_->ensure(size);
    viewport_->set_size(size);
    Frame f = viewport_->build_frame();
    app_->renderer()->draw(f, size, offscreen_->fbo());
    return app_->renderer()->read_frame();
  }

  app::App* app_ = nullptr;
  std::filesystem::path dir_;
  std::unique_ptr<SceneTree> world_;
  std::unique_ptr<Viewport> viewport_;
  std::unique_ptr<RenderTarget> offscreen_;
};

}  // namespace zerav::test
