/*
 * Keeps calls in registration order and looks them up by linear scan; a name must pass all checks
 * before it is stored, so a refused call uses up no channel.
 */
#include "engine/net/calls.hpp"

#include "engine/net/limits.hpp"

namespace zerav::wire {

bool CallRegistry::add(std::string_view name, Transfer transfer) {
  if (name.size() < 3 || name.size() > MAX_CALL_NAME) return false;
  Direction direction;
  if (name.starts_with("c_")) {
    direction = Direction::TO_SERVER;
  } else if (name.starts_with("s_")) {
    direction = Direction::TO_CLIENT;
  } else {
    return false;
  }
  if (find(name)) return false;
  CallInfo info{std::string(name), direction, transfer, 0};
  if (transfer == Transfer::UNRELIABLE_ORDERED) {
    if (unreliable_ >= MAX_UNRELIABLE_CALLS) return false;
    ++unreliable_;
    // Incremented first, so the first unreliable call gets channel 1, the next 2.
    info.channel = static_cast<uint8_t>(unreliable_);
  }
  calls_.push_back(std::move(info));
  return true;
}

const CallInfo* CallRegistry::find(std::string_view name) const {
  for (const CallInfo& c : calls_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace zerav::wire
