/*
 * Moves a character one tick at a time and applies the actions taken between ticks. step settles
 * the root, then direction and facing, then flight and the air gauge, then the velocity, and ends
 * with move_and_slide; later stages use what earlier ones set. jump, toggle_flight, dash and root
 * only change the body's velocity or the State, and the next step carries it out.
 */
#include "shared/movement.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::Movement {
namespace {

bool finite2(glm::dvec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// `from` moved toward `to` by at most `max_step`.
glm::dvec2 toward(glm::dvec2 from, glm::dvec2 to, double max_step) {
  const glm::dvec2 diff = to - from;
  const double length = glm::length(diff);
  // The zero-length case must return before the division, and the last stretch lands exactly on
  // `to` instead of overshooting.
  if (length <= max_step || length <= 0.0) return to;
  return from + diff * (max_step / length);
}

double toward(double from, double to, double max_step) {
  if (std::abs(to - from) <= max_step) return to;
  return from + (to > from ? max_step : -max_step);
}

void take_off(physics::CharacterBody& body, State& state, bool by_hold) {
  state.flying = true;
  state.by_hold = by_hold;
  body.velocity.y = std::max(body.velocity.y, Rules::FLY_TAKEOFF);
}

void update_flight(physics::CharacterBody& body, State& state, double delta, bool jump_held,
                   bool grounded) {
  state.held_time = jump_held ? state.held_time + delta : 0.0;
  // A body moving up does not count as landed even if it still reports the floor; otherwise the
  // step after a jump would reset its jump count.
  if (grounded && body.velocity.y <= 0.0) {
    state.jumps = 0;
    state.flying = false;
    state.airborne = 0.0;
    state.air = std::min(Rules::MAX_AIR, state.air + Rules::AIR_REGEN * delta);
    return;
  }
  state.airborne += delta;
  // jumps > 0 means that holding the key while walking off a ledge does not start a flight.
  if (!state.flying && state.held_time > Rules::HOLD_TO_FLY && state.jumps > 0 &&
      body.velocity.y < TAKEOFF_RISE_LIMIT && state.air >= Rules::MIN_AIR_TO_FLY) {
    take_off(body, state, true);
  }
  if (state.flying) {
    state.air = std::max(0.0, state.air - Rules::AIR_DRAIN * delta);
    // Flight begun by holding also ends on release; flight begun by toggle_flight goes on until
    // the gauge is empty, a landing, a second jump or another toggle.
    if (state.air <= 0.0 || (state.by_hold && !jump_held)) state.flying = false;
  }
}

double finite_or(double v, double def) {
  return std::isfinite(v) ? v : def;
}

}  // namespace

double root_time(std::string_view kind) {
  for (const RootTime& r : ROOT) {
    if (r.kind == kind) return r.seconds;
  }
  return 0.0;
}

State new_state() {
  return State{};
}

void setup_body(physics::CharacterBody& body) {
  body.radius = BODY_RADIUS;
  body.height = BODY_HEIGHT;
  body.collision_layer = BODY_LAYER;
  body.collision_mask = BODY_MASK;
  body.floor_snap = physics::FLOOR_SNAP;
}

void step(physics::CharacterBody& body, State& state, glm::dvec2 move, double delta,
          bool jump_held) {
  if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
  if (!finite2(move)) move = glm::dvec2(0.0);

  // Root: a flight or a dash carries the character through it, but its clock runs on.
  bool rooted = state.rooted > 0.0 && !state.flying && !(state.dash_left > 0.0);
  // The clock runs down after the check above, so a root with 0.01 s left still pins this whole
  // tick.
  state.rooted = std::max(0.0, state.rooted - delta);

  // Direction: input wins over the click target; a reached target is dropped.
  double input = glm::length(move);
  // Only lengths above 1 are cut: (1, 1) becomes about (0.71, 0.71), while an input of length 0.5
  // keeps its slower pace.
  if (input > 1.0) {
    move /= input;
    input = 1.0;
  }
  glm::dvec2 direction = move;
  // A goal that is no point (NaN from a bad click or packet) would turn every velocity to NaN.
  if (state.target && !(std::isfinite(state.target->x) && std::isfinite(state.target->z))) {
    state.target.reset();
  }
  if (input > 0.1) {
    state.target.reset();
  } else if (state.target) {
    const glm::dvec2 offset(state.target->x - body.position.x, state.target->z - body.position.z);
    const double distance = glm::length(offset);
    // Stopping within 0.3 avoids overshooting back and forth, and keeps the division below away
    // from zero.
    if (distance < 0.3) {
      state.target.reset();
    } else {
      direction = offset / distance;
    }
  }

  // A hold effect pins the character and cancels its dash; a target outlives a root.
  if (state.held) {
    rooted = true;
    state.dash_left = 0.0;
  }
  // Clearing the direction before the yaw is set keeps a rooted character facing as it was. Yaw 0
  // looks along +z: direction (1, 0) gives pi / 2, and the dash's sin and cos turn that back into
  // (1, 0).
  if (rooted) direction = glm::dvec2(0.0);
  if (glm::length(direction) > 0.1) state.yaw = std::atan2(direction.x, direction.y);

  const bool grounded = body.is_on_floor();
  update_flight(body, state, delta, jump_held, grounded);

  const double mult =
      std::isfinite(state.speed_mult) && state.speed_mult >= 0.0 ? state.speed_mult : 1.0;
  const double speed = (state.flying ? Rules::FLY_SPEED : Rules::RUN_SPEED) * mult;
  const bool dashing = state.dash_left > 0.0;
  // A dash follows the yaw set this tick, so input can turn it; speed_mult does not scale it.
  const glm::dvec2 wanted =
      dashing ? glm::dvec2(std::sin(state.yaw), std::cos(state.yaw)) * Rules::DASH_SPEED
              : direction * speed;
  const double response = (grounded || dashing) ? GROUND_RESPONSE : Rules::AIR_CONTROL;
  const glm::dvec2 horizontal =
      toward(glm::dvec2(body.velocity.x, body.velocity.z), wanted, response * delta);

  // The timers fall after `dashing` was read, so a dash acts in full on its first tick.
  state.dash_left = std::max(0.0, state.dash_left - delta);
  state.dash_cooldown = std::max(0.0, state.dash_cooldown - delta);

  body.velocity.x = horizontal.x;
  body.velocity.z = horizontal.y;
  // On the floor and not flying, y is left alone, which lets the velocity set by jump through.
  if (state.flying) {
    body.velocity.y = toward(body.velocity.y, -Rules::FLY_SINK, Rules::FLY_LIFT * delta);
  } else if (!grounded) {
    body.velocity.y -= Rules::GRAVITY * delta;
  }
  body.move_and_slide(delta);
}

std::string jump(physics::CharacterBody& body, State& state) {
  // The grace period asks for jumps == 0; without that, the first jump could be repeated in the
  // air until COYOTE_TIME ran out.
  if (body.is_on_floor() || (state.jumps == 0 && state.airborne < Rules::COYOTE_TIME)) {
    body.velocity.y = Rules::JUMP_VELOCITY;
    state.jumps = 1;
    return "jump";
  }
  if (state.jumps < 2) {
    // Walking off a ledge past the coyote time leaves only this second jump.
    body.velocity.y = Rules::DOUBLE_JUMP_VELOCITY;
    state.jumps = 2;
    state.flying = false;
    return "double_jump";
  }
  return "";
}

void toggle_flight(physics::CharacterBody& body, State& state) {
  if (state.flying) {
    state.flying = false;
  } else if (!body.is_on_floor() && state.air >= Rules::MIN_AIR_TO_FLY) {
    take_off(body, state, false);
  }
}

void dash(State& state) {
  if (state.dash_cooldown > 0.0) return;
  // A dash breaks a root but not `held`: step checks that flag itself and ends the dash.
  state.rooted = 0.0;
  state.dash_left = Rules::DASH_TIME;
  state.dash_cooldown = Rules::DASH_COOLDOWN;
}

void root(State& state, std::string_view kind) {
  state.rooted = std::max(state.rooted, root_time(kind));
}

bool dodging(const State& state, std::string_view hero) {
  const double window = hero == "vael" ? Rules::DASH_IFRAMES_VAEL : Rules::DASH_IFRAMES;
  // The time since the dash is read back from the cooldown, which dash sets to DASH_COOLDOWN: just
  // after it the difference is 0, and it grows as step counts the cooldown down.
  return state.dash_cooldown > 0.0 && (Rules::DASH_COOLDOWN - state.dash_cooldown) < window;
}

Dict to_dict(const State& state) {
  Dict d;
  if (state.target) {
    d.set("target", *state.target);
  } else {
    d.set("target", Value());
  }
  d.set("dash_left", state.dash_left);
  d.set("dash_cooldown", state.dash_cooldown);
  d.set("yaw", state.yaw);
  d.set("jumps", state.jumps);
  d.set("air", state.air);
  d.set("flying", state.flying);
  d.set("by_hold", state.by_hold);
  d.set("held_time", state.held_time);
  d.set("airborne", state.airborne);
  d.set("rooted", state.rooted);
  d.set("held", state.held);
  d.set("speed_mult", state.speed_mult);
  return d;
}

State from_dict(const Dict& record) {
  State s;
  const Value& target = record.get("target");
  if (target.is_vec3()) {
    const glm::dvec3 t = target.vec3();
    if (std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) s.target = t;
  }
  auto timer = [&](std::string_view key) {
    // An infinite timer would never run out, so it becomes 0.
    return std::max(0.0, finite_or(record.get_float(key, 0.0), 0.0));
  };
  s.dash_left = timer("dash_left");
  s.dash_cooldown = timer("dash_cooldown");
  s.yaw = finite_or(record.get_float("yaw", 0.0), 0.0);
  // Clamping in 64 bits before the cast keeps a huge count from wrapping: 4294967297 becomes 2,
  // not 1.
  s.jumps = static_cast<int>(std::clamp<int64_t>(record.get_int("jumps", 0), 0, 2));
  s.air = std::clamp(finite_or(record.get_float("air", Rules::MAX_AIR), Rules::MAX_AIR), 0.0,
                     Rules::MAX_AIR);
  s.flying = record.get_bool("flying", false);
  s.by_hold = record.get_bool("by_hold", false);
  s.held_time = timer("held_time");
  s.airborne = timer("airborne");
  s.rooted = timer("rooted");
  s.held = record.get_bool("held", false);
  const double mult = record.get_float("speed_mult", 1.0);
  s.speed_mult = std::isfinite(mult) && mult >= 0.0 ? mult : 1.0;
  return s;
}

}  // namespace zerav::Movement
