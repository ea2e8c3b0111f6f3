// Colours written as six hex digits, with or without a leading '#' ("ffd27a", "#ffd27a"), as
// the data tables and the code give them. Bad text never throws: it gives the fallback.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace zerav::hex {

// 0xRRGGBB, or nullopt unless the text is six hex digits after an optional '#'.
std::optional<uint32_t> parse(std::string_view text);
inline bool is_colour(std::string_view text) {
  return parse(text).has_value();
}
// Channels in 0..1; white (or the fallback) for bad text.
glm::vec3 rgb(std::string_view text, glm::vec3 fallback = glm::vec3(1.0f));
glm::vec4 rgba(std::string_view text, float alpha = 1.0f);

}  // namespace zerav::hex
