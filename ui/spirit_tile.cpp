/*
 * Paints one tile from its public fields at each redraw, in layers from back to front. The name
 * decides the path: without one the tile is an empty slot, with a padlock when locked, and drawing
 * ends there; with one it gets rings, face, frame and then the labels on top.
 */
#include "ui/spirit_tile.hpp"

#include "engine/core/unicode.hpp"
#include "shared/spirits.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numbers>

namespace zerav {

SpiritTile::SpiritTile() : ui::BaseButton("Espiritu") {
  set_focus_mode(ui::FocusMode::NONE);
  set_custom_minimum_size({SIDE, SIDE});
}

ui::Color SpiritTile::rarity_color(int value) {
  return UI::hex_color(Spirits::RARITY_COLORS[size_t(std::clamp(value, 0, 3))]);
}

void SpiritTile::draw(ui::Canvas& c) {
  // Follows `side`, which the creator may change after the constructor has applied the default.
  set_custom_minimum_size({side, side});
  // A 76 px tile draws in a 72 px square; the 2 px margin leaves room for the outer frame of a
  // chosen tile.
  const ui::Rect2 r(glm::vec2(2.0f), size() - glm::vec2(4.0f));
  const glm::vec2 centre = r.position + r.size * 0.5f;
  const float w = r.size.x;
  if (spirit_name.empty()) {
    c.draw_rect(r, ui::rgb(0x121019));
    c.draw_rect(r, ui::with_alpha(UI::GOLD_DIM, 0.35f), false, 1.5f);
    if (locked) {
      const ui::Color lock = ui::with_alpha(UI::MUTED, 0.7f);
      const glm::vec2 body_at = centre + glm::vec2(-10.0f, -9.0f);
      // With y pointing down, the angles from pi to 2 pi trace the upper half circle: the shackle,
      // centred on the top edge of the 20 px wide body.
      c.draw_arc(body_at + glm::vec2(10.0f, 0.0f), 7.0f, std::numbers::pi_v<float>,
                 2.0f * std::numbers::pi_v<float>, 12, lock, 2.5f, true);
      c.draw_rect(ui::Rect2(body_at, {20.0f, 15.0f}), lock);
      c.draw_string(*UI::sans(), {r.position.x, r.end().y - 5.0f}, lock_text, 12.0f, UI::MUTED,
                    {ui::HAlign::CENTER, w});
    }
    return;
  }
  const ui::Color tone = rarity_color(rarity);
  c.draw_rect(r, ui::rgb(0x15121d));
  // Radii of 0.42, 0.32 and 0.22 of the width with alphas 0.10, 0.17 and 0.24; they overlap, so
  // the glow thickens towards the centre.
  for (int i = 0; i < 3; ++i) {
    c.draw_circle(centre, w * (0.42f - 0.1f * float(i)),
                  ui::with_alpha(tone, 0.1f + 0.07f * float(i)));
  }
  const ui::Rect2 face(r.position + glm::vec2(4.0f), r.size - glm::vec2(8.0f));
  if (portrait) {
    c.draw_texture_rect(portrait, face,
                        missing ? ui::Color(0.4f, 0.4f, 0.45f, 1.0f) : ui::Color(1.0f));
  } else {
    // Split by code point, not byte, so an accented first letter stays whole.
    const std::u32string cps = text::to_code_points(spirit_name);
    std::string initial;
    if (!cps.empty()) initial = text::from_code_points(std::u32string(1, cps[0]));
    const float size_px = w * 0.46f;
    ui::TextStyle st{ui::HAlign::CENTER, w, 5.0f, UI::INK};
    c.draw_string(*UI::serif(), {r.position.x, centre.y + size_px * 0.36f}, initial, size_px,
                  ui::lightened(tone, 0.35f), st);
  }
  c.draw_rect(r, missing ? ui::with_alpha(tone, 0.5f) : tone, false, chosen ? 3.0f : 2.0f);
  if (chosen) {
    c.draw_rect(ui::Rect2(r.position - glm::vec2(2.0f), r.size + glm::vec2(4.0f)), UI::BONE, false,
                1.0f);
  }
  if (level > 0) {
    c.draw_string(*UI::sans(), {r.position.x, r.end().y - 5.0f}, fmt::format("Nv. {}", level),
                  12.0f, UI::BONE, UI::outlined(4.0f, ui::HAlign::RIGHT, w - 4.0f));
  }
  // Shares its baseline with the level label, so a missing spirit should keep level 0, as the
  // spirits screen does.
  if (missing && !shards_text.empty()) {
    c.draw_string(*UI::sans(), {r.position.x, r.end().y - 5.0f}, shards_text, 12.0f, MINT,
                  UI::outlined(4.0f, ui::HAlign::CENTER, w));
  }
  if (copies > 1) {
    c.draw_string(*UI::sans(), {r.position.x, r.position.y + 15.0f}, fmt::format("x{}", copies),
                  13.0f, UI::GOLD_LIGHT, UI::outlined(4.0f, ui::HAlign::RIGHT, w - 4.0f));
  }
  if (deployed) {
    const ui::Rect2 ribbon(r.position, {std::min(70.0f, w), 15.0f});
    c.draw_rect(ribbon, ui::with_alpha(DEPLOYED, 0.9f));
    c.draw_string(*UI::sans(), {ribbon.position.x + 3.0f, ribbon.position.y + 11.5f}, "Desplegado",
                  11.0f, UI::INK);
  }
}

}  // namespace zerav
