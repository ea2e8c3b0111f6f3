// The fixed geometry of the game HUD's action area: the ten action buttons at the bottom right
// (one large attack button, a row of six to its left and three mobility buttons above), with the
// look and wiring of each slot. Offsets are from the bottom-right corner of the game layer.
#pragma once

#include "engine/ui/canvas.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::SkillFan {

constexpr glm::vec2 ORIGIN{-86.0f, -90.0f};
constexpr float ATTACK_DIAMETER = 116.0f;
constexpr float SKILL_DIAMETER = 56.0f;
constexpr float ULTIMATE_DIAMETER = 62.0f;
constexpr float UTILITY_DIAMETER = 54.0f;
constexpr float ROW_Y = -50.0f;
constexpr float ROW_GAP = 8.0f;
constexpr std::array<std::string_view, 6> ROW = {"fly",   "mine", "skill",
                                                 "whirl", "bolt", "ultimate"};
struct Mobility {
  std::string_view action;
  glm::vec2 centre;
};
constexpr std::array<Mobility, 3> MOBILITY = {
    {{"mount", {-212.0f, -190.0f}}, {"dash", {-136.0f, -200.0f}}, {"jump", {-60.0f, -206.0f}}}};

struct Slot {
  std::string action;
  glm::vec2 centre;
  float diameter;
  glm::vec2 top_left() const { return centre - glm::vec2(diameter * 0.5f); }
};

// The ten slots in the order attack, ultimate, bolt, whirl, skill, mine, fly, mount, dash, jump.
std::vector<Slot> layout();
float top();
float left();
// The box around the six row buttons.
ui::Rect2 row_rect();

// How each slot's button looks as the HUD makes it.
struct Look {
  std::string_view action, caption, key_hint;
  ui::Color tint;
};
// The ten looks in the order of the slot table: attack, skill, mine, fly, whirl, bolt, jump,
// dash, mount, ultimate.
const std::array<Look, 10>& looks();
const Look* look_of(std::string_view action);

}  // namespace zerav::SkillFan
