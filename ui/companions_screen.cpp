/*
 * Shows a companion state as two columns of cards and turns button presses into world_requested
 * signals. Nothing here changes the owned companions itself: a press emits a request, and the
 * cards follow when set_state brings a new state. refresh rebuilds both columns from that state
 * through add_owned and add_catalogue, which share card for the common layout. A release takes two
 * presses, with the armed id held in confirm_release_ between them. The card readers at the end
 * walk the built nodes, so they depend on the names and child order that card uses.
 */
#include "ui/companions_screen.hpp"

#include "shared/companions.hpp"
#include "ui/spirits_screen.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

namespace zerav {

namespace {

// A key without a label is shown as it is, so a new stat still appears in the text.
std::string label_of(std::string_view key) {
  for (const Spirits::Label& l : Companions::BONUS_NAMES)
    if (l.key == key) return std::string(l.text);
  return std::string(key);
}

// The companion's own bonus at a level.
Dict bonus_at(const Companions::Entry& e, int64_t level) {
  // Grows linearly: a stat of 2 per level gives 6 at level 3.
  Dict out;
  for (const Companions::Stat& s : e.bonus()) out.set(s.key, s.value * double(level));
  return out;
}

}  // namespace

std::string CompanionsScreen::bonus_text(const Dict& bonus) {
  std::string out;
  for (const DictEntry& e : bonus) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} +{}", label_of(e.key), SpiritsScreen::bonus_value(e.value.as_float()));
  }
  return out;
}

CompanionsScreen::CompanionsScreen() : GameScreen("companions", "Acompañantes") {
  state = Companions::new_state();
  build(title());
  auto& page = body->make_child<ui::VBoxContainer>("Pagina");
  page.add_theme_constant_override("separation", 14);
  essence_ = &text(page, "", 18, UI::GOLD_LIGHT, true);
  bonus_ = &text(page, "", 16, UI::BONE);
  auto& cols = page.make_child<ui::HBoxContainer>("Columnas");
  cols.add_theme_constant_override("separation", 30);
  cols.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  owned_ = &cols.make_child<ui::VBoxContainer>("Tuyos");
  owned_->set_custom_minimum_size({560.0f, 0.0f});
  owned_->add_theme_constant_override("separation", 10);
  auto& right = cols.make_child<ui::VBoxContainer>("Invocar");
  right.set_custom_minimum_size({520.0f, 0.0f});
  right.add_theme_constant_override("separation", 10);
  // The heading lives inside the column that refresh empties, so refresh has to spare it by
  // pointer.
  owned_heading_ = &text(*owned_, "", 19, UI::GOLD_LIGHT, true);
  text(right, "Invocar con fragmentos", 19, UI::GOLD_LIGHT, true);
  text(right, SOURCE_NOTE, 14, UI::MUTED);
  auto& scroll = right.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  catalogue_ = &scroll.make_child<ui::VBoxContainer>("Catalogo");
  catalogue_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  catalogue_->add_theme_constant_override("separation", 10);
  // Must come last, since refresh writes to the labels and columns created above.
  refresh();
}

void CompanionsScreen::set_state(const Dict& data) {
  state = data;
  // A new state disarms a pending release, so a confirmation never carries over from the cards
  // shown before.
  confirm_release_.clear();
  if (is_visible()) refresh();
}

void CompanionsScreen::open() {
  confirm_release_.clear();
  world_requested.emit("pet_refresh", "");
  GameScreen::open();
}

// The first press arms this id and redraws its button as "Confirmar"; a second press on the same
// id emits the request. Pressing another companion's button moves the arming there instead of
// releasing anything.
void CompanionsScreen::release(std::string_view id) {
  if (confirm_release_ == id) {
    world_requested.emit("pet_release", std::string(id));
    return;
  }
  // The id is copied before refresh, which discards the very cards whose button may have made this
  // call.
  confirm_release_ = std::string(id);
  refresh();
}

ui::HBoxContainer& CompanionsScreen::card(ui::VBoxContainer& column, std::string_view id,
                                          std::string_view title_text, const ui::Color& colour,
                                          std::string_view detail) {
  // An empty id means a free place: the row gets no portrait, and callers add no buttons to it.
  auto& row = column.make_child<ui::HBoxContainer>(std::string(id.empty() ? "Libre" : "Tarjeta"));
  row.add_theme_constant_override("separation", 10);
  // cards_of and card_button recognise a row by this value.
  row.set_meta("id", std::string(id));
  if (!id.empty()) {
    if (auto pic = UI::art(fmt::format("companions/{}", id))) {
      auto& t = row.make_child<ui::TextureRect>("Retrato");
      t.set_texture(pic);
      t.set_stretch_mode(ui::StretchMode::KEEP_ASPECT_CENTERED);
      t.set_custom_minimum_size({48.0f, 48.0f});
    }
  }
  auto& texts = row.make_child<ui::VBoxContainer>("Textos");
  texts.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  texts.add_theme_constant_override("separation", 2);
  // The title must be the first child and the detail the second, because cards_of reads them by
  // position.
  text(texts, title_text, 16, colour, true);
  text(texts, detail, 13, UI::MUTED).set_autowrap(true);
  return row;
}

void CompanionsScreen::add_owned(std::string_view id, int64_t level) {
  const Companions::Entry* e = Companions::find(id);
  // An id unknown to the catalogue gets no card.
  if (!e) return;
  const bool active = state.get_text("active") == id;
  auto& row = card(
      *owned_, id,
      fmt::format("{}  ·  {}  Nv. {}{}", e->name_es, e->kind, level, active ? "  (activo)" : ""),
      active ? UI::GOLD_LIGHT : UI::BONE, "Descansando: " + bonus_text(bonus_at(*e, level)));
  // The handlers outlive this call, so they hold their own copy of the id and not the view.
  const std::string sid(id);
  const auto add = [&](std::string caption, std::function<void()> f, bool enabled) {
    auto& b = button(row.make_child<ui::Button>("Boton"), caption, std::move(f));
    b.add_theme_font_size_override("font_size", 14);
    b.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    b.set_disabled(!enabled);
  };
  if (active) {
    // An empty value asks for no companion to be active.
    add(
        "Guardar", [this] { world_requested.emit("pet_active", ""); }, true);
  } else {
    add(
        "Activar", [this, sid] { world_requested.emit("pet_active", sid); }, true);
  }
  const int64_t cost = Companions::level_cost(int(level));
  // At the top level the cost no longer matters: a disabled button takes the place of the upgrade
  // offer.
  if (level >= Companions::MAX_LEVEL) {
    add(
        "Nivel máximo", [] {}, false);
  } else {
    add(
        fmt::format("Subir ({} esencia)", cost),
        [this, sid] { world_requested.emit("pet_level", sid); }, state.get_int("essence") >= cost);
  }
  add(
      confirm_release_ == id ? "Confirmar" : "Liberar", [this, sid] { release(sid); }, true);
}

// The id must be in the catalogue, as the entry is used unchecked; refresh passes only ids taken
// from CATALOG. The bonus shown is that of level 1.
void CompanionsScreen::add_catalogue(std::string_view id) {
  const Companions::Entry* e = Companions::find(id);
  const int64_t shards = state.sub("shards").get_int(id);
  auto& row = card(*catalogue_, id, fmt::format("{}  ·  {}", e->name_es, e->kind), UI::BONE,
                   fmt::format("Fragmentos {} / {}   ·   {}", shards, Companions::SHARDS_TO_SUMMON,
                               bonus_text(bonus_at(*e, 1))));
  const std::string sid(id);
  auto& b = button(row.make_child<ui::Button>("Boton"), "Invocar",
                   [this, sid] { world_requested.emit("pet_summon", sid); });
  b.add_theme_font_size_override("font_size", 14);
  b.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  // Summoning needs both enough shards and a free place, so with every place taken the button
  // stays disabled however many shards there are.
  b.set_disabled(shards < Companions::SHARDS_TO_SUMMON ||
                 int64_t(state.sub("owned").size()) >= Companions::SLOTS);
}

void CompanionsScreen::refresh() {
  for (Node* n : kept(*owned_))
    if (n != owned_heading_) {
      // Hidden at once, because a queued row remains in the tree for a while and would otherwise
      // show beside its replacement.
      if (auto* c = dynamic_cast<ui::Control*>(n)) c->hide();
      // Rows in the tree are only queued, since refresh can run inside a press of one of their own
      // buttons, as release does.
      n->is_inside_tree() ? n->queue_free() : n->free();
    }
  clear(*catalogue_);
  const Dict& owned = state.sub("owned");
  essence_->set_text(fmt::format("Esencia espiritual: {}", state.get_int("essence")));
  // A bonus carried by the state takes precedence; it is computed here only when the state has
  // none.
  const std::string resting =
      bonus_text(state.has("bonus") ? state.sub("bonus") : Companions::bonus(state));
  bonus_->set_text(fmt::format("Bonos de los que descansan: {}",
                               resting.empty() ? std::string("ninguno") : resting));
  owned_heading_->set_text(
      fmt::format("Tus acompañantes  {} / {}", owned.size(), Companions::SLOTS));
  for (const DictEntry& e : owned) add_owned(e.key, e.value.as_int(1));
  // Fills the column up to SLOTS: with three places and two companions, one free card is added.
  for (size_t i = owned.size(); i < size_t(Companions::SLOTS); ++i)
    card(*owned_, "", FREE_PLACE, UI::MUTED, "");
  for (const Companions::Entry& e : Companions::CATALOG)
    if (!owned.has(e.id)) add_catalogue(e.id);
}

// Reads the cards back from the nodes. Children that are not rows, such as the heading, are
// skipped, while free places are returned with an empty id and no buttons.
std::vector<CompanionsScreen::Card> CompanionsScreen::cards_of(const ui::VBoxContainer& column) {
  std::vector<Card> out;
  for (Node* n : kept(column)) {
    auto* row = dynamic_cast<ui::HBoxContainer*>(n);
    if (!row) continue;
    Card c;
    c.id = row->get_meta("id").as_text();
    for (Node& child : row->children()) {
      if (child.name() == "Textos") {
        c.title = static_cast<ui::Label*>(child.child(0))->text();
        c.detail = static_cast<ui::Label*>(child.child(1))->text();
      } else if (auto* b = dynamic_cast<ui::Button*>(&child)) {
        c.buttons.emplace_back(b->text(), !b->disabled());
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<CompanionsScreen::Card> CompanionsScreen::owned_cards() const {
  return cards_of(*owned_);
}

std::vector<CompanionsScreen::Card> CompanionsScreen::catalogue_cards() const {
  return cards_of(*catalogue_);
}

// Matches the start of the caption, so "Subir" finds the button whatever cost follows it. Owned
// cards are searched first, and null means no match. Once a release is armed, its button answers
// to "Confirmar" and no longer to "Liberar".
ui::Button* CompanionsScreen::card_button(std::string_view id, std::string_view caption) const {
  for (const ui::VBoxContainer* col : {owned_, catalogue_}) {
    for (Node* n : kept(*col)) {
      auto* row = dynamic_cast<ui::HBoxContainer*>(n);
      if (!row || row->get_meta("id").as_text() != id) continue;
      for (Node& child : row->children()) {
        auto* b = dynamic_cast<ui::Button*>(&child);
        if (b && b->text().starts_with(caption)) return b;
      }
    }
  }
  return nullptr;
}

}  // namespace zerav
