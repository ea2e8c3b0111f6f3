// A multi-line text box: wrapping text with a placeholder, a caret that moves and inserts,
// Enter for new lines, an optional limit in code points, programmatic truncation.
#pragma once

#include "engine/ui/text_field.hpp"

#include <string>

namespace zerav::ui {

class TextEdit : public TextField {
 public:
  explicit TextEdit(std::string name = "TextEdit");
  std::string_view theme_type() const override { return "TextEdit"; }

  void set_caret(size_t index);  // in code points
  size_t caret() const { return caret_; }
  void insert_text_at_caret(std::string_view text);

  Signal<> text_changed;
  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;
  void on_resized() override { queue_redraw(); }
  void notify_changed() override { text_changed.emit(); }
};

}  // namespace zerav::ui
