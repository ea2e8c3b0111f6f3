/*
 * Shows one tab of weapon looks or outfits at a time as rows of text and buttons, beside a viewer
 * of the hero wearing what is being tried on. Data comes in whole through set_state(), and
 * refresh() rebuilds the rows from it. Buttons only emit world_requested or change the preview, so
 * what is owned, worn or paid changes on screen when a new state arrives. The looks being tried on
 * are kept apart from the worn ones in that state. rows() and row_button() read the widgets back,
 * so they depend on the names and child order that refresh() gives them.
 */
#include "ui/wardrobe_screen.hpp"

#include "shared/cosmetics.hpp"
#include "ui/hero_viewer.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

namespace zerav {

namespace {

// Lets the constructor build and refresh the screen before any set_state(): nothing owned, no
// gold. The keys "weapon" and "outfit" double as tab kinds, since refresh() looks up the worn look
// with state.get_text(kind_).
Dict first_state() {
  return Dict{{"owned", List{}},  {"weapon", "basica"},          {"outfit", "original"},
              {"hero", "kaelen"}, {"base_look", "0,100,100,0,"}, {"gold", 0}};
}

std::string achievement_name(std::string_view id) {
  for (const Cosmetics::Achievement& a : Cosmetics::ACHIEVEMENTS)
    if (a.id == id) return std::string(a.name_es);
  // An id missing from the table is shown as it is, so the origin line still names something.
  return std::string(id);
}

}  // namespace

// The order of the tests decides the text: a free look says so even when owned, and an owned one
// hides its price or source. An unknown look gives an empty line, and a source that is not free,
// shop or chest reads as an achievement.
std::string WardrobeScreen::origin_text(std::string_view kind, std::string_view id, bool owned) {
  const Cosmetics::Look* l = Cosmetics::look(kind, id);
  if (!l) return "";
  if (l->source == Cosmetics::FREE) return "Lo tenés desde el principio";
  if (owned) return "Es tuyo";
  if (l->source == Cosmetics::SHOP) return fmt::format("Tienda del vestidor: {} de oro", l->price);
  if (l->source == Cosmetics::CHEST) return "Sale a veces en los cofres de jefe";
  return fmt::format("Logro: {}", achievement_name(l->achievement));
}

// The state is set first because the refresh() at the end reads it, and that call also needs
// tabs_, summary_ and rows_ to exist already.
WardrobeScreen::WardrobeScreen() : GameScreen("wardrobe", "Vestidor") {
  state = first_state();
  build(title());
  auto& left = body->make_child<ui::VBoxContainer>("Aspectos");
  left.set_custom_minimum_size({680.0f, 0.0f});
  left.add_theme_constant_override("separation", 10);
  auto& tabs = left.make_child<ui::HBoxContainer>("Pestanas");
  tabs.add_theme_constant_override("separation", 10);
  // Must keep the order of Cosmetics::KINDS: refresh() lights tabs_[i] by comparing KINDS[i] with
  // kind_.
  const std::array<std::pair<std::string_view, std::string_view>, 2> names = {
      {{Cosmetics::WEAPON, "Aspectos de arma"}, {Cosmetics::OUTFIT, "Atuendos"}}};
  for (size_t i = 0; i < names.size(); ++i) {
    // The click handler outlives this constructor, so it captures an owned string and not a view.
    const std::string k(names[i].first);
    tabs_[i] = &button(tabs.make_child<ui::Button>("Pestana"), names[i].second,
                       [this, k] { open_tab(k); });
    tabs_[i]->set_custom_minimum_size({180.0f, 38.0f});
  }
  summary_ = &text(left, "", 14, UI::MUTED);
  summary_->set_autowrap(true);
  auto& scroll = left.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  rows_ = &scroll.make_child<ui::VBoxContainer>("Filas");
  rows_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  rows_->add_theme_constant_override("separation", 8);
  viewer_ = &body->make_child<HeroViewer>();
  viewer_->steps = false;
  viewer_->set_custom_minimum_size({420.0f, 520.0f});
  refresh();
}

// Replaces the state whole and drops whatever was being tried on, back to what is worn. A hidden
// screen is not rebuilt here.
void WardrobeScreen::set_state(const Dict& data) {
  state = data;
  trying_weapon_ = state.get_text("weapon", "basica");
  trying_outfit_ = state.get_text("outfit", "original");
  if (is_visible()) refresh();
}

void WardrobeScreen::open() {
  // Asked for before the tried looks are reset, so if a handler answers at once through
  // set_state(), the lines below already read the new state.
  world_requested.emit("wardrobe_refresh", "");
  trying_weapon_ = state.get_text("weapon", "basica");
  trying_outfit_ = state.get_text("outfit", "original");
  GameScreen::open();
}

void WardrobeScreen::open_tab(std::string_view k) {
  kind_ = std::string(k);
  refresh();
}

const std::string& WardrobeScreen::trying(std::string_view k) const {
  return k == Cosmetics::WEAPON ? trying_weapon_ : trying_outfit_;
}

// Ownership is not checked, so a look can be seen before it is bought. The rows stay as they are,
// since they show what is worn and not what is tried.
void WardrobeScreen::try_on(std::string_view k, std::string_view id) {
  (k == Cosmetics::WEAPON ? trying_weapon_ : trying_outfit_) = std::string(id);
  show_preview();
}

std::string WardrobeScreen::preview_look() const {
  // Only the outfit goes into the look code; show_preview() hands the weapon to the viewer
  // separately.
  return Cosmetics::look_with(state.get_text("base_look"), trying_outfit_);
}

void WardrobeScreen::show_preview() {
  viewer_->show_hero(state.get_text("hero", "kaelen"), trying_weapon_, preview_look());
}

void WardrobeScreen::refresh() {
  clear(*rows_);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const bool on = Cosmetics::KINDS[i] == kind_;
    tabs_[i]->set_modulate(on ? TAB_ON : ui::Color(1.0f));
    // Set without a signal because a tab's handler calls open_tab(), which would come back into
    // refresh().
    tabs_[i]->set_pressed_no_signal(on);
  }
  const int64_t gold = state.get_int("gold");
  summary_->set_text(fmt::format(
      "Oro {}   ·   Solo cambian la apariencia: los demás jugadores te ven así. Salen de la tienda "
      "del vestidor, de los cofres de jefe y de los logros.",
      gold));
  const std::string who = state.get_text("hero", "kaelen");
  const std::string worn = state.get_text(kind_);
  for (const DictEntry& e : Cosmetics::catalog(kind_)) {
    const std::string id = e.key;
    const bool owned = Cosmetics::owns(state, kind_, id);
    const bool wearing = worn == id;
    const Cosmetics::Look* l = Cosmetics::look(kind_, id);
    auto& row = rows_->make_child<ui::HBoxContainer>("Fila");
    row.add_theme_constant_override("separation", 8);
    // rows() and row_button() identify a row by this value.
    row.set_meta("id", id);
    auto& texts = row.make_child<ui::VBoxContainer>("Textos");
    texts.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    texts.add_theme_constant_override("separation", 0);
    // The title must be the first label in this column and the origin line the second: rows()
    // reads them by position.
    text(texts, Cosmetics::title(kind_, id, who) + (wearing ? "  (puesto)" : ""), 16,
         wearing ? UI::GOLD_LIGHT
         : owned ? UI::BONE
                 : UI::MUTED,
         true);
    text(texts, origin_text(kind_, id, owned), 13, UI::MUTED);
    // Captures the row by reference, so it is for use within this pass of the loop only; the
    // handlers given to it hold copies because they run later.
    const auto add = [&](std::string caption, std::function<void()> f, bool enabled) {
      auto& b = button(row.make_child<ui::Button>("Boton"), caption, std::move(f));
      b.add_theme_font_size_override("font_size", 13);
      b.set_custom_minimum_size({0.0f, 32.0f});
      b.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
      b.set_disabled(!enabled);
    };
    // A copy, so the button keeps its row's kind whatever kind_ becomes later.
    const std::string k = kind_;
    add(
        "Probar", [this, k, id] { try_on(k, id); }, true);
    const std::string key = Cosmetics::key(kind_, id);
    // A worn look, or an unowned one from a chest or an achievement, gets only "Probar". With 250
    // gold, a shop look priced 300 shows its buy button disabled; at exactly 300 it is enabled.
    if (owned && !wearing) {
      add(
          "Ponerse", [this, key] { world_requested.emit("wardrobe_equip", key); }, true);
    } else if (!owned && l && l->source == Cosmetics::SHOP) {
      add(
          fmt::format("Comprar ({} de oro)", l->price),
          [this, key] { world_requested.emit("wardrobe_buy", key); }, gold >= l->price);
    }
  }
  if (is_visible()) show_preview();  // the model loads only for a screen on show
}

std::vector<WardrobeScreen::Row> WardrobeScreen::rows() const {
  std::vector<Row> out;
  for (Node* n : kept(*rows_)) {
    Row r;
    r.id = n->get_meta("id").as_text();
    for (Node& child : n->children()) {
      if (child.name() == "Textos") {
        r.title = static_cast<ui::Label*>(child.child(0))->text();
        r.origin = static_cast<ui::Label*>(child.child(1))->text();
      } else if (auto* b = dynamic_cast<ui::Button*>(&child)) {
        r.buttons.emplace_back(b->text(), !b->disabled());
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

// Matches the start of the caption, so "Comprar" finds "Comprar (300 de oro)" without knowing the
// price. Null when the row or the button is absent.
ui::Button* WardrobeScreen::row_button(std::string_view id, std::string_view caption) const {
  for (Node* n : kept(*rows_)) {
    if (n->get_meta("id").as_text() != id) continue;
    for (Node& child : n->children()) {
      auto* b = dynamic_cast<ui::Button*>(&child);
      if (b && b->text().starts_with(caption)) return b;
    }
  }
  return nullptr;
}

}  // namespace zerav
