/*
 * Keeps the zone, channel and heading, and asks for a repaint when a setter accepts a new value.
 * Painting joins the zone and channel into one line, measures it, and uses that width to choose
 * which compass letters fit beside it. The geometry sits in static functions that depend only on
 * their arguments, so it can be checked without a canvas.
 */
#include "ui/banner.hpp"

#include "engine/ui/text_layout.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace zerav {

ZoneBanner::ZoneBanner() : ui::Control("Zona") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_size(SIZE);
  hide();
}

// All setters repaint through here, so the counter shows how many repaints were asked for.
void ZoneBanner::redraw() {
  ++redraws_;
  queue_redraw();
}

void ZoneBanner::set_zone(std::string_view text, const ui::Color& tone) {
  zone_ = std::string(text);
  tone_ = tone;
  set_visible(!zone_.empty());
  redraw();
}

void ZoneBanner::set_channel(std::string_view channel) {
  if (channel == channel_) return;
  channel_ = std::string(channel);
  redraw();
}

void ZoneBanner::set_heading(double degrees) {
  // A NaN would pass the gap test below, because comparing it with 1.0 is false, and would then be
  // stored as the heading.
  if (!std::isfinite(degrees)) return;
  double h = std::fmod(degrees, 360.0);
  if (h < 0.0) h += 360.0;
  // The gap is measured the short way round: from 359.5 to 0.2 it is 0.7, not 359.3. It is taken
  // from the last accepted heading, so a slow turn adds up: from 10, 10.6 is ignored but 11.2 is
  // accepted.
  double gap = std::fabs(h - heading_);
  gap = std::min(gap, 360.0 - gap);
  if (gap <= 1.0) return;
  heading_ = h;
  redraw();
}

std::string ZoneBanner::line(std::string_view zone, std::string_view channel) {
  std::string out(zone);
  if (!channel.empty()) {
    out += "  •  ";
    out += channel;
  }
  return ui::to_upper(out);
}

// Brings the difference into -180..180 before scaling. North seen from heading 350 gives -350,
// which becomes 10, so with a half width of 206 the letter sits 20.6 to the right of centre.
float ZoneBanner::compass_x(float bearing, float look, float half_width) {
  float off = std::fmod(bearing - look, 360.0f);
  if (off > 180.0f) off -= 360.0f;
  if (off < -180.0f) off += 360.0f;
  if (std::fabs(off) > COMPASS_SPAN) return std::numeric_limits<float>::quiet_NaN();
  return off / COMPASS_SPAN * half_width;
}

std::vector<std::pair<std::string_view, float>> ZoneBanner::letters(double heading,
                                                                    float line_width) {
  std::vector<std::pair<std::string_view, float>> out;
  const float reach = SIZE.x * 0.5f - 14.0f;
  for (const auto& [bearing, letter] : CARDINALS) {
    const float x = compass_x(bearing, float(heading), reach);
    // Where a letter would run into the zone line it is left out.
    if (std::isnan(x) || std::fabs(x) < line_width * 0.5f + 14.0f) continue;
    out.emplace_back(letter, x);
  }
  return out;
}

void ZoneBanner::draw(ui::Canvas& c) {
  const glm::vec2 s = size();
  const float cx = s.x * 0.5f, band_top = (s.y - 32.0f) * 0.5f, band_low = band_top + 32.0f;
  // 1. The band: darkest at the centre, clear at both ends.
  const ui::Color clear = ui::with_alpha(UI::NIGHT_LOW, 0.0f),
                  dark = ui::with_alpha(UI::NIGHT_LOW, 0.82f);
  c.draw_gradient_rect(ui::Rect2({0.0f, band_top}, {cx, 32.0f}), clear, dark, false);
  c.draw_gradient_rect(ui::Rect2({cx, band_top}, {cx, 32.0f}), dark, clear, false);
  // 2. The gold rule along its lower edge, with a diamond at its centre.
  const glm::vec2 rule[3] = {{30.0f, band_low}, {cx, band_low}, {s.x - 30.0f, band_low}};
  const ui::Color gold = ui::with_alpha(UI::GOLD, 0.85f), gold_clear = ui::with_alpha(UI::GOLD, 0);
  const ui::Color rule_cols[3] = {gold_clear, gold, gold_clear};
  c.draw_polyline(rule, rule_cols, 1.0f, true);
  UI::ornament(c, {cx, band_low}, 3.0f);
  // 3. The cardinals clear of the zone line.
  const auto& font = *UI::sans();
  const std::string text = line(zone_, channel_);
  const float text_w = font.measure(text, FONT_SIZE);
  const float mid = s.y * 0.5f;
  for (const auto& [letter, x] : letters(heading_, text_w)) {
    // Letters fade toward the ends; the outline takes the same alpha so that it does not outlast
    // its letter.
    const float alpha = 1.0f - std::fabs(x) / 220.0f;
    const ui::Color tone = letter == "N" ? UI::GOLD_LIGHT : UI::MUTED;
    ui::TextStyle style = UI::outlined(3.0f, ui::HAlign::CENTER, 40.0f);
    style.outline_color = ui::with_alpha(UI::INK, alpha);
    c.draw_string(font, {cx + x - 20.0f, mid + LETTER_SIZE * 0.36f}, letter, LETTER_SIZE,
                  ui::with_alpha(tone, alpha), style);
  }
  // 4. The zone line.
  c.draw_string(font, {0.0f, mid + FONT_SIZE * 0.36f}, text, FONT_SIZE, ui::lightened(tone_, 0.55f),
                UI::outlined(5.0f, ui::HAlign::CENTER, s.x));
}

}  // namespace zerav
