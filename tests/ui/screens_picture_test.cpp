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

class ScreensPicture : public ::testing::TestWithParam<glm::ivec2> {
 protected:
  void shoot(std::string_view screen, const std::function<void(Main&)>& feed = {}) {
    const glm::ivec2 size = GetParam();
    auto app = test::open_game_window(size);
    if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
    const auto dir =
        std::filesystem::temp_directory_path() / ("zerav_screens_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    files::set_user_dir_override(dir);
    auto& main = app->tree().root().make_child<Main>(std::vector<std::string>{"--token=t"});
    main.session().set_player_name("Discípulo");
    main._on_welcomed(2);
    Dict progress;
    progress.set("gold", 1500);
    progress.set("seals", 2);
    progress.set("wards", 1);
    main.hud->set_record("progress", Value(progress));
    main.hud->set_record("player", Value(sample_player()));
    main.hud->set_record("gear", Value(sample_gear()));
    if (feed) feed(main);
    main.hud->open_screen(screen);
    for (int i = 0; i < 30; ++i) app->step(1.0 / 60.0);
    const render::Image img = app->read_frame();
    EXPECT_EQ(img.width, size.x);
    const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
    const auto png = (keep ? std::filesystem::path(keep) : dir) /
                     (std::string(screen) + "_" + std::to_string(size.x) + ".png");
    EXPECT_TRUE(render::save_png(img, png.string()));
    files::set_user_dir_override({});
    if (!keep) std::filesystem::remove_all(dir);
    test::keep_open(std::move(app));
  }
};

TEST_P(ScreensPicture, Menu) {
  shoot("menu", [](Main& m) {
    Dict badges;
    badges.set("missions", 1);
    badges.set("board", 2);
    m.hud->set_record("badges", Value(badges));
  });
}

TEST_P(ScreensPicture, Gear) {
  shoot("gear");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensPicture,
                         ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080)));

}  // namespace
