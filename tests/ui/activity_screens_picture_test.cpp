// The clan, arena, board, missions, check-in, chronicle, rooms and raids screens drawn
// offscreen over the world at 1280 x 720, fed records as the server sends them; with
// ZERAV_KEEP_FRAMES=folder the pictures are kept there for a look.
#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "scripts/main_scene.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/board_screen.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zerav;

namespace {

// The "player" record. Its nested world part is read back by the test to build the "world" record,
// so both records tell the same times and boss.
Dict sample_player() {
  Dict e{{"id", 2},         {"hero", "kaelen"}, {"level", 14},     {"power", 1850},
         {"hp", 620},       {"max_hp", 640},    {"chi", 90},       {"max_chi", 120},
         {"crystals", 480}, {"steel", 130},     {"notoriety", 120}};
  e.set("world", Dict{{"room", ""},
                      {"times", Dict{{"cistern", 420}, {"sanctum", 0}}},
                      {"boss_in", 95},
                      {"boss", "crystal_behemoth"}});
  return Dict{{"entry", e}, {"zone", 1}};
}

// One goal is already claimed ("forge") while the others only have progress, and the last check-in
// falls on the eve of "day", across the turn of the year.
Dict sample_daily() {
  return Dict{{"day", "2027-01-01"},
              {"progress", Dict{{"wolves", 10}, {"miner", 12}, {"forge", 1}}},
              {"claimed", List{"forge"}},
              {"checkin_day", "2026-12-31"},
              {"checkin_count", 3}};
}

// The "arena" record: six places with falling ratings, the second one being the player's own.
Dict sample_arena() {
  List ranking;
  const char* names[] = {"Wen Li", "Discípulo", "Mei", "Tao", "Shan", "Ruo"};
  for (int i = 0; i < 6; ++i) {
    // Row i = 1 gives 1420 - 37 = 1383 points, 11 wins and 3 losses, the same figures as the
    // record's own totals below; change one and the other must follow. The last row, i = 5, has
    // 1235 points and 7 wins against 7 losses.
    ranking.push_back(Dict{{"name", names[i]},
                           {"rating", 1420 - 37 * i},
                           {"wins", 12 - i},
                           {"losses", 2 + i},
                           {"me", i == 1}});
  }
  return Dict{{"rating", 1383}, {"wins", 11},     {"losses", 3},       {"draws", 1},
              {"today", 2},     {"queued", true}, {"ranking", ranking}};
}

class ActivityScreensPicture : public ::testing::Test {};

TEST_F(ActivityScreensPicture, EachScreenAt1280) {
  const glm::ivec2 size{1280, 720};
  auto app = test::open_game_window(size);
  // A machine that can't give a GL context skips the test instead of failing it.
  if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_activity_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Set before Main is made, so that the game's user files go to the temporary folder from the
  // start; it is cleared again at the end of the test.
  files::set_user_dir_override(dir);
  auto& main = app->tree().root().make_child<Main>(std::vector<std::string>{"--token=t"});
  main.session().set_player_name("Discípulo");
  // The 2 is the player's id, and it has to agree with "id" in sample_player, "me" in the players
  // record and the party's "leader".
  main._on_welcomed(2);
  Hud& hud = *main.hud;
  hud.set_record("player", Value(sample_player()));
  hud.set_record("daily", Value(sample_daily()));
  hud.set_record("arena", Value(sample_arena()));
  // set_board is called on the concrete class, so the cast holds only while ScreenId::BOARD is
  // registered as a BoardScreen. The record mixes the states of a task: "lobos" under way,
  // "hierro" taken with 130 steel in hand, "guardianes" turned in and two offers untouched.
  static_cast<BoardScreen*>(hud.screen(ScreenId::BOARD))
      ->set_board(
          Value(Dict{{"week", "2027-01-04"},
                     {"offers", List{"lobos", "hierro", "cristal", "guardianes", "tributo"}},
                     {"taken", Dict{{"lobos", 7}, {"hierro", 0}}},
                     {"done", List{"guardianes"}},
                     {"count", 1},
                     {"weekly", Dict{{"sem_lobos", 150}, {"sem_encargos", 4}}},
                     {"weekly_claimed", List{}},
                     {"have", Dict{{"steel", 130}}}}));
  List members;
  members.push_back(Dict{{"name", "Discípulo"},
                         {"level", 14},
                         {"power", 1850},
                         {"online", true},
                         {"rank", "leader"},
                         {"donated", 400}});
  members.push_back(Dict{{"name", "Wen Li"},
                         {"level", 22},
                         {"power", 3400},
                         {"online", true},
                         {"rank", "elder"},
                         {"donated", 1200}});
  // This member comes without "rank" and "donated", so the clan screen is also drawn from a row
  // that lacks them.
  members.push_back(Dict{{"name", "Mei"}, {"level", 9}, {"power", 900}, {"online", false}});
  hud.set_record("clan", Value(Dict{{"name", "Loto Negro"},
                                    {"members", members},
                                    {"rank", "leader"},
                                    {"level", 2},
                                    {"next", 3000},
                                    {"fund", 1250},
                                    {"xp_bonus", 2},
                                    {"capacity", 35},
                                    {"open", true}}));
  // The world part comes from sample_player, and the notoriety repeats the 120 given there.
  hud.set_record("world", Value(Dict{{"world", sample_player().sub("entry").sub("world")},
                                     {"notoriety", 120},
                                     {"dominion", "Loto Negro"}}));
  hud.set_record("players", Value(Dict{{"me", 2}, {"rows", List{}}}));
  hud.set_record("party", Value(Dict{{"members", List{Dict{{"id", 2}, {"name", "Discípulo"}},
                                                      Dict{{"id", 3}, {"name", "Wen Li"}}}},
                                     {"leader", 2}}));
  hud.set_record("war", Value(Dict{{"owners", List{"Loto Negro", "", "Grulla", "", "", ""}}}));
  hud.screen(ScreenId::CHRONICLE)
      ->set_story(Dict{{"cinematics", List{1, 2}}, {"quest", Dict{{"step", 9}, {"count", 0}}}});
  // Null when the variable is not set; the pictures then go to the temporary folder and are
  // removed with it.
  const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
  const auto shoot = [&](std::string_view id) {
    hud.open_screen(id);
    // Twenty steps of 1/60 s give the screen a third of a second to open and lay itself out before
    // the frame is read.
    for (int i = 0; i < 20; ++i) app->step(1.0 / 60.0);
    EXPECT_TRUE(hud.screen(id)->is_visible()) << id;
    const render::Image img = app->read_frame();
    // A 40 x 40 patch around the centre, from (620, 340) to (660, 380), so that a single bright
    // letter weighs little in the average.
    const glm::vec4 mid = img.average(size.x / 2 - 20, size.y / 2 - 20, 40, 40);
    // The three channels add up to 3 for pure white, so 1.5 means an average channel below one
    // half.
    EXPECT_LT(mid.r + mid.g + mid.b, 1.5f) << id << ": the world dimmed behind it";
    const auto png = (keep ? std::filesystem::path(keep) : dir) / fmt::format("{}_1280.png", id);
    EXPECT_TRUE(render::save_png(img, png.string()));
  };
  // The screens open one after another on the same HUD with no closing in between, so each picture
  // also shows that the next screen opens properly over the state left by the previous one.
  for (std::string_view id :
       {"missions", "events", "arena", "board", "clan", "rooms", "raids", "chronicle"})
    shoot(id);
  hud.close_screens();
  // The override outlives this test unless cleared, and it is cleared before the folder it names
  // is deleted.
  files::set_user_dir_override({});
  if (!keep) std::filesystem::remove_all(dir);
  // The window is handed over to the helper rather than destroyed here; main and hud refer into it
  // and are not used past this point.
  test::keep_open(std::move(app));
}

}  // namespace
