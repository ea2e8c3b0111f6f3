// The spirit tile: the square drawn button that shows one spirit (its rarity's rings, its
// portrait or initial, its level, shards, copies and the deployed ribbon) or one team slot,
// empty or locked.
#pragma once

#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"

#include <memory>
#include <string>

namespace zerav {

class SpiritTile : public ui::BaseButton {
 public:
  static constexpr float SIDE = 76.0f;
  static inline const ui::Color DEPLOYED = ui::rgb(0x6fd6a8);
  static inline const ui::Color MINT = ui::rgb(0x8fe3b8);

  SpiritTile();

  float side = SIDE;
  std::string spirit_name;  // "" draws an empty slot
  int rarity = 0;
  int level = 0;  // 0 shows none
  bool deployed = false;
  bool locked = false;
  bool chosen = false;
  bool missing = false;
  std::shared_ptr<render::Texture> portrait;
  std::string lock_text, shards_text;
  int64_t copies = 1;

  // The colour of a rarity 0..3 (held to that range).
  static ui::Color rarity_color(int value);

 protected:
  void draw(ui::Canvas& c) override;
};

}  // namespace zerav
