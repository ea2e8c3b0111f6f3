/*
 * Keeps two small maps, the last strike of each caster and the last number shown in each ground
 * cell. Time comes in as an argument, so strike() and the later delays() must be given the same
 * clock. split() uses no state, and lift() touches only the cells.
 */
#include "scripts/hit_feed.hpp"

#include <algorithm>
#include <cmath>

namespace zerav {

void HitFeed::strike(int64_t id, std::vector<double> times, int64_t now_ms) {
  // A strike whose hit never came is otherwise kept for good.
  if (strikes_.size() >= MAX_STRIKES) {
    std::erase_if(strikes_, [now_ms](const auto& s) {
      return static_cast<double>(now_ms - s.second.ms) / 1000.0 > WINDOW;
    });
  }
  strikes_[id] = Strike{std::move(times), now_ms};
}

std::vector<double> HitFeed::delays(int64_t id, int64_t now_ms) {
  const auto it = strikes_.find(id);
  if (it == strikes_.end()) return {0.0};
  const double elapsed = static_cast<double>(now_ms - it->second.ms) / 1000.0;
  if (elapsed > WINDOW) {
    strikes_.erase(it);
    return {0.0};
  }
  std::vector<double> out;
  // Times 0.2 and 0.5 asked for 0.3 s after the strike give 0 and 0.2.
  for (double t : it->second.times) out.push_back(std::max(0.0, t - elapsed));
  if (out.empty()) out.push_back(0.0);
  return out;
}

std::vector<int64_t> HitFeed::split(int64_t amount, size_t parts) {
  const int64_t count = std::max<int64_t>(
      1, std::min<int64_t>(static_cast<int64_t>(parts), std::max<int64_t>(amount, 1)));
  const int64_t each = amount / count;
  std::vector<int64_t> out(static_cast<size_t>(count), each);
  // 10 in 3 parts gives 3, 3, 4; 2 in 5 parts gives 1, 1; 0 gives a single 0.
  out.back() = amount - each * (count - 1);
  return out;
}

double HitFeed::lift(const glm::vec3& at, int64_t now_ms) {
  const std::pair<int64_t, int64_t> cell{std::llround(at.x / STACK_CELL),
                                         std::llround(at.z / STACK_CELL)};
  int count = 0;
  if (const auto it = cells_.find(cell);
      it != cells_.end() && now_ms - it->second.ms < static_cast<int64_t>(STACK_SECONDS * 1000)) {
    // Each number renews the cell's time, so a steady stream keeps climbing and wraps to 0 after
    // the fourth.
    count = (it->second.count + 1) % STACK_MAX;
  }
  if (cells_.size() > MAX_CELLS) cells_.clear();
  cells_[cell] = Cell{count, now_ms};
  return count * STACK_STEP;
}

}  // namespace zerav
