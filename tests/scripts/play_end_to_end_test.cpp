// Playing end to end against zerav-server on loopback, drawn offscreen: the client joins,
// walks 20 m with a held key and stays within the reconciliation tolerance of the server,
// walks on to the nearest wolf, targets it and sees it move; a second client (the game's own
// bot, another process) runs circles and its avatar moves smoothly on the first one's screen.
// Then the same walk with 5 % of the client's datagrams lost and 100 ms added never snaps.
// The frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/local_control.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"

#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/net/faults.hpp"
#include "engine/render/texture.hpp"
#include "shared/net.hpp"
#include "shared/terrain.hpp"
#include "tests/engine/app/gl_fixture.hpp"
#include "tests/scripts/local_server.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

using test::build_dir;
using test::slurp;

double flat(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    server_bin_ = build_dir() / "server" / "zerav-server";
    client_bin_ = build_dir() / "scripts" / "zerav";
    if (!fs::exists(server_bin_)) GTEST_SKIP() << "zerav-server is not built";
    dir_ = fs::temp_directory_path() /
           ("zerav_play_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
    files::set_user_dir_override(dir_ / "user");
    ASSERT_TRUE(test::make_certificate(dir_));
    ::setenv("ZERAV_TLS_CA", (dir_ / "cert.pem").c_str(), 1);
    port_ = 24000 + (::getpid() * 7) % 16000;
    start_server();
  }
  void TearDown() override {
    stop(bot_);
    stop(server_);
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!dir_.empty() && !std::getenv("ZERAV_KEEP_FRAMES")) fs::remove_all(dir_);
  }
  static void stop(pid_t& pid) { test::stop_process(pid); }
  void start_server() { test::start_server(server_bin_, dir_, port_, server_); }
  // The game's own client with its compiled-in bot, headless, in a user folder of its own.
  void start_bot() {
    if (!fs::exists(client_bin_)) GTEST_SKIP() << "zerav is not built";
    fs::create_directories(dir_ / "bot");
    const fs::path log = dir_ / "bot.log";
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
  Main& start_client() {
    tree_ = std::make_unique<SceneTree>();
    tree_->root().make_child<Net::Hub>();
    main_ = &tree_->root().make_child<Main>(std::vector<std::string>{
        "--autoconnect", "--host=localhost", "--port=" + std::to_string(port_), "--name=Prueba"});
    main_->keys = &keys_;
    return *main_;
  }
  // Frames in real time, as the game's loop runs them: each frame steps the tree by the time
  // since the last one, so the fixed ticks keep pace with the server even on a busy machine.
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
  void key(SDL_Scancode code, bool down) {
    input::InputEvent e;
    e.type = input::EventType::KEY;
    e.scancode = code;
    e.pressed = down;
    keys_.apply(e);
  }
  // W walks along the flat direction `to` (the camera is turned so that forward points there).
  void face(glm::vec2 to) {
    const glm::vec2 d = glm::normalize(to);
    main_->rig->set_view(std::atan2(-d.x, -d.y), -0.45f);
  }
  // The nearest living wolf row with a view, or -1.
  int64_t nearest_wolf() const {
    int64_t best = -1;
    double best_d = 1e9;
    for (const Value& v : main_->beasts()) {
      const Dict& r = v.dict();
      if (r.get_text("kind") != "wolf" || r.get_bool("dead")) continue;
      const double d = flat(glm::vec3(r.get_vec3("pos")), main_->me->position());
      if (d < best_d) {
        best_d = d;
        best = r.get_int("id");
      }
    }
    return best;
  }
  void shot(const std::string& name) {
    app::App* app = test::shared_app();
    if (!app) return;
    const glm::ivec2 size{960, 540};
    render::Viewport view(tree_->root(), size);
    view.environment.background_color = {0.45f, 0.6f, 0.8f};
    view.environment.ambient_color = {0.5f, 0.5f, 0.55f};
    render::RenderTarget target;
    target.ensure(size);
    render::Frame f = view.build_frame();
    app->renderer()->draw(f, size, target.fbo());
    EXPECT_TRUE(render::save_png(app->renderer()->read_frame(), (dir_ / name).string()));
  }
  // Holds W toward `to` until the body has walked `metres` (flat) from where it started;
  // gives the largest gap between the predicted and the server position on the way.
  double walk(glm::vec2 to, double metres, double seconds, int* snaps) {
    AvatarView& me = *main_->me;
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

  fs::path server_bin_, client_bin_, dir_;
  int port_ = 0;
  pid_t server_ = -1, bot_ = -1;
  std::unique_ptr<SceneTree> tree_;
  Main* main_ = nullptr;
  input::Input keys_;
};

TEST_F(Play, WalkTargetAWolfAndWatchAnotherPlayer) {
  Main& m = start_client();
  ASSERT_TRUE(run_until([&] { return m.me != nullptr && !m.beasts().empty(); }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  start_bot();
  // Settle, then walk 20 m toward the nearest wolf.
  run_until([] { return false; }, 1.0);
  const int64_t wolf = nearest_wolf();
  ASSERT_GE(wolf, 0);
  const glm::vec3 wolf_at = m.monsters.at(wolf)->position();
  const glm::vec3 start = m.me->position();
  int snaps = 0;
  const double worst = walk({wolf_at.x - start.x, wolf_at.z - start.z}, 20.0, 15.0, &snaps);
  EXPECT_LT(worst, LocalControl::SNAP_ERROR) << "never far enough from the server to snap";
  EXPECT_EQ(snaps, 0);
  // Standing still, the prediction settles onto the server's position.
  run_until([&] { return glm::distance(m.me->position(), m.me->server_position) <= 0.15f; }, 3.0);
  EXPECT_LE(glm::distance(m.me->position(), m.me->server_position), 0.15f + 1e-3f);

  // On toward the wolf until it is the target.
  const glm::vec3 here = m.me->position();
  face({wolf_at.x - here.x, wolf_at.z - here.z});
  key(SDL_SCANCODE_W, true);
  const bool targeted = run_until([&] { return m._target_id >= 0; }, 15.0);
  key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(targeted) << "no monster within reach";
  EXPECT_EQ(m.hud->records.get("target").dict().get_text("kind"), "m");
  MonsterView& target = *m.monsters.at(m._target_id);
  const glm::vec3 seen = target.position();
  // An idle wolf rests up to 6 s between strolls, and a stroll can start close by.
  run_until([&] { return glm::distance(target.position(), seen) > 0.5f; }, 20.0);
  EXPECT_GT(glm::distance(target.position(), seen), 0.5f) << "the wolf moves on screen";
  const glm::vec3 wolf_now = target.position();
  EXPECT_NEAR(wolf_now.y, Terrain::height(wolf_now.x, wolf_now.z), 0.6)
      << "it stands on the ground";
  face({target.position().x - m.me->position().x, target.position().z - m.me->position().z});
  run_until([] { return false; }, 0.5);
  shot("wolf.png");

  // The other player: smooth on this screen (it moves, never faster than a dash between two
  // frames: no jumps when snapshots arrive).
  ASSERT_TRUE(run_until([&] { return m.avatars.size() >= 2; }, 90.0)) << slurp(dir_ / "bot.log");
  AvatarView* other = nullptr;
  for (auto& [id, v] : m.avatars)
    if (v != m.me) other = v;
  ASSERT_NE(other, nullptr);
  // Back to the town, near enough to see the other player well.
  key(SDL_SCANCODE_W, true);
  run_until(
      [&] { return flat(m.me->position(), other->position()) < 7.0; }, 25.0,
      [&] {
        face({other->position().x - m.me->position().x, other->position().z - m.me->position().z});
      });
  key(SDL_SCANCODE_W, false);
  run_until([] { return false; }, 1.0);
  glm::vec3 last = other->position();
  double fastest = 0.0, travelled = 0.0;
  run_until([] { return false; }, 4.0,
            [&] {
              const double step = glm::distance(other->position(), last);
              last = other->position();
              // Speed over the frame, so a slow frame on a busy machine is not taken for a jump.
              fastest = std::max(fastest, step / std::max(tree_->frame_delta(), 1e-3));
              travelled += step;
            });
  EXPECT_GT(travelled, 4.0) << "the bot runs its circle";
  EXPECT_LT(fastest, 16.0) << "no jumps between frames (m/s)";
  face({other->position().x - m.me->position().x, other->position().z - m.me->position().z});
  run_until([] { return false; }, 0.3);
  shot("other_player.png");
}

TEST_F(Play, LossAndDelayNeverSnapOnOpenGround) {
  Main& m = start_client();
  ASSERT_TRUE(run_until([&] { return m.me != nullptr; }, 60.0)) << m.hud->menu_message();
  wire::FaultSettings faults;
  faults.drop = 0.05;
  faults.delay_ms = 100;
  m.peer()->faults().seed(11);
  m.peer()->faults().set(faults);
  run_until([] { return false; }, 1.0);
  int snaps = 0;
  // Along the open path from the town toward the first vein, then back.
  const double out = walk({0.0f, -1.0f}, 14.0, 12.0, &snaps);
  const double back = walk({0.0f, 1.0f}, 10.0, 12.0, &snaps);
  EXPECT_EQ(snaps, 0);
  EXPECT_LT(std::max(out, back), LocalControl::SNAP_ERROR);
}

}  // namespace
