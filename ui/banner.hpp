// The zone banner: a strip at the top centre of the game HUD naming the zone the player stands
// in, with the server's name, in the zone's tone; it doubles as a compass whose cardinal letters
// slide along the strip as the player turns. Drawn in code; it takes no pointer input.
#pragma once

#include "engine/ui/control.hpp"
#include "ui/ui_style.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav {

class ZoneBanner : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{440.0f, 40.0f};
  static constexpr float FONT_SIZE = 17.0f;
  static constexpr float COMPASS_SPAN = 100.0f;
  static constexpr float LETTER_SIZE = 12.0f;
  static constexpr std::array<std::pair<float, std::string_view>, 4> CARDINALS = {
      {{0.0f, "N"}, {90.0f, "E"}, {180.0f, "S"}, {270.0f, "O"}}};

  ZoneBanner();

  // The banner shows exactly while the text is not empty.
  void set_zone(std::string_view text, const ui::Color& tone);
  const std::string& zone() const { return zone_; }
  const ui::Color& tone() const { return tone_; }
  // The server's name; a repeat redraws nothing.
  void set_channel(std::string_view channel);
  const std::string& channel() const { return channel_; }
  // Degrees clockwise from north, kept in 0..360; a change of 1 degree or less is ignored.
  void set_heading(double degrees);
  double heading() const { return heading_; }
  int redraws() const { return redraws_; }

  static std::string line(std::string_view zone, std::string_view channel);
  // A cardinal's offset from the strip's centre, or NaN beyond the compass span.
  static float compass_x(float bearing, float look, float half_width);
  // The cardinals drawn for a heading beside a zone line this wide: letter and offset.
  static std::vector<std::pair<std::string_view, float>> letters(double heading, float line_width);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void redraw();

  std::string zone_, channel_;
  ui::Color tone_ = UI::MUTED;
  double heading_ = 0.0;
  int redraws_ = 0;
};

}  // namespace zerav
