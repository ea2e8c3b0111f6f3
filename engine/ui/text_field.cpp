/*
 * Keeps editable text as code points and hands it out as UTF-8. Incoming text is filtered by
 * accepted() and then cut to the limit, by set_text for a whole replacement or by a subclass
 * calling fit() before it inserts. A subclass ends its edit with changed().
 */
#include "engine/ui/text_field.hpp"

#include "engine/core/unicode.hpp"
#include "engine/ui/gui.hpp"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>

namespace zerav::ui {

TextField::TextField(std::string name, bool multi_line)
    : Control(std::move(name)), multi_line_(multi_line) {
  set_focus_mode(FocusMode::ALL);
}

// "a\r\nb" becomes "a\nb" in a multi-line field and "ab" in a single-line one.
std::u32string TextField::accepted(std::string_view utf8) const {
  std::u32string out;
  for (char32_t c : text::to_code_points(utf8)) {
    if ((multi_line_ && c == '\n') || (c >= 32 && c != 127)) out.push_back(c);
  }
  return out;
}

void TextField::fit(std::u32string& add) const {
  if (max_length_ == 0) return;
  // The sizes are unsigned, so text already over the limit must give 0 here instead of wrapping
  // around.
  const size_t room = max_length_ > text_.size() ? max_length_ - text_.size() : 0;
  if (add.size() > room) add.resize(room);
}

// Does not call changed(), so text set from code raises no change notice, unlike a cut made by
// set_max_length.
void TextField::set_text(std::string_view t) {
  text_ = accepted(t);
  if (max_length_ > 0 && text_.size() > max_length_) text_.resize(max_length_);
  caret_ = std::min(caret_, text_.size());
  caret_reset();
  queue_redraw();
}

std::string TextField::text() const {
  return text::from_code_points(text_);
}

void TextField::set_placeholder(std::string t) {
  placeholder_ = text::valid_utf8(t);
  queue_redraw();
}

void TextField::set_max_length(size_t n) {
  max_length_ = n;
  if (n > 0 && text_.size() > n) {
    text_.resize(n);
    caret_ = std::min(caret_, n);
    caret_reset();
    changed();
  }
}

bool TextField::caret_shown() const {
  const Gui* g = gui();
  // Without a Gui there is no blink to follow, and a focused caret shows steadily.
  return has_focus() && (!g || g->caret_visible());
}

void TextField::changed() {
  if (Gui* g = gui()) g->reset_caret_blink();
  queue_redraw();
  notify_changed();
}

void TextField::on_focus_changed(bool focused) {
  if (focused) {
    // The system keyboard (or the input method) places itself by the field.
    if (const Gui* g = gui()) {
      const Rect2 r = global_rect();
      // Converting both corners carries any window scale into the width and height too.
      const glm::vec2 a = g->to_window(r.position), b = g->to_window(r.end());
      SDL_Rect rect{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                    static_cast<int>(b.y - a.y)};
      SDL_SetTextInputRect(&rect);
    }
    input::Input::start_text_input();
  } else {
    input::Input::stop_text_input();
  }
  queue_redraw();
}

}  // namespace zerav::ui
