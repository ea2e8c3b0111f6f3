// The title screen: its layout at several window sizes, entering a server (the notices, the
// custom host, the remembered files), the keys and clicks that enter, and its picture.
#include "ui/title_screen.hpp"

#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/main_scene.hpp"
#include "shared/net.hpp"
#include "shared/servers.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The software GL driver keeps a few blocks only its own threads and generated code point at
// (now and then one looks unreferenced at exit); those are not ours to free either.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

using namespace zerav;

namespace {

struct Title : TitleScreen {
  using TitleScreen::gui_input;
};

class TitleTest : public test::UserDirTest {
 protected:
  static Dict server(std::string id, std::string status, std::string host = "") {
    Dict d;
    d.set("id", std::move(id));
    d.set("name", "Valle de prueba");
    d.set("status", std::move(status));
    d.set("host", std::move(host));
    return d;
  }
};

TEST_F(TitleTest, LayoutFollowsTheWindow) {
  Title t;
  t.set_size({1280, 720});
  EXPECT_FLOAT_EQ(t.scale(), 0.64f);
  const auto change = t.place(TitleScreen::CHANGE_PLATE);
  EXPECT_NEAR(change.position.x, 36.48f, 1e-3f);
  EXPECT_NEAR(change.position.y, 649.6f, 1e-3f);
  EXPECT_NEAR(change.size.x, 171.52f, 1e-3f);
  EXPECT_NEAR(change.size.y, 45.44f, 1e-3f);
  EXPECT_NEAR(t.change_plate->rect().position.x, change.position.x, 1e-3f);
  EXPECT_NEAR(t.change_plate->rect().size.y, change.size.y, 1e-3f);
  EXPECT_EQ(t.name_size(), 23);
  EXPECT_EQ(t.status_size(), 19);
  EXPECT_EQ(t.notice_size(), 18);
  t.set_size({1000, 1125});
  EXPECT_FLOAT_EQ(t.scale(), 0.5f);
  EXPECT_FLOAT_EQ(t.origin().y, 281.25f);
  t.set_size({400, 225});
  EXPECT_EQ(t.name_size(), 14);
  EXPECT_EQ(t.status_size(), 12);
  EXPECT_EQ(t.notice_size(), 13);
}

TEST_F(TitleTest, EnteringFollowsTheServerStatus) {
  Title t;
  int entered = 0;
  std::string host;
  t.entered.connect(t, [&](const Dict&, const std::string& h) {
    ++entered;
    host = h;
  });

  t.server = Dict{};
  EXPECT_EQ(t.band_name(), "Sin servidor");
  EXPECT_EQ(t.band_status(), "Desconocido");
  t.enter();
  EXPECT_EQ(t.notice(), TitleScreen::NOT_AVAILABLE);

  // A full server stays chosen, with its status colour, and cannot be entered.
  EXPECT_FALSE(t.pick(server("X", "full", "10.0.0.1")));
  EXPECT_EQ(t.notice(), "Ese servidor todavía no está disponible.");
  EXPECT_EQ(TitleScreen::status_color("full"), ui::rgb(0xd9482b));
  t.enter();
  EXPECT_EQ(t.notice(), TitleScreen::NOT_AVAILABLE);
  EXPECT_EQ(entered, 0);

  // A custom server without a typed host asks for one and opens the picker.
  EXPECT_FALSE(t.pick(server("MANUAL", "custom")));
  EXPECT_EQ(t.notice(), "");
  t.picker->host_edit->set_text("   ");
  t.enter();
  EXPECT_EQ(t.notice(), TitleScreen::ASK_HOST);
  EXPECT_TRUE(t.picker->is_visible()) << "the picker opens to take the address";
  t.picker->hide();
  t.picker->host_edit->set_text("  10.1.2.3:24565 ");
  t.enter();
  EXPECT_EQ(host, "10.1.2.3:24565");
  EXPECT_EQ(files::read_user_text("server_host.txt").value_or(""), "10.1.2.3:24565");

  // An enterable listed server: its own host, its id remembered.
  EXPECT_TRUE(t.pick(server("LOCAL", "online", "127.0.0.1")));
  t.enter();
  EXPECT_EQ(entered, 2);
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(files::read_user_text(Servers::SAVED).value_or(""), "LOCAL");
}

TEST_F(TitleTest, KeysAndClicksEnterOnlyWhenUncovered) {
  Title t;
  t.set_size({1280, 720});
  t.server = server("LOCAL", "online", "127.0.0.1");
  int entered = 0;
  t.entered.connect(t, [&](const Dict&, const std::string&) { ++entered; });
  const auto key = [](SDL_Scancode s) { return test::key_event(s); };
  input::InputEvent click;
  click.type = input::EventType::MOUSE_BUTTON;
  click.button = input::MOUSE_LEFT;
  click.pressed = true;
  input::InputEvent tap;
  tap.type = input::EventType::TOUCH;
  tap.pressed = true;
  for (bool covered : {true, false}) {
    t.finder->set_visible(covered);
    for (auto e : {key(SDL_SCANCODE_RETURN), key(SDL_SCANCODE_KP_ENTER), key(SDL_SCANCODE_SPACE),
                   click, tap}) {
      t.gui_input(e);
      EXPECT_TRUE(e.handled) << "consumed either way";
    }
  }
  EXPECT_EQ(entered, 5);
  auto other = key(SDL_SCANCODE_A);
  t.gui_input(other);
  EXPECT_FALSE(other.handled);
  EXPECT_EQ(entered, 5);
}

TEST_F(TitleTest, HudOpensOnTheTitleAndEnteringMovesOn) {
  SceneTree tree;
  tree.root().make_child<Net::Hub>();
  auto& main = tree.root().make_child<Main>(std::vector<std::string>{"--token=t"});
  Hud& hud = *main.hud;
  ASSERT_NE(hud.title_screen, nullptr);
  EXPECT_TRUE(hud.title_screen->is_visible());
  EXPECT_FALSE(hud.class_select->is_visible());
  EXPECT_FALSE(hud.in_game());
  hud.title_screen->server = server("LOCAL", "online", "127.0.0.1");
  hud.title_screen->enter();
  EXPECT_FALSE(hud.title_screen->is_visible());
  EXPECT_TRUE(hud.class_select->is_visible()) << "no saved character: creation";
  EXPECT_EQ(hud.host(), "127.0.0.1");
  EXPECT_EQ(hud.chosen_server().get_text("id"), "LOCAL");
  hud.show_menu("Conectando...");
  EXPECT_FALSE(hud.title_screen->is_visible());
}

// The title as a player first sees it, drawn offscreen at 1280 x 720.
TEST_F(TitleTest, Picture) {
  auto app = test::open_game_window();
  if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
  auto& main = app->tree().root().make_child<Main>(std::vector<std::string>{"--token=t"});
  main.hud->title_screen->set_notice(TitleScreen::NOT_AVAILABLE);
  for (int i = 0; i < 10; ++i) app->step(1.0 / 60.0);
  const render::Image img = app->read_frame();
  const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
  render::save_png(img, ((keep ? std::filesystem::path(keep) : dir_) / "titulo.png").string());
  // The band sits dark over the lower middle; the sky above is night blue, not black.
  const glm::vec4 sky = img.average(100, 200, 100, 50);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_GT(sky.r + sky.g + sky.b, 0.05f);
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  const auto count = [&](const ui::Rect2& r, auto&& kind) {
    return test::count_pixels(img, r, kind);
  };
  const auto gold = [](const glm::vec4& c) { return c.r > 0.55f && c.r > c.b + 0.2f; };
  const auto rose = [](const glm::vec4& c) { return c.r > 0.6f && c.r > c.g + 0.2f; };
  // The golden title over the middle of the sky, and no gold at the sky's sides.
  EXPECT_GT(count({{440.0f, 80.0f}, {400.0f, 130.0f}}, gold), 3000) << "the title";
  EXPECT_EQ(count({{100.0f, 200.0f}, {100.0f, 50.0f}}, gold), 0) << "plain sky";
  // Each plate frames its words in gold where it stands.
  TitleScreen& title = *main.hud->title_screen;
  for (ui::Button* plate :
       {title.sound_plate, title.change_plate, title.quit_plate, title.options_plate}) {
    const ui::Rect2 r = plate->global_rect();
    EXPECT_GT(r.size.x, 40.0f);
    EXPECT_GT(count(r, gold), 200) << plate->name();
  }
  // The notice in rose over the band, centred above it.
  EXPECT_GT(count({{400.0f, 600.0f}, {480.0f, 34.0f}}, rose), 600) << "the notice";
  test::keep_open(std::move(app));
}

}  // namespace
