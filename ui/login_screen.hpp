// The account form "Tu cuenta", on the base screen: log in to an account or register one, with
// the account rules checked before anything is sent. It never talks to the network: the
// account flow drives it and receives its one request signal.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "ui/screen.hpp"

#include <string>
#include <string_view>

namespace zerav {

class LoginScreen : public BaseScreen {
 public:
  static constexpr std::string_view SAVED = "account.cfg";
  static constexpr float FIELD_WIDTH = 460.0f;
  static inline const ui::Color ERROR_COLOR = ui::rgb(0xe8907a);
  // The page's near-black, as the base screen's laid twice over a dark screen comes out.
  static inline const ui::Color BACKDROP = ui::Color(0.03f, 0.025f, 0.05f, 1.0f);

  LoginScreen();

  Signal<const std::string&, const std::string&, const std::string&> submitted;
  Signal<> cancelled;

  void ask(std::string_view message = {});
  void set_mode(bool registering);
  bool register_mode() const { return register_mode_; }
  void show_status(std::string_view message, bool is_error = false);
  void show_error(std::string_view message);
  void finish(std::string_view username);
  void dismiss();
  // The first local problem of the current input, or "".
  std::string problem() const;
  void submit();
  const std::string& status() const { return status_label_->text(); }
  bool submit_enabled() const { return !submit_->disabled(); }

  static std::string remembered_user();
  static void remember_user(std::string_view username);

  ui::LineEdit* user_edit = nullptr;
  ui::LineEdit* pass_edit = nullptr;
  ui::LineEdit* confirm_edit = nullptr;

 protected:
  void gui_input(input::InputEvent& e) override;
  void draw(ui::Canvas& c) override;

 private:
  void on_visibility();
  void clear_passwords();

  ui::Label* mode_title_ = nullptr;
  ui::Label* confirm_label_ = nullptr;
  ui::Button* submit_ = nullptr;
  ui::Button* switch_ = nullptr;
  ui::Label* status_label_ = nullptr;
  bool register_mode_ = false;
  bool dismissed_ = false;
};

}  // namespace zerav
