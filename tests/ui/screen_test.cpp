// The base screen: its page, the status feed that drops repeats, the button maker's least size
// and the fade-in of open.
#include "ui/screen.hpp"

#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

using namespace zerav;

namespace {

// The smallest usable screen: it builds its page with a title and counts how often the base class
// asks for a refresh. The title given to build is the one that title() returns.
struct Counting : BaseScreen {
  Counting() : BaseScreen("Prueba") { build("Equipo"); }
  void refresh_status() override { ++status_refreshes; }
  int status_refreshes = 0;
};

TEST(BaseScreen, StatusRepeatsAreDroppedAndTheResourcesLineFollows) {
  SceneTree tree;
  auto& s = tree.root().make_child<Counting>();
  EXPECT_FALSE(s.is_visible());
  EXPECT_EQ(s.title(), "Equipo");
  s.set_status(BaseScreen::default_status());
  EXPECT_EQ(s.resources(), "") << "a first status equal to the default changes nothing";
  Dict st = BaseScreen::default_status();
  st.set("power", 1200);
  st.set("crystals", 35);
  st.set("steel", 7);
  s.set_status(st);
  // The resources line is written even while the screen is hidden. Only the refresh_status hook
  // waits until open, which calls it once.
  EXPECT_EQ(s.resources(), "Poder 1200     Cristales 35     Hierro 7");
  EXPECT_EQ(s.status_refreshes, 0) << "hidden screens only store";
  s.open();
  EXPECT_EQ(s.status_refreshes, 1);
  s.set_status(st);
  EXPECT_EQ(s.status_refreshes, 1) << "equal in every field: dropped";
  // Only the nested potion counts change here, so a comparison that stopped at the top-level
  // fields would miss it.
  Dict potions;
  potions.set("potion_hp", 3);
  potions.set("potion_chi", 0);
  st.set("potions", potions);
  s.set_status(st);
  EXPECT_EQ(s.status_refreshes, 2) << "a nested count differs";
  s.close_button()->pressed.emit();
  EXPECT_FALSE(s.is_visible());
}

TEST(BaseScreen, ButtonsAreAtLeastTouchSizedAndOpenFadesIn) {
  SceneTree tree;
  auto& s = tree.root().make_child<Counting>();
  auto& wide = s.body->make_child<ui::Button>("Ancho");
  wide.set_custom_minimum_size({120, 0});
  int presses = 0;
  s.button(wide, "Forjar", [&] { ++presses; });
  auto& plain = s.button(s.body->make_child<ui::Button>("Simple"), "Usar", [] {});
  // Each side is raised to 48 on its own: 120 x 0 becomes 120 x 48, keeping the larger width.
  EXPECT_EQ(wide.custom_minimum_size(), glm::vec2(120, 48));
  EXPECT_EQ(plain.custom_minimum_size(), glm::vec2(48, 48));
  EXPECT_EQ(wide.text(), "Forjar");
  EXPECT_EQ(wide.focus_mode(), ui::FocusMode::NONE);
  wide.pressed.emit();
  EXPECT_EQ(presses, 1);
  s.open();
  EXPECT_FLOAT_EQ(s.modulate().a, 0.0f);
  // Twelve steps of 1/60 s make 0.2 s, by which time the fade must have ended.
  for (int i = 0; i < 12; ++i) tree.step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(s.modulate().a, 1.0f);
}

}  // namespace
