/*
 * Checks a weekly event that opens on Saturday at 21:00 local time and lasts half an hour.
 * Siege::window turns an instant and a bias in minutes from UTC into the running or next window,
 * held as UTC instants. Siege::label then words that window for a reader, who may have another
 * bias, and Siege::span words the time left. Fixed instants are passed in, so the results do not
 * depend on the clock.
 */
#include "shared/siege.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

// Saturday 2 January 2027, 00:00 UTC (1 January 1970 was a Thursday).
constexpr int64_t SATURDAY = 1798848000;
constexpr int64_t H = 3600;

TEST(Siege, WindowsAndLabelsAroundTheSaturdayEvening) {
  struct Case {
    const char* when;
    int64_t now;
    bool active;
    int64_t start;
    const char* label;
  };
  // The start belongs to the window and the end does not: at 21:30 exactly the next week's window
  // is given. That one is 7 days less 30 minutes away, worded as 6 d 23 h because only the two
  // largest units are shown.
  const Case cases[] = {
      {"one second before", SATURDAY + 21 * H - 1, false, SATURDAY + 21 * H,
       "Próximo Asedio del Valle: sábado 21:00 (faltan 1 min)"},
      {"at the start", SATURDAY + 21 * H, true, SATURDAY + 21 * H,
       "Asedio del Valle en curso: quedan 30 min"},
      {"at the end", SATURDAY + 21 * H + 1800, false, SATURDAY + 21 * H + 7 * 86400,
       "Próximo Asedio del Valle: sábado 21:00 (faltan 6 d 23 h)"},
      {"friday noon", SATURDAY - 12 * H, false, SATURDAY + 21 * H,
       "Próximo Asedio del Valle: sábado 21:00 (faltan 1 d 9 h)"},
  };
  for (const Case& c : cases) {
    const Dict w = Siege::window(c.now, 0);
    EXPECT_EQ(w.get_bool("active"), c.active) << c.when;
    EXPECT_EQ(w.get_int("start"), c.start) << c.when;
    EXPECT_EQ(w.get_int("end"), c.start + Siege::LENGTH) << c.when;
    EXPECT_EQ(Siege::label(w, c.now, 0), c.label) << c.when;
  }
  // An empty window yields an empty label instead of a date made from zeros.
  EXPECT_EQ(Siege::label(Dict{}, SATURDAY, 0), "");
}

TEST(Siege, ABiasPlacesTheSameLocalEveningAtAnotherInstant) {
  // Three hours behind UTC: Saturday 21:00 local is Sunday 00:00 UTC.
  const Dict w = Siege::window(SATURDAY + 12 * H, -180);
  // Local time is UTC plus the bias. Here 12:00 UTC is 09:00 local, twelve hours before 21:00,
  // which gives SATURDAY + 24 h.
  EXPECT_EQ(w.get_int("start"), SATURDAY + 24 * H);
  EXPECT_EQ(Siege::label(w, SATURDAY + 12 * H, -180),
            "Próximo Asedio del Valle: sábado 21:00 (faltan 12 h 0 min)");
  // A client two hours ahead of UTC words the same instant in its own time.
  EXPECT_EQ(Siege::label(w, SATURDAY + 12 * H, 120),
            "Próximo Asedio del Valle: domingo 02:00 (faltan 12 h 0 min)");
  // Before 1970 the day still starts at local midnight.
  EXPECT_FALSE(Siege::window(-86400 * 3, 0).get_bool("active"));
}

// Seconds are rounded up to minutes before the split into units, so 3599 s becomes 60 min and
// reads 1 h 0 min. Zero and negative spans read 1 min.
TEST(Siege, SpansRoundUpToWholeMinutes) {
  const std::pair<int64_t, const char*> cases[] = {
      {-5, "1 min"},       {0, "1 min"},       {60, "1 min"},      {61, "2 min"},
      {3599, "1 h 0 min"}, {86399, "1 d 0 h"}, {90000, "1 d 1 h"},
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(Siege::span(s), text) << s;
}

}  // namespace
}  // namespace zerav
