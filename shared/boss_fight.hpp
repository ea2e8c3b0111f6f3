// When the local player counts as being in a boss fight (client only): a hurt boss nearby starts
// one, it lingers a few seconds after the last sign of one, and a boss's death ends it soon.
// The client switches to the boss music and pulls the camera back while it is on.
#pragma once

#include <glm/vec3.hpp>

#include <span>

#include "engine/core/value.hpp"

namespace zerav::BossFight {

constexpr double ENTER = 24.0;        // metres: a hurt boss this near starts a fight
constexpr double STAY = 34.0;         // metres: the reach while the fight is on
constexpr double LINGER = 5.0;        // seconds the fight lasts after the last sign of one
constexpr double AFTER_KILL = 1.5;    // the longest linger once a boss in reach is dead
constexpr double UNHURT = 0.5;        // health within this of the maximum counts as unhurt
constexpr double CAMERA_NEAR = 16.0;  // metres: a living boss this near pulls the camera back

struct State {
  bool on = false;
  double left = 0.0;  // seconds of linger left; may fall below 0 as the fight ends
  [[nodiscard]] Dict to_dict() const { return Dict{{"on", on}, {"left", left}}; }
  bool operator==(const State&) const = default;
};

// A boss as the step reads it.
struct Boss {
  glm::vec3 pos{0.0f};
  double hp = 0.0;
  double max_hp = 0.0;
  bool dead = false;
};

[[nodiscard]] State fresh();
// The next state after `delta` seconds near these bosses (horizontal distances).
[[nodiscard]] State step(const State& state, const glm::vec3& point, std::span<const Boss> bosses,
                         double delta);

// The camera's boss view: on while the fight is on or a living boss lies within CAMERA_NEAR
// (horizontal distance). `bosses` are the monsters of kind "boss".
[[nodiscard]] bool boss_view(const State& state, const glm::vec3& point,
                             std::span<const Boss> bosses);

}  // namespace zerav::BossFight
