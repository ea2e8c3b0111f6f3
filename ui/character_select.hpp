// Character select: one character saved on this device for the chosen server, with a grid of
// its details, a card with its level, name and hero title, and the hero viewer in its
// remembered look. From here the player starts the game with it, makes a new character, or
// removes it from this device's list after a confirmation.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "ui/hero_viewer.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav {

class CharacterSelect : public ui::Control {
 public:
  static constexpr std::array<std::string_view, 6> CAPTIONS = {
      "Servidor", "Nombre", "Nv.", "Poder de combate", "Clan", "Ubicación"};

  // The card's text and the confirmation text of an entry.
  static std::string card_for(const Dict& entry);
  static std::string confirm_text_for(const Dict& entry);

  CharacterSelect();

  Signal<const Dict&> start_requested;
  Signal<const Dict&> delete_requested;
  Signal<> create_requested;
  Signal<> back_requested;

  void show_character(const Dict& data, std::string_view server_name);
  void set_status(std::string_view message);
  // The removal button: asks first.
  void ask_delete();

  Dict entry;
  HeroViewer* viewer = nullptr;
  ui::ConfirmationDialog* confirm = nullptr;
  const std::string& status() const { return status_->text(); }
  const std::string& card() const { return card_->text(); }
  const std::string& value(size_t row) const { return values_[row]->text(); }

 private:
  std::array<ui::Label*, 6> values_{};
  ui::Label* card_ = nullptr;
  ui::Label* status_ = nullptr;
};

}  // namespace zerav
