/*
 * Turns a record of loosely typed counts and flags into one count of zero or more per menu
 * section, and adds those counts up with a saturating sum. Missing keys read as 0 or false.
 */
#include "shared/badges.hpp"

#include <algorithm>

#include "engine/core/numbers.hpp"

namespace zerav::Badges {

namespace {

int64_t at_least_zero(const Dict& d, std::string_view key) {
  return std::max<int64_t>(0, d.get_int(key, 0));
}

// Only a real boolean true passes; the number 1 gives false.
bool is_true(const Dict& d, std::string_view key) {
  const Value& v = d.get(key);
  return v.is_bool() && v.as_bool();
}

}  // namespace

Dict compute(const Dict& data) {
  const Value& cost = data.get("meridian_cost");
  const Value& wallet = data.get("wallet");
  const bool cultivo = affordable(cost.dict_or_empty(), wallet.dict_or_empty());
  return Dict{{"missions", at_least_zero(data, "missions")},
              {"checkin", is_true(data, "checkin") ? 1 : 0},
              {"board", at_least_zero(data, "board")},
              {"cultivo", cultivo ? 1 : 0},
              {"mail", 0},
              {"rooms", at_least_zero(data, "rooms_left")},
              {"chest", is_true(data, "chest_open") ? 1 : 0}};
}

bool affordable(const Dict& cost, const Dict& wallet) {
  if (cost.empty()) return false;
  for (const auto& [key, amount] : cost) {
    // A key absent from the wallet counts as 0, so a cost of 5 for it fails the whole purchase.
    if (wallet.get_int(key, 0) < amount.as_int(0)) return false;
  }
  return true;
}

int64_t total(const Dict& badges) {
  int64_t sum = 0;
  for (std::string_view section : SECTIONS) sum = num::sat_add(sum, badges.get_int(section, 0));
  return sum;
}

}  // namespace zerav::Badges
