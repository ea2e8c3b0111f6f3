/*
 * Drives the bindings with plain values, without a window, a scene or a server, and compares what
 * they return. Key lookups and ground clicks run through tables of cases. Pointer handling is a
 * chain: press_left gives a Pointer, move takes it and gives a Motion, and the state in that
 * Motion goes to release_left, so each step must be fed the state the step before returned. The
 * last test walks the preview cycles and checks the records built from them.
 */
#include "scripts/input_bindings.hpp"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zerav {
namespace {

using namespace InputBindings;

TEST(InputBindings, KeyTable) {
  struct Case {
    SDL_Scancode key;
    bool joined;
    // An empty {} in the table is a default KeyBinding, the answer for a key that does nothing in
    // that state.
    KeyBinding want;
  };
  const Case cases[] = {
      {SDL_SCANCODE_M, true, {Command::OPEN_SCREEN, "regions"}},
      {SDL_SCANCODE_K, true, {Command::OPEN_SCREEN, "runes"}},
      {SDL_SCANCODE_M, false, {}},  // screens need the game
      {SDL_SCANCODE_ESCAPE, true, {Command::ESCAPE, {}}},
      {SDL_SCANCODE_ESCAPE, false, {Command::RELEASE_MOUSE_LOOK, {}}},
      {SDL_SCANCODE_RETURN, true, {Command::OPEN_CHAT, {}}},
      {SDL_SCANCODE_KP_ENTER, true, {Command::OPEN_CHAT, {}}},
      {SDL_SCANCODE_RETURN, false, {}},
      {SDL_SCANCODE_TAB, false, {Command::TOGGLE_MOUSE_LOOK, {}}},
      {SDL_SCANCODE_F7, true, {Command::PREVIEW_LOOT, {}}},
      {SDL_SCANCODE_F8, true, {Command::PREVIEW_FORGE, {}}},
      {SDL_SCANCODE_F9, true, {Command::PREVIEW_EFFECTS, {}}},
      {SDL_SCANCODE_F7, false, {}},
      {SDL_SCANCODE_F9, false, {}},
      {SDL_SCANCODE_F10, false, {Command::TOGGLE_GRAPHICS, {}}},  // on the menu too
      {SDL_SCANCODE_1, true, {Command::ACTION, "attack"}},
      {SDL_SCANCODE_5, true, {Command::ACTION, "ultimate"}},
      {SDL_SCANCODE_SPACE, true, {Command::ACTION, "jump"}},
      {SDL_SCANCODE_LSHIFT, true, {Command::ACTION, "dash"}},
      {SDL_SCANCODE_RSHIFT, true, {Command::ACTION, "dash"}},
      {SDL_SCANCODE_T, true, {Command::ACTION, "scroll_return"}},
      {SDL_SCANCODE_Z, true, {Command::ACTION, "mount"}},
      {SDL_SCANCODE_W, true, {}},  // movement keys are polled, not bound
      {SDL_SCANCODE_F11, true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bind_key(c.key, c.joined), c.want) << SDL_GetScancodeName(c.key) << c.joined;
  }
  // No key does two things.
  std::set<SDL_Scancode> keys;
  // insert reports false for a key already in the set. Both loops share one set, so a key listed
  // once as a screen and once as an action fails as well.
  for (const Bound& b : SCREEN_KEYS) EXPECT_TRUE(keys.insert(b.key).second) << b.name;
  for (const Bound& b : ACTION_KEYS) EXPECT_TRUE(keys.insert(b.key).second) << b.name;
}

TEST(InputBindings, PressesClickUnlessTheyBecomeTouchDrags) {
  struct Case {
    const char* what;
    bool touchscreen;
    glm::vec2 to;
    bool click;
  };
  // The limit is on straight distance and includes 10 px itself: (110, 100) is exactly 10 px away
  // and still clicks, while (108, 108) is only 8 px on each axis but about 11.3 px away and drags.
  const Case cases[] = {
      {"still", true, {100, 100}, true},
      {"10 px on a touch screen", true, {110, 100}, true},
      {"past 10 px on a touch screen", true, {108, 108}, false},
      {"far with a mouse only", false, {300, 100}, true},
  };
  for (const Case& c : cases) {
    Pointer p = press_left({}, {100, 100});
    const Motion m = move(p, c.to, c.touchscreen, false);
    EXPECT_EQ(m.orbit, !c.click) << c.what;  // the drag orbits the camera
    const Release r = release_left(m.state);
    EXPECT_EQ(r.click, c.click) << c.what;
    EXPECT_FALSE(release_left(r.state).click) << c.what << ": the press is used up";
  }
  EXPECT_FALSE(release_left({}).click);  // a release whose press the interface took
  Pointer right;
  right.right_held = true;
  // With the right button held, 5 px without a touch screen is enough to orbit; the 10 px limit
  // plays no part.
  EXPECT_TRUE(move(right, {5, 5}, false, false).orbit);
  EXPECT_TRUE(move({}, {5, 5}, false, true).orbit);  // mouse look
  EXPECT_FALSE(move({}, {5, 5}, true, false).orbit);
}

TEST(InputBindings, ClickChoosesAPlayerThenAnNpcThenTheGround) {
  auto row = [](int64_t id, glm::vec3 pos, bool dead = false) {
    Dict d;
    d.set("id", id);
    d.set("pos", pos);
    d.set("dead", dead);
    return Value(d);
  };
  // Player 1 is the own id given to choose_click and player 9 is dead, so of these rows only
  // player 7 can be chosen.
  const List players = {row(7, {30.0f, 0.0f, 30.0f}), row(1, {40.0f, 0.0f, 40.0f}),
                        row(9, {50.0f, 0.0f, 50.0f}, true)};
  struct Case {
    glm::vec3 hit;
    ClickKind kind;
    int64_t player;
    std::string npc;
  };
  // Distance is measured flat. The first hit is sqrt(0.9² + 0.5²) = 1.03 m from player 7 and
  // counts, although its height of 2 m would put it out of reach in 3D.
  const Case cases[] = {
      {{30.9f, 2.0f, 30.5f}, ClickKind::PLAYER, 7, ""},
      {{40.0f, 0.0f, 40.0f}, ClickKind::GROUND, -1, ""},  // myself
      {{50.0f, 0.0f, 50.0f}, ClickKind::GROUND, -1, ""},  // the dead
      {{31.3f, 0.0f, 30.0f}, ClickKind::GROUND, -1, ""},  // beyond 1.2 m
      {{-2.5f, 1.0f, -4.0f}, ClickKind::NPC, -1, "shen_yun"},
      {{5.0f, 0.0f, 5.7f}, ClickKind::NPC, -1, "jin_bao"},
      {{6.3f, 0.0f, 4.5f}, ClickKind::GROUND, -1, ""},  // 1.3 m from jin_bao is not less
  };
  for (const Case& c : cases) {
    const Click got = choose_click(c.hit, players, 1);
    EXPECT_EQ(got.kind, c.kind) << c.hit.x << " " << c.hit.z;
    EXPECT_EQ(got.player, c.player);
    EXPECT_EQ(std::string(got.npc), c.npc);
    EXPECT_EQ(got.point, glm::vec3(c.hit.x, 0.0f, c.hit.z));
  }
  const glm::vec3 v = visit_point({6.0f, 0.0f, -8.0f});  // 10 m from the origin
  EXPECT_NEAR(v.x, 6.0f * 0.84f, 1e-5f);
  EXPECT_NEAR(v.z, -8.0f * 0.84f, 1e-5f);
  // The origin has no direction to step along, so it must come back unchanged and not as NaN.
  EXPECT_EQ(visit_point(glm::vec3(0.0f)), glm::vec3(0.0f));
}

TEST(InputBindings, PreviewCyclesAndRecords) {
  int i = -1;
  std::vector<std::string> seen;
  // Seven presses over six entries: starting at -1 makes the first press land on index 0, and the
  // seventh wraps back to it.
  for (int press = 0; press < 7; ++press) {
    i = next_in_cycle(i, LOOT_CYCLE.size());
    seen.emplace_back(LOOT_CYCLE[size_t(i)]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"green:C", "blue:B", "red:A", "gold:S", "gold:SSS",
                                            "gold:DIVINO", "green:C"}));
  const Dict broken = forge_preview(FORGE_CYCLE[6], "lyra");
  EXPECT_EQ(broken.get_text("result"), "fractura");
  EXPECT_EQ(broken.get_int("level"), 11);
  EXPECT_EQ(broken.get_int("trans"), 1);
  EXPECT_EQ(broken.get_text("hero"), "lyra");
  EXPECT_EQ(broken.sub("item").get_int("plus"), 10);
  EXPECT_TRUE(broken.sub("item").get_bool("broken"));
  EXPECT_FALSE(forge_preview(FORGE_CYCLE[7], "lyra").sub("item").get_bool("broken"));
  EXPECT_EQ(effect_notice("suyin", EFFECT_STEPS[2]), "Suyin: área a distancia");
  // The view direction is flattened and brought back to length 1 before it is scaled: (0, -0.6)
  // becomes (0, -1), so z goes from 3 to 0. Without that it would stop at 1.2.
  const glm::vec3 a = ahead({1.0f, 2.0f, 3.0f}, {0.0f, -0.8f, -0.6f}, 3.0);
  EXPECT_NEAR(a.x, 1.0f, 1e-5f);
  EXPECT_NEAR(a.z, 0.0f, 1e-5f);
  EXPECT_EQ(a.y, 2.0f);
}

}  // namespace
}  // namespace zerav
