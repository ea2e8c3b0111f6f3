/*
 * Builds a key panel that edits a LineEdit directly, and the node that decides when that panel
 * appears. A focus or release event on a hooked field reaches show_for, which opens the panel at
 * once or after a wait; each key button then goes through press, which edits the target and
 * refreshes the preview. The target is held by weak reference, and press checks it before type,
 * erase or submit dereference it. On opening, layout must run before refresh, which reads the
 * panel's width, and before slide_in, which reads its resting position. Shift state lives in
 * shift_, and relabel must follow each change while the panel is in use.
 */
#include "ui/onscreen_keyboard.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/unicode.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/text_layout.hpp"
#include "shared/comfort.hpp"
#include "ui/ui_style.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace zerav {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> CAPTIONS = {
    {{"shift", "Mayús"}, {"back", "Borrar"}, {"space", "espacio"}, {"done", "Listo"}}};

// Ids listed in CAPTIONS are commands or named keys, so the constructor gives them smaller text
// and a darker fill than character keys.
bool special(std::string_view id) {
  for (const auto& [key, text] : CAPTIONS)
    if (key == id) return true;
  return false;
}

std::shared_ptr<ui::StyleBoxFlat> key_box(const ui::Color& fill, const ui::Color& border) {
  auto s = std::make_shared<ui::StyleBoxFlat>();
  s->bg_color = fill;
  s->border_color = border;
  s->set_border_width_all(1.0f);
  s->set_corner_radius_all(6.0f);
  s->shadow_size = 2.0f;
  s->shadow_offset = {0.0f, 2.0f};
  s->shadow_color = ui::Color(0.0f, 0.0f, 0.0f, 0.35f);
  return s;
}

// The panel: an octagon shaded from the night's top to its low colour, outlined.
class KeyboardPanel : public ui::Control {
 public:
  KeyboardPanel() : ui::Control("Teclado") { set_mouse_filter(ui::MouseFilter::STOP); }

 protected:
  // Each corner takes its colour from its own height, t = y / height, so the canvas blends the
  // shade between corners. A panel with no height uses t = 0 instead of dividing by zero.
  void draw(ui::Canvas& c) override {
    const ui::Rect2 r({0.0f, 0.0f}, size());
    const auto pts = UI::octagon(r, 10.0f);
    std::array<ui::Color, 8> colours;
    for (size_t i = 0; i < pts.size(); ++i) {
      const float t = r.size.y > 0.0f ? pts[i].y / r.size.y : 0.0f;
      colours[i] = ui::with_alpha(ui::blended(UI::NIGHT_TOP, UI::NIGHT_LOW, t), 0.97f);
    }
    c.draw_colored_polygon(pts, colours);
    std::array<glm::vec2, 9> loop;
    std::copy(pts.begin(), pts.end(), loop.begin());
    // The ninth point repeats the first, which closes the outline.
    loop[8] = pts[0];
    c.draw_polyline(loop, UI::GOLD_DIM, 1.5f, true);
  }
  // Every touch on the panel stays here.
  void gui_input(input::InputEvent& e) override { accept(e); }
};

}  // namespace

// An id is also the text its key types, unless press handles it by name. The weights in each row
// add up to 10, which keeps keys of weight 1 almost equally wide from row to row. panel_height
// counts five rows and four gaps by hand, so a change in the number of rows must be made there
// too.
const std::array<std::vector<OnscreenKeyboard::Key>, 5> OnscreenKeyboard::ROWS = {{
    {{"1", 1},
     {"2", 1},
     {"3", 1},
     {"4", 1},
     {"5", 1},
     {"6", 1},
     {"7", 1},
     {"8", 1},
     {"9", 1},
     {"0", 1}},
    {{"q", 1},
     {"w", 1},
     {"e", 1},
     {"r", 1},
     {"t", 1},
     {"y", 1},
     {"u", 1},
     {"i", 1},
     {"o", 1},
     {"p", 1}},
    {{"a", 1},
     {"s", 1},
     {"d", 1},
     {"f", 1},
     {"g", 1},
     {"h", 1},
     {"j", 1},
     {"k", 1},
     {"l", 1},
     {"ñ", 1}},
    {{"shift", 1.5f},
     {"z", 1},
     {"x", 1},
     {"c", 1},
     {"v", 1},
     {"b", 1},
     {"n", 1},
     {"m", 1},
     {"back", 1.5f}},
    {{"@", 1}, {".", 1}, {"_", 1}, {"-", 1}, {"space", 4}, {"done", 2}},
}};

OnscreenKeyboard::OnscreenKeyboard() : ui::CanvasLayer("TecladoPantalla", LAYER) {
  panel_ = &make_child<KeyboardPanel>();
  preview_ = &panel_->make_child<ui::Label>("Vista");
  preview_->add_theme_font_override("font", UI::sans());
  preview_->add_theme_font_size_override("font_size", 20.0f);
  preview_->set_mouse_filter(ui::MouseFilter::IGNORE);
  counter_ = &panel_->make_child<ui::Label>("Cuenta");
  counter_->add_theme_font_override("font", UI::sans());
  counter_->add_theme_font_size_override("font_size", 15.0f);
  counter_->add_theme_color_override("font_color", UI::MUTED);
  counter_->set_h_align(ui::HAlign::RIGHT);
  counter_->set_mouse_filter(ui::MouseFilter::IGNORE);
  for (const auto& row : ROWS) {
    for (const Key& k : row) {
      auto& b = panel_->make_child<ui::Button>(fmt::format("Key_{}", k.id));
      // A key must not take the focus: the field would lose it, and focus_exited would close the
      // keyboard in the middle of typing.
      b.set_focus_mode(ui::FocusMode::NONE);
      b.add_theme_font_override("font", UI::sans());
      const bool plain = !special(k.id);
      b.add_theme_font_size_override("font_size", plain ? 22.0f : 17.0f);
      const ui::Color fill = ui::rgb(plain ? 0x101a2e : 0x0b1322);
      const bool done = k.id == "done";
      b.add_theme_stylebox_override("normal", key_box(fill, done ? UI::GOLD : UI::GOLD_DIM));
      b.add_theme_stylebox_override("hover", key_box(ui::lightened(fill, 0.08f), UI::GOLD));
      b.add_theme_stylebox_override("pressed", key_box(ui::rgb(0x3a2e14), UI::GOLD_LIGHT));
      b.add_theme_color_override("font_color", done ? UI::GOLD_LIGHT : UI::BONE);
      b.add_theme_color_override("font_hover_color", done ? UI::GOLD_LIGHT : UI::BONE);
      b.add_theme_color_override("font_pressed_color", UI::GOLD_LIGHT);
      const std::string id(k.id);
      b.pressed.connect(*this, [this, id] { press(id); });
      keys_.emplace(id, &b);
    }
  }
  relabel();
  panel_->hide();
}

// ---- Rules -------------------------------------------------------------------------------

std::string OnscreenKeyboard::caption(std::string_view id, Shift shift) {
  for (const auto& [key, text] : CAPTIONS) {
    if (key != id) continue;
    if (key == "shift" && shift == Shift::LOCK) return "MAYÚS";
    return std::string(text);
  }
  return shift == Shift::OFF ? std::string(id) : ui::to_upper(id);
}

std::string OnscreenKeyboard::shown_text(const ui::LineEdit& edit) {
  if (edit.length() == 0) return edit.placeholder();
  if (!edit.secret()) return edit.text();
  const std::u32string mark(1, edit.secret_character());
  const std::string one = text::from_code_points(mark);
  std::string out;
  for (size_t i = 0; i < edit.length(); ++i) out += one;
  return out;
}

// Takes the gaps off first, then shares the rest by weight. With an inner width of 1156 and gaps
// of 6, the shift row has 1156 - 48 = 1108 to share over a weight of 10, so "z" gets 110.8 and
// shift 166.2. An empty row gives an empty list.
std::vector<float> OnscreenKeyboard::row_widths(const std::vector<Key>& row, float width,
                                                float gap) {
  const float free = width - gap * float(row.size() > 0 ? row.size() - 1 : 0);
  float total = 0.0f;
  for (const Key& k : row) total += k.weight;
  std::vector<float> out;
  for (const Key& k : row) out.push_back(total > 0.0f ? free * k.weight / total : 0.0f);
  return out;
}

float OnscreenKeyboard::panel_height() {
  return 2.0f * PAD + PREVIEW_H + GAP + 5.0f * KEY_H + 4.0f * GAP;
}

// The panel is 378 high, so on a 720 screen its bottom place starts at 342. A field ending at 300
// stays clear of it; one spanning 400 to 440 does not, but leaves 392 free above, so the panel
// goes to 0. A field from 340 to 380 fits neither way and the bottom wins.
float OnscreenKeyboard::panel_top(glm::vec2 screen, const ui::Rect2* field, float height) {
  const float bottom = screen.y - height;
  if (!field || field->end().y + CLEAR <= bottom) return bottom;
  if (field->position.y - CLEAR >= height) return 0.0f;
  return bottom;
}

// ---- Editing -----------------------------------------------------------------------------

void OnscreenKeyboard::open(ui::LineEdit* edit) {
  if (!edit) return;
  target_ = WeakRef<ui::LineEdit>(edit);
  // Closes when its field leaves the tree.
  leaving_ = edit->tree_exiting.connect(*this, [this, edit] { close_for(edit); });
  shift_ = Shift::OFF;
  panel_->show();
  relabel();
  layout();
  refresh();
  slide_in();
}

void OnscreenKeyboard::close() {
  target_ = nullptr;
  // Dropping the connection stops a field that is no longer being edited from calling back when it
  // leaves the tree.
  leaving_ = ScopedConnection();
  shift_ = Shift::OFF;
  panel_->hide();
}

// The comparison matters when the focus moves between fields: a late call for the old field must
// not close the keyboard already opened for the new one.
void OnscreenKeyboard::close_for(const ui::LineEdit* edit) {
  if (edit && target_.get() == edit) close();
}

bool OnscreenKeyboard::is_open() const {
  return panel_->is_visible() && target_.valid();
}

bool OnscreenKeyboard::is_open_for(const ui::LineEdit* edit) const {
  return is_open() && target_.get() == edit;
}

// ONCE lasts for one character key; space and back leave it set. Done returns early because submit
// has already closed the panel and there is no target left to refresh.
void OnscreenKeyboard::press(std::string_view id) {
  if (!target_.valid()) {
    close();
    return;
  }
  if (id == "shift") {
    shift_ = shift_ == Shift::OFF ? Shift::ONCE : shift_ == Shift::ONCE ? Shift::LOCK : Shift::OFF;
    relabel();
  } else if (id == "back") {
    erase();
  } else if (id == "done") {
    submit();
    return;
  } else if (id == "space") {
    type(" ");
  } else {
    type(shift_ == Shift::OFF ? std::string(id) : ui::to_upper(id));
    if (shift_ == Shift::ONCE) {
      shift_ = Shift::OFF;
      relabel();
    }
  }
  refresh();
}

void OnscreenKeyboard::type(std::string_view text) {
  ui::LineEdit& edit = *target_;
  // The selection goes before the limit is checked, so a full field with three characters selected
  // still accepts the key that replaces them.
  if (edit.has_selection()) edit.delete_selection();
  // The limit counts characters, as the field itself does, not bytes.
  if (edit.max_length() > 0 && edit.length() >= edit.max_length()) return;
  edit.insert_text_at_caret(text);
}

void OnscreenKeyboard::erase() {
  ui::LineEdit& edit = *target_;
  if (edit.has_selection()) {
    edit.delete_selection();
    return;
  }
  const size_t caret = edit.caret_column();
  if (caret == 0) return;
  // Deletes the character before the caret by selecting it: with the caret at 4, the range is 3 to
  // 4. At column 0 there is nothing to remove.
  edit.select(caret - 1, caret);
  edit.delete_selection();
}

void OnscreenKeyboard::submit() {
  ui::LineEdit* edit = target_.get();
  // Closing first clears the target, so a handler of text_submitted may open the keyboard for
  // another field without this call shutting it again. It also makes the close_for that follows
  // the loss of focus do nothing.
  close();
  // A handler may destroy the field or move the focus, so both are checked again before the focus
  // is released.
  const WeakRef<ui::LineEdit> still(edit);
  edit->text_submitted.emit(edit->text());
  if (still.valid() && still->has_focus()) still->release_focus();
}

void OnscreenKeyboard::relabel() {
  for (auto& [id, b] : keys_) {
    b->set_text(caption(id, shift_));
    if (id == "shift") {
      const ui::Color tone = shift_ == Shift::OFF ? UI::BONE : UI::GOLD_LIGHT;
      b->add_theme_color_override("font_color", tone);
      b->add_theme_color_override("font_hover_color", tone);
    }
  }
}

void OnscreenKeyboard::refresh() {
  const ui::LineEdit* edit = target_.get();
  if (!edit) return;
  const bool empty = edit->length() == 0;
  // The 90 kept back is the room layout reserves for the counter beside the preview. The floor of
  // 1 covers a panel narrower than its padding.
  const float width = std::max(1.0f, panel_->size().x - 2.0f * PAD - 90.0f);
  preview_->set_text(ui::ellipsize(*UI::sans(), shown_text(*edit), 20.0f, width));
  preview_->add_theme_color_override("font_color", empty ? UI::MUTED : UI::BONE);
  counter_->set_text(edit->max_length() > 0
                         ? fmt::format("{}/{}", edit->length(), edit->max_length())
                         : std::string());
}

const std::string& OnscreenKeyboard::preview() const {
  return preview_->text();
}

const std::string& OnscreenKeyboard::counter() const {
  return counter_->text();
}

glm::vec2 OnscreenKeyboard::screen_size() const {
  if (const ui::Gui* gui = ui::Gui::of(tree())) return gui->logical_size();
  return {1280.0f, 720.0f};
}

void OnscreenKeyboard::layout() {
  const glm::vec2 screen = screen_size();
  const float width = std::min(screen.x, MAX_W), height = panel_height();
  const ui::LineEdit* edit = target_.get();
  ui::Rect2 field;
  if (edit && edit->is_inside_tree()) field = edit->global_rect();
  const float top = panel_top(screen, edit ? &field : nullptr, height);
  // When the panel is exactly as tall as the screen, top and bottom are the same place, and that
  // counts as the bottom.
  on_top_ = top == 0.0f && screen.y - height != 0.0f;
  panel_->set_position({(screen.x - width) / 2.0f, top});
  panel_->set_size({width, height});
  const float inner = width - 2.0f * PAD;
  preview_->set_position({PAD + 10.0f, PAD});
  preview_->set_size({inner - 90.0f, PREVIEW_H});
  counter_->set_position({PAD + inner - 80.0f, PAD});
  counter_->set_size({70.0f, PREVIEW_H});
  float y = PAD + PREVIEW_H + GAP;
  for (const auto& row : ROWS) {
    const std::vector<float> widths = row_widths(row, inner);
    float x = PAD;
    for (size_t i = 0; i < row.size(); ++i) {
      // at() throws for an unknown id, so each key in ROWS needs the button the constructor
      // registered for it.
      ui::Button& b = *keys_.at(std::string(row[i].id));
      b.set_position({x, y});
      b.set_size({widths[i], KEY_H});
      x += widths[i] + GAP;
    }
    y += KEY_H + GAP;
  }
}

void OnscreenKeyboard::slide_in() {
  if (!is_inside_tree()) return;
  const glm::vec2 at = panel_->position();
  // Starts 24 towards the nearer screen edge: a panel resting at 342 rises from 366, one at the
  // top drops from -24. The opacity follows the same eased k.
  const float from = at.y + (on_top_ ? -24.0f : 24.0f);
  create_tween()
      .property(
          [this, at, from](float k) {
            panel_->set_position({at.x, from + (at.y - from) * k});
            panel_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, k));
          },
          0.0f, 1.0f, SLIDE)
      .ease(Ease::QUART_OUT);
}

// Adds the panel's current position, so during the slide the result moves with it. An unknown id
// gives a default rectangle.
ui::Rect2 OnscreenKeyboard::key_rect(std::string_view id) const {
  const ui::Button* b = key(id);
  return b ? ui::Rect2(panel_->position() + b->position(), b->size()) : ui::Rect2();
}

ui::Button* OnscreenKeyboard::key(std::string_view id) const {
  const auto it = keys_.find(id);
  return it == keys_.end() ? nullptr : it->second;
}

// ---- The touch text entry ----------------------------------------------------------------

TouchKeyboard::TouchKeyboard(bool forced) : Node("TecladoTactil"), forced_(forced) {
  keyboard = &make_child<OnscreenKeyboard>();
  keyboard->set_name("OnscreenKeyboard");
}

bool TouchKeyboard::touch_platform() {
#if defined(__ANDROID__)
  return true;
#else
  return false;
#endif
}

bool TouchKeyboard::needs_own(float system_height, bool forced) {
  return forced || system_height <= 0.0f;
}

TouchKeyboard::Kind TouchKeyboard::keyboard_type(const ui::LineEdit& edit) {
  return edit.secret() ? Kind::PASSWORD : Kind::DEFAULT;
}

void TouchKeyboard::enter_tree() {
  Node::enter_tree();
  if (!touch_platform() && !forced_) return;
  ui::Gui* gui = ui::Gui::of(tree());
  // A connected added_ means the scan has been done, so entering the tree again does not repeat
  // it. Fields already present are hooked by the loop, later ones by the signal.
  if (!gui || added_.connected()) return;
  for (Node* n : tree()->root().descendants())
    if (auto* edit = dynamic_cast<ui::LineEdit*>(n)) hook(*edit);
  added_ = ui::on_control_added<ui::LineEdit>(*gui, [this](ui::LineEdit& e) { hook(e); });
}

void TouchKeyboard::hook(ui::LineEdit& edit) {
  // The mark keeps a field from being connected twice, which would run each handler twice.
  if (edit.has_meta("touch_keyboard")) return;
  edit.set_meta("touch_keyboard", true);
  ui::LineEdit* field = &edit;
  edit.focus_entered.connect(*this, [this, field] { show_for(*field); });
  edit.focus_exited.connect(*this, [this, field] { hide_for(*field); });
  edit.input_received.connect(*this, [this, field](input::InputEvent& e) {
    const bool release =
        (e.type == input::EventType::TOUCH || e.type == input::EventType::MOUSE_BUTTON) &&
        !e.pressed;
    // A field that already has the focus emits no focus_entered, so a tap on it has to ask for the
    // keyboard here.
    if (release && field->has_focus()) show_for(*field);
  });
}

// Reports shown or not shown as 1 or 0 rather than a measured height, which is enough for
// needs_own. Without a focused window or screen keyboard support it gives 0, so the game's
// keyboard opens after the wait.
float TouchKeyboard::system_height() const {
  SDL_Window* window = SDL_GetKeyboardFocus();
  if (!SDL_HasScreenKeyboardSupport() || !window) return 0.0f;
  return SDL_IsScreenKeyboardShown(window) ? 1.0f : 0.0f;
}

void TouchKeyboard::show_for(ui::LineEdit& edit) {
  if (!edit.editable() || !edit.is_visible_in_tree() || keyboard->is_open_for(&edit)) return;
  if (forced_ || Comfort::game_keyboard_on()) {
    keyboard->open(&edit);
    return;
  }
  // The field summons the device keyboard itself when it takes the focus; give it a moment.
  waiting_ = WeakRef<ui::LineEdit>(&edit);
  const WeakRef<ui::LineEdit> asked(&edit);
  later(SYSTEM_WAIT, [this, asked] {
    // Several waits can overlap. If the focus goes from field A to field B within half a second,
    // A's timer finds B in waiting_ and stops. Two timers for one field open it at most once, as
    // the first clears waiting_.
    if (!asked.valid() || waiting_.get() != asked.get() || !asked->has_focus()) return;
    waiting_ = nullptr;
    if (needs_own(system_height(), false)) keyboard->open(asked.get());
  });
}

void TouchKeyboard::hide_for(ui::LineEdit& edit) {
  if (waiting_.get() == &edit) waiting_ = nullptr;
  keyboard->close_for(&edit);
}

}  // namespace zerav
