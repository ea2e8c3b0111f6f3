// Rewards as the tables write them (up to three amounts of named goods) and as records
// (good -> amount), with the Spanish names of the goods; shared by the daily missions and the
// task board.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::Rewards {

// One amount of a reward; an empty key ends a reward list.
struct Amount {
  std::string_view key;
  int64_t amount = 0;
};
using Reward = std::array<Amount, 3>;

struct Name {
  std::string_view key;
  std::string_view name;
};

// The amounts as a record, in table order.
Dict reward_record(const Reward& reward);
// The name of `key` among `names`, or the key itself.
std::string_view name_in(std::span<const Name> names, std::string_view key);

}  // namespace zerav::Rewards
