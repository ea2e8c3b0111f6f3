// The companions screen ("Acompañantes"): the companions owned (three at most), the active one,
// the bonus of those that rest, and the summoning of new ones from shards. Its requests leave as
// `world_requested`; a new companion state is what it then shows.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class CompanionsScreen : public GameScreen {
 public:
  static constexpr std::string_view FREE_PLACE = "Lugar libre";
  static constexpr std::string_view SOURCE_NOTE =
      "Salen de los cofres y, a veces, de los monstruos.";

  // One card as shown: its title, detail and buttons (caption, enabled).
  struct Card {
    std::string id, title, detail;
    std::vector<std::pair<std::string, bool>> buttons;
  };

  CompanionsScreen();

  Signal<const std::string&, const std::string&> world_requested;  // op, value

  void set_state(const Dict& data);
  void open() override;
  void refresh() override;
  // The second press of "Liberar" sends; the first arms it.
  void release(std::string_view id);

  // "%s +%s" per stat, joined by ", "; "" for none.
  static std::string bonus_text(const Dict& bonus);

  // --- What the screen shows (tests) ----------------------------------------------------------
  const std::string& essence_line() const { return essence_->text(); }
  const std::string& bonus_line() const { return bonus_->text(); }
  const std::string& owned_heading() const { return owned_heading_->text(); }
  const std::string& armed() const { return confirm_release_; }
  std::vector<Card> owned_cards() const;
  std::vector<Card> catalogue_cards() const;
  // The button of a card by its caption's start.
  ui::Button* card_button(std::string_view id, std::string_view caption) const;

 private:
  void add_owned(std::string_view id, int64_t level);
  void add_catalogue(std::string_view id);
  ui::HBoxContainer& card(ui::VBoxContainer& column, std::string_view id, std::string_view title,
                          const ui::Color& colour, std::string_view detail);
  static std::vector<Card> cards_of(const ui::VBoxContainer& column);

  std::string confirm_release_;
  ui::Label* essence_ = nullptr;
  ui::Label* bonus_ = nullptr;
  ui::Label* owned_heading_ = nullptr;
  ui::VBoxContainer* owned_ = nullptr;
  ui::VBoxContainer* catalogue_ = nullptr;
};

}  // namespace zerav
