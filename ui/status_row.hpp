// The own status-effect row beside the player panel's bars: small round icons in a grid of four
// columns and two rows with their stacks and time left, an overflow counter, a column of larger
// portraits with a draining ring for companion effects, and a tooltip for the icon under the
// pointer (or under a finger held for 400 ms). It feeds itself from the hub's status-effect
// list. Its icon choice, time text, tooltip lines and tooltip box serve the target bar too.
#pragma once

#include "engine/core/value.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/font.hpp"

#include <functional>

#include <glm/vec2.hpp>

#include <optional>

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
inline constexpr float ICON = 20.0f;
inline constexpr glm::vec2 STEP{24.0f, 32.0f};
inline constexpr int COLUMNS = 4, ROWS = 2, SLOTS = COLUMNS * ROWS;
inline constexpr float COMPANION = 34.0f;
inline constexpr int64_t HOLD_MS = 400;
inline constexpr glm::vec2 SIZE{140.0f, 64.0f};

// Sort rank of a kind ("buff" 0, "food" 1, "debuff" 2, any other 3).
int order(std::string_view kind);
// Ring colour of a kind; GOLD for a kind outside the table.
ui::Color border(std::string_view kind);

// The one icon choice of a status effect, for the own row and the target's icons alike: its own
// `icon` when not empty, else the icon of three effects that carry none ("in_combat",
// "pvp_lock", "notoriety"), else the icon of its definition in the effect rules, else the
// generic icon of its kind ("buff" when absent; the definition's kind wins), else "buff_attack".
std::string icon_of(std::string_view id, std::string_view icon = {}, std::string_view kind = {});
std::string icon_of(const Dict& entry);

struct Split {
  List effects, companions;
};
// The companions in their order, the others sorted by kind rank (buff < food < debuff).
Split split(const List& list);
struct Visible {
  int shown = 0, more = 0;
};
// Up to 8 entries all show; beyond, 7 show and the eighth slot counts the rest.
Visible visible_count(int total);
glm::vec2 slot_center(int i);
glm::vec2 companion_center(int i);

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

namespace zerav {

class EffectRow : public ui::Control {
 public:
  EffectRow();

  // The monotonic millisecond clock the times count on (tests set their own).
  std::function<int64_t()> now_ms;

  void set_effects(const List& list, int64_t at_ms);
  const List& effects() const { return effects_; }
  const List& companions() const { return companions_; }
  int64_t received_ms() const { return received_ms_; }
  // The entry and the anchor of a hover index (effects first, then companions); empty when
  // the index names nothing shown.
  struct Hovered {
    Dict entry;
    glm::vec2 anchor{0.0f};
  };
  std::optional<Hovered> hovered(int index) const;
  int hovered_index() const { return hover_; }
  bool tooltip_shown() const;
  // The hover index under a point of the row, -1 for none.
  int index_at(glm::vec2 at) const;
  void pointer_motion(glm::vec2 at);
  void pointer_touch(glm::vec2 at, bool down);
  void step();
  int redraws() const { return redraws_; }

 protected:
  void enter_tree() override;
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;
  void on_hover_changed(bool hovered) override;

 private:
  void process(double) override { step(); }
  double left_of(const Dict& entry) const;
  void redraw();
  void draw_effect(ui::Canvas& c, const Dict& e, glm::vec2 centre) const;
  void draw_companion(ui::Canvas& c, const Dict& e, glm::vec2 centre) const;

  List effects_, companions_;
  int64_t received_ms_ = 0;
  std::vector<int64_t> shown_;
  int hover_ = -1;
  int64_t press_ms_ = -1;
  bool hold_drawn_ = false;
  bool hooked_ = false;
  int redraws_ = 0;
};

}  // namespace zerav
