// The market screen ("Mercado del Reino"): publish resource lots and unworn gear pieces at
// fixed prices, browse every player's offers with a filter and a search by name, buy another's
// offer or withdraw an own one, and read the latest sales. Every request leaves as
// `world_requested`; prices, fees and stock are the server's, the screen only shows and asks.
//
// Sections: the record and its rows (pure), the screen, building and refresh.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "ui/hud.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class MarketScreen : public GameScreen {
 public:
  struct Filter {
    std::string_view caption, kind;
  };
  static constexpr std::array<Filter, 5> FILTERS = {{{"Todo", ""},
                                                     {"Armas", "weapon"},
                                                     {"Armaduras", "armor"},
                                                     {"Joyas", "jewel"},
                                                     {"Materiales", "lot"}}};
  static constexpr std::string_view NO_OFFERS = "No hay ofertas con ese filtro.";
  static constexpr std::string_view NO_SALES = "Todavía no se vendió nada.";

  // One row of a list: its text and its button (caption, request, enabled).
  struct Row {
    std::string text, caption, op, value;
    bool enabled = true;
  };
  // A clean market record from whatever arrived: gold (0 or more), the listings with an id, a
  // price and a known lot or a gear piece, and at most 20 history lines.
  static Dict sanitize(const Value& raw);
  static bool passes(std::string_view filter, const Dict& listing);
  static std::string label_of(const Dict& listing, std::string_view hero);
  static std::vector<Row> sell_rows(const Dict& gear, const Dict& status, std::string_view hero);
  static std::vector<Row> offer_rows(const Dict& market, std::string_view filter,
                                     std::string_view search, std::string_view hero);
  static std::string history_text(const Dict& market);

  MarketScreen();

  Signal<const std::string&, const std::string&> world_requested;
  void set_market(const Value& record);
  void open() override;
  void refresh() override;
  void refresh_status() override {}
  void choose_filter(std::string_view kind);
  void set_search(std::string_view text);

  // --- What the screen shows (tests) ----------------------------------------------------------
  const Dict& market() const { return market_; }
  const std::string& filter() const { return filter_; }
  const std::string& search() const { return search_; }
  const std::string& gold_line() const { return gold_->text(); }
  const std::string& history() const { return history_->text(); }
  // The rows shown in the sell and offer lists, with their buttons.
  std::vector<std::pair<std::string, ui::Button*>> shown_sells() const;
  std::vector<std::pair<std::string, ui::Button*>> shown_offers() const;
  ui::Button* filter_button(size_t i) const { return filters_[i]; }
  ui::LineEdit* search_field() const { return search_field_; }

 private:
  void build_page();
  void fill(ui::VBoxContainer& list, const std::vector<Row>& rows);
  static std::vector<std::pair<std::string, ui::Button*>> rows_of(const ui::VBoxContainer& list);

  Dict market_;
  std::string filter_, search_;
  ui::Label* gold_ = nullptr;
  ui::Label* history_ = nullptr;
  ui::VBoxContainer* sells_ = nullptr;
  ui::VBoxContainer* offers_ = nullptr;
  ui::LineEdit* search_field_ = nullptr;
  std::array<ui::Button*, 5> filters_{};
};

}  // namespace zerav
