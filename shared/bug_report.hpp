// Problem reports: the categories, the cleaning of the text and of the technical context, the
// length limits, and the pace limits the game server applies.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav::BugReport {

constexpr int TEXT_MIN = 8;
constexpr int TEXT_MAX = 600;
constexpr double COOLDOWN_SEC = 60.0;
constexpr int DAILY_MAX = 10;
constexpr int CONTEXT_VALUE_MAX = 64;
constexpr std::array<std::string_view, 5> CONTEXT_KEYS = {"version", "os", "device", "fps",
                                                          "screen"};

struct Category {
  std::string_view id;
  std::string_view label;
};
// In display order.
constexpr std::array<Category, 6> CATEGORIES = {{
    {"bug", "Error o falla"},
    {"stuck", "Me trabé o no puedo seguir"},
    {"visual", "Algo se ve mal"},
    {"sound", "Sonido"},
    {"balance", "Muy fácil o muy difícil"},
    {"other", "Otro"},
}};
constexpr std::array<std::string_view, 6> CATEGORY_ORDER = {"bug",   "stuck",   "visual",
                                                            "sound", "balance", "other"};

// The text as it is sent and stored: control characters but line feeds dropped, trimmed, at
// most TEXT_MAX characters.
std::string clean_text(std::string_view raw);
// The raw id when it is a category, else "other".
std::string clean_category(std::string_view raw);
// Only the CONTEXT_KEYS, in their order, each value as one short line of text.
Dict clean_context(const Value& raw);
// "" when the cleaned text is long enough, else the message.
std::string problem_with(std::string_view text);

}  // namespace zerav::BugReport
