/*
 * Draws and edits one line of text held as code points, with a caret and a selection. gui_input
 * turns mouse, text and key events into changes of text_, caret_ and the pair sel_from_ and
 * sel_to_, where sel_from_ is the fixed end and sel_to_ follows the caret. Edits finish with
 * changed(), other moves with queue_redraw(). draw places text, selection and caret through x_of
 * and also updates scroll_, which the next mouse event uses to find a column.
 */
#include "engine/ui/line_edit.hpp"

#include "engine/core/unicode.hpp"
#include "engine/ui/gui.hpp"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cmath>

namespace zerav::ui {

// Typed text keeps printable characters only (no line breaks or control codes in a field).
LineEdit::LineEdit(std::string name) : TextField(std::move(name), false) {}

void LineEdit::set_secret(bool on) {
  secret_ = on;
  queue_redraw();
}
void LineEdit::set_secret_character(char32_t c) {
  secret_char_ = c;
  queue_redraw();
}
void LineEdit::set_alignment(HAlign a) {
  align_ = a;
  queue_redraw();
}

void LineEdit::set_caret_column(size_t column) {
  caret_ = std::min(column, text_.size());
  sel_from_ = sel_to_ = caret_;
  queue_redraw();
}

// The order of the ends is kept and the caret goes to `to`: in a longer text, select(5, 2) marks
// columns 2 to 5 with the caret at 2.
void LineEdit::select(size_t from, size_t to) {
  sel_from_ = std::min(from, text_.size());
  sel_to_ = std::min(to, text_.size());
  caret_ = sel_to_;
  queue_redraw();
}

void LineEdit::delete_selection() {
  if (!has_selection()) return;
  const size_t a = selection_from(), b = selection_to();
  text_.erase(a, b - a);
  caret_ = a;
  sel_from_ = sel_to_ = a;
  changed();
}

void LineEdit::insert_text_at_caret(std::string_view t) {
  std::u32string add = accepted(t);
  if (has_selection()) {
    const size_t a = selection_from(), b = selection_to();
    // The selection is erased before fit() runs, so fit() works on the text without it. The caret
    // moves to the start of the gap, as its old column may lie past the shortened text.
    text_.erase(a, b - a);
    caret_ = a;
    sel_from_ = sel_to_ = a;
  }
  fit(add);
  text_.insert(caret_, add);
  caret_ += add.size();
  sel_from_ = sel_to_ = caret_;
  changed();
}

// A secret text shows one mask character per code point, so columns mean the same as in the plain
// text.
std::string LineEdit::shown() const {
  if (!secret_) return text::from_code_points(text_);
  return text::from_code_points(std::u32string(text_.size(), secret_char_));
}

float LineEdit::x_of(size_t column) const {
  const auto font = theme_font();
  // Measures the same string shown() would draw up to the column, so the caret lines up with the
  // glyphs.
  std::u32string head = secret_ ? std::u32string(column, secret_char_) : text_.substr(0, column);
  return font->measure(text::from_code_points(head), theme_font_size());
}

// Measures each prefix in turn and keeps the nearest boundary. On a tie the lower column wins
// because the test is strict: with boundaries at 0 and 10, x = 5 gives column 0.
size_t LineEdit::column_at(float x) const {
  size_t best = 0;
  float best_d = 1e30f;
  for (size_t c = 0; c <= text_.size(); ++c) {
    const float d = std::abs(x_of(c) - x);
    if (d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

glm::vec2 LineEdit::get_minimum_size() const {
  auto box = theme_stylebox("normal");
  const glm::vec2 m = box ? box->minimum_size() : glm::vec2(0.0f);
  const auto font = theme_font();
  const float px = theme_font_size();
  // Room for four font sizes across and one line of text, besides the box's own minimum: at 16
  // pixels the width added is 64.
  return m + glm::vec2(std::ceil(px * 4.0f), std::ceil(font->line_height(px)));
}

void LineEdit::draw(Canvas& canvas) {
  const Rect2 r({0, 0}, size());
  auto box = theme_stylebox("normal");
  if (box) box->draw(canvas, r);
  if (has_focus()) {
    if (auto f = theme_stylebox("focus")) f->draw(canvas, r);
  }
  const Rect2 area = box ? box->content_rect(r) : r;
  const auto font = theme_font();
  const float px = theme_font_size();
  const float lh = font->line_height(px);
  // Centres the line in the area, then splits the line's spare height above and below the glyphs.
  // An area 30 high with line height 20, ascent 14 and descent 4 puts the baseline 5 + 1 + 14 = 20
  // below its top.
  const float baseline = area.position.y + std::floor((area.size.y - lh) * 0.5f) +
                         (lh - font->ascent(px) - font->descent(px)) * 0.5f + font->ascent(px);
  canvas.push_clip(area);
  if (text_.empty()) {
    if (!placeholder_.empty()) {
      TextStyle s;
      s.align = align_;
      s.width = area.size.x;
      canvas.draw_string(*font, {area.position.x, baseline}, placeholder_, px,
                         theme_color("font_placeholder_color"), s);
    }
  } else {
    const float full = x_of(text_.size());
    float x0 = area.position.x;
    if (align_ == HAlign::CENTER) x0 += std::floor((area.size.x - full) * 0.5f);
    if (align_ == HAlign::RIGHT) x0 += area.size.x - full;
    // Keep the caret in view when the text is wider than the field.
    if (full > area.size.x) {
      const float cx = x_of(caret_);
      // Two pixels are kept for the caret bar. With an area 100 wide, text 150 wide and the caret
      // at the end, scroll_ becomes 52 and the caret lands at 98.
      if (cx - scroll_ > area.size.x - 2.0f) scroll_ = cx - area.size.x + 2.0f;
      if (cx - scroll_ < 0.0f) scroll_ = cx;
      scroll_ = std::clamp(scroll_, 0.0f, full - area.size.x + 2.0f);
      x0 = area.position.x - scroll_;
    } else {
      scroll_ = 0.0f;
    }
    // Drawn before the text so that the glyphs lie over the highlight.
    if (has_selection()) {
      const float a = x_of(selection_from()), b = x_of(selection_to());
      canvas.draw_rect(
          Rect2(x0 + a, baseline - font->ascent(px), b - a, font->ascent(px) + font->descent(px)),
          theme_color("selection_color"));
    }
    canvas.draw_string(*font, {x0, baseline}, shown(), px, theme_color("font_color"));
    if (caret_shown()) {
      const float cx = std::round(x0 + x_of(caret_));
      canvas.draw_rect(
          Rect2(cx, baseline - font->ascent(px), 1.5f, font->ascent(px) + font->descent(px)),
          theme_color("caret_color"));
    }
  }
  if (text_.empty() && caret_shown()) {
    float cx = area.position.x;
    if (align_ == HAlign::CENTER) cx += std::floor(area.size.x * 0.5f);
    if (align_ == HAlign::RIGHT) cx += area.size.x - 2.0f;
    canvas.draw_rect(
        Rect2(cx, baseline - font->ascent(px), 1.5f, font->ascent(px) + font->descent(px)),
        theme_color("caret_color"));
  }
  canvas.pop_clip();
}

void LineEdit::on_focus_changed(bool focused) {
  // Losing the focus ends the drag, or later mouse motion would go on changing the selection.
  if (!focused) dragging_ = false;
  TextField::on_focus_changed(focused);
}

void LineEdit::gui_input(input::InputEvent& e) {
  using input::EventType;
  auto box = theme_stylebox("normal");
  const float left = box ? box->margin(SIDE_LEFT) : 0.0f;
  switch (e.type) {
    case EventType::MOUSE_BUTTON:
      if (e.button != input::MOUSE_LEFT) return;
      if (e.pressed) {
        grab_focus();
        set_caret_column(column_at(e.position.x - left + scroll_));
        dragging_ = true;
      } else {
        dragging_ = false;
      }
      accept(e);
      return;
    case EventType::MOUSE_MOTION:
      if (dragging_) {
        sel_to_ = caret_ = column_at(e.position.x - left + scroll_);
        queue_redraw();
        accept(e);
      }
      return;
    case EventType::TEXT:
      if (!has_focus()) return;
      if (editable_) insert_text_at_caret(e.text);
      accept(e);
      return;
    case EventType::KEY:
      break;
    default:
      return;
  }
  if (!e.pressed || !has_focus()) return;
  const bool shift = (e.modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (e.modifiers & KMOD_CTRL) != 0;
  // With shift the selection grows from sel_from_, which starts at the old caret when nothing is
  // selected; without it the selection collapses onto the new column.
  auto move = [&](size_t to) {
    if (Gui* g = gui()) g->reset_caret_blink();
    if (shift) {
      if (!has_selection()) sel_from_ = caret_;
      caret_ = sel_to_ = to;
    } else {
      caret_ = to;
      sel_from_ = sel_to_ = to;
    }
    queue_redraw();
  };
  // A break leads to accept(e) below, while a return leaves the event unaccepted. So Backspace in
  // a read-only field is still taken, but A without Ctrl is not.
  switch (e.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      text_submitted.emit(text());
      break;
    case SDL_SCANCODE_ESCAPE:
      // Emitted first, so handlers run while the field still has the focus.
      cancelled.emit();
      release_focus();
      break;
    case SDL_SCANCODE_LEFT:
      // Without shift a selection collapses to the end on the arrow's side: with columns 1 to 3
      // selected, Left goes to 1 and Right to 3.
      move(has_selection() && !shift ? selection_from() : (caret_ > 0 ? caret_ - 1 : 0));
      break;
    case SDL_SCANCODE_RIGHT:
      move(has_selection() && !shift ? selection_to() : std::min(caret_ + 1, text_.size()));
      break;
    case SDL_SCANCODE_HOME:
      move(0);
      break;
    case SDL_SCANCODE_END:
      move(text_.size());
      break;
    case SDL_SCANCODE_BACKSPACE:
      if (!editable_) break;
      if (has_selection()) {
        delete_selection();
      } else if (caret_ > 0) {
        text_.erase(caret_ - 1, 1);
        --caret_;
        sel_from_ = sel_to_ = caret_;
        changed();
      }
      break;
    case SDL_SCANCODE_DELETE:
      if (!editable_) break;
      if (has_selection()) {
        delete_selection();
      } else if (caret_ < text_.size()) {
        text_.erase(caret_, 1);
        changed();
      }
      break;
    case SDL_SCANCODE_A:
      if (!ctrl) return;
      select_all();
      break;
    case SDL_SCANCODE_C:
    case SDL_SCANCODE_X:
      if (!ctrl) return;
      // A secret field never hands its text to the clipboard.
      if (has_selection() && !secret_) {
        const std::u32string part =
            text_.substr(selection_from(), selection_to() - selection_from());
        SDL_SetClipboardText(text::from_code_points(part).c_str());
        if (e.scancode == SDL_SCANCODE_X && editable_) delete_selection();
      }
      break;
    case SDL_SCANCODE_V:
      if (!ctrl) return;
      if (editable_ && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        if (clip) {
          // The clipboard string belongs to the caller, and SDL requires SDL_free for it.
          insert_text_at_caret(clip);
          SDL_free(clip);
        }
      }
      break;
    default:
      return;  // other keys stay with the game
  }
  accept(e);
}

}  // namespace zerav::ui
