#include "ui/party_frame.hpp"

#include "shared/classes.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav::PartyFrame {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

void weapon_glyph(ui::Canvas& c, glm::vec2 o, float r, std::string_view weapon,
                  const ui::Color& col) {
  const float s = 0.6f * r;
  const float w = std::max(2.0f, 0.16f * r);
  const auto p = [&](float x, float y) { return o + glm::vec2(x, y) * s; };
  if (weapon == "sword" || weapon == "spear") {
    c.draw_line(p(-1, 1), p(1, -1), col, w, true);
    if (weapon == "spear") {
      const glm::vec2 head[3] = {p(1, -1), p(0.3f, -0.9f), p(0.9f, -0.3f)};
      c.draw_polygon(head, col, true);
    }
  } else if (weapon == "dagger") {
    c.draw_line(p(-0.6f, 0.6f), p(0.6f, -0.6f), col, w, true);
  } else if (weapon == "bow") {
    c.draw_arc(p(-0.4f, 0), s, -PI / 2.6f, PI / 2.6f, 10, col, w, true);
    c.draw_line(p(0.15f, -0.8f), p(0.15f, 0.8f), col, w / 2.0f, true);
  } else if (weapon == "orb") {
    c.draw_circle(o, 0.6f * s, col);
  } else if (weapon == "staff") {
    c.draw_line(p(0, -1.1f), p(0, 1.1f), col, w, true);
  } else if (weapon == "fan") {
    c.draw_arc(p(0, 0.6f), 1.2f * s, 1.2f * PI, 1.8f * PI, 10, col, 1.5f * w, true);
  } else {
    c.draw_circle(o, 0.35f * s, col);
  }
}

}  // namespace

ui::Color class_tone(std::string_view hero) {
  if (!Classes::has(hero)) return UI::MUTED;
  return UI::hex_color(Classes::stats(hero).trim);
}

std::shared_ptr<render::Texture> portrait(std::string_view hero, float radius) {
  if (!Classes::has(hero)) return nullptr;
  const int size = radius <= 32.0f ? int(PORTRAIT_SMALL) : int(PORTRAIT_LARGE);
  return UI::art(fmt::format("portraits/{}_{}", hero, size));
}

void emblem(ui::Canvas& c, glm::vec2 centre, float r, std::string_view hero, bool down) {
  const bool known = Classes::has(hero);
  if (r <= 32.0f && known && UI::art(fmt::format("emblems/{}_64", hero))) {
    c.draw_circle(centre, r, ui::with_alpha(UI::NIGHT_LOW, 0.95f));
    const ui::Color tint = down ? ui::Color(0.5f, 0.5f, 0.52f, 1.0f) : ui::Color(1.0f);
    UI::glyph(c, fmt::format("emblems/{}", hero), centre, 1.5f * r, tint);
  } else if (auto tex = portrait(hero, r)) {
    UI::disc(c, tex, centre, r, down ? ui::Color(0.45f, 0.45f, 0.48f, 1.0f) : ui::Color(1.0f));
  } else {
    c.draw_circle(centre, r, down ? ui::rgb(0x333338) : ui::darkened(class_tone(hero), 0.35f));
    weapon_glyph(c, centre, r, known ? Classes::stats(hero).weapon : std::string_view{},
                 down ? UI::MUTED : UI::BONE);
  }
  c.draw_arc(centre, r, 0.0f, 2.0f * PI, 32, UI::GOLD, std::max(1.4f, 0.08f * r), true);
}

std::string name_line(std::string_view name, int64_t level) {
  if (level > 0) return fmt::format("{} [NV. {}]", name, level);
  return std::string(name);
}

ui::Color health_tone(double fraction) {
  if (fraction > 0.5) return UI::JADE;
  if (fraction > 0.25) return ui::rgb(0xe0a93b);
  return UI::VERMILION;
}

}  // namespace zerav::PartyFrame
