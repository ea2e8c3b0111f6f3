/*
 * Turns a reward list into a record, skipping empty keys, and finds a good's name, the first match
 * winning.
 */
#include "shared/rewards.hpp"

namespace zerav::Rewards {

Dict reward_record(const Reward& reward) {
  Dict out;
  for (const Amount& a : reward) {
    if (!a.key.empty()) out.set(a.key, a.amount);
  }
  return out;
}

std::string_view name_in(std::span<const Name> names, std::string_view key) {
  for (const Name& n : names) {
    if (n.key == key) return n.name;
  }
  return key;
}

}  // namespace zerav::Rewards
