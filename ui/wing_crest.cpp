/*
 * Draws a fixed emblem around CENTER from constants alone. The feathers and the gem are gathered
 * as coloured triangles and sent in one draw call, then gold strokes go on top. feather() supplies
 * the corners for both the fill and the outline, so the two stay aligned.
 */
#include "ui/wing_crest.hpp"

#include "ui/ui_style.hpp"

#include <glm/common.hpp>

namespace zerav {

namespace {

const ui::Color TONE = ui::rgb(0x4fc3ee);

}  // namespace

WingCrest::WingCrest() : ui::Control("Emblema") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

// Covers x -128 to 128 and y -122 to -88. The top feather's bend reaches about -121.8 and the
// gem's lower point -88, so changing either shape means changing this too.
ui::Rect2 WingCrest::bounds() {
  return {CENTER + glm::vec2(-128.0f, -22.0f), {256.0f, 34.0f}};
}

// A higher k is lower, shorter and thinner; side only mirrors x. On the right, k = 0 runs from
// (10, -102) to (86, -118) with w = 6, and k = 2 from (10, -94) to (46, -100) with w = 4.
std::array<glm::vec2, 5> WingCrest::feather(float side, int k) {
  const float fk = float(k);
  const glm::vec2 root = CENTER + glm::vec2(10.0f * side, -2.0f + 4.0f * fk);
  const glm::vec2 tip = CENTER + glm::vec2((SPAN - 20.0f * fk) * side, -18.0f + 9.0f * fk);
  // Just past the middle and raised above the straight line from root to tip, which arches the
  // feather.
  const glm::vec2 bend = glm::mix(root, tip, 0.55f) + glm::vec2(0.0f, -5.0f + 1.5f * fk);
  const float w = 6.0f - fk;
  return {root - glm::vec2(0, w / 2.0f), bend - glm::vec2(0, w), tip, bend + glm::vec2(0, 0.4f * w),
          root + glm::vec2(0, w / 2.0f)};
}

void WingCrest::draw(ui::Canvas& c) {
  UI::Triangles t;
  // In the order of feather()'s points; the tip has zero alpha, so each feather fades out toward
  // it.
  const std::array<ui::Color, 5> col = {ui::with_alpha(ui::lightened(TONE, 0.35f), 0.95f),
                                        ui::with_alpha(TONE, 0.85f), ui::with_alpha(TONE, 0.0f),
                                        ui::with_alpha(ui::darkened(TONE, 0.3f), 0.8f),
                                        ui::with_alpha(ui::darkened(TONE, 0.3f), 0.9f)};
  for (float side : {-1.0f, 1.0f}) {
    for (int k = 0; k < FEATHERS; ++k) {
      const auto p = feather(side, k);
      // Two triangles fill the root end (points 0, 1, 3, 4) and the third fills the tip.
      t.triangle(p[0], p[1], p[4], col[0], col[1], col[4]);
      t.triangle(p[1], p[3], p[4], col[1], col[3], col[4]);
      t.triangle(p[1], p[2], p[3], col[1], col[2], col[3]);
    }
  }
  // The larger gold diamond comes first so that the small blue one lies over it.
  for (const auto& [w, h, tone] : {std::tuple{9.0f, 12.0f, UI::GOLD_LIGHT},
                                   std::tuple{3.5f, 5.0f, ui::lightened(TONE, 0.4f)}}) {
    const ui::Color side = ui::darkened(tone, 0.15f);
    t.quad({CENTER + glm::vec2(0, -h), CENTER + glm::vec2(w, 0), CENTER + glm::vec2(0, h),
            CENTER + glm::vec2(-w, 0)},
           {tone, side, ui::darkened(tone, 0.35f), side});
  }
  t.draw(c);
  const ui::Color gold = ui::with_alpha(UI::GOLD, 0.85f);
  for (float side : {-1.0f, 1.0f}) {
    const auto p = feather(side, 0);
    const glm::vec2 upper[3] = {p[0], p[1], p[2]};
    c.draw_polyline(upper, gold, 1.2f, true);
  }
  const float y = CENTER.y + 10.0f;
  // The lines at y -90 leave a gap from -12 to 12 for the gem's lower point, which reaches down to
  // -88.
  c.draw_line({-128.0f, y}, {-12.0f, y}, gold, 1.2f, true);
  c.draw_line({12.0f, y}, {128.0f, y}, gold, 1.2f, true);
}

}  // namespace zerav
