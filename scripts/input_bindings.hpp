// The game's key table and pointer rules: which physical key opens which screen or fires which
// action, what the special keys do, when a left press becomes a drag or a click, what a click
// on the world picks (another player, an NPC or the ground), and the developer previews'
// cycles. Pure rules; the world input of the main scene controller applies them.
#pragma once

#include "engine/core/value.hpp"
#include "scripts/player_rows.hpp"

#include <SDL2/SDL_scancode.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace zerav::InputBindings {

constexpr float CLICK_SLOP = 10.0f;         // pixels a press may move and still click
constexpr double PLAYER_PICK_RADIUS = 1.2;  // metres around a click that pick a player
constexpr double NPC_CLICK_RADIUS = 1.3;    // metres around a click that pick an NPC
constexpr double CLICK_RAY_LENGTH = 200.0;  // metres
constexpr uint32_t CLICK_LAYER = 1;         // the static world
constexpr double VISIT_SHORT = 1.6;         // an NPC is visited this far short, toward the origin
constexpr float WHEEL_ZOOM = 1.0f;          // metres per wheel step

// --- Keys
// -----------------------------------------------------------------------------------------

struct Bound {
  SDL_Scancode key;
  std::string_view name;
};

constexpr std::array<Bound, 9> SCREEN_KEYS = {{
    {SDL_SCANCODE_M, "regions"},
    {SDL_SCANCODE_N, "menu"},
    {SDL_SCANCODE_I, "gear"},
    {SDL_SCANCODE_C, "forge"},
    {SDL_SCANCODE_J, "missions"},
    {SDL_SCANCODE_V, "events"},
    {SDL_SCANCODE_G, "clan"},
    {SDL_SCANCODE_P, "cultivo"},
    {SDL_SCANCODE_K, "runes"},
}};

// Both shift keys dash.
constexpr std::array<Bound, 14> ACTION_KEYS = {{
    {SDL_SCANCODE_1, "attack"},
    {SDL_SCANCODE_2, "skill"},
    {SDL_SCANCODE_3, "whirl"},
    {SDL_SCANCODE_4, "bolt"},
    {SDL_SCANCODE_5, "ultimate"},
    {SDL_SCANCODE_SPACE, "jump"},
    {SDL_SCANCODE_F, "fly"},
    {SDL_SCANCODE_LSHIFT, "dash"},
    {SDL_SCANCODE_RSHIFT, "dash"},
    {SDL_SCANCODE_E, "mine"},
    {SDL_SCANCODE_Q, "potion_hp"},
    {SDL_SCANCODE_R, "potion_chi"},
    {SDL_SCANCODE_T, "scroll_return"},
    {SDL_SCANCODE_Z, "mount"},
}};

enum class Command {
  NONE,
  OPEN_SCREEN,         // name: the screen id
  ESCAPE,              // close a screen or dialog; with none open, release mouse look
  RELEASE_MOUSE_LOOK,  // Escape before joining
  OPEN_CHAT,
  TOGGLE_MOUSE_LOOK,
  PREVIEW_EFFECTS,
  PREVIEW_FORGE,
  PREVIEW_LOOT,
  TOGGLE_GRAPHICS,
  ACTION,  // name: the action for do_action
};

struct KeyBinding {
  Command command = Command::NONE;
  std::string_view name;
  bool operator==(const KeyBinding&) const = default;
};

// Held keys, read every control tick rather than pressed: W/A/S/D walk (forward is W) and
// Space holds the jump.
struct MoveKey {
  SDL_Scancode key;
  glm::vec2 axis;  // x to the right, y toward the camera
};
constexpr std::array<MoveKey, 4> MOVE_KEYS = {{
    {SDL_SCANCODE_W, {0.0f, -1.0f}},
    {SDL_SCANCODE_S, {0.0f, 1.0f}},
    {SDL_SCANCODE_A, {-1.0f, 0.0f}},
    {SDL_SCANCODE_D, {1.0f, 0.0f}},
}};
constexpr SDL_Scancode JUMP_HELD_KEY = SDL_SCANCODE_SPACE;
struct Held {
  glm::vec2 move{0.0f};  // (D minus A, S minus W), each key 0 or 1
  bool jump = false;
};
Held held_keys(const std::function<bool(SDL_Scancode)>& is_down);

// What a key press (not a repeat) does, by physical key. Screens, chat and previews need the
// game joined; the graphics profile key works on the menu too.
KeyBinding bind_key(SDL_Scancode key, bool joined);

// --- Pointer
// --------------------------------------------------------------------------------------

struct Pointer {
  // Screen point of the last left press that the world got; infinite when there is none.
  glm::vec2 press{std::numeric_limits<float>::infinity()};
  bool dragged = false;
  bool left_held = false;
  bool right_held = false;
  bool has_press() const { return std::isfinite(press.x); }
};

[[nodiscard]] Pointer press_left(Pointer p, glm::vec2 at);
struct Release {
  Pointer state;
  bool click = false;  // a release that was no drag, after a press the world got
};
// The press is used up: a later release without a new press does not click again.
[[nodiscard]] Release release_left(Pointer p);
struct Motion {
  Pointer state;
  bool orbit = false;  // the camera orbits by the motion
};
// On a touch screen a held left press becomes a drag past CLICK_SLOP; motion orbits while
// dragging, in mouse look or with the right button held.
[[nodiscard]] Motion move(Pointer p, glm::vec2 at, bool touchscreen, bool mouse_look);

// --- Clicks
// ---------------------------------------------------------------------------------------

enum class ClickKind { PLAYER, NPC, GROUND };
struct Click {
  ClickKind kind = ClickKind::GROUND;
  glm::vec3 point{0.0f};  // the hit's x and z at height 0
  int64_t player = -1;    // the player target: the picked player, or -1
  std::string_view npc;   // NPC id for NPC
};
// What a click whose ray met the world at `hit` picks: the nearest other living player within
// PLAYER_PICK_RADIUS, else the first NPC of the table within NPC_CLICK_RADIUS, else the
// ground.
Click choose_click(const glm::vec3& hit, std::span<const PlayerRow> players, int64_t my_id);
// Record form: player entries (`id`, `pos`, `dead`).
Click choose_click(const glm::vec3& hit, const List& players, int64_t my_id);
// Where a visit to an NPC standing at `npc` walks: VISIT_SHORT before it on the line toward the
// world origin.
glm::vec3 visit_point(const glm::vec3& npc);

// --- Developer previews
// ---------------------------------------------------------------------------

constexpr std::array<std::string_view, 6> LOOT_CYCLE = {"green:C", "blue:B",   "red:A",
                                                        "gold:S",  "gold:SSS", "gold:DIVINO"};
constexpr double LOOT_SECONDS = 14.0;
constexpr double LOOT_AHEAD = 5.0;

struct ForgeCase {
  std::string_view result;
  int level;
  int plus;
};
constexpr std::array<ForgeCase, 8> FORGE_CYCLE = {{
    {"exito", 3, 3},
    {"exito", 6, 6},
    {"exito", 9, 9},
    {"exito", 12, 12},
    {"igual", 4, 3},
    {"baja", 7, 5},
    {"fractura", 11, 10},
    {"trascendencia", 12, 12},
}};

struct EffectStep {
  double at;  // seconds after the key
  std::string_view kind;
  double radius;
  std::string_view label;
};
constexpr std::array<EffectStep, 4> EFFECT_STEPS = {{
    {0.0, "skill", 2.5, "técnica"},
    {1.3, "whirl", 4.5, "área"},
    {2.6, "bolt", 3.5, "área a distancia"},
    {3.9, "ultimate", 6.0, "definitiva"},
}};
constexpr double EFFECT_AHEAD = 3.0;

// The next index of a cycle of `count` (indices start at -1: the first press shows entry 0).
int next_in_cycle(int index, size_t count);
// The forge result the F8 preview plays for one case: a `refine result` record.
Dict forge_preview(const ForgeCase& c, std::string_view hero);
// "Kaelen: técnica".
std::string effect_notice(std::string_view hero, const EffectStep& step);
// The ground point `metres` ahead of `from` along the camera's view turned flat; straight
// ahead along -z when the camera looks straight down.
glm::vec3 ahead(const glm::vec3& from, const glm::vec3& camera_forward, double metres);

}  // namespace zerav::InputBindings
