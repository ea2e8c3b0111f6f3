// The bottom-left plan of the game HUD, from the bottom-left anchor in design pixels: the
// column of camera and chat buttons and the bottom row (potions, graphics, return scroll, AUTO),
// which starts further left on a narrow layer.
#pragma once

#include "engine/ui/canvas.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav::BottomLayout {

constexpr float COLUMN_X = 14.0f;
constexpr std::array<std::string_view, 3> COLUMN = {"camera", "chat", "chat_clan"};
constexpr float COLUMN_TOP = -250.0f;
constexpr float COLUMN_STEP = 60.0f;
constexpr glm::vec2 CHAT_POS{72.0f, -260.0f};
constexpr float ROW_X = 330.0f;
constexpr float ROW_X_NARROW = 160.0f;
constexpr float NARROW_BELOW = 1240.0f;
constexpr float ROW_CENTER_Y = -50.0f;
constexpr float ROW_GAP = 10.0f;
constexpr float POTION = 60.0f;
constexpr float SCROLL = 48.0f;
constexpr float SETTINGS = 48.0f;
constexpr glm::vec2 AUTO{48.0f, 48.0f};

struct Item {
  std::string_view id;
  ui::Rect2 rect;
};
std::vector<std::pair<std::string_view, glm::vec2>> column();
std::vector<Item> row(float width = 1280.0f);

}  // namespace zerav::BottomLayout
