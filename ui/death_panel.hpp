// The overlay while the local player is down: a tinted veil, "Caíste", the countdown to the
// automatic return to the refuge and, once the first moments have passed, the two ways back
// (the city for free, or here for gold).
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"

#include <string>
#include <string_view>

namespace zerav {

class DeathPanel : public ui::Control {
 public:
  static constexpr double FADE_SECONDS = 0.6;
  static constexpr float WIDTH = 460.0f;
  static constexpr float TOP = 104.0f;

  DeathPanel();

  // Every snapshot of the local player: whether it is down, the seconds left of the down time
  // and the name of the refuge of its domain.
  void update(bool dead, double left, std::string_view refuge);
  bool is_down() const { return down_; }
  const std::string& line() const { return line_->text(); }
  ui::Button& city() { return *city_; }
  ui::Button& here() { return *here_; }
  static std::string line_text(std::string_view refuge, double left);

  // "city" or "here".
  Signal<const std::string&> chosen;

 protected:
  void draw(ui::Canvas& c) override;

 private:
  bool down_ = false;
  ui::Control* panel_ = nullptr;
  ui::Label* line_ = nullptr;
  ui::Button* city_ = nullptr;
  ui::Button* here_ = nullptr;
};

}  // namespace zerav
