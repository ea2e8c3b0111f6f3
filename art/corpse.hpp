// How a fallen hero's body lies down: it tips backwards with a quartic ease-out and sinks a
// little into the ground over the same short time.
#pragma once

namespace zerav::Corpse {

constexpr double FALL_SECONDS = 0.55;
constexpr double LYING = -1.42;  // radians of pitch when lying
constexpr double SINK = 0.12;    // metres

struct Pose {
  double pitch = 0.0;
  double height = 0.0;
};

// The pose `since_death` seconds after the fall began.
Pose at(double since_death);

}  // namespace zerav::Corpse
