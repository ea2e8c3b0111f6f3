// The game screens drawn offscreen over the world as a player sees them, at 1280 x 720 and
// 1920 x 1080, fed the records the server sends; with ZERAV_KEEP_FRAMES=folder the pictures
// are kept there for a look.
#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "scripts/main_scene.hpp"
#include "shared/items.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zerav;

namespace {

// Each Items call returns the changed gear, so the result is assigned back every time. The pieces
// must be added before they are equipped by id.
Dict sample_gear() {
  Dict g = Items::starting_gear();
  g = Items::add(g, "helmet", 1, 1);
  g = Items::add(g, "armor", 2, 1);
  g = Items::add(g, "ring", 3, 2);
  g = Items::add(g, "boots", 0, 0);
  g = Items::add(g, "weapon", 2, 1);
  g = Items::add(g, "amulet", 1, 0);
  g = Items::equip(g, 2);
  g = Items::equip(g, 3);
  g = Items::equip(g, 4);
  return g;
}

// The player's own fields sit under "entry", with the zone beside it. The id 2 is the one the test
// passes to _on_welcomed.
Dict sample_player() {
  Dict potions;
  potions.set("potion_hp", 12);
  potions.set("potion_chi", 4);
  potions.set("elixir_attack", 2);
  potions.set("food_tea", 1);
  Dict e;
  e.set("id", 2);
  e.set("hero", "kaelen");
  e.set("level", 14);
  e.set("power", 1850);
  e.set("hp", 620);
  e.set("max_hp", 640);
  e.set("chi", 90);
  e.set("max_chi", 120);
  e.set("crystals", 48);
  e.set("steel", 130);
  e.set("potions", potions);
  Dict d;
  d.set("entry", e);
  d.set("zone", 1);
  return d;
}

// One client per window size; each screen is opened in turn (the forge overlay plays over the
// world) and drawn.
class ScreensPicture : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(ScreensPicture, EveryScreenAndTheForgeOverlay) {
  const glm::ivec2 size = GetParam();
  auto app = test::open_game_window(size);
  if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_screens_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Set before Main is created, so that whatever it reads or writes in the user folder stays in
  // the temporary one.
  files::set_user_dir_override(dir);
  auto& main = app->tree().root().make_child<Main>(std::vector<std::string>{"--token=t"});
  main.session().set_player_name("Discípulo");
  main._on_welcomed(2);
  Hud& hud = *main.hud;
  Dict progress;
  progress.set("gold", 1500);
  progress.set("seals", 2);
  progress.set("wards", 1);
  // The records go in before any screen is opened, so each screen already has its data when it is
  // drawn.
  hud.set_record("progress", Value(progress));
  hud.set_record("player", Value(sample_player()));
  hud.set_record("gear", Value(sample_gear()));
  hud.set_record("badges", Value(Dict{{"missions", 1}, {"board", 2}}));
  hud.set_record("crafted", Value(Dict{{"item", Items::new_item(30, "weapon", 2, 0, 1)}}));
  // The listings cover three cases: a lot from another seller, an item from another seller and a
  // lot of the player's own.
  List listings;
  listings.push_back(Dict{
      {"id", 1}, {"price", 60}, {"mine", false}, {"seller_name", "Wen Li"}, {"lot", "crystals"}});
  listings.push_back(Dict{{"id", 2},
                          {"price", 2500},
                          {"mine", false},
                          {"seller_name", "Mei"},
                          {"item", Items::new_item(50, "ring", 3, 4, 2)}});
  listings.push_back(
      Dict{{"id", 3}, {"price", 50}, {"mine", true}, {"seller_name", "Yo"}, {"lot", "steel"}});
  hud.set_record(
      "market", Value(Dict{{"gold", 1500},
                           {"listings", listings},
                           {"history", List{"Anillo de Hierro del Refugio [D] raro: 64 de oro"}}}));
  const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
  // Advances the game by the given number of frames at 1/60 s, then reads back the last one,
  // checks its width, saves it and returns it for further checks.
  const auto shoot = [&](const std::string& name, int frames) {
    for (int i = 0; i < frames; ++i) app->step(1.0 / 60.0);
    const render::Image img = app->read_frame();
    EXPECT_EQ(img.width, size.x);
    // The window width ends the file name, so the two sizes do not overwrite each other's pictures
    // in a shared folder.
    const auto png =
        (keep ? std::filesystem::path(keep) : dir) / (name + "_" + std::to_string(size.x) + ".png");
    EXPECT_TRUE(render::save_png(img, png.string()));
    return img;
  };
  // 20 frames are a third of a second, which leaves the opening fade time to finish before the
  // picture is taken.
  for (std::string_view id : {"menu", "gear", "forge", "market"}) {
    hud.open_screen(id);
    const render::Image img = shoot(std::string(id), 20);
    EXPECT_TRUE(hud.screen(id)->is_visible());
    // Every screen dims the world behind it.
    const glm::vec4 mid = img.average(size.x / 2 - 20, size.y / 2 - 20, 40, 40);
    // The patch is 40 x 40 pixels around the middle, starting at (620, 340) in the small window. A
    // sum under 1.5 means the three channels average below 0.5.
    EXPECT_LT(mid.r + mid.g + mid.b, 1.5f) << id;
  }
  // The forge overlay plays over the world, so no screen may be left open in front of it.
  hud.close_screens();
  const Dict success{{"result", "exito"},
                     {"level", 9},
                     {"plus", 9},
                     {"item", Items::new_item(2, "weapon", 3, 9, 2)}};
  hud.set_record("refine", Value(success));
  // The two pictures follow one refine record: the first is taken after 40 frames, about 0.7 s,
  // the second 60 frames later, at about 1.7 s.
  shoot("fx_windup", 40);
  shoot("fx_exito", 60);
  // In the failed refine the record's level is 11 while the item stays at +10 and is marked
  // broken. In the success above, both numbers are 9.
  Dict broken = Items::new_item(2, "armor", 2, 10, 1);
  broken.set("broken", true);
  hud.set_record(
      "refine", Value(Dict{{"result", "fractura"}, {"level", 11}, {"plus", 10}, {"item", broken}}));
  shoot("fx_fractura", 125);
  // The override outlives this test's body, so it is undone before the folder is removed and
  // before the next window size runs.
  files::set_user_dir_override({});
  if (!keep) std::filesystem::remove_all(dir);
  test::keep_open(std::move(app));
}

// Each size runs as a test of its own, with its own window and its own Main.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreensPicture,
                         ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080)));

}  // namespace
