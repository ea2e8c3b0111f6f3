// The status-effect row's tooltip helpers: the time text of an effect, the lines of its
// tooltip and the tooltip box, which the target bar borrows for its own effect icons. The row
// widget itself comes with the player panel.
#pragma once

#include "engine/core/value.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"

#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zerav::StatusRow {

struct Text {
  std::string_view id, name, desc;
};
// Texts for entries that lack their own name or description.
inline constexpr Text TEXTS[] = {
    {"in_combat", "En combate", "No podés viajar ni usar el Retorno hasta salir de la pelea."},
    {"pvp_lock", "Pelea entre jugadores",
     "Peleaste contra otro jugador: no podés viajar por un rato."},
    {"notoriety", "Notoriedad",
     "Cada acumulación es notoriedad; baja una cada tanto si no atacás jugadores."},
    {"safe_regen", "Refugio", "En zona segura: recuperás vida y reponés pociones."},
    {"clan_xp", "Bendición del clan", "Experiencia extra por el nivel del clan."},
    {"pet_skill", "Habilidad de acompañante", "Tu acompañante activó su habilidad."},
};
inline constexpr float TOOLTIP_TEXT = 13.0f;

// "" for a negative (endless) time; else the seconds rounded up, "%ds" below a minute and
// "%d:%02d" from a minute on.
std::string time_text(double seconds);
// The entry's name (or the fallback), its description (or the fallback) when not empty, and
// "Quedan " with the time text, or "Mientras dure" for an endless one. Reads `id`, `name`
// and `desc` of the entry.
std::vector<std::string> tooltip_lines(const Dict& entry, double seconds);
std::string fallback_name(std::string_view id);
// A tooltip box 10 px left of and 26 px below the anchor; it may reach past the widget.
void draw_tooltip(ui::Canvas& canvas, const ui::Font& font, const std::vector<std::string>& lines,
                  glm::vec2 anchor);

}  // namespace zerav::StatusRow
