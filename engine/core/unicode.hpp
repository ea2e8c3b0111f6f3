// Text helpers on Unicode code points. Invalid UTF-8 is never an error: each bad byte
// decodes as U+FFFD, so names and chat lines from outside can always be handled.
#pragma once

#include <string>
#include <string_view>

namespace zerav::text {

std::u32string to_code_points(std::string_view utf8);
std::string from_code_points(std::u32string_view cps);
void append_utf8(std::string& out, char32_t cp);
// Re-encodes the text, replacing invalid bytes by U+FFFD.
std::string valid_utf8(std::string_view utf8);
bool is_valid_utf8(std::string_view utf8);

size_t length(std::string_view utf8);  // in code points
// The first n code points.
std::string cut(std::string_view utf8, size_t n);
// Removes leading and trailing code points whose code is 32 or less.
std::string trim(std::string_view utf8);
std::u32string trim(std::u32string_view cps);

bool is_letter(char32_t cp);  // Unicode category L
bool is_number(char32_t cp);  // Unicode category N
char32_t to_lower(char32_t cp);
std::string to_lower(std::string_view utf8);
// Case-insensitive equality (both sides lower-cased).
bool equal_ignore_case(std::string_view a, std::string_view b);

}  // namespace zerav::text
