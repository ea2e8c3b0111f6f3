// Keeping monsters from standing in one another: the push out of overlapping neighbours, the
// attack slots spread around a prey, one settling move that never enters an obstacle, and a grid
// for finding neighbours. A crowd member is (ground x, ground y, body radius).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/monster_steer.hpp"

namespace zerav::MonsterCrowd {

constexpr double GAP = 0.1;     // clearance kept between two bodies, metres
constexpr double SHARE = 0.5;   // share of an overlap resolved in one push
constexpr double RING = 0.85;   // attack ring radius as a share of the reach
constexpr double SPREAD = 0.6;  // radians between neighbouring attack slots
constexpr int SLOTS = 7;
constexpr double CELL = 3.0;  // neighbour grid cell, metres
// Bodies on one point part along the angle salt x GOLDEN, so that each salt picks another way.
constexpr double GOLDEN = 2.399963;
// Offsets of the attack slots from the line prey -> attacker, by slot number.
constexpr std::array<double, SLOTS> SLOT_OFFSETS = {0.0,         SPREAD,     -SPREAD,    2 * SPREAD,
                                                    -2 * SPREAD, 3 * SPREAD, -3 * SPREAD};

// Crowd members by 3 m cell, each with its index in the array the grid was made from.
struct NeighbourGrid {
  std::unordered_map<uint64_t, std::vector<std::pair<int, glm::vec3>>> cells;
};

// The push that moves a body out of its neighbours.
[[nodiscard]] glm::vec2 push(const glm::vec2& at, double body, std::span<const glm::vec3> neighbors,
                             int64_t salt = 0);
// The attack slot point of the attacker numbered `index` around the prey.
[[nodiscard]] glm::vec2 surround_goal(const glm::vec2& prey, const glm::vec2& from, int64_t index,
                                      double reach);
// The body's point after one push of at most max_step, never moving a free body into an
// obstacle.
[[nodiscard]] glm::vec2 settle(const MonsterSteer::ObstacleField& field, const glm::vec2& at,
                               double body, std::span<const glm::vec3> neighbors, double max_step,
                               int64_t salt = 0);
// The neighbour grid of the members; an empty entry is a free index and is left out.
[[nodiscard]] NeighbourGrid grid(std::span<const std::optional<glm::vec3>> entries);
// The members in the 3 x 3 cells around the point's cell, except the one with that index.
[[nodiscard]] std::vector<glm::vec3> neighbors_of(const NeighbourGrid& cells, int index,
                                                  const glm::vec2& at);

}  // namespace zerav::MonsterCrowd
