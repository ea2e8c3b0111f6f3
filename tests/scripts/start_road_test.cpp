// The start-up road end to end, drawn offscreen at 1280 x 720 against zerav-server on loopback:
// from the title screen the local server is chosen, a hero picked and its look changed, an
// account registered and the game joined; then the client starts again and logs in as that
// character from character select. Every screen on the way is saved as a picture
// (ZERAV_KEEP_FRAMES=dir keeps them).
#include "scripts/account_flow.hpp"
#include "scripts/avatar.hpp"
#include "scripts/main_scene.hpp"

#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/gui.hpp"
#include "shared/characters.hpp"
#include "shared/looks.hpp"
#include "shared/net.hpp"
#include "shared/servers.hpp"
#include "tests/scripts/local_server.hpp"
#include "tests/ui/game_window.hpp"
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

// The software GL driver keeps a few blocks only its own threads and generated code point at
// (now and then one looks unreferenced at exit); those are not ours to free either.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

using namespace zerav;
namespace fs = std::filesystem;

namespace {

using test::slurp;

class StartRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = test::server_binary();
    if (!fs::exists(bin_)) GTEST_SKIP() << "zerav-server is not built: " << bin_;
    dir_ = fs::temp_directory_path() / ("zerav_road_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "user");
    files::set_user_dir_override(dir_ / "user");
    ASSERT_TRUE(test::make_certificate(dir_)) << "openssl could not make the certificate";
    ::setenv("ZERAV_TLS_CA", (dir_ / "cert.pem").c_str(), 1);
    port_ = 20000 + (::getpid() + 7919) % 20000;
    test::start_server(bin_, dir_, port_, server_);
  }
  void TearDown() override {
    test::stop_process(server_);
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Waits step the game without drawing: only the pictures draw, so the test stays light on a
  // machine that runs other real-time tests beside it.
  bool run_until(app::App& app, const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      app.tree().step(1.0 / 60.0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // A few steps so the layout, the fades and the bodies settle, two drawn frames, then the
  // picture.
  void picture(app::App& app, std::string_view name, int frames = 12) {
    for (int i = 0; i < frames; ++i) app.tree().step(1.0 / 60.0);
    for (int i = 0; i < 2; ++i) app.step(1.0 / 60.0);
    const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
    const fs::path out = (keep ? fs::path(keep) : dir_) / (std::string(name) + ".png");
    render::save_png(app.read_frame(), out.string());
  }
  Main& start(app::App& app) {
    return app.tree().root().make_child<Main>(
        std::vector<std::string>{"--port=" + std::to_string(port_), "--no-cinematics"});
  }
  fs::path bin_, dir_;
  int port_ = 0;
  pid_t server_ = -1;
};

TEST_F(StartRoad, NewPlayerJoinsThenReturnsFromCharacterSelect) {
  auto owned = test::open_game_window();
  if (!owned) GTEST_SKIP() << "no GL context under the offscreen driver";
  app::App& app = *owned;

  // --- A new player -----------------------------------------------------------------------------
  Main* main = &start(app);
  Hud* hud = main->hud;
  TitleScreen& title = *hud->title_screen;
  ASSERT_TRUE(title.is_visible());
  picture(app, "01_titulo");
  title.change_plate->pressed.emit();
  ASSERT_TRUE(title.picker->is_visible());
  title.picker->press(Servers::find(Servers::LOCAL_ID));
  title.picker->open(title.server);
  picture(app, "02_servidores");
  title.picker->hide();
  ASSERT_EQ(title.server.get_text("id"), "LOCAL");
  title.enter();
  ASSERT_TRUE(hud->class_select->is_visible()) << "no character yet: creation";
  ClassSelect& cs = *hud->class_select;
  cs.chip(3)->pressed.emit();  // Sora
  cs.name_edit->set_text("Kira");
  picture(app, "03_clase", 30);
  cs.choose();
  CustomizeScreen& look = *hud->customize;
  ASSERT_TRUE(look.is_visible());
  look.press_preset(5);  // Sakura
  look.toggle_panel(1);
  picture(app, "04_personalizar", 30);
  look.toggle_panel(0);
  picture(app, "05_personalizar_ajuste");
  const std::string code = look.code();
  EXPECT_NE(code, Looks::DEFAULT) << "the preset changed the look";
  look.create();
  EXPECT_EQ(Looks::last("sora"), code);
  LoginScreen& form = *main->account->screen;
  ASSERT_TRUE(run_until(
      app, [&] { return form.is_visible(); }, 30.0))
      << hud->menu_message() << "\n"
      << slurp(dir_ / "server.log");
  EXPECT_EQ(hud->menu_message(), "Conectando...");
  picture(app, "06_cuenta_ingreso");
  form.set_mode(true);
  form.user_edit->set_text("kira_sora");
  form.pass_edit->set_text("loto-de-jade-9");
  form.confirm_edit->set_text("loto-de-jade-9");
  picture(app, "07_cuenta_registro");
  form.submit();
  ASSERT_TRUE(run_until(
      app, [&] { return main->joined(); }, 60.0))
      << form.status() << "\n"
      << slurp(dir_ / "server.log");
  EXPECT_FALSE(form.is_visible());
  EXPECT_EQ(main->session().player_name(), "Kira");
  EXPECT_EQ(main->player().my_hero, "sora");
  EXPECT_TRUE(hud->in_game());
  ASSERT_TRUE(run_until(
      app, [&] { return main->player().me != nullptr; }, 30.0));
  EXPECT_EQ(main->player().me->look, code) << "the server shows the chosen look";
  ASSERT_TRUE(run_until(
      app, [&] { return !Characters::in_server("LOCAL").empty(); }, 30.0))
      << "the played character is saved";
  picture(app, "08_juego", 30);

  // --- Quit and start again ---------------------------------------------------------------------
  main->free();
  main = &start(app);
  hud = main->hud;
  ASSERT_TRUE(hud->title_screen->is_visible());
  hud->title_screen->change_plate->pressed.emit();
  hud->title_screen->picker->find_requested.emit();
  ASSERT_TRUE(hud->title_screen->finder->is_visible());
  picture(app, "09_buscador");
  hud->title_screen->finder->hide();
  hud->title_screen->picker->hide();
  hud->title_screen->enter();
  CharacterSelect& chars = *hud->character_select;
  ASSERT_TRUE(chars.is_visible()) << "a saved character on this server";
  EXPECT_EQ(chars.entry.get_text("name"), "Kira");
  EXPECT_EQ(chars.entry.get_text("hero"), "sora");
  picture(app, "10_personaje", 30);
  chars.ask_delete();
  picture(app, "11_eliminar");
  chars.confirm->cancel_button().pressed.emit();
  chars.start_requested.emit(chars.entry);
  LoginScreen& again = *main->account->screen;
  ASSERT_TRUE(run_until(
      app, [&] { return again.is_visible(); }, 30.0))
      << hud->menu_message();
  EXPECT_EQ(again.user_edit->text(), "kira_sora") << "the remembered user";
  EXPECT_EQ(chars.status(), "Conectando...");
  again.pass_edit->set_text("loto-de-jade-9");
  again.submit();
  ASSERT_TRUE(run_until(
      app, [&] { return main->joined(); }, 60.0))
      << again.status() << "\n"
      << slurp(dir_ / "server.log");
  EXPECT_EQ(main->session().player_name(), "Kira");
  EXPECT_EQ(main->player().my_hero, "sora");
  ASSERT_TRUE(run_until(
      app, [&] { return main->player().me != nullptr; }, 30.0));
  EXPECT_EQ(main->player().me->look, code) << "the look survives the rejoin";

  test::keep_open(std::move(owned));
}

}  // namespace
