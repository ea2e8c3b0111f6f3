// Random sources, number helpers, text helpers, hashes and clocks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/hash.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/random.hpp"
#include "engine/core/unicode.hpp"

namespace zerav {
namespace {

TEST(Pcg32, MatchesTheReferenceProcedure) {
  // First outputs of the reference generator seeded with (42, 54).
  Pcg32 rng(42, 54);
  // Both the values and their order must match. A change to the generator would alter every
  // sequence already tied to a seed.
  const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                               0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (uint32_t e : expected) EXPECT_EQ(rng.next_u32(), e);
}

TEST(Pcg32, SameSeedSameSequenceAndUnitsInRange) {
  Pcg32 a(12345);
  Pcg32 b(12345);
  // Even a neighbouring seed must give another sequence. One differing value in the thousand is
  // enough, since single values may coincide.
  Pcg32 c(12346);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const double u = a.unit();
    EXPECT_EQ(u, b.unit());
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
    differs |= c.unit() != u;
  }
  EXPECT_TRUE(differs);
  // The one-argument constructor uses a default stream. The two-argument one shifts its stream
  // left and sets the low bit, as PCG does, so DEFAULT_INC goes in shifted right by one.
  EXPECT_EQ(Pcg32(7).next_u32(), Pcg32(7, Pcg32::DEFAULT_INC >> 1).next_u32());
}

TEST(RandomSource, WeightedPick) {
  // Each pick uses up one of these values, scaled by the total weight of 2: 0.49 gives 0.98,
  // inside the first weight, and 0.51 gives 1.02, which passes over the zero weight to index 2.
  FixedRandom r{0.0, 0.49, 0.51, 0.999};
  const double w[] = {1.0, 0.0, 1.0};
  EXPECT_EQ(r.weighted_pick(w), 0);
  EXPECT_EQ(r.weighted_pick(w), 0);
  EXPECT_EQ(r.weighted_pick(w), 2);
  EXPECT_EQ(r.weighted_pick(w), 2);
  // With no positive weight there is nothing to pick, and the answer is -1, as for an empty list.
  // Callers must check it before indexing.
  const double zeros[] = {0.0, 0.0, -1.0};
  EXPECT_EQ(r.weighted_pick(zeros), -1);
  EXPECT_EQ(r.weighted_pick(std::span<const double>{}), -1);
  // A value just under 1 must not step past the upper bound: 1 + floor(0.9999999999 * 6) is 6, not
  // 7.
  FixedRandom top{0.9999999999};
  EXPECT_EQ(top.range_int(1, 6), 6);
}

TEST(Numbers, RoundingAndSnaps) {
  struct Case {
    double x;
    int64_t round, trunc;
  };
  // Halves round away from zero, so -2.5 gives -3. A number too big for int64_t saturates and NaN
  // becomes 0, since a plain cast of either is undefined behaviour.
  const Case cases[] = {{2.5, 3, 2},
                        {-2.5, -3, -2},
                        {0.49999, 0, 0},
                        {-0.5, -1, 0},
                        {1e300, INT64_MAX, INT64_MAX},
                        {std::nan(""), 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(num::round_half_away(c.x), c.round) << c.x;
    EXPECT_EQ(num::trunc_to_int(c.x), c.trunc) << c.x;
  }
  EXPECT_NEAR(num::snap_tenths(3.14159), 3.1, 1e-12);
  EXPECT_NEAR(num::snap_tenths(0.25), 0.3, 1e-12);
  // The double nearest to 1.005 lies slightly below it, so this rounds to -1.0 and not to -1.01.
  EXPECT_NEAR(num::snap_hundredths(-1.005), -1.0, 1e-9);
  // NaN gives the lower bound. std::clamp would hand the NaN back, as every comparison with it is
  // false.
  EXPECT_EQ(num::clamp(std::nan(""), 0.0, 1.0), 0.0);
  EXPECT_EQ(num::sat_add(INT64_MAX - 1, 5), INT64_MAX);
  EXPECT_EQ(num::sat_add(INT64_MIN + 1, -5), INT64_MIN);
  EXPECT_EQ(num::sat_add(-3, 5), 2);
  // The sign of the true product picks the bound: times 3 stops at the maximum, times -3 at the
  // minimum.
  EXPECT_EQ(num::sat_mul(INT64_MAX / 2, 3), INT64_MAX);
  EXPECT_EQ(num::sat_mul(INT64_MAX / 2, -3), INT64_MIN);
  EXPECT_EQ(num::sat_mul(-4, 5), -20);
}

TEST(Numbers, HalfFloats) {
  struct Case {
    float f;
    uint16_t h;
  };
  // Ties go to the even neighbour. Halves just above 1 are 2^-10 apart, so 1 + 2^-11 lies midway
  // between 0x3c00 and 0x3c01 and goes down, while 1 + 3 * 2^-11 lies midway between 0x3c01 and
  // 0x3c02 and goes up. 65504 is the largest finite half, and 1e6 becomes infinity.
  const Case cases[] = {{0.0f, 0x0000},          {-0.0f, 0x8000},     {1.0f, 0x3c00},
                        {-2.0f, 0xc000},         {65504.0f, 0x7bff},  {1e6f, 0x7c00},
                        {5.9604645e-8f, 0x0001}, {0.333333f, 0x3555}, {1.00048828125f, 0x3c00},
                        {1.00146484375f, 0x3c02}};
  for (const auto& c : cases) EXPECT_EQ(num::float_to_half(c.f), c.h) << c.f;
  // Covers zero, the subnormals and every positive finite half; 0x7c00 is infinity. A float holds
  // each of them exactly, so the round trip must return the same bits.
  for (uint32_t h = 0; h < 0x7c00; ++h) {
    const float f = num::half_to_float(static_cast<uint16_t>(h));
    EXPECT_EQ(num::float_to_half(f), h);
  }
  EXPECT_TRUE(std::isnan(num::half_to_float(num::float_to_half(std::nanf("")))));
}

TEST(Text, InvalidUtf8IsReplacedNeverFatal) {
  const std::string bad = "ab\xff\xc3(\xe2\x82\xf0\x9f\x98";
  const std::u32string cps = text::to_code_points(bad);
  EXPECT_EQ(cps[0], U'a');
  // Index 2 is the first bad byte, just after "ab". It becomes the replacement character U+FFFD
  // and decoding goes on.
  EXPECT_EQ(cps[2], 0xFFFD);
  EXPECT_TRUE(text::is_valid_utf8(text::valid_utf8(bad)));
  EXPECT_FALSE(text::is_valid_utf8(bad));
  EXPECT_FALSE(text::is_valid_utf8("\xed\xa0\x80"));  // an encoded surrogate
  EXPECT_FALSE(text::is_valid_utf8("\xc0\xaf"));      // an overlong slash
  EXPECT_TRUE(text::is_valid_utf8("ñandú \xef\xbf\xbd"));
}

TEST(Text, CutTrimClassesAndCase) {
  // Lengths count code points, not bytes: "ñandú" has 5 code points but takes 7 bytes, so a cut by
  // bytes could split a letter.
  EXPECT_EQ(text::cut("ñandúes", 5), "ñandú");
  EXPECT_EQ(text::length("ñandú"), 5u);
  // Control characters such as \x01 are trimmed along with white space, while the space between
  // the words stays.
  EXPECT_EQ(text::trim(" \t\x01 hola mundo\n "), "hola mundo");
  EXPECT_TRUE(text::is_letter(U'ñ'));
  EXPECT_TRUE(text::is_letter(U'漢'));
  EXPECT_FALSE(text::is_letter(U'★'));
  EXPECT_TRUE(text::is_number(U'٣'));
  EXPECT_FALSE(text::is_number(U'x'));
  EXPECT_EQ(text::to_lower("ÁRBOL Ñu"), "árbol ñu");
  EXPECT_TRUE(text::equal_ignore_case("Discípulo", "DISCÍPULO"));
}

TEST(Hash, KnownValues) {
  EXPECT_EQ(hash::fnv1a32(""), 0x811c9dc5u);
  EXPECT_EQ(hash::fnv1a32("a"), 0xe40c292cu);
  EXPECT_EQ(hash::fnv1a32("foobar"), 0xbf9cf968u);
  EXPECT_EQ(hash::sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hash::sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A thousand bytes fill 15 blocks of 64 and leave 40 over, which exercises the carry between
  // blocks as well as the padding.
  EXPECT_EQ(hash::sha256_hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(Clock, UtcFieldsAndBack) {
  struct Case {
    int64_t t;
    int y, mo, d, wd, h, mi, s;
  };
  // Weekdays count from Sunday as 0, so Thursday 1 January 1970 is 4. The year 2000 is a leap year
  // although it ends a century, and -1 must round down to the last second of the day before, not
  // toward zero.
  const Case cases[] = {{0, 1970, 1, 1, 4, 0, 0, 0},
                        {951782400, 2000, 2, 29, 2, 0, 0, 0},
                        {1798761599, 2026, 12, 31, 4, 23, 59, 59},
                        {-1, 1969, 12, 31, 3, 23, 59, 59}};
  for (const auto& c : cases) {
    const auto f = clock::utc_fields(c.t);
    EXPECT_EQ(f.year, c.y) << c.t;
    EXPECT_EQ(f.month, c.mo) << c.t;
    EXPECT_EQ(f.day, c.d) << c.t;
    EXPECT_EQ(f.weekday, c.wd) << c.t;
    EXPECT_EQ(f.hour, c.h) << c.t;
    EXPECT_EQ(f.minute, c.mi) << c.t;
    EXPECT_EQ(f.second, c.s) << c.t;
    EXPECT_EQ(clock::unix_from_utc(c.y, c.mo, c.d, c.h, c.mi, c.s), c.t);
  }
  const int64_t a = clock::ticks_ms();
  // Two reads may fall in the same millisecond, so the clock only has to not go backwards.
  EXPECT_GE(clock::ticks_ms(), a);
}

}  // namespace
}  // namespace zerav
