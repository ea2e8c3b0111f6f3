// End to end: the client, headless, against zerav-server on loopback over the verified DTLS
// link (the server's own certificate is the client's trust anchor): a throw-away account is
// registered, the player joins, the HUD shows the game with the round trip; then the server
// stops and the client is back at the menu with the reason.
#include "scripts/account_flow.hpp"
#include "scripts/main_scene.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/net.hpp"
#include "tests/scripts/local_server.hpp"
#include "ui/hud.hpp"
#include "ui/login_screen.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

using test::server_binary;
using test::slurp;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = server_binary();
    if (!fs::exists(bin_)) GTEST_SKIP() << "zerav-server is not built: " << bin_;
    dir_ = fs::temp_directory_path() / ("zerav_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
    files::set_user_dir_override(dir_ / "user");
    ASSERT_TRUE(test::make_certificate(dir_)) << "openssl could not make the certificate";
    port_ = 20000 + ::getpid() % 20000;
    start_server();
  }
  void TearDown() override {
    stop_server();
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void start_server() { test::start_server(bin_, dir_, port_, server_); }
  void stop_server() { test::stop_process(server_); }
  // Steps the client's tree in real time until `done` or the time runs out.
  bool run_until(SceneTree& tree, const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      tree.step(1.0 / 60.0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return false;
  }
  fs::path bin_, dir_;
  int port_ = 0;
  pid_t server_ = -1;
};

TEST_F(EndToEnd, RegisterJoinPingThenServerStops) {
  ::setenv("ZERAV_TLS_CA", (dir_ / "cert.pem").c_str(), 1);
  SceneTree tree;
  tree.root().make_child<Net::Hub>();
  auto& main = tree.root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(port_), "--name=Prueba",
      "--no-cinematics"});
  ASSERT_EQ(main.hud->menu_message(), "Conectando...");
  ASSERT_TRUE(run_until(
      tree, [&] { return main.joined() && !main.hud->ping_text().empty(); }, 60.0))
      << "menu: " << main.hud->menu_message() << "\nserver:\n"
      << slurp(dir_ / "server.log");
  EXPECT_TRUE(main.hud->in_game());
  EXPECT_GE(main.session().my_id(), 2);
  EXPECT_EQ(main.session().player_name(), "Prueba");
  EXPECT_EQ(main.account->sessions().size(), 1u) << "the throw-away account's session";
  EXPECT_NE(main.hud->ping_text().find(" ms"), std::string::npos);
  EXPECT_FALSE(main.account->screen->is_visible());

  stop_server();
  ASSERT_TRUE(run_until(
      tree, [&] { return !main.joined(); }, 45.0));
  EXPECT_FALSE(main.hud->in_game());
  EXPECT_EQ(main.hud->menu_message(), "El servidor cerró la conexión.");
  EXPECT_TRUE(main.views().avatars.empty());
  EXPECT_EQ(main.session().peer(), nullptr);
}

// A frame that stalls for 8 s right after joining (a slow machine, a shader compile), longer
// than the link's shortest timeout: the link is serviced meanwhile, so the server keeps the
// player and the game goes on.
struct StallOnce : Node {
  StallOnce() : Node("StallOnce") { set_behaviour(true); }
  bool armed = false;
  void physics_process(double) override {
    if (!armed) return;
    armed = false;
    std::this_thread::sleep_for(std::chrono::seconds(8));
  }
};

TEST_F(EndToEnd, EightSecondStallRightAfterJoiningKeepsThePlayer) {
  ::setenv("ZERAV_TLS_CA", (dir_ / "cert.pem").c_str(), 1);
  SceneTree tree;
  tree.root().make_child<Net::Hub>();
  auto& main = tree.root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(port_), "--name=Prueba",
      "--no-cinematics"});
  auto& stall = tree.root().make_child<StallOnce>();
  ASSERT_TRUE(run_until(
      tree, [&] { return main.joined(); }, 60.0))
      << "menu: " << main.hud->menu_message() << "\nserver:\n"
      << slurp(dir_ / "server.log");
  stall.armed = true;
  tree.step(1.0 / 60.0);
  ASSERT_FALSE(stall.armed);
  // Long enough after the stall for a dropped link to show on either side.
  run_until(
      tree, [&] { return !main.joined(); }, 6.0);
  EXPECT_TRUE(main.joined()) << "menu: " << main.hud->menu_message();
  ASSERT_NE(main.session().peer(), nullptr);
  EXPECT_EQ(main.session().peer()->status(wire::SERVER_PEER), wire::PeerStatus::CONNECTED);
  EXPECT_EQ(slurp(dir_ / "server.log").find("desconexión del jugador"), std::string::npos)
      << slurp(dir_ / "server.log");
}

TEST_F(EndToEnd, UntrustedCertificateIsRefused) {
  // Without the trust anchor the verified link fails: no join, back at the menu, and the log
  // tells why (the certificate, not a server that is down).
  static std::vector<std::string>* lines = nullptr;
  std::vector<std::string> logged;
  lines = &logged;
  log::set_sink([](log::Level, std::string_view l) { lines->emplace_back(l); });
  SceneTree tree;
  tree.root().make_child<Net::Hub>();
  auto& main = tree.root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(port_), "--no-cinematics"});
  const bool dropped = run_until(
      tree, [&] { return main.session().peer() == nullptr; }, 30.0);
  log::set_sink(nullptr);
  ASSERT_TRUE(dropped);
  EXPECT_FALSE(main.joined());
  EXPECT_EQ(main.hud->menu_message(), "No se pudo conectar. ¿Está encendido el servidor?");
  std::string why;
  for (const std::string& l : logged)
    if (l.find("no se pudo conectar con el servidor") != std::string::npos) why = l;
  EXPECT_NE(why.find(wire::disconnect_reason_name(wire::DisconnectReason::TLS_REFUSED)),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("certificate"), std::string::npos) << why;
}

}  // namespace
