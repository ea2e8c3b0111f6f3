// The round action button of the game HUD: a dark disc with its art or a vector icon, a clock
// shade and ring while the action cools down, a countdown, a lock cover with the unlock level,
// an item count and its key hint. The primary pointer presses it like any button; every further
// finger presses it on its own, so a player can steer with the stick and hold one button while
// pressing others.
//
// Sections: look and live values, notices, static rules, drawing.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"

#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace zerav {

class SkillButton : public ui::BaseButton {
 public:
  static constexpr double CLOCK_MIN = 0.02;
  static constexpr float TOP = -std::numbers::pi_v<float> / 2.0f;
  static constexpr float SKILL_HOLE = 55.0f / 64.0f;
  static constexpr float ULTIMATE_HOLE = 82.0f / 128.0f;
  static constexpr float LARGE_FROM = 90.0f;  // a wider button takes the large look
  static constexpr double FLASH_FROM = 1.0;   // a wait at least this long flashes when it ends

  explicit SkillButton(std::string name = "BotonAccion");

  // Look, set by the creator; shown at the next redraw.
  std::string action, caption, key_hint;
  ui::Color tint;
  void set_diameter(float d);
  float diameter() const { return diameter_; }
  bool large() const { return diameter_ > LARGE_FROM; }

  // Live values: each redraws only when it changes.
  void set_cooldown(double v);
  void set_seconds(double v);
  void set_locked_level(int64_t v);
  void set_count(int64_t v);
  void set_lit(bool v);
  void set_progress(double v);
  void set_art_override(std::string v);
  void set_hero(std::string v);
  double cooldown() const { return cooldown_; }
  double seconds() const { return seconds_; }
  int64_t locked_level() const { return locked_; }
  int64_t count() const { return count_; }
  bool lit() const { return lit_; }
  double progress() const { return progress_; }
  const std::string& art_override() const { return art_override_; }
  const std::string& hero() const { return hero_; }
  double longest_wait() const { return longest_; }
  bool waiting() const { return seconds_ > 0.0 && locked_ == 0; }
  // The ready flashes started so far and the redraws asked for (tests).
  int flashes() const { return flashes_; }
  int redraws() const { return redraws_; }
  // Whether a secondary finger holds the button down.
  bool held_by_finger() const { return !fingers_.empty(); }

  // The art for a hero's action: its own icon when that art exists, else the action's.
  static std::string icon_name(std::string_view hero, std::string_view action);
  static float clock_hand(double left);
  static std::pair<float, float> ready_arc(double left);
  static bool shows_clock(double left, int64_t locked_level);
  // The countdown as drawn: one decimal below 3 s, else whole seconds rounded up.
  static std::string countdown_text(double seconds);

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;

 private:
  void redraw();
  void squeeze(bool down);
  void flash();
  void draw_face(ui::Canvas& c, glm::vec2 centre, float r, bool hovered);
  void draw_clock(ui::Canvas& c, glm::vec2 centre, float r);
  void draw_texts(ui::Canvas& c, glm::vec2 centre, float r, bool has_art);

  float diameter_ = 76.0f;
  double cooldown_ = 0.0, seconds_ = 0.0, progress_ = -1.0, longest_ = 0.0;
  int64_t locked_ = 0, count_ = -1;
  bool lit_ = false;
  std::string art_override_, hero_;
  std::set<int> fingers_;
  int flashes_ = 0, redraws_ = 0;
  ScopedConnection down_, up_;
};

// The vector icon of an action's fallback face, centred at `centre` with unit `s`; false for an
// action that has none.
bool draw_action_icon(ui::Canvas& c, std::string_view action, glm::vec2 centre, float s,
                      const ui::Color& tint);

}  // namespace zerav
