// The style kit's drawing rules and the HUD controller's screens and openers, then the HUD
// drawn over the 3D view under SDL's offscreen driver.
#include "ui/hud.hpp"
#include "ui/hud_layout.hpp"

#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/account_flow.hpp"
#include "scripts/main_scene.hpp"
#include "shared/net.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/login_screen.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The software GL driver keeps a few blocks only its own threads and generated code point at
// (now and then one looks unreferenced at exit); those are not ours to free either.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

using namespace zerav;

namespace {

TEST(UiStyle, ArtMissesAreAskedOnce) {
  UI::forget_art();
  EXPECT_EQ(UI::art("no/existe"), nullptr);
  EXPECT_EQ(UI::art("no/existe"), nullptr);
  EXPECT_EQ(UI::art_lookups(), 1);
  ui::Canvas c;
  EXPECT_FALSE(UI::glyph(c, "no/existe", {0, 0}, 32));
  EXPECT_FALSE(UI::frame_ring(c, "no_existe", {0, 0}, 78, 97.0f / 128.0f));
  EXPECT_TRUE(c.vertices().empty()) << "nothing drawn for missing art";
}

TEST(UiStyle, OctagonAndFrameRules) {
  const auto o = UI::octagon(ui::Rect2(10, 20, 100, 50), 5);
  EXPECT_EQ(o[0], glm::vec2(15, 20));
  EXPECT_EQ(o[3], glm::vec2(110, 65));
  EXPECT_EQ(o[7], glm::vec2(10, 25));
  // A 30 px tall frame gets 12 px corner arms: the first arm starts 1.5 px in.
  ui::Canvas c;
  c.set_recording(true);
  UI::frame(c, ui::Rect2(0, 0, 200, 30));
  bool arms = false;
  for (const auto& cmd : c.commands()) {
    if (cmd.kind == ui::CommandKind::MULTILINE && cmd.points.size() == 16 && cmd.width == 2.0f) {
      EXPECT_FLOAT_EQ(cmd.points[1].x - cmd.points[0].x, 12.0f);
      arms = true;
    }
  }
  EXPECT_TRUE(arms);
  EXPECT_FLOAT_EQ(UI::shine(3.14159265f * 1.3f), 1.0f);
  EXPECT_NEAR(UI::shine(3.14159265f * 0.3f), 0.0f, 1e-6f);
}

TEST(UiStyle, BoxStyle) {
  auto b = UI::box(UI::PANEL, 16);
  EXPECT_EQ(b->border_width, glm::vec4(1, 1, 1, 2));
  EXPECT_EQ(b->content_margin, glm::vec4(16));
  EXPECT_EQ(b->border_color, UI::GOLD_DIM);
  EXPECT_FLOAT_EQ(b->shadow_size, 6.0f);
  EXPECT_EQ(UI::serif().get(), UI::serif().get()) << "one font for the run";
}

TEST(Hud, ScreensOpenCloseAndAliases) {
  SceneTree tree;
  auto& gui = tree.root().make_child<ui::Gui>();
  (void)gui;
  auto& hud = tree.root().make_child<Hud>();
  EXPECT_EQ(hud.screens.size(), 23u);
  hud.open_screen("gear");
  EXPECT_TRUE(hud.screens.at("gear")->is_visible());
  hud.open_screen("gear");  // the same opener again closes it
  EXPECT_FALSE(hud.screens.at("gear")->is_visible());
  hud.open_screen("gear");
  hud.dialog->open("shen_yun", {}, {});
  hud.open_screen("forge");
  EXPECT_FALSE(hud.screens.at("gear")->is_visible());
  EXPECT_FALSE(hud.dialog->is_visible());
  EXPECT_TRUE(hud.screens.at("forge")->is_visible());
  hud.close_screens();
  hud.dialog->open("shen_yun", {}, {});
  EXPECT_TRUE(hud.close_screens()) << "Escape with only the dialogue open closes it";
  EXPECT_FALSE(hud.close_screens());
  hud.menu_chosen("war");
  EXPECT_TRUE(hud.screens.at("clan")->is_visible());
  int quality = 0;
  hud.quality_pressed.connect(tree.root(), [&] { ++quality; });
  hud.close_screens();
  hud.menu_chosen("quality");
  EXPECT_EQ(quality, 1);
  for (auto& [id, s] : hud.screens) EXPECT_FALSE(s->is_visible()) << id;
  hud.quick_pressed("gift");
  EXPECT_EQ(hud.notice(), "Próximamente");
  hud.open_screen("nada");  // not a registry id: nothing
  hud.set_ping(150);
  EXPECT_EQ(hud.ping_text(), "150 ms");
}

TEST(Hud, ButtonsAddedLaterStillSound) {
  SceneTree tree;
  tree.root().make_child<ui::Gui>();
  auto& hud = tree.root().make_child<Hud>();
  auto& late = hud.root().make_child<ui::Button>("Tarde", "Tarde");
  EXPECT_TRUE(late.has_meta("sonido"));
  auto& outside = tree.root().make_child<ui::Button>("Fuera", "Fuera");
  EXPECT_FALSE(outside.has_meta("sonido"));
}

TEST(Hud, AFreedHudLeavesNoButtonHookBehind) {
  // Quitting to start again frees the HUD while the interface lives on.
  SceneTree tree;
  tree.root().make_child<ui::Gui>();
  tree.root().make_child<Hud>().free();
  auto& next = tree.root().make_child<Hud>();
  auto& late = next.root().make_child<ui::Button>("Tarde", "Tarde");
  EXPECT_TRUE(late.has_meta("sonido"));
  tree.root().make_child<ui::Button>("Fuera", "Fuera");
}

TEST(Hud, TypingInTheAccountForm) {
  SceneTree tree;
  tree.root().make_child<ui::Gui>();
  auto& hud = tree.root().make_child<Hud>();
  auto& form = hud.make_overlay<LoginScreen>();
  EXPECT_FALSE(hud.is_typing());
  form.ask();  // the focus goes to the empty user field
  EXPECT_TRUE(hud.is_typing());
  form.dismiss();
  ui::Gui::of(&tree)->release_focus();
  EXPECT_FALSE(hud.is_typing());
}

// Tab walks the form in reading order, past the hidden repeat field when logging in; what is
// typed after a Tab lands in the field Tab reached (a password once went, in clear, into the
// user name); Enter in any field submits, and Enter on a button reached by Tab presses it.
TEST(Hud, TabWalksTheAccountFormAndEnterSubmits) {
  SceneTree tree;
  auto& gui = tree.root().make_child<ui::Gui>();
  auto& hud = tree.root().make_child<Hud>();
  auto& form = hud.make_overlay<LoginScreen>();
  std::vector<std::string> sent;
  form.submitted.connect(
      form, [&](const std::string& op, const std::string& user, const std::string& pass) {
        sent = {op, user, pass};
      });
  const auto send = [&gui](input::InputEvent e) { return gui.input(e); };
  const auto typed = [](std::string t) {
    input::InputEvent e;
    e.type = input::EventType::TEXT;
    e.text = std::move(t);
    return e;
  };
  auto back_tab = test::key_event(SDL_SCANCODE_TAB);
  back_tab.modifiers = KMOD_LSHIFT;
  const auto* submit = form.find_as<ui::Control>("Enviar");
  const auto* swap = form.find_as<ui::Control>("Cambiar");
  ASSERT_TRUE(submit && swap);

  form.user_edit->set_text("");
  form.ask();
  form.set_mode(true);  // "Creá tu cuenta"
  ASSERT_EQ(gui.focus_owner(), form.user_edit);
  const std::vector<const ui::Control*> order = {form.pass_edit, form.confirm_edit, submit, swap,
                                                 form.user_edit};
  for (const ui::Control* want : order) {
    EXPECT_TRUE(send(test::key_event(SDL_SCANCODE_TAB)));
    EXPECT_EQ(gui.focus_owner(), want) << want->name();
    EXPECT_TRUE(gui.focus_visible()) << want->name();
  }
  EXPECT_TRUE(send(back_tab));
  EXPECT_EQ(gui.focus_owner(), swap);

  form.user_edit->grab_focus();
  send(typed("wen_li"));
  send(test::key_event(SDL_SCANCODE_TAB));
  send(typed("bambú y jade"));
  send(test::key_event(SDL_SCANCODE_TAB));
  send(typed("bambú y jade"));
  EXPECT_EQ(form.user_edit->text(), "wen_li");
  EXPECT_EQ(form.pass_edit->text(), "bambú y jade");
  send(test::key_event(SDL_SCANCODE_RETURN));
  EXPECT_EQ(sent, (std::vector<std::string>{"register", "wen_li", "bambú y jade"}));

  // Logging in: the repeat field is hidden and Tab passes it; Enter on the focused button.
  sent.clear();
  form.ask();
  form.set_mode(false);
  form.user_edit->grab_focus();
  send(test::key_event(SDL_SCANCODE_TAB));
  EXPECT_EQ(gui.focus_owner(), form.pass_edit);
  send(typed("bambú y jade"));
  send(test::key_event(SDL_SCANCODE_TAB));
  EXPECT_EQ(gui.focus_owner(), submit);
  send(test::key_event(SDL_SCANCODE_RETURN));
  EXPECT_EQ(sent, (std::vector<std::string>{"login", "wen_li", "bambú y jade"}));
}

// The HUD's game layer over the 3D view of the start-up world, drawn offscreen.
// A zone notice shown while a wolf is targeted must not be written over the target bar; the
// line sits low in the middle at every window size.
TEST(Hud, TheNoticeLineStaysClearOfTheTargetBar) {
  SceneTree tree;
  auto& gui = tree.root().make_child<ui::Gui>();
  auto& hud = tree.root().make_child<Hud>();
  hud.show_game("Prueba");
  hud.target->set_target("Lobo espiritual  Nv. 5", 1.0, "52 / 52", UI::VERMILION);
  hud.notify("Zona de disputa: PvP abierto. Postura Pacifista, los Hostiles pueden atacarte");
  const ui::Control* line = nullptr;
  hud.for_each_descendant([&](const Node& n) {
    if (n.name() == "Aviso" && hud.notice() == static_cast<const ui::Label&>(n).text())
      line = static_cast<const ui::Control*>(&n);
  });
  ASSERT_NE(line, nullptr);
  for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(960, 540)}) {
    gui.set_screen_size(size);
    tree.step(1.0 / 60.0);
    const ui::Rect2 bar = hud.target->global_rect();
    const ui::Rect2 notice = line->global_rect();
    const glm::vec2 screen = gui.logical_size();
    EXPECT_TRUE(hud.target->is_visible());
    EXPECT_GE(notice.position.y, bar.end().y) << size.x << ": below the target bar";
    EXPECT_NEAR(notice.center().x, screen.x * 0.5f, 1.0f) << size.x;
    // A short window enlarges the game layer from its bottom edge.
    const float factor = HudLayout::ui_factor(float(size.y));
    EXPECT_NEAR(notice.end().y, screen.y - 214.0f * factor, 1.0f)
        << size.x << ": above the channel bar";
  }
}

TEST(HudPicture, GameLayerOverTheWorld) {
  auto app = test::open_game_window();
  if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_hud_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  files::set_user_dir_override(dir);
  auto& main = app->tree().root().make_child<Main>(
      std::vector<std::string>{"--token=t", "--cam=0.6,-0.35,16"});
  main.session().set_player_name("Discípulo");
  main._on_welcomed(2);
  main.hud->set_ping(42);
  main.hud->notify("Bienvenido al Valle de Cristal Zerav");
  for (int i = 0; i < 3; ++i) app->step(1.0 / 60.0);
  const render::Image img = app->read_frame();
  ASSERT_EQ(img.width, 1280);
  const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
  const auto png = (keep ? std::filesystem::path(keep) : dir) / "hud_sobre_mundo.png";
  render::save_png(img, png.string());
  // The sky above, the ground below, and the name plate's gold frame at the top left.
  const glm::vec4 sky = img.average(600, 20, 80, 20);
  const glm::vec4 ground = img.average(600, 690, 80, 20);
  EXPECT_GT(sky.b, sky.g * 0.8f);
  EXPECT_GT(ground.g, ground.b);
  const glm::vec4 plate = img.average(20, 20, 280, 56);
  EXPECT_LT(plate.r + plate.g + plate.b, sky.r + sky.g + sky.b) << "the dark plate covers the sky";
  files::set_user_dir_override({});
  if (!keep) std::filesystem::remove_all(dir);
  test::keep_open(std::move(app));
}

// The menu with the account form laid over it, as a player sees it before logging in.
TEST(HudPicture, AccountFormOverTheMenu) {
  auto app = test::open_game_window();
  if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_form_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  files::set_user_dir_override(dir);
  auto& main = app->tree().root().make_child<Main>(std::vector<std::string>{"--token=t"});
  main.hud->show_menu("Conectando...");
  main.account->screen->ask();
  main.account->screen->user_edit->set_text("maestro_jade");
  main.account->screen->show_status("Usuario o contraseña incorrectos.", true);
  for (int i = 0; i < 20; ++i) app->step(1.0 / 60.0);
  const render::Image img = app->read_frame();
  const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
  render::save_png(img, ((keep ? std::filesystem::path(keep) : dir) / "cuenta.png").string());
  // The form's page is dimmed around a framed panel in the middle.
  const glm::vec4 edge = img.average(10, 300, 40, 100);
  EXPECT_LT(edge.r + edge.g + edge.b, 0.6f);
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  // Where each part of the form stands: the typed name in light letters inside the user
  // field, its golden frame, the empty password field's dim hint, and the red error below.
  const auto count = [&](const ui::Rect2& r, auto&& kind) {
    return test::count_pixels(img, r, kind);
  };
  const auto light = [](const glm::vec4& c) { return c.r + c.g + c.b > 2.2f; };
  const auto gold = [](const glm::vec4& c) { return c.r > 0.4f && c.r > c.b + 0.15f; };
  const auto red = [](const glm::vec4& c) { return c.r > 0.6f && c.r > c.g + 0.2f; };
  const ui::Rect2 user = main.account->screen->user_edit->global_rect();
  const ui::Rect2 pass = main.account->screen->pass_edit->global_rect();
  ASSERT_GT(user.size.x, 100.0f);
  EXPECT_GT(count(user, light), 150) << "the typed name";
  EXPECT_GT(count(user, gold), 400) << "the field's frame";
  EXPECT_EQ(count(pass, light), 0) << "only a dim hint in the empty password field";
  const ui::Rect2 below{{pass.position.x, pass.end().y + 90.0f}, {pass.size.x, 80.0f}};
  EXPECT_GT(count(below, red), 300) << "the error under the form";
  EXPECT_EQ(count(user, red), 0);
  files::set_user_dir_override({});
  if (!keep) std::filesystem::remove_all(dir);
  test::keep_open(std::move(app));
}

}  // namespace
