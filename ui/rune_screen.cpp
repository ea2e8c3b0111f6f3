/*
 * Shows a character's rune stones as a list of toggle buttons beside a detail column, and turns a
 * press of the fuse button into a request signal. Inventory enters through `set_progress`, ward
 * counts through the inherited `status`, and answers through `show_result`. `refresh` rebuilds the
 * rows and settles `selected_`, then hands over to `refresh_status`, which fills the detail column
 * from `selected_`, `inv_` and `status`. Fusing changes nothing locally: the stones shown change
 * when a new inventory is set. The static text helpers use no screen state.
 */
#include "ui/rune_screen.hpp"

#include "engine/core/tween.hpp"
#include "shared/grade_db.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

namespace zerav {

namespace {

namespace Runes = RuneStoneUpgradeManager;

// Floats go through fmt for their shortest form, so 2.5 reads "2.5" where `std::to_string` would
// give "2.500000". A value that is neither number nor text becomes an empty string.
std::string value_text(const Value& v) {
  if (v.is_int()) return std::to_string(v.as_int());
  if (v.is_float()) return fmt::format("{}", v.as_float());
  if (v.is_text()) return v.text();
  return "";
}

// The range test must come before the cast: a negative grade turned into `size_t` would become a
// huge index into COLORS.
ui::Color grade_colour(int64_t grade) {
  if (grade < 0 || grade >= GradeDb::COUNT) return UI::BONE;
  return UI::hex_color(GradeDb::COLORS[size_t(grade)], UI::BONE);
}

// Changes ASCII letters only. A word starting with an accented letter begins with a UTF-8 lead
// byte outside 'a'..'z' and is returned as it came, so no multi-byte character gets split.
std::string upper_first(const std::string& s) {
  if (s.empty()) return s;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c >= 'a' && c <= 'z') return std::string(1, char(c - 'a' + 'A')) + s.substr(1);
  return s;
}

}  // namespace

// --- Texts --------------------------------------------------------------------------------------

std::string RuneScreen::stat_name(std::string_view key) {
  constexpr std::string_view PCT = "_pct";
  const bool pct = key.ends_with(PCT);
  if (pct) key.remove_suffix(PCT.size());
  std::string out;
  size_t start = 0;
  // `<=` lets the last word through: `end` is then `key.size()`, and `start = end + 1` passes the
  // size and ends the loop. An empty key makes one pass with an empty word and yields an empty
  // name.
  while (start <= key.size()) {
    size_t end = key.find('_', start);
    if (end == std::string_view::npos) end = key.size();
    const std::string_view word = key.substr(start, end - start);
    std::string_view shown = word;
    for (const auto& [from, to] : WORDS)
      if (from == word) shown = to;
    if (!out.empty()) out += ' ';
    out += shown;
    start = end + 1;
  }
  out = upper_first(out);
  if (pct) out += " %";
  return out;
}

std::string RuneScreen::stat_text(const Dict& stone) {
  std::string out;
  for (const DictEntry& e : Runes::stat_at(stone)) {
    if (!out.empty()) out += ",  ";
    out += fmt::format("{} {}", stat_name(e.key), value_text(e.value));
  }
  return out;
}

// The line starts as the raw outcome id, so an id missing from OUTCOME_TEXT still shows something,
// in BONE.
std::pair<std::string, ui::Color> RuneScreen::result_line(const Dict& data) {
  const std::string outcome = data.get_text("outcome");
  std::string line = outcome;
  ui::Color colour = UI::BONE;
  for (const Outcome& o : OUTCOME_TEXT) {
    if (o.id == outcome) {
      line = std::string(o.text);
      colour = ui::rgb(o.colour);
    }
  }
  // Protection replaces the sentence but not the colour: a protected "DOWNGRADE" reads as
  // PROTECTED in the 0xc9a24e of the downgrade. The stone's title is then added to whichever
  // sentence won.
  if (data.get_bool("protected")) line = std::string(PROTECTED);
  const List& stones = data.sub_list("stones");
  if (!stones.empty() && stones[0].is_dict()) line += ": " + Runes::title(stones[0].dict());
  return {line, colour};
}

std::string RuneScreen::chances_text(int64_t level) {
  const Dict rates = Runes::rates(level);
  std::string out = "Probabilidades:   ";
  // LABELS and OUTCOMES are read with the same index, so both must keep the same order, and LABELS
  // needs an entry for each outcome.
  for (size_t i = 0; i < Runes::OUTCOMES.size(); ++i) {
    if (i > 0) out += "     ";
    out += fmt::format("{} {}%", Runes::LABELS[i], value_text(rates.get(Runes::OUTCOMES[i])));
  }
  return out;
}

// --- The screen ---------------------------------------------------------------------------------

RuneScreen::RuneScreen() : GameScreen("runes", "Piedras Mágicas") {
  // `body` is null until the page is built, so this has to come before the columns are added.
  build(title());
  auto& left = body->make_child<ui::VBoxContainer>("Piedras");
  left.set_custom_minimum_size({420.0f, 0.0f});
  left.add_theme_constant_override("separation", 10);
  counter_ = &text(left, "", 19, UI::GOLD_LIGHT, true);
  auto& scroll = left.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  list_ = &scroll.make_child<ui::VBoxContainer>("Lista");
  list_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  list_->add_theme_constant_override("separation", 6);

  auto& right = body->make_child<ui::VBoxContainer>("Detalle");
  right.set_custom_minimum_size({560.0f, 0.0f});
  right.add_theme_constant_override("separation", 12);
  title_ = &text(right, "", 22, UI::BONE, true);
  detail_ = &text(right, "", 16, UI::BONE);
  detail_->set_autowrap(true);
  chances_ = &text(right, "", 15, UI::MUTED);
  chances_->set_autowrap(true);
  protect_ = &right.make_child<ui::CheckBox>("Proteccion");
  protect_->set_toggle_mode(true);
  protect_->set_focus_mode(ui::FocusMode::NONE);
  protect_->set_custom_minimum_size({0.0f, TOUCH});
  // Toggling the box re-runs `refresh_status`, which itself changes the box with the no-signal
  // setter and so does not call back into this handler.
  protect_->toggled.connect(*this, [this](bool) { refresh_status(); });
  fuse_ = &button(right.make_child<ui::Button>("Fundir"), "Fundir 2 piedras", [this] { fuse(); });
  fuse_->set_h_size_flags(ui::SIZE_SHRINK_BEGIN);
  fuse_->set_custom_minimum_size({300.0f, TOUCH});
  result_ = &text(right, "", 18, UI::BONE, true);
  result_->set_autowrap(true);
  text(right, NOTE, 14, UI::MUTED).set_autowrap(true);
  // Comes last because it writes through the label, list and button pointers assigned above.
  refresh();
}

// Compares sanitized inventories, so an update that brings the same stones leaves the rows alone.
// While hidden, the screen only stores the new inventory.
void RuneScreen::set_progress(const Dict& progress) {
  const Dict inv = Runes::inv_sanitize(progress.get("runes"));
  if (inv == inv_) return;
  inv_ = inv;
  if (is_visible()) refresh();
}

void RuneScreen::open() {
  GameScreen::open();
  // Removes the answer of an earlier visit, which would otherwise still stand under the newly
  // opened list.
  result_->set_text("");
}

void RuneScreen::select(std::string_view key) {
  // Copies the key before `refresh` clears the rows, because the view can point into the string
  // held by the pressed row's handler.
  selected_ = std::string(key);
  refresh();
}

void RuneScreen::set_protect(bool on) {
  protect_->set_pressed(on);
}

void RuneScreen::refresh() {
  clear(*list_);
  const List entries = Runes::inv_list(inv_);
  counter_->set_text(fmt::format("Tus piedras: {}", Runes::inv_total(inv_)));
  // Keeps the selection while its stone is still held and otherwise moves to the first entry. With
  // B selected among A and B, losing the last B selects A; an empty inventory leaves an empty key.
  bool held = false;
  for (const Value& v : entries)
    if (v.dict().get_text("key") == selected_) held = true;
  if (!held) selected_ = entries.empty() ? std::string() : entries[0].dict().get_text("key");
  for (const Value& v : entries) {
    const Dict& e = v.dict();
    const Dict& stone = e.sub("stone");
    // The handler captures its own copy of the key, since `entries` is gone by the time a row is
    // pressed.
    const std::string key = e.get_text("key");
    auto& b = list_->make_child<ui::Button>("Piedra");
    b.set_toggle_mode(true);
    button(b, fmt::format("{}   x{}", Runes::title(stone), e.get_int("count")),
           [this, key] { select(key); });
    // Marks the selected row without a signal, so building the list does not act like a press.
    b.set_pressed_no_signal(key == selected_);
    b.set_text_align(ui::HAlign::LEFT);
    b.add_theme_font_size_override("font_size", 15);
    b.add_theme_color_override("font_color", grade_colour(stone.get_int("grade")));
  }
  if (entries.empty()) {
    text(*list_, "Todavía no tenés piedras.\nSalen de los cofres de jefe.", 16, UI::MUTED);
  }
  // Must follow the selection step above, as the detail column is drawn from `selected_`.
  refresh_status();
}

void RuneScreen::refresh_status() {
  const int64_t wards = std::max<int64_t>(0, status.get_int("wards"));
  protect_->set_text(fmt::format("Usar Pergamino de Preservación (tenés {})", wards));
  protect_->set_disabled(wards <= 0);
  // With no wards left the tick is taken off too, so a later ward does not bring back an old
  // choice.
  if (wards <= 0) protect_->set_pressed_no_signal(false);
  const Dict stone = Runes::stone_of(selected_);
  // With no stone chosen, the fuse button is disabled and the protection box hidden, and the rest
  // of the method, which needs a real stone, is skipped.
  if (stone.empty()) {
    title_->set_text("Elegí una piedra");
    title_->add_theme_color_override("font_color", UI::BONE);
    detail_->set_text("");
    chances_->set_text("");
    fuse_->set_text("Fundir 2 piedras");
    fuse_->set_disabled(true);
    protect_->hide();
    return;
  }
  protect_->show();
  title_->set_text(Runes::title(stone));
  title_->add_theme_color_override("font_color", grade_colour(stone.get_int("grade")));
  const Dict rune = Runes::rune(stone.get_text("rune_id"));
  std::string d =
      fmt::format("{}: {}\n\nAhora: {}\nPC de la piedra: {}", rune.get_text("elemento"),
                  rune.get_text("efecto_principal"), stat_text(stone), Runes::pc_of(stone));
  // A fusion takes two equal stones, so the same stone stands for both. An empty answer means the
  // fusion is allowed; otherwise the text is the reason and is shown in the detail.
  const std::string refusal = Runes::can_fuse(stone, stone);
  const int64_t level = stone.get_int("level");
  if (refusal.empty()) {
    // Previews the best outcome, UPGRADE_PLUS_2: a level 3 stone is compared with the same rune
    // and grade at level 5. The chances below are still those of the current level.
    const Dict up = Runes::make_stone(stone.get_text("rune_id"), stone.get_int("grade"), level + 2);
    d += fmt::format("\nSi sube: {}\nPC si sube: {}", stat_text(up), Runes::pc_of(up));
    chances_->set_text(chances_text(level));
  } else {
    d += "\n" + refusal;
    chances_->set_text("");
  }
  detail_->set_text(d);
  const int64_t count = inv_.get_int(selected_);
  const int64_t needed = Runes::data().get_int("required_stones", 2);
  fuse_->set_text(fmt::format("Fundir 2 piedras (tenés {})", count));
  // Both conditions must hold to enable the button. With 2 needed, a count of 1 keeps it disabled
  // even when the fusion itself is allowed.
  fuse_->set_disabled(!refusal.empty() || count < needed);
}

// Emits the stone's key alone, or with ":p" added when protection is asked for, so a key "K" goes
// out as "K" or "K:p".
void RuneScreen::fuse() {
  if (selected_.empty()) return;
  std::string value = selected_;
  // `set_protect` sets the box without looking at the ward count, so the disabled state is tested
  // as well as the tick.
  if (protect_->is_pressed() && !protect_->disabled()) value += ":p";
  rune_requested.emit("fuse", value);
}

void RuneScreen::show_result(const Dict& data) {
  GameScreen::show_result(data);
  const auto [line, colour] = result_line(data);
  result_->set_text(line);
  result_->add_theme_color_override("font_color", colour);
  result_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.0f));
  // Outside the tree no fade is started, so the line must be made opaque here or it would stay at
  // alpha 0.
  if (!result_->is_inside_tree()) {
    result_->set_modulate(ui::Color(1.0f));
    return;
  }
  result_->create_tween()
      .property([this](float a) { result_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, a)); }, 0.0f,
                1.0f, RESULT_FADE)
      .ease(Ease::QUAD_OUT);
}

// Goes through `kept` because rows cleared inside the tree stay children until they are freed and
// would be listed beside their replacements.
std::vector<std::string> RuneScreen::rows() const {
  std::vector<std::string> out;
  for (Node* n : kept(*list_)) {
    if (auto* b = dynamic_cast<ui::Button*>(n)) {
      out.push_back(b->text());
    } else if (auto* l = dynamic_cast<ui::Label*>(n)) {
      out.push_back(l->text());
    }
  }
  return out;
}

// Gives null past the end, and also for index 0 of an empty inventory, where the only child is the
// message label.
ui::Button* RuneScreen::row(size_t i) const {
  const std::vector<Node*> nodes = kept(*list_);
  return i < nodes.size() ? dynamic_cast<ui::Button*>(nodes[i]) : nullptr;
}

}  // namespace zerav
