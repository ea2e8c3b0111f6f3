// Input events as the platform layer would deliver them, for tests that press keys or click.
#pragma once

#include "engine/input/input.hpp"

#include <glm/vec2.hpp>

namespace zerav::test {

// A key going down (or up), or the system repeating a held one.
inline input::InputEvent key_event(SDL_Scancode code, bool pressed = true, bool repeat = false) {
  input::InputEvent e;
  e.type = input::EventType::KEY;
  e.scancode = code;
  e.pressed = pressed;
  e.repeat = repeat;
  return e;
}

// A mouse button (input::MOUSE_LEFT ...) going down or up at a window point.
inline input::InputEvent button_event(int which, bool pressed, glm::vec2 at) {
  input::InputEvent e;
  e.type = input::EventType::MOUSE_BUTTON;
  e.button = which;
  e.pressed = pressed;
  e.position = at;
  return e;
}

}  // namespace zerav::test
