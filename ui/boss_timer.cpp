/*
 * Turns two countdowns in seconds into one plate of text. `line` picks the boss and its wording,
 * `show_line` keeps the result and asks for a redraw when it changed, and `draw` paints the kept
 * line. The clock is placed first from the right edge, and `fit` shortens the boss name to the
 * room that is left.
 */
#include "ui/boss_timer.hpp"

#include "engine/core/unicode.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/boss_schedule.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

BossTimer::BossTimer() : ui::Control("RelojJefe") {
  // Hover only: the tip shows, and presses and touches reach the world.
  set_mouse_filter(ui::MouseFilter::HOVER);
  set_size(SIZE);
  hide();
}

// Negative input counts as zero. Hours appear from 3600 up: 3725 gives 1:02:05, while 125 gives
// 2:05.
std::string BossTimer::clock(int64_t seconds) {
  seconds = std::max<int64_t>(0, seconds);
  if (seconds >= 3600) {
    return fmt::format("{}:{:02d}:{:02d}", seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  return fmt::format("{}:{:02d}", seconds / 60, seconds % 60);
}

// The world boss wins while it is 1 to WORLD_SHOWN seconds away: 1800 shows it as 30:00, 1801
// leaves the plate to the field boss. With no countdown to show, the empty line comes back and
// hides the plate.
BossTimer::Line BossTimer::line(int64_t world_left, int64_t field_left,
                                std::string_view field_boss) {
  // A boss without a name takes the fallback, because an empty text would count as no line at all.
  const auto name = [](std::string_view id, std::string_view fallback) {
    std::string n = BossEncounterManager::by_id(id).get_text("name_es");
    return n.empty() ? std::string(fallback) : n;
  };
  if (world_left > 0 && world_left <= WORLD_SHOWN) {
    return {name(BossSchedule::WORLD_ID, "Jefe Mundial"), clock(world_left),
            UI::hex_color(WORLD_TONE), "Jefe Mundial"};
  }
  if (field_left > 0) {
    return {name(field_boss, "Jefe de campo"), clock(field_left), UI::GOLD_LIGHT,
            "Próximo jefe de campo"};
  }
  return {};
}

std::string BossTimer::fit(const ui::Font& font, std::string_view text, float width) {
  if (font.measure(text, FONT_SIZE) <= width) return std::string(text);
  std::string cut(text);
  // Drops one character per turn and stops at one, even if that is still too wide.
  for (size_t n = text::length(cut); n > 1;) {
    cut = text::cut(cut, --n);
    if (font.measure(cut + "…", FONT_SIZE) <= width) break;
  }
  return text::trim(cut) + "…";
}

void BossTimer::show_line(const Line& line) {
  set_visible(!line.empty());
  if (line == line_) return;
  line_ = line;
  set_tooltip_text(line_.tip);
  ++redraws_;
  queue_redraw();
}

void BossTimer::draw(ui::Canvas& c) {
  if (line_.empty()) return;
  const glm::vec2 s = size();
  // A plate pointing left, dark, with a hint of the tone at its point.
  const glm::vec2 plate[5] = {
      {0.0f, s.y * 0.5f}, {10.0f, 0.0f}, {s.x, 0.0f}, {s.x, s.y}, {10.0f, s.y}};
  const ui::Color dark = ui::with_alpha(UI::NIGHT_LOW, 0.85f);
  const ui::Color hint = ui::with_alpha(ui::darkened(line_.tone, 0.6f), 0.85f);
  const ui::Color cols[5] = {hint, dark, dark, dark, dark};
  c.draw_colored_polygon(plate, cols);
  c.draw_polyline(plate, ui::with_alpha(UI::GOLD, 0.85f), 1.0f, true, true);
  const auto& font = *UI::sans();
  const float baseline = s.y * 0.5f + FONT_SIZE * 0.36f;
  const float clock_w = font.measure(line_.clock, FONT_SIZE);
  c.draw_string(font, {s.x - 8.0f - clock_w, baseline}, line_.clock, FONT_SIZE, line_.tone,
                UI::outlined(4.0f));
  // The 24 is the left inset of 16 plus the right one of 8, and 10 keeps the name off the clock: a
  // clock 40 wide leaves 164.
  const std::string name = fit(font, line_.text, SIZE.x - 24.0f - clock_w - 10.0f);
  c.draw_string(font, {16.0f, baseline}, name, FONT_SIZE, UI::BONE, UI::outlined(4.0f));
}

}  // namespace zerav
