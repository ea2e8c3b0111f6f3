#include "scripts/tour_driver.hpp"

#include "art/valley.hpp"

#include "engine/core/log.hpp"
#include "scripts/account_flow.hpp"
#include "scripts/identity.hpp"
#include "scripts/main_scene.hpp"
#include "shared/servers.hpp"
#include "ui/class_select.hpp"
#include "ui/customize_screen.hpp"
#include "ui/hud.hpp"
#include "ui/login_screen.hpp"
#include "ui/title_screen.hpp"

#include <charconv>
#include <cmath>

namespace zerav {

TourDriver::TourDriver(Main& game, double hold_seconds, std::function<void(int)> quit)
    : Node("Recorrido"), game_(game), hold_(hold_seconds), quit_(std::move(quit)) {}

std::string_view TourDriver::stop_name(Stop s) {
  switch (s) {
    case Stop::TITLE:
      return "título";
    case Stop::CLASSES:
      return "clases";
    case Stop::LOOK:
      return "aspecto";
    case Stop::ACCOUNT:
      return "cuenta";
    case Stop::JOINING:
      return "entrando";
    case Stop::VALLEY:
      return "valle";
    case Stop::DONE:
      return "fin";
  }
  return "";
}

double TourDriver::hold_of(std::string_view text) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < MIN_HOLD ||
      v > MAX_HOLD)
    return 0.0;
  return v;
}

void TourDriver::arrive(Stop s) {
  stop_ = s;
  time_ = 0.0;
  log::info("recorrido: {}", stop_name(s));
  if (s == Stop::DONE && quit_) quit_(0);
}

void TourDriver::fail(std::string_view why) {
  log::error("recorrido: {}", why);
  stop_ = Stop::DONE;
  if (quit_) quit_(1);
}

void TourDriver::ready() {
  stop_ = Stop::TITLE;  // up from the start; held once the valley behind it stands
}

void TourDriver::process(double delta) {
  if (stop_ == Stop::DONE) return;
  time_ += delta;
  if (loading_) {
    // The title covers the valley while it is built, a step a frame: until then the client is
    // still loading, and the title's hold starts when it is done.
    if (game_.valley && !game_.valley->built() && time_ < CONNECT_SECONDS) return;
    loading_ = false;
    arrive(Stop::TITLE);
    return;
  }
  Hud& hud = *game_.hud;
  LoginScreen& form = *game_.account->screen;
  if (connecting_) {
    if (form.is_visible()) {
      connecting_ = false;
      arrive(Stop::ACCOUNT);
    } else if (time_ > CONNECT_SECONDS) {
      fail("el formulario de la cuenta no apareció");
    }
    return;
  }
  if (stop_ == Stop::JOINING) {
    if (game_.player().me) {
      // A new player first watches the chapter's cinematic, which starts when the story record
      // comes just after the join: the valley's hold starts once it is over.
      if (joined_at_ < 0.0) joined_at_ = time_;
      if (time_ - joined_at_ < CINEMATIC_GRACE || game_.cinematic()) return;
      arrive(Stop::VALLEY);
    } else if (time_ > CONNECT_SECONDS) {
      fail("no se entró al valle: " + form.status());
    }
    return;
  }
  if (time_ < (stop_ == Stop::VALLEY ? hold_ * VALLEY_HOLDS : hold_)) return;
  switch (stop_) {
    case Stop::TITLE:
      // The LOCAL server, entered from the title as a player does.
      hud.title_screen->pick(Servers::find(Servers::LOCAL_ID));
      hud.title_screen->enter();
      if (!hud.class_select->is_visible()) return fail("la selección de clase no se abrió");
      arrive(Stop::CLASSES);
      break;
    case Stop::CLASSES:
      hud.class_select->name_edit->set_text("Peregrino");
      hud.class_select->choose();
      if (!hud.customize->is_visible()) return fail("el editor de aspecto no se abrió");
      arrive(Stop::LOOK);
      break;
    case Stop::LOOK:
      // On to connect; the form comes once the link is up.
      hud.customize->create();
      connecting_ = true;
      time_ = 0.0;
      break;
    case Stop::ACCOUNT: {
      form.set_mode(true);
      form.user_edit->set_text("viajero" + Identity::random_hex(4));
      const std::string pass = Identity::random_hex(12);
      form.pass_edit->set_text(pass);
      form.confirm_edit->set_text(pass);
      form.submit();
      arrive(Stop::JOINING);
      break;
    }
    case Stop::VALLEY:
      arrive(Stop::DONE);
      break;
    case Stop::JOINING:
    case Stop::DONE:
      break;
  }
}

}  // namespace zerav
