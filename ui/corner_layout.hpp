// The top-right plan of the game HUD, from the top-right anchor in design pixels: the minimap,
// the purse under it and the grid of quick buttons that fills leftward from the minimap.
#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace zerav::CornerLayout {

constexpr glm::vec2 MAP_POS{-186.0f, 16.0f};
constexpr glm::vec2 PURSE_POS{-196.0f, 192.0f};
constexpr glm::vec2 PURSE_SIZE{178.0f, 26.0f};
constexpr float QUICK_SIZE = 48.0f;
constexpr float ROW_GAP = 8.0f;
constexpr int ROW_COUNT = 4;

std::vector<glm::vec2> ring_slots(int count);

}  // namespace zerav::CornerLayout
