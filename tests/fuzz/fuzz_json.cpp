// JSON text from a data or user file: parsing must fail cleanly, and what parses must dump and
// parse again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = zerav::json::parse(text);
  if (!v) return 0;
  auto again = zerav::json::parse(zerav::json::dump(*v));
  if (!again || *again != *v) std::abort();
  return 0;
}
