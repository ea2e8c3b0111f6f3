/*
 * Paints one gear cell as layers, back to front: a frame, a picture, then the text marks for a
 * filled cell. The picture step tries hero art first, then the slot's icon, then line drawing in
 * code, and stops at the first that exists. Textures come through two run-long caches shared by
 * all cells, so a repaint does not go back to disk. The geometry is derived from the stored side
 * length and not from the control's laid-out size, so a new size has to go through the setter.
 */
#include "ui/item_slot.hpp"

#include "engine/core/files.hpp"
#include "shared/grade_db.hpp"
#include "shared/items.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

using TextureCache = std::map<std::string, std::shared_ptr<render::Texture>, std::less<>>;

// Gear art and slot icons: one load per path for the whole run, misses remembered too.
std::shared_ptr<render::Texture> cached(TextureCache& cache, const std::string& path) {
  // A stored null is a hit as well: a path that was missing on its first lookup stays missing for
  // the run, even if the file appears later. The maps have no lock, so lookups must stay on one
  // thread.
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<render::Texture> tex;
  if (files::resource_exists(path)) tex = render::Texture::load(path);
  cache.emplace(path, tex);
  return tex;
}

// Turns glyph units into cell pixels, with y growing downwards. For o = (33, 33) and s = 17.16,
// the unit point (-1, 1) lands on (15.84, 50.16).
glm::vec2 at(glm::vec2 o, float s, float x, float y) {
  return o + glm::vec2(x, y) * s;
}

// Only the points are scaled by s; the width stays in pixels, so a larger cell gets a larger
// outline but not a thicker one.
void closed(ui::Canvas& c, glm::vec2 o, float s, std::initializer_list<glm::vec2> unit,
            const ui::Color& colour, float width) {
  std::vector<glm::vec2> pts;
  for (glm::vec2 p : unit) pts.push_back(at(o, s, p.x, p.y));
  c.draw_polyline(pts, colour, width, true, true);
}

}  // namespace

const ui::Color ItemSlot::DARK = ui::rgb(0x15121d);

ItemSlot::ItemSlot() : ui::BaseButton("Celda") {
  set_focus_mode(ui::FocusMode::NONE);
  set_mouse_filter(ui::MouseFilter::PASS);
  set_custom_minimum_size({side_, side_});
}

// The minimum size keeps the cell square in its layout, and the redraw is needed because the
// frame, picture and marks are all computed from side_.
void ItemSlot::set_side(float side) {
  side_ = side;
  set_custom_minimum_size({side, side});
  queue_redraw();
}

std::string ItemSlot::art_path(std::string_view hero, int64_t grade, std::string_view slot) {
  return fmt::format("{}{}/{}_{}.png", ART, hero, GradeDb::name(grade), slot);
}

std::shared_ptr<render::Texture> ItemSlot::gear_art(const std::string& path) {
  // Kept apart from the icon cache and created on the first call; the static lives until the
  // program ends, and with it each texture it holds.
  static TextureCache cache;
  return cached(cache, path);
}

std::shared_ptr<render::Texture> ItemSlot::slot_icon(std::string_view slot) {
  static TextureCache cache;
  return cached(cache, fmt::format("{}{}.png", ICON_DIR, slot));
}

// Shapes are written in units that run roughly from -1 to 1 around o, a few reaching slightly past
// (the helmet's crest goes to -1.1). Line widths are pixels and do not follow s. A new slot needs
// its own branch here, or it ends in the false return.
bool ItemSlot::draw_glyph(ui::Canvas& c, std::string_view slot, glm::vec2 o, float s,
                          const ui::Color& col) {
  if (slot == "weapon") {
    c.draw_line(at(o, s, -1, 1), at(o, s, 1, -1), col, 3.0f, true);
    c.draw_line(at(o, s, -0.85f, 0.15f), at(o, s, -0.15f, 0.85f), col, 3.0f, true);
  } else if (slot == "helmet") {
    const glm::vec2 mid = at(o, s, 0, 0.15f);
    // With y pointing down, the angles from PI to 2 PI trace the upper half. The dome's top is at
    // 0.15 - 0.85 = -0.7, just where the crest line below starts.
    c.draw_arc(mid, 0.85f * s, PI, 2.0f * PI, 24, col, 3.0f, true);
    c.draw_line(at(o, s, -0.85f, 0.15f), at(o, s, -0.85f, 0.85f), col, 3.0f, true);
    c.draw_line(at(o, s, 0.85f, 0.15f), at(o, s, 0.85f, 0.85f), col, 3.0f, true);
    c.draw_line(at(o, s, 0, -0.7f), at(o, s, 0, -1.1f), col, 3.0f, true);
  } else if (slot == "bracers") {
    // Each bar is 0.6 wide, so the pair covers -0.7 to -0.1 and 0.1 to 0.7: symmetric about the
    // centre with a gap of 0.2.
    for (float x : {-0.7f, 0.1f})
      c.draw_rect(ui::Rect2(at(o, s, x, -0.8f), glm::vec2(0.6f, 1.6f) * s), col, false, 2.5f);
  } else if (slot == "talisman") {
    const std::array<glm::vec2, 4> d = {at(o, s, 0, -1), at(o, s, 0.7f, 0), at(o, s, 0, 1),
                                        at(o, s, -0.7f, 0)};
    c.draw_polygon(d, col, true);
    // Drawn after the diamond, or the diamond would cover it.
    c.draw_circle(o, 0.16f * s, UI::INK);
  } else if (slot == "armor") {
    closed(c, o, s,
           {{-0.9f, -1},
            {-0.3f, -1},
            {0, -0.7f},
            {0.3f, -1},
            {0.9f, -1},
            {0.7f, -0.2f},
            {0.5f, 1},
            {-0.5f, 1},
            {-0.7f, -0.2f}},
           col, 2.5f);
  } else if (slot == "gloves") {
    closed(c, o, s, {{-0.8f, -0.9f}, {0.8f, -0.9f}, {0.5f, 1}, {-0.5f, 1}}, col, 2.5f);
    // The sides slope from x = 0.8 at y = -0.9 to 0.5 at y = 1, which gives about 0.7 at y =
    // -0.27, so this cuff line ends on the outline. Move it and its x values have to be worked out
    // again.
    c.draw_line(at(o, s, -0.7f, -0.27f), at(o, s, 0.7f, -0.27f), col, 2.5f, true);
  } else if (slot == "boots") {
    closed(c, o, s,
           {{-0.6f, -1}, {0.05f, -1}, {0.05f, 0.35f}, {0.95f, 0.6f}, {0.95f, 1}, {-0.6f, 1}}, col,
           2.5f);
  } else if (slot == "ring") {
    // The band's top is at 0.25 - 0.72 = -0.47, which is the centre of the stone drawn next.
    c.draw_circle(at(o, s, 0, 0.25f), 0.72f * s, col, false, 2.5f);
    c.draw_circle(at(o, s, 0, -0.47f), 0.3f * s, col);
  } else if (slot == "amulet") {
    // The lower half of a circle, cut 0.1 radians short at each end. Its lowest point is at y = 0,
    // leaving 0.1 above the tip of the pendant.
    c.draw_arc(at(o, s, 0, -0.75f), 0.75f * s, 0.1f, PI - 0.1f, 20, col, 2.0f, true);
    const std::array<glm::vec2, 4> d = {at(o, s, 0, 0.1f), at(o, s, 0.35f, 0.55f),
                                        at(o, s, 0, 1.05f), at(o, s, -0.35f, 0.55f)};
    c.draw_polygon(d, col, true);
  } else {
    return false;
  }
  return true;
}

void ItemSlot::draw(ui::Canvas& c) {
  const bool full = filled();
  // The rarity is clamped because it indexes the colour table: a value of -1 takes the first
  // colour, one past the end takes the last.
  const ui::Color tint = full ? UI::hex_color(Items::RARITY_COLORS[size_t(std::clamp<int64_t>(
                                    item.get_int("rarity"), 0, Items::RARITIES - 1))])
                              : ui::with_alpha(UI::GOLD_DIM, 0.45f);
  // Selection changes the edge colour and width only; the fill goes on using tint, so a selected
  // piece still shows its rarity.
  const ui::Color edge = selected ? UI::BONE : tint;
  draw_frame(c, tint, edge, selected ? 3.0f : 2.0f);
  draw_picture(c);
  if (full) draw_marks(c);
}

void ItemSlot::draw_frame(ui::Canvas& c, const ui::Color& tint, const ui::Color& edge,
                          float width) {
  // For the 66 side this is 31, which puts the round cell's fill at radius 26 and its thin outer
  // ring at 34, one more than half the side.
  const float r = side_ * 0.5f - 2.0f;
  const glm::vec2 centre(side_ * 0.5f);
  if (round_shape) {
    c.draw_circle(centre, r, DARK);
    if (filled()) c.draw_circle(centre, r - 5.0f, ui::with_alpha(tint, 0.24f));
    c.draw_circle(centre, r, edge, false, width);
    c.draw_circle(centre, r + 3.0f, ui::with_alpha(UI::GOLD_DIM, 0.6f), false, 1.0f);
    return;
  }
  c.draw_rect(ui::Rect2({0, 0}, glm::vec2(side_)), DARK);
  if (filled()) {
    c.draw_rect(ui::Rect2(glm::vec2(3.0f), glm::vec2(side_ - 6.0f)), ui::with_alpha(tint, 0.24f));
  }
  c.draw_rect(ui::Rect2(glm::vec2(1.0f), glm::vec2(side_ - 2.0f)), edge, false, width);
}

void ItemSlot::draw_picture(ui::Canvas& c) {
  const glm::vec2 centre(side_ * 0.5f);
  const bool full = filled();
  // Cleared on each paint, so a cell that ends up with frame only reports "" and not the result of
  // an earlier paint.
  picture_.clear();
  if (full) {
    // The path uses the cell's own slot member, not the slot inside the item, so a filled cell
    // needs both set. A null texture falls through to the icon.
    if (auto tex = gear_art(art_path(hero, item.get_int("grade"), slot))) {
      picture_ = "art";
      if (round_shape) {
        // About 24.4 pixels for the 66 side, which leaves a rim of the rarity fill (radius 26)
        // around the art.
        UI::disc(c, tex, centre, side_ * 0.37f);
      } else {
        const float w = side_ * 0.9f;
        c.draw_texture_rect(tex, ui::Rect2(centre - glm::vec2(w * 0.5f), glm::vec2(w)));
      }
      return;
    }
  }
  // Without a slot name there is no icon or glyph to choose.
  if (slot.empty()) return;
  if (auto icon = slot_icon(slot)) {
    picture_ = "icon";
    const float w = side_ * 0.66f;
    // A filled cell whose art is missing shows the icon at full strength; an empty place shows it
    // at a quarter, as a hint of what belongs there.
    c.draw_texture_rect(icon, ui::Rect2(centre - glm::vec2(w * 0.5f), glm::vec2(w)),
                        ui::Color(1.0f, 1.0f, 1.0f, full ? 1.0f : 0.25f));
    return;
  }
  if (draw_glyph(c, slot, centre, 0.26f * side_, ui::with_alpha(UI::BONE, full ? 0.95f : 0.25f)))
    picture_ = "glyph";
}

void ItemSlot::draw_marks(ui::Canvas& c) {
  // Clamped for the two table lookups below, so an out-of-range grade shows the nearest valid one.
  const int64_t grade = std::clamp<int64_t>(item.get_int("grade"), 0, GradeDb::COUNT - 1);
  c.draw_string(*UI::serif(), {4.0f, side_ - 5.0f}, GradeDb::GRADES[size_t(grade)], 11.0f,
                UI::hex_color(GradeDb::COLORS[size_t(grade)]), UI::outlined(4.0f));
  const int64_t plus = item.get_int("plus");
  // Zero and negative levels get no mark, so an unrefined piece never shows "+0".
  if (plus > 0) {
    c.draw_string(*UI::serif(), {0.0f, 16.0f}, fmt::format("+{}", plus), 15.0f, UI::BONE,
                  UI::outlined(5.0f, ui::HAlign::RIGHT, side_ - 4.0f));
  }
}

}  // namespace zerav
