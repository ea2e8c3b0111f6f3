// The sound player with an injected clock, file probe and loader: variants, the same-sound rule,
// voice caps, the ambient duck, the bus graph, loops, start-up, and an offline mix through the
// whole graph.
#include "audio/sfx.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include "audio/synth.hpp"
#include "audio/volumes.hpp"
#include "engine/audio/effects.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

// A stream of `seconds` of noise or of a square wave (`hz` > 0), told apart by a marker sample.
Sfx::StreamPtr make_stream(double seconds, float level, float hz = 0.0f, int16_t marker = 0) {
  // The marker also seeds the noise, so streams with different markers differ in all their samples
  // and not just in the first. A `level` up to 1 stays within 16 bits, as the factor is 32000.
  const int frames = static_cast<int>(seconds * 44100);
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  Pcg32 rng(static_cast<uint64_t>(marker) + 1);
  for (int i = 0; i < frames; ++i) {
    const double v =
        hz > 0.0f ? (std::fmod(i * hz / 44100.0, 1.0) < 0.5 ? 1.0 : -1.0) : rng.range(-1.0, 1.0);
    pcm[static_cast<size_t>(i)] = static_cast<int16_t>(v * level * 32000.0);
  }
  // A length that rounds down to no frames has no first sample to mark.
  if (!pcm.empty()) pcm[0] = marker;
  return audio::pcm_stream(std::move(pcm), 1);
}

class SfxTest : public test::UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    audio::mixer().reset();
    Volumes::reset();
    Sfx::reset();
    Sfx::Hooks h;
    // Time moves only when `step` or a test changes `now_`, so gaps between sounds are exact.
    h.clock = [this] { return now_; };
    h.exists = [this](const std::string& rel) { return files_.count(rel) > 0; };
    // The marker is the number of loads so far, which gives each loaded file its own content.
    // `length_` is read at load time, so a test can change it between two sounds.
    h.load = [this](const std::string& rel) -> Sfx::StreamPtr {
      loaded_.push_back(rel);
      return make_stream(length_, 0.3f, 0.0f, static_cast<int16_t>(loaded_.size()));
    };
    h.random = &rng_;
    Sfx::set_hooks(h);
    world_ = &tree_.root().make_child<Node3D>("World");
  }
  void TearDown() override {
    Sfx::reset();
    audio::mixer().reset();
    Volumes::reset();
    UserDirTest::TearDown();
  }
  // Each id gets one file without suffix.
  void give_files(std::initializer_list<std::string> ids) {
    for (const auto& id : ids) files_.insert("assets/audio/" + id + ".ogg");
  }
  // Moves the clock and the tree but does not render. Voices therefore do not run out by
  // themselves, and a test that needs one to end must call the mixer.
  void step(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += 0.01) {
      now_ += 0.01;
      tree_.step(0.01);
    }
  }

  double now_ = 100.0;
  double length_ = 1.0;
  std::set<std::string> files_;
  std::vector<std::string> loaded_;
  Pcg32 rng_{42};
  SceneTree tree_;
  Node3D* world_ = nullptr;
};

TEST_F(SfxTest, VariantProbeTakesEachSuffixOnceOggFirst) {
  // `clang_2` exists in both formats and counts once, as Ogg. `clang_1` is found as WAV, and
  // `clang_9` lies beyond the suffixes that are tried. That leaves four variants.
  files_ = {"assets/audio/clang.ogg",   "assets/audio/clang_1.wav", "assets/audio/clang_3.ogg",
            "assets/audio/clang_2.ogg", "assets/audio/clang_2.wav", "assets/audio/clang_9.ogg"};
  EXPECT_EQ(Sfx::variant_count("clang"), 4);
  EXPECT_EQ(loaded_,
            (std::vector<std::string>{"assets/audio/clang.ogg", "assets/audio/clang_1.wav",
                                      "assets/audio/clang_2.ogg", "assets/audio/clang_3.ogg"}));
  Sfx::stream("clang");
  EXPECT_EQ(loaded_.size(), 4u) << "looked up once, then cached";
}

TEST_F(SfxTest, PicksNeverRepeatAVariantTwiceInARow) {
  // With exactly two variants the no-repeat rule forces them to alternate. With one variant the
  // same index has to come back each time.
  files_ = {"assets/audio/two.ogg", "assets/audio/two_4.wav", "assets/audio/one.wav"};
  int last = -1;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(Sfx::stream("two"));
    const int pick = Sfx::last_pick("two");
    if (last >= 0) {
      EXPECT_NE(pick, last);
    }
    last = pick;
  }
  for (int i = 0; i < 3; ++i) {
    Sfx::stream("one");
    EXPECT_EQ(Sfx::last_pick("one"), 0);
  }
  // A refused request (no world) still draws and records a pick.
  const int before = Sfx::last_pick("two");
  Sfx::at(nullptr, "two", {0, 0, 0});
  // With two variants a new draw must give the other one, so a changed index proves that the draw
  // happened although nothing was played.
  EXPECT_NE(Sfx::last_pick("two"), before);
  EXPECT_EQ(Sfx::voice_count(), 0);
}

TEST_F(SfxTest, SilentIdsAndSynthFallback) {
  EXPECT_EQ(Sfx::stream("chest_open"), nullptr) << "no file and no recipe";
  EXPECT_EQ(Sfx::variant_count("chest_open"), 0);
  const auto hit = Sfx::stream("hit");
  ASSERT_TRUE(hit) << "no file: the synthesizer's variant 0";
  // The result is compared sample for sample with the synthesizer's own output, not merely checked
  // for being there.
  EXPECT_EQ(hit->pcm, Synth::make("hit")->pcm);
  EXPECT_EQ(Sfx::ui(world_, "chest_open"), nullptr);
  Sfx::at(world_, "chest_open", {0, 0, 0});
  EXPECT_EQ(Sfx::voice_count(), 0);
}

TEST_F(SfxTest, SameSoundRule) {
  give_files({"clash", "gap"});
  // The starts are 0.05 s apart, wide enough for the minimum gap, so only the limit of four equal
  // sounds can refuse the fifth. Nothing is rendered, so the earlier four are still playing.
  for (int i = 0; i < 5; ++i) {
    Sfx::at(world_, "clash", {0, 0, 0});
    now_ += 0.05;
  }
  EXPECT_EQ(Sfx::playing("clash"), 4) << "the fifth while four play is refused";
  Sfx::at(world_, "gap", {0, 0, 0});
  now_ += 0.02;
  Sfx::at(world_, "gap", {0, 0, 0});
  EXPECT_EQ(Sfx::playing("gap"), 1) << "0.02 s after the first";
  // The gap counts from the last sound that started, not from the refused request: 0.02 + 0.015 =
  // 0.035 s passes, while 0.015 s would not.
  now_ += 0.015;
  Sfx::at(world_, "gap", {0, 0, 0});
  EXPECT_EQ(Sfx::playing("gap"), 2) << "0.035 s after it passes";
  EXPECT_TRUE(Sfx::may_start("new_id", now_));
}

TEST_F(SfxTest, VoiceCapsByBus) {
  // Every request uses a new id, so the same-sound rule never steps in and only the caps by bus
  // can refuse one.
  for (int i = 0; i < 40; ++i) give_files({"v" + std::to_string(i)});
  int next = 0;
  auto id = [&] { return "v" + std::to_string(next++); };
  for (int i = 0; i < 16; ++i) Sfx::at(world_, id(), {0, 0, 0});
  EXPECT_EQ(Sfx::voice_count(), 16);
  Sfx::at(world_, id(), {0, 0, 0});
  EXPECT_EQ(Sfx::voice_count(), 16) << "an SFX request past 16 is refused";
  // Six heavy sounds and two alerts go past the 16 that stop ordinary effects and fill the count
  // to exactly 24.
  for (int i = 0; i < 6; ++i) Sfx::at(world_, id(), {0, 0, 0}, 0.0, "Combat_Heavy");
  Sfx::alert(world_, id(), {0, 0, 0});
  Sfx::alert(world_, id(), {0, 0, 0});
  EXPECT_EQ(Sfx::voice_count(), 24);
  Sfx::alert(world_, id(), {0, 0, 0});
  EXPECT_EQ(Sfx::voice_count(), 24) << "heavy and alert sounds stop at 24";
  // Interface sounds add to the count although no cap stops them: 24 + 6 = 30.
  for (int i = 0; i < 6; ++i) ASSERT_NE(Sfx::ui(world_, id()), nullptr);
  EXPECT_EQ(Sfx::voice_count(), 30);
  EXPECT_NE(Sfx::ui(world_, id()), nullptr) << "ui sounds ignore the caps";
  EXPECT_EQ(Sfx::voice_count(), 31);
}

TEST_F(SfxTest, FinishedOrFreedPlayersGiveTheirVoiceBack) {
  give_files({"short", "long"});
  // Set before the request because the loader reads it then: the first sound lasts 0.05 s and the
  // second 10 s.
  length_ = 0.05;
  Sfx::at(world_, "short", {0, 0, 0});
  length_ = 10.0;
  // A parent of its own, so that freeing it also takes away the player below it while the sound is
  // still going.
  auto& holder = world_->make_child<Node3D>("Holder");
  Sfx::at(&holder, "long", {0, 0, 0});
  EXPECT_EQ(Sfx::voice_count(), 2);
  audio::mixer().render(4410);  // 0.1 s: the short one ends
  // Rendering ends the voice in the mixer; the tree step after it lets the player notice and give
  // the voice back.
  step(0.02);
  EXPECT_EQ(Sfx::voice_count(), 1);
  EXPECT_EQ(Sfx::playing("short"), 0);
  // The removal is put off until the tree runs, so the count can drop only after the next step.
  holder.queue_free();
  step(0.02);
  EXPECT_EQ(Sfx::voice_count(), 0);
  EXPECT_EQ(Sfx::playing("long"), 0);
}

TEST_F(SfxTest, HeavySoundsDuckTheAmbienceAndItRecovers) {
  give_files({"boom_a", "boom_b"});
  // The graph must exist before its buses can be looked up by name.
  Sfx::ensure_buses();
  audio::Mixer& m = audio::mixer();
  const int ambient = m.bus_index("Ambient");
  const double rest = Volumes::ambient_rest_db();
  EXPECT_NEAR(m.bus_volume_db(ambient), rest, 1e-4);
  Sfx::at(world_, "boom_a", {0, 0, 0}, 0.0, "Combat_Heavy");
  EXPECT_NEAR(m.bus_volume_db(ambient), rest - 5.0, 1e-4);
  // Part of the way back up. The second heavy sound must then set the level to 5 dB below rest
  // again, not 5 dB below where it stands.
  step(0.3);
  EXPECT_GT(m.bus_volume_db(ambient), rest - 5.0);
  Sfx::at(world_, "boom_b", {0, 0, 0}, 0.0, "Combat_Heavy");
  EXPECT_NEAR(m.bus_volume_db(ambient), rest - 5.0, 1e-4) << "a new duck starts from the bottom";
  // 0.8 s after the first duck but only 0.5 s after the second, and the level is still low, so the
  // second one restarted the recovery. After 0.75 s it is complete.
  step(0.5);
  EXPECT_LT(m.bus_volume_db(ambient), rest - 1e-3);
  step(0.25);
  EXPECT_NEAR(m.bus_volume_db(ambient), rest, 1e-4);
  Sfx::at(world_, "boom_a", {0, 0, 0}, 0.0, "SFX");
  EXPECT_NEAR(m.bus_volume_db(ambient), rest, 1e-4) << "other buses do not duck";
}

TEST_F(SfxTest, BusGraphIsBuiltOnceWithItsEffects) {
  audio::Mixer& m = audio::mixer();
  // Asked for before the graph exists, the echo has no effect to switch, so the index stays -1 and
  // the master remains the only bus.
  Sfx::set_echo(true);
  EXPECT_EQ(Sfx::echo_index(), -1);
  EXPECT_EQ(m.bus_count(), 1) << "set_echo does not build the graph";
  Sfx::ensure_buses();
  // The second call must add nothing: buses or effects built twice would change the counts below.
  Sfx::ensure_buses();
  ASSERT_EQ(m.bus_count(), 7);
  const std::vector<std::string> names = {"Master", "SFX", "Combat_Heavy", "Ambient", "Music",
                                          "Alert",  "UI"};
  // Same order as `names`. The side-chain checks and the echo depend on these positions, so an
  // effect inserted into a bus also moves the indices used further down.
  const std::vector<int> effects = {1, 3, 3, 2, 1, 0, 1};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(m.bus_name(i), names[static_cast<size_t>(i)]);
    EXPECT_EQ(m.bus_effect_count(i), effects[static_cast<size_t>(i)]) << names[i];
    if (i > 0) {
      EXPECT_EQ(m.bus_send(i), "Master");
    }
  }
  const int sfx = m.bus_index("SFX");
  EXPECT_EQ(Sfx::echo_index(), 2);
  EXPECT_FALSE(m.is_bus_effect_enabled(sfx, 2)) << "the echo starts off";
  Sfx::set_echo(true);
  EXPECT_TRUE(m.is_bus_effect_enabled(sfx, 2));
  Sfx::set_echo(false);
  EXPECT_FALSE(m.is_bus_effect_enabled(sfx, 2));
  // The side-chains listen to "Alert"; music ducks at half the ratio.
  auto key_of = [&](const char* bus, int index) {
    // The cast is unchecked, so the index must be that of a compressor on the bus: 1 on "SFX" and
    // "Ambient", 2 on "Combat_Heavy" and 0 on "Music".
    return static_cast<const audio::Compressor*>(m.bus_effect(m.bus_index(bus), index));
  };
  EXPECT_EQ(key_of("SFX", 1)->sidechain, "Alert");
  EXPECT_EQ(key_of("Combat_Heavy", 2)->sidechain, "Alert");
  EXPECT_EQ(key_of("Ambient", 1)->sidechain, "Alert");
  EXPECT_EQ(key_of("Music", 0)->sidechain, "Alert");
  EXPECT_FLOAT_EQ(key_of("Music", 0)->ratio, 2.0f);
  EXPECT_FLOAT_EQ(key_of("SFX", 1)->ratio, 4.0f);
  const auto* limiter = m.bus_effect(audio::Mixer::MASTER, 0);
  // Checked before the cast in the next line, which would be wrong for any other kind of effect.
  ASSERT_EQ(limiter->kind(), audio::EffectKind::HARD_LIMITER);
  EXPECT_FLOAT_EQ(static_cast<const audio::HardLimiter*>(limiter)->ceiling_db, -1.0f);
}

TEST_F(SfxTest, LoopsPickTheirBusAndWaitToBeStarted) {
  auto* wind = Sfx::loop(world_, "wind_night");
  auto* hum = Sfx::loop(world_, "crystal_loop", -6.0);
  // An id without a file or a recipe still gets a player, only without a stream. Null comes back
  // just for a missing world.
  auto* none = Sfx::loop(world_, "nothing_at_all");
  ASSERT_TRUE(wind && hum && none);
  EXPECT_EQ(wind->settings.bus, "Ambient");
  EXPECT_EQ(hum->settings.bus, "SFX");
  EXPECT_FLOAT_EQ(hum->volume_db(), -6.0f) << "no jitter on loops";
  EXPECT_TRUE(hum->settings.restart_on_finish);
  EXPECT_FLOAT_EQ(hum->max_distance, 35.0f);
  // The caller has to start the loop; creating it makes no sound yet.
  EXPECT_FALSE(hum->is_playing());
  EXPECT_EQ(none->settings.stream, nullptr) << "a silent loop plays nothing";
  EXPECT_EQ(Sfx::voice_count(), 0) << "loops are not voices";
  EXPECT_EQ(Sfx::loop(nullptr, "wind_night"), nullptr);
}

TEST_F(SfxTest, StartUpAppliesTheSavedLevelsBeforeAnyScreenSavesThem) {
  // Written after the volumes were reset in SetUp and read only by `start_up`, so the next line
  // still sees the default level.
  std::ofstream(Volumes::SETTINGS()) << "[volume]\nmusic=30\nambient=0\nsfx=90\n";
  EXPECT_EQ(Volumes::level("music"), 80) << "before start-up only the defaults are known";
  Sfx::start_up(Sfx::Output::NONE);
  EXPECT_EQ(Volumes::level("music"), 30);
  EXPECT_EQ(Volumes::level("ambient"), 0);
  audio::Mixer& m = audio::mixer();
  EXPECT_NEAR(m.bus_volume_db(m.bus_index("Music")), Volumes::db_for(30), 1e-4);
  // Level 0 is done by muting the bus.
  EXPECT_TRUE(m.is_bus_mute(m.bus_index("Ambient")));
  // A sound screen that changes one slider keeps the player's other levels.
  Volumes::set_level("sfx", 50);
  // Read back from the file. Had start-up not loaded the levels first, saving the one slider would
  // have written the default 80 for music over the player's 30.
  const Volumes::Levels saved = Volumes::load_levels();
  EXPECT_EQ(saved.at("music"), 30);
  EXPECT_EQ(saved.at("ambient"), 0);
  EXPECT_EQ(saved.at("sfx"), 50);
}

TEST_F(SfxTest, OfflineMixAlertDucksEffectsAndTheLimiterHoldsTheCeiling) {
  FixedRandom centre({0.5});  // no level or pitch jitter
  // Replaces all the fixture's hooks, because this test needs sounds of known length and loudness
  // and not the same noise for every id.
  Sfx::Hooks h;
  h.clock = [this] { return now_; };
  h.exists = [](const std::string& rel) {
    return rel == "assets/audio/bed.wav" || rel == "assets/audio/roar.wav" ||
           rel == "assets/audio/slam.wav";
  };
  // The bed is 3 s of steady noise to measure, the alert a 0.8 s square wave and the heavy hit a
  // loud one of 0.5 s.
  h.load = [](const std::string& rel) -> Sfx::StreamPtr {
    if (rel == "assets/audio/bed.wav") return make_stream(3.0, 0.5f);
    if (rel == "assets/audio/roar.wav") return make_stream(0.8, 0.8f, 180.0f);
    return make_stream(0.5, 0.9f, 90.0f);
  };
  h.random = &centre;
  Sfx::set_hooks(h);
  Sfx::start_up(Sfx::Output::NONE);
  audio::Mixer& m = audio::mixer();
  const int sfx = m.bus_index("SFX");
  const float ceiling = audio::db_to_linear(-1.0f);

  float out_peak = 0.0f;
  // Renders in blocks of 10 ms and returns the highest level seen on the effects bus, while
  // `out_peak` gathers the master's peak over the whole test. The clock and the tree catch up only
  // after the blocks, so fades in the tree do not advance within a run.
  auto run = [&](double seconds) {
    float bus = -200.0f;
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
      const auto block = m.render(441);
      for (float v : block) out_peak = std::max(out_peak, std::fabs(v));
      bus = std::max(bus, m.bus_peak_db(sfx));
    }
    step(seconds);
    return bus;
  };
  ASSERT_NE(Sfx::ui(world_, "bed", 0.0, "SFX", 0.0), nullptr);
  // This first stretch is not measured, so the level taken next is that of a bed already under
  // way.
  run(0.3);
  const float alone = run(0.2);
  Sfx::alert(world_, "roar", {0, 0, 0});
  // Leaves the compressor time to take hold. The 0.5 s measured next ends 0.6 s into the 0.8 s
  // alert, so the alert sounds throughout.
  run(0.1);
  const float ducked = run(0.5);
  EXPECT_LT(ducked, alone - 6.0f) << "the effects bus goes down while the alert plays";
  // Covers the rest of the alert and the compressor's release. The measurement after it ends 2.5 s
  // into the 3 s bed, so a low level could not come from the bed running out.
  run(1.2);
  const float after = run(0.2);
  EXPECT_GT(after, alone - 1.5f) << "and comes back once it is over";

  // Heavy hits pushed far over full scale: the master never passes -1 dB.
  for (int i = 0; i < 4; ++i) {
    // Four is the most that one id may have playing at once, and the 0.05 s between them satisfies
    // the minimum gap. 18 dB is almost eight times the amplitude, so the sum lies far above full
    // scale.
    Sfx::at(world_, "slam", {0, 0, 0}, 18.0, "Combat_Heavy", 0.0);
    now_ += 0.05;
  }
  run(0.6);
  // `out_peak` also covers the bed and the alert from before. The lower bound after it shows that
  // the mix really came close to the ceiling; a quiet mix would pass this line without testing the
  // limiter.
  EXPECT_LE(out_peak, ceiling + 1e-6f);
  EXPECT_GT(out_peak, audio::db_to_linear(-2.0f)) << "the limiter worked, the mix was loud";
}

}  // namespace
