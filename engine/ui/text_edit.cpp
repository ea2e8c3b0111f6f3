/*
 * Edits code points at a caret and draws them as wrapped lines. gui_input turns keys and typed
 * text into edits, each ending in changed(), which redraws and emits text_changed. No line table
 * is kept: every draw converts the text to UTF-8 and wraps it again. The caret is thus a code
 * point index while editing and becomes a byte offset only inside draw.
 */
#include "engine/ui/text_edit.hpp"

#include "engine/core/unicode.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/text_layout.hpp"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cmath>

namespace zerav::ui {

TextEdit::TextEdit(std::string name) : TextField(std::move(name), true) {
  set_clip_contents(true);
}

// An index past the end becomes the end, so the Right key can pass caret_ + 1 unchecked. The caret
// may equal size(), the place after the last character.
void TextEdit::set_caret(size_t index) {
  caret_ = std::min(index, text_.size());
  queue_redraw();
}

// Filtering comes before the cut, so rejected characters use up no room. With a limit of 10 and 8
// held, "a\tbc" becomes "abc", then "ab", and the caret moves by 2.
void TextEdit::insert_text_at_caret(std::string_view t) {
  std::u32string add = accepted(t);
  fit(add);
  text_.insert(caret_, add);
  caret_ += add.size();
  changed();
}

glm::vec2 TextEdit::get_minimum_size() const {
  auto box = theme_stylebox("normal");
  const glm::vec2 m = box ? box->minimum_size() : glm::vec2(0.0f);
  const auto font = theme_font();
  return m + glm::vec2(0.0f, std::ceil(font->line_height(theme_font_size()) * 2.0f));
}

void TextEdit::draw(Canvas& canvas) {
  const Rect2 r({0, 0}, size());
  auto box = theme_stylebox("normal");
  if (box) box->draw(canvas, r);
  const Rect2 area = box ? box->content_rect(r) : r;
  const auto font = theme_font();
  const float px = theme_font_size();
  const float lh = font->line_height(px);
  // Centres ascent plus descent in the line height: with 20, 12 and 4 the baseline is 12 + (20 -
  // 16) / 2 = 14 below the line's top.
  const float asc = font->ascent(px) + (lh - font->ascent(px) - font->descent(px)) * 0.5f;
  if (text_.empty()) {
    if (!placeholder_.empty()) {
      float y = area.position.y + asc;
      for (const auto& l : wrap_text(*font, placeholder_, px, {.width = area.size.x})) {
        canvas.draw_string(*font, {area.position.x, y}, l.text, px,
                           theme_color("font_placeholder_color"));
        y += lh;
      }
    }
    if (caret_shown())
      canvas.draw_rect(Rect2(area.position.x, area.position.y + (lh - px) * 0.5f, 1.5f, px),
                       theme_color("caret_color"));
    return;
  }
  // Lines are slices of the text in order; the caret is found on the slice holding it.
  const std::string all = text();
  const auto lines = wrap_text(*font, all, px, {.width = area.size.x});
  // In "añb" caret 2 is byte 3, as "ñ" takes two bytes.
  const size_t caret_byte = text::from_code_points(text_.substr(0, caret_)).size();
  size_t pos = 0;
  float y = area.position.y;
  glm::vec2 caret_at(area.position.x, y);
  bool caret_found = false;
  for (const auto& l : lines) {
    // Wrapping drops the spaces at a break, so a line's offset has to be searched for, starting
    // after the previous line.
    const size_t at = l.text.empty() ? pos : all.find(l.text, pos);
    const size_t start = at == std::string::npos ? pos : at;
    canvas.draw_string(*font, {area.position.x, y + asc}, l.text, px, theme_color("font_color"));
    if (!caret_found && caret_byte >= start && caret_byte <= start + l.text.size()) {
      caret_at = {area.position.x + font->measure(all.substr(start, caret_byte - start), px), y};
      caret_found = true;
    }
    pos = start + l.text.size();
    while (pos < all.size() && (all[pos] == ' ' || all[pos] == '\n')) ++pos;
    y += lh;
  }
  if (caret_shown())
    canvas.draw_rect(Rect2(std::round(caret_at.x), caret_at.y + (lh - px) * 0.5f, 1.5f, px),
                     theme_color("caret_color"));
}

void TextEdit::gui_input(input::InputEvent& e) {
  using input::EventType;
  if (e.type == EventType::MOUSE_BUTTON && e.pressed && e.button == input::MOUSE_LEFT) {
    grab_focus();
    accept(e);
    return;
  }
  if (!has_focus()) return;
  if (e.type == EventType::TEXT) {
    if (editable_) insert_text_at_caret(e.text);
    accept(e);
    return;
  }
  if (e.type != EventType::KEY || !e.pressed) return;
  switch (e.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (editable_) insert_text_at_caret("\n");
      break;
    case SDL_SCANCODE_ESCAPE:
      release_focus();
      break;
    case SDL_SCANCODE_LEFT:
      // caret_ is unsigned: 0 - 1 would wrap to a huge index, which set_caret would clamp to the
      // end of the text.
      set_caret(caret_ > 0 ? caret_ - 1 : 0);
      break;
    case SDL_SCANCODE_RIGHT:
      set_caret(caret_ + 1);
      break;
    case SDL_SCANCODE_HOME:
      set_caret(0);
      break;
    case SDL_SCANCODE_END:
      set_caret(text_.size());
      break;
    case SDL_SCANCODE_BACKSPACE:
      if (editable_ && caret_ > 0) {
        text_.erase(caret_ - 1, 1);
        --caret_;
        changed();
      }
      break;
    case SDL_SCANCODE_DELETE:
      if (editable_ && caret_ < text_.size()) {
        text_.erase(caret_, 1);
        changed();
      }
      break;
    default:
      // Other keys leave without accept(), so they stay unhandled here.
      return;
  }
  accept(e);
}

}  // namespace zerav::ui
