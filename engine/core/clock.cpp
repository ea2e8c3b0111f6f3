/*
 * Converts between unix seconds and UTC dates by integer arithmetic alone, and reads the steady
 * and system clocks. Both date directions count days from 0000-03-01, which lies 719468 days
 * before 1970-01-01, in eras of 400 years or 146097 days. Rounding down in floor_div keeps times
 * before 1970 right.
 */
#include "engine/core/clock.hpp"

#include <chrono>
#include <ctime>

namespace zerav::clock {

namespace {
const auto g_start = std::chrono::steady_clock::now();

int64_t floor_div(int64_t a, int64_t b) {
  // Plain division rounds toward zero; this takes one off when a remainder is left and the signs
  // differ, so -1 / 86400 gives day -1, not 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's algorithms).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last. For
  // 1970-01-01, doy is 306 and doe 135080, so the result is 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

int64_t ticks_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               g_start)
      .count();
}

double unix_time() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t tz_offset_seconds(int64_t unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

CalendarFields utc_fields(int64_t unix_seconds) {
  const int64_t days = floor_div(unix_seconds, 86400);
  const int64_t secs = unix_seconds - days * 86400;
  const int64_t z = days + 719468;
  const int64_t era = floor_div(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  CalendarFields f;
  f.year = static_cast<int>(y + (m <= 2));
  f.month = static_cast<int>(m);
  f.day = static_cast<int>(d);
  // days % 7 runs from -6 to 6, so adding 11 keeps the sum positive: day 0 gives 4, day -1 gives
  // 3.
  f.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  f.hour = static_cast<int>(secs / 3600);
  f.minute = static_cast<int>((secs / 60) % 60);
  f.second = static_cast<int>(secs % 60);
  return f;
}

int64_t unix_from_utc(int year, int month, int day, int hour, int minute, int second) {
  return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600 + minute * 60 + second;
}

}  // namespace zerav::clock
