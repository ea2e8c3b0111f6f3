// The client end to end as a player drives it: the stand-in server on loopback (and, when asked,
// the game's own bot as a second client), the controller in this process stepped in real time,
// held keys, the camera turned to walk a way, the nearest wolf, and pictures drawn offscreen.
// Each test gets a folder of its own, kept for a look with ZERAV_KEEP_FRAMES set.
#pragma once

#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"

#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "shared/net.hpp"
#include "tests/engine/app/gl_fixture.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/scripts/local_server.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zerav::test {

// The distance on the ground, heights left out.
inline double flat(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

class ClientDriver : public ::testing::Test {
 protected:
  // `folder` names the test's folder (zerav_<folder>_<pid>_<test>); `picture` is the size of
  // the pictures `shot` saves.
  ClientDriver(std::string folder, glm::ivec2 picture)
      : folder_(std::move(folder)), picture_(picture) {}

  void SetUp() override {
    server_bin_ = server_binary();
    client_bin_ = build_dir() / "scripts" / "zerav";
    if (!std::filesystem::exists(server_bin_)) GTEST_SKIP() << "zerav-server is not built";
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_" + folder_ + "_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "user");
    files::set_user_dir_override(dir_ / "user");
    ASSERT_TRUE(make_certificate(dir_));
    ::setenv("ZERAV_TLS_CA", (dir_ / "cert.pem").c_str(), 1);
    port_ = 24000 + (::getpid() * 7) % 16000;
    start_server(server_bin_, dir_, port_, server_);
  }
  void TearDown() override {
    stop_process(bot_);
    stop_process(server_);
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!dir_.empty() && !std::getenv("ZERAV_KEEP_FRAMES")) std::filesystem::remove_all(dir_);
  }

  // The game's own client with its compiled-in bot, headless, in a user folder of its own.
  void start_bot() {
    if (!std::filesystem::exists(client_bin_)) GTEST_SKIP() << "zerav is not built";
    std::filesystem::create_directories(dir_ / "bot");
    const std::filesystem::path log = dir_ / "bot.log";
    bot_ = ::fork();
    ASSERT_GE(bot_, 0);
    if (bot_ == 0) {
      FILE* f = std::freopen(log.c_str(), "w", stderr);
      (void)f;
      ::setenv("ZERAV_HEADLESS", "1", 1);
      ::setenv("XDG_DATA_HOME", (dir_ / "bot").c_str(), 1);
      const std::string port = "--port=" + std::to_string(port_);
      ::execl(client_bin_.c_str(), client_bin_.c_str(), "--", "--autoconnect", "--host=localhost",
              port.c_str(), "--name=Vagabundo", "--bot=circulo", "--clase=lyra",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // The controller on a tree of its own, joining the server as "Prueba" with our held keys
  // (without the chapter cinematics unless `cinematics_` asks for them), with `extra` arguments.
  Main& start_client(const std::vector<std::string>& extra = {}) {
    tree_ = std::make_unique<SceneTree>();
    tree_->root().make_child<Net::Hub>();
    std::vector<std::string> args{"--autoconnect", "--host=localhost",
                                  "--port=" + std::to_string(port_), "--name=Prueba"};
    if (!cinematics_) args.emplace_back("--no-cinematics");
    args.insert(args.end(), extra.begin(), extra.end());
    main_ = &tree_->root().make_child<Main>(args);
    main_->player().keys = &keys_;
    return *main_;
  }
  // Frames in real time, as the game's loop runs them: each frame steps the tree by the time
  // since the last one, so the fixed ticks keep pace with the server even on a busy machine.
  // `each` runs after every frame, before `done` is asked.
  bool run_until(const std::function<bool()>& done, double seconds,
                 const std::function<void()>& each = {}) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
      const auto now = Clock::now();
      tree_->step(std::min(std::chrono::duration<double>(now - last).count(), 0.25));
      last = now;
      if (each) each();
      if (done()) return true;
    }
    return false;
  }
  void key(SDL_Scancode code, bool down) { keys_.apply(key_event(code, down)); }
  // W walks along the flat direction `to` (the camera is turned so that forward points there).
  void face(glm::vec2 to) {
    const glm::vec2 d = glm::normalize(to);
    main_->rig->set_view(std::atan2(-d.x, -d.y), -0.45f);
  }
  // The nearest living wolf row with a view, or -1.
  int64_t nearest_wolf() const {
    int64_t best = -1;
    double best_d = 1e9;
    if (!main_->player().me) return best;  // dropped from the game: no view of our own
    for (const Value& v : main_->views().beasts()) {
      const Dict& r = v.dict();
      if (r.get_text("kind") != "wolf" || r.get_bool("dead")) continue;
      const double d = flat(glm::vec3(r.get_vec3("pos")), main_->player().me->position());
      if (d < best_d) {
        best_d = d;
        best = r.get_int("id");
      }
    }
    return best;
  }
  // The whole tree drawn offscreen into the test's folder as `name`.
  void shot(const std::string& name) {
    app::App* app = shared_app();
    if (!app) return;
    render::Viewport view(tree_->root(), picture_);
    view.environment.background_color = {0.45f, 0.6f, 0.8f};
    view.environment.ambient_color = {0.5f, 0.5f, 0.55f};
    render::RenderTarget target;
    target.ensure(picture_);
    render::Frame f = view.build_frame();
    app->renderer()->draw(f, picture_, target.fbo());
    EXPECT_TRUE(render::save_png(app->renderer()->read_frame(), (dir_ / name).string()));
  }
  // Holds W toward `to` until the body has walked `metres` (flat) from where it started;
  // gives the largest gap between the predicted and the server position on the way.
  double walk(glm::vec2 to, double metres, double seconds, int* snaps) {
    AvatarView& me = *main_->player().me;
    const glm::vec3 from = me.position();
    face(to);
    key(SDL_SCANCODE_W, true);
    double worst = 0.0;
    glm::vec3 last = me.position();
    const bool done = run_until([&] { return flat(me.position(), from) >= metres; }, seconds,
                                [&] {
                                  const glm::vec3 p = me.position();
                                  worst =
                                      std::max(worst, double(glm::distance(p, me.server_position)));
                                  // Faster than a dash between two frames is a snap.
                                  const double dt = std::max(tree_->frame_delta(), 1e-3);
                                  if (glm::distance(p, last) / dt > 16.0 && snaps) ++*snaps;
                                  last = p;
                                });
    key(SDL_SCANCODE_W, false);
    EXPECT_TRUE(done) << "walked " << flat(me.position(), from) << " m";
    return worst;
  }

  std::filesystem::path server_bin_, client_bin_, dir_;
  int port_ = 0;
  pid_t server_ = -1, bot_ = -1;
  std::unique_ptr<SceneTree> tree_;
  Main* main_ = nullptr;
  input::Input keys_;
  // The clients started here play the chapter cinematics (they hide the HUD for a while).
  bool cinematics_ = false;

 private:
  std::string folder_;
  glm::ivec2 picture_;
};

}  // namespace zerav::test
