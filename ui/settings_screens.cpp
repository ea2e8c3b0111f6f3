/*
 * Builds three settings screens out of shared widget helpers and ties their controls to stored
 * settings or to a signal. Each constructor calls build before it uses body, keeps raw pointers to
 * the widgets it will update, and ends by filling them in. In the sound and AUTO screens a
 * control's signal runs a handler that stores the change, while refresh goes the other way and
 * loads the controls without firing signals, so loading does not write anything back. The report
 * screen holds its text in the box until send emits it, and show_result then settles the status
 * line and the button.
 */
#include "ui/settings_screens.hpp"

#include "audio/volumes.hpp"
#include "engine/core/unicode.hpp"
#include "shared/auto_rules.hpp"
#include "shared/bug_report.hpp"
#include "shared/classes.hpp"
#include "shared/comfort.hpp"
#include "shared/skill_db.hpp"
#include "ui/onscreen_keyboard.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <cmath>

namespace zerav {

namespace {

// The width is a minimum, so wide content can still stretch the column.
ui::VBoxContainer& column(ui::Control& body, float width) {
  auto& col = body.make_child<ui::VBoxContainer>("Columna");
  col.set_custom_minimum_size({width, 0.0f});
  col.add_theme_constant_override("separation", 12);
  return col;
}

// The range starts at 0 and ends at `top`. The caller sets the value afterwards and connects its
// own handler.
ui::HSlider& make_slider(ui::Control& parent, double top, double step) {
  auto& s = parent.make_child<ui::HSlider>("Deslizador");
  s.set_range(0.0, top);
  s.set_step(step);
  s.set_custom_minimum_size({320.0f, 32.0f});
  s.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  s.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  s.set_focus_mode(ui::FocusMode::NONE);
  return s;
}

// The minimum height is the shared touch size; a caller that needs a fixed width replaces the
// whole minimum size, as the technique grid does.
ui::CheckButton& switch_of(ui::Control& parent, std::string_view caption) {
  auto& b = parent.make_child<ui::CheckButton>("Interruptor", std::string(caption));
  b.set_toggle_mode(true);
  b.set_focus_mode(ui::FocusMode::NONE);
  b.set_custom_minimum_size({0.0f, BaseScreen::TOUCH});
  b.add_theme_font_size_override("font_size", 17);
  return b;
}

}  // namespace

// --- Report -------------------------------------------------------------------------------------

ReportScreen::ReportScreen() : GameScreen("report", "Reportar problema") {
  build(title());
  auto& col = column(*body, 720.0f);
  text(col, INTRO, 17, UI::BONE).set_autowrap(true);
  text(col, "Tipo de problema", 16, UI::GOLD_LIGHT, true);
  categories_ = &col.make_child<ui::OptionButton>("Categoria");
  // Items are added in the order of CATEGORIES, so the selected index can be used directly as an
  // index into that table.
  for (const BugReport::Category& c : BugReport::CATEGORIES)
    categories_->add_item(std::string(c.label));
  categories_->set_custom_minimum_size({360.0f, TOUCH});
  categories_->set_h_size_flags(ui::SIZE_SHRINK_BEGIN);
  categories_->set_focus_mode(ui::FocusMode::NONE);
  text(col, "Qué pasó", 16, UI::GOLD_LIGHT, true);
  box_ = &col.make_child<ui::TextEdit>("Texto");
  box_->set_placeholder(std::string(PLACEHOLDER));
  box_->set_custom_minimum_size({0.0f, 220.0f});
  // edited() writes to counter_ and send_, which are created further down, so the box's text must
  // not change before the constructor reaches its end.
  box_->text_changed.connect(*this, [this] { edited(); });
  auto& row = col.make_child<ui::HBoxContainer>("Envio");
  row.add_theme_constant_override("separation", 16);
  counter_ = &text(row, "", 15, UI::MUTED);
  counter_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  counter_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  send_ = &button(row.make_child<ui::Button>("Enviar"), SEND, [this] { send(); });
  send_->set_custom_minimum_size({220.0f, TOUCH});
  status_ = &text(col, "", 16, UI::BONE);
  status_->set_autowrap(true);
  // Sets the first counter text and the button state for the empty box, now that all the widgets
  // exist.
  edited();
}

// A negative index, meaning no selection, falls back to the first category, so the table is not
// read out of bounds.
std::string ReportScreen::category() const {
  const int i = categories_->selected();
  return std::string(BugReport::CATEGORIES[size_t(i >= 0 ? i : 0)].id);
}

void ReportScreen::choose_category(int index) {
  categories_->select(index);
}

void ReportScreen::set_text(std::string_view t) {
  box_->set_text(t);
  edited();
}

// Runs after each change of the text and keeps three things in step: the length limit, the counter
// and whether the button can be pressed. Text over TEXT_MAX is cut and put back with the caret at
// its end. With a limit of 500, a paste of 620 leaves 500 and the counter reads "500 / 500".
void ReportScreen::edited() {
  std::string t = box_->text();
  const size_t max = size_t(BugReport::TEXT_MAX);
  if (text::length(t) > max) {
    t = text::cut(t, max);
    box_->set_text(t);
    box_->set_caret(max);
  }
  counter_->set_text(fmt::format("{} / {}", text::length(t), max));
  send_->set_disabled(!BugReport::problem_with(t).empty());
}

ui::Color ReportScreen::status_colour() const {
  return status_->theme_color("font_color");
}

// Checks the text again instead of relying on the disabled button, because send() is public and
// can be called directly. A refused text stays in the box and its problem goes to the status line.
void ReportScreen::send() {
  const std::string t = box_->text();
  if (const std::string problem = BugReport::problem_with(t); !problem.empty()) {
    status_->set_text(problem);
    status_->add_theme_color_override("font_color", REFUSED);
    return;
  }
  // The button and the status change before the signal goes out, so a listener that answers at
  // once through show_result has the last word. The disabled button also stops a second press
  // while the answer is pending.
  send_->set_disabled(true);
  status_->set_text(SENDING);
  status_->add_theme_color_override("font_color", UI::BONE);
  report_sent.emit(category(), BugReport::clean_text(t));
}

// A successful answer empties the box, while a failed one keeps the text so the player can try
// again. The closing edited() recomputes the counter and the button, which send() had disabled.
void ReportScreen::show_result(const Dict& data) {
  GameScreen::show_result(data);
  const bool ok = data.get_bool("ok");
  status_->set_text(data.get_text("text"));
  status_->add_theme_color_override("font_color", ok ? UI::GOLD_LIGHT : REFUSED);
  if (ok) box_->set_text("");
  edited();
}

// Clears the status of the last report but keeps any unsent text. Focus is taken only when the box
// is in the tree, so the screen can also be opened detached.
void ReportScreen::open() {
  GameScreen::open();
  status_->set_text("");
  edited();
  if (box_->is_inside_tree()) box_->grab_focus();
}

// --- Sound --------------------------------------------------------------------------------------

SoundScreen::SoundScreen() : SoundScreen(TouchKeyboard::touch_platform()) {}

SoundScreen::SoundScreen(bool mobile) : GameScreen("sound", "Sonido") {
  build(title());
  auto& col = column(*body, 640.0f);
  // sliders_ and percents_ have three slots each, so CHANNELS must not grow past three without
  // enlarging them.
  for (size_t i = 0; i < Volumes::CHANNELS.size(); ++i) {
    auto& row = col.make_child<ui::HBoxContainer>("Canal");
    row.add_theme_constant_override("separation", 16);
    auto& name = text(row, Volumes::CHANNELS[i].name, 19, UI::GOLD_LIGHT, true);
    name.set_custom_minimum_size({140.0f, 0.0f});
    name.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    sliders_[i] = &make_slider(row, 100.0, 5.0);
    percents_[i] = &text(row, "", 17, UI::BONE);
    percents_[i]->set_custom_minimum_size({70.0f, 0.0f});
    percents_[i]->set_h_align(ui::HAlign::RIGHT);
    percents_[i]->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    // Connected after the percent label exists, because move_slider writes to it. The index is
    // captured by value, since the loop variable is gone when the signal fires.
    sliders_[i]->value_changed.connect(*this, [this, i](double v) { move_slider(i, v); });
  }
  if (mobile) {
    keyboard_ = &switch_of(col, KEYBOARD);
    keyboard_->toggled.connect(*this, [](bool on) { Comfort::set_game_keyboard(on); });
  }
  refresh();
}

// Serves both the slider's signal and direct calls. A direct call with a new value first moves the
// slider and stores nothing; the signal then re-enters with the slider's own value, and that pass
// updates the label and saves.
void SoundScreen::move_slider(size_t channel, double value) {
  if (sliders_[channel]->value() != value) {
    sliders_[channel]->set_value(value);  // comes back here through value_changed
    return;
  }
  // The label shows the nearest whole percent, while set_level receives the unrounded value.
  percents_[channel]->set_text(fmt::format("{} %", int64_t(std::lround(value))));
  Volumes::set_level(Volumes::CHANNELS[channel].id, value);
}

void SoundScreen::refresh() {
  for (size_t i = 0; i < Volumes::CHANNELS.size(); ++i) {
    const int level = Volumes::level(Volumes::CHANNELS[i].id);
    sliders_[i]->set_value_no_signal(level);
    percents_[i]->set_text(fmt::format("{} %", level));
  }
  // keyboard_ stays null when the screen was built for a device without touch.
  if (keyboard_) keyboard_->set_pressed_no_signal(Comfort::game_keyboard_on());
}

// --- AUTO ---------------------------------------------------------------------------------------

AutoScreen::AutoScreen() : GameScreen("auto", "Automático") {
  build(title());
  auto& col = column(*body, 700.0f);
  for (size_t i = 0; i < POTIONS.size(); ++i) {
    auto& row = col.make_child<ui::HBoxContainer>("Pocion");
    row.add_theme_constant_override("separation", 16);
    auto& name = text(row, POTIONS[i].caption, 19, UI::GOLD_LIGHT, true);
    name.set_custom_minimum_size({190.0f, 0.0f});
    name.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    sliders_[i] = &make_slider(row, AutoRules::MAX_AT, AutoRules::STEP);
    captions_[i] = &text(row, "", 17, UI::BONE);
    captions_[i]->set_custom_minimum_size({130.0f, 0.0f});
    captions_[i]->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    sliders_[i]->value_changed.connect(*this, [this, i](double v) { move_slider(i, v); });
  }
  text(col, TECHNIQUES, 17, UI::MUTED);
  auto& grid = col.make_child<ui::GridContainer>("Tecnicas");
  grid.set_columns(2);
  grid.add_theme_constant_override("h_separation", 24);
  grid.add_theme_constant_override("v_separation", 8);
  for (size_t i = 0; i < SKILL_KEYS.size(); ++i) {
    switches_[i] = &switch_of(grid, "");
    switches_[i]->set_custom_minimum_size({330.0f, TOUCH});
    switches_[i]->toggled.connect(*this, [this, i](bool on) { toggle(i, on); });
  }
  refresh();
}

// Zero or less means the potion is never used: 0 gives "nunca" and 30 gives "bajo el 30 %".
std::string AutoScreen::threshold_text(int64_t value) {
  return value <= 0 ? std::string("nunca") : fmt::format("bajo el {} %", value);
}

// The ultimate's name depends on the hero alone, with "Definitiva" standing in when there is none;
// the other kinds are looked up in the loadout. `technique` indexes SKILL_KEYS unchecked and must
// be 0 to 3. Index 0 is kind "skill" on key 2, so its text ends in "  [2]".
std::string AutoScreen::switch_text(std::string_view hero, const Dict& loadout, size_t technique) {
  const std::string h = Classes::sanitize(hero);
  const KeyHint& k = SKILL_KEYS[technique];
  std::string name;
  if (k.kind == "ultimate") {
    name = std::string(Skills::ultimate(h));
    if (name.empty()) name = "Definitiva";
  } else {
    name = Skills::equipped(h, k.kind, loadout).get_text("name");
  }
  return fmt::format("{}  [{}]", name, k.key);
}

// Refreshes first, so that rules or a loadout changed since the last visit are in the widgets
// before the base class opens the screen.
void AutoScreen::open() {
  refresh();
  GameScreen::open();
}

// Reads the rules once, so all the sliders and switches show the same state. The switch captions
// are rebuilt too, because they depend on the hero and the loadout.
void AutoScreen::refresh() {
  const Dict rules = AutoRules::current();
  for (size_t i = 0; i < POTIONS.size(); ++i) {
    const int64_t at = rules.get_int(POTIONS[i].key);
    sliders_[i]->set_value_no_signal(double(at));
    captions_[i]->set_text(threshold_text(at));
  }
  for (size_t i = 0; i < SKILL_KEYS.size(); ++i) {
    switches_[i]->set_pressed_no_signal(AutoRules::allows(rules, SKILL_KEYS[i].kind));
    switches_[i]->set_text(switch_text(hero, loadout, i));
  }
}

// Works in two passes like SoundScreen::move_slider: a differing value moves the slider, whose
// signal comes back here to store it.
void AutoScreen::move_slider(size_t potion, double value) {
  if (sliders_[potion]->value() != value) {
    sliders_[potion]->set_value(value);
    return;
  }
  const int64_t at = std::lround(value);
  captions_[potion]->set_text(threshold_text(at));
  // The new rules are made from the current ones with one key replaced, not from what the other
  // widgets show.
  AutoRules::set_current(AutoRules::with(AutoRules::current(), POTIONS[potion].key, at));
}

// A direct call flips the switch first and leaves the saving to the toggled signal; when the
// switch already agrees with `on`, the rule is stored.
void AutoScreen::toggle(size_t technique, bool on) {
  if (switches_[technique]->is_pressed() != on) {
    switches_[technique]->set_pressed(on);
    return;
  }
  AutoRules::set_current(
      AutoRules::with_skill(AutoRules::current(), SKILL_KEYS[technique].kind, on));
}

}  // namespace zerav
