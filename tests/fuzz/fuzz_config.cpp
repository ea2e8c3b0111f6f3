// Sectioned settings files: any text loads without a crash, and what loads writes back and
// reads again to the same sections and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zerav::ConfigFile cfg;
  cfg.parse(text);
  const std::string out = cfg.serialize();
  zerav::ConfigFile back;
  back.parse(out);
  if (back.serialize() != out) std::abort();
  return 0;
}
