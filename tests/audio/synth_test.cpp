// The synthesizer: table counts, stated lengths and values, filters, normalisation, variants,
// packing, the two loops and determinism.
#include "audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zerav;

namespace {

// Takes the largest magnitude, so a swing to -0.9 counts as 0.9. It starts from 0.0, which an
// empty channel therefore returns as well.
double peak(const std::vector<double>& s) {
  double p = 0.0;
  for (double v : s) p = std::max(p, std::fabs(v));
  return p;
}

// Sets five fields and leaves the others at the defaults of SoundLayer; tests that need another
// attack, curve or filter mode change the layer afterwards.
Synth::SoundLayer layer(bool tonal, double from, double to, double len, double vol) {
  Synth::SoundLayer l;
  l.tonal = tonal;
  l.from_hz = from;
  l.to_hz = to;
  l.len = len;
  l.vol = vol;
  return l;
}

// Counts the steps from below zero to zero or above. Over one second of a steady tone this is its
// frequency in Hz. A sample of exactly 0.0 counts once: in -0.1, 0.0, 0.1 the first step qualifies
// and the second does not. A sine that begins at 0 gets no count for its start, so the result can
// be one short of its cycles.
int rising_zero_crossings(const std::vector<double>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0.0 && s[i] >= 0.0) ? 1 : 0;
  return n;
}

TEST(Synth, TablesHoldTheirCounts) {
  EXPECT_EQ(Synth::RECIPES.size(), 16u);
  EXPECT_EQ(Synth::FORGE.size(), 16u);
  EXPECT_EQ(Synth::HEAVY.size(), 3u);
  EXPECT_EQ(Synth::NEW.size(), 18u);
  EXPECT_EQ(Synth::PEAKS.size(), 12u);
  EXPECT_EQ(Synth::TAILS.size(), 33u);
  EXPECT_EQ(Synth::REPEATED.size(), 20u);
  // 16 + 3 + 16 + 18 = 53, so the four tables share no slot. Their starts follow from the running
  // sums: 0, 16, 16 + 3 = 19 and 19 + 16 = 35. Adding a recipe moves the later starts, and these
  // indices with them.
  const auto& all = Synth::all_recipes();
  ASSERT_EQ(all.size(), 53u);
  // RECIPES, then HEAVY, FORGE and NEW, each in its own order.
  EXPECT_EQ(all[0].first, "atk_kaelen");
  EXPECT_EQ(all[16].first, "boom");
  EXPECT_EQ(all[19].first, "forge_strike");
  EXPECT_EQ(all[35].first, "hit");
  // The two loops follow the 53 recipes, at 53 and 54.
  const auto names = Synth::all_names();
  ASSERT_EQ(names.size(), 55u);
  EXPECT_EQ(names[53], "wind_night");
  EXPECT_EQ(names[54], "crystal_loop");
  // The side tables refer to recipes by id, so an id misspelt there or left behind after a rename
  // shows up here by name.
  for (const auto& [id, v] : Synth::PEAKS) EXPECT_NE(Synth::recipe(id), nullptr) << id;
  for (const auto& [id, v] : Synth::TAILS) EXPECT_NE(Synth::recipe(id), nullptr) << id;
  for (const auto& id : Synth::REPEATED) EXPECT_NE(Synth::recipe(id), nullptr) << id;
}

// The two entry points report an unknown id differently: render() gives no channels, make() a null
// stream. A caller of make() has to test the pointer before using it.
TEST(Synth, UnknownIdsRenderNothing) {
  EXPECT_TRUE(Synth::render("no_such_sound").empty());
  EXPECT_EQ(Synth::make("no_such_sound"), nullptr);
  EXPECT_EQ(Synth::make(""), nullptr);
}

TEST(Synth, HitRendersItsStatedSampleCounts) {
  // Longest layer 0.16 s: int(0.16 · 44100) + 1 = 7057 samples, then a 0.12 s tail of 5292.
  const Synth::Channels hit = Synth::render("hit");
  ASSERT_EQ(hit.size(), 2u);
  EXPECT_EQ(hit[0].size(), 7057u + 5292u);
  EXPECT_EQ(hit[1].size(), hit[0].size());
  EXPECT_LE(std::max(peak(hit[0]), peak(hit[1])), 0.9 + 1e-12);
  EXPECT_NE(hit[0], hit[1]) << "the sides of the tail differ";
  // Mono without a tail: "tp_charge" lasts 3 s.
  const Synth::Channels charge = Synth::render("tp_charge");
  // One channel is what marks the sound as having no tail. The count is 3 · 44100 + 1, with the
  // same extra closing sample as in "hit".
  ASSERT_EQ(charge.size(), 1u);
  EXPECT_EQ(charge[0].size(), 132301u);
}

TEST(Synth, RendersAreDeterministicAndVariantsDiffer) {
  for (const char* id : {"hit", "bolt", "step_grass", "wind_night"}) {
    // The comparison is exact, with no tolerance: the same id and variant must give bit-identical
    // doubles, noise included. The next line compares the packed samples, not the stream pointers.
    EXPECT_EQ(Synth::render(id), Synth::render(id)) << id;
    EXPECT_EQ(Synth::make(id)->pcm, Synth::make(id)->pcm) << id;
  }
  EXPECT_NE(Synth::render("hit", 1), Synth::render("hit", 0));
  EXPECT_NE(Synth::render("hit", 2), Synth::render("hit", 1));
  EXPECT_EQ(Synth::render("crystal_loop", 2), Synth::render("crystal_loop", 0))
      << "the loops take no variant";
}

// Over one second the number of rising crossings is the pitch. Variant 1 should land between
// 1012.5 and 1025, variant 2 between 975 and 987.5; the bounds below add roughly two crossings for
// cycles cut at the ends.
TEST(Synth, VariantsShadePitchUpThenDown) {
  // A plain 1000 Hz tone over 1 s: about 1000 cycles at variant 0, 1.25 % to 2.5 % more at
  // variant 1 and as much less at variant 2.
  Synth::Recipe tone = {layer(true, 1000, 1000, 1.0, 0.5)};
  tone[0].attack = 0.001;
  tone[0].curve = 0.0;
  const int base = rising_zero_crossings(Synth::render_recipe("test_tone", tone, 0)[0]);
  const int up = rising_zero_crossings(Synth::render_recipe("test_tone", tone, 1)[0]);
  const int down = rising_zero_crossings(Synth::render_recipe("test_tone", tone, 2)[0]);
  EXPECT_NEAR(base, 1000, 2);
  EXPECT_GE(up, 1010);
  EXPECT_LE(up, 1027);
  EXPECT_GE(down, 973);
  EXPECT_LE(down, 990);
}

// 44100 / 2π is about 7019 Hz, so 7100 lies above the limit and 6500 below it. The silence is
// compared with 0.0 exactly, because any remainder of the noise would mean the filter lagged
// behind its input.
TEST(Synth, FilterLimits) {
  // A high-pass at or above 44100 / 2π Hz follows its input exactly: silence.
  Synth::Recipe hp = {layer(false, 7100, 7100, 0.2, 0.5)};
  hp[0].mode = Synth::FilterMode::HP;
  EXPECT_EQ(peak(Synth::render_recipe("test_hp", hp)[0]), 0.0);
  hp[0].from_hz = hp[0].to_hz = 6500;
  EXPECT_GT(peak(Synth::render_recipe("test_hp", hp)[0]), 0.0) << "a faint hiss below it";

  // Low-pass and band-pass cutoffs above 6500 Hz act as 6500 Hz.
  for (auto mode : {Synth::FilterMode::LP, Synth::FilterMode::BP}) {
    Synth::Recipe capped = {layer(false, 6500, 6500, 0.2, 0.3)};
    capped[0].mode = mode;
    Synth::Recipe above = capped;
    above[0].from_hz = above[0].to_hz = 12000;
    // Both renders use the same id and variant, so the cutoff is the one thing that differs and
    // the samples can be compared for equality.
    EXPECT_EQ(Synth::render_recipe("test_lp", capped), Synth::render_recipe("test_lp", above));
  }
}

// The target is looked up by the id passed in, not by the recipe: a made-up 0.1 tone rendered as
// "dash" is raised to 0.4. Under an id without a target, the 0.5 tone stays just below 0.5 and the
// 1.3 tone is brought down to 0.9.
TEST(Synth, PeakNormalisation) {
  // An id of PEAKS peaks exactly at its target, raised or lowered; others only come down to 0.9.
  const Synth::Recipe quiet = {layer(true, 300, 300, 0.2, 0.1)};
  EXPECT_NEAR(peak(Synth::render_recipe("dash", quiet)[0]), 0.4, 1e-12);
  EXPECT_NEAR(peak(Synth::render("crystal_rise")[0]), 0.25, 1e-12);
  const Synth::Recipe half = {layer(true, 300, 300, 0.2, 0.5)};
  const double half_peak = peak(Synth::render_recipe("test_half", half)[0]);
  EXPECT_GT(half_peak, 0.45);
  EXPECT_LT(half_peak, 0.5);
  const Synth::Recipe loud = {layer(true, 300, 300, 0.2, 1.3)};
  EXPECT_NEAR(peak(Synth::render_recipe("test_loud", loud)[0]), 0.9, 1e-12);
}

TEST(Synth, TailsMakeStereoAndLastLonger) {
  const Synth::Recipe short_tone = {layer(true, 500, 500, 0.1, 0.5)};
  const auto mono = Synth::render_recipe("test_mono", short_tone);
  // The tail also goes by the id, so the same short tone gains a second channel and 44100 samples
  // just by being rendered as "boom".
  const auto tailed = Synth::render_recipe("boom", short_tone);  // "boom" has a 1 s tail
  ASSERT_EQ(mono.size(), 1u);
  ASSERT_EQ(tailed.size(), 2u);
  EXPECT_EQ(tailed[0].size(), mono[0].size() + 44100u);
  EXPECT_NEAR(tailed[0].back(), 0.0, 1e-4) << "faded out at the end";
  // The dry tone ends after 0.1 · 44100 + 1 = 4411 samples, so everything from sample 5000 on
  // belongs to the tail.
  EXPECT_GT(peak(std::vector<double>(tailed[0].begin() + 5000, tailed[0].begin() + 20000)), 0.01)
      << "the room rings after the dry sound";
}

// Samples are clamped to ±1 before scaling by 30000: 1.2 becomes 30000 and -1.7 becomes -30000,
// while 0.00004 gives 1.2 and packs as 1.
TEST(Synth, PackingKeepsTheChannelCountAtFullScale30000) {
  const auto mono = Synth::_wav({{1.0, 1.2, -0.5, 0.00004, -1.7}}, false);
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->rate, 44100);
  EXPECT_FALSE(mono->loop);
  EXPECT_EQ(mono->pcm, (std::vector<int16_t>{30000, 30000, -15000, 1, -30000}));
  const auto stereo = Synth::_wav({{0.5, 0.25}, {-0.5, 1.0}}, true);
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->frames(), 2);
  // Channels are interleaved frame by frame, left first: 0.5, -0.5, then 0.25, 1.0. The loop end
  // is exclusive, hence 2 for two frames.
  EXPECT_EQ(stereo->pcm, (std::vector<int16_t>{15000, -15000, 7500, 30000}));
  EXPECT_TRUE(stereo->loop);
  EXPECT_EQ(stereo->loop_begin, 0);
  EXPECT_EQ(stereo->loop_end_frame(), 2);
  // Just one or two channels can be packed; none or three give null.
  EXPECT_EQ(Synth::_wav({}, false), nullptr);
  EXPECT_EQ(Synth::_wav({{0.1}, {0.1}, {0.1}}, false), nullptr);
}

// 88200 frames are 2 s and 220500 are 5 s, without the extra closing sample of the one-shots.
TEST(Synth, LoopsAreMonoLoopedStreamsOfTheirStatedLength) {
  const auto hum = Synth::make("crystal_loop");
  ASSERT_TRUE(hum);
  EXPECT_EQ(hum->channels, 1);
  EXPECT_EQ(hum->frames(), 88200);
  EXPECT_TRUE(hum->loop);
  const auto wind = Synth::make("wind_night");
  ASSERT_TRUE(wind);
  EXPECT_EQ(wind->channels, 1);
  EXPECT_EQ(wind->frames(), 220500);
  EXPECT_TRUE(wind->loop);
  EXPECT_LE(peak(Synth::render("wind_night")[0]), 0.5 + 1e-12);
  // The hum's whole cycles join: the last sample runs on into the first.
  const auto h = Synth::render("crystal_loop")[0];
  // A jump between the last and first sample would be heard as a click on each pass of the loop.
  EXPECT_NEAR(h.back(), h.front(), 0.02);
  EXPECT_FALSE(Synth::make("hit")->loop);
}

}  // namespace
