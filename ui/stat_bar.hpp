// The horizontal value bar of the interface: a dark frame whose right end may lean, a gradient
// fill, a pale damage ghost that holds where the value stood before a drop and then slides down
// to it, divider ticks and the value text with a tag and a percentage. It draws everything
// itself, takes no pointer input and redraws only when its value or its ghost moves. Its number
// formatter `grouped` is the one every widget uses for large whole numbers.
#pragma once

#include "engine/ui/control.hpp"
#include "shared/damage_trail.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zerav {

class StatBar : public ui::Control {
 public:
  explicit StatBar(std::string name = "BarraValor");

  // The digits with "." between groups of three from the right, "-" in front of a negative:
  // 1234567 -> "1.234.567".
  static std::string grouped(int64_t value);

  // Look, set by the owner before the first value; a change shows at the next redraw.
  ui::Color color;
  double max_value = 100.0;
  bool show_value = true;
  bool show_percent = false;
  std::string tag;
  float slant = 0.0f;
  int ticks = 0;

  // Stores the value clamped to 0..max_value; a drop starts the ghost. The same value again
  // changes nothing.
  void set_value(double v);
  double value() const { return value_; }
  const Trail::State& trail() const { return trail_; }

  // The four corners of the slanted shape of width `width` inside `box`.
  static std::vector<glm::vec2> slanted(const ui::Rect2& box, float width, float slant);
  // The value text: the value rounded up over the full value cut to a whole number.
  static std::string value_text(double value, double max_value);
  // How many times the bar asked to be drawn again (tests).
  int redraws() const { return redraws_; }
  // Advances the ghost by `delta` seconds (the frame callback does this every frame).
  void step(double delta);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void process(double delta) override { step(delta); }
  void redraw();

  double value_ = 0.0;
  Trail::State trail_{0.0f};
  int redraws_ = 0;
};

}  // namespace zerav
