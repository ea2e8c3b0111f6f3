// The comfort switches in comodidad.cfg.
#include "shared/comfort.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/config.hpp"
#include "engine/core/files.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

using LocalFilesTest = test::UserDirTest;

// One file holds both switches, so each setter has to load what is there, change its own key and
// keep the rest.
TEST_F(LocalFilesTest, SwitchesKeepEachOther) {
  EXPECT_TRUE(Comfort::shake_on());
  EXPECT_FALSE(Comfort::game_keyboard_on());
  Comfort::set_game_keyboard(true);
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(dir_ / "comodidad.cfg"));
  // Only the switch that was set is written; shake still answers from its default.
  EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"teclado"}));
  EXPECT_TRUE(Comfort::game_keyboard_on());
  EXPECT_TRUE(Comfort::shake_on());

  Comfort::set_shake(false);
  EXPECT_FALSE(Comfort::shake_on());
  EXPECT_TRUE(Comfort::game_keyboard_on());  // the other switch survives

  // Replacing the file behind the switches shows at once in the getters. The text "si" is not a
  // boolean, and velocidad is a key no switch owns, which the next save must keep.
  write("comodidad.cfg", "[movimiento]\ntemblor=false\nvelocidad=2\n[teclado]\npropio=\"si\"\n");
  EXPECT_FALSE(Comfort::shake_on());
  EXPECT_FALSE(Comfort::game_keyboard_on());  // not a switch: the default
  Comfort::set_game_keyboard(true);
  ASSERT_TRUE(cfg.load(dir_ / "comodidad.cfg"));
  EXPECT_EQ(cfg.get("movimiento", "velocidad"), Value(2));

  // An unreadable file gives the defaults and does not block the next save.
  write("comodidad.cfg", "\x01\x02 broken");
  EXPECT_TRUE(Comfort::shake_on());
  Comfort::set_shake(false);
  EXPECT_FALSE(Comfort::shake_on());
}

}  // namespace
}  // namespace zerav
