// The report, sound, AUTO, cultivation, rune, spirit, companion, mount and wardrobe screens
// drawn offscreen over the world at 1280 x 720 as a player sees them, fed the records the server
// sends; with ZERAV_KEEP_FRAMES=folder the pictures are kept there for a look.
#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "scripts/main_scene.hpp"
#include "shared/progression.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zerav;

namespace {

// Starts the game's main scene in an offscreen window, hands its Hud the five records, then opens
// nine screens in turn, lets each one run for some frames and reads the picture back. A picture
// passes if it has the right width, can be saved as PNG, and shows enough gold pixels where the
// title belongs. The helper functions build the larger records. The user folder is redirected
// before the scene is made and put back at the end.
Dict player() {
  Dict e{{"id", 2},         {"hero", "lyra"}, {"level", 32},      {"power", 5400},
         {"hp", 900},       {"max_hp", 900},  {"chi", 200},       {"max_chi", 200},
         {"crystals", 840}, {"steel", 130},   {"potions", Dict{}}};
  e.set("mount", Dict{{"owned", List{"mist_wolf_mount", "jade_crane"}},
                      {"active", "mist_wolf_mount"},
                      {"mounted", false}});
  return Dict{{"entry", e}, {"zone", 1}};
}

// Starts from a fresh state so that the keys not set here still hold valid values. A rune key
// reads id:grade:level: "RUNE_01:2:4" is the same stone that the rune result below names with
// grade 2 and level 4.
Dict progress() {
  Dict p = Progression::new_state();
  p.set("meridian", 12);
  p.set("flow", 340);
  p.set("herbs", 25);
  p.set("gold", 1800);
  p.set("wards", 2);
  p.set("pillars", Dict{{"vein", 3}, {"forge", 2}, {"flux", 4}, {"path", 1}});
  p.set("skills", Dict{{"attack", 6}, {"skill", 3}, {"whirl", 12}, {"bolt", 1}, {"ultimate", 2}});
  p.set("runes", Dict{{"RUNE_01:2:4", 3},
                      {"RUNE_05:4:0", 2},
                      {"RUNE_03:1:6", 1},
                      {"RUNE_07:0:2", 5},
                      {"RUNE_02:5:3", 2}});
  return p;
}

// The ids in a team must also appear in the owned list, as jade_fox and lotus_wisp do for the
// first team; the second team is left empty.
Dict spirits() {
  List owned;
  // The tuples hold id, rarity, level and count. They must keep the same element types, because
  // the braced list they form needs one common type.
  for (auto [id, r, lv, n] : {std::tuple{"jade_fox", 2, 4, 1}, std::tuple{"ember_wisp", 0, 2, 3},
                              std::tuple{"lotus_wisp", 1, 6, 1}, std::tuple{"moss_pup", 0, 1, 2}})
    owned.push_back(Dict{{"id", id}, {"rarity", r}, {"level", lv}, {"count", n}});
  return Dict{{"teams", List{List{"jade_fox", "lotus_wisp"}, List{}}},
              {"team", 0},
              {"owned", owned},
              {"slots", 3},
              {"essence", 1250},
              {"shards", Dict{{"tengu_chick", 12}, {"phoenix_chick", 30}}}};
}

TEST(CollectionScreensPicture, EveryScreenAt720) {
  const glm::ivec2 size(1280, 720);
  auto app = test::open_game_window(size);
  // Skips where no picture can be drawn, before a folder is created or a path redirected, so there
  // is nothing to undo.
  if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
  // The process id keeps test runs at the same moment out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_collections_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Must come before Main is made, so that what the game looks up in the user folder from its
  // start is found in the temporary one.
  files::set_user_dir_override(dir);
  auto& main = app->tree().root().make_child<Main>(std::vector<std::string>{"--token=t"});
  main.session().set_player_name("Discípula");
  // The id 2 is the one the player record carries in its entry. The Hud is first reached after
  // this call.
  main._on_welcomed(2);
  Hud& hud = *main.hud;
  hud.set_record("progress", Value(progress()));
  hud.set_record("player", Value(player()));
  hud.set_record("spirits", Value(spirits()));
  hud.set_record("companions", Value(Dict{{"owned", Dict{{"mist_wolf", 4}, {"lotus_wisp", 2}}},
                                          {"active", "mist_wolf"},
                                          {"shards", Dict{{"jade_fox", 20}, {"quartz_imp", 7}}},
                                          {"essence", 60}}));
  hud.set_record("wardrobe", Value(Dict{{"owned", List{"outfit:jade", "weapon:dragon"}},
                                        {"weapon", "dragon"},
                                        {"outfit", "jade"},
                                        {"hero", "lyra"},
                                        {"base_look", "0,100,100,0,"},
                                        {"gold", 1800}}));
  if (GameScreen* runes = hud.screen(ScreenId::RUNES)) {
    runes->show_result(
        Dict{{"outcome", "UPGRADE_PLUS_2"},
             {"stones", List{Dict{{"rune_id", "RUNE_01"}, {"grade", 2}, {"level", 4}}}}});
  }
  // Without the variable the pictures go to the temporary folder, which is deleted at the end; a
  // folder named by the variable is left in place.
  const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
  for (std::string_view id : {"report", "sound", "auto", "cultivo", "runes", "spirits",
                              "companions", "mounts", "wardrobe"}) {
    hud.open_screen(id);
    // Twenty steps of a sixtieth make a third of a second of game time, enough frames for the
    // screen to be laid out and drawn before the picture is taken.
    for (int i = 0; i < 20; ++i) app->step(1.0 / 60.0);
    const render::Image img = app->read_frame();
    EXPECT_EQ(img.width, size.x);
    EXPECT_TRUE(hud.screen(id)->is_visible()) << id;
    const auto png = (keep ? std::filesystem::path(keep) : dir) / (std::string(id) + "_1280.png");
    EXPECT_TRUE(render::save_png(img, png.string()));
    // The title row is drawn in light gold at the top left.
    const int gold = test::count_pixels(img, ui::Rect2(28, 28, 300, 40), [](const auto& p) {
      return p.r > 0.7f && p.g > 0.6f && p.b < 0.8f;
    });
    EXPECT_GT(gold, 30) << id;
  }
  // The override is lifted before the folder is removed, so later code in this process is not
  // pointed at a deleted path.
  files::set_user_dir_override({});
  if (!keep) std::filesystem::remove_all(dir);
  // Gives the window away, so `main` and `hud` must not be used after this line.
  test::keep_open(std::move(app));
}

}  // namespace
