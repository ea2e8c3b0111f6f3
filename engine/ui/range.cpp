/*
 * Keeps a number within limits and on a step grid, and builds a slider and a progress bar on it.
 * New values go through snap before they are stored; set_value then redraws and emits only on a
 * change. The slider turns mouse positions into ratios and keys into steps, both of which end in
 * set_value, while the bar only draws ratio().
 */
#include "engine/ui/range.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav::ui {

// ---- Range ---------------------------------------------------------------------------------

Range::Range(std::string name) : Control(std::move(name)) {}

void Range::set_range(double min, double max) {
  min_ = min;
  // max_ never falls below min_, which std::clamp in snap needs; a lower max gives an empty range
  // at min. Setting the value again can move it and emit value_changed.
  max_ = std::max(max, min);
  set_value(value_);
  queue_redraw();
}

void Range::set_step(double step) {
  step_ = std::max(step, 0.0);
  set_value(value_);
}

// Steps count from min_, and the clamp comes last, so the maximum can be reached off the grid.
// With min 1, max 10 and step 4, 8 becomes 9, 10 also becomes 9, and 12 becomes 13 and then 10.
// NaN and infinities fall back to min_.
double Range::snap(double v) const {
  if (!std::isfinite(v)) v = min_;
  if (step_ > 0.0) v = min_ + std::round((v - min_) / step_) * step_;
  return std::clamp(v, min_, max_);
}

void Range::set_value(double v) {
  v = snap(v);
  // An unchanged value stops here, so two controls that set each other from value_changed do not
  // loop once they agree.
  if (v == value_) return;
  value_ = v;
  queue_redraw();
  value_changed.emit(value_);
}

void Range::set_value_no_signal(double v) {
  value_ = snap(v);
  queue_redraw();
}

double Range::ratio() const {
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
}

// ---- HSlider -------------------------------------------------------------------------------

HSlider::HSlider(std::string name) : Range(std::move(name)) {
  set_focus_mode(FocusMode::ALL);
}

void HSlider::drag_to(float x) {
  const float r = GRABBER_RADIUS;
  // The grabber's centre travels between r and width - r. At a width of 218 and r = 9 the span is
  // 200, so x = 109 gives 0.5.
  const float span = std::max(size().x - 2.0f * r, 1.0f);
  set_ratio(std::clamp((x - r) / span, 0.0f, 1.0f));
}

void HSlider::draw(Canvas& canvas) {
  const float r = GRABBER_RADIUS;
  const float cy = std::floor(size().y * 0.5f);
  const float h = 6.0f;
  const Rect2 track(r, cy - h * 0.5f, std::max(size().x - 2.0f * r, 0.0f), h);
  if (auto s = theme_stylebox("slider")) s->draw(canvas, track);
  const float x = r + static_cast<float>(ratio()) * track.size.x;
  if (auto a = theme_stylebox("grabber_area"); a && x > r + 0.5f)
    a->draw(canvas, Rect2(track.position, {x - r, h}));
  const Color g = theme_color("grabber_color");
  const bool lit = is_hovered() || dragging_ || has_focus();
  canvas.draw_circle({x, cy + 1.5f}, r, Color(0, 0, 0, 0.35f));
  canvas.draw_circle({x, cy}, r, lit ? lightened(g, 0.2f) : g);
  canvas.draw_circle({x, cy}, r - 3.5f, rgb(0x3a2a1c));
}

void HSlider::gui_input(input::InputEvent& e) {
  using input::EventType;
  switch (e.type) {
    case EventType::MOUSE_BUTTON:
      if (e.button != input::MOUSE_LEFT) return;
      if (e.pressed) {
        // A click on the track moves the grabber there and starts a drag.
        dragging_ = true;
        drag_start_value_ = value();
        drag_to(e.position.x);
      } else if (dragging_) {
        dragging_ = false;
        queue_redraw();
        // Compares the two ends of the drag, so moving away and back reports false.
        drag_ended.emit(value() != drag_start_value_);
      }
      accept(e);
      break;
    case EventType::MOUSE_MOTION:
      if (dragging_) {
        drag_to(e.position.x);
        accept(e);
      }
      break;
    case EventType::MOUSE_WHEEL:
      if (e.wheel.y != 0.0f && has_focus()) {
        set_value(value() + (e.wheel.y > 0 ? 1 : -1) * std::max(step(), 1e-9));
        accept(e);
      }
      break;
    case EventType::KEY:
      if (!e.pressed || !has_focus()) return;
      if (e.scancode == SDL_SCANCODE_LEFT || e.scancode == SDL_SCANCODE_RIGHT) {
        // Without a step a key press moves a hundredth of the range: 0.01 for 0 to 1.
        const double s = step() > 0.0 ? step() : (max_value() - min_value()) / 100.0;
        set_value(value() + (e.scancode == SDL_SCANCODE_RIGHT ? s : -s));
        accept(e);
      }
      break;
    default:
      break;
  }
}

// ---- ProgressBar ---------------------------------------------------------------------------

ProgressBar::ProgressBar(std::string name) : Range(std::move(name)) {
  set_mouse_filter(MouseFilter::IGNORE);
  // The default step of 1 would let a 0 to 1 range show only empty or full.
  set_step(0.0);
}

void ProgressBar::set_show_percentage(bool on) {
  percent_ = on;
  queue_redraw();
}

glm::vec2 ProgressBar::get_minimum_size() const {
  return {16.0f, percent_ ? theme_font()->line_height(theme_font_size()) : 8.0f};
}

void ProgressBar::draw(Canvas& canvas) {
  const Rect2 r({0, 0}, size());
  if (auto bg = theme_stylebox("background")) bg->draw(canvas, r);
  const float w = std::round(static_cast<float>(ratio()) * r.size.x);
  if (w > 0.0f) {
    if (auto fill = theme_stylebox("fill")) fill->draw(canvas, Rect2(0, 0, w, r.size.y));
  }
  if (percent_) {
    const auto font = theme_font();
    const float px = theme_font_size() * 0.8f;
    TextStyle s;
    s.align = HAlign::CENTER;
    s.width = r.size.x;
    s.outline_size = 2.0f;
    s.outline_color = rgb(0x0a0d16);
    canvas.draw_string(*font, {0.0f, std::floor(r.size.y * 0.5f + px * 0.36f)},
                       fmt::format("{}%", static_cast<int>(std::round(ratio() * 100.0))), px,
                       theme_color("font_color"), s);
  }
}

}  // namespace zerav::ui
