// The game screens against the stand-in server, as a player uses them: the client in an
// offscreen window logs in to a character that holds gear and resources, opens the menu, the
// equipment screen and the forge with their keys and the market from its menu tile, equips a
// weapon and sees the figure's blade change, refines a piece until it fractures and repairs it
// with a copy (the result overlay plays each time), crafts a piece, publishes a ring and sees a
// second client buy it. Pictures at 1280 x 720 stay for a look with ZERAV_KEEP_FRAMES set.
#include "scripts/main_scene.hpp"

#include "art/humanoid.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "server/store.hpp"
#include "shared/items.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/shared/tls_fixture.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/forge_fx.hpp"
#include "ui/forge_screen.hpp"
#include "ui/gear_screen.hpp"
#include "ui/hud.hpp"
#include "ui/market_screen.hpp"
#include "ui/menu_screen.hpp"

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

class ScreensEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    data_ = server::testing::temp_dir("screens");
    std::filesystem::create_directories(data_ / "user");
    const auto ca = data_ / "ca.pem";
    std::ofstream(ca) << tls_.certificate_pem();
    ::setenv("ZERAV_TLS_CA", ca.c_str(), 1);
  }
  void TearDown() override {
    log::set_quiet(false);
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!std::getenv("ZERAV_KEEP_FRAMES")) std::filesystem::remove_all(data_);
  }

  // Registers the accounts (each joins once), then writes their records into the store.
  void prepare() {
    {
      ServerRun run(data_, tls_);
      ASSERT_EQ(run.error(), "");
      for (const char* user : {"forjador", "comprador"}) {
        server::Bot bot(server::testing::trusting(tls_, run.port()), *world_);
        ASSERT_TRUE(bot.connect());
        ASSERT_TRUE(server::testing::drive(
            {&bot}, [&] { return bot.stage() == server::BotStage::CONNECTED; }, 30));
        const Dict reply = server::testing::ask_account(bot, "register", user, PASSWORD, 30);
        ASSERT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
        bot.join(reply.get_text("token"));
        ASSERT_TRUE(server::testing::drive(
            {&bot}, [&] { return bot.stage() == server::BotStage::JOINED && bot.has_self(); }, 30));
        bot.disconnect();
      }
      server::testing::drive_for({}, 0.5);
    }
    List items;
    items.push_back(Items::new_item(1, "weapon", 0, 0, 0));
    items.push_back(Items::new_item(2, "armor", 2, 10, 0));  // to refine until it breaks
    items.push_back(Items::new_item(3, "weapon", 2, 0, 0));  // to equip
    items.push_back(Items::new_item(4, "armor", 2, 0, 0));   // the copy a repair spends
    items.push_back(Items::new_item(5, "ring", 1, 0, 0));    // for the market
    Dict gear{{"items", items}, {"equipped", Dict{{"weapon", int64_t{1}}}}, {"next_uid", 6}};
    const Dict wallet{
        {"gold", 500000}, {"crystals", 5000}, {"steel", 5000}, {"stones", 200}, {"cores", 200}};
    server::Store store;
    ASSERT_EQ(store.open(data_ / server::STORE_FILE), "");
    for (auto [account, w, g] : {std::tuple{"forjador", wallet, gear},
                                 std::tuple{"comprador", Dict{{"gold", 5000}}, Dict{}}}) {
      std::optional<server::CharacterRow> row = store.character(account);
      ASSERT_TRUE(row);
      Dict records{{"wallet", w}};
      if (!g.empty()) records.set("gear", g);
      ASSERT_TRUE(store.save_character(account, row->level, row->xp, records));
    }
  }

  // Steps the client (without drawing) and polls the bots until `done` or `seconds` pass.
  bool run_until(const std::function<bool()>& done, double seconds,
                 const std::vector<server::Bot*>& bots = {}) {
    auto last = Clock::now();
    return server::testing::drive(bots, done, seconds, [&](double) {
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
  const Dict& gear() { return main_->views().my_gear; }
  Dict piece(int64_t uid) { return Items::find(gear(), uid); }
  int64_t refines() { return refines_; }

  const wire::TlsServerOptions& tls_ = test::self_signed_tls();
  std::unique_ptr<server::GameWorld> world_ = server::GameWorld::build();
  std::filesystem::path data_;
  std::unique_ptr<app::App> app_;
  Main* main_ = nullptr;
  int64_t refines_ = 0;
};

TEST_F(ScreensEndToEnd, EquipRefineRepairCraftAndTrade) {
  ASSERT_NO_FATAL_FAILURE(prepare());
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  app_ = test::open_game_window({1280, 720});
  if (!app_) GTEST_SKIP() << "no GL context under the offscreen driver";
  files::set_user_dir_override(data_ / "user");
  main_ = &app_->tree().root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(run.port()),
      "--name=Forjador", "--user=forjador", std::string("--pass=") + PASSWORD, "--no-cinematics"});
  Main& m = *main_;
  Hud& hud = *m.hud;
  auto& menu = *static_cast<MenuScreen*>(hud.screen(ScreenId::MENU));
  auto& equipment = *static_cast<GearScreen*>(hud.screen(ScreenId::GEAR));
  auto& forge = *static_cast<ForgeScreen*>(hud.screen(ScreenId::FORGE));
  auto& market = *static_cast<MarketScreen*>(hud.screen(ScreenId::MARKET));
  Net::find_hub(m)->event_received.connect(m, [this](const std::string& kind, const Dict&) {
    if (kind == "refine") ++refines_;
  });
  ASSERT_TRUE(run_until([&] { return m.player().me && !piece(5).empty(); }, 90.0))
      << "menu: " << hud.menu_message();
  run_until([] { return false; }, 1.0);

  // The menu from N, the equipment screen from I.
  key(SDL_SCANCODE_N);
  EXPECT_TRUE(menu.is_visible());
  shot("menu");
  key(SDL_SCANCODE_I);
  EXPECT_TRUE(equipment.is_visible());
  EXPECT_FALSE(menu.is_visible());

  // Equip the rare weapon: the figure's blade takes its rarity.
  EXPECT_EQ(equipment.weapon_rarity(), 0);
  equipment.select(3);
  equipment.equip_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return Items::is_equipped(gear(), 3); }, 20.0));
  EXPECT_EQ(equipment.weapon_rarity(), 2);
  shot("equipo");

  // Refine the armour until it fractures; each attempt plays the overlay.
  equipment.select(2);
  for (int tries = 0; tries < 40 && !piece(2).get_bool("broken"); ++tries) {
    ASSERT_FALSE(equipment.refine_button()->disabled()) << equipment.refine_button()->text();
    const int64_t before = refines();
    equipment.refine_button()->pressed.emit();
    ASSERT_TRUE(run_until([&] { return refines() > before; }, 20.0));
    EXPECT_TRUE(hud.forge_fx->busy());
    ASSERT_TRUE(run_until([&] { return Items::find(gear(), 2).get_int("plus") < 12; }, 5.0))
        << "reached +12 without breaking";
  }
  ASSERT_TRUE(piece(2).get_bool("broken"));
  run_until([&] { return equipment.sheet().refine.caption.starts_with("Fracturada"); }, 5.0);
  EXPECT_EQ(equipment.refine_button()->text(), "Fracturada: repará con una copia");
  EXPECT_TRUE(equipment.fuse_button()->is_visible());
  EXPECT_FALSE(equipment.fuse_button()->disabled());
  run_until([] { return false; }, 1.0);
  shot("fractura");
  equipment.fuse_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return !piece(2).get_bool("broken") && piece(4).empty(); }, 20.0));
  run_until([] { return false; }, 0.8);
  shot("reparada");

  ASSERT_TRUE(run_until([&] { return !hud.forge_fx->busy(); }, 20.0)) << "the overlay closes";

  // The forge from C: craft a ring.
  key(SDL_SCANCODE_C);
  ASSERT_TRUE(forge.is_visible());
  forge.choose(6);
  ASSERT_FALSE(forge.craft_button()->disabled());
  const size_t count = gear().sub_list("items").size();
  forge.craft_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return gear().sub_list("items").size() == count + 1; }, 20.0));
  run_until([&] { return forge.result_text().starts_with("Salió: "); }, 5.0);
  EXPECT_NE(forge.result_text().find("Anillo"), std::string::npos) << forge.result_text();
  run_until([] { return false; }, 0.5);
  shot("fragua");

  // The market from its menu tile: publish the ring, which a second client buys.
  key(SDL_SCANCODE_N);
  menu.tile("market")->pressed.emit();
  ASSERT_TRUE(market.is_visible());
  ASSERT_TRUE(run_until(
      [&] {
        for (const auto& [text, b] : market.shown_sells())
          if (b && text.starts_with("Anillo") && !b->disabled()) return true;
        return false;
      },
      20.0));
  for (const auto& [text, b] : market.shown_sells()) {
    if (b && text.starts_with(Items::name_of(piece(5)))) {
      b->pressed.emit();
      break;
    }
  }
  ASSERT_TRUE(run_until([&] { return market.market().sub_list("listings").size() == 1; }, 20.0));
  const Dict listing = market.market().sub_list("listings")[0].dict();
  EXPECT_TRUE(listing.get_bool("mine"));
  EXPECT_NE(market.shown_offers()[0].first.find("de vos"), std::string::npos);
  shot("mercado_publicado");

  server::Bot buyer(server::testing::trusting(tls_, run.port()), *world_);
  ASSERT_TRUE(buyer.connect());
  ASSERT_TRUE(
      run_until([&] { return buyer.stage() == server::BotStage::CONNECTED; }, 30.0, {&buyer}));
  buyer.account("login", "comprador", PASSWORD);
  Dict reply;
  buyer.hub().account_received.connect([&](const Dict& d) { reply = d; });
  ASSERT_TRUE(run_until([&] { return !reply.empty(); }, 30.0, {&buyer}));
  ASSERT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
  buyer.join(reply.get_text("token"));
  ASSERT_TRUE(run_until([&] { return buyer.stage() == server::BotStage::JOINED; }, 30.0, {&buyer}));
  buyer.world("market_buy", std::to_string(listing.get_int("id")));
  // The seller's next market record no longer lists the ring and tells the sale.
  market.hide();
  hud.open_screen("market");
  ASSERT_TRUE(run_until(
      [&] {
        if (!market.market().sub_list("listings").empty()) {
          hud.close_screens();
          hud.open_screen("market");  // asks again
          return false;
        }
        return market.history().find("de oro") != std::string::npos;
      },
      30.0, {&buyer}));
  EXPECT_EQ(market.shown_offers()[0].first, "No hay ofertas con ese filtro.");
  shot("mercado_vendido");
  test::keep_open(std::move(app_));
}

}  // namespace
}  // namespace zerav
