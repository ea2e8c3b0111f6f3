// The boss timer: a one-line plate on the right of the game HUD with the countdown to the next
// boss: the weekly world boss in its last half hour, else the next field boss; hidden when
// neither applies. It takes the pointer's hover for its tip and lets every press through.
#pragma once

#include "engine/ui/control.hpp"
#include "engine/ui/font.hpp"

#include <string>
#include <string_view>

namespace zerav {

class BossTimer : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{238.0f, 30.0f};
  static constexpr float FONT_SIZE = 14.0f;
  static constexpr int64_t WORLD_SHOWN = 1800;
  static constexpr std::string_view WORLD_TONE = "ff8a6a";

  // The empty line (no text) means no boss to count down to.
  struct Line {
    std::string text, clock;
    ui::Color tone{1.0f};
    std::string tip;
    bool empty() const { return text.empty(); }
    bool operator==(const Line&) const = default;
  };

  BossTimer();

  static Line line(int64_t world_left, int64_t field_left, std::string_view field_boss);
  static std::string clock(int64_t seconds);
  // The text as is when it fits the width, else cut with "…" at its end.
  static std::string fit(const ui::Font& font, std::string_view text, float width);
  void show_line(const Line& line);
  const Line& shown() const { return line_; }
  int redraws() const { return redraws_; }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  Line line_;
  int redraws_ = 0;
};

}  // namespace zerav
