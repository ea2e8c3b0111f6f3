// The down time of a fallen character and the two ways back: the refuge, or on the spot for gold.
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::DeathRules {

constexpr double DOWN_SECONDS = 30.0;  // down time before returning to the refuge by itself
constexpr double CHOICE_AFTER = 1.5;   // seconds before a revive may be chosen
constexpr int REVIVE_GOLD = 50;        // gold for reviving on the spot
constexpr double REVIVE_HP = 0.5;      // share of maximum health after reviving on the spot

struct ReviveResult {
  bool ok = false;
  std::string where;  // "city", "here" or empty
  int cost = 0;
  double hp = 0.0;  // share of maximum health after the revive
  std::string reason;

  // The record form, keys in table order.
  Dict to_dict() const;
};

// `left` is the down time left in seconds.
bool can_choose(double left);
// "city" (free, full health) or "here" (REVIVE_GOLD, half health).
ReviveResult revive(std::string_view kind, int64_t gold);

}  // namespace zerav::DeathRules
