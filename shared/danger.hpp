// The over-level warning: a player who walks near a built field spot or the bamboo lair whose
// monsters are far above the player's level is told so.
#pragma once

#include <glm/vec3.hpp>

#include <string>

#include "engine/core/value.hpp"

namespace zerav::Danger {

constexpr double RADIUS = 32.0;
constexpr int LEVEL_GAP = 8;

// The nearest dangerous place within RADIUS: {key, min, max, level}; {} when there is none.
Dict at(const glm::vec3& point, int level);
// The warning's Spanish text; the boss form when its lowest and highest levels are equal.
std::string text(const Dict& warning);

}  // namespace zerav::Danger
