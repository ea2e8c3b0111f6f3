// The on-screen keyboard and the touch text entry: rows and widths, shift once and locked,
// upper-case ñ, a full field, erasing, done submitting like Enter, a secret preview and the
// counter in characters, where the panel stands, and a forced keyboard opening on focus.
#include "ui/onscreen_keyboard.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/line_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

struct Keys : ::testing::Test {
  SceneTree tree;
  ui::Gui& gui = tree.root().make_child<ui::Gui>();
  ui::CanvasLayer& layer = tree.root().make_child<ui::CanvasLayer>("Hud", 0);
  OnscreenKeyboard& kb = tree.root().make_child<OnscreenKeyboard>();
  ui::LineEdit& field = layer.make_child<ui::LineEdit>("Campo");
  Keys() {
    gui.set_screen_size({1280, 720});
    field.set_position({100.0f, 100.0f});
    field.set_size({300.0f, 48.0f});
    kb.open(&field);
  }
  void press(std::initializer_list<std::string_view> ids) {
    for (std::string_view id : ids) kb.press(id);
  }
};

TEST_F(Keys, RowsAndWidthsFillThePanel) {
  EXPECT_FLOAT_EQ(OnscreenKeyboard::panel_height(), 378.0f);
  const float inner = OnscreenKeyboard::MAX_W - 2.0f * OnscreenKeyboard::PAD;
  const auto r1 = OnscreenKeyboard::row_widths(OnscreenKeyboard::ROWS[0], inner);
  const auto r4 = OnscreenKeyboard::row_widths(OnscreenKeyboard::ROWS[3], inner);
  const auto r5 = OnscreenKeyboard::row_widths(OnscreenKeyboard::ROWS[4], inner);
  EXPECT_NEAR(r1[0], 110.2f, 0.01f);
  EXPECT_NEAR(r4[1], 110.8f, 0.01f);
  EXPECT_NEAR(r5[4], 450.4f, 0.01f);  // the space bar
  EXPECT_NE(kb.key("ñ"), nullptr);
  EXPECT_EQ(kb.key("ñ")->name(), "Key_ñ");
  EXPECT_EQ(kb.key("done")->focus_mode(), ui::FocusMode::NONE);
  // The panel at the widest, centred, at the bottom for a field near the top.
  EXPECT_FLOAT_EQ(kb.panel().size().x, 1180.0f);
  EXPECT_FLOAT_EQ(kb.panel().position().x, 50.0f);
  EXPECT_FALSE(kb.on_top());
  EXPECT_FLOAT_EQ(kb.key_rect("1").position.y - kb.panel().position().y, 62.0f);
}

TEST_F(Keys, ShiftOnceLockAndSymbols) {
  press({"shift", "a", "b"});
  EXPECT_EQ(field.text(), "Ab");
  press({"shift", "shift"});
  EXPECT_EQ(kb.key("shift")->text(), "MAYÚS");
  EXPECT_EQ(kb.key("q")->text(), "Q");
  press({"c", "d", "ñ", "1", "space"});
  EXPECT_EQ(field.text(), "AbCDÑ1 ");
  press({"shift", "e"});
  EXPECT_EQ(kb.shift(), OnscreenKeyboard::Shift::OFF);
  EXPECT_EQ(field.text(), "AbCDÑ1 e");
  EXPECT_EQ(kb.key("shift")->text(), "Mayús");
}

TEST_F(Keys, FullFieldsEraseAndTheCounterCountsCharacters) {
  field.set_max_length(16);
  field.set_text("ññññññññññññññññ");  // 16 characters, 32 bytes
  field.set_caret_column(16);
  kb.press("a");
  kb.press("space");
  EXPECT_EQ(field.length(), 16u);
  EXPECT_EQ(kb.counter(), "16/16");
  kb.press("back");
  EXPECT_EQ(field.length(), 15u);
  EXPECT_EQ(kb.counter(), "15/16");
  kb.press("x");
  EXPECT_EQ(field.length(), 16u);  // room for one more, in characters

  field.set_text("hola");
  field.set_caret_column(0);
  kb.press("back");
  EXPECT_EQ(field.text(), "hola");
  field.select(1, 3);
  kb.press("back");
  EXPECT_EQ(field.text(), "ha");  // the selection only
  field.select(0, 1);
  kb.press("z");
  EXPECT_EQ(field.text(), "za");
}

TEST_F(Keys, DoneSubmitsLikeEnterAndClosesSecretPreview) {
  std::vector<std::string> sent;
  field.text_submitted.connect(field, [&](const std::string& t) { sent.push_back(t); });
  field.grab_focus();
  press({"h", "i", "done"});
  EXPECT_EQ(sent, std::vector<std::string>{"hi"});
  EXPECT_FALSE(kb.is_open());
  EXPECT_FALSE(field.has_focus());

  field.set_text("");
  field.set_placeholder("Contraseña");
  field.set_secret(true);
  kb.open(&field);
  EXPECT_EQ(kb.preview(), "Contraseña");
  press({"a", "b", "c"});
  EXPECT_EQ(kb.preview(), "•••");
  EXPECT_EQ(TouchKeyboard::keyboard_type(field), TouchKeyboard::Kind::PASSWORD);
  // A freed field never leaves the keyboard open.
  field.queue_free();
  tree.step(0.016);
  EXPECT_FALSE(kb.is_open());
}

TEST(OnscreenKeyboardPlace, BottomUnlessItCoversTheField) {
  const glm::vec2 screen(1280.0f, 720.0f);
  const float h = 378.0f;
  const ui::Rect2 high(100, 100, 300, 48), low(100, 600, 300, 48), both(100, 300, 300, 200);
  EXPECT_FLOAT_EQ(OnscreenKeyboard::panel_top(screen, &high, h), 342.0f);
  EXPECT_FLOAT_EQ(OnscreenKeyboard::panel_top(screen, &low, h), 0.0f);
  EXPECT_FLOAT_EQ(OnscreenKeyboard::panel_top(screen, &both, h), 342.0f);
  EXPECT_FLOAT_EQ(OnscreenKeyboard::panel_top(screen, nullptr, h), 342.0f);
  EXPECT_TRUE(TouchKeyboard::needs_own(0.0f, false));
  EXPECT_FALSE(TouchKeyboard::needs_own(300.0f, false));
  EXPECT_TRUE(TouchKeyboard::needs_own(300.0f, true));
}

TEST(TouchKeyboardEntry, ForcedOpensOnFocusAndClosesOnFocusLoss) {
  SceneTree tree;
  auto& gui = tree.root().make_child<ui::Gui>();
  gui.set_screen_size({1280, 720});
  auto& entry = tree.root().make_child<TouchKeyboard>(true);
  auto& layer = tree.root().make_child<ui::CanvasLayer>("Hud", 0);
  // A field added after the entry is hooked as well.
  auto& later_field = layer.make_child<ui::LineEdit>("Chat");
  later_field.set_size({300.0f, 48.0f});
  later_field.set_position({100.0f, 620.0f});
  tree.step(0.016);
  later_field.grab_focus();
  EXPECT_TRUE(entry.keyboard->is_open_for(&later_field));
  EXPECT_TRUE(entry.keyboard->on_top());  // a field low on the screen puts the panel on top
  later_field.release_focus();
  EXPECT_FALSE(entry.keyboard->is_open());

  // Not forced on a desktop: nothing is hooked.
  SceneTree plain;
  plain.root().make_child<ui::Gui>().set_screen_size({1280, 720});
  auto& desk = plain.root().make_child<TouchKeyboard>(false);
  auto& f = plain.root().make_child<ui::CanvasLayer>("Hud", 0).make_child<ui::LineEdit>("F");
  plain.step(0.016);
  f.grab_focus();
  EXPECT_FALSE(desk.keyboard->is_open());
}

}  // namespace
