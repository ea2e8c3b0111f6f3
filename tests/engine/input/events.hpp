// Input events as the platform layer would deliver them, for tests that press keys, click or touch.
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

// A finger (0 the first down) touching down or lifting at a point.
inline input::InputEvent touch_event(int finger, glm::vec2 at, bool pressed) {
  input::InputEvent e;
  e.type = input::EventType::TOUCH;
  e.finger = finger;
  e.position = at;
  e.pressed = pressed;
  return e;
}

// A held finger moving to a point.
inline input::InputEvent drag_event(int finger, glm::vec2 at) {
  input::InputEvent e;
  e.type = input::EventType::TOUCH_DRAG;
  e.finger = finger;
  e.position = at;
  return e;
}

}  // namespace zerav::test
