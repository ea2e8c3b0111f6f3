// Buttons: the behaviour shared by every pressable control (mouse with capture, touch, keys,
// disabled, toggle, the press, down, up and toggled signals), the themed text button with
// per-state styles and font colours, a check box and a switch. Self-drawn buttons derive from
// BaseButton and draw by draw_mode().
#pragma once

#include "engine/ui/control.hpp"
#include "engine/ui/text_layout.hpp"

namespace zerav::ui {

enum class DrawMode : uint8_t { NORMAL, PRESSED, HOVER, DISABLED, HOVER_PRESSED };

class BaseButton : public Control {
 public:
  explicit BaseButton(std::string name = "BaseButton");

  void set_disabled(bool d);
  bool disabled() const { return disabled_; }
  void set_toggle_mode(bool on) { toggle_ = on; }
  bool toggle_mode() const { return toggle_; }
  // The toggled-on state; emits toggled when it changes.
  void set_pressed(bool on);
  bool is_pressed() const { return toggle_ ? on_ : pressing_; }
  // Pressed as a toggle without emitting anything.
  void set_pressed_no_signal(bool on);
  // Activate when the button goes down instead of when it is released inside.
  void set_action_on_press(bool on) { on_press_ = on; }
  DrawMode draw_mode() const;
  bool is_pressing() const { return pressing_; }

  Signal<> pressed;
  Signal<> button_down;
  Signal<> button_up;
  Signal<bool> toggled;

 protected:
  void gui_input(input::InputEvent& e) override;
  void on_hover_changed(bool) override { queue_redraw(); }

 private:
  void down();
  void up(bool inside);
  void activate();
  bool disabled_ = false;
  bool toggle_ = false;
  bool on_ = false;
  bool pressing_ = false;
  bool inside_ = false;
  bool on_press_ = false;
  int finger_ = -1;  // the finger holding it down, or -1 for the mouse
};

class Button : public BaseButton {
 public:
  explicit Button(std::string name = "Button", std::string text = {});
  std::string_view theme_type() const override { return "Button"; }

  void set_text(std::string_view text);
  const std::string& text() const { return text_; }
  // No box drawn in any state.
  void set_flat(bool on);
  void set_text_align(HAlign a);
  // Captions wrap at word gaps to the width (and "\n" breaks lines).
  void set_autowrap(bool on);
  glm::vec2 get_minimum_size() const override;
  // The style and font colour names of the current state.
  std::string_view style_name() const;
  std::string_view font_color_name() const;

 protected:
  void draw(Canvas& canvas) override;
  void on_resized() override { queue_redraw(); }

 private:
  std::string text_;
  bool flat_ = false;
  bool wrap_ = false;
  HAlign align_ = HAlign::CENTER;
};

// A toggle drawn as a box with a check mark, followed by its text.
class CheckBox : public Button {
 public:
  explicit CheckBox(std::string name = "CheckBox", std::string text = {});
  std::string_view theme_type() const override { return "CheckBox"; }
  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;
};

// A toggle drawn as a sliding switch, followed by its text.
class CheckButton : public Button {
 public:
  explicit CheckButton(std::string name = "CheckButton", std::string text = {});
  std::string_view theme_type() const override { return "CheckBox"; }
  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;
};

}  // namespace zerav::ui
