/*
 * Works out two fits from plain numbers and keeps no state: a scale that makes up for short
 * windows, and the party frame's place with the flags that make the tracker yield.
 */
#include "ui/hud_layout.hpp"

#include "ui/bottom_layout.hpp"

#include <algorithm>

namespace zerav::HudLayout {

float ui_factor(float window_height) {
  const float natural = window_height / 720.0f;
  if (natural >= 1.0f || natural <= 0.0f) return 1.0f;
  // A window 540 high has a natural scale of 0.75, so the factor is 0.85 / 0.75, about 1.13, and
  // the layer ends at 0.85.
  return std::max(natural, MIN_UI_SCALE) / natural;
}

LeftColumn left_column(bool party_shown, float layer_height, float party_height,
                       float tracker_height) {
  LeftColumn out;
  const float chat_top = layer_height + BottomLayout::CHAT_POS.y;
  out.party_top = chat_top - LEFT_GAP - party_height;
  if (!party_shown) return out;
  out.squeezed = out.party_top < TRACKER_TOP + tracker_height + LEFT_GAP;
  // The folded limit is 226 + 48 + 8 = 282, so a party frame whose top is at 280 sets this flag.
  out.crowded = out.party_top < TRACKER_TOP + TRACKER_FOLDED + LEFT_GAP;
  return out;
}

}  // namespace zerav::HudLayout
