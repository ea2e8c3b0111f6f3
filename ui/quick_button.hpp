// The small round buttons of the game HUD: the shortcut with its red count badge (beside the
// minimap, in the bottom-left column and the graphics button) and the AUTO toggle with its
// running arc. Both draw themselves, answer only the primary pointer and never take focus.
#pragma once

#include "engine/ui/button.hpp"

#include <string>
#include <string_view>

namespace zerav {

class QuickButton : public ui::BaseButton {
 public:
  static constexpr float SIZE = 48.0f;
  explicit QuickButton(std::string glyph = {});

  std::string glyph;
  void set_badge(int64_t n);
  int64_t badge() const { return badge_; }
  int redraws() const { return redraws_; }
  // The art an icon id draws ("menu/bell" for "events"), or "" for an id without art.
  static std::string_view art_of(std::string_view glyph);

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;

 private:
  int64_t badge_ = 0;
  int redraws_ = 0;
};

class AutoButton : public ui::BaseButton {
 public:
  static constexpr float DIAMETER = 48.0f;
  static constexpr double SPIN = 1.1;  // turns a second
  static constexpr float SPAN = 1.6f;

  explicit AutoButton(std::string kind = "attack");

  std::string kind;
  // Re-reads the on state: the arc turns exactly while on.
  void refresh();
  bool on() const { return is_pressed(); }
  double spin() const { return spin_; }
  void advance(double delta);

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;

 private:
  void process(double delta) override { advance(delta); }
  void squeeze(bool down);
  double spin_ = 0.0;
};

}  // namespace zerav
