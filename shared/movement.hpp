// The one character movement rule, run by the server for every player and by the client's
// prediction for the local one: running, click-to-move, dashing, the double jump with coyote
// time, flight on a gauge, action roots and the character body's collision set-up.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"
#include "engine/physics/character_body.hpp"
#include "shared/rules.hpp"

namespace zerav::Movement {

// The character body: an upright capsule on its own layer, colliding with the static world only,
// so that characters never push one another.
constexpr double BODY_RADIUS = 0.4;
constexpr double BODY_HEIGHT = 1.8;  // centred BODY_HEIGHT / 2 above the feet
constexpr uint32_t BODY_LAYER = 2;
constexpr uint32_t BODY_MASK = 1;

// The step's own numbers: horizontal velocity changes at most this fast on the floor and while
// dashing (in effect at once), and a hold take-off waits until the rise is slower than this.
constexpr double GROUND_RESPONSE = 1000.0;
constexpr double TAKEOFF_RISE_LIMIT = 1.5;

// The movement state of one character. `held` and `speed_mult` are the server's hold effect and
// speed factor, copied in by the caller from the self record; the module only reads them.
struct State {
  std::optional<glm::dvec3> target;  // click-to-move goal
  double dash_left = 0.0;
  double dash_cooldown = 0.0;
  double yaw = 0.0;
  int jumps = 0;
  double air = Rules::MAX_AIR;
  bool flying = false;
  bool by_hold = false;
  double held_time = 0.0;
  double airborne = 0.0;
  double rooted = 0.0;
  bool held = false;
  double speed_mult = 1.0;

  bool operator==(const State&) const = default;
};

// Root times by action word; every other word roots for 0 s.
struct RootTime {
  std::string_view kind;
  double seconds;
};
constexpr std::array<RootTime, 4> ROOT = {
    {{"attack", 0.3}, {"skill", 0.45}, {"whirl", 0.45}, {"bolt", 0.45}}};

// Root time of an action word from ROOT, 0 for a word not in it.
double root_time(std::string_view kind);

State new_state();
void setup_body(physics::CharacterBody& body);
// One tick: `move` is the wanted direction in world x and z (longer than 1 is shortened),
// `jump_held` whether the jump key is down.
void step(physics::CharacterBody& body, State& state, glm::dvec2 move, double delta,
          bool jump_held = false);
// "jump", "double_jump", or "" when no jump was possible.
std::string jump(physics::CharacterBody& body, State& state);
void toggle_flight(physics::CharacterBody& body, State& state);
void dash(State& state);
void root(State& state, std::string_view kind);
bool dodging(const State& state, std::string_view hero = "");

// The record form, for the wire and for callers that hold records: keys as the fields above,
// `target` a 3D vector or nil. Missing or mistyped keys take their initial values, and numbers
// are brought back into range (gauge 0..100, jumps 0..2, timers not below 0).
Dict to_dict(const State& state);
State from_dict(const Dict& record);

}  // namespace zerav::Movement
