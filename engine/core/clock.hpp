// Clocks: a monotonic millisecond tick, unix time, the local time-zone offset and UTC calendar
// fields of a unix time.
#pragma once

#include <cstdint>

namespace zerav::clock {

// Milliseconds since the process started; never goes back.
int64_t ticks_ms();
// Seconds since 1970-01-01 UTC.
double unix_time();
// The local time zone's offset from UTC in seconds at the given unix time (east positive).
int64_t tz_offset_seconds(int64_t unix_seconds);

struct CalendarFields {
  int year = 1970;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 4;  // 0 = Sunday .. 6 = Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// UTC calendar fields of a unix time (proleptic Gregorian, any sign).
CalendarFields utc_fields(int64_t unix_seconds);
// The unix time of a UTC calendar date and time.
int64_t unix_from_utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace zerav::clock
