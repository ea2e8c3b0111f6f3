/*
 * Every getter and setter passes its switch to one of two shared helpers, so both switches follow
 * the same path through the settings file.
 */
#include "shared/comfort.hpp"

namespace zerav::Comfort {

namespace {

bool read(const settings::Bool& setting) {
  return setting.read(settings::load(settings::user_path(SAVED)));
}

void store(const settings::Bool& setting, bool on) {
  const auto path = settings::user_path(SAVED);
  // Loaded whole first, so that the save writes the other switch back too.
  ConfigFile cfg = settings::load(path);
  setting.write(cfg, on);
  (void)settings::save(cfg, path);
}

}  // namespace

bool shake_on() {
  return read(SHAKE);
}

void set_shake(bool on) {
  store(SHAKE, on);
}

bool game_keyboard_on() {
  return read(GAME_KEYBOARD);
}

void set_game_keyboard(bool on) {
  store(GAME_KEYBOARD, on);
}

}  // namespace zerav::Comfort
