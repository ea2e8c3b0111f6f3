// A server link that records every remote call instead of sending it, for tests of what the
// client would say to the server.
#pragma once

#include "scripts/server_link.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav::test {

struct RecordingLink final : ServerLink {
  std::vector<std::pair<std::string, List>> calls;
  bool send(std::string_view call, const List& args) override {
    calls.emplace_back(std::string(call), args);
    return true;
  }
  // The arguments of every recorded `call`, oldest first.
  std::vector<List> of(std::string_view call) const {
    std::vector<List> out;
    for (const auto& [c, a] : calls)
      if (c == call) out.push_back(a);
    return out;
  }
};

}  // namespace zerav::test
