/*
 * Builds a fixed frame once, with title, close button, header and scroll area, and refills the
 * list inside it on every opening. `open` reads the saved characters, `row_for` turns an entry
 * into display text, and `cell` lays out header and rows with the same shares so that their
 * columns line up. A row's button emits the saved entry itself, not the text shown for it.
 */
#include "ui/character_finder.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "shared/characters.hpp"
#include "shared/classes.hpp"
#include "shared/servers.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <memory>

namespace zerav {

namespace {

// Makes one table cell. The width comes from the stretch ratio among its neighbours, so a row must
// use the same shares as the header to stay aligned. The label ignores the pointer.
ui::Label& cell(ui::Control& parent, std::string_view text, float share, const ui::Color& colour) {
  auto& l = parent.make_child<ui::Label>("Celda");
  l.set_text(text);
  l.add_theme_font_size_override("font_size", 18);
  l.add_theme_color_override("font_color", colour);
  l.set_h_align(ui::HAlign::CENTER);
  l.set_v_align(ui::VAlign::CENTER);
  l.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  l.set_v_size_flags(ui::SIZE_FILL);
  l.set_stretch_ratio(share);
  l.set_mouse_filter(ui::MouseFilter::IGNORE);
  return l;
}

}  // namespace

// Works out one row without touching the screen. A server that is not found, or has no name, is
// shown by its id, so the player still sees where the character belongs. Only a server that is
// found and can be entered enables the row.
CharacterFinder::Row CharacterFinder::row_for(const Dict& entry) {
  Row r;
  const std::string id = entry.get_text("server");
  const Dict server = Servers::find(id);
  const std::string listed = server.get_text("name");
  r.server = server.empty() ? id : (listed.empty() ? id : listed);
  r.level = fmt::format("Lv.{}", entry.get_int("level", 1));
  const std::string hero = entry.get_text("hero");
  const std::string name = entry.get_text("name");
  // Without a hero the name stands alone, with no class name or gap before it.
  r.character = hero.empty() ? name : fmt::format("{}  {}", Classes::stats(hero).name, name);
  r.last = Characters::format_time(entry.get_int("last"));
  r.enabled = !server.empty() && Servers::can_enter(server);
  return r;
}

CharacterFinder::CharacterFinder() : ui::Control("Buscador") {
  set_anchors_preset(ui::Preset::FULL_RECT);
  auto& bg = make_child<ui::ColorRect>("Fondo", ui::rgb(0x080a12));
  bg.set_anchors_preset(ui::Preset::FULL_RECT);
  bg.set_opaque_cover(true);
  auto& title = make_child<ui::Label>("Titulo");
  title.set_text("Encontrar mi personaje");
  title.add_theme_font_size_override("font_size", 30);
  title.add_theme_font_override("font", UI::serif());
  title.add_theme_color_override("font_color", UI::GOLD_LIGHT);
  title.set_h_align(ui::HAlign::CENTER);
  title.set_v_align(ui::VAlign::CENTER);
  title.set_anchors(0.0f, 0.06f, 1.0f, 0.14f);
  title.set_offsets(0, 0, 0, 0);
  auto& close = make_child<ui::Button>("Cerrar", "X");
  close.set_anchors_preset(ui::Preset::TOP_RIGHT);
  close.set_offsets(-64, 18, -20, 62);
  close.pressed.connect(*this, [this] { hide(); });
  auto& table = make_child<ui::VBoxContainer>("Tabla");
  table.set_anchors(0.06f, 0.2f, 0.94f, 0.9f);
  table.set_offsets(0, 0, 0, 0);
  table.add_theme_constant_override("separation", 6);
  // The header keeps the rows' inner margin so that the captions stand over their columns.
  auto& frame = table.make_child<ui::PanelContainer>("Marco");
  auto inset = std::make_shared<ui::StyleBoxEmpty>();
  inset->set_content_margin_all(6.0f);
  frame.add_theme_stylebox_override("panel", inset);
  auto& header = frame.make_child<ui::HBoxContainer>("Cabecera");
  header.set_custom_minimum_size({0, 40});
  for (const auto& col : COLUMNS) cell(header, col.caption, col.share, UI::MUTED);
  auto& scroll = table.make_child<ui::ScrollContainer>("Desplazar");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  list_ = &scroll.make_child<ui::VBoxContainer>("Filas");
  list_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  list_->add_theme_constant_override("separation", 6);
  hide();
}

// Shows the table and rebuilds it from the saved list, so changes made since the last opening
// appear. The old row controls and `rows_` are dropped together, as both describe the same
// entries.
void CharacterFinder::open() {
  show();
  while (list_->child_count() > 0) list_->remove_child(*list_->child(0));
  rows_.clear();
  const List entries = Characters::list();
  if (entries.empty()) {
    // The notice is a child of the list like a row, so the next opening clears it too; `rows_`
    // stays empty.
    cell(*list_, EMPTY_TEXT, 1.0f, UI::MUTED).set_custom_minimum_size({0, 58});
    return;
  }
  for (const Value& v : entries) {
    const Dict& entry = v.dict();
    Row r = row_for(entry);
    auto& row = list_->make_child<ui::PanelContainer>("Fila");
    row.add_theme_stylebox_override("panel", UI::box(ui::rgb(0x111627), 6));
    auto& line = row.make_child<ui::HBoxContainer>("Linea");
    line.set_custom_minimum_size({0, 58});
    cell(line, r.server, COLUMNS[0].share, UI::BONE);
    cell(line, r.level, COLUMNS[1].share, UI::BONE);
    cell(line, r.character, COLUMNS[2].share, UI::BONE);
    cell(line, r.last, COLUMNS[3].share, UI::BONE);
    auto& go = line.make_child<ui::Button>("Conectar", "Conectar");
    go.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    // The button takes the share of the fifth column, whose header caption is blank, and so keeps
    // the other four under their captions.
    go.set_stretch_ratio(COLUMNS[4].share);
    go.set_disabled(!r.enabled);
    // The lambda holds its own copy of the entry, because `entries` is gone once `open` returns
    // and the press comes later.
    go.pressed.connect(*this, [this, entry] { connect_requested.emit(entry); });
    rows_.push_back(std::move(r));
  }
}

}  // namespace zerav
