/*
 * Lays out and draws two text controls: one caches its broken lines until something they depend on
 * changes, the other places coloured words afresh whenever it needs them. In Label the setters
 * that affect line breaking clear the cache key and refresh the minimum size, and the next call to
 * lines() rebuilds. RichText stores paragraphs of runs, and its drawing, wheel input and height
 * query share one layout pass. Its scroll offset is settled at draw time, when the content height
 * is known.
 */
#include "engine/ui/label.hpp"

#include "engine/core/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::ui {

// ---- Label ---------------------------------------------------------------------------------

Label::Label(std::string name, std::string text)
    : Control(std::move(name)), text_(text::valid_utf8(text)) {
  set_mouse_filter(MouseFilter::IGNORE);
}

void Label::set_text(std::string_view text) {
  std::string t = text::valid_utf8(text);
  // Compared after the UTF-8 clean-up, since text_ holds cleaned text too; setting the same text
  // again costs no layout.
  if (t == text_) return;
  text_ = std::move(t);
  layout_key_.clear();
  update_minimum_size();
}

// Alignment is applied while drawing, so the cached lines stay valid and only a redraw is needed.
void Label::set_h_align(HAlign a) {
  h_align_ = a;
  queue_redraw();
}
void Label::set_v_align(VAlign a) {
  v_align_ = a;
  queue_redraw();
}
void Label::set_autowrap(bool on) {
  wrap_ = on;
  layout_key_.clear();
  update_minimum_size();
}
void Label::set_overrun(Overrun o) {
  overrun_ = o;
  layout_key_.clear();
  update_minimum_size();
}
void Label::set_max_lines(int n) {
  // Zero means no limit, and negative counts become zero.
  max_lines_ = std::max(n, 0);
  layout_key_.clear();
  update_minimum_size();
}
void Label::set_uppercase(bool on) {
  upper_ = on;
  layout_key_.clear();
  update_minimum_size();
}

void Label::on_resized() {
  if (wrap_ || overrun_ != Overrun::NONE) {
    layout_key_.clear();
    // Only a wrapped label's height depends on its width; with overrun alone the minimum size
    // stays the same.
    if (wrap_) update_minimum_size();
  }
}

std::string Label::shown() const {
  return upper_ ? to_upper(text_) : text_;
}

// The key holds font size, width, font address and raw text. Wrap, overrun, line limit and
// upper-casing are not in it, so a setter for any of these must clear layout_key_ or stale lines
// are returned. The reference points at the cache, which a later call may rebuild.
const std::vector<TextLine>& Label::lines() const {
  const auto font = theme_font();
  const float px = theme_font_size();
  const float width = size().x;
  std::string key = std::to_string(px) + "|" + std::to_string(width) + "|" +
                    std::to_string(reinterpret_cast<uintptr_t>(font.get())) + "|" + text_;
  if (key == layout_key_) return lines_;
  layout_key_ = std::move(key);
  WrapOptions o;
  o.width = (wrap_ || overrun_ != Overrun::NONE) ? width : 0.0f;
  o.max_lines = max_lines_;
  o.overrun = overrun_;
  if (!wrap_ && o.width > 0.0f) {
    // Without wrapping only "\n" breaks; the overrun cuts each line at the width.
    lines_ = wrap_text(*font, shown(), px, {});
    if (max_lines_ > 0 && lines_.size() > static_cast<size_t>(max_lines_))
      lines_.resize(static_cast<size_t>(max_lines_));
    for (auto& l : lines_) {
      if (l.width <= width) continue;
      l.text = overrun_ == Overrun::ELLIPSIS ? ellipsize(*font, l.text, px, width)
                                             : fit_prefix(*font, l.text, px, width);
      l.width = font->measure(l.text, px);
    }
  } else {
    lines_ = wrap_text(*font, shown(), px, o);
  }
  return lines_;
}

glm::vec2 Label::get_minimum_size() const {
  const auto font = theme_font();
  const float px = theme_font_size();
  const float lh = font->line_height(px);
  // An empty label still reserves one line of height.
  if (text_.empty()) return {0.0f, lh};
  if (wrap_) {
    // The width is the container's to give; the height follows from it.
    const auto& ls = size().x > 0.0f ? lines() : wrap_text(*font, shown(), px, {});
    return {0.0f, lh * static_cast<float>(std::max<size_t>(ls.size(), 1))};
  }
  const auto all = wrap_text(*font, shown(), px, {});
  size_t n = all.size();
  if (max_lines_ > 0) n = std::min(n, static_cast<size_t>(max_lines_));
  float w = 0.0f;
  for (const auto& l : all) w = std::max(w, l.width);
  // Text that may be cut asks for no width, so its length cannot stop the label from shrinking.
  if (overrun_ != Overrun::NONE) w = 0.0f;
  return {std::ceil(w), lh * static_cast<float>(std::max<size_t>(n, 1))};
}

void Label::draw(Canvas& canvas) {
  if (text_.empty()) return;
  const auto font = theme_font();
  const float px = theme_font_size();
  const float lh = font->line_height(px);
  const auto& ls = lines();
  const float block = lh * static_cast<float>(ls.size());
  float y = 0.0f;
  // A block taller than the label gives a negative y and spills over both edges: height 40 with a
  // block of 60 starts at -10.
  if (v_align_ == VAlign::CENTER) y = std::floor((size().y - block) * 0.5f);
  if (v_align_ == VAlign::BOTTOM) y = size().y - block;
  TextStyle style;
  style.align = h_align_;
  style.width = size().x;
  style.outline_size = theme_constant("outline_size");
  style.outline_color = theme_color("font_outline_color");
  const Color color = theme_color("font_color");
  // Half the extra line gap above the ascent centres the glyphs in their line.
  const float lead = (lh - font->ascent(px) - font->descent(px)) * 0.5f;
  for (const auto& l : ls) {
    canvas.draw_string(*font, {0.0f, y + lead + font->ascent(px)}, l.text, px, color, style);
    y += lh;
  }
}

// ---- RichText ------------------------------------------------------------------------------

RichText::RichText(std::string name) : Control(std::move(name)) {
  set_clip_contents(true);
  set_mouse_filter(MouseFilter::PASS);
}

void RichText::append_text(std::string_view text, const Color& color) {
  if (paragraphs_.empty()) paragraphs_.emplace_back();
  // "\n" in the text starts new paragraphs; nothing else in it has a meaning.
  std::string t = text::valid_utf8(text);
  // "a\nb" adds "a" to the last paragraph, opens a new one and puts "b" there. A trailing "\n"
  // leaves an open paragraph for the next append.
  size_t start = 0;
  while (true) {
    const size_t nl = t.find('\n', start);
    paragraphs_.back().push_back(
        {t.substr(start, nl == std::string::npos ? nl : nl - start), color});
    if (nl == std::string::npos) break;
    paragraphs_.emplace_back();
    start = nl + 1;
  }
  queue_redraw();
  update_minimum_size();
}

void RichText::newline() {
  paragraphs_.emplace_back();
  queue_redraw();
  update_minimum_size();
}

void RichText::clear() {
  paragraphs_.clear();
  scroll_ = 0.0f;
  queue_redraw();
  update_minimum_size();
}

void RichText::set_scroll_following(bool on) {
  following_ = on;
  queue_redraw();
}

std::vector<RichText::Placed> RichText::layout(float& height) const {
  std::vector<Placed> out;
  const auto font = theme_font();
  const float px = theme_font_size();
  const float lh = font->line_height(px);
  // Offset from a line's top to its baseline: line height 20, ascent 12 and descent 4 give 12 + 2
  // = 14.
  const float asc = font->ascent(px) + (lh - font->ascent(px) - font->descent(px)) * 0.5f;
  // Before the control has a width nothing wraps.
  const float width = size().x > 0.0f ? size().x : 1e9f;
  const float space = font->measure(" ", px);
  float y = 0.0f;
  for (const auto& para : paragraphs_) {
    // x carries on across the runs of a paragraph, so a change of colour does not break the line.
    float x = 0.0f;
    for (const auto& run : para) {
      size_t i = 0;
      const std::string& s = run.text;
      while (i <= s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        const std::string word = s.substr(i, j - i);
        if (!word.empty()) {
          const float w = font->measure(word, px);
          // The x > 0 test keeps a word wider than the control on its current line when it already
          // starts one, instead of adding a blank line above it.
          if (x > 0.0f && x + w > width) {
            x = 0.0f;
            y += lh;
          }
          out.push_back({word, run.color, {x, y + asc}});
          x += w;
        }
        // Each space advances x, so repeated spaces keep their width; a wrap resets x and drops
        // the gap before it.
        if (j < s.size()) x += space;
        i = j + 1;
      }
    }
    // An empty paragraph takes a line too, which is how newline() makes blank lines.
    y += lh;
  }
  height = y;
  return out;
}

float RichText::content_height() const {
  float h = 0.0f;
  layout(h);
  return h;
}

glm::vec2 RichText::get_minimum_size() const {
  return {0.0f, 0.0f};
}

void RichText::draw(Canvas& canvas) {
  float h = 0.0f;
  const auto placed = layout(h);
  const float over = std::max(h - size().y, 0.0f);
  if (following_) scroll_ = over;
  // The content may have shrunk or the control grown since the last scroll, so the offset is
  // brought back into range here.
  scroll_ = std::clamp(scroll_, 0.0f, over);
  const auto font = theme_font();
  const float px = theme_font_size();
  TextStyle style;
  style.outline_size = theme_constant("outline_size");
  style.outline_color = theme_color("font_outline_color", "Label");
  for (const auto& p : placed) {
    const float y = p.pos.y - scroll_;
    // y is a baseline, hence the uneven margins: at size 16 and height 100, words from -16 to 132
    // are drawn.
    if (y < -px || y > size().y + px * 2.0f) continue;
    canvas.draw_string(*font, {p.pos.x, y}, p.text, px, p.color, style);
  }
}

void RichText::gui_input(input::InputEvent& e) {
  if (e.type != input::EventType::MOUSE_WHEEL || e.wheel.y == 0.0f) return;
  float h = 0.0f;
  layout(h);
  const float over = std::max(h - size().y, 0.0f);
  // When everything fits, the event is left unaccepted.
  if (over <= 0.0f) return;
  // A positive wheel step moves toward the start: from 100, one step gives 60.
  scroll_ = std::clamp(scroll_ - e.wheel.y * 40.0f, 0.0f, over);
  // Scrolling back up stops following; reaching the end again resumes it.
  following_ = scroll_ >= over - 0.5f;
  queue_redraw();
  accept(e);
}

}  // namespace zerav::ui
