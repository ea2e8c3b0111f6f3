// The pale band of a stat bar that shows damage just taken: it holds for a moment after a drop,
// then eases down to the bar's value.
#pragma once

#include <glm/vec2.hpp>

namespace zerav::Trail {

// x: the trailing value in the bar's units; y: hold time left in seconds. Bars start at (0, 0).
using State = glm::vec2;

constexpr double HOLD = 0.7;
constexpr double EASE = 4.0;        // per second
constexpr double MIN_SPEED = 0.12;  // least falling speed, share of the bar's maximum per second

// Call whenever the bar's value changes; a drop holds the band at the old value.
State changed(State state, double before, double after);
// Call every frame with the frame time in seconds.
State step(State state, double value, double max_value, double delta);

}  // namespace zerav::Trail
