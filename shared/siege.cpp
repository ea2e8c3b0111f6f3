/*
 * Works out a weekly event's window from a clock time and words it for players. window shifts UTC
 * to local time, finds the slot there and shifts the result back; label takes that record with the
 * same bias and has span word the time left. Nothing is stored between calls.
 */
#include "shared/siege.hpp"

#include <fmt/format.h>

namespace zerav::Siege {

namespace {

// Division and remainder that round toward minus infinity, for times before 1970.
int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64_t floor_mod(int64_t a, int64_t b) {
  return a - floor_div(a, b) * b;
}

}  // namespace

Dict window(int64_t now, int64_t bias) {
  const int64_t local = now + bias * 60;
  const int64_t days = floor_div(local, DAY);
  // Day 0, 1 January 1970, was a Thursday, hence the 4 when Sunday is 0.
  const int64_t weekday = floor_mod(days + 4, 7);
  // Goes back to the latest Saturday, today included: from Sunday floor_mod(0 - 6, 7) = 1 day,
  // from Friday 6.
  int64_t start = (days - floor_mod(weekday - WEEKDAY, 7)) * DAY + START_HOUR * 3600;
  if (local >= start + LENGTH) start += 7 * DAY;
  const int64_t utc_start = start - bias * 60;
  return Dict{{"active", local >= start}, {"start", utc_start}, {"end", utc_start + LENGTH}};
}

std::string span(int64_t seconds) {
  // Rounds up: 61 seconds read as 2 minutes, and zero or less as 1.
  int64_t m = seconds <= 0 ? 1 : seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
  if (m >= 1440) return fmt::format("{} d {} h", m / 1440, (m % 1440) / 60);
  if (m >= 60) return fmt::format("{} h {} min", m / 60, m % 60);
  return fmt::format("{} min", m);
}

std::string label(const Dict& w, int64_t now, int64_t bias) {
  if (w.empty()) return "";
  if (w.get_bool("active")) {
    return fmt::format("Asedio del Valle en curso: quedan {}", span(w.get_int("end") - now));
  }
  const int64_t start = w.get_int("start");
  const int64_t local = start + bias * 60;
  const int64_t days = floor_div(local, DAY);
  const int64_t in_day = floor_mod(local, DAY);
  const auto weekday = static_cast<size_t>(floor_mod(days + 4, 7));
  return fmt::format("Próximo Asedio del Valle: {} {:02d}:{:02d} (faltan {})", DAY_NAMES[weekday],
                     in_day / 3600, (in_day % 3600) / 60, span(start - now));
}

}  // namespace zerav::Siege
