/*
 * Turns SDL events into the engine's own, remembers what is held down and passes events on to
 * handlers. The two classes do not call each other: a caller takes the events from translate,
 * gives each to apply and delivers them with dispatch_all. Finger tracking is updated inside
 * translate, but keys, buttons and the pointer position are updated by apply, so leaving apply out
 * makes polling and the position on wheel events stale. Handlers sit in one list that may change
 * while it is being walked.
 */
#include "engine/input/input.hpp"

#include "engine/core/node.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace zerav::input {

// ---- Input ---------------------------------------------------------------------------------

int Input::finger_index(int64_t finger_id, bool down) {
  // A finger keeps its index until it lifts. With 0 and 1 down, lifting 0 leaves the other at 1,
  // and the next finger down takes 0 again.
  if (auto it = fingers_.find(finger_id); it != fingers_.end()) return it->second;
  if (!down) return -1;
  // The lowest index not in use, so a lone finger is always 0.
  int idx = 0;
  for (;;) {
    bool used = false;
    for (const auto& [id, i] : fingers_) used = used || i == idx;
    if (!used) break;
    ++idx;
  }
  fingers_[finger_id] = idx;
  return idx;
}

std::vector<InputEvent> Input::translate(const SDL_Event& e) {
  std::vector<InputEvent> out;
  InputEvent ev;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ev.type = EventType::KEY;
      ev.scancode = e.key.keysym.scancode;
      ev.pressed = e.type == SDL_KEYDOWN;
      ev.repeat = e.key.repeat != 0;
      ev.modifiers = e.key.keysym.mod;
      out.push_back(ev);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // we make our own from touches
      ev.type = EventType::MOUSE_BUTTON;
      ev.button = e.button.button;
      ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
      ev.position = glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      out.push_back(ev);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      ev.type = EventType::MOUSE_MOTION;
      ev.position = glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      ev.relative = glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      out.push_back(ev);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      ev.type = EventType::MOUSE_WHEEL;
      ev.wheel = glm::vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) ev.wheel = -ev.wheel;
      // The position last given to apply, so motion events must be applied before a later wheel
      // event is translated.
      ev.position = mouse_position_;
      out.push_back(ev);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const bool down = e.type == SDL_FINGERDOWN;
      const int64_t fid = static_cast<int64_t>(e.tfinger.fingerId);
      const int idx = finger_index(fid, down);
      if (idx < 0) break;  // motion or lift of a finger we never saw go down
      const glm::vec2 size(window_size_);
      ev.position = glm::vec2(e.tfinger.x, e.tfinger.y) * size;
      ev.relative = glm::vec2(e.tfinger.dx, e.tfinger.dy) * size;
      ev.finger = idx;
      if (e.type == SDL_FINGERMOTION) {
        ev.type = EventType::TOUCH_DRAG;
        ev.pressed = true;
      } else {
        ev.type = EventType::TOUCH;
        ev.pressed = down;
      }
      // Only a finger that goes down while no other is held becomes the mouse. If it lifts while a
      // second one stays, nobody is promoted: the role stays empty until all fingers are up.
      if (down && mouse_finger_ < 0 && fingers_.size() == 1) mouse_finger_ = fid;
      out.push_back(ev);
      if (fid == mouse_finger_) {
        // Goes in after its touch event, the order dispatch_all relies on to hold it back.
        InputEvent m = ev;
        m.type = e.type == SDL_FINGERMOTION ? EventType::MOUSE_MOTION : EventType::MOUSE_BUTTON;
        m.button = e.type == SDL_FINGERMOTION ? 0 : MOUSE_LEFT;
        m.emulated = true;
        out.push_back(m);
      }
      if (e.type == SDL_FINGERUP) {
        // Forgotten only now, because the lift event above still needed the index and the mouse
        // role.
        fingers_.erase(fid);
        if (fid == mouse_finger_) mouse_finger_ = -1;
      }
      break;
    }
    case SDL_TEXTINPUT:
      ev.type = EventType::TEXT;
      ev.text = e.text.text;
      out.push_back(ev);
      break;
    default:
      break;
  }
  return out;
}

void Input::apply(const InputEvent& e) {
  switch (e.type) {
    case EventType::KEY:
      if (e.scancode > SDL_SCANCODE_UNKNOWN && e.scancode < SDL_NUM_SCANCODES) {
        keys_[static_cast<size_t>(e.scancode)] = e.pressed;
      }
      break;
    case EventType::MOUSE_BUTTON:
      if (e.button >= 1 && e.button < 32) {
        // Button n uses bit n, so left (1) is mask 2 and bit 0 stays clear. The range check keeps
        // the shift inside 32 bits.
        const uint32_t bit = 1u << e.button;
        buttons_ = e.pressed ? (buttons_ | bit) : (buttons_ & ~bit);
      }
      mouse_position_ = e.position;
      break;
    case EventType::MOUSE_MOTION:
      mouse_position_ = e.position;
      break;
    default:
      break;
  }
}

// Sends no release events. Fingers still touching are forgotten, so translate drops their later
// motion and lift; the pointer position is kept.
void Input::release_all() {
  std::fill(keys_.begin(), keys_.end(), false);
  buttons_ = 0;
  fingers_.clear();
  mouse_finger_ = -1;
}

bool Input::is_key_pressed(SDL_Scancode s) const {
  return s > SDL_SCANCODE_UNKNOWN && s < SDL_NUM_SCANCODES && keys_[static_cast<size_t>(s)];
}

bool Input::is_mouse_button_pressed(int button) const {
  return button >= 1 && button < 32 && (buttons_ >> button) & 1u;
}

bool Input::set_mouse_captured(bool captured) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0;
}

bool Input::is_mouse_captured() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetRelativeMouseMode() == SDL_TRUE;
}

void Input::start_text_input() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StartTextInput();
}

void Input::stop_text_input() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

bool Input::is_touchscreen() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
    // Direct devices are those whose touches land on the screen itself; trackpads report another
    // type.
    if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
  }
  return false;
}

// ---- InputRouter ---------------------------------------------------------------------------

int InputRouter::add_unhandled_handler(Handler h) {
  unhandled_.push_back({next_id_, std::move(h), false, {}});
  // The entry and the caller get the same number. Ids count up and are not reused, so removing a
  // stale one does nothing.
  return next_id_++;
}

int InputRouter::add_unhandled_handler(zerav::Node& owner, Handler h) {
  unhandled_.push_back({next_id_, std::move(h), true, WeakRef<zerav::Node>(owner)});
  return next_id_++;
}

void InputRouter::remove_unhandled_handler(int id) {
  // Emptied, not erased, since a dispatch further up the stack may be walking the list.
  for (auto& e : unhandled_) {
    if (e.id == id) e.fn = nullptr;
  }
}

bool InputRouter::dispatch(InputEvent& e) {
  // Runs before the count below is taken, so a handler that the interface adds here still sees
  // this event.
  if (!e.handled && gui_) gui_(e);
  // Handlers may add or remove handlers: walk by index over the entries present now.
  ++depth_;
  // Fixed before the walk: a handler added by another one waits for the next event.
  const size_t n = unhandled_.size();
  for (size_t i = 0; i < n && i < unhandled_.size() && !e.handled; ++i) {
    if (!unhandled_[i].fn) continue;
    if (unhandled_[i].bound && !unhandled_[i].owner.valid()) {
      unhandled_[i].fn = nullptr;
      continue;
    }
    Handler fn = unhandled_[i].fn;  // a copy: the entry may go while it runs
    fn(e);
  }
  // Entries are only dropped by the outermost dispatch, so nested ones keep indices valid.
  if (--depth_ == 0) std::erase_if(unhandled_, [](const Entry& x) { return !x.fn; });
  return e.handled;
}

void InputRouter::dispatch_all(std::vector<InputEvent>& events) {
  bool touch_handled = false;
  for (auto& e : events) {
    // The flag lives for this call only, so the vector must hold the events of a single SDL event.
    // A consumed TOUCH marks the MOUSE_BUTTON behind it as handled without any handler seeing it.
    if (e.emulated && touch_handled) {
      e.handled = true;
      continue;
    }
    dispatch(e);
    if ((e.type == EventType::TOUCH || e.type == EventType::TOUCH_DRAG) && e.handled) {
      touch_handled = true;
    }
  }
}

}  // namespace zerav::input
