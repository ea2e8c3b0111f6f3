// Bus effects of the mixer: compressor (with an optional side-chain key bus), reverb, low-pass,
// amplify and hard limiter. Each works in place on one block of stereo samples at the mix rate;
// parameters are plain fields read at every block, so callers change them at any time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zerav::audio {

enum class EffectKind : uint8_t { COMPRESSOR, REVERB, LOW_PASS, AMPLIFY, HARD_LIMITER };

// One block: left and right samples, and the key signal of a side-chain (null without one).
struct EffectBlock {
  float* left;
  float* right;
  const float* key_left;
  const float* key_right;
  int frames;
};

class AudioEffect {
 public:
  virtual ~AudioEffect() = default;
  virtual EffectKind kind() const = 0;
  virtual void process(const EffectBlock& block) = 0;
  // Forgets the state (tails, envelopes) without touching the parameters.
  virtual void reset() {}
};

// Lowers the level above `threshold_db` by `ratio`; with `sidechain` set, the level is measured
// on that bus instead of the bus the compressor sits on (ducking).
class Compressor final : public AudioEffect {
 public:
  float threshold_db = 0.0f;
  float ratio = 4.0f;
  float gain_db = 0.0f;  // makeup gain
  float attack_ms = 0.02f;
  float release_ms = 250.0f;
  float mix = 1.0f;
  std::string sidechain;  // key bus name; empty: the bus itself

  EffectKind kind() const override { return EffectKind::COMPRESSOR; }
  void process(const EffectBlock& block) override;
  void reset() override { envelope_ = 0.0f; }
  // Current gain reduction in dB (0 or negative), for meters and tests.
  float reduction_db() const { return reduction_db_; }

 private:
  float envelope_ = 0.0f;
  float reduction_db_ = 0.0f;
};

// A stereo room: a pre-delay, eight damped combs and four all-passes per side.
class Reverb final : public AudioEffect {
 public:
  float room_size = 0.8f;  // 0..1, how long the tail rings
  float damping = 0.5f;    // 0..1, how fast highs die in the tail
  float spread = 1.0f;     // 0..1, width between the sides
  float dry = 1.0f;
  float wet = 0.5f;
  float predelay_ms = 150.0f;
  float predelay_feedback = 0.4f;
  float hipass = 0.0f;  // 0..1, thins the tail's lows

  Reverb();
  EffectKind kind() const override { return EffectKind::REVERB; }
  void process(const EffectBlock& block) override;
  void reset() override;

 private:
  struct Comb {
    std::vector<float> line;
    size_t pos = 0;
    float store = 0.0f;
  };
  struct AllPass {
    std::vector<float> line;
    size_t pos = 0;
  };
  struct Side {
    std::vector<Comb> combs;
    std::vector<AllPass> allpasses;
    float hp_state = 0.0f;
  };
  void build();
  Side sides_[2];
  std::vector<float> pre_line_;
  size_t pre_pos_ = 0;
  float built_spread_ = -1.0f;
};

// A 12 dB per octave low-pass (resonance 0.5 is flat at the cutoff).
class LowPass final : public AudioEffect {
 public:
  float cutoff_hz = 2000.0f;
  float resonance = 0.5f;

  EffectKind kind() const override { return EffectKind::LOW_PASS; }
  void process(const EffectBlock& block) override;
  void reset() override;

 private:
  float z1_[2] = {0, 0};
  float z2_[2] = {0, 0};
};

class Amplify final : public AudioEffect {
 public:
  float volume_db = 0.0f;
  EffectKind kind() const override { return EffectKind::AMPLIFY; }
  void process(const EffectBlock& block) override;
};

// Never lets a sample past `ceiling_db`: the gain drops at once where a peak would pass it and
// recovers over `release_s`.
class HardLimiter final : public AudioEffect {
 public:
  float pre_gain_db = 0.0f;
  float ceiling_db = -0.3f;
  float release_s = 0.1f;

  EffectKind kind() const override { return EffectKind::HARD_LIMITER; }
  void process(const EffectBlock& block) override;
  void reset() override { gain_ = 1.0f; }

 private:
  float gain_ = 1.0f;
};

float db_to_linear(float db);
// -200 dB for silence.
float linear_to_db(float linear);

}  // namespace zerav::audio
