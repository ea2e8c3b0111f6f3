// A fight end to end against zerav-server on loopback, drawn offscreen at 1280x720: the client
// walks to the nearest wolf and strikes it until it dies; the slashes, the split damage numbers
// and the sparks show on the beat, the wolf bites back under its warning cone, and the death
// and the gains arrive. Pictures at the moments of impact stay for a look with
// ZERAV_KEEP_FRAMES set.
#include "art/effects.hpp"
#include "art/fire_slash.hpp"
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
#include "shared/world.hpp"
#include "tests/engine/app/gl_fixture.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

constexpr double DT = 1.0 / 60.0;

fs::path build_dir() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

double flat(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

class Fight : public ::testing::Test {
 protected:
  void SetUp() override {
    server_bin_ = build_dir() / "server" / "zerav-server";
    client_bin_ = build_dir() / "scripts" / "zerav";
    if (!fs::exists(server_bin_)) GTEST_SKIP() << "zerav-server is not built";
    dir_ = fs::temp_directory_path() /
           ("zerav_fight_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
    files::set_user_dir_override(dir_ / "user");
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -addext basicConstraints=CA:FALSE "
        "-addext extendedKeyUsage=serverAuth -keyout " +
        (dir_ / "key.pem").string() + " -out " + (dir_ / "cert.pem").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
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
  static void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }
  void start_server() {
    const fs::path log = dir_ / "server.log";
    server_ = ::fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      // Goes with the test even if the test dies, so no pipe of the runner stays open.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      FILE* f = std::freopen(log.c_str(), "w", stderr);
      (void)f;
      const std::string port = "--port=" + std::to_string(port_);
      const std::string cert = "--tls-cert=" + (dir_ / "cert.pem").string();
      const std::string key = "--tls-key=" + (dir_ / "key.pem").string();
      const std::string data = "--data=" + (dir_ / "data").string();
      ::execl(server_bin_.c_str(), server_bin_.c_str(), "--bind=127.0.0.1", port.c_str(),
              cert.c_str(), key.c_str(), data.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 600; ++i) {
      if (slurp(log).find("escucha") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the server did not start:\n" << slurp(log);
  }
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
  // Real time: each frame steps the tree by the time that really passed, as the game does.
  bool run_until(const std::function<bool()>& done, double seconds,
                 const std::function<void()>& each = {}) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
      const auto now = Clock::now();
      frame_ = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
      tree_->step(frame_);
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
    if (!main_->me) return best;  // dropped from the game: no view of our own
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
    const glm::ivec2 size{1280, 720};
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
                                  // A jump of more than a running step between frames is a snap.
                                  if (glm::distance(p, last) > 0.5f && snaps) ++*snaps;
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
  double frame_ = DT;  // the last frame's time
};

// Nodes under the world named `name` (slashes are "Tajo", warning cones "Aviso").
int count_named(const Node& world, std::string_view name) {
  int n = 0;
  world.for_each_descendant([&](const Node& node) { n += node.name() == name; });
  return n;
}

TEST_F(Fight, StrikeAWolfUntilItDiesAndBeBittenUnderTheCone) {
  // A fight in real time needs the machine's headroom: with more runnable work than cores the
  // client falls behind the server's ticks and the fight measures the machine, not the game.
  double load = 0.0;
  if (::getloadavg(&load, 1) == 1 && load > static_cast<double>(::sysconf(_SC_NPROCESSORS_ONLN)))
    GTEST_SKIP() << "load " << load << " above the core count: a real-time fight would not be fair";
  Main& m = start_client();
  ASSERT_TRUE(run_until([&] { return m.me != nullptr && !m.beasts().empty(); }, 60.0))
      << "menu: " << m.hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  std::map<std::string, int> events;
  std::vector<int64_t> amounts;
  Net::find_hub(m)->event_received.connect(*main_, [&](const std::string& kind, const Dict& d) {
    ++events[kind];
    if (kind == "hit" && d.get_int("player", 0) == 0) amounts.push_back(d.get_int("amount"));
  });
  run_until([] { return false; }, 1.0);
  const int64_t wolf = nearest_wolf();
  ASSERT_GE(wolf, 0);
  // Up to the wolf until it is the target.
  key(SDL_SCANCODE_W, true);
  const bool targeted = run_until([&] { return m._target_id >= 0; }, 60.0,
                                  [&] {
                                    if (!m.me) return;
                                    const glm::vec3 w = m.monsters.at(wolf)->position();
                                    face({w.x - m.me->position().x, w.z - m.me->position().z});
                                  });
  key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(targeted) << "no monster within reach";
  m.rig->distance = 6.5f;  // zoomed in for the fight, as players do
  // The nearest living wolf (the pack comes; the server strikes the nearest in reach), or null.
  auto target = [&]() -> MonsterView* {
    const auto it = m.monsters.find(nearest_wolf());
    return it == m.monsters.end() ? nullptr : it->second;
  };

  // Strike on every beat, closing in on the target, until a kill pays its gains.
  bool shot_slash = false, shot_numbers = false, shot_cone = false;
  int most_numbers = 0, most_slashes = 0, cones = 0, cone_frames = 0;
  double next_strike = 0.0, t = 0.0;
  const bool died =
      run_until([&] { return events["gains"] > 0; }, 120.0,
                [&] {
                  t += DT;
                  const int numbers = Effects::number_count(*m.world);
                  const int slashes = count_named(m, "Tajo");  // under the avatars' world
                  const int cone = count_named(*m.world, "Aviso");
                  most_numbers = std::max(most_numbers, numbers);
                  most_slashes = std::max(most_slashes, slashes);
                  cones = std::max(cones, cone);
                  if (!shot_slash && slashes > 0 && numbers == 0) {
                    shot("impacto_tajo.png");
                    shot_slash = true;
                  }
                  if (!shot_numbers && numbers >= 2) {
                    shot("impacto_numeros.png");
                    shot_numbers = true;
                  }
                  cone_frames = cone > 0 ? cone_frames + 1 : 0;
                  if (!shot_cone && cone_frames == 15) {  // a quarter of a second into the wind-up
                    shot("mordida_cono.png");
                    shot_cone = true;
                  }
                  MonsterView* now = target();
                  if (!now) return;
                  const glm::vec3 w = now->position();
                  const glm::vec3 me = m.me->position();
                  face({w.x - me.x, w.z - me.z});
                  key(SDL_SCANCODE_W, flat(w, me) > 1.8);
                  if (now->is_visible() && t >= next_strike) {
                    m.do_action("attack");
                    next_strike = t + 0.65;
                  }
                });
  key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(died) << "nothing fell\n" << slurp(dir_ / "server.log");
  EXPECT_GT(events["strike"], 0);
  EXPECT_GT(most_slashes, 0) << "the strikes drew their slashes";
  EXPECT_GT(most_numbers, 0) << "damage numbers showed";
  EXPECT_FALSE(amounts.empty());
  EXPECT_GT(events["bite"], 0) << "the wolf bit back";
  EXPECT_GT(cones, 0) << "under a warning cone";
  EXPECT_GT(events["gains"], 0) << "the kill paid";
  run_until([] { return false; }, 0.4);
  shot("muerte.png");
}

}  // namespace
