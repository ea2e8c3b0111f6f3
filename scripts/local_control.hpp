// The local player's side of the client loop as pure rules: pulling the predicted body back
// toward the server's position, and the attack buffer with its local cooldown estimate. The
// main scene controller keeps the state and applies the outcomes.
#pragma once

#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zerav::LocalControl {

constexpr std::array<std::string_view, 4> ATTACK_KINDS = {"attack", "skill", "whirl", "bolt"};
constexpr double INPUT_BUFFER = 0.25;  // seconds a press early by at most this much is kept
constexpr int64_t INPUT_BUFFER_MS = 250;

// Reconciliation thresholds (metres) and ease rates (per second).
constexpr double SNAP_ERROR = 5.0;
constexpr double REST_ERROR = 0.15;
constexpr double REST_RATE = 6.0;
constexpr double MOVING_FLOOR_ERROR = 0.8;
constexpr double MOVING_AIR_ERROR = 1.8;
constexpr double MOVING_RATE = 3.0;

bool is_attack(std::string_view action);

// REFUSED: the server position is not finite; the body keeps its place.
enum class Fix { NONE, ARRIVE, SNAP, EASE, REFUSED };

struct Correction {
  Fix fix = Fix::NONE;
  glm::dvec3 position{0.0};  // where the body goes; the local position for NONE
  int domain = 0;            // the server position's domain, for ARRIVE
};

// What to do with the predicted position `local` given the server's one. `moving` is move
// input, `has_target` a click-to-move goal.
Correction reconcile(const glm::dvec3& local, const glm::dvec3& server, bool moving,
                     bool has_target, bool on_floor, double delta);

// The attack buffer and what the cooldown estimate needs. Times are monotonic milliseconds.
struct Attacks {
  std::string queued;                                   // buffered kind, "" when none
  int64_t queued_until = 0;                             // the buffer is dropped after this
  std::map<std::string, int64_t, std::less<>> sent_ms;  // last send per kind
  int64_t data_ms = -1;                                 // arrival of the last own player entry
  int64_t self_ms = -1;                                 // arrival of the last self record
  Dict cooldowns;                                       // the self record's `cooldowns`

  bool operator==(const Attacks&) const = default;
};

// Seconds left before `action` may be sent again by the local estimate: the table cooldown
// since the last send until a self record newer than that send arrived, then the server's
// value aged by that record's own arrival.
double cooldown_left(const Attacks& state, std::string_view action, int64_t now);

enum class Press { READY, BUFFERED, DROPPED };
struct PressOutcome {
  Attacks state;
  Press press = Press::DROPPED;
};
// A press of an attack kind. READY clears the buffer and records the send; a press at most
// INPUT_BUFFER early is buffered; an earlier one is dropped and leaves the buffer alone.
PressOutcome press(const Attacks& state, std::string_view action, int64_t now);

struct FlushOutcome {
  Attacks state;
  std::string fire;  // the buffered kind to run now, or ""
};
// Every tick: an expired buffer is dropped; a buffered kind whose cooldown ran out fires.
FlushOutcome flush(const Attacks& state, int64_t now);

// The self record arrived: its cooldowns and arrival time are kept.
Attacks on_self(const Attacks& state, const Dict& self, int64_t now);

}  // namespace zerav::LocalControl
