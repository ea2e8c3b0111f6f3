// The settings, cultivation, rune, spirit, companion, mount and wardrobe screens against the
// stand-in server, as a player uses them: a level 10 character that holds crystals, rune stones,
// a preservation scroll, four spirits of a kind, companion shards and gold sends a report (and a
// second one meets the pause), sets the music volume, opens a meridian node, fuses two stones
// under the scroll, combines four spirits, summons a companion, rides its first mount, buys and
// wears an outfit, and after a restart of the client finds the music volume as it left it.
// Pictures at 1280 x 720 stay for a look with ZERAV_KEEP_FRAMES set.
#include "scripts/main_scene.hpp"

#include "audio/volumes.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "scripts/cinematic_player.hpp"
#include "server/store.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/shared/tls_fixture.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/companions_screen.hpp"
#include "ui/cultivation_screen.hpp"
#include "ui/hud.hpp"
#include "ui/menu_screen.hpp"
#include "ui/mounts_screen.hpp"
#include "ui/rune_screen.hpp"
#include "ui/settings_screens.hpp"
#include "ui/spirits_screen.hpp"
#include "ui/ui_style.hpp"
#include "ui/wardrobe_screen.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zerav {
namespace {

using server::testing::ServerRun;
using Clock = std::chrono::steady_clock;

constexpr const char* PASSWORD = "clave-muy-segura";
constexpr const char* USER = "coleccionista";

class CollectionScreensEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    data_ = server::testing::temp_dir("collections");
    std::filesystem::create_directories(data_ / "user");
    const auto ca = data_ / "ca.pem";
    std::ofstream(ca) << tls_.certificate_pem();
    ::setenv("ZERAV_TLS_CA", ca.c_str(), 1);
  }
  void TearDown() override {
    log::set_quiet(false);
    files::set_user_dir_override({});
    Volumes::reset();
    ::unsetenv("ZERAV_TLS_CA");
    if (!std::getenv("ZERAV_KEEP_FRAMES")) std::filesystem::remove_all(data_);
  }

  // Registers the account (it joins once), then writes its level and records into the store.
  void prepare() {
    {
      ServerRun run(data_, tls_);
      ASSERT_EQ(run.error(), "");
      server::Bot bot(server::testing::trusting(tls_, run.port()), *world_);
      ASSERT_TRUE(bot.connect());
      ASSERT_TRUE(server::testing::drive(
          {&bot}, [&] { return bot.stage() == server::BotStage::CONNECTED; }, 30));
      const Dict reply = server::testing::ask_account(bot, "register", USER, PASSWORD, 30);
      ASSERT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
      bot.join(reply.get_text("token"));
      ASSERT_TRUE(server::testing::drive(
          {&bot}, [&] { return bot.stage() == server::BotStage::JOINED && bot.has_self(); }, 30));
      bot.disconnect();
      server::testing::drive_for({}, 0.5);
    }
    server::Store store;
    ASSERT_EQ(store.open(data_ / server::STORE_FILE), "");
    std::optional<server::CharacterRow> row = store.character(USER);
    ASSERT_TRUE(row);
    Dict records = row->records;
    records.set("wallet", Dict{{"gold", 5000}, {"crystals", 5000}, {"steel", 5000}});
    Dict story = records.sub("story");
    Dict progress = story.sub("progress");
    progress.set("wards", 3);
    progress.set("runes", Dict{{"RUNE_01:2:8", 6}});
    story.set("progress", progress);
    records.set("story", story);
    records.set("spirits",
                Dict{{"owned", Dict{{"forest_sprout", Dict{{"level", 1}, {"count", 4}}}}},
                     {"teams", List{List{}, List{}}},
                     {"team", 0},
                     {"essence", 0},
                     {"shards", Dict{}}});
    records.set("companions", Dict{{"owned", Dict{}},
                                   {"active", ""},
                                   {"shards", Dict{{"lotus_wisp", 20}}},
                                   {"essence", 0}});
    ASSERT_TRUE(store.save_character(USER, 10, 0, records));
  }

  void start_client(uint16_t port) {
    main_ = &app_->tree().root().make_child<Main>(std::vector<std::string>{
        "--autoconnect", "--host=localhost", "--port=" + std::to_string(port),
        "--name=Coleccionista", std::string("--user=") + USER, std::string("--pass=") + PASSWORD});
  }

  // Steps the client (without drawing) until `done` or `seconds` pass.
  bool run_until(const std::function<bool()>& done, double seconds) {
    auto last = Clock::now();
    return server::testing::drive({}, done, seconds, [&](double) {
      const auto now = Clock::now();
      app_->tree().step(std::min(std::chrono::duration<double>(now - last).count(), 0.1));
      last = now;
    });
  }
  void shot(const std::string& name) {
    for (int i = 0; i < 3; ++i) app_->step(1.0 / 60.0);
    const render::Image img = app_->read_frame();
    const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
    EXPECT_TRUE(render::save_png(
        img, ((keep ? std::filesystem::path(keep) : data_) / ("e2e_" + name + ".png")).string()));
  }
  void key(SDL_Scancode code) {
    input::InputEvent e = test::key_event(code);
    main_->_unhandled_input(e);
  }
  // The first chapter's scene plays on the first entry: skipped as a player would.
  void skip_cinematic() {
    run_until([&] { return main_->cinematic() != nullptr; }, 5.0);
    if (CinematicPlayer* c = main_->cinematic()) c->skip();
    run_until([&] { return main_->cinematic() == nullptr; }, 5.0);
  }
  void open_tile(std::string_view id) {
    main_->hud->close_screens();
    key(SDL_SCANCODE_N);
    auto* menu = static_cast<MenuScreen*>(main_->hud->screen(ScreenId::MENU));
    ASSERT_NE(menu->tile(id), nullptr) << id;
    menu->tile(id)->pressed.emit();
  }
  template <typename S>
  S& screen(ScreenId id) {
    return *static_cast<S*>(main_->hud->screen(id));
  }

  const wire::TlsServerOptions& tls_ = test::self_signed_tls();
  std::unique_ptr<server::GameWorld> world_ = server::GameWorld::build();
  std::filesystem::path data_;
  std::unique_ptr<app::App> app_;
  Main* main_ = nullptr;
};

TEST_F(CollectionScreensEndToEnd, ReportVolumesCultivationRunesSpiritsCompanionsMountAndOutfit) {
  ASSERT_NO_FATAL_FAILURE(prepare());
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  app_ = test::open_game_window({1280, 720});
  if (!app_) GTEST_SKIP() << "no GL context under the offscreen driver";
  files::set_user_dir_override(data_ / "user");
  Volumes::reset();
  Volumes::apply(Volumes::load_levels());
  start_client(run.port());
  Hud& hud = *main_->hud;
  ASSERT_TRUE(run_until(
      [&] {
        return main_->player().me &&
               !screen<CultivationScreen>(ScreenId::CULTIVO).progress().empty();
      },
      90.0))
      << "menu: " << hud.menu_message();
  skip_cinematic();
  run_until([] { return false; }, 1.0);

  // A report from its menu tile: accepted in gold; a second one at once meets the pause.
  ASSERT_NO_FATAL_FAILURE(open_tile("report"));
  auto& report = screen<ReportScreen>(ScreenId::REPORT);
  ASSERT_TRUE(report.is_visible());
  report.choose_category(2);
  report.set_text("La montura se ve transparente cuando llueve en el valle.");
  report.send_button()->pressed.emit();
  EXPECT_EQ(report.status_line(), "Enviando...");
  ASSERT_TRUE(run_until([&] { return report.status_line() != "Enviando..."; }, 20.0));
  EXPECT_EQ(report.status_colour(), UI::GOLD_LIGHT) << report.status_line();
  EXPECT_EQ(report.box_text(), "");
  report.set_text("Otra cosa: el jefe no suelta su cofre.");
  report.send_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return report.status_line() != "Enviando..."; }, 20.0));
  EXPECT_EQ(report.status_colour(), ReportScreen::REFUSED) << report.status_line();
  EXPECT_FALSE(report.send_button()->disabled());
  shot("reporte");

  // The music volume from the "Sistema" tile, saved at once.
  ASSERT_NO_FATAL_FAILURE(open_tile("sound"));
  auto& sound = screen<SoundScreen>(ScreenId::SOUND);
  ASSERT_TRUE(sound.is_visible());
  sound.slider(0)->set_value(35);
  EXPECT_EQ(sound.percent(0), "35 %");
  EXPECT_EQ(Volumes::load_levels().at("music"), 35);

  // A meridian node from the cultivation screen (key P).
  hud.close_screens();
  key(SDL_SCANCODE_P);
  auto& cultivo = screen<CultivationScreen>(ScreenId::CULTIVO);
  ASSERT_TRUE(cultivo.is_visible());
  const int64_t opened = cultivo.progress().get_int("meridian");
  ASSERT_FALSE(cultivo.column_buttons(0).empty());
  cultivo.column_buttons(0)[0]->pressed.emit();
  ASSERT_TRUE(
      run_until([&] { return cultivo.progress().get_int("meridian") == opened + 1; }, 20.0));
  run_until([] { return false; }, 0.3);
  EXPECT_TRUE(cultivo.column_texts(0)[1].find(fmt::format("{} de 50 nodos", opened + 1)) !=
              std::string::npos)
      << cultivo.column_texts(0)[1];
  shot("cultivo");

  // Two stones fused under a preservation scroll (key K).
  hud.close_screens();
  key(SDL_SCANCODE_K);
  auto& runes = screen<RuneScreen>(ScreenId::RUNES);
  ASSERT_TRUE(runes.is_visible());
  ASSERT_EQ(runes.selected(), "RUNE_01:2:8");
  ASSERT_FALSE(runes.protect_box()->disabled()) << runes.protect_box()->text();
  runes.set_protect(true);
  const int64_t stones = RuneStoneUpgradeManager::inv_total(runes.inventory());
  ASSERT_FALSE(runes.fuse_button()->disabled());
  runes.fuse_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return !runes.result().empty(); }, 20.0));
  ASSERT_TRUE(run_until(
      [&] { return RuneStoneUpgradeManager::inv_total(runes.inventory()) == stones - 1; }, 20.0))
      << runes.result();
  shot("runas");

  // Four forest sprouts combined into a rare spirit.
  ASSERT_NO_FATAL_FAILURE(open_tile("spirits"));
  auto& spirits = screen<SpiritsScreen>(ScreenId::SPIRITS);
  ASSERT_TRUE(run_until([&] { return !spirits.view().sub_list("owned").empty(); }, 20.0));
  spirits.select("forest_sprout");
  ASSERT_FALSE(spirits.combine_button()->disabled());
  spirits.combine_button()->pressed.emit();
  ASSERT_TRUE(run_until(
      [&] {
        const List& owned = spirits.view().sub_list("owned");
        return owned.size() == 1 && owned[0].dict().get_text("id") != "forest_sprout";
      },
      20.0));
  EXPECT_EQ(spirits.view().sub_list("owned")[0].dict().get_int("rarity"), 1);
  shot("espiritus");

  // A companion summoned from its 20 shards (the screen opens only through the HUD's toggle).
  hud.close_screens();
  hud.open_screen("companions");
  auto& companions = screen<CompanionsScreen>(ScreenId::COMPANIONS);
  ASSERT_TRUE(run_until(
      [&] {
        ui::Button* b = companions.card_button("lotus_wisp", "Invocar");
        return b && !b->disabled();
      },
      20.0));
  companions.card_button("lotus_wisp", "Invocar")->pressed.emit();
  ASSERT_TRUE(
      run_until([&] { return companions.owned_heading() == "Tus acompañantes  1 / 3"; }, 20.0));
  EXPECT_TRUE(companions.owned_cards()[0].title.starts_with("Espíritu del Loto"));
  shot("acompanantes");

  // The first mount, given at level 10: ridden from the mounts screen.
  ASSERT_NO_FATAL_FAILURE(open_tile("mounts"));
  auto& mounts = screen<MountsScreen>(ScreenId::MOUNTS);
  ASSERT_TRUE(run_until([&] { return !mounts.ride_button()->disabled(); }, 20.0));
  EXPECT_EQ(mounts.cards()[0]->choose->text(), "Elegida");
  EXPECT_EQ(mounts.ride_button()->text(), "Montar (Z)");
  mounts.ride_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return mounts.ride_button()->text() == "Bajarse (Z)"; }, 20.0));
  shot("monturas");

  // An outfit bought and worn from the wardrobe.
  ASSERT_NO_FATAL_FAILURE(open_tile("wardrobe"));
  auto& wardrobe = screen<WardrobeScreen>(ScreenId::WARDROBE);
  ASSERT_TRUE(run_until([&] { return wardrobe.view().get_int("gold") > 0; }, 20.0));
  wardrobe.tab(1)->pressed.emit();
  ASSERT_NE(wardrobe.row_button("ambar", "Comprar"), nullptr);
  wardrobe.row_button("ambar", "Comprar")->pressed.emit();
  ASSERT_TRUE(run_until([&] { return wardrobe.row_button("ambar", "Ponerse") != nullptr; }, 20.0));
  wardrobe.row_button("ambar", "Ponerse")->pressed.emit();
  ASSERT_TRUE(run_until([&] { return wardrobe.view().get_text("outfit") == "ambar"; }, 20.0));
  EXPECT_EQ(wardrobe.trying("outfit"), "ambar");
  run_until([] { return false; }, 0.5);
  shot("vestidor");

  // A restart of the client finds the music volume where the slider left it.
  main_->queue_free();
  main_ = nullptr;
  app_->step(1.0 / 60.0);
  Volumes::reset();
  Volumes::apply(Volumes::load_levels());
  start_client(run.port());
  ASSERT_TRUE(run_until([&] { return main_->player().me != nullptr; }, 90.0));
  skip_cinematic();
  ASSERT_NO_FATAL_FAILURE(open_tile("sound"));
  auto& again = screen<SoundScreen>(ScreenId::SOUND);
  EXPECT_EQ(again.slider(0)->value(), 35);
  EXPECT_EQ(again.percent(0), "35 %");
  shot("sonido");
  test::keep_open(std::move(app_));
}

}  // namespace
}  // namespace zerav
