/*
 * Separates crowded bodies and spreads attackers around their prey. grid files the members by
 * cell, neighbors_of gathers those near a point, and settle turns their combined push into one
 * limited step checked against obstacles. Nothing is kept between calls, and the grid holds
 * copies, so it has to be made again once members have moved.
 */
#include "shared/monster_crowd.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::MonsterCrowd {

namespace {

constexpr double SAME_POINT = 0.001;
constexpr double STILL = 0.00001;

int64_t cell_of(double v) {
  // Same folding as the obstacle grid: far or broken points share an edge cell.
  if (!std::isfinite(v)) return 1000000001;
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined.
  return static_cast<int64_t>(std::clamp(std::floor(v / CELL), -1.0e9, 1.0e9));
}

// Going through 32 bits keeps a negative cy from spilling its sign into the half of cx. Cell
// numbers stay near one billion at most, so different cells get different keys.
uint64_t pack(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) |
         static_cast<uint64_t>(static_cast<uint32_t>(cy));
}

}  // namespace

glm::vec2 push(const glm::vec2& at, double body, std::span<const glm::vec3> neighbors,
               int64_t salt) {
  double px = 0.0, py = 0.0;
  for (const glm::vec3& n : neighbors) {
    const double dx = static_cast<double>(at.x) - n.x, dy = static_cast<double>(at.y) - n.y;
    const double gap = body + n.z + GAP;
    const double d2 = dx * dx + dy * dy;
    // Written as a negation so that a NaN distance is skipped as well.
    if (!(d2 < gap * gap)) continue;  // most neighbours are clear: no root needed
    const double d = std::sqrt(d2);
    double ux, uy;
    // Coinciding centres give no direction to divide out. Two such bodies need different salts, or
    // both would move the same way and stay together.
    if (d <= SAME_POINT) {
      const double angle = static_cast<double>(salt) * GOLDEN;
      ux = std::cos(angle);
      uy = std::sin(angle);
    } else {
      ux = dx / d;
      uy = dy / d;
    }
    // With two radii of 0.5 the gap is 1.1; at a distance of 0.7 this adds a push of 0.2, half the
    // overlap.
    px += (gap - d) * SHARE * ux;
    py += (gap - d) * SHARE * uy;
  }
  return {static_cast<float>(px), static_cast<float>(py)};
}

glm::vec2 surround_goal(const glm::vec2& prey, const glm::vec2& from, int64_t index, double reach) {
  const double dx = static_cast<double>(from.x) - prey.x, dy = static_cast<double>(from.y) - prey.y;
  const double base = std::sqrt(dx * dx + dy * dy) <= SAME_POINT ? 0.0 : std::atan2(dy, dx);
  // Folds any index into 0..6, negative ones too: -1 becomes 6, the slot at -1.8 radians.
  const int64_t k = ((index % SLOTS) + SLOTS) % SLOTS;
  const double angle = base + SLOT_OFFSETS[static_cast<size_t>(k)];
  const double r = reach * RING;
  return {static_cast<float>(prey.x + std::cos(angle) * r),
          static_cast<float>(prey.y + std::sin(angle) * r)};
}

glm::vec2 settle(const MonsterSteer::ObstacleField& field, const glm::vec2& at, double body,
                 std::span<const glm::vec3> neighbors, double max_step, int64_t salt) {
  glm::vec2 p = push(at, body, neighbors, salt);
  const double length = std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y);
  if (length > max_step) {
    // A limit of zero or less cancels the push instead of reversing it.
    const double cut = max_step > 0.0 ? max_step / length : 0.0;
    p = {static_cast<float>(p.x * cut), static_cast<float>(p.y * cut)};
  }
  if (std::abs(p.x) <= STILL && std::abs(p.y) <= STILL) return at;
  const glm::vec2 candidate = at + p;
  // A body already inside an obstacle may still move, otherwise it could never be pushed out.
  if (MonsterSteer::blocked(field, candidate, body) && !MonsterSteer::blocked(field, at, body)) {
    return at;
  }
  return candidate;
}

NeighbourGrid grid(std::span<const std::optional<glm::vec3>> entries) {
  NeighbourGrid g;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i]) continue;
    const glm::vec3& m = *entries[i];
    g.cells[pack(cell_of(m.x), cell_of(m.y))].emplace_back(static_cast<int>(i), m);
  }
  return g;
}

std::vector<glm::vec3> neighbors_of(const NeighbourGrid& cells, int index, const glm::vec2& at) {
  std::vector<glm::vec3> out;
  const int64_t cx = cell_of(at.x), cy = cell_of(at.y);
  // One cell to each side covers every member within 3 m, even when the point lies on a cell
  // border.
  for (int64_t x = cx - 1; x <= cx + 1; ++x) {
    for (int64_t y = cy - 1; y <= cy + 1; ++y) {
      const auto it = cells.cells.find(pack(x, y));
      if (it == cells.cells.end()) continue;
      for (const auto& [i, member] : it->second)
        if (i != index) out.push_back(member);
    }
  }
  return out;
}

}  // namespace zerav::MonsterCrowd
