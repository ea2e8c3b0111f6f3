// Input from SDL2: events for physical keys (scancodes, with the repeat flag), mouse buttons,
// wheel and motion, touch with finger indices (the first finger also acts as the mouse) and
// typed text; held-state polling; and routing, where the interface sees each event first and
// the rest of the game gets what it left unhandled.
//
// Sections: InputEvent, Input (translation and held state), InputRouter.
#pragma once

#include "engine/core/weak_ref.hpp"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zerav::input {

enum class EventType : uint8_t {
  KEY,
  MOUSE_BUTTON,
  MOUSE_MOTION,
  MOUSE_WHEEL,
  TOUCH,
  TOUCH_DRAG,
  TEXT
};

enum MouseButton : int { MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3 };

struct InputEvent {
  EventType type = EventType::KEY;
  // Keys: the physical key, pressed or released, held down and repeated by the system.
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  bool pressed = false;
  bool repeat = false;
  uint16_t modifiers = 0;  // SDL KMOD_* bits
  // Mouse and touch: pixels from the top left of the window.
  int button = 0;  // MouseButton
  glm::vec2 position{0.0f};
  glm::vec2 relative{0.0f};  // motion since the last event (also in relative mode)
  glm::vec2 wheel{0.0f};     // +y is wheel up
  // Touch: index of the finger (0 the first down), and on mouse events made from the first
  // finger, `emulated` with that finger index.
  int finger = -1;
  bool emulated = false;
  std::string text;  // TEXT: UTF-8
  // Set by whoever consumes the event; later handlers do not see it.
  bool handled = false;

  bool is_key(SDL_Scancode s) const { return type == EventType::KEY && scancode == s; }
  bool is_key_press(SDL_Scancode s) const { return is_key(s) && pressed; }
  // Escape pressed: the cancel action (cinematics, closing screens, leaving a field).
  bool is_cancel() const { return is_key_press(SDL_SCANCODE_ESCAPE) && !repeat; }
  bool is_accept() const {
    return type == EventType::KEY && pressed &&
           (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
  }
};

// Turns SDL events into InputEvents and keeps the held state.
class Input {
 public:
  // Touch positions arrive normalised; they are scaled by the window size.
  void set_window_size(glm::ivec2 size) { window_size_ = size; }
  glm::ivec2 window_size() const { return window_size_; }
  // Zero, one or two events: a touch gives its touch event and, for the first finger, the
  // emulated mouse event after it.
  std::vector<InputEvent> translate(const SDL_Event& e);
  // Updates the held state; call for every event, handled or not.
  void apply(const InputEvent& e);
  // Forget held keys and buttons (focus lost).
  void release_all();

  bool is_key_pressed(SDL_Scancode s) const;
  bool is_mouse_button_pressed(int button) const;
  glm::vec2 mouse_position() const { return mouse_position_; }
  size_t fingers_down() const { return fingers_.size(); }

  // Relative mode: the pointer is hidden and captured, motion keeps coming. Needs a window.
  static bool set_mouse_captured(bool captured);
  static bool is_mouse_captured();
  static void start_text_input();
  static void stop_text_input();
  static bool is_touchscreen();

 private:
  int finger_index(int64_t finger_id, bool down);
  glm::ivec2 window_size_{1280, 720};
  std::vector<bool> keys_ = std::vector<bool>(SDL_NUM_SCANCODES, false);
  uint32_t buttons_ = 0;
  glm::vec2 mouse_position_{0.0f};
  std::map<int64_t, int> fingers_;  // SDL finger id -> our index
  int64_t mouse_finger_ = -1;       // SDL finger id acting as the mouse
};

// The interface handler runs first; then the unhandled-input handlers in the order added, until
// one sets `handled`. A touch and the mouse event emulated from it are one unit: when the touch
// is handled its emulated mouse event is not delivered.
class InputRouter {
 public:
  using Handler = std::function<void(InputEvent&)>;
  void set_gui_handler(Handler h) { gui_ = std::move(h); }
  // Returns an id for remove_unhandled_handler.
  int add_unhandled_handler(Handler h);
  // Dropped by itself once `owner` is freed.
  int add_unhandled_handler(zerav::Node& owner, Handler h);
  void remove_unhandled_handler(int id);
  // Delivers one event; true when someone handled it.
  bool dispatch(InputEvent& e);
  // Delivers the events of one SDL event (see Input::translate) as one unit.
  void dispatch_all(std::vector<InputEvent>& events);

 private:
  struct Entry {
    int id;
    Handler fn;
    bool bound;
    WeakRef<zerav::Node> owner;
  };
  Handler gui_;
  std::vector<Entry> unhandled_;
  int next_id_ = 1;
  int depth_ = 0;
};

}  // namespace zerav::input
