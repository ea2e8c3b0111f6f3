// The weekly siege of the valley: every Saturday from 21:00 local time for 30 minutes. `window`
// gives the running or next siege for a moment; `label` words its countdown for the client.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::Siege {

inline constexpr int WEEKDAY = 6;  // 0 is Sunday
inline constexpr int START_HOUR = 21;
inline constexpr int64_t LENGTH = 30 * 60;
inline constexpr int64_t DAY = 86400;
inline constexpr std::array<std::string_view, 7> DAY_NAMES = {
    "domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};

// A siege window: {active, start, end} in unix seconds UTC; an empty record for none.
// `bias` is the minutes that added to UTC give local time.
Dict window(int64_t now, int64_t bias);
std::string label(const Dict& window, int64_t now, int64_t bias);
// A span of seconds worded as the countdown words it ("6 d 23 h", "1 h 0 min", "1 min").
std::string span(int64_t seconds);

}  // namespace zerav::Siege
