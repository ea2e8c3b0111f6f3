/*
 * Lays out quick buttons four to a row, right to left, then downward.
 */
#include "ui/corner_layout.hpp"

namespace zerav::CornerLayout {

std::vector<glm::vec2> ring_slots(int count) {
  std::vector<glm::vec2> out;
  for (int i = 0; i < count; ++i) {
    const int column = i % ROW_COUNT, line = i / ROW_COUNT;
    // Column 0 gives -242, so its button ends at -194, one gap from the map.
    const float x = MAP_POS.x - ROW_GAP - (QUICK_SIZE + ROW_GAP) * float(column + 1) + ROW_GAP;
    out.emplace_back(x, 14.0f + (QUICK_SIZE + ROW_GAP) * float(line));
  }
  return out;
}

}  // namespace zerav::CornerLayout
