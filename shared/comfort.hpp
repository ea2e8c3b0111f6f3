// Two comfort switches kept in comodidad.cfg in the user data folder: camera shake, and the
// game's own on-screen keyboard in place of the system's. Read afresh on every call.
#pragma once

#include <string_view>

#include "engine/core/settings.hpp"

namespace zerav::Comfort {

inline constexpr std::string_view SAVED = "comodidad.cfg";
inline constexpr std::string_view SECTION = "movimiento";
inline constexpr std::string_view KEY = "temblor";
inline constexpr std::string_view KEYBOARD_SECTION = "teclado";
inline constexpr std::string_view KEYBOARD_KEY = "propio";

inline constexpr settings::Bool SHAKE{SECTION, KEY, true};
inline constexpr settings::Bool GAME_KEYBOARD{KEYBOARD_SECTION, KEYBOARD_KEY, false};

bool shake_on();
// Stores one switch and keeps everything else a readable file held; failures are ignored.
void set_shake(bool on);
bool game_keyboard_on();
void set_game_keyboard(bool on);

}  // namespace zerav::Comfort
