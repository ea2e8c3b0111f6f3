// How a remote body is drawn between sparse server samples: a velocity estimate from the last
// two rows, a short bounded lead past the last one, and an eased catch-up whose speed is
// capped so corrections never look like bursts.
#pragma once

#include <glm/vec3.hpp>

namespace zerav::NetFollow {

constexpr double TELEPORT = 8.0;
constexpr double RATE = 12.0;
constexpr double MAX_LEAD = 0.1;
constexpr double SPEED_MARGIN = 1.3;
constexpr double MIN_SPEED = 2.5;
constexpr double ERROR_GAIN = 3.0;
constexpr double MAX_SPEED = 24.0;
constexpr double TURN_STILL = 14.0;
constexpr double TURN_RUNNING = 30.0;
constexpr double TURN_FULL_AT = 4.0;
constexpr double MIN_SAMPLE_GAP = 0.02;
constexpr double MAX_SAMPLE_GAP = 0.5;

// Flat velocity between two samples (times in seconds); 0 for gaps outside 0.02..0.5 s or an
// estimate faster than MAX_SPEED.
glm::dvec3 velocity(const glm::dvec3& previous, double previous_time, const glm::dvec3& now,
                    double now_time);
// The next drawn position from `at`, `since` seconds after the last row.
glm::dvec3 step(const glm::dvec3& at, const glm::dvec3& server, const glm::dvec3& velocity,
                double since, double delta);
// Turn rate (per second) toward the server facing for a velocity.
double turn_rate(const glm::dvec3& velocity);

}  // namespace zerav::NetFollow
