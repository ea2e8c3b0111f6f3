// End to end: the client, headless, against zerav-server on loopback over the verified DTLS
// link (the server's own certificate is the client's trust anchor): a throw-away account is
// registered, the player joins, the HUD shows the game with the round trip; then the server
// stops and the client is back at the menu with the reason.
#include "scripts/account_flow.hpp"
#include "scripts/main_scene.hpp"

#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/net.hpp"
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
#include <thread>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

fs::path server_binary() {
  if (const char* env = std::getenv("ZERAV_SERVER_BIN")) return env;
  // The test programs live in <build>/tests; the server in <build>/server.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "server" / "zerav-server";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = server_binary();
    if (!fs::exists(bin_)) GTEST_SKIP() << "zerav-server is not built: " << bin_;
    dir_ = fs::temp_directory_path() / ("zerav_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
    files::set_user_dir_override(dir_ / "user");
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -addext basicConstraints=CA:FALSE "
        "-addext extendedKeyUsage=serverAuth -keyout " +
        (dir_ / "key.pem").string() + " -out " + (dir_ / "cert.pem").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl could not make the certificate";
    port_ = 20000 + ::getpid() % 20000;
    start_server();
  }
  void TearDown() override {
    stop_server();
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void start_server() {
    const fs::path log = dir_ / "server.log";
    server_ = ::fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      FILE* f = std::freopen(log.c_str(), "w", stderr);
      (void)f;
      const std::string port = "--port=" + std::to_string(port_);
      const std::string cert = "--tls-cert=" + (dir_ / "cert.pem").string();
      const std::string key = "--tls-key=" + (dir_ / "key.pem").string();
      const std::string data = "--data=" + (dir_ / "data").string();
      ::execl(bin_.c_str(), bin_.c_str(), "--bind=127.0.0.1", port.c_str(), cert.c_str(),
              key.c_str(), data.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready once it says it listens.
    for (int i = 0; i < 600; ++i) {
      if (slurp(log).find("escucha") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the server did not start:\n" << slurp(log);
  }
  void stop_server() {
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    int status = 0;
    ::waitpid(server_, &status, 0);
    server_ = -1;
  }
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
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(port_), "--name=Prueba"});
  ASSERT_EQ(main.hud->menu_message(), "Conectando...");
  ASSERT_TRUE(run_until(
      tree, [&] { return main.joined() && !main.hud->ping_text().empty(); }, 60.0))
      << "menu: " << main.hud->menu_message() << "\nserver:\n"
      << slurp(dir_ / "server.log");
  EXPECT_TRUE(main.hud->in_game());
  EXPECT_GE(main.my_id, 2);
  EXPECT_EQ(main._player_name, "Prueba");
  EXPECT_EQ(main.account->sessions().size(), 1u) << "the throw-away account's session";
  EXPECT_NE(main.hud->ping_text().find(" ms"), std::string::npos);
  EXPECT_FALSE(main.account->screen->is_visible());

  stop_server();
  ASSERT_TRUE(run_until(
      tree, [&] { return !main.joined(); }, 45.0));
  EXPECT_FALSE(main.hud->in_game());
  EXPECT_EQ(main.hud->menu_message(), "El servidor cerró la conexión.");
  EXPECT_TRUE(main.avatars.empty());
  EXPECT_EQ(main.peer(), nullptr);
}

TEST_F(EndToEnd, UntrustedCertificateIsRefused) {
  // Without the trust anchor the verified link fails: no join, back at the menu.
  SceneTree tree;
  tree.root().make_child<Net::Hub>();
  auto& main = tree.root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(port_)});
  ASSERT_TRUE(run_until(
      tree, [&] { return main.peer() == nullptr; }, 30.0));
  EXPECT_FALSE(main.joined());
  EXPECT_EQ(main.hud->menu_message(), "No se pudo conectar. ¿Está encendido el servidor?");
}

}  // namespace
