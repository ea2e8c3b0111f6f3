// The alert banner: one plate near the top centre for urgent one-line alerts (boss phases and
// rage, danger warnings, the world boss's countdown). It grows in, holds and fades; a new alert
// replaces the one on screen at once. Drawn in code; it takes no pointer input.
#pragma once

#include "engine/core/tween.hpp"
#include "engine/ui/control.hpp"
#include "ui/ui_style.hpp"

#include <string>
#include <string_view>

namespace zerav {

class AlertBanner : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{560.0f, 50.0f};
  static constexpr double ENTER = 0.16;
  static constexpr double HOLD = 2.6;
  static constexpr double LEAVE = 0.25;
  static constexpr double LIFE = ENTER + HOLD + LEAVE;
  static constexpr float START_SCALE = 0.96f;
  static constexpr float FONT_SIZE = 21.0f;
  static constexpr float CUT = 14.0f;

  AlertBanner();

  // Shows the text in that tone, replacing any alert on screen.
  void show_alert(std::string_view text, const ui::Color& tone = UI::VERMILION);
  const std::string& text() const { return text_; }
  const ui::Color& tone() const { return tone_; }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void set_look(float opacity, float scale);

  std::string text_;
  ui::Color tone_ = UI::VERMILION;
  TweenHandle tween_;
};

}  // namespace zerav
