// Monsters walking among obstacles: a grid of obstacle circles, whether a body fits at a point,
// one steering step that tries a fan of headings around the straight line, and the nearest free
// point. Points are on the ground plane as (world x, world z); counter-clockwise is positive.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <numbers>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zerav::MonsterSteer {

constexpr double CELL = 8.0;  // obstacle grid cell, metres
constexpr double LOOK = 0.6;  // shortest look-ahead, metres
constexpr double TURN = std::numbers::pi / 8.0;
constexpr int TURNS = 7;  // headings tried to each side, straight ahead included
// A circle is registered in every cell its square of half-side radius + MARGIN overlaps, so a
// test reads only the tested point's cell; bodies must therefore stay below MARGIN.
constexpr double MARGIN = 2.0;
// No prop is near this wide; a larger radius is cut to it, so one circle fills a bounded
// number of cells whatever the list holds.
constexpr double MAX_RADIUS = 64.0;

struct KindBody {
  std::string_view kind;
  double radius;
};
constexpr KindBody BODY[] = {{"wolf", 0.45}, {"golem", 0.75}, {"boss", 1.1}};
constexpr double DEFAULT_BODY = 0.45;

// Obstacle circles as (centre x, centre y, radius), by grid cell.
struct ObstacleField {
  std::unordered_map<uint64_t, std::vector<glm::vec3>> cells;
  // The circles registered in the cell that holds the point (none for a point off the grid).
  [[nodiscard]] std::span<const glm::vec3> near(const glm::vec2& at) const;
};

// Packs the cell (floor(x / cell), floor(y / cell)) into one key; a non-finite or far coordinate
// lands on a cell of its own at the edge of the grid.
[[nodiscard]] uint64_t cell_key(double x, double y, double cell);

[[nodiscard]] double body_of(std::string_view kind);
// Circles with a radius of 0 or less, or a non-finite value, are left out; radii above
// MAX_RADIUS count as MAX_RADIUS.
[[nodiscard]] ObstacleField build(std::span<const glm::vec3> circles);
// A body of that radius at that point overlaps an obstacle.
[[nodiscard]] bool blocked(const ObstacleField& field, const glm::vec2& at, double body);
// Whether moving from `from` to `to` does not go deeper into any obstacle; a body caught inside
// one may still leave it.
[[nodiscard]] bool clear_move(const ObstacleField& field, const glm::vec2& from,
                              const glm::vec2& to, double body);
// One move of at most `distance` toward the goal, steering around obstacles; side 1 prefers
// counter-clockwise turns, -1 clockwise. The start point when every heading is blocked.
[[nodiscard]] glm::vec2 step(const ObstacleField& field, const glm::vec2& from,
                             const glm::vec2& goal, double distance, double body, int side);
// The point itself when free, else the first free point on rings of 0.5 m to 12 m (16
// directions each); the point itself when none is free.
[[nodiscard]] glm::vec2 free_point(const ObstacleField& field, const glm::vec2& at, double body);

}  // namespace zerav::MonsterSteer
