// The target bar at the top centre of the game HUD, drawn over the 3D view offscreen: an elite
// boss half down with its phase marks, a poison icon and the health text. The frame stays for
// a look with ZERAV_KEEP_FRAMES set (a folder).
#include "scripts/main_scene.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/hud.hpp"
#include "ui/target_bar.hpp"

#include <gtest/gtest.h>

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

class TargetBarPicture : public test::UserDirTest {};

TEST_F(TargetBarPicture, AnEliteBossHalfDownWithItsMarksAndAnEffect) {
  auto app = test::open_game_window();
  if (!app) GTEST_SKIP() << "no GL context under the offscreen driver";
  auto& main = app->tree().root().make_child<Main>(
      std::vector<std::string>{"--token=t", "--cam=0.6,-0.35,16"});
  main._on_welcomed(2);
  TargetBar& bar = *main.hud->target;
  bar.target_kind = "m";
  bar.target_id = 40;
  bar.add_effect(Dict{{"fx", "poison"}, {"monster", 40}, {"left", 12.0}});
  bar.set_target("Élite  Golem de piedra  Nv. 12", 0.45, "1350 / 3000", ui::rgb(0xd98a2b),
                 {0.6, 0.3}, 0.3);
  for (int i = 0; i < 3; ++i) app->step(1.0 / 60.0);
  const render::Image img = app->read_frame();
  const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
  render::save_png(img,
                   ((keep ? std::filesystem::path(keep) : dir_) / "barra_objetivo.png").string());

  // The bar's left corner on screen: top centre, 210 px left of the middle, 92 px down.
  const glm::vec2 at(640.0f - 210.0f, Hud::TARGET_TOP);
  const glm::vec4 filled = img.average(int(at.x) + 70, int(at.y) + 31, 60, 10);
  const glm::vec4 empty = img.average(int(at.x) + 260, int(at.y) + 31, 60, 10);
  EXPECT_GT(filled.r, filled.b + 0.2f) << "the fill in the elite's orange";
  EXPECT_LT(empty.r + empty.g + empty.b, filled.r + filled.g + filled.b) << "the dark rest";
  test::keep_open(std::move(app));
}

}  // namespace
