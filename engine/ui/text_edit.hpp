// A multi-line text box: wrapping text with a placeholder, a caret that moves and inserts,
// Enter for new lines, an optional limit in code points, programmatic truncation.
#pragma once

#include "engine/ui/control.hpp"

#include <string>

namespace zerav::ui {

class TextEdit : public Control {
 public:
  explicit TextEdit(std::string name = "TextEdit");
  std::string_view theme_type() const override { return "TextEdit"; }

  void set_text(std::string_view text);
  std::string text() const;
  size_t length() const { return text_.size(); }
  void set_placeholder(std::string text);
  void set_max_length(size_t code_points);  // 0: none
  void set_caret(size_t index);             // in code points
  size_t caret() const { return caret_; }
  void insert_text_at_caret(std::string_view text);
  void set_editable(bool on) { editable_ = on; }

  Signal<> text_changed;
  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;
  void on_focus_changed(bool focused) override;
  void on_resized() override { queue_redraw(); }

 private:
  void changed();
  bool caret_shown() const;
  std::u32string text_;
  std::string placeholder_;
  size_t max_length_ = 0;
  size_t caret_ = 0;
  bool editable_ = true;
};

}  // namespace zerav::ui
