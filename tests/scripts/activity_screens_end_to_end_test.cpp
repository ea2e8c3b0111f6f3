// The clan, board, check-in, rooms, chronicle and arena screens against the stand-in server, as
// a player uses them: the client in an offscreen window founds a clan, invites a second client
// (a bot that accepts), promotes it and donates; takes and turns in a board task; claims the
// check-in; enters a timed room and leaves it; replays a cinematic already seen; and queues for
// the arena with the bot and fights the match to its end. Pictures at 1280 x 720 stay for a look
// with ZERAV_KEEP_FRAMES set.
#include "scripts/main_scene.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "scripts/avatar.hpp"
#include "scripts/cinematic_player.hpp"
#include "server/store.hpp"
#include "shared/arena_rules.hpp"
#include "shared/board_rules.hpp"
#include "shared/domains.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/shared/tls_fixture.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/arena_screen.hpp"
#include "ui/board_screen.hpp"
#include "ui/chronicle_screen.hpp"
#include "ui/clan_screen.hpp"
#include "ui/daily_screens.hpp"
#include "ui/hud.hpp"
#include "ui/rooms_screen.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace zerav {
namespace {

using server::testing::ServerRun;
using Clock = std::chrono::steady_clock;

constexpr const char* PASSWORD = "clave-muy-segura";

std::string utc_today() {
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &utc);
  return out;
}

class ActivityScreensEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    data_ = server::testing::temp_dir("activity");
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

  server::BotOptions options(uint16_t port, const char* name) {
    server::BotOptions o = server::testing::trusting(tls_, port);
    o.name = name;
    return o;
  }

  // Registers both accounts (each joins once), then gives them levels, crystals and steel, the
  // first chapter's scene as seen, and today's board with a delivery task among its offers.
  void prepare() {
    {
      ServerRun run(data_, tls_);
      ASSERT_EQ(run.error(), "");
      for (auto [user, name] : {std::pair{"lider", "Lider"}, std::pair{"rival", "Rival"}}) {
        server::Bot bot(options(run.port(), name), *world_);
        ASSERT_TRUE(server::testing::enter(bot, user, true));
        bot.disconnect();
      }
      server::testing::drive_for({}, 0.5);
    }
    server::Store store;
    ASSERT_EQ(store.open(data_ / server::STORE_FILE), "");
    const std::string today = utc_today();
    Dict board = BoardRules::new_state();
    board.set("day", today);
    board.set("week", BoardRules::week_of(today));
    board.set("offers", List{"lobos", "hierro", "cristal", "guardianes", "tributo"});
    for (const char* account : {"lider", "rival"}) {
      std::optional<server::CharacterRow> row = store.character(account);
      ASSERT_TRUE(row);
      Dict records = row->records;
      Dict wallet = records.get_dict("wallet");
      wallet.set("crystals", 2000);
      wallet.set("steel", 200);
      records.set("wallet", wallet);
      Dict story = records.get_dict("story");
      story.set("cinematics", List{1});
      records.set("story", story);
      records.set("board", board);
      ASSERT_TRUE(store.save_character(account, 12, 0, records));
    }
  }

  // Steps the client (without drawing) and polls the bots until `done` or `seconds` pass.
  bool run_until(const std::function<bool()>& done, double seconds) {
    auto last = Clock::now();
    return server::testing::drive(bots_, done, seconds, [&](double) {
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
  ui::Button* row_button(ClanScreen& clan, std::string_view who, std::string_view caption) {
    for (const auto& row : clan.shown())
      if (row.title.starts_with(who))
        for (ui::Button* b : row.buttons)
          if (b->text() == caption) return b;
    return nullptr;
  }
  std::string rank_of(const ClanScreen& clan, std::string_view who) {
    for (const Value& m : clan.clan().sub_list("members"))
      if (m.dict().get_text("name") == who) return m.dict().get_text("rank", "member");
    return "";
  }

  const wire::TlsServerOptions& tls_ = test::self_signed_tls();
  std::unique_ptr<server::GameWorld> world_ = server::GameWorld::build();
  std::filesystem::path data_;
  std::unique_ptr<app::App> app_;
  Main* main_ = nullptr;
  std::vector<server::Bot*> bots_;
};

TEST_F(ActivityScreensEndToEnd, ClanBoardCheckinRoomChronicleAndArena) {
  ASSERT_NO_FATAL_FAILURE(prepare());
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  app_ = test::open_game_window({1280, 720});
  if (!app_) GTEST_SKIP() << "no GL context under the offscreen driver";
  files::set_user_dir_override(data_ / "user");
  main_ = &app_->tree().root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(run.port()), "--name=Lider",
      "--user=lider", std::string("--pass=") + PASSWORD, "--no-cinematics"});
  Main& m = *main_;
  Hud& hud = *m.hud;
  auto& clan = *static_cast<ClanScreen*>(hud.screen(ScreenId::CLAN));
  auto& board = *static_cast<BoardScreen*>(hud.screen(ScreenId::BOARD));
  auto& checkin = *static_cast<CheckinScreen*>(hud.screen(ScreenId::EVENTS));
  auto& rooms = *static_cast<RoomsScreen*>(hud.screen(ScreenId::ROOMS));
  auto& chronicle = *static_cast<ChronicleScreen*>(hud.screen(ScreenId::CHRONICLE));
  auto& arena = *static_cast<ArenaScreen*>(hud.screen(ScreenId::ARENA));
  ASSERT_TRUE(run_until([&] { return m.player().me && !checkin.daily.empty(); }, 90.0))
      << "menu: " << hud.menu_message();
  server::Bot rival(options(run.port(), "Rival"), *world_);
  ASSERT_TRUE(server::testing::enter(rival, "rival", false));
  bots_ = {&rival};
  run_until([] { return false; }, 1.0);

  // The clan: founded from the screen, the rival invited, accepted, promoted; a donation.
  hud.open_screen("clan");
  ASSERT_TRUE(run_until([&] { return clan.clan().has("list"); }, 20.0));
  EXPECT_FALSE(clan.found_button()->disabled());
  clan.name_field()->set_text("Loto Negro");
  clan.found_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return clan.clan().get_text("name") == "Loto Negro"; }, 20.0));
  EXPECT_EQ(clan.title_text(), "Loto Negro");
  clan.invite_field()->set_text("Rival");
  clan.invite_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return server::testing::last_event(rival, "party_invite"); }, 20.0));
  EXPECT_EQ(server::testing::last_event(rival, "party_invite")->data.get_text("kind"), "clan");
  rival.hub().c_clan("accept", "");
  ASSERT_TRUE(run_until([&] { return clan.shown().size() == 2; }, 20.0));
  ui::Button* promote = row_button(clan, "Rival", "Ascender");
  ASSERT_TRUE(promote);
  promote->pressed.emit();
  ASSERT_TRUE(run_until([&] { return rank_of(clan, "Rival") == "elder"; }, 20.0));
  clan.donate_button(0)->pressed.emit();
  ASSERT_TRUE(run_until([&] { return clan.clan().get_int("fund") == 100; }, 20.0));
  run_until([] { return false; }, 0.5);
  shot("clan");

  // The board: the delivery task taken and turned in with the steel held.
  hud.open_screen("board");
  ASSERT_TRUE(run_until([&] { return board.has_view(); }, 20.0));
  const auto offer_index = [&](std::string_view id) {
    const List& offers = board.view().sub_list("offers");
    for (size_t i = 0; i < offers.size(); ++i)
      if (offers[i].as_text() == id) return i;
    return offers.size();
  };
  const size_t hierro = offer_index("hierro");
  ASSERT_LT(hierro, board.task_buttons().size());
  EXPECT_EQ(board.task_buttons()[hierro][0]->text(), "Tomar");
  board.task_buttons()[hierro][0]->pressed.emit();
  ASSERT_TRUE(run_until([&] { return board.view().sub("taken").has("hierro"); }, 20.0));
  ui::Button* turn_in = board.task_buttons()[offer_index("hierro")][0];
  EXPECT_EQ(turn_in->text(), "Entregar");
  EXPECT_FALSE(turn_in->disabled());
  turn_in->pressed.emit();
  ASSERT_TRUE(run_until([&] { return board.view().get_int("count") == 1; }, 20.0));
  EXPECT_EQ(board.task_buttons()[offer_index("hierro")][0]->text(), "Entregado");
  run_until([] { return false; }, 0.5);
  shot("tablero");

  // The check-in of today.
  hud.open_screen("events");
  ASSERT_FALSE(checkin.claim_button()->disabled());
  checkin.claim_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return checkin.claim_button()->text() == "Volvé mañana"; }, 20.0));
  EXPECT_EQ(checkin.view().cards[0].state, "Cobrado");
  shot("eventos");

  // A timed room: entered from its button, its time running, left from the screen.
  hud.open_screen("rooms");
  ASSERT_TRUE(run_until([&] { return !rooms.room_button(0)->disabled(); }, 20.0))
      << rooms.room_button(0)->text();
  rooms.room_button(0)->pressed.emit();
  EXPECT_FALSE(rooms.is_visible());
  ASSERT_TRUE(run_until([&] { return !rooms.world().get_text("room").empty(); }, 20.0))
      << hud.notice();
  ASSERT_TRUE(run_until(
      [&] { return m.player().me && Domains::is_room(m.player().me->position()); }, 20.0));
  const int64_t left = rooms.world().sub("times").get_int("cistern");
  run_until([] { return false; }, 3.0);
  hud.open_screen("rooms");
  EXPECT_TRUE(rooms.leave_button()->is_visible());
  EXPECT_TRUE(rooms.room_button(1)->disabled());
  EXPECT_LT(rooms.world().sub("times").get_int("cistern"), left) << "the room's time runs";
  run_until([] { return false; }, 0.5);
  shot("sala");
  rooms.leave_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return rooms.world().get_text("room").empty(); }, 20.0));

  // The chronicle: the seen first chapter replayed; nothing is marked.
  hud.open_screen("chronicle");
  const List seen = chronicle.seen();
  ASSERT_FALSE(chronicle.replay_buttons()[0]->disabled());
  chronicle.replay_buttons()[0]->pressed.emit();
  EXPECT_FALSE(chronicle.is_visible());
  ASSERT_TRUE(m.cinematic()) << "the replay plays";
  EXPECT_FALSE(hud.is_visible());
  run_until([] { return false; }, 1.5);
  shot("cinematica");
  m.cinematic()->skip();
  ASSERT_TRUE(run_until([&] { return !m.cinematic() && hud.is_visible(); }, 10.0));
  run_until([] { return false; }, 1.0);
  EXPECT_EQ(chronicle.seen(), seen);

  // The arena: both queue, the match is fought to its end.
  hud.open_screen("arena");
  ASSERT_TRUE(run_until([&] { return arena.view().rating == "1000"; }, 20.0));
  arena.search_button()->pressed.emit();
  ASSERT_TRUE(run_until([&] { return arena.view().queued || arena.view().fighting; }, 20.0));
  rival.world("arena_queue", "");
  // The queue drops a player who is dead or busy (a boss fight within reach of the refuge, say)
  // when it pairs, and the screen is not told: both ask again now and then until the match
  // starts (the server refuses a player already queued).
  auto requeue_at = Clock::now() + std::chrono::seconds(3);
  ASSERT_TRUE(run_until(
      [&] {
        if (arena.view().fighting) return true;
        if (Clock::now() >= requeue_at) {
          requeue_at = Clock::now() + std::chrono::seconds(3);
          m.session().link().c_world("arena_queue", "");
          rival.world("arena_queue", "");
        }
        return false;
      },
      30.0))
      << "notice: " << hud.notice() << "; the rival's: " << [&] {
           const auto* notice = server::testing::last_event(rival, "notice");
           return notice ? notice->data.get_text("text") : std::string("none");
         }();
  EXPECT_EQ(arena.view().status, "Peleando contra Rival");
  EXPECT_TRUE(arena.search_button()->disabled());
  run_until([] { return false; }, 1.0);
  shot("arena_pelea");
  ASSERT_TRUE(run_until(
      [&] {
        const Dict& a = arena.state;
        return !arena.view().fighting &&
               a.get_int("wins") + a.get_int("losses") + a.get_int("draws") == 1;
      },
      ArenaRules::FIGHT_SECONDS + 40.0));
  EXPECT_EQ(arena.view().ranking.size(), 2u);
  run_until([] { return false; }, 0.5);
  shot("arena");
  test::keep_open(std::move(app_));
}

}  // namespace
}  // namespace zerav
