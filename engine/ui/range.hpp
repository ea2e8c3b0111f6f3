// Value ranges: a horizontal slider (track clicks, dragging, keys, drag ended) and a progress
// bar.
#pragma once

#include "engine/ui/control.hpp"

namespace zerav::ui {

class Range : public Control {
 public:
  explicit Range(std::string name = "Range");
  void set_range(double min, double max);
  void set_step(double step);
  // Clamped to the range and snapped to the step; emits value_changed when it changes.
  void set_value(double v);
  void set_value_no_signal(double v);
  double value() const { return value_; }
  double min_value() const { return min_; }
  double max_value() const { return max_; }
  double step() const { return step_; }
  // The value as a share of the range, 0..1.
  double ratio() const;
  void set_ratio(double r) { set_value(min_ + r * (max_ - min_)); }
  Signal<double> value_changed;

 private:
  double snap(double v) const;
  double min_ = 0.0, max_ = 100.0, step_ = 1.0, value_ = 0.0;
};

class HSlider : public Range {
 public:
  explicit HSlider(std::string name = "HSlider");
  std::string_view theme_type() const override { return "HSlider"; }
  // True when the value moved during the drag.
  Signal<bool> drag_ended;
  bool dragging() const { return dragging_; }
  glm::vec2 get_minimum_size() const override { return {48.0f, 24.0f}; }
  static constexpr float GRABBER_RADIUS = 9.0f;

 protected:
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;
  void on_hover_changed(bool) override { queue_redraw(); }

 private:
  void drag_to(float x);
  bool dragging_ = false;
  double drag_start_value_ = 0.0;
};

class ProgressBar : public Range {
 public:
  explicit ProgressBar(std::string name = "ProgressBar");
  std::string_view theme_type() const override { return "ProgressBar"; }
  void set_show_percentage(bool on);
  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  bool percent_ = false;
};

}  // namespace zerav::ui
