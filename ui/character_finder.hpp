// The character finder: a full-screen table of every character played on this device, newest
// first, each row with its server, level, hero and name, last access and a "Conectar" button.
// It connects nowhere itself: it reports the chosen entry and the title screen acts on it.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class CharacterFinder : public ui::Control {
 public:
  struct Column {
    std::string_view caption;
    float share;
  };
  static constexpr std::array<Column, 5> COLUMNS = {{
      {"Nombre del servidor", 0.26f},
      {"Nv.", 0.1f},
      {"Mi personaje", 0.24f},
      {"Último acceso", 0.22f},
      {"", 0.18f},
  }};
  static constexpr std::string_view EMPTY_TEXT =
      "Todavía no hay personajes en este equipo. Elegí un servidor y creá uno.";

  // One row as shown: the four texts and whether its server can be entered.
  struct Row {
    std::string server, level, character, last;
    bool enabled = false;
  };
  static Row row_for(const Dict& entry);

  CharacterFinder();
  Signal<const Dict&> connect_requested;
  void open();
  // The rows of the last opening, in list order (newest first).
  const std::vector<Row>& rows() const { return rows_; }

 private:
  ui::VBoxContainer* list_ = nullptr;
  std::vector<Row> rows_;
};

}  // namespace zerav
