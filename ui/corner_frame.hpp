// The corner frame: a layer that lays the corner ornament art over the four corners of its
// parent panel, mirrored at the right and bottom corners. Without the art it draws nothing.
#pragma once

#include "engine/ui/control.hpp"

#include <array>

namespace zerav {

class CornerFrame : public ui::Control {
 public:
  static constexpr float CORNER = 40.0f;
  static constexpr std::string_view ART = "frames/panel_corner";

  CornerFrame();

  void set_corner(float side);
  float corner() const { return corner_; }
  // Top-left, top-right, bottom-left, bottom-right squares; negative sizes mirror the art.
  static std::array<ui::Rect2, 4> corner_rects(glm::vec2 area, float side);

 protected:
  void draw(ui::Canvas& c) override;
  void on_resized() override { queue_redraw(); }

 private:
  float corner_ = CORNER;
};

}  // namespace zerav
