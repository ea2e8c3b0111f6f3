// The hit feed (scripts/hit_feed): spreads one hit's damage over the caster's impact times, so
// each number lands on its blow, and stacks numbers that land on one spot close together.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zerav {

class HitFeed {
 public:
  static constexpr double WINDOW = 1.5;  // a hit later than this after its strike shows at once
  static constexpr double STACK_SECONDS = 0.6;
  static constexpr double STACK_STEP = 0.38;
  static constexpr int STACK_MAX = 4;
  static constexpr double STACK_CELL = 1.2;
  static constexpr size_t MAX_CELLS = 64;
  // Casters remembered before the stale ones are dropped (monsters come back with new ids).
  static constexpr size_t MAX_STRIKES = 256;

  // Remembers the impact times (seconds from now_ms) of a caster's strike.
  void strike(int64_t id, std::vector<double> times, int64_t now_ms);
  // The seconds from now until each remembered impact, not below 0; [0] without a recent strike.
  std::vector<double> delays(int64_t id, int64_t now_ms);
  // `amount` in `parts` whole parts (at least one, at most the amount); the last takes the rest.
  static std::vector<int64_t> split(int64_t amount, size_t parts);
  // The stacking lift of a number at `at`: 0, 0.38, 0.76, 1.14 m for numbers close in time.
  double lift(const glm::vec3& at, int64_t now_ms);

  size_t cell_count() const { return cells_.size(); }
  size_t strike_count() const { return strikes_.size(); }

 private:
  struct Strike {
    std::vector<double> times;
    int64_t ms = 0;
  };
  struct Cell {
    int count = 0;
    int64_t ms = 0;
  };
  std::map<int64_t, Strike> strikes_;
  std::map<std::pair<int64_t, int64_t>, Cell> cells_;
};

}  // namespace zerav
