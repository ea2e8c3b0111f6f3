// The game HUD's layout rules in design pixels of a 1280 x 720 layout: where the widgets without
// a plan of their own stand, the scale fit that keeps the game layer at no less than 85 % of its
// design size on short windows, and the left-column fit of the party frame and the tracker.
#pragma once

#include <glm/vec2.hpp>

namespace zerav::HudLayout {

constexpr float TRACKER_TOP = 226.0f;
constexpr float LEFT_GAP = 8.0f;
constexpr glm::vec2 QUEST_POS{-334.0f, 224.0f};
constexpr glm::vec2 BOSS_TIMER_POS{-256.0f, 282.0f};
constexpr glm::vec2 FEED_POS{-446.0f, 318.0f};
constexpr glm::vec2 GAINS_POS{424.0f, -232.0f};
constexpr float SIEGE_TOP = 46.0f;
constexpr float TARGET_TOP = 92.0f;
constexpr float TARGET_TOP_SIEGE = 130.0f;
constexpr float BANNER_TOP = 152.0f;
constexpr float XP_HEIGHT = 7.0f;
constexpr float SKILLBAR_EDGE = 56.0f;
constexpr float MIN_UI_SCALE = 0.85f;
constexpr float TRACKER_FOLDED = 48.0f;

// The game layer's scale on a window of this height.
float ui_factor(float window_height);

// The left column: where the party frame stands above the chat's slot, and what that leaves
// of the daily tracker.
struct LeftColumn {
  float party_top = 0.0f;
  bool squeezed = false;  // the tracker folds to one line
  bool crowded = false;   // the tracker hides
};
LeftColumn left_column(bool party_shown, float layer_height, float party_height,
                       float tracker_height);

}  // namespace zerav::HudLayout
