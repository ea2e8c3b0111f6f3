/*
 * Pins down the noise field that shapes shared terrain: its range, continuity, tiling, handling of
 * odd input and, above all, its exact values. Tests of repeatability compare doubles with plain
 * equality, because a difference in the last bit already counts as a failure. The statistical
 * tests use tolerances instead.
 */
#include "engine/core/noise.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zerav {
namespace {

// Values of this implementation, pinned.
constexpr double GOLDEN_A = -0.42433768029471813;
constexpr double GOLDEN_B = 0.63331394123873797;
constexpr double GOLDEN_C = 0.17894559957449871;

TEST(Noise, StaysAboutMinusOneToOneAndUsesTheWholeRange) {
  const NoiseField field({.seed = 7, .frequency = 0.055, .octaves = 5});
  double lo = 1.0, hi = -1.0, sum = 0.0;
  int n = 0;
  for (int i = 0; i < 400; ++i) {
    for (int j = 0; j < 400; ++j) {
      // The uneven steps keep the points off a regular pattern against the noise lattice; x runs
      // from -140 to about 152.
      const double v = field.sample(i * 0.731 - 140.0, j * 0.677 - 130.0);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      ++n;
    }
  }
  EXPECT_GE(lo, -1.0);
  EXPECT_LE(hi, 1.0);
  // Staying within bounds is not enough, since a nearly flat field would pass. Both ends must also
  // be reached to at least 0.4.
  EXPECT_LT(lo, -0.4);
  EXPECT_GT(hi, 0.4);
  EXPECT_NEAR(sum / n, 0.0, 0.1);
}

TEST(Noise, SameSettingsSameValuesOtherSeedOtherValues) {
  const NoiseField a({.seed = 7, .frequency = 0.05, .octaves = 3});
  const NoiseField b({.seed = 7, .frequency = 0.05, .octaves = 3});
  const NoiseField c({.seed = 8, .frequency = 0.05, .octaves = 3});
  int differs = 0;
  for (int i = 0; i < 100; ++i) {
    const double x = i * 3.7 - 50.0, y = i * -2.3 + 11.0;
    EXPECT_EQ(a.sample(x, y), b.sample(x, y));
    if (a.sample(x, y) != c.sample(x, y)) ++differs;
  }
  // A few equal values between the seeds are tolerated; a seed that is ignored would give none
  // that differ.
  EXPECT_GT(differs, 90);
}

TEST(Noise, IsContinuous) {
  const NoiseField field({.seed = 3, .frequency = 0.1, .octaves = 5});
  for (int i = 0; i < 200; ++i) {
    const double x = i * 1.37, y = i * 0.91;
    // The points cross many lattice cells, so a jump at a cell border would exceed the limit.
    EXPECT_NEAR(field.sample(x, y), field.sample(x + 1e-4, y + 1e-4), 1e-2);
  }
}

TEST(Noise, FixedValuesDoNotChangeBetweenVersions) {
  // A change here moves every hill of the shared world: client and server would split.
  const NoiseField field({.seed = 7, .frequency = 0.055, .octaves = 5});
  EXPECT_EQ(NoiseField::single(0, 0.0, 0.0), 0.0) << "a lattice point has no value";
  EXPECT_EQ(field.sample(10.5, -3.25), GOLDEN_A);
  EXPECT_EQ(field.sample(-77.0, 41.0), GOLDEN_B);
  EXPECT_EQ(NoiseField::single(4107, 1.5, 2.5), GOLDEN_C);
}

TEST(Noise, LayeredSampleIsTheSumOfSingleOctavesBitForBit) {
  // Octaves may be computed two at a time; each must equal the one-at-a-time value exactly, or
  // two builds (or two peers) would disagree.
  for (int octaves : {1, 2, 3, 5, 6}) {
    const NoiseField field({.seed = 41, .frequency = 0.07, .octaves = octaves});
    for (int i = 0; i < 500; ++i) {
      const double x = -300.0 + i * 1.37, y = 220.0 - i * 0.91;
      double sum = 0.0, amp = 1.0, freq = 0.07, bound = 0.0;
      for (int o = 0; o < octaves; ++o) {
        // Octave o has its own seed, half the amplitude and twice the frequency of the one before.
        sum += NoiseField::single(41 + o, x * freq, y * freq) * amp;
        bound += amp;
        amp *= 0.5;
        freq *= 2.0;
      }
      // For three octaves the bound is 1 + 0.5 + 0.25 = 1.75. Multiplying by the reciprocal can
      // round differently from dividing, so the form matters for an exact match.
      ASSERT_EQ(field.sample(x, y), sum * (1.0 / bound)) << octaves << " octaves at " << i;
      double a = 0.0, b = 0.0;
      field.sample_pair(x, y, 3.0 * y, -2.0 * x, a, b);
      ASSERT_EQ(a, field.sample(x, y));
      ASSERT_EQ(b, field.sample(3.0 * y, -2.0 * x));
    }
  }
}

TEST(Noise, TileableSamplesMeetAtOppositeEdges) {
  const NoiseField field({.seed = 11, .frequency = 0.08, .octaves = 4});
  const double w = 64.0, h = 32.0;
  for (int i = 0; i <= 32; ++i) {
    const double t = i * 1.9;
    EXPECT_NEAR(field.sample_tileable(0.0, t, w, h), field.sample_tileable(w - 1e-9, t, w, h),
                1e-6);
    EXPECT_NEAR(field.sample_tileable(t, 0.0, w, h), field.sample_tileable(t, h - 1e-9, w, h),
                1e-6);
    // Shifts by whole tiles, also backwards, must wrap to the same place.
    EXPECT_NEAR(field.sample_tileable(t, t, w, h), field.sample_tileable(t + w, t - 2 * h, w, h),
                1e-12);
  }
  // A tile of no size falls back to the plain sample.
  EXPECT_EQ(field.sample_tileable(3.0, 4.0, 0.0, 10.0), field.sample(3.0, 4.0));
}

TEST(Noise, NonFiniteOrHugeInputGivesAFiniteValue) {
  const NoiseField field({.seed = 1, .frequency = 1.0, .octaves = 5});
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(field.sample(std::nan(""), 1.0), 0.0);
  EXPECT_EQ(field.sample(inf, -inf), 0.0);
  // Finite but far beyond any integer type, so converting the lattice cell carelessly would
  // overflow.
  EXPECT_TRUE(std::isfinite(field.sample(1e300, -1e300)));
  EXPECT_TRUE(std::isfinite(field.sample(-3e9, 7e12)));
}

}  // namespace
}  // namespace zerav
