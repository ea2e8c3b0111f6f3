// The game's own keyboard for touch screens: five rows of keys, a preview of the field's text
// and a character counter, on a canvas layer of its own above the HUD, the screens and the
// cinematic overlay. It types into the field it was opened for as if the player typed there.
// The touch text entry beside it hooks every single-line field of the interface: the device's
// virtual keyboard by default, this one when the comfort setting asks for it, when the device's
// keyboard has not shown after half a second, or always when forced (touch-screen laptops,
// tests).
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class OnscreenKeyboard : public ui::CanvasLayer {
 public:
  enum class Shift { OFF, ONCE, LOCK };
  struct Key {
    std::string_view id;
    float weight;
  };
  static constexpr float KEY_H = 56.0f, GAP = 6.0f, PAD = 12.0f, PREVIEW_H = 44.0f;
  static constexpr float MAX_W = 1180.0f, CLEAR = 8.0f;
  static constexpr double SLIDE = 0.18;
  static constexpr int LAYER = 120;
  static const std::array<std::vector<Key>, 5> ROWS;

  OnscreenKeyboard();

  // Starts editing a field; nothing for a missing one.
  void open(ui::LineEdit* edit);
  void close();
  void close_for(const ui::LineEdit* edit);
  bool is_open() const;
  bool is_open_for(const ui::LineEdit* edit) const;
  // Acts as the key: what every key does when pressed.
  void press(std::string_view id);
  ui::Rect2 key_rect(std::string_view id) const;
  ui::Button* key(std::string_view id) const;
  Shift shift() const { return shift_; }
  bool on_top() const { return on_top_; }
  ui::Control& panel() { return *panel_; }
  const std::string& preview() const;
  const std::string& counter() const;

  // The preview of a field: its placeholder when empty, one secret character per character of
  // a secret field, else its text.
  static std::string shown_text(const ui::LineEdit& edit);
  static std::vector<float> row_widths(const std::vector<Key>& row, float width, float gap = GAP);
  static float panel_height();
  // The panel's top: at the bottom unless that would cover the field and the top would not.
  static float panel_top(glm::vec2 screen, const ui::Rect2* field, float height);
  // A key's caption for a shift state.
  static std::string caption(std::string_view id, Shift shift);

 private:
  void type(std::string_view text);
  void erase();
  void submit();
  void relabel();
  void layout();
  void refresh();
  void slide_in();
  glm::vec2 screen_size() const;

  WeakRef<ui::LineEdit> target_;
  ScopedConnection leaving_;
  Shift shift_ = Shift::OFF;
  bool on_top_ = false;
  ui::Control* panel_ = nullptr;
  ui::Label* preview_ = nullptr;
  ui::Label* counter_ = nullptr;
  std::map<std::string, ui::Button*, std::less<>> keys_;
};

// The touch text entry: placed under the root at start-up, it owns the on-screen keyboard and,
// on touch platforms (or when forced), watches every single-line field of the interface.
class TouchKeyboard : public Node {
 public:
  static constexpr double SYSTEM_WAIT = 0.5;

  // With `forced` every field gets the on-screen keyboard whatever the platform or setting.
  explicit TouchKeyboard(bool forced = false);

  OnscreenKeyboard* keyboard = nullptr;

  static bool touch_platform();
  static bool needs_own(float system_height, bool forced);
  // The password kind of device keyboard for a secret field, else the default kind.
  enum class Kind { DEFAULT, PASSWORD };
  static Kind keyboard_type(const ui::LineEdit& edit);
  // Shows a keyboard for a field that took the focus (or was touched while it had it).
  void show_for(ui::LineEdit& edit);
  void hide_for(ui::LineEdit& edit);
  bool forced() const { return forced_; }

 protected:
  void enter_tree() override;

 private:
  void hook(ui::LineEdit& edit);
  // The device keyboard's height now (0 while it is not shown).
  float system_height() const;

  bool forced_ = false;
  WeakRef<ui::LineEdit> waiting_;
  ScopedConnection added_;
};

}  // namespace zerav
