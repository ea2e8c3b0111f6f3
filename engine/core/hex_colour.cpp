/*
 * Reads six-digit hex text into one 24-bit number, then splits it into float channels. Failed
 * parsing ends in a fallback colour.
 */
#include "engine/core/hex_colour.hpp"

namespace zerav::hex {

std::optional<uint32_t> parse(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    // Each digit shifts the value four bits left, so "ffd27a" builds up to 0xffd27a.
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

glm::vec3 rgb(std::string_view text, glm::vec3 fallback) {
  const std::optional<uint32_t> v = parse(text);
  if (!v) return fallback;
  // For 0xffd27a, shift 8 leaves 0xd2, which is 210 and gives about 0.824.
  const auto channel = [&](int shift) { return static_cast<float>((*v >> shift) & 0xff) / 255.0f; };
  return {channel(16), channel(8), channel(0)};
}

glm::vec4 rgba(std::string_view text, float alpha) {
  return glm::vec4(rgb(text), alpha);
}

}  // namespace zerav::hex
