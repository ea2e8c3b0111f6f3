// The server picker: a full-screen layer over the title screen listing the servers by region as
// cards, with tabs (all, recommended, where this device has characters), a region column, a
// status dot and the number of local characters per card, a host field for a custom server,
// and buttons to refresh and to find a character. It reports the chosen server only.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace zerav {

class ServerPicker : public ui::Control {
 public:
  static constexpr std::array<std::string_view, 3> TABS = {"Todos los servidores", "Recomendados",
                                                           "Mi servidor"};
  static constexpr std::string_view ALL_REGIONS = "Todas las regiones";
  // The top bar's legend: each text in the dot colour of its status.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> LEGEND = {
      {{"online", "Estable"}, {"busy", "Ocupado"}, {"full", "Lleno"}}};
  static constexpr std::string_view HOST_PLACEHOLDER = "Dirección: 127.0.0.1 o 127.0.0.1:24565";
  static ui::Color dot_color(std::string_view status);

  ServerPicker();

  Signal<const Dict&> picked;
  Signal<> find_requested;
  Signal<> closed;

  void open(const Dict& current);
  void rebuild();
  // The servers of a region that the current tab keeps, in list order.
  List visible_in(std::string_view region) const;
  void set_tab(int tab);
  int tab() const { return tab_; }
  void set_region(std::string region);
  const std::string& region() const { return region_; }
  // The card presses of the player, and what the last rebuild shows (tests).
  void press(const Dict& server);
  const std::string& recent_text() const { return recent_->text(); }
  int card_count() const { return cards_; }
  int header_count() const { return headers_; }

  Dict selected;
  ui::LineEdit* host_edit = nullptr;

 protected:
  void enter_tree() override;

 private:
  void build_card(ui::Control& grid, const Dict& server);

  ui::HBoxContainer* tabs_ = nullptr;
  ui::VBoxContainer* regions_ = nullptr;
  ui::VBoxContainer* cards_box_ = nullptr;
  ui::Label* recent_ = nullptr;
  int tab_ = 0;
  std::string region_;
  int cards_ = 0, headers_ = 0;
};

}  // namespace zerav
