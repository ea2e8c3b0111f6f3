/*
 * Lets the player pick a hero and type a name, starting from the name saved on disk. The chips,
 * the viewer's steps and the first entry into the tree all go through select(), which keeps
 * `selected`, the texts, the viewer and the pressed chip in agreement. choose() saves both answers
 * and then emits the hero followed by the typed name. The constructor leaves the hero texts empty,
 * since enter_tree() makes the first select() call.
 */
#include "ui/class_select.hpp"

#include "engine/core/files.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/containers.hpp"
#include "shared/class_stats.hpp"
#include "shared/classes.hpp"
#include "shared/skins.hpp"
#include "ui/start_kit.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

namespace {

// The hero's trim colour down the chip's left edge.
struct Strip : ui::Control {
  explicit Strip(ui::Color c) : ui::Control("Franja"), colour(c) {
    // The strip stays out of mouse handling, so a press on it still counts for the chip beneath.
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  void draw(ui::Canvas& c) override { c.draw_rect(ui::Rect2({0, 0}, size()), colour); }
  ui::Color colour;
};

size_t position_of(std::string_view id) {
  const auto it = std::find(ClassSelect::ORDER.begin(), ClassSelect::ORDER.end(), id);
  // An id outside ORDER counts as position 0, so step() always has a valid place to start from.
  return it == ClassSelect::ORDER.end() ? 0 : size_t(it - ClassSelect::ORDER.begin());
}

}  // namespace

std::string ClassSelect::last_hero() {
  const auto text = files::read_user_text(SAVED);
  // A missing file is passed on as empty text, so sanitize() settles the result in that case too.
  return Classes::sanitize(text ? text::trim(*text) : std::string());
}

// Ranks a hero's value within the span of all classes and returns a Spanish adjective; the caller
// gives the ending that agrees with its noun, "o" for Ataque and "a" for Defensa and Vida. With a
// low of 10, a high of 40 and a value of 25, t is 0.5 and the ending "a" gives "media".
std::string ClassSelect::tier(std::string_view id, size_t column, std::string_view ending) {
  double low = ClassStats::BASE[0].values[column], high = low;
  for (const auto& row : ClassStats::BASE) {
    low = std::min(low, row.values[column]);
    high = std::max(high, row.values[column]);
  }
  const double mine = ClassStats::base(id).values[column];
  // The floor of 1 avoids dividing by zero when all classes share one value; t is then 0 and the
  // word is the low one.
  const double t = (mine - low) / std::max(high - low, 1.0);
  const std::string_view stem = t >= 2.0 / 3.0 ? "alt" : t >= 1.0 / 3.0 ? "medi" : "baj";
  return fmt::format("{}{}", stem, ending);
}

std::string ClassSelect::profile(std::string_view id) {
  const std::string_view style = Classes::ranged(id) ? "A distancia" : "Cuerpo a cuerpo";
  return fmt::format("{}  ·  Ataque {}  ·  Defensa {}  ·  Vida {}", style, tier(id, ATTACK, "o"),
                     tier(id, DEFENCE, "a"), tier(id, HEALTH, "a"));
}

ClassSelect::ClassSelect() : ui::Control("EleccionDeClase"), selected(Classes::DEFAULT) {
  set_anchors_preset(ui::Preset::FULL_RECT);
  StartKit::background(*this, ui::rgb(0x0b0b13));

  auto& info = make_child<ui::VBoxContainer>("Informacion");
  StartKit::place(info, 0.03f, 0.2f, 0.27f, 0.7f);
  info.add_theme_constant_override("separation", 10);
  name_ = &StartKit::caption(info, "", 40, UI::GOLD_LIGHT);
  name_->add_theme_font_override("font", UI::serif());
  name_->set_outline_size(4);
  role_ = &StartKit::caption(info, "", 17, UI::BONE);
  role_->set_autowrap(true);
  profile_ = &StartKit::caption(info, "", 15, UI::MUTED);
  profile_->set_autowrap(true);

  viewer = &make_child<HeroViewer>();
  StartKit::place(*viewer, 0.27f, 0.1f, 0.71f, 0.82f);
  viewer->step_requested.connect(*this, [this](int by) { step(by); });

  for (size_t i = 0; i < ORDER.size(); ++i) {
    const Classes::HeroEntry& h = Classes::stats(ORDER[i]);
    auto& chip = make_child<ui::Button>("Ficha", fmt::format("{}   {}", h.name, h.title));
    // Chips start 0.083 apart and are 0.068 tall, leaving a gap of 0.015: the third runs from
    // 0.266 to 0.334. ARC shifts only the left edge.
    const float y = 0.1f + 0.083f * float(i);
    StartKit::place(chip, 0.73f + ARC[i], y, 0.98f, y + 0.068f);
    chip.set_toggle_mode(true);
    chip.set_focus_mode(ui::FocusMode::NONE);
    chip.set_tooltip_text(std::string(h.role));
    chip.set_text_align(ui::HAlign::LEFT);
    chip.add_theme_font_size_override("font_size", 17);
    chip.add_theme_stylebox_override("normal", UI::box(ui::rgb(0x14121c), 10, UI::GOLD_DIM));
    chip.add_theme_stylebox_override("hover", UI::box(ui::rgb(0x1c1a28), 10, UI::GOLD));
    StartKit::chosen_look(chip);
    auto& strip = chip.make_child<Strip>(ui::rgb(std::string_view(h.trim)));
    strip.set_anchors(0, 0, 0, 1);
    strip.set_offsets(0, 0, 6, 0);
    chip.pressed.connect(*this, [this, i] { select(ORDER[i]); });
    chips_[i] = &chip;
  }

  status_ = &StartKit::status_line(*this);
  StartKit::place(*status_, 0.3f, 0.8f, 0.7f, 0.84f);
  name_edit = &make_child<ui::LineEdit>("Nombre");
  StartKit::place(*name_edit, 0.38f, 0.845f, 0.62f, 0.895f);
  name_edit->set_placeholder("Tu nombre");
  name_edit->set_max_length(NAME_LIMIT);
  name_edit->set_alignment(ui::HAlign::CENTER);
  name_edit->add_theme_font_size_override("font_size", 18);
  const auto saved = files::read_user_text(NAME_SAVED);
  name_edit->set_text(saved ? text::trim(*saved) : std::string());
  // Enter in the name field does the same as the "Elegir" button.
  name_edit->text_submitted.connect(*this, [this](const std::string&) { choose(); });
  auto& go = StartKit::button(*this, "Elegir", "Elegir", 24);
  StartKit::place(go, 0.4f, 0.905f, 0.6f, 0.98f);
  go.pressed.connect(*this, [this] { choose(); });

  StartKit::header(*this, "Elección de clase", [this] { back_requested.emit(); });
}

void ClassSelect::enter_tree() {
  ui::Control::enter_tree();
  // Entering the tree again keeps the hero already chosen and redraws nothing.
  if (built_) return;
  built_ = true;
  select(selected);
}

void ClassSelect::select(std::string_view id) {
  // Everything below uses the cleaned id, not the one passed in.
  selected = Classes::sanitize(id);
  const Classes::HeroEntry& h = Classes::stats(selected);
  name_->set_text(h.name);
  role_->set_text(fmt::format("{}\n{}", h.title, h.role));
  profile_->set_text(profile(selected));
  viewer->show_hero(selected, Skins::DEFAULT);
  // The chips are toggles, so pressing the chosen one again would release it; setting all of them
  // here keeps the chosen one down. Doing it without a signal keeps the handlers from calling
  // select() again.
  for (size_t i = 0; i < ORDER.size(); ++i) chips_[i]->set_pressed_no_signal(ORDER[i] == selected);
}

void ClassSelect::set_status(std::string_view message) {
  status_->set_text(message);
}

void ClassSelect::step(int by) {
  const int n = int(ORDER.size());
  // The remainder of a negative step is negative in C++, so n is added before the last modulo.
  // With 6 heroes, one step back from position 0 gives (0 - 1 + 6) % 6 = 5.
  const int at = (int(position_of(selected)) + by % n + n) % n;
  select(ORDER[size_t(at)]);
}

void ClassSelect::choose() {
  // A file that cannot be written is skipped: the choice goes on.
  files::write_user_text(SAVED, selected);
  // The saved name is trimmed, while the signal below carries the field's text exactly as typed.
  files::write_user_text(NAME_SAVED, text::trim(name_edit->text()));
  // The signal takes a reference to this copy, so a listener that calls select() does not alter
  // the id being sent.
  const std::string hero = selected;
  hero_chosen.emit(hero);
  const std::string typed = name_edit->text();
  customize_requested.emit(typed);
}

}  // namespace zerav
