/*
 * Draws a value bar in layers: dark frame, ghost, gradient fill, dividers, outline and then the
 * texts. A new value is clamped and reported to the trail, which keeps the ghost's state; the
 * frame callback then advances that state through step(). Both paths ask for a redraw only when
 * something moved, and drawing itself just reads the stored value and trail.
 */
#include "ui/stat_bar.hpp"

#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

const ui::Color GHOST = ui::rgb(0xffdba8, 0.8f);

}  // namespace

StatBar::StatBar(std::string name) : ui::Control(std::move(name)), color(UI::VERMILION) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

std::string StatBar::grouped(int64_t value) {
  // Unsigned so that the most negative number has an absolute value too.
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (value < 0) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in when the digits still to come are a multiple of three: 1234567 gets one at i =
    // 1 (6 left) and one at i = 4 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

void StatBar::set_value(double v) {
  // std::clamp would let a NaN through, so a non-finite value is dropped and the old one stays.
  if (!std::isfinite(v) || UI::approx(v, value_)) return;
  const double before = value_;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires, even if
  // the owner sets a negative max_value.
  value_ = std::clamp(v, 0.0, std::max(0.0, max_value));
  trail_ = Trail::changed(trail_, before, value_);
  redraw();
}

void StatBar::step(double delta) {
  const Trail::State next = Trail::step(trail_, value_, max_value, delta);
  if (UI::approx(next.x, trail_.x) && UI::approx(next.y, trail_.y)) return;
  trail_ = next;
  redraw();
}

void StatBar::redraw() {
  ++redraws_;
  queue_redraw();
}

// Corners run top left, top right, bottom right, bottom left. The bottom edge is shorter by the
// slant, so width 100 with slant 8 gives 92 below; it stops at 0 so that the sides never cross.
std::vector<glm::vec2> StatBar::slanted(const ui::Rect2& box, float width, float slant) {
  const glm::vec2 o = box.position;
  const float bottom = std::max(0.0f, width - slant);
  return {o, o + glm::vec2(width, 0.0f), o + glm::vec2(bottom, box.size.y),
          o + glm::vec2(0.0f, box.size.y)};
}

std::string StatBar::value_text(double value, double max_value) {
  const auto whole = [](double x) {
    // Converting a double outside the int64_t range is undefined, hence the clamp; non-finite
    // numbers read as 0.
    return std::isfinite(x) ? static_cast<int64_t>(std::clamp(x, -9.0e18, 9.0e18)) : 0;
  };
  // Rounding up keeps a sliver visible: 0.4 of 100 reads "1 / 100", not "0 / 100".
  return fmt::format("{} / {}", grouped(whole(std::ceil(value))), grouped(whole(max_value)));
}

void StatBar::draw(ui::Canvas& c) {
  const glm::vec2 sz = size();
  const ui::Rect2 box({0.0f, 0.0f}, sz);
  const ui::Rect2 inner = box.grown(-2.0f);
  const auto frame = slanted(box, sz.x, slant);
  c.draw_polygon(frame, ui::with_alpha(UI::NIGHT_LOW, 0.92f));

  if (max_value > 0.0) {
    const double trailing = trail_.x;
    if (trailing > 0.0) {
      // The ghost may stand above a max_value that was lowered later, so its share is capped at
      // the full width.
      const float w = inner.size.x * static_cast<float>(std::min(trailing, max_value) / max_value);
      if (w > slant + 1.0f) c.draw_polygon(slanted(inner, w, slant), GHOST);
    }
    const float w = inner.size.x * static_cast<float>(value_ / max_value);
    if (w > slant + 0.5f) {
      const auto fill = slanted(inner, w, slant);
      const ui::Color top = ui::lightened(color, 0.25f), low = ui::darkened(color, 0.45f);
      // Same order as the corners from slanted(): two light ones on top, two dark ones below,
      // which gives a vertical gradient.
      const ui::Color colours[4] = {top, top, low, low};
      c.draw_colored_polygon(fill, colours);
      c.draw_line(inner.position + glm::vec2(0.0f, 1.0f), inner.position + glm::vec2(w, 1.0f),
                  ui::Color(1.0f, 1.0f, 1.0f, 0.3f), 1.0f);
    }
  }
  if (ticks > 1) {
    // Only inner dividers are drawn: ticks = 4 gives lines at 1/4, 1/2 and 3/4.
    for (int i = 1; i < ticks; ++i) {
      const float x = inner.position.x + inner.size.x * float(i) / float(ticks);
      c.draw_line({x, inner.position.y}, {x, inner.end().y}, ui::with_alpha(UI::INK, 0.75f), 1.0f);
    }
  }
  c.draw_polyline(frame, slant > 0.0f ? UI::GOLD : UI::GOLD_DIM, 1.2f, true, true);

  // Turning the value text off also hides the tag and the percentage.
  if (!show_value) return;
  const auto& font = *UI::sans();
  const float baseline = sz.y / 2.0f + 4.0f;
  c.draw_string(font, {0.0f, baseline}, value_text(value_, max_value), 12.0f, UI::BONE,
                UI::outlined(4.0f, ui::HAlign::CENTER, sz.x));
  if (!tag.empty()) {
    c.draw_string(font, {7.0f, baseline}, tag, 11.0f, ui::lightened(color, 0.6f),
                  UI::outlined(4.0f));
  }
  if (show_percent && max_value > 0.0) {
    ui::TextStyle right;
    right.align = ui::HAlign::RIGHT;
    right.width = sz.x - 6.0f;
    c.draw_string(font, {0.0f, baseline}, fmt::format("{:.1f}%", 100.0 * value_ / max_value), 11.0f,
                  ui::with_alpha(UI::BONE, 0.85f), right);
  }
}

}  // namespace zerav
