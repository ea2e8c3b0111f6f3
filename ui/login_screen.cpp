/*
 * Runs the account form as a small cycle: it is opened with ask(), checks the input locally, emits
 * one request and then waits with its button disabled. The owner ends the wait with show_error(),
 * which lets the user try again, or finish(), which stores the name and closes the form. One flag,
 * dismissed_, tells a close made by the program from one made by the user, and only the second
 * emits cancelled. The last good user name is kept in a config file and read back when the form is
 * built.
 */
#include "ui/login_screen.hpp"

#include "engine/core/config.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "shared/account_rules.hpp"
#include "ui/ui_style.hpp"

namespace zerav {

namespace {

// The reference returned lets the constructor keep a pointer to the labels whose text changes
// later; the fixed ones are dropped at the call.
ui::Label& caption(ui::Control& parent, std::string_view name, std::string_view t, float size,
                   const ui::Color& colour) {
  auto& l = parent.make_child<ui::Label>(std::string(name), std::string(t));
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  return l;
}

ui::LineEdit& field(ui::Control& parent, std::string_view name, std::string placeholder,
                    size_t limit, bool secret) {
  auto& f = parent.make_child<ui::LineEdit>(std::string(name));
  f.set_placeholder(std::move(placeholder));
  f.set_max_length(limit);
  f.set_secret(secret);
  f.set_custom_minimum_size({0.0f, 46.0f});
  f.add_theme_font_size_override("font_size", 18);
  return f;
}

}  // namespace

// The two buttons and the mode title start with empty text because set_mode() fills them in. That
// call must come after all the widgets exist, since it writes through nearly every pointer set
// here.
LoginScreen::LoginScreen() : BaseScreen("Cuenta") {
  build("Tu cuenta");
  auto& col = body->make_child<ui::VBoxContainer>("Columna");
  col.set_custom_minimum_size({FIELD_WIDTH, 0.0f});
  col.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  col.add_theme_constant_override("separation", 12);
  mode_title_ = &caption(col, "Modo", "", 26, UI::GOLD_LIGHT);
  mode_title_->add_theme_font_override("font", UI::serif());
  caption(col, "EtiquetaUsuario", "Usuario", 16, UI::GOLD_LIGHT);
  user_edit = &field(col, "Usuario", "Tu usuario", AccountRules::USER_MAX, false);
  caption(col, "EtiquetaClave", "Contraseña", 16, UI::GOLD_LIGHT);
  pass_edit = &field(col, "Clave", "Al menos 8 caracteres", AccountRules::PASSWORD_MAX, true);
  confirm_label_ = &caption(col, "EtiquetaRepetir", "Repetí la contraseña", 16, UI::GOLD_LIGHT);
  confirm_edit = &field(col, "Repetir", "La misma contraseña", AccountRules::PASSWORD_MAX, true);
  submit_ = &button(col.make_child<ui::Button>("Enviar"), "", [this] { submit(); });
  switch_ =
      &button(col.make_child<ui::Button>("Cambiar"), "", [this] { set_mode(!register_mode_); });
  switch_->set_flat(true);
  // A form is filled from the keyboard: Tab reaches its buttons too.
  submit_->set_focus_mode(ui::FocusMode::ALL);
  switch_->set_focus_mode(ui::FocusMode::ALL);
  status_label_ = &caption(col, "Estado", "", 16, UI::BONE);
  status_label_->set_autowrap(true);

  // Enter in any of the three fields submits, the hidden repeat field included in the wiring.
  // Cancelling in a field only hides the form; the visibility handler does the rest.
  for (ui::LineEdit* f : {user_edit, pass_edit, confirm_edit}) {
    f->text_submitted.connect(*this, [this](const std::string&) { submit(); });
    f->cancelled.connect(*this, [this] { hide(); });
  }
  set_opaque_cover(true);
  visibility_changed.connect(*this, [this] { on_visibility(); });
  user_edit->set_text(remembered_user());
  set_mode(false);
  dismissed_ = true;  // hidden at build: not a cancel
  hide();
}

// The single exit for all ways of closing, so code that hides the form need not emit cancelled
// itself. Opening also triggers it and returns at once.
void LoginScreen::on_visibility() {
  if (is_visible()) return;
  // Typed passwords never outlive the form, however it was closed.
  clear_passwords();
  if (!dismissed_) cancelled.emit();
}

void LoginScreen::draw(ui::Canvas& c) {
  // The form lies over a start-up screen with a title row of its own: its page is opaque so that
  // nothing of that screen reads through (and what it hides is not drawn).
  c.draw_rect(ui::Rect2({0, 0}, size()), BACKDROP);
}

void LoginScreen::gui_input(input::InputEvent& e) {
  if (e.is_cancel()) {
    hide();
    e.handled = true;
  }
}

void LoginScreen::clear_passwords() {
  pass_edit->set_text("");
  confirm_edit->set_text("");
}

// The flag is lowered before opening, so from here any hide counts as a cancel until dismiss()
// raises it. The button is enabled again because an earlier submit may have left it disabled. The
// mode is left as it was, and focus skips to the password when a user name is already filled in.
void LoginScreen::ask(std::string_view message) {
  dismissed_ = false;
  open();
  clear_passwords();
  submit_->set_disabled(false);
  show_status(message, !message.empty());
  if (user_edit->text().empty()) {
    user_edit->grab_focus();
  } else {
    pass_edit->grab_focus();
  }
}

// Keeps the user name and the first password but empties the repeat field and the status line. A
// message meant to be seen must therefore be set after this call, not before it.
void LoginScreen::set_mode(bool registering) {
  register_mode_ = registering;
  mode_title_->set_text(registering ? "Creá tu cuenta" : "Ingresá a tu cuenta");
  submit_->set_text(registering ? "Crear cuenta" : "Ingresar");
  switch_->set_text(registering ? "¿Ya tenés cuenta? Ingresá" : "¿No tenés cuenta? Creá una");
  confirm_label_->set_visible(registering);
  confirm_edit->set_visible(registering);
  confirm_edit->set_text("");
  show_status("");
}

// The colour is written on each call, so a plain message does not inherit the error colour of the
// one before.
void LoginScreen::show_status(std::string_view message, bool is_error) {
  status_label_->set_text(message);
  status_label_->add_theme_color_override("font_color", is_error ? ERROR_COLOR : UI::BONE);
}

// The answer to a refused request: the user name stays, the passwords have to be typed again, and
// enabling the button is what lets submit() run once more.
void LoginScreen::show_error(std::string_view message) {
  submit_->set_disabled(false);
  clear_passwords();
  show_status(message, true);
  pass_edit->grab_focus();
}

// Closes through dismiss() whether or not the name is kept, so a name that fails the rule costs
// only the prefilled field next time.
void LoginScreen::finish(std::string_view username) {
  // The name comes from the server: only one that passes the name rule is kept.
  if (AccountRules::username_problem(username).empty()) {
    remember_user(username);
  } else {
    log::warn("El servidor envió un usuario inválido; no se recuerda");
  }
  dismiss();
}

// The flag must be raised before hide(), because on_visibility() reads it to decide whether to
// emit cancelled.
void LoginScreen::dismiss() {
  clear_passwords();
  dismissed_ = true;
  hide();
}

// Checks run in field order and the first failure wins. The user name is trimmed, so " ana " is
// judged as "ana", while passwords are taken exactly as typed. Logging in only requires a
// non-empty password; the length and repeat checks belong to registering.
std::string LoginScreen::problem() const {
  const std::string user = text::trim(user_edit->text());
  if (auto p = AccountRules::username_problem(user); !p.empty()) return p;
  const std::string pass = pass_edit->text();
  if (register_mode_) {
    if (auto p = AccountRules::password_problem(pass); !p.empty()) return p;
    if (confirm_edit->text() != pass) return "Las contraseñas no coinciden.";
    return {};
  }
  if (pass.empty()) return "Escribí tu contraseña.";
  return {};
}

void LoginScreen::submit() {
  // The disabled button doubles as the mark of a request under way. Enter in a field calls this
  // method directly, past the button, so without this test it could send a second request.
  if (submit_->disabled()) return;
  if (auto p = problem(); !p.empty()) {
    show_status(p, true);
    return;
  }
  // Disabled before the signal goes out, so a listener that calls show_error() during the emit
  // leaves the button enabled.
  submit_->set_disabled(true);
  show_status(register_mode_ ? "Creando la cuenta..." : "Ingresando...");
  // Trimmed the same way as in problem(), so the name sent is the name that was checked.
  submitted.emit(register_mode_ ? "register" : "login", text::trim(user_edit->text()),
                 pass_edit->text());
}

// Returns "" when there is no path, the file does not load, the value is not text or the name
// fails the rule. The rule is applied again here because the file may have changed since it was
// written.
std::string LoginScreen::remembered_user() {
  auto path = files::user_file(SAVED);
  ConfigFile cfg;
  if (!path || !cfg.load(*path)) return {};
  const Value& v = cfg.get("account", "user");
  if (!v.is_text()) return {};
  std::string name = v.as_text();
  return AccountRules::username_problem(name).empty() ? name : std::string();
}

// The config is built new and not loaded first, so it carries this one key only. A failed save is
// just logged: the login itself does not depend on it.
void LoginScreen::remember_user(std::string_view username) {
  ConfigFile cfg;
  cfg.set("account", "user", Value(std::string(username)));
  auto path = files::user_file(SAVED);
  if (!path || !cfg.save(*path)) log::warn("No se pudo recordar el usuario");
}

}  // namespace zerav
