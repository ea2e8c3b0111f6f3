// The gear cell: one gear piece, or the empty place for one, as a pressable square or round
// cell tinted by rarity, with the piece's art (else the slot's icon, else a vector glyph of the
// slot), its grade mark and its refine level. Screens set the members and connect the press.
#pragma once

#include "engine/core/value.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace zerav {

class ItemSlot : public ui::BaseButton {
 public:
  static constexpr float SIDE = 66.0f;
  static constexpr std::string_view ART = "art/equip/";
  static constexpr std::string_view ICON_DIR = "assets/icons/";
  static const ui::Color DARK;

  ItemSlot();

  // Set before the cell enters the tree, or followed by set_side / queue_redraw.
  std::string hero = "kaelen";
  Dict item;
  std::string slot;
  bool selected = false;
  bool round_shape = false;
  void set_side(float side);
  float side() const { return side_; }
  bool filled() const { return !item.empty(); }

  // The gear art path of a hero, grade and slot: art/equip/<hero>/<grade name>_<slot>.png.
  static std::string art_path(std::string_view hero, int64_t grade, std::string_view slot);
  // Loaded once per path for the whole run; null when the file is missing.
  static std::shared_ptr<render::Texture> gear_art(const std::string& path);
  static std::shared_ptr<render::Texture> slot_icon(std::string_view slot);
  // Draws the vector glyph of a slot centred at `c` to the unit `s`; false for no such slot.
  static bool draw_glyph(ui::Canvas& c, std::string_view slot, glm::vec2 centre, float s,
                         const ui::Color& colour);

  // What the picture step drew last (tests): "art", "icon", "glyph" or "".
  const std::string& picture() const { return picture_; }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void draw_frame(ui::Canvas& c, const ui::Color& tint, const ui::Color& edge, float width);
  void draw_picture(ui::Canvas& c);
  void draw_marks(ui::Canvas& c);

  float side_ = SIDE;
  std::string picture_;
};

}  // namespace zerav
