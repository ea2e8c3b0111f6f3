/*
 * Keeps handlers by call and op and runs the one that answers a request, trying an exact pair
 * before the prefixes.
 */
#include "server/router.hpp"

#include <algorithm>

namespace zerav::server {

void Router::on(std::string_view call, std::string_view op, Handler h) {
  exact_[{std::string(call), std::string(op)}] = std::move(h);
}

void Router::on_prefix(std::string_view call, std::string_view prefix, Handler h) {
  prefixes_.emplace_back(std::string(call), std::string(prefix), std::move(h));
  // Dispatch stops at the first match, so "ab_c" must stand before "ab_" to be reached; equal
  // lengths keep their registration order.
  std::stable_sort(prefixes_.begin(), prefixes_.end(), [](const auto& a, const auto& b) {
    return std::get<1>(a).size() > std::get<1>(b).size();
  });
}

bool Router::dispatch(const Request& r) const {
  if (auto it = exact_.find(std::make_pair(std::string(r.call), std::string(r.op)));
      it != exact_.end()) {
    it->second(r);
    return true;
  }
  for (const auto& [call, prefix, h] : prefixes_) {
    if (call == r.call && r.op.starts_with(prefix)) {
      h(r);
      return true;
    }
  }
  return false;
}

}  // namespace zerav::server
