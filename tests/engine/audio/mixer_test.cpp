// The mixer rendering offline: levels, buses, sends, effects, voices, positional sound, players.
#include "engine/audio/mixer.hpp"

#include "engine/audio/players.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace zerav;
using namespace zerav::audio;

namespace {

// A constant level: easy to follow through gains.
std::shared_ptr<AudioStream> constant(float level, int frames, int channels = 1) {
  // Samples are interleaved, so two channels need twice the values. The factor 32768 makes 0.5
  // exactly 16384, which lets tests expect 0.5 back almost to the digit. Keep the level below 1:
  // 1.0 would give 32768, one more than int16_t can hold.
  std::vector<int16_t> pcm(static_cast<size_t>(frames * channels),
                           static_cast<int16_t>(level * 32768.0f));
  return pcm_stream(std::move(pcm), channels);
}

std::shared_ptr<AudioStream> sine(float hz, float level, int frames) {
  // Mono, one sample per frame. The factor here is 32767, so even a level of 1 fits in 16 bits.
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    pcm[static_cast<size_t>(i)] =
        static_cast<int16_t>(level * 32767.0f * std::sin(6.2831853f * hz * i / MIX_RATE));
  }
  return pcm_stream(std::move(pcm), 1);
}

// The bounds count interleaved samples, not frames: frame n of a stereo render starts at index 2 *
// n. The end is clamped to the size, so the default reads to the end, and an empty range gives 0.
float peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0.0f;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

// Tests that build their own graph use m, which is new for each test. The player and tween tests
// work on the shared mixer() instead, whose buses and voices would outlive a test, hence the reset
// on both sides.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override { mixer().reset(); }
  void TearDown() override { mixer().reset(); }
  Mixer m;
};

TEST_F(MixerTest, RendersVoicesThroughBusVolumeMuteAndSend) {
  const int fx = m.add_bus("FX");
  const int sub = m.add_bus("Sub");
  EXPECT_EQ(m.add_bus("FX"), fx) << "a name in use answers the existing bus";
  EXPECT_EQ(m.bus_index("Nada"), -1);

  VoiceParams p;
  // The renders below add up to 2560 frames, so 4000 keep the voice sounding until the last check.
  // A shorter stream would read as silence and look like a routing error.
  p.stream = constant(0.5f, 4000);
  p.bus = "Sub";
  m.play(p);
  std::vector<float> out = m.render(256);
  EXPECT_NEAR(out[100], 0.5f, 1e-4f);
  EXPECT_NEAR(out[101], 0.5f, 1e-4f) << "mono plays on both sides";

  m.set_bus_send(sub, "FX");
  // A gain of -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5, so the 0.5 voice leaves FX at
  // 0.25.
  m.set_bus_volume_db(fx, -6.0206f);
  m.render(512);  // the gain ramps over one block
  out = m.render(256);
  EXPECT_NEAR(out[100], 0.25f, 1e-3f) << "Sub feeds FX, which halves it";

  m.set_bus_mute(fx, true);
  m.render(512);
  EXPECT_EQ(peak(m.render(256)), 0.0f);
  m.set_bus_mute(fx, false);

  // A send to a later bus or to nowhere feeds the master bus.
  m.set_bus_send(fx, "Sub");
  // With its send unresolved, Sub goes straight to the master bus and no longer passes through FX,
  // so the level is 0.5 again and not 0.25.
  m.set_bus_send(sub, "Missing");
  m.render(512);
  EXPECT_NEAR(m.render(256)[100], 0.5f, 1e-3f);
}

TEST_F(MixerTest, UnknownBusPlaysOnMasterAndEffectsToggleByIndex) {
  VoiceParams p;
  p.stream = constant(0.5f, 40000);
  p.bus = "NoExiste";
  m.play(p);
  auto amp = std::make_shared<Amplify>();
  amp->volume_db = -6.0206f;
  EXPECT_EQ(m.add_bus_effect(Mixer::MASTER, amp), 0);
  EXPECT_EQ(m.add_bus_effect(7, amp), -1);
  // Index 10 is the left side of frame 5, inside the very first block: the effect has to work in
  // full from the start, without the ramp that bus volumes have.
  EXPECT_NEAR(m.render(256)[10], 0.25f, 1e-3f);
  m.set_bus_effect_enabled(Mixer::MASTER, 0, false);
  EXPECT_FALSE(m.is_bus_effect_enabled(Mixer::MASTER, 0));
  EXPECT_NEAR(m.render(256)[10], 0.5f, 1e-3f);
  // Switching an effect off leaves it in its slot, so indices of effects on the bus stay valid.
  EXPECT_EQ(m.bus_effect(Mixer::MASTER, 0), amp.get());
  EXPECT_EQ(m.bus_effect(Mixer::MASTER, 1), nullptr);
}

TEST_F(MixerTest, VoicesFinishOnceAndLoopsWrap) {
  // One p is changed between the plays, so the test relies on each voice keeping the settings it
  // was started with: only the second restarts, only the third loops and only the fourth runs at
  // double speed.
  VoiceParams p;
  p.stream = constant(0.5f, 1000);
  const VoiceId once = m.play(p);
  p.restart_on_finish = true;
  const VoiceId again = m.play(p);
  auto looped = constant(0.25f, 1000);
  looped->loop = true;
  looped->loop_begin = 200;
  looped->loop_end = 600;
  p.stream = looped;
  p.restart_on_finish = false;
  const VoiceId pointed = m.play(p);
  p.stream = constant(0.5f, 1000);
  p.pitch_scale = 2.0f;
  const VoiceId fast = m.play(p);

  // Running totals decide what is expected. After 400 frames the fast voice has used 800 of its
  // 1000, after 600 it has run out, and after 1100 the plain voice has ended too.
  m.render(400);
  EXPECT_FALSE(m.take_finished(fast)) << "500 frames at double speed are not over at 400";
  m.render(200);
  EXPECT_TRUE(m.take_finished(fast));
  EXPECT_TRUE(m.is_playing(once));
  m.render(500);
  EXPECT_FALSE(m.is_playing(once));
  EXPECT_TRUE(m.take_finished(once));
  EXPECT_FALSE(m.take_finished(once)) << "told once, then gone";
  EXPECT_TRUE(m.is_playing(again));
  EXPECT_TRUE(m.is_playing(pointed));
  // 1100 frames into a loop of 200..600: 200 + (1100 - 200) % 400 = 300.
  EXPECT_NEAR(m.voice_time(pointed) * MIX_RATE, 300.0, 1.0);
  // The restarted voice has played its 1000 frames once and is 1100 - 1000 = 100 into the second
  // pass.
  EXPECT_NEAR(m.voice_time(again) * MIX_RATE, 100.0, 1.0);
  m.stop(again);
  // The fast and plain voices have ended and this one was stopped, which leaves the loop alone.
  EXPECT_EQ(m.voice_count(), 1);
  EXPECT_EQ(m.play(VoiceParams{}), NO_VOICE) << "no stream, no voice";
}

TEST_F(MixerTest, PositionalVoicesFadeWithDistanceAndPan) {
  struct Case {
    glm::vec3 at;
    const char* what;
    float min_left, max_left, min_right, max_right;
  };
  // The windows bound the output for a 0.5 voice. At 20 units with a reference of 10 the gain is
  // about 10 / 20, so 0.25 is expected on both sides.
  const Case cases[] = {
      {{0, 0, -5}, "ahead within the reference distance: full level", 0.49f, 0.51f, 0.49f, 0.51f},
      {{5, 0, 0}, "to the right: the left ear hears less", 0.25f, 0.35f, 0.49f, 0.51f},
      {{0, 0, -20}, "twice the reference distance: half", 0.2f, 0.26f, 0.2f, 0.26f},
      {{0, 0, -50}, "past the maximum: silent", 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // Without the reset the voice of the previous case would still sound and add to this one.
    m.reset();
    VoiceParams p;
    p.stream = constant(0.5f, 20000);
    p.positional = true;
    p.spatial.position = c.at;
    p.spatial.reference_distance = 10.0f;
    p.spatial.max_distance = 45.0f;
    p.spatial.lowpass_db = 0.0f;
    m.play(p);
    // Indices 200 and 201 are the left and right samples of frame 100.
    const std::vector<float> out = m.render(512);
    EXPECT_GE(out[200], c.min_left) << c.what;
    EXPECT_LE(out[200], c.max_left) << c.what;
    EXPECT_GE(out[201], c.min_right) << c.what;
    EXPECT_LE(out[201], c.max_right) << c.what;
  }
}

TEST_F(MixerTest, ListenerFollowsTheCamera) {
  VoiceParams p;
  p.stream = constant(0.5f, 20000);
  p.positional = true;
  p.spatial.position = {100, 0, 0};
  p.spatial.max_distance = 45.0f;
  m.play(p);
  EXPECT_EQ(peak(m.render(512)), 0.0f);
  // The listener starts out 100 units from the voice, past its 45 unit limit. This matrix moves it
  // to 5 units away, with the voice straight ahead along -Z.
  glm::mat4 cam(1.0f);
  cam[3] = glm::vec4(100, 0, 5, 1);
  m.set_listener(cam);
  m.render(512);  // the gain ramps over one block
  EXPECT_NEAR(m.render(512)[300], 0.5f, 0.01f);
}

TEST_F(MixerTest, DistanceLowPassDullsFarSounds) {
  // High tone near and far, same level after distance: the far one loses its highs.
  auto level_at = [&](float distance, float lowpass_db) {
    m.reset();
    VoiceParams p;
    p.stream = sine(12000.0f, 0.5f, 20000);
    p.positional = true;
    p.spatial.position = {0, 0, -distance};
    p.spatial.reference_distance = 8.0f;
    p.spatial.max_distance = 45.0f;
    p.spatial.lowpass_cutoff_hz = 6500.0f;
    p.spatial.lowpass_db = lowpass_db;
    m.play(p);
    // Starting at index 2048 skips the first 1024 frames, so the filter's settling does not count
    // towards the peak.
    return peak(m.render(4096), 2048);
  };
  const float filtered = level_at(30.0f, -14.0f);
  const float plain = level_at(30.0f, 0.0f);
  // Both levels are taken at 30 units, so distance fading cancels out and the ratio shows the
  // filter alone. The 12 kHz tone lies well above the 6.5 kHz cutoff.
  EXPECT_LT(filtered, plain * 0.6f);
  EXPECT_NEAR(level_at(4.0f, -14.0f), level_at(4.0f, 0.0f), 1e-3f) << "near: untouched";
}

TEST_F(MixerTest, LimiterHoldsItsCeilingAndCompressorDucksByKey) {
  const int loud = m.add_bus("Loud");
  const int key = m.add_bus("Key");
  // 12 dB is a factor of about 3.98, which lifts the 0.9 tone to roughly 3.6, far over the ceiling
  // of about 0.89. The lower bound further down makes sure the limiter does not simply turn
  // everything down.
  m.set_bus_volume_db(loud, 12.0f);
  auto limiter = std::make_shared<HardLimiter>();
  limiter->ceiling_db = -1.0f;
  m.add_bus_effect(Mixer::MASTER, limiter);
  VoiceParams p;
  p.stream = sine(220.0f, 0.9f, 44100);
  p.bus = "Loud";
  m.play(p);
  const std::vector<float> out = m.render(44100);
  EXPECT_LE(peak(out), db_to_linear(-1.0f) + 1e-6f);
  EXPECT_GT(peak(out), db_to_linear(-1.5f));

  // A key bus that plays pushes the ducked bus down; a silent key leaves it alone.
  m.reset();
  const int music = m.add_bus("Music");
  m.add_bus("Key");
  (void)loud;
  (void)key;
  auto duck = std::make_shared<Compressor>();
  // The key tone peaks near -6 dB, 24 dB over the threshold. At a ratio of 4 only 6 dB of that
  // remain, a cut of about 18 dB, so the 10 dB asked for below leaves room for how the level is
  // measured.
  duck->threshold_db = -30.0f;
  duck->ratio = 4.0f;
  duck->attack_ms = 2.0f;
  duck->release_ms = 350.0f;
  duck->sidechain = "Key";
  m.add_bus_effect(music, duck);
  p.stream = sine(220.0f, 0.5f, 44100 * 2);
  p.bus = "Music";
  m.play(p);
  m.render(4410);
  const float before = m.bus_peak_db(music);
  VoiceParams k;
  k.stream = sine(440.0f, 0.5f, 44100);
  k.bus = "Key";
  m.play(k);
  m.render(4410);  // past the attack
  m.render(4410);
  const float during = m.bus_peak_db(music);
  EXPECT_LT(during, before - 10.0f);
  EXPECT_LT(duck->reduction_db(), -10.0f);
}

TEST_F(MixerTest, ReverbLeavesATailAndLowPassCutsHighs) {
  const int room = m.add_bus("Room");
  auto rev = std::make_shared<Reverb>();
  rev->predelay_ms = 10.0f;
  m.add_bus_effect(room, rev);
  VoiceParams p;
  p.stream = constant(0.5f, 2000);
  p.bus = "Room";
  m.play(p);
  const std::vector<float> out = m.render(44100);
  // The sound ends at frame 2000, so whatever is heard between frames 6000 and 20000 comes from
  // the reverb.
  EXPECT_GT(peak(out, 2 * 6000, 2 * 20000), 0.001f) << "the room rings after the sound ends";

  m.reset();
  const int dull = m.add_bus("Dull");
  auto lp = std::make_shared<LowPass>();
  lp->cutoff_hz = 500.0f;
  m.add_bus_effect(dull, lp);
  p.stream = sine(8000.0f, 0.5f, 20000);
  p.bus = "Dull";
  m.play(p);
  EXPECT_LT(peak(m.render(8192), 4096), 0.02f);
}

TEST_F(MixerTest, PlayersStopWhenFreedAndTellWhenFinished) {
  Mixer& g = mixer();
  SceneTree tree;
  auto& owner = tree.root().make_child<Node>("Owner");
  auto& player = owner.make_child<AudioPlayer>();
  // 441 frames last 10 ms, so the 1024 rendered below run past the end.
  player.settings.stream = constant(0.5f, 441);
  int finished = 0;
  player.finished.connect([&] { ++finished; });
  player.play();
  EXPECT_TRUE(player.is_playing());
  g.render(1024);
  tree.step(0.016);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(player.is_playing());

  auto& p3 = owner.make_child<AudioPlayer3D>();
  p3.settings.stream = constant(0.5f, 44100);
  // A restarting voice never ends by itself, so the count can only drop to 0 through the freeing
  // of its owner.
  p3.settings.restart_on_finish = true;
  p3.play();
  EXPECT_EQ(g.voice_count(), 1);
  owner.queue_free();
  tree.step(0.016);
  EXPECT_EQ(g.voice_count(), 0) << "the voice goes with its owner";
}

TEST_F(MixerTest, VolumeTweensReachTheirTargets) {
  Mixer& g = mixer();
  const int bus = g.add_bus("Music");
  SceneTree tree;
  auto& owner = tree.root().make_child<Node>("Owner");
  tween_bus_volume(owner, "Music", -20.0f, 0.0f, 0.5, Ease::QUART_OUT);
  tree.step(0.1);
  EXPECT_GT(g.bus_volume_db(bus), -20.0f);
  EXPECT_LT(g.bus_volume_db(bus), 0.0f);
  // Together with the first step this makes 1.1 s for a 0.5 s tween. Running past the end must
  // land on the target itself, not near it.
  for (int i = 0; i < 10; ++i) tree.step(0.1);
  EXPECT_FLOAT_EQ(g.bus_volume_db(bus), 0.0f);

  auto& player = owner.make_child<AudioPlayer>();
  player.settings.stream = constant(0.5f, 44100 * 4);
  player.play();
  tween_volume(player, -12.0f, 0.3);
  for (int i = 0; i < 5; ++i) tree.step(0.1);
  EXPECT_FLOAT_EQ(player.volume_db(), -12.0f);
}

}  // namespace
