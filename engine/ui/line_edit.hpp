// A single-line text field: placeholder, a limit in code points, secret mode, alignment, an
// editable flag, caret and selection, submit on Enter and keypad Enter, Escape to leave.
#pragma once

#include "engine/ui/text_field.hpp"

#include <string>

namespace zerav::ui {

class LineEdit : public TextField {
 public:
  explicit LineEdit(std::string name = "LineEdit");
  std::string_view theme_type() const override { return "LineEdit"; }

  void set_secret(bool on);
  bool secret() const { return secret_; }
  void set_secret_character(char32_t c);
  char32_t secret_character() const { return secret_char_; }
  void set_alignment(HAlign a);

  // Caret and selection in code points.
  void set_caret_column(size_t column);
  size_t caret_column() const { return caret_; }
  bool has_selection() const { return sel_from_ != sel_to_; }
  size_t selection_from() const { return std::min(sel_from_, sel_to_); }
  size_t selection_to() const { return std::max(sel_from_, sel_to_); }
  void select(size_t from, size_t to);
  void select_all() { select(0, text_.size()); }
  void deselect() { sel_from_ = sel_to_ = caret_; }
  void delete_selection();
  // Inserts at the caret (over the selection), as much as the limit allows.
  void insert_text_at_caret(std::string_view text);

  Signal<const std::string&> text_changed;
  Signal<const std::string&> text_submitted;
  // Escape was pressed while the field had the focus (it then lets the focus go).
  Signal<> cancelled;

  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;
  void on_focus_changed(bool focused) override;
  void notify_changed() override { text_changed.emit(text()); }
  void caret_reset() override { sel_from_ = sel_to_ = caret_; }

 private:
  std::string shown() const;
  float x_of(size_t column) const;  // in the text's own units from its start
  size_t column_at(float x) const;
  bool secret_ = false;
  char32_t secret_char_ = U'\u2022';
  HAlign align_ = HAlign::LEFT;
  size_t sel_from_ = 0, sel_to_ = 0;
  bool dragging_ = false;
  float scroll_ = 0.0f;
};

}  // namespace zerav::ui
