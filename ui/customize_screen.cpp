/*
 * Builds the look editor and keeps its sliders, hair chips, viewer and undo list in step with one
 * set of look parts. A preset, swatch or hair press goes through set_look, which cleans the code,
 * shows it, records it and copies it back into the controls. A slider writes its own part straight
 * away and records when its drag ends. Undo and redo move a position in the list of codes and load
 * that entry without recording it. The open method starts a session for a hero, and create sends
 * out the code of the current parts.
 */
#include "ui/customize_screen.hpp"

#include "engine/ui/label.hpp"
#include "ui/start_kit.hpp"
#include "ui/ui_style.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace zerav {

namespace {

// A preset's tile: a colour block, the hair strip when it has one, and its name.
struct PresetTile : ui::BaseButton {
  // The index is used unchecked on Looks::PRESETS in draw, so it must come from a loop over that
  // table, as in the screen's constructor. The minimum width of 0 leaves the tile's width to the
  // grid, while the height stays at least 104.
  explicit PresetTile(size_t i) : ui::BaseButton("Preajuste"), index(i) {
    set_custom_minimum_size({0, 104});
    set_h_size_flags(ui::SIZE_EXPAND_FILL);
  }
  void draw(ui::Canvas& c) override {
    const glm::vec2 s = size();
    if (draw_mode() == ui::DrawMode::HOVER || draw_mode() == ui::DrawMode::PRESSED) {
      UI::box(StartKit::CHOSEN_FILL, 6, UI::GOLD)->draw(c, ui::Rect2({0, 0}, s));
    } else {
      UI::box(ui::rgb(0x12131e), 6, UI::GOLD_DIM)->draw(c, ui::Rect2({0, 0}, s));
    }
    const Looks::Preset& p = Looks::PRESETS[index];
    // The block starts 8 below the top and is 42 shorter than the tile: at a height of 104 it runs
    // from 8 to 70 and leaves 34 for the name.
    c.draw_rect(ui::Rect2(8, 8, s.x - 16, s.y - 42), CustomizeScreen::preset_color(index));
    // Painted after the block, so the strip covers its top 16 units. A preset without a hair
    // colour shows the block alone.
    if (!p.hair.empty()) c.draw_rect(ui::Rect2(8, 8, s.x - 16, 16), ui::rgb(p.hair));
    ui::TextStyle t;
    t.align = ui::HAlign::CENTER;
    t.width = s.x;
    const ui::Font& font = *UI::sans();
    c.draw_string(font, {0.0f, s.y - 14.0f + 0.35f * 14.0f}, p.name, 14.0f, UI::BONE, t);
  }
  size_t index;
};

}  // namespace

// Hue is given in turns, not degrees. The hue circle is cut into six sectors: i picks the sector,
// f is the way through it, and p, q and t are the low, falling and rising channels. For h =
// 200/360, s = 0.6, v = 0.85: h * 6 is 3.33, so sector 3 with f = 0.33, p = 0.34 and q = 0.68,
// giving (0.34, 0.68, 0.85).
ui::Color CustomizeScreen::from_hsv(float h, float s, float v) {
  // Wraps any finite hue into one turn, so -0.25 becomes 0.75. Negative look hues rely on this.
  h = h - std::floor(h);
  const float i = std::floor(h * 6.0f);
  const float f = h * 6.0f - i;
  const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  // A tiny negative hue can round up to exactly 1.0 in the wrap above, which makes i = 6; the
  // modulo folds it back to sector 0.
  switch (int(i) % 6) {
    case 0:
      return {v, t, p, 1.0f};
    case 1:
      return {q, v, p, 1.0f};
    case 2:
      return {p, v, t, 1.0f};
    case 3:
      return {p, q, v, 1.0f};
    case 4:
      return {t, p, v, 1.0f};
    default:
      return {v, p, q, 1.0f};
  }
}

// Preset 0 has a fixed grey and the others get a colour worked out from their hue, saturation and
// brightness percentages. The result is only for the tile; the look itself comes from
// Looks::preset.
ui::Color CustomizeScreen::preset_color(size_t index) {
  if (index == 0) return ui::rgb(0x8a8494);
  const Looks::Preset& p = Looks::PRESETS[index % Looks::PRESETS.size()];
  // A saturation below 60 is shown as a flat 0.5. Above that, 100 gives 0.71, and the cap of 0.85
  // is reached at 119.
  const float s = p.sat < 60 ? 0.5f : std::clamp(float(p.sat) / 140.0f, 0.2f, 0.85f);
  const float v = std::clamp(float(p.val) / 130.0f, 0.3f, 0.95f);
  // The remainder keeps the sign, so a hue of -40 goes in as -0.11 and from_hsv wraps it to 0.89,
  // which is 320 degrees.
  return from_hsv(float(p.hue % 360) / 360.0f, s, v);
}

// Creates the controls once and leaves the screen hidden until open shows it. The member pointers
// filled here are used without null checks by the other methods.
CustomizeScreen::CustomizeScreen() : ui::Control("Personalizar") {
  set_anchors_preset(ui::Preset::FULL_RECT);
  StartKit::background(*this, ui::rgb(0x0a0b13));
  viewer = &make_child<HeroViewer>();
  StartKit::place(*viewer, 0.3f, 0.08f, 0.7f, 0.93f);
  StartKit::header(*this, "Personalizar", [this] { back_requested.emit(); });

  // Presets.
  auto& col = make_child<ui::VBoxContainer>("Preajustes");
  StartKit::place(col, 0.02f, 0.14f, 0.29f, 0.97f);
  col.add_theme_constant_override("separation", 8);
  auto& cap = StartKit::caption(col, "Preajuste", 20, UI::GOLD_LIGHT);
  cap.set_h_align(ui::HAlign::CENTER);
  auto& scroll = col.make_child<ui::ScrollContainer>("Desplazar");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  auto& grid = scroll.make_child<ui::GridContainer>("Cuadricula");
  grid.set_columns(3);
  grid.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  grid.add_theme_constant_override("h_separation", 8);
  grid.add_theme_constant_override("v_separation", 8);
  for (size_t i = 0; i < Looks::PRESETS.size(); ++i) {
    auto& tile = grid.make_child<PresetTile>(i);
    tile.set_focus_mode(ui::FocusMode::NONE);
    tile.pressed.connect(*this, [this, i] { press_preset(i); });
  }
  presets_ = &col;

  // The panel box with its two panels.
  auto& box = make_child<ui::PanelContainer>("Caja");
  StartKit::place(box, 0.72f, 0.14f, 0.98f, 0.62f);
  box.add_theme_stylebox_override(
      "panel", UI::box(ui::with_alpha(ui::rgb(0x0d0f1a), 0.94f), 14, UI::GOLD_DIM));
  box_ = &box;
  auto& stack = box.make_child<ui::VBoxContainer>("Paneles");
  auto& precise = stack.make_child<ui::VBoxContainer>("Preciso");
  precise.add_theme_constant_override("separation", 10);
  // The third argument is the slider's place in sliders_ and also selects the look part in
  // slider_row's switch. Set_look writes the values back in the same order, so the three must
  // change together.
  slider_row(precise, "Saturación", 0, Looks::SAT);
  slider_row(precise, "Brillo", 1, Looks::VAL);
  slider_row(precise, "Tono de piel", 2, Looks::SKIN);
  auto& dye = stack.make_child<ui::VBoxContainer>("Tenir");
  dye.add_theme_constant_override("separation", 10);
  slider_row(dye, "Tono del atuendo", 3, Looks::HUE);
  auto& swatches = dye.make_child<ui::HBoxContainer>("Muestras");
  swatches.add_theme_constant_override("separation", 4);
  for (size_t i = 0; i < SWATCHES.size(); ++i) {
    auto& sw = swatches.make_child<ui::Button>("Muestra");
    sw.set_custom_minimum_size({28, 28});
    sw.set_focus_mode(ui::FocusMode::NONE);
    // The swatch is painted from its plain degrees; press_swatch converts the same number to the
    // signed hue the look uses.
    const float h = float(SWATCHES[i]) / 360.0f;
    sw.add_theme_stylebox_override("normal", UI::box(from_hsv(h, 0.6f, 0.85f), 0, UI::GOLD_DIM));
    sw.add_theme_stylebox_override("hover", UI::box(from_hsv(h, 0.6f, 1.0f), 0, UI::GOLD_LIGHT));
    sw.add_theme_stylebox_override("pressed", UI::box(from_hsv(h, 0.6f, 0.85f), 0, UI::GOLD_LIGHT));
    sw.pressed.connect(*this, [this, i] { press_swatch(i); });
  }
  StartKit::caption(dye, "Cabello y tonos oscuros", 15, UI::MUTED);
  auto& flow = dye.make_child<ui::FlowContainer>("Cabellos");
  flow.add_theme_constant_override("h_separation", 4);
  flow.add_theme_constant_override("v_separation", 4);
  // This loop fills hairs_ by the index of Looks::HAIRS, and set_look walks hairs_ and reads HAIRS
  // by the same index. The array in the header therefore has to be exactly as long as the table.
  for (size_t i = 0; i < Looks::HAIRS.size(); ++i) {
    const Looks::Hair& hair = Looks::HAIRS[i];
    auto& chip = StartKit::button(flow, "Cabello", hair.name, 13);
    // Each chip toggles on its own, but a press ends in set_look, which rewrites the pressed state
    // of the whole row from the chosen hair.
    chip.set_toggle_mode(true);
    StartKit::chosen_look(chip, 8);
    if (!hair.hex.empty()) {
      const ui::Color tint = ui::lightened(ui::rgb(hair.hex), 0.35f);
      for (const char* n : {"font_color", "font_hover_color", "font_pressed_color"})
        chip.add_theme_color_override(n, tint);
    }
    chip.pressed.connect(*this, [this, i] { press_hair(i); });
    hairs_[i] = &chip;
  }
  // The order has to match toggle_text below and the argument of toggle_panel: 0 is the precise
  // panel, 1 the dye panel.
  panels_ = {&precise, &dye};
  precise.hide();
  dye.hide();
  box.hide();

  const std::array<std::string_view, 2> toggle_text = {"Ajuste preciso", "Teñir atuendo"};
  for (int i = 0; i < 2; ++i) {
    auto& t = StartKit::button(*this, "Panel", toggle_text[size_t(i)], 18);
    const float y = i == 0 ? 0.66f : 0.76f;
    StartKit::place(t, 0.74f, y, 0.96f, y + 0.08f);
    t.set_toggle_mode(true);
    StartKit::chosen_look(t);
    t.pressed.connect(*this, [this, i] { toggle_panel(i); });
    toggles_[size_t(i)] = &t;
  }

  auto& row = make_child<ui::HBoxContainer>("Arriba");
  StartKit::place(row, 0.8f, 0.02f, 0.98f, 0.11f);
  row.add_theme_constant_override("separation", 8);
  view_ = &StartKit::button(row, "Ver", "Ver", 17);
  view_->set_toggle_mode(true);
  view_->set_tooltip_text(std::string(VIEW_TIP));
  StartKit::chosen_look(*view_);
  // Connected to toggled rather than pressed, because the handler needs the new state.
  // Set_view_only writes that state back without a signal and so does not call itself again.
  view_->toggled.connect(*this, [this](bool on) { set_view_only(on); });
  undo_ = &StartKit::button(row, "Deshacer", "<", 20);
  undo_->set_tooltip_text("Deshacer");
  undo_->pressed.connect(*this, [this] { undo(); });
  redo_ = &StartKit::button(row, "Rehacer", ">", 20);
  redo_->set_tooltip_text("Rehacer");
  redo_->pressed.connect(*this, [this] { redo(); });
  for (ui::Button* b : {view_, undo_, redo_}) {
    b->set_custom_minimum_size({56, 0});
    b->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  }
  // The history starts with a single entry, so there is nothing to step to in either direction.
  undo_->set_disabled(true);
  redo_->set_disabled(true);

  create_ = &StartKit::button(*this, "Crear", "Crear personaje", 24);
  StartKit::place(*create_, 0.72f, 0.89f, 0.97f, 0.98f);
  create_->pressed.connect(*this, [this] { create(); });
  hide();
}

// Adds a caption and a slider bound to one look part. While it is dragged, the part and the viewer
// follow live; the history gets an entry only when the drag ends, so one drag is one undo step.
ui::HSlider& CustomizeScreen::slider_row(ui::Control& panel, std::string_view caption, size_t index,
                                         Looks::Range range) {
  StartKit::caption(panel, caption, 15, UI::BONE);
  auto& s = panel.make_child<ui::HSlider>("Deslizador");
  s.set_range(double(range.lo), double(range.hi));
  s.set_step(1.0);
  s.set_custom_minimum_size({0, 26});
  // Saturation and brightness start at 100 and the two tones at 0, set silently before the handler
  // is connected.
  s.set_value_no_signal(index == 0 || index == 1 ? 100.0 : 0.0);
  s.value_changed.connect(*this, [this, index](double v) {
    // Set_look moves the sliders one after another; without this guard each move would write back
    // into parts_ and redraw the viewer.
    if (syncing_) return;
    // Rounds to the nearest whole number, so -39.9999 becomes -40, where a plain cast would cut it
    // to -39.
    const int64_t whole = int64_t(std::lround(v));
    switch (index) {
      case 0:
        parts_.sat = whole;
        break;
      case 1:
        parts_.val = whole;
        break;
      case 2:
        parts_.skin = whole;
        break;
      default:
        parts_.hue = whole;
        break;
    }
    viewer->show_hero(hero, viewer->skin(), code());
  });
  // The flag passed by the signal is ignored, since record itself drops a code equal to the
  // current entry.
  s.drag_ended.connect(*this, [this](bool) { record(code()); });
  sliders_[index] = &s;
  return s;
}

// Starts a new session: the history is replaced by the cleaned look alone, so undo cannot reach an
// earlier hero's looks.
void CustomizeScreen::open(std::string_view hero_id, std::string_view skin, std::string_view look) {
  hero = std::string(hero_id);
  const std::string clean = Looks::sanitize(Value(std::string(look)));
  // Must come before set_look, which reads the skin back from the viewer and would otherwise use
  // the previous one.
  viewer->show_hero(hero, skin, clean);
  history_ = {clean};
  pos_ = 0;
  update_history_buttons();
  set_look(clean, false);
  show();
}

// Replaces the whole set of parts. The code recorded and shown is encoded again from the parsed
// parts, so it can differ in form from the one passed in.
void CustomizeScreen::set_look(std::string_view code_in, bool recording) {
  parts_ = Looks::parse(Looks::sanitize(Value(std::string(code_in))));
  const std::string now = code();
  viewer->show_hero(hero, viewer->skin(), now);
  if (recording) record(now);
  syncing_ = true;
  sliders_[0]->set_value(double(parts_.sat));
  sliders_[1]->set_value(double(parts_.val));
  sliders_[2]->set_value(double(parts_.skin));
  sliders_[3]->set_value(double(parts_.hue));
  syncing_ = false;
  for (size_t i = 0; i < hairs_.size(); ++i)
    hairs_[i]->set_pressed_no_signal(Looks::HAIRS[i].hex == parts_.hair);
}

// Adds a code after the current position and drops whatever redo could have reached. With A, B, C
// and the position on B, recording D leaves A, B, D with the position on D. It reads
// history_[pos_] unchecked, so the history must never be empty.
void CustomizeScreen::record(const std::string& c) {
  if (history_[pos_] == c) return;
  history_.resize(pos_ + 1);
  history_.push_back(c);
  pos_ = history_.size() - 1;
  update_history_buttons();
}

// Has to run after each change of pos_ or history_: can_undo and can_redo read their answer from
// these buttons.
void CustomizeScreen::update_history_buttons() {
  undo_->set_disabled(pos_ == 0);
  redo_->set_disabled(pos_ + 1 >= history_.size());
}

// The position moves first and then that entry is loaded, with recording off because it is already
// in the list. At the first entry it just loads the same look again.
void CustomizeScreen::undo() {
  if (pos_ > 0) --pos_;
  set_look(history_[pos_], false);
  update_history_buttons();
}

void CustomizeScreen::redo() {
  if (pos_ + 1 < history_.size()) ++pos_;
  set_look(history_[pos_], false);
  update_history_buttons();
}

// A preset is a full look code, so it overwrites each part, while a swatch or a hair chip changes
// one and keeps the rest.
void CustomizeScreen::press_preset(size_t index) {
  set_look(Looks::preset(index), true);
}

void CustomizeScreen::press_swatch(size_t index) {
  // Hues above 180 degrees turn negative: the swatch at 200 stores -160 and the one at 320 stores
  // -40, while 160 stays as it is.
  parts_.hue = swatch_hue(SWATCHES[index]);
  set_look(code(), true);
}

void CustomizeScreen::press_hair(size_t index) {
  parts_.hair = std::string(Looks::HAIRS[index].hex);
  set_look(code(), true);
}

// At most one panel is open at a time. With panel 0 open, asking for 1 closes 0 and opens 1;
// asking for 0 again closes it and the box too.
void CustomizeScreen::toggle_panel(int which) {
  // Read before the loop hides both panels; afterwards the answer would always be true.
  const bool opening = !panels_[size_t(which)]->is_visible();
  for (size_t i = 0; i < 2; ++i) {
    panels_[i]->hide();
    toggles_[i]->set_pressed_no_signal(false);
  }
  if (opening) {
    panels_[size_t(which)]->show();
    toggles_[size_t(which)]->set_pressed_no_signal(true);
  }
  // In view-only mode the panel's own state still changes, but the box stays hidden until that
  // mode ends.
  box_->set_visible(opening && !view_only_);
}

// Hides the presets, the toggles, the box and the create button; undo, redo and the view button
// stay. The two panels are not touched, so leaving the mode can bring the box back if one of them
// was open.
void CustomizeScreen::set_view_only(bool on) {
  view_only_ = on;
  view_->set_pressed_no_signal(on);
  presets_->set_visible(!on);
  create_->set_visible(!on);
  for (ui::Button* t : toggles_) t->set_visible(!on);
  const bool open = panels_[0]->is_visible() || panels_[1]->is_visible();
  box_->set_visible(!on && open);
}

void CustomizeScreen::create() {
  // Encoded from the parts and not taken from the history, so it matches what the viewer shows.
  const std::string c = code();
  create_requested.emit(c);
}

}  // namespace zerav
