/*
 * Places the HUD's action buttons by walking leftward from the large attack button, then adds the
 * mobility buttons at fixed spots. The other measures are taken from the slots layout() returns,
 * so a changed constant moves them too. The looks form a separate table, joined to the slots by
 * action name.
 */
#include "ui/skill_fan.hpp"

#include "ui/ui_style.hpp"

#include <glm/common.hpp>

#include <algorithm>

namespace zerav::SkillFan {

std::vector<Slot> layout() {
  std::vector<Slot> slots;
  slots.push_back({"attack", ORIGIN, ATTACK_DIAMETER});
  // x is the right edge of the next row button, at first -86 - 58 - 14 = -158. ROW is walked
  // backwards, so the ultimate lands at -189 and the edge moves on to -228 for bolt.
  float x = ORIGIN.x - ATTACK_DIAMETER / 2.0f - 14.0f;
  for (auto it = ROW.rbegin(); it != ROW.rend(); ++it) {
    const float d = *it == "ultimate" ? ULTIMATE_DIAMETER : SKILL_DIAMETER;
    slots.push_back({std::string(*it), {x - d / 2.0f, ROW_Y}, d});
    x -= d + ROW_GAP;
  }
  for (const Mobility& m : MOBILITY)
    slots.push_back({std::string(m.action), m.centre, UTILITY_DIAMETER});
  return slots;
}

float top() {
  float t = 0.0f;
  for (const Slot& s : layout()) t = std::min(t, s.centre.y - s.diameter / 2.0f);
  return t;
}

float left() {
  float l = 0.0f;
  for (const Slot& s : layout()) l = std::min(l, s.centre.x - s.diameter / 2.0f);
  return l;
}

ui::Rect2 row_rect() {
  glm::vec2 lo{1e9f}, hi{-1e9f};
  for (const Slot& s : layout()) {
    if (std::find(ROW.begin(), ROW.end(), s.action) == ROW.end()) continue;
    lo = glm::min(lo, s.top_left());
    hi = glm::max(hi, s.top_left() + glm::vec2(s.diameter));
  }
  return {lo, hi - lo};
}

const std::array<Look, 10>& looks() {
  static const std::array<Look, 10> table = {{
      {"attack", "Golpe", "1", UI::VERMILION},
      {"skill", "Palma Chi", "2", UI::CRYSTAL},
      {"mine", "Extraer", "E", UI::CRYSTAL},
      {"fly", "Vuelo", "F", ui::rgb(0x4fc3ee)},
      {"whirl", "Torbellino", "3", UI::GOLD},
      {"bolt", "Rayo", "4", ui::rgb(0x4fc3ee)},
      {"jump", "Salto", "Espacio", UI::GOLD},
      {"dash", "Impulso", "Shift", UI::GOLD},
      {"mount", "Montura", "Z", UI::GOLD},
      {"ultimate", "0%", "5", UI::GOLD_LIGHT},
  }};
  return table;
}

// Null for an unknown action; otherwise a pointer into the static table, which stays valid.
const Look* look_of(std::string_view action) {
  for (const Look& l : looks()) {
    if (l.action == action) return &l;
  }
  return nullptr;
}

}  // namespace zerav::SkillFan
