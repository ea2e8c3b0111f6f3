/*
 * Computes where the bottom-left buttons stand, as plain data with no state kept between calls.
 * Negative y lies above the bottom anchor, so the column's -250, -190 and -130 run downward.
 */
#include "ui/bottom_layout.hpp"

namespace zerav::BottomLayout {

std::vector<std::pair<std::string_view, glm::vec2>> column() {
  std::vector<std::pair<std::string_view, glm::vec2>> out;
  for (size_t i = 0; i < COLUMN.size(); ++i) {
    out.emplace_back(COLUMN[i], glm::vec2(COLUMN_X, COLUMN_TOP + COLUMN_STEP * float(i)));
  }
  return out;
}

std::vector<Item> row(float width) {
  const std::pair<std::string_view, glm::vec2> items[] = {{"potion_hp", {POTION, POTION}},
                                                          {"potion_chi", {POTION, POTION}},
                                                          {"settings", {SETTINGS, SETTINGS}},
                                                          {"scroll_return", {SCROLL, SCROLL}},
                                                          {"auto_attack", AUTO},
                                                          {"auto_gather", AUTO}};
  std::vector<Item> out;
  float x = width >= NARROW_BELOW ? ROW_X : ROW_X_NARROW;
  // x is the left edge and moves by the item's width plus the gap: 330, 400, 470, 528 and so on.
  // Centring on ROW_CENTER_Y puts the potions' top at -80 and that of the 48-high items at -74.
  for (const auto& [id, size] : items) {
    out.push_back({id, ui::Rect2({x, ROW_CENTER_Y - size.y / 2.0f}, size)});
    x += size.x + ROW_GAP;
  }
  return out;
}

}  // namespace zerav::BottomLayout
