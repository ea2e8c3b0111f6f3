/*
 * Computes four mirrored corner squares and draws the same ornament in each.
 */
#include "ui/corner_frame.hpp"

#include "ui/ui_style.hpp"

#include <algorithm>

namespace zerav {

CornerFrame::CornerFrame() : ui::Control("MarcoEsquinas") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_anchors_preset(ui::Preset::FULL_RECT);
}

void CornerFrame::set_corner(float side) {
  corner_ = side;
  queue_redraw();
}

std::array<ui::Rect2, 4> CornerFrame::corner_rects(glm::vec2 area, float side) {
  // Capped at half the shorter side so corners never overlap: a 60 by 100 area with side 40 gets
  // 30. Right and bottom squares start at the far edge and extend back by negative sizes.
  const float s = std::min(side, 0.5f * std::min(area.x, area.y));
  return {ui::Rect2({0.0f, 0.0f}, {s, s}), ui::Rect2({area.x, 0.0f}, {-s, s}),
          ui::Rect2({0.0f, area.y}, {s, -s}), ui::Rect2({area.x, area.y}, {-s, -s})};
}

void CornerFrame::draw(ui::Canvas& c) {
  const auto art = UI::art(ART);
  if (!art) return;
  for (const ui::Rect2& r : corner_rects(size(), corner_)) c.draw_texture_rect(art, r);
}

}  // namespace zerav
