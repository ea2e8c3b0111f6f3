/*
 * Turns a sound id into samples and packs them as a stream. make() calls render(), which answers
 * the two looped beds from formulas, looks other ids up in a merged table built on first use, and
 * hands the recipe to render_recipe(). There the layers are summed into one mono buffer, the peak
 * is set and an optional reverb widens the result to stereo, before _wav() interleaves and
 * quantises it. One random generator runs through the layers in order, so adding, dropping or
 * lengthening a noise layer changes the noise of those after it.
 */
#include "audio/synth.hpp"

#include "engine/core/hash.hpp"
#include "engine/core/random.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace zerav::Synth {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * PI;
constexpr double NYQUIST_GUARD = 0.45 * RATE;  // partials at or above this stay silent
constexpr double SVF_CUTOFF_CAP = 6500.0;
constexpr int CRACKLE_PERIOD = 180;
constexpr int FADE_IN_SAMPLES = 32;
constexpr double DEFAULT_CEILING = 0.9;
constexpr double FULL_SCALE = 30000.0;

// Keeps accumulated phases small so that sin() stays precise. It expects steps that are not
// negative: a phase below zero comes back unchanged.
double wrap_phase(double p) {
  return p >= TAU ? std::fmod(p, TAU) : p;
}

double peak_of(const std::vector<double>& s) {
  double p = 0.0;
  for (double v : s) p = std::max(p, std::fabs(v));
  return p;
}

// Adds one layer into `buf` (see the layer record for the meaning of each key).
void _layer(std::vector<double>& buf, const SoundLayer& L, double pitch_factor,
            double cutoff_factor, double jitter, RandomSource& rng) {
  const int n = static_cast<int>(L.len * RATE);
  if (n <= 0) return;
  const int s0 = std::max(0, static_cast<int>((L.at + jitter) * RATE));
  const double attack = std::max(L.attack, 0.001);
  const double f0 = L.from_hz * pitch_factor;
  const double f1 = L.to_hz * pitch_factor;
  const double ratio = f0 != 0.0 ? f1 / f0 : 1.0;
  const size_t partials = L.ring.size();
  std::vector<double> phases(partials, 0.0);
  double carrier = 0.0, modulator = 0.0, detuned = 0.0;
  const double detune_ratio = std::pow(2.0, L.detune / 1200.0);
  double hp_y = 0.0, low = 0.0, band = 0.0, gate = 1.0;
  const double damping = 1.0 / std::max(L.q, 0.3);
  const double drive_norm = L.drive > 0.0 ? std::tanh(L.drive) : 1.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // Attack and decay act together, so once `attack` exceeds 1 / (1 + curve) the loudest point
    // falls at that share of the layer. With attack 0.9 and curve 0.25 it is t = 0.8, where e =
    // 0.889 * 0.669 = 0.59.
    double e = std::min(1.0, t / attack) * std::pow(1.0 - t, L.curve);
    if (i < FADE_IN_SAMPLES) e *= static_cast<double>(i) / FADE_IN_SAMPLES;
    double value = 0.0;
    if (L.tonal) {
      // Equal steps of t multiply the pitch equally: 150 to 60 Hz passes 94.9 Hz at t = 0.5.
      // Because f changes at every sample, the phases below are summed step by step.
      const double f = f0 * std::pow(ratio, t);
      if (L.fm) {
        carrier = wrap_phase(carrier + TAU * f / RATE);
        modulator = wrap_phase(modulator + TAU * f * L.fm_ratio / RATE);
        value = std::sin(carrier + L.fm_index * std::pow(1.0 - t, 1.5) * std::sin(modulator));
      } else {
        for (size_t k = 0; k < partials; ++k) {
          const double fr = f * L.ring[k];
          if (fr >= NYQUIST_GUARD) continue;
          phases[k] = wrap_phase(phases[k] + TAU * fr / RATE);
          // The weight follows the place in `ring`, not the ratio: entry k starts at 1 / (k + 1)
          // and loses k / partials of that by the end, so the fourth of four falls from 0.25
          // towards 0.0625.
          value += std::sin(phases[k]) / static_cast<double>(k + 1) *
                   (1.0 - t * static_cast<double>(k) / static_cast<double>(partials));
        }
      }
      if (L.detune != 0.0) {
        detuned = wrap_phase(detuned + TAU * f * detune_ratio / RATE);
        value = (value + std::sin(detuned)) * 0.6;
      }
    } else {
      const double c = (L.from_hz + (L.to_hz - L.from_hz) * t) * cutoff_factor;
      const double x = rng.range(-1.0, 1.0);
      if (L.mode == FilterMode::HP) {
        hp_y += (x - hp_y) * std::clamp(TAU * c / RATE, 0.0, 1.0);
        value = x - hp_y;
      } else {
        // A cutoff over 6500 Hz is held there, where g = 0.893. The recursion stays bounded only
        // while g * g + 2 * g * damping is under 4. The default q of 0.8 gives 0.80 + 2.23 = 3.03,
        // so raising the cap or lowering q uses up that margin.
        const double g = std::min(2.0 * std::sin(PI * std::min(c, SVF_CUTOFF_CAP) / RATE), 0.95);
        low += g * band;
        const double high = x - low - damping * band;
        band += g * high;
        value = L.mode == FilterMode::BP ? band * (0.6 + 0.5 / damping) : low * 1.4;
      }
      if (L.crackle > 0.0) {
        // The gate holds for about 4 ms at a time. Its draw comes from the generator that makes
        // the noise, so turning crackle on also changes the noise that follows.
        if (i % CRACKLE_PERIOD == 0) gate = rng.unit() < L.crackle ? 0.1 : 1.0;
        value *= gate;
      }
    }
    // Dividing by tanh(drive) keeps 1 at 1 while lifting quieter values: 0.5 at drive 2 becomes
    // 0.762 / 0.964 = 0.79. Shaping before the envelope keeps the distortion even while the layer
    // decays.
    if (L.drive > 0.0) value = std::tanh(value * L.drive) / drive_norm;
    const size_t at = static_cast<size_t>(s0) + static_cast<size_t>(i);
    // Jitter can push a layer up to 4 ms past the length the buffer was sized for; samples beyond
    // the end are dropped.
    if (at < buf.size()) buf[at] += value * e * L.vol;
  }
}

// One side of the stereo tail: the wet signal of the combs and all-passes over `dry`.
std::vector<double> tail_side(const std::vector<double>& dry, size_t out_len, int side,
                              double tail) {
  const int pre = static_cast<int>(PRE_DELAY * RATE);
  struct Line {
    std::vector<double> d;
    size_t pos = 0;
    double m = 0.0;
    double g = 0.0;
  };
  std::vector<Line> combs;
  for (int len : COMBS) {
    Line l;
    const int n = len + CHANNEL_SPREAD * side;
    l.d.assign(static_cast<size_t>(n), 0.0);
    // Makes the loop lose 60 dB in `tail` seconds: a 1116-sample line with a 0.5 s tail gets
    // 10^(-0.152) = 0.705 per pass. The low-pass inside the loop makes high frequencies die
    // sooner.
    l.g = std::pow(10.0, -3.0 * n / (RATE * std::max(tail, 0.1)));
    combs.push_back(std::move(l));
  }
  std::vector<Line> passes;
  for (int len : ALLPASS) {
    Line l;
    l.d.assign(static_cast<size_t>(len + CHANNEL_SPREAD * side), 0.0);
    passes.push_back(std::move(l));
  }
  std::vector<double> wet(out_len, 0.0);
  for (size_t i = 0; i < out_len; ++i) {
    const long src = static_cast<long>(i) - pre;
    const double x = (src >= 0 && src < static_cast<long>(dry.size()))
                         ? 0.02 * dry[static_cast<size_t>(src)]
                         : 0.0;
    double sum = 0.0;
    for (Line& c : combs) {
      const double out = c.d[c.pos];
      c.m = out * (1.0 - DAMPING) + c.m * DAMPING;
      c.d[c.pos] = x + c.m * c.g;
      if (++c.pos == c.d.size()) c.pos = 0;
      sum += out;
    }
    for (Line& a : passes) {
      const double held = a.d[a.pos];
      a.d[a.pos] = sum + 0.5 * held;
      sum = held - sum;
      if (++a.pos == a.d.size()) a.pos = 0;
    }
    wet[i] = sum;
  }
  return wet;
}

// The stereo tail over the normalised mono buffer (peak p), lasting `tail` seconds longer.
Channels _reverb(const std::vector<double>& dry, double p, double tail) {
  const size_t n = dry.size();
  const size_t extra = static_cast<size_t>(tail * RATE);
  const size_t m = n + extra;
  const size_t fade_start = m - static_cast<size_t>(tail * RATE * 0.35);
  Channels out(2);
  for (int side = 0; side < 2; ++side) {
    std::vector<double> wet = tail_side(dry, m, side, tail);
    // Each side's wet peak becomes 0.34 of the dry peak, whatever the tail length. The sum can
    // therefore reach 1.34 * p, and the caller has to limit it again.
    const double scale = WET * p / std::max(peak_of(wet), 0.00001);
    std::vector<double>& ch = out[static_cast<size_t>(side)];
    ch.resize(m);
    for (size_t i = 0; i < m; ++i) {
      double v = wet[i] * scale + (i < n ? dry[i] : 0.0);
      if (i > fade_start) {
        v *= 1.0 - static_cast<double>(i - fade_start) / static_cast<double>(m - fade_start);
      }
      ch[i] = v;
    }
  }
  return out;
}

// "crystal_loop": 2 s of whole cycles, so the loop joins without a seam.
std::vector<double> hum() {
  // Each frequency below, modulators included, must be a multiple of 0.5 Hz to close after 2 s:
  // 196.5 Hz makes 393 cycles. The gains add up to at most 1.15 * 0.55 = 0.63, so no peak step is
  // needed.
  constexpr int N = 2 * RATE;
  std::vector<double> s(N);
  for (int i = 0; i < N; ++i) {
    const double t = static_cast<double>(i) / RATE;
    const double v = 0.5 * std::sin(TAU * 98.0 * t) +
                     0.3 * std::sin(TAU * 196.5 * t) * (0.7 + 0.3 * std::sin(TAU * t)) +
                     0.2 * std::sin(TAU * 293.5 * t + 0.8 * std::sin(TAU * 0.5 * t)) +
                     0.1 * std::sin(TAU * 587.0 * t) * (0.5 + 0.5 * std::sin(TAU * 2.0 * t)) +
                     0.05 * std::sin(TAU * 1174.0 * t) * (0.5 + 0.5 * std::sin(TAU * t + 1.0));
    s[static_cast<size_t>(i)] = 0.55 * v;
  }
  return s;
}

// "wind_night": 6 s of filtered noise whose last second is folded over its first, kept 5 s.
std::vector<double> wind() {
  constexpr int N = 6 * RATE;
  constexpr int KEEP = 5 * RATE;
  Pcg32 rng(7);
  std::vector<double> s(N);
  double low = 0.0, rumble = 0.0, band = 0.0;
  for (int i = 0; i < N; ++i) {
    const double t = static_cast<double>(i) / N;
    const double x = rng.range(-1.0, 1.0);
    const double c = 420.0 + 260.0 * std::sin(TAU * t) + 90.0 * std::sin(TAU * 3.0 * t);
    low += (x - low) * TAU * c / RATE;
    rumble += (x - rumble) * TAU * 70.0 / RATE;
    const double w = 900.0 + 320.0 * std::sin(TAU * 2.0 * t + 1.0);
    const double g = 2.0 * std::sin(PI * w / RATE);
    band += g * (x - 0.08 * band);
    band = std::clamp(band, -1.5, 1.5);
    s[static_cast<size_t>(i)] = low * (0.75 + 0.25 * std::sin(TAU * 2.0 * t)) + 1.6 * rumble +
                                0.04 * band * (0.5 + 0.5 * std::sin(TAU * 3.0 * t));
  }
  for (int i = 0; i < RATE; ++i) {
    const double tail = s[static_cast<size_t>(KEEP + i)];
    // Sample 0 becomes the one that followed the last kept sample, so the noise runs on across the
    // loop point; the weight then slides back to the original over one second. The product is a
    // double before it is divided, so the fraction is not cut to 0.
    s[static_cast<size_t>(i)] = tail + (s[static_cast<size_t>(i)] - tail) * i / RATE;
  }
  s.resize(KEEP);
  const double p = peak_of(s);
  if (p > 0.5) {
    for (double& v : s) v *= 0.5 / p;
  }
  return s;
}

// `by_id` holds positions rather than pointers because `merged` moves its entries as it grows.
struct Index {
  RecipeTable merged;
  std::unordered_map<std::string, size_t> by_id;
};

const Index& index() {
  // Built on the first call, which must not come from a static initialiser that could run before
  // the recipe tables are constructed. Nothing changes it afterwards, so the pointers recipe()
  // hands out stay valid.
  static const Index idx = [] {
    Index out;
    auto put = [&out](const RecipeTable& table, bool replace) {
      for (const auto& [id, rec] : table) {
        auto it = out.by_id.find(id);
        if (it == out.by_id.end()) {
          out.by_id.emplace(id, out.merged.size());
          out.merged.emplace_back(id, rec);
        } else if (replace) {
          out.merged[it->second].second = rec;
        }
      }
    };
    put(RECIPES, true);
    put(HEAVY, false);
    put(FORGE, false);
    put(NEW, true);
    return out;
  }();
  return idx;
}

bool is_loop(std::string_view sound) {
  return std::find(LOOPS.begin(), LOOPS.end(), sound) != LOOPS.end();
}

}  // namespace

const RecipeTable& all_recipes() {
  return index().merged;
}

const Recipe* recipe(std::string_view sound) {
  const Index& idx = index();
  auto it = idx.by_id.find(std::string(sound));
  return it == idx.by_id.end() ? nullptr : &idx.merged[it->second].second;
}

std::vector<std::string> all_names() {
  std::vector<std::string> out;
  for (const auto& entry : all_recipes()) out.push_back(entry.first);
  out.emplace_back("wind_night");
  out.emplace_back("crystal_loop");
  return out;
}

Channels render(std::string_view sound, int variant) {
  // The beds are matched first, so a recipe row under either id would be ignored here, and
  // `variant` has no effect on them.
  if (sound == "wind_night") return Channels{wind()};
  if (sound == "crystal_loop") return Channels{hum()};
  const Recipe* rec = recipe(sound);
  if (!rec) return {};
  return render_recipe(sound, *rec, variant);
}

Channels render_recipe(std::string_view sound, const Recipe& layers, int variant) {
  if (layers.empty()) return {};
  const Recipe* rec = &layers;
  double length = 0.0;
  for (const SoundLayer& l : *rec) length = std::max(length, l.at + l.len);
  std::vector<double> buf(static_cast<size_t>(length * RATE) + 1, 0.0);

  Pcg32 rng(static_cast<uint64_t>(hash::fnv1a32(sound)) + 7919ULL * static_cast<uint64_t>(variant));
  double shade = 0.0;
  if (variant != 0) {
    const double r = rng.unit();
    // Odd variants go up and even ones down, by at least half the range, so 1 and 2 cannot land
    // close together: 1 is pitched 1.25 to 2.5% higher, 2 lower by an amount in the same range.
    shade = (variant % 2 != 0) ? 0.5 + 0.5 * r : -(0.5 + 0.5 * r);
  }
  for (const SoundLayer& l : *rec) {
    // Variant 0 draws as well and multiplies by zero; skipping the draw would change its noise.
    const double j = rng.range(-0.004, 0.004) * (variant == 0 ? 0.0 : 1.0);
    _layer(buf, l, 1.0 + 0.025 * shade, 1.0 + 0.07 * shade, j, rng);
  }

  auto peak_target = PEAKS.find(sound);
  const bool targeted = peak_target != PEAKS.end();
  const double ceiling = targeted ? peak_target->second : DEFAULT_CEILING;
  const double peak = peak_of(buf);
  // A target scales quiet sounds up as well as loud ones down, while other sounds are only brought
  // down to 0.9. Silence is skipped to avoid dividing by zero.
  if (peak > 0.0 && (targeted || peak > ceiling)) {
    for (double& v : buf) v *= ceiling / peak;
  }

  auto tail = TAILS.find(sound);
  if (tail == TAILS.end()) return Channels{std::move(buf)};
  Channels out = _reverb(buf, peak_of(buf), tail->second);
  // The peak target is not applied again after the reverb: residue, set to 0.22, may end as high
  // as 0.22 * 1.34 = 0.295. Both sides share one factor, which keeps their balance.
  const double both = std::max(peak_of(out[0]), peak_of(out[1]));
  if (both > DEFAULT_CEILING) {
    for (auto& ch : out) {
      for (double& v : ch) v *= DEFAULT_CEILING / both;
    }
  }
  return out;
}

std::shared_ptr<audio::AudioStream> make(std::string_view sound, int variant) {
  Channels ch = render(sound, variant);
  if (ch.empty()) return nullptr;
  return _wav(ch, is_loop(sound));
}

std::shared_ptr<audio::AudioStream> _wav(const Channels& channels, bool looped) {
  if (channels.empty() || channels.size() > 2) return nullptr;
  // The first channel sets the frame count: a shorter second one is padded with silence and a
  // longer one is cut.
  const size_t frames = channels[0].size();
  const size_t count = channels.size();
  std::vector<int16_t> pcm(frames * count);
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < count; ++c) {
      const double v = f < channels[c].size() ? channels[c][f] : 0.0;
      pcm[f * count + c] = static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * FULL_SCALE);
    }
  }
  auto s = audio::pcm_stream(std::move(pcm), static_cast<int>(count), RATE, looped);
  return s;
}

}  // namespace zerav::Synth
