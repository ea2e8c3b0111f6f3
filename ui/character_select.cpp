/*
 * Shows one saved character and reports what the player wants done with it. `show_character`
 * stores the entry and fills the texts, the viewer and the removal question from it; the start
 * button and the confirmed dialog then emit that stored entry, so it has to be set first. Nothing
 * is started, created or removed here: whoever listens to the signals does that.
 */
#include "ui/character_select.hpp"

#include "engine/ui/containers.hpp"
#include "shared/classes.hpp"
#include "shared/looks.hpp"
#include "ui/skin_picker.hpp"
#include "ui/start_kit.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

namespace zerav {

std::string CharacterSelect::card_for(const Dict& entry) {
  return fmt::format("Lv.{}   {}\n{}", entry.get_int("level", 1), entry.get_text("name"),
                     Classes::stats(entry.get_text("hero")).title);
}

std::string CharacterSelect::confirm_text_for(const Dict& entry) {
  return fmt::format(
      "Se quita a {} de este equipo. El progreso guardado en el servidor no se borra.\n"
      "¿Eliminarlo de la lista?",
      entry.get_text("name"));
}

// Builds the controls once and keeps pointers to those that change later. The screen ends hidden,
// and `show_character` does not show it, so the caller has to.
CharacterSelect::CharacterSelect() : ui::Control("SeleccionDePersonaje") {
  set_anchors_preset(ui::Preset::FULL_RECT);
  StartKit::background(*this, ui::rgb(0x0a0d14));

  auto& panel = make_child<ui::PanelContainer>("Detalles");
  StartKit::place(panel, 0.03f, 0.17f, 0.27f, 0.6f);
  panel.add_theme_stylebox_override("panel", UI::box(ui::with_alpha(ui::rgb(0x0d0f1a), 0.9f), 12));
  auto& grid = panel.make_child<ui::GridContainer>("Tabla");
  grid.set_columns(2);
  grid.add_theme_constant_override("h_separation", 24);
  grid.add_theme_constant_override("v_separation", 12);
  // Two columns make a caption and its value one grid row. The values start blank and are kept by
  // index, so `values_[i]` belongs to `CAPTIONS[i]`.
  for (size_t i = 0; i < CAPTIONS.size(); ++i) {
    StartKit::caption(grid, CAPTIONS[i], 15, UI::MUTED);
    auto& v = StartKit::caption(grid, "", 16, UI::BONE);
    v.set_h_align(ui::HAlign::RIGHT);
    v.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    v.set_autowrap(true);
    values_[i] = &v;
  }

  viewer = &make_child<HeroViewer>();
  StartKit::place(*viewer, 0.3f, 0.1f, 0.7f, 0.88f);

  card_ = &StartKit::caption(*this, "", 22, UI::GOLD_LIGHT);
  StartKit::place(*card_, 0.74f, 0.06f, 0.97f, 0.16f);
  card_->set_h_align(ui::HAlign::RIGHT);
  card_->set_outline_size(4);

  auto& remove = StartKit::button(*this, "Eliminar", "Eliminar personaje", 17);
  StartKit::place(remove, 0.03f, 0.9f, 0.2f, 0.97f);
  remove.pressed.connect(*this, [this] { ask_delete(); });
  auto& create = StartKit::button(*this, "Crear", "Crear personaje nuevo", 17);
  StartKit::place(create, 0.22f, 0.9f, 0.4f, 0.97f);
  create.pressed.connect(*this, [this] { create_requested.emit(); });
  auto& start = StartKit::button(*this, "Iniciar", "Iniciar juego", 24);
  StartKit::place(start, 0.72f, 0.89f, 0.97f, 0.98f);
  start.pressed.connect(*this, [this] {
    // Emits a copy, since `entry` is a public member that a listener may replace, for instance
    // through `show_character`, while the signal is still running.
    const Dict shown = entry;
    start_requested.emit(shown);
  });
  status_ = &StartKit::status_line(*this);
  StartKit::place(*status_, 0.3f, 0.88f, 0.7f, 0.93f);

  StartKit::header(*this, "Selección de personaje", [this] { back_requested.emit(); });

  confirm = &make_child<ui::ConfirmationDialog>("Confirmar");
  confirm->set_title("Eliminar personaje");
  confirm->set_ok_text("Eliminar");
  confirm->set_cancel_text("Cancelar");
  // The delete request leaves from here, after the player confirms; the removal button just opens
  // the dialog.
  confirm->confirmed.connect(*this, [this] {
    const Dict shown = entry;
    delete_requested.emit(shown);
  });
  hide();
}

// The question's text was set by `show_character`, so the dialog names the character on screen.
void CharacterSelect::ask_delete() {
  confirm->popup_centered();
}

// Replaces the whole shown character. The status line is left as it was, so a caller that wants it
// blank calls `set_status` itself.
void CharacterSelect::show_character(const Dict& data, std::string_view server_name) {
  entry = data;
  confirm->set_text(confirm_text_for(entry));
  const std::string clan = entry.get_text("clan");
  const std::string zone = entry.get_text("zone");
  // The order must follow CAPTIONS, because the values are written by index. An empty clan shows a
  // dash and an empty zone shows Valle.
  const std::array<std::string, 6> shown = {
      std::string(server_name),
      entry.get_text("name"),
      std::to_string(entry.get_int("level", 1)),
      std::to_string(entry.get_int("power")),
      clan.empty() ? std::string("-") : clan,
      zone.empty() ? std::string("Valle") : zone,
  };
  for (size_t i = 0; i < shown.size(); ++i) values_[i]->set_text(shown[i]);
  card_->set_text(card_for(entry));
  // The viewer and the remembered look both get the sanitized hero id, so that they agree on the
  // hero even when the entry's own id is not usable.
  const std::string hero = Classes::sanitize(entry.get_text("hero"));
  viewer->show_hero(hero, SkinPicker::last_skin(), Looks::last(hero));
}

void CharacterSelect::set_status(std::string_view message) {
  status_->set_text(message);
}

}  // namespace zerav
