/*
 * Sorts obstacle circles into a hash grid and steers bodies around them with lookups in it. build
 * fills the field; blocked and clear_move then test one point against the circles of its cell, and
 * step and free_point try candidate points with them until one passes. No state is kept between
 * calls.
 */
#include "shared/monster_steer.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::MonsterSteer {

namespace {

// Cells beyond this index are folded onto it: no world point lies that far out.
constexpr double CELL_LIMIT = 1.0e9;
constexpr double RING_STEP = 0.5;
constexpr int RINGS = 24;
constexpr int RING_DIRECTIONS = 16;

// floor, unlike a plain cast, puts x = -0.5 in cell -1 instead of 0. The clamp comes before the
// cast because converting a double outside the int64_t range is undefined.
int64_t cell_index(double v, double cell) {
  if (!std::isfinite(v)) return static_cast<int64_t>(CELL_LIMIT) + 1;
  return static_cast<int64_t>(std::clamp(std::floor(v / cell), -CELL_LIMIT, CELL_LIMIT));
}

uint64_t pack(int64_t cx, int64_t cy) {
  // Going through uint32_t stops a negative cy from sign-extending over the cx half. Indexes stay
  // within about 1e9 either way, so each fits in 32 bits.
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) |
         static_cast<uint64_t>(static_cast<uint32_t>(cy));
}

// sqrt rather than hypot: it is correctly rounded everywhere and far cheaper.
double distance(double ax, double ay, double bx, double by) {
  const double dx = ax - bx, dy = ay - by;
  return std::sqrt(dx * dx + dy * dy);
}

glm::vec2 rotated(double x, double y, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c)};
}

}  // namespace

uint64_t cell_key(double x, double y, double cell) {
  return pack(cell_index(x, cell), cell_index(y, cell));
}

std::span<const glm::vec3> ObstacleField::near(const glm::vec2& at) const {
  const auto it = cells.find(cell_key(at.x, at.y, CELL));
  if (it == cells.end()) return {};
  return it->second;
}

double body_of(std::string_view kind) {
  for (const KindBody& b : BODY)
    if (b.kind == kind) return b.radius;
  return DEFAULT_BODY;
}

ObstacleField build(std::span<const glm::vec3> circles) {
  ObstacleField field;
  for (glm::vec3 c : circles) {
    if (!(c.z > 0.0f) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
      continue;
    }
    c.z = std::min(c.z, static_cast<float>(MAX_RADIUS));
    // Example: x = 7 with radius 1 gives half = 3 and spans 4 to 10, so cells 0 and 1 both hold
    // the circle and a body at x = 8.5 finds it.
    const double half = static_cast<double>(c.z) + MARGIN;
    const int64_t x0 = cell_index(c.x - half, CELL), x1 = cell_index(c.x + half, CELL);
    const int64_t y0 = cell_index(c.y - half, CELL), y1 = cell_index(c.y + half, CELL);
    for (int64_t cx = x0; cx <= x1; ++cx)
      for (int64_t cy = y0; cy <= y1; ++cy) field.cells[pack(cx, cy)].push_back(c);
  }
  return field;
}

bool blocked(const ObstacleField& field, const glm::vec2& at, double body) {
  for (const glm::vec3& c : field.near(at)) {
    if (distance(at.x, at.y, c.x, c.y) < c.z + body) return true;
  }
  return false;
}

bool clear_move(const ObstacleField& field, const glm::vec2& from, const glm::vec2& to,
                double body) {
  for (const glm::vec3& c : field.near(to)) {
    // The limit is the contact distance or, for a body already inside, its present distance: with
    // contact at 1.45 and a start at 1.0, an end at 1.0 or farther passes. The 0.001 slack absorbs
    // rounding.
    const double limit = std::min(c.z + body, distance(from.x, from.y, c.x, c.y)) - 0.001;
    if (distance(to.x, to.y, c.x, c.y) < limit) return false;
  }
  return true;
}

glm::vec2 step(const ObstacleField& field, const glm::vec2& from, const glm::vec2& goal,
               double distance_step, double body, int side) {
  const double dx = goal.x - from.x, dy = goal.y - from.y;
  const double to_goal = std::sqrt(dx * dx + dy * dy);
  // The negated test also catches a NaN distance, and it keeps zero out of the division below.
  if (!(to_goal >= 0.0001)) return from;
  const double ux = dx / to_goal, uy = dy / to_goal;
  const double look = std::max(distance_step, LOOK);
  const double move = std::min(distance_step, to_goal);
  const int first = side < 0 ? -1 : 1;
  // The whole preferred side, up to 6 x 22.5 = 135 degrees, is tried before the other side.
  for (const int turn_side : {first, -first}) {
    for (int i = 0; i < TURNS; ++i) {
      const glm::vec2 heading = rotated(ux, uy, turn_side * i * TURN);
      const glm::vec2 ahead = from + heading * static_cast<float>(look);
      const glm::vec2 full = from + heading * static_cast<float>(distance_step);
      if (clear_move(field, from, ahead, body) && clear_move(field, from, full, body)) {
        return from + heading * static_cast<float>(move);
      }
    }
  }
  return from;
}

glm::vec2 free_point(const ObstacleField& field, const glm::vec2& at, double body) {
  if (!blocked(field, at, body)) return at;
  for (int ring = 1; ring <= RINGS; ++ring) {
    const double r = ring * RING_STEP;
    for (int k = 0; k < RING_DIRECTIONS; ++k) {
      // TURN is an eighth of pi, so 16 directions close the circle exactly; the two change
      // together.
      const double angle = k * TURN;
      const glm::vec2 candidate{static_cast<float>(at.x + std::cos(angle) * r),
                                static_cast<float>(at.y + std::sin(angle) * r)};
      if (!blocked(field, candidate, body)) return candidate;
    }
  }
  return at;
}

}  // namespace zerav::MonsterSteer
