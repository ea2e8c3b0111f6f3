// Text controls: a label (font, size, colours, outline, alignment, word wrap, ellipsis,
// clipping, several lines) and a rich text log of coloured runs that never reads markup from
// the text it is given.
#pragma once

#include "engine/ui/control.hpp"
#include "engine/ui/text_layout.hpp"

#include <string>
#include <vector>

namespace zerav::ui {

class Label : public Control {
 public:
  explicit Label(std::string name = "Label", std::string text = {});
  std::string_view theme_type() const override { return "Label"; }

  void set_text(std::string_view text);
  const std::string& text() const { return text_; }
  void set_h_align(HAlign a);
  void set_v_align(VAlign a);
  void set_autowrap(bool on);
  bool autowrap() const { return wrap_; }
  // What happens to text wider than the label: nothing, cut, or cut with "…".
  void set_overrun(Overrun o);
  void set_max_lines(int n);
  // Shown upper-cased (the text itself is kept).
  void set_uppercase(bool on);
  // Outline under the fill (0: none); the colour is the theme's font_outline_color.
  void set_outline_size(float px) { add_theme_constant_override("outline_size", px); }

  glm::vec2 get_minimum_size() const override;
  // The laid-out lines at the current width.
  const std::vector<TextLine>& lines() const;
  float font_size() const { return theme_font_size(); }

 protected:
  void draw(Canvas& canvas) override;
  void on_resized() override;
  void on_theme_changed() override { layout_key_.clear(); }

 private:
  std::string shown() const;
  std::string text_;
  HAlign h_align_ = HAlign::LEFT;
  VAlign v_align_ = VAlign::TOP;
  bool wrap_ = false;
  bool upper_ = false;
  Overrun overrun_ = Overrun::NONE;
  int max_lines_ = 0;
  mutable std::vector<TextLine> lines_;
  mutable std::string layout_key_;
};

// Appended runs of text in colours; lines wrap at word gaps. Text is never parsed for markup.
class RichText : public Control {
 public:
  explicit RichText(std::string name = "RichText");
  std::string_view theme_type() const override { return "RichText"; }

  void append_text(std::string_view text, const Color& color);
  void newline();
  void clear();
  size_t paragraph_count() const { return paragraphs_.size(); }
  // Keeps the newest line in view when the text is taller than the control.
  void set_scroll_following(bool on);
  float content_height() const;
  float scroll() const { return scroll_; }
  glm::vec2 get_minimum_size() const override;

  struct Run {
    std::string text;
    Color color;
  };
  const std::vector<std::vector<Run>>& paragraphs() const { return paragraphs_; }

 protected:
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;
  void on_resized() override { queue_redraw(); }

 private:
  struct Placed {
    std::string text;
    Color color;
    glm::vec2 pos;
  };
  std::vector<Placed> layout(float& height) const;
  std::vector<std::vector<Run>> paragraphs_;
  bool following_ = false;
  float scroll_ = 0.0f;
};

}  // namespace zerav::ui
