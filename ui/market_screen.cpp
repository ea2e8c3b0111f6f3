/*
 * Shows the market as three columns: what the player can publish, the offers, and recent sales. An
 * incoming record is first reduced to the fields and value ranges the screen relies on, then
 * static functions turn it into plain rows holding a text, a button caption, an operation, its
 * value and whether it is enabled. One routine builds widgets from such rows for both lists, and a
 * press emits the row's operation and value. Filter and search work on the stored record alone, so
 * changing them sends no request.
 */
#include "ui/market_screen.hpp"

#include "engine/core/unicode.hpp"
#include "shared/items.hpp"
#include "shared/market_rules.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

bool is_jewel(std::string_view slot) {
  return std::find(Items::JEWELS.begin(), Items::JEWELS.end(), slot) != Items::JEWELS.end();
}

// Ids and uids travel as text, since a row's value and the request signal carry strings.
std::string decimal(int64_t n) {
  return fmt::format("{}", n);
}

}  // namespace

// --- The record and its rows --------------------------------------------------------------------

Dict MarketScreen::sanitize(const Value& raw) {
  // Anything but a dictionary is treated as an empty one. The conditional yields a temporary, and
  // binding it to the reference keeps it alive to the end of the function.
  const Dict& in = raw.is_dict() ? raw.dict() : Dict{};
  Dict out;
  // A negative amount becomes 0, so the affordability test in offer_rows() never works with a
  // debt.
  out.set("gold", std::max<int64_t>(0, in.get_int("gold")));
  List listings;
  for (const Value& v : in.sub_list("listings")) {
    if (!v.is_dict()) continue;
    const Dict& l = v.dict();
    // The id is what buying and withdrawing send back, so a listing without an integer id could
    // not be acted on and is dropped.
    if (!l.get("id").is_int()) continue;
    Dict kept;
    kept.set("id", l.get_int("id"));
    // The lowest price is 1: a missing price, 0 and -5 all end up as 1.
    kept.set("price", std::max<int64_t>(1, l.get_int("price", 1)));
    kept.set("mine", l.get_bool("mine"));
    kept.set("seller_name", l.get_text("seller_name"));
    // A listing leaves with either a lot or an item, never both; if the record has both, the lot
    // wins. Other code tells the kinds apart by the presence of "lot". A lot key or item slot that
    // is not known drops the whole listing, but the item's remaining fields are copied unchecked.
    if (l.has("lot")) {
      const std::string lot = l.get_text("lot");
      if (!Market::lot(lot)) continue;
      kept.set("lot", lot);
    } else {
      const Dict& item = l.sub("item");
      if (!Items::is_slot(item.get_text("slot"))) continue;
      kept.set("item", item);
    }
    listings.push_back(std::move(kept));
  }
  out.set("listings", std::move(listings));
  List history;
  for (const Value& v : in.sub_list("history")) {
    // Keeps the first HISTORY text entries in their order; entries of another type are skipped and
    // do not use up the limit.
    if (v.is_text() && history.size() < size_t(Market::HISTORY)) history.push_back(v);
  }
  out.set("history", std::move(history));
  return out;
}

// An empty filter lets everything through, and lots match only that or "lot". "armor" is the
// remainder, any piece that is neither weapon nor jewel, so a new kind of slot would land there.
// An unknown filter matches nothing.
bool MarketScreen::passes(std::string_view filter, const Dict& listing) {
  const bool lot = listing.has("lot");
  if (filter.empty()) return true;
  if (filter == "lot") return lot;
  if (lot) return false;
  const std::string slot = listing.sub("item").get_text("slot");
  if (filter == "weapon") return slot == "weapon";
  if (filter == "jewel") return is_jewel(slot);
  if (filter == "armor") return slot != "weapon" && !is_jewel(slot);
  return false;
}

// The same text is shown in the row and searched by offer_rows(), so what the player reads is what
// the search finds. A lot key that is not known is shown as it stands.
std::string MarketScreen::label_of(const Dict& listing, std::string_view hero) {
  if (listing.has("lot")) {
    const Market::Lot* lot = Market::lot(listing.get_text("lot"));
    return lot ? fmt::format("{} {}", lot->amount, lot->name) : listing.get_text("lot");
  }
  return Items::name_of(listing.sub("item"), hero);
}

// Lots come first and are listed even when the player lacks the goods: for a lot of 10, holding 9
// gives a disabled button and 10 an enabled one. Equipped pieces are left out altogether, so the
// rest can be offered without further checks.
std::vector<MarketScreen::Row> MarketScreen::sell_rows(const Dict& gear, const Dict& status,
                                                       std::string_view hero) {
  std::vector<Row> rows;
  for (const Market::Lot& lot : Market::LOTS) {
    rows.push_back({fmt::format("{} {}  ({} de oro)", lot.amount, lot.name, lot.price), "Publicar",
                    "market_lot", std::string(lot.key), status.get_int(lot.key) >= lot.amount});
  }
  for (const Value& v : gear.sub_list("items")) {
    if (!v.is_dict()) continue;
    const Dict& it = v.dict();
    const int64_t uid = it.get_int("uid");
    if (Items::is_equipped(gear, uid)) continue;
    rows.push_back(
        {fmt::format("{}  ({} de oro)", Items::name_of(it, hero), Market::item_price(it)),
         "Publicar", "market_sell", decimal(uid), true});
  }
  return rows;
}

std::vector<MarketScreen::Row> MarketScreen::offer_rows(const Dict& market, std::string_view filter,
                                                        std::string_view search,
                                                        std::string_view hero) {
  // Trimming and lower case on both sides make " ESP " find "Espada". The search looks at the
  // label only, so a seller's name does not match.
  const std::string query = text::to_lower(text::trim(search));
  const int64_t gold = market.get_int("gold");
  std::vector<Row> rows;
  for (const Value& v : market.sub_list("listings")) {
    if (!v.is_dict()) continue;
    const Dict& l = v.dict();
    if (!passes(filter, l)) continue;
    const std::string label = label_of(l, hero);
    if (!query.empty() && text::to_lower(label).find(query) == std::string::npos) continue;
    const bool mine = l.get_bool("mine");
    const int64_t price = l.get_int("price");
    // The player's own offers can be withdrawn whatever the gold. Others need gold of at least the
    // price: with 50 gold, a price of 50 is enabled and 51 is not.
    Row r{
        fmt::format("{}\n{} de oro, de {}", label, price, mine ? "vos" : l.get_text("seller_name")),
        mine ? "Retirar" : "Comprar", mine ? "market_cancel" : "market_buy",
        decimal(l.get_int("id")), mine || gold >= price};
    rows.push_back(std::move(r));
  }
  return rows;
}

// Reads each entry as text without testing it, which relies on sanitize() having dropped the other
// types.
std::string MarketScreen::history_text(const Dict& market) {
  std::string out;
  for (const Value& v : market.sub_list("history")) {
    if (!out.empty()) out += '\n';
    out += v.as_text();
  }
  return out.empty() ? std::string(NO_SALES) : out;
}

// --- The screen ---------------------------------------------------------------------------------

MarketScreen::MarketScreen() : GameScreen("market", "Mercado del Reino") {
  hero = "kaelen";
  // Must be set before the page is built, because build_page() ends in a refresh that reads it.
  // Sanitizing an empty record gives the same shape as a real one: no gold and two empty lists.
  market_ = sanitize(Value(Dict{}));
  build_page();
}

void MarketScreen::build_page() {
  build(title());
  const auto column = [this](std::string name, float width) -> ui::VBoxContainer& {
    auto& col = body->make_child<ui::VBoxContainer>(std::move(name));
    col.set_custom_minimum_size({width, 0.0f});
    col.add_theme_constant_override("separation", 10);
    return col;
  };
  // Returns the inner list and not the scroll container, so callers add rows straight to what
  // scrolls.
  const auto scrolling = [](ui::VBoxContainer& col) -> ui::VBoxContainer& {
    auto& scroll = col.make_child<ui::ScrollContainer>("Desplazamiento");
    scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
    auto& list = scroll.make_child<ui::VBoxContainer>("Lista");
    list.add_theme_constant_override("separation", 8);
    return list;
  };

  auto& left = column("Vender", 360.0f);
  gold_ = &text(left, "Oro 0", 20, UI::GOLD_LIGHT, true);
  // Rounded before the cast because the cast cuts off: 0.29 * 100 in double arithmetic falls just
  // short of 29 and would show as 28.
  text(left, fmt::format("Publicar (comisión {}%)", int64_t(std::round(Market::FEE * 100.0))), 16,
       UI::MUTED);
  sells_ = &scrolling(left);

  auto& middle = column("Ofertas", 440.0f);
  auto& filters = middle.make_child<ui::HBoxContainer>("Filtros");
  filters.add_theme_constant_override("separation", 6);
  for (size_t i = 0; i < FILTERS.size(); ++i) {
    auto& b = filters.make_child<ui::Button>("Filtro");
    b.set_toggle_mode(true);
    // Captures the index and not a reference to the loop's button; the kind is looked up in
    // FILTERS on the press.
    button(b, FILTERS[i].caption, [this, i] { choose_filter(FILTERS[i].kind); });
    b.add_theme_font_size_override("font_size", 14);
    filters_[i] = &b;
  }
  search_field_ = &middle.make_child<ui::LineEdit>("Buscar");
  search_field_->set_placeholder("Buscar por nombre");
  search_field_->set_custom_minimum_size({0.0f, 40.0f});
  search_field_->text_changed.connect(*this, [this](const std::string& t) { set_search(t); });
  offers_ = &scrolling(middle);

  auto& right = column("Ventas", 300.0f);
  text(right, "Últimas ventas", 18, UI::GOLD_LIGHT, true);
  history_ = &text(right, NO_SALES, 15, UI::MUTED);
  history_->set_autowrap(true);
  // Comes last because refresh() writes through the gold, list, history and filter pointers
  // assigned above.
  refresh();
}

// Replaces the whole record, so a partial one would lose the rest. While hidden it is only stored,
// which saves rebuilding rows nobody sees.
void MarketScreen::set_market(const Value& record) {
  market_ = sanitize(record);
  if (is_visible()) refresh();
}

// Each opening asks for the listings again; until set_market() delivers a record, the offers shown
// come from the one already held.
void MarketScreen::open() {
  GameScreen::open();
  world_requested.emit("market_list", "");
}

void MarketScreen::choose_filter(std::string_view kind) {
  filter_ = std::string(kind);
  refresh();
}

void MarketScreen::set_search(std::string_view t) {
  search_ = std::string(t);
  // Typing arrives here through text_changed with the field already equal, so nothing is written
  // back. The write is for calls from code, where the field has to catch up.
  if (search_field_->text() != search_) search_field_->set_text(search_);
  refresh();
}

// Rebuilds the list from nothing on each call. rows_of() depends on the layout made here, label
// first and button second, so a change to one needs a change to the other.
void MarketScreen::fill(ui::VBoxContainer& list, const std::vector<Row>& rows) {
  clear(list);
  for (const Row& r : rows) {
    auto& row = list.make_child<ui::HBoxContainer>("Fila");
    row.add_theme_constant_override("separation", 8);
    auto& label = text(row, r.text, 15, UI::BONE);
    label.set_autowrap(true);
    label.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    label.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    auto& b = row.make_child<ui::Button>("Accion");
    b.set_custom_minimum_size({104.0f, 0.0f});
    // Copied for the lambda because the rows may be a temporary that is gone once the list is
    // built, as with the sell rows in refresh(), while the button lives on.
    const std::string op = r.op, value = r.value;
    button(b, r.caption, [this, op, value] { world_requested.emit(op, value); });
    b.set_disabled(!r.enabled);
  }
}

void MarketScreen::refresh() {
  gold_->set_text(fmt::format("Oro {}", market_.get_int("gold")));
  fill(*sells_, sell_rows(gear, status, hero));
  const std::vector<Row> offers = offer_rows(market_, filter_, search_, hero);
  fill(*offers_, offers);
  if (offers.empty()) {
    // Added after fill(), which would otherwise clear it, and placed in the list as a bare label
    // without a row; the next fill() removes it.
    auto& none = text(*offers_, NO_OFFERS, 15, UI::MUTED);
    none.set_autowrap(true);
  }
  history_->set_text(history_text(market_));
  for (size_t i = 0; i < FILTERS.size(); ++i) {
    // Set without a signal, since this only mirrors filter_. It also corrects the toggle buttons:
    // pressing the active filter again leaves it pressed, and the others come up.
    filters_[i]->set_pressed_no_signal(FILTERS[i].kind == filter_);
  }
}

std::vector<std::pair<std::string, ui::Button*>> MarketScreen::rows_of(
    const ui::VBoxContainer& list) {
  std::vector<std::pair<std::string, ui::Button*>> out;
  for (Node* n : kept(list)) {
    // A child with fewer than two children is taken as the bare note from refresh() and reported
    // with a null button. The casts are unchecked, so the lists may hold only such notes and the
    // rows made by fill().
    if (n->child_count() < 2) {
      out.emplace_back(static_cast<ui::Label*>(n)->text(), nullptr);
      continue;
    }
    out.emplace_back(static_cast<ui::Label*>(n->child(0))->text(),
                     static_cast<ui::Button*>(n->child(1)));
  }
  return out;
}

std::vector<std::pair<std::string, ui::Button*>> MarketScreen::shown_sells() const {
  return rows_of(*sells_);
}

// With no offers to show this is not empty: it holds one entry, the NO_OFFERS text with a null
// button.
std::vector<std::pair<std::string, ui::Button*>> MarketScreen::shown_offers() const {
  return rows_of(*offers_);
}

}  // namespace zerav
