/*
 * Processes stereo blocks in place, turning the settings into coefficients at the top of each
 * process() call. What must carry over between blocks, such as envelopes, delay lines and filter
 * memories, lives in members, so one instance serves one stream and needs its blocks in order.
 * Times become per-sample coefficients through time_coefficient, which assumes the fixed mix rate.
 * Reverb is the only effect here that may allocate while processing, when its spread has changed.
 */
#include "engine/audio/effects.hpp"

#include "engine/audio/stream.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav::audio {

namespace {

constexpr float RATE = static_cast<float>(MIX_RATE);

// A one-pole smoothing coefficient for a time constant in seconds.
float time_coefficient(float seconds) {
  // Zero keeps nothing of the old value, so the follower jumps straight to its input; it also
  // avoids a division by zero. A time of 0.25 s gives exp(-1/11025), about 0.99991 per sample.
  if (seconds <= 0.0f) return 0.0f;
  return std::exp(-1.0f / (seconds * RATE));
}

}  // namespace

float db_to_linear(float db) {
  return std::pow(10.0f, db / 20.0f);
}

float linear_to_db(float linear) {
  // The threshold is itself -200 dB, so the result meets the floor without a jump and the
  // logarithm never sees zero.
  return linear > 1e-10f ? 20.0f * std::log10(linear) : -200.0f;
}

// --- Compressor ---------------------------------------------------------------------------------

void Compressor::process(const EffectBlock& b) {
  // The envelope follows every sample; the gain, which costs a log and a power, is worked out
  // every few samples and ramped in between.
  constexpr int STRIDE = 16;
  const float att = time_coefficient(attack_ms / 1000.0f);
  const float rel = time_coefficient(release_ms / 1000.0f);
  // Share of the overshoot that is taken away. With ratio 4 it is 0.75: a level 12 dB over the
  // threshold is lowered by 9 dB and ends 3 dB over. Ratios of 1 or less give no reduction.
  const float slope = ratio > 1.0f ? 1.0f - 1.0f / ratio : 0.0f;
  const float makeup = db_to_linear(gain_db);
  const float wet = std::clamp(mix, 0.0f, 1.0f);
  const float* kl = b.key_left ? b.key_left : b.left;
  const float* kr = b.key_right ? b.key_right : b.right;
  float reduction = reduction_db_;
  // Starts from the reduction the last block ended on, so the gain stays continuous across block
  // borders.
  float gain_from = db_to_linear(reduction) * makeup;
  for (int start = 0; start < b.frames; start += STRIDE) {
    const int end = std::min(start + STRIDE, b.frames);
    for (int i = start; i < end; ++i) {
      const float level = std::max(std::fabs(kl[i]), std::fabs(kr[i]));
      // A rising level uses the attack time, a falling one the release time.
      const float c = level > envelope_ ? att : rel;
      envelope_ = c * envelope_ + (1.0f - c) * level;
    }
    const float over = linear_to_db(envelope_) - threshold_db;
    reduction = over > 0.0f ? -over * slope : 0.0f;
    const float gain_to = db_to_linear(reduction) * makeup;
    // Divides by the real length of the stretch, since the last one may be shorter than STRIDE;
    // the ramp lands on gain_to either way.
    const float step = (gain_to - gain_from) / static_cast<float>(end - start);
    float g = gain_from;
    for (int i = start; i < end; ++i) {
      g += step;
      // Blending the gains equals blending the dry and compressed signals: mix 0.5 with gain 0.5
      // scales the sample by 0.75.
      const float k = wet * g + (1.0f - wet);
      b.left[i] *= k;
      b.right[i] *= k;
    }
    gain_from = gain_to;
  }
  reduction_db_ = reduction;
}

// --- Reverb -------------------------------------------------------------------------------------

namespace {
// Delay lengths in samples at 44100 Hz, mutually far from common factors so the echoes of the
// combs do not line up into a pitch.
constexpr int COMB_LENGTHS[8] = {1103, 1171, 1259, 1327, 1409, 1483, 1549, 1613};
constexpr int ALLPASS_LENGTHS[4] = {547, 433, 337, 229};
constexpr int SPREAD_SAMPLES = 29;
constexpr float MAX_PREDELAY_S = 0.5f;
constexpr float INPUT_GAIN = 0.015f;
}  // namespace

Reverb::Reverb() {
  build();
}

void Reverb::build() {
  const float sp = std::clamp(spread, 0.0f, 1.0f);
  for (int side = 0; side < 2; ++side) {
    // The right side's lines are up to 29 samples longer than the left's, so the same mono input
    // rings differently in each ear.
    const int extra = side == 1 ? static_cast<int>(std::lround(SPREAD_SAMPLES * sp)) : 0;
    Side& s = sides_[side];
    s.combs.assign(8, Comb{});
    for (int i = 0; i < 8; ++i) s.combs[i].line.assign(COMB_LENGTHS[i] + extra, 0.0f);
    s.allpasses.assign(4, AllPass{});
    for (int i = 0; i < 4; ++i) s.allpasses[i].line.assign(ALLPASS_LENGTHS[i] + extra, 0.0f);
    s.hp_state = 0.0f;
  }
  pre_line_.assign(static_cast<size_t>(MAX_PREDELAY_S * RATE) + 1, 0.0f);
  pre_pos_ = 0;
  built_spread_ = sp;
}

void Reverb::reset() {
  build();
}

void Reverb::process(const EffectBlock& b) {
  // The spread sets the line lengths, so a change rebuilds them and drops the tail that was
  // ringing.
  if (std::clamp(spread, 0.0f, 1.0f) != built_spread_) build();
  // Runs from 0.7 to 0.98: staying below 1 is what makes the combs die away.
  const float feedback = 0.7f + 0.28f * std::clamp(room_size, 0.0f, 1.0f);
  const float damp = 0.4f * std::clamp(damping, 0.0f, 1.0f);
  const float pre_fb = std::clamp(predelay_feedback, 0.0f, 0.98f);
  // At least one sample, because a delay of 0 would read the slot about to be overwritten, which
  // holds the oldest sample. The default 150 ms is about 6615 samples.
  const size_t pre_len = std::clamp<size_t>(
      static_cast<size_t>(std::max(predelay_ms, 0.0f) / 1000.0f * RATE), 1, pre_line_.size());
  const float hp = std::clamp(hipass, 0.0f, 1.0f) * 0.5f;
  for (int i = 0; i < b.frames; ++i) {
    const float in = (b.left[i] + b.right[i]) * 0.5f;
    // Pre-delay: the line is read pre_len samples behind the write position.
    const size_t read = (pre_pos_ + pre_line_.size() - pre_len) % pre_line_.size();
    const float delayed = pre_line_[read];
    pre_line_[pre_pos_] = in + delayed * pre_fb;
    pre_pos_ = (pre_pos_ + 1) % pre_line_.size();
    const float x = delayed * INPUT_GAIN;
    float out[2];
    for (int side = 0; side < 2; ++side) {
      Side& s = sides_[side];
      float sum = 0.0f;
      for (Comb& c : s.combs) {
        const float y = c.line[c.pos];
        // A one-pole low-pass inside the feedback loop: each trip round the comb loses more of the
        // highs.
        c.store = y * (1.0f - damp) + c.store * damp;
        c.line[c.pos] = x + c.store * feedback;
        if (++c.pos == c.line.size()) c.pos = 0;
        sum += y;
      }
      for (AllPass& a : s.allpasses) {
        const float held = a.line[a.pos];
        a.line[a.pos] = sum + held * 0.5f;
        sum = held - sum;
        if (++a.pos == a.line.size()) a.pos = 0;
      }
      // hp_state follows the lows, which are then subtracted. With hipass 0 it stays at 0 and the
      // tail passes unchanged.
      s.hp_state += (sum - s.hp_state) * hp;
      out[side] = sum - s.hp_state;
    }
    b.left[i] = b.left[i] * dry + out[0] * wet;
    b.right[i] = b.right[i] * dry + out[1] * wet;
  }
}

// --- Low-pass -----------------------------------------------------------------------------------

void LowPass::process(const EffectBlock& b) {
  // Kept just under half the sample rate, beyond which the filter formulas no longer hold.
  const float fc = std::clamp(cutoff_hz, 10.0f, RATE * 0.49f);
  // Resonance 0.5 becomes a Q of about 0.707, the flattest response without a peak; the floor
  // keeps the division by q below finite.
  const float q = std::max(resonance * 1.41421356f, 0.1f);
  const float w = 2.0f * std::numbers::pi_v<float> * fc / RATE;
  const float alpha = std::sin(w) / (2.0f * q);
  const float cw = std::cos(w);
  const float a0 = 1.0f + alpha;
  const float b0 = (1.0f - cw) * 0.5f / a0;
  const float b1 = (1.0f - cw) / a0;
  const float b2 = b0;
  const float a1 = -2.0f * cw / a0;
  const float a2 = (1.0f - alpha) / a0;
  float* ch[2] = {b.left, b.right};
  for (int c = 0; c < 2; ++c) {
    float z1 = z1_[c];
    float z2 = z2_[c];
    float* s = ch[c];
    // Transposed direct form II.
    for (int i = 0; i < b.frames; ++i) {
      const float x = s[i];
      const float y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      s[i] = y;
    }
    z1_[c] = z1;
    z2_[c] = z2;
  }
}

// Clears the filter memory of both channels, so nothing of the earlier signal leaks into the next
// block.
void LowPass::reset() {
  z1_[0] = z1_[1] = z2_[0] = z2_[1] = 0.0f;
}

// --- Amplify and hard limiter -------------------------------------------------------------------

void Amplify::process(const EffectBlock& b) {
  const float g = db_to_linear(volume_db);
  for (int i = 0; i < b.frames; ++i) {
    b.left[i] *= g;
    b.right[i] *= g;
  }
}

void HardLimiter::process(const EffectBlock& b) {
  const float pre = db_to_linear(pre_gain_db);
  const float ceiling = db_to_linear(ceiling_db);
  const float rel = time_coefficient(release_s);
  for (int i = 0; i < b.frames; ++i) {
    const float l = b.left[i] * pre;
    const float r = b.right[i] * pre;
    // Recovers first, moving the gain a small step towards 1; the peak test below can then still
    // lower it for this very sample.
    gain_ = 1.0f - (1.0f - gain_) * rel;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    // One gain for both channels keeps the stereo image in place. With ceiling 0.9 and a peak of
    // 1.8 the gain drops at once to 0.5.
    if (peak * gain_ > ceiling) gain_ = ceiling / peak;
    // The clamp only catches the last rounding step of the division.
    b.left[i] = std::clamp(l * gain_, -ceiling, ceiling);
    b.right[i] = std::clamp(r * gain_, -ceiling, ceiling);
  }
}

}  // namespace zerav::audio
