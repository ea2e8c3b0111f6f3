// Input events from SDL events, held state, touch fingers with mouse emulation, and routing.
#include "engine/input/input.hpp"

#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace zerav;
using namespace zerav::input;

namespace {

SDL_Event key(SDL_Scancode s, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = s;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

std::vector<InputEvent> feed(Input& in, const SDL_Event& e) {
  auto events = in.translate(e);
  for (const auto& ev : events) in.apply(ev);
  return events;
}

TEST(Input, KeysCarryRepeatAndHeldState) {
  Input in;
  auto ev = feed(in, key(SDL_SCANCODE_W, true));
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_TRUE(ev[0].is_key_press(SDL_SCANCODE_W));
  EXPECT_FALSE(ev[0].repeat);
  EXPECT_TRUE(in.is_key_pressed(SDL_SCANCODE_W));
  ev = feed(in, key(SDL_SCANCODE_W, true, true));
  EXPECT_TRUE(ev[0].repeat);
  EXPECT_FALSE(in.is_key_pressed(SDL_SCANCODE_SPACE));
  feed(in, key(SDL_SCANCODE_W, false));
  EXPECT_FALSE(in.is_key_pressed(SDL_SCANCODE_W));
  // Escape is the cancel action (not its repeats); both Enters accept.
  EXPECT_TRUE(in.translate(key(SDL_SCANCODE_ESCAPE, true))[0].is_cancel());
  EXPECT_FALSE(in.translate(key(SDL_SCANCODE_ESCAPE, true, true))[0].is_cancel());
  EXPECT_TRUE(in.translate(key(SDL_SCANCODE_KP_ENTER, true))[0].is_accept());
  feed(in, key(SDL_SCANCODE_A, true));
  in.release_all();
  EXPECT_FALSE(in.is_key_pressed(SDL_SCANCODE_A));
  // Out-of-range scancodes are ignored, not written past the table.
  InputEvent bad;
  bad.scancode = static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5);
  bad.pressed = true;
  in.apply(bad);
  EXPECT_FALSE(in.is_key_pressed(bad.scancode));
}

TEST(Input, MouseButtonsWheelAndMotion) {
  Input in;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 10;
  e.button.y = 20;
  auto ev = feed(in, e);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].button, MOUSE_RIGHT);
  EXPECT_TRUE(in.is_mouse_button_pressed(MOUSE_RIGHT));
  EXPECT_FALSE(in.is_mouse_button_pressed(MOUSE_LEFT));
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 15;
  e.motion.y = 18;
  e.motion.xrel = 5;
  e.motion.yrel = -2;
  ev = feed(in, e);
  EXPECT_EQ(ev[0].relative, glm::vec2(5, -2));
  EXPECT_EQ(in.mouse_position(), glm::vec2(15, 18));
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  ev = feed(in, e);
  EXPECT_EQ(ev[0].wheel.y, 1.0f);  // flipped devices report the other way round
  // Mouse events SDL made from touches are dropped: we emulate from touches ourselves.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_TRUE(in.translate(e).empty());
  e = {};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "ñá");
  ev = in.translate(e);
  EXPECT_EQ(ev[0].type, EventType::TEXT);
  EXPECT_EQ(ev[0].text, "ñá");
}

TEST(Input, FingersGetIndicesAndTheFirstActsAsMouse) {
  Input in;
  in.set_window_size({200, 100});
  auto ev = feed(in, finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, EventType::TOUCH);
  EXPECT_EQ(ev[0].finger, 0);
  EXPECT_EQ(ev[0].position, glm::vec2(100, 50));
  EXPECT_EQ(ev[1].type, EventType::MOUSE_BUTTON);
  EXPECT_TRUE(ev[1].emulated);
  EXPECT_EQ(ev[1].button, MOUSE_LEFT);
  EXPECT_TRUE(in.is_mouse_button_pressed(MOUSE_LEFT));
  // A second finger is index 1 and is not the mouse.
  ev = feed(in, finger(SDL_FINGERDOWN, 91, 0.1f, 0.1f));
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].finger, 1);
  ev = feed(in, finger(SDL_FINGERMOTION, 77, 0.6f, 0.5f));
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, EventType::TOUCH_DRAG);
  EXPECT_EQ(ev[1].type, EventType::MOUSE_MOTION);
  // The first finger lifts; the second keeps its index; a new finger takes the free 0 but
  // does not become the mouse while another finger is down.
  ev = feed(in, finger(SDL_FINGERUP, 77, 0.6f, 0.5f));
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_FALSE(ev[1].pressed);
  EXPECT_FALSE(in.is_mouse_button_pressed(MOUSE_LEFT));
  ev = feed(in, finger(SDL_FINGERDOWN, 12, 0.3f, 0.3f));
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].finger, 0);
  EXPECT_EQ(feed(in, finger(SDL_FINGERMOTION, 91, 0.2f, 0.2f))[0].finger, 1);
  // A lift of a finger never seen going down gives nothing.
  EXPECT_TRUE(in.translate(finger(SDL_FINGERUP, 5555, 0, 0)).empty());
}

TEST(Router, InterfaceFirstThenUnhandledUntilHandled) {
  InputRouter router;
  std::vector<std::string> calls;
  router.set_gui_handler([&](InputEvent& e) {
    calls.push_back("gui");
    if (e.is_key(SDL_SCANCODE_ESCAPE)) e.handled = true;
  });
  router.add_unhandled_handler([&](InputEvent& e) {
    calls.push_back("game");
    e.handled = true;
  });
  const int later = router.add_unhandled_handler([&](InputEvent&) { calls.push_back("later"); });
  InputEvent esc;
  esc.scancode = SDL_SCANCODE_ESCAPE;
  esc.pressed = true;
  EXPECT_TRUE(router.dispatch(esc));
  EXPECT_EQ(calls, (std::vector<std::string>{"gui"}));
  calls.clear();
  InputEvent w;
  w.scancode = SDL_SCANCODE_W;
  EXPECT_TRUE(router.dispatch(w));
  EXPECT_EQ(calls, (std::vector<std::string>{"gui", "game"}));
  router.remove_unhandled_handler(later);
}

TEST(Router, TouchAndItsEmulatedMouseAreConsumedTogether) {
  Input in;
  InputRouter router;
  int mouse_seen = 0;
  router.set_gui_handler([&](InputEvent& e) {
    if (e.type == EventType::TOUCH) e.handled = true;
  });
  router.add_unhandled_handler([&](InputEvent& e) {
    if (e.type == EventType::MOUSE_BUTTON) ++mouse_seen;
  });
  auto events = in.translate(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  router.dispatch_all(events);
  EXPECT_EQ(mouse_seen, 0);
  EXPECT_TRUE(events[1].handled);
  // Left alone by the interface, the emulated mouse press reaches the game.
  router.set_gui_handler(nullptr);
  events = in.translate(finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
  router.dispatch_all(events);
  EXPECT_EQ(mouse_seen, 1);
}

TEST(Router, HandlersBoundToANodeGoWithIt) {
  SceneTree tree;
  auto& n = tree.root().make_child<Node>("Listener");
  InputRouter router;
  int seen = 0;
  router.add_unhandled_handler(n, [&](InputEvent&) { ++seen; });
  // A handler that removes itself while running, and one added while dispatching.
  int self_id = 0;
  self_id = router.add_unhandled_handler([&](InputEvent&) {
    router.remove_unhandled_handler(self_id);
    router.add_unhandled_handler([&](InputEvent&) { ++seen; });
  });
  InputEvent e;
  router.dispatch(e);
  EXPECT_EQ(seen, 1);
  n.free();
  InputEvent e2;
  router.dispatch(e2);
  EXPECT_EQ(seen, 2);  // only the handler added during the first dispatch
}

}  // namespace
