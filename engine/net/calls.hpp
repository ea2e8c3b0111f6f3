// The registry of remote calls: each call's direction, transfer and ENet channel. Both peers
// register the same calls in the same order, so they agree on the channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::wire {

enum class Transfer : uint8_t {
  RELIABLE,            // reliable and ordered with every other reliable call (channel 0)
  UNRELIABLE_ORDERED,  // may be lost; one older than the last received of the call is dropped
};
enum class Direction : uint8_t {
  TO_SERVER,  // "c_" calls: run only on the server
  TO_CLIENT,  // "s_" calls: accepted only from the server (peer 1)
};

struct CallInfo {
  std::string name;
  Direction direction = Direction::TO_SERVER;
  Transfer transfer = Transfer::RELIABLE;
  uint8_t channel = 0;  // 0 for reliable calls; each unreliable call has its own
};

class CallRegistry {
 public:
  // The direction comes from the name's prefix ("c_" or "s_"). False, and nothing added, for
  // another prefix, a name over 32 bytes, a repeated name or too many unreliable calls.
  [[nodiscard]] bool add(std::string_view name, Transfer transfer);
  const CallInfo* find(std::string_view name) const;
  const std::vector<CallInfo>& calls() const { return calls_; }
  // ENet channels a host needs: channel 0 plus one per unreliable call.
  size_t channel_count() const { return 1 + unreliable_; }

 private:
  std::vector<CallInfo> calls_;
  size_t unreliable_ = 0;
};

}  // namespace zerav::wire
