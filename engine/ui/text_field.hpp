// What the single-line and the multi-line text fields share: the text in code points (only what
// the field accepts), a placeholder, a limit in code points, the caret blinking while focused, an
// editable flag, and the system keyboard placed by the field while it has the focus.
#pragma once

#include "engine/ui/control.hpp"

#include <string>

namespace zerav::ui {

class TextField : public Control {
 public:
  void set_text(std::string_view text);
  // UTF-8.
  std::string text() const;
  size_t length() const { return text_.size(); }  // code points
  void set_placeholder(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  // 0: no limit. Text past the limit is cut (whole characters).
  void set_max_length(size_t code_points);
  size_t max_length() const { return max_length_; }
  void set_editable(bool on) { editable_ = on; }
  bool editable() const { return editable_; }

 protected:
  // A multi-line field keeps line breaks; every field keeps printable characters only.
  TextField(std::string name, bool multi_line);

  std::u32string accepted(std::string_view utf8) const;
  // Cuts `add` to the room the limit leaves.
  void fit(std::u32string& add) const;
  // After every change of the text: the caret shows again, the field redraws and tells.
  void changed();
  virtual void notify_changed() = 0;
  // The text was set or cut from outside, the caret kept inside it.
  virtual void caret_reset() {}
  bool caret_shown() const;
  void on_focus_changed(bool focused) override;

  std::u32string text_;
  std::string placeholder_;
  size_t max_length_ = 0;
  size_t caret_ = 0;
  bool editable_ = true;

 private:
  bool multi_line_;
};

}  // namespace zerav::ui
