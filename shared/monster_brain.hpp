// How an idle monster wanders and rests around its home, which monster types never attack first,
// and which neighbours join a fight. The game server runs these; the spawn plan reads
// is_passive.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"

namespace zerav::MonsterBrain {

constexpr double WANDER_RADIUS = 4.0;  // metres around home
constexpr double REST_MIN = 2.0;       // seconds
constexpr double REST_MAX = 6.0;
constexpr double PACK_RADIUS = 8.0;  // neighbours this near (flat, inclusive) may join
constexpr int PACK_SIZE = 3;
// Monster types (a variety's type_id) whose ordinary monsters never attack first.
constexpr std::array<std::string_view, 2> PASSIVE_TYPES = {"espiritus_menores_de_bruma",
                                                           "espiritus_del_bosque"};
constexpr double WANDER_SPEED = 0.35;    // the server's pace figure for wandering
constexpr double AWAKE_DISTANCE = 80.0;  // the server keeps monsters this near players active

// A neighbour that might join a fight: its world point and monster id.
struct PackCandidate {
  glm::vec3 at{0.0f};
  int64_t id = 0;
};

[[nodiscard]] bool is_passive(std::string_view type_id, bool elite);
// Two unit draws: the angle, then the distance (square root, so targets cover the disc evenly).
// The target keeps the home's height.
[[nodiscard]] glm::vec3 wander_point(const glm::vec3& home, RandomSource& rng);
// One draw, uniform between REST_MIN and REST_MAX.
[[nodiscard]] double rest_time(RandomSource& rng);
// The ids of the candidates within PACK_RADIUS of the caller, nearest first (ties keep list
// order), at most PACK_SIZE.
[[nodiscard]] std::vector<int64_t> helpers(const glm::vec3& caller,
                                           std::span<const PackCandidate> candidates);

}  // namespace zerav::MonsterBrain
