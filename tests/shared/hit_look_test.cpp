/*
 * Pins how a damage or heal number is drawn: its text, size, outline, timing, colour, opacity and
 * tag. The number formatter is tested first by itself, then through the two look builders that use
 * such text. Damage looks depend on the amount, on the critical flag and on whether the viewer was
 * struck or did the striking.
 */
#include "shared/hit_look.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zerav {
namespace {

TEST(HitLook, Digits) {
  struct Case {
    int64_t amount;
    const char* text;
  };
  // Dots group thousands up to 99999. From 100000 the last three digits are cut, not rounded, and
  // K is added: 1234567 becomes 1234, then "1.234K". Negative amounts are never shortened. The
  // int64 minimum is listed because its positive counterpart does not fit in int64.
  const Case cases[] = {{0, "0"},
                        {999, "999"},
                        {1000, "1.000"},
                        {1234, "1.234"},
                        {99999, "99.999"},
                        {100000, "100K"},
                        {1234567, "1.234K"},
                        {-1234, "-1.234"},
                        {-1234567, "-1.234.567"},
                        {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"}};
  for (const Case& c : cases) EXPECT_EQ(HitLook::digits(c.amount), c.text) << c.amount;
}

struct LookCase {
  int64_t amount;
  bool crit, mine, own;
  const char* text;
  int size, outline;
  double life, pop;
  const char* color;
  double alpha;
  const char* tag;
  bool fall;
};

TEST(HitLook, DamageLooks) {
  // Amounts from 30 up use the larger plain size, 56 against 44. Blows between others scale size
  // and outline by 0.8 and round: 96 gives 76.8, so 77. When `mine` and `own` are both set, the
  // colour and fall of `mine` win.
  const LookCase cases[] = {
      // Neither on the viewer nor the viewer's own: reduced and faded.
      {5, false, false, false, "5", 35, 10, 0.7, 1.0, "ffe08a", 0.6, "", false},
      {30, false, false, false, "30", 45, 10, 0.7, 1.0, "ffe08a", 0.6, "", false},
      {1234, true, false, false, "1.234", 77, 16, 1.0, 1.7, "ff9f1c", 0.6, "CRÍTICO", false},
      // On the viewer.
      {30, false, true, false, "30", 56, 12, 0.7, 1.0, "ff6a55", 1.0, "", true},
      {29, false, true, true, "29", 44, 12, 0.7, 1.0, "ff6a55", 1.0, "", true},
      {1234, true, true, false, "1.234", 96, 20, 1.0, 1.7, "ff3df0", 1.0, "CRÍTICO", true},
      // The viewer's own blows.
      {1234, true, false, true, "1.234", 96, 20, 1.0, 1.7, "ff9f1c", 1.0, "CRÍTICO", false},
      {31, false, false, true, "31", 56, 12, 0.7, 1.0, "ffe08a", 1.0, "", false},
  };
  for (const LookCase& c : cases) {
    const HitLook::Look l = HitLook::of(c.amount, c.crit, c.mine, c.own);
    SCOPED_TRACE(testing::Message()
                 << c.amount << " crit " << c.crit << " mine " << c.mine << " own " << c.own);
    EXPECT_EQ(l.text, c.text);
    EXPECT_EQ(l.size, c.size);
    EXPECT_EQ(l.outline, c.outline);
    EXPECT_DOUBLE_EQ(l.life, c.life);
    EXPECT_DOUBLE_EQ(l.pop, c.pop);
    EXPECT_EQ(l.color, c.color);
    EXPECT_DOUBLE_EQ(l.alpha, c.alpha);
    EXPECT_EQ(l.ink, "100d14");
    EXPECT_EQ(l.tag, c.tag);
    EXPECT_EQ(l.fall, c.fall);
  }
  // `own` defaults to true, so a hit that names no striker is full size.
  EXPECT_EQ(HitLook::of(10, false, false).size, 44);
}

TEST(HitLook, HealLook) {
  const HitLook::Look l = HitLook::heal(2500);
  EXPECT_EQ(l.text, "+2.500");
  EXPECT_EQ(l.color, "6ff0b4");
  EXPECT_EQ(l.size, 50);
  EXPECT_EQ(l.outline, 12);
  EXPECT_DOUBLE_EQ(l.life, 0.9);
  EXPECT_DOUBLE_EQ(l.pop, 1.0);
  EXPECT_DOUBLE_EQ(l.alpha, 1.0);
  EXPECT_EQ(l.tag, "");
  EXPECT_FALSE(l.fall);
}

}  // namespace
}  // namespace zerav
