// The forge screen ("Fragua"): a wheel of the nine gear slots around the chosen one, the
// materials at hand, the crafting odds, crafting a new piece for the chosen slot and refining
// the piece worn there, and the last piece crafted.
//
// Sections: pure captions, the screen, building and refresh.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class ItemSlot;

class ForgeScreen : public GameScreen {
 public:
  static constexpr float WHEEL = 420.0f;
  static constexpr float RADIUS = 156.0f;
  static constexpr float CENTRE_SIDE = 128.0f;
  static constexpr float CELL_SIDE = 70.0f;
  static constexpr double RESULT_FADE = 0.2;
  static constexpr std::string_view NO_PIECE = "No tenés una pieza puesta de este tipo.";

  // The refine button and the note under it for the piece worn in the chosen slot.
  struct Refine {
    std::string caption, note;
    bool enabled = false;
  };
  static Refine refine_of(const Dict& worn, const Dict& status);
  static std::string materials_text(size_t slot, const Dict& status);
  static std::string odds_text();
  static bool can_craft(const Dict& gear, const Dict& status);

  ForgeScreen();

  Signal<const std::string&, int64_t> item_requested;
  void set_hero(std::string_view id) override;
  void show_result(const Dict& item) override;
  void choose(size_t slot);
  void refresh() override;
  void refresh_status() override;

  // --- What the screen shows (tests) ----------------------------------------------------------
  size_t chosen() const { return chosen_; }
  const std::vector<ItemSlot*>& wheel_cells() const { return cells_; }
  ItemSlot* centre_cell() const { return centre_; }
  ui::Button* craft_button() const { return craft_; }
  ui::Button* refine_button() const { return refine_; }
  const std::string& materials() const { return materials_->text(); }
  const std::string& note() const { return note_->text(); }
  const std::string& result_text() const { return result_->text(); }
  float result_alpha() const { return result_->modulate().a; }

 private:
  class Wheel;
  void build_page();

  size_t chosen_ = 0;
  Wheel* wheel_ = nullptr;
  ItemSlot* centre_ = nullptr;
  std::vector<ItemSlot*> cells_;
  ui::Label* materials_ = nullptr;
  ui::Label* note_ = nullptr;
  ui::Label* result_ = nullptr;
  ui::Button* craft_ = nullptr;
  ui::Button* refine_ = nullptr;
  TweenHandle fade_;
};

}  // namespace zerav
