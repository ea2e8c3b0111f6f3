/*
 * Ranks hero actions by their index in ORDER, smaller winning, and answers the cut and timing
 * questions from that rank and a few fixed windows.
 */
#include "art/action_priority.hpp"

#include <algorithm>

namespace zerav::ActionPriority {

int rank(std::string_view name) {
  for (const Alias& a : ALIASES) {
    if (a.name == name) {
      name = a.ranks_as;
      break;
    }
  }
  const auto it = std::find(ORDER.begin(), ORDER.end(), name);
  return static_cast<int>(it - ORDER.begin());
}

bool cancels(std::string_view state) {
  return std::find(CANCELS.begin(), CANCELS.end(), state) != CANCELS.end();
}

bool interrupts(std::string_view current, std::string_view next, bool recovering) {
  if (current.empty()) return true;
  // Even a stun yields here. Otherwise equal ranks do not cut: bolt against whirl compares 3 < 3,
  // false.
  if (recovering && rank(next) == rank("dash")) return true;
  return rank(next) < rank(current);
}

double cancel_open(std::span<const double> hits) {
  if (hits.empty()) return CANCEL_MAX;
  return std::max(CANCEL_MIN, hits.front() + IMPACT_FRAMES);
}

bool in_combo_window(double elapsed, double last_hit) {
  return last_hit <= elapsed && elapsed <= last_hit + COMBO_WINDOW;
}

}  // namespace zerav::ActionPriority
