// Thirty seconds of play rendered offline through the whole bus graph, with test tracks, beds
// and one-shots written as files into a data root of their own: the music cross-fade between
// zones, the echo of a cave, the ambience ducked under a heavy hit and the music under an alert,
// all measured from the rendered samples (each source is a sine of its own frequency).
// ZERAV_KEEP_RENDER=<file.wav> keeps the render for listening.
#include "audio/ambience.hpp"
#include "audio/music.hpp"
#include "audio/sfx.hpp"
#include "audio/volumes.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include "engine/audio/effects.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

constexpr int RATE = 44100;
constexpr double PAZ_HZ = 440, BRUMA_HZ = 660, REFUGE_HZ = 150, BAMBOO_HZ = 250;
constexpr double CLICK_HZ = 3000, BOOM_HZ = 1200, ROAR_HZ = 900;

std::shared_ptr<audio::AudioStream> sine(double hz, double seconds, double level) {
  std::vector<int16_t> pcm(static_cast<size_t>(seconds * RATE));
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(32767.0 * level *
                                  std::sin(2.0 * std::numbers::pi * hz * double(i) / RATE));
  return audio::pcm_stream(std::move(pcm), 1);
}

class SoundscapeTest : public test::UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    old_root_ = files::resource_root();
    const fs::path root = dir_ / "root";
    fs::create_directories(root / "assets/audio/music");
    fs::create_directories(root / "assets/audio/ambient");
    fs::create_directory_symlink(old_root_ / "data", root / "data");
    ASSERT_EQ(audio::save_ogg(*sine(PAZ_HZ, 20, 0.5), root / "assets/audio/music/paz.ogg"), "");
    ASSERT_EQ(audio::save_ogg(*sine(BRUMA_HZ, 20, 0.5), root / "assets/audio/music/bruma.ogg"), "");
    ASSERT_EQ(audio::save_wav(*sine(REFUGE_HZ, 4, 0.5),
                              root / "assets/audio/ambient/refugio_atardecer.wav"),
              "");
    ASSERT_EQ(audio::save_wav(*sine(BAMBOO_HZ, 4, 0.5), root / "assets/audio/ambient/bambu.wav"),
              "");
    ASSERT_EQ(audio::save_wav(*sine(CLICK_HZ, 0.1, 0.5), root / "assets/audio/click.wav"), "");
    ASSERT_EQ(audio::save_wav(*sine(BOOM_HZ, 0.3, 0.5), root / "assets/audio/boom.wav"), "");
    ASSERT_EQ(audio::save_wav(*sine(ROAR_HZ, 1.5, 0.5), root / "assets/audio/roar.wav"), "");
    files::set_resource_root(root);
    audio::mixer().reset();
    Volumes::reset();
    Sfx::reset();
    Sfx::Hooks h;
    h.random = &centre_;  // no level or pitch jitter
    Sfx::set_hooks(h);
  }
  void TearDown() override {
    Sfx::reset();
    audio::mixer().reset();
    Volumes::reset();
    files::set_resource_root(old_root_);
    UserDirTest::TearDown();
  }

  // The level (amplitude of the sine) of one frequency in the left channel over [from, to) s.
  double level(double hz, double from, double to) const {
    const auto a = static_cast<size_t>(from * RATE), b = static_cast<size_t>(to * RATE);
    const double w = 2.0 * std::numbers::pi * hz / RATE;
    double re = 0.0, im = 0.0;
    for (size_t i = a; i < b; ++i) {
      const double x = out_[2 * i];
      re += x * std::cos(w * double(i));
      im -= x * std::sin(w * double(i));
    }
    return 2.0 * std::hypot(re, im) / double(b - a);
  }
  static double db(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

  fs::path old_root_;
  FixedRandom centre_{0.5};
  std::vector<float> out_;
};

TEST_F(SoundscapeTest, CrossFadeEchoAndDuckingMeasuredFromTheRender) {
  Sfx::start_up(Sfx::Output::NONE);
  SceneTree tree;
  auto& world = tree.root().make_child<Node3D>("Mundo");
  auto& music = world.make_child<MusicDirector>();
  auto& ambience = world.make_child<AmbienceDirector>();
  FixedRandom rolls{0.5};
  ambience.random = &rolls;

  const glm::vec3 refuge(0, 0, 12), bamboo(400, 0, 14), cave(800, 0, 0);
  audio::Mixer& m = audio::mixer();
  const int steps = 3000;  // 10 ms each
  for (int i = 0; i < steps; ++i) {
    const double t = i * 0.01;
    const glm::vec3 at = t < 8.0 ? refuge : t < 22.0 ? bamboo : cave;
    if (i % 5 == 0) music.follow(at, false);  // 20 snapshots a second
    ambience.follow(at, 0.01);
    if (i == 500 || i == 2600) Sfx::ui(&world, "click", 0.0, "SFX", 0.0);
    if (i == 1400) Sfx::at(&world, "boom", {0, 0, 0}, 0.0, "Combat_Heavy", 0.0);
    if (i == 1800) Sfx::alert(&world, "roar", {0, 0, 0});
    const auto block = m.render(441);
    out_.insert(out_.end(), block.begin(), block.end());
    tree.step(0.01);
  }
  if (const char* keep = std::getenv("ZERAV_KEEP_RENDER")) {
    std::vector<int16_t> pcm(out_.size());
    for (size_t i = 0; i < out_.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::clamp(out_[i], -1.0f, 1.0f) * 32767.0f);
    audio::save_wav(*audio::pcm_stream(std::move(pcm), 2), keep);
  }

  // The first track sounds at its level on the "Music" bus: -7 dB under the music level.
  const double music_gain = db(0.5) + Music::VOLUME_DB + Volumes::db_for(Volumes::level("music"));
  EXPECT_NEAR(db(level(PAZ_HZ, 7.0, 7.9)), music_gain, 1.0);
  const double bed_gain = db(0.5) + Ambience::VOLUME_DB + Volumes::ambient_rest_db();
  EXPECT_NEAR(db(level(REFUGE_HZ, 7.0, 7.9)), bed_gain, 1.0);

  // Into the forest at 8 s: the old track is gone within 1.5 s, the new one rises over 2.5 s.
  EXPECT_GT(db(level(PAZ_HZ, 8.6, 8.8)), music_gain - 30.0) << "both sound mid-way";
  EXPECT_GT(db(level(BRUMA_HZ, 8.6, 8.8)), music_gain - 40.0);
  EXPECT_LT(db(level(PAZ_HZ, 9.6, 9.9)), music_gain - 40.0);
  EXPECT_LT(db(level(BRUMA_HZ, 8.0, 8.1)), music_gain - 35.0);
  EXPECT_NEAR(db(level(BRUMA_HZ, 11.0, 13.9)), music_gain, 1.0);
  EXPECT_LT(db(level(REFUGE_HZ, 10.0, 13.9)), bed_gain - 40.0) << "the refuge's bed left too";
  EXPECT_NEAR(db(level(BAMBOO_HZ, 11.0, 13.9)), bed_gain, 1.0);

  // A heavy hit at 14 s ducks the bed by 5 dB at once; it recovers within 0.7 s.
  const double bed_before = db(level(BAMBOO_HZ, 13.5, 14.0));
  EXPECT_NEAR(db(level(BAMBOO_HZ, 14.0, 14.1)) - bed_before, -Sfx::DUCK_DB, 1.5);
  EXPECT_NEAR(db(level(BAMBOO_HZ, 14.8, 15.3)), bed_before, 0.5);

  // An alert at 18 s lowers the music through its side-chain, and the ambience more.
  const double music_before = db(level(BRUMA_HZ, 17.5, 18.0));
  const double music_drop = db(level(BRUMA_HZ, 18.3, 19.3)) - music_before;
  const double bed_drop = db(level(BAMBOO_HZ, 18.3, 19.3)) - db(level(BAMBOO_HZ, 17.5, 18.0));
  EXPECT_LT(music_drop, -3.0);
  EXPECT_LT(bed_drop, music_drop) << "the ambience ducks at twice the ratio";
  EXPECT_NEAR(db(level(BRUMA_HZ, 20.5, 21.9)), music_before, 1.0) << "and both come back";

  // A click outside stops with its sound; in the cave (from 22 s) its echo rings on.
  const double click = db(level(CLICK_HZ, 5.0, 5.1));
  EXPECT_LT(db(level(CLICK_HZ, 5.15, 5.6)), click - 50.0) << "no echo outside";
  EXPECT_NEAR(db(level(CLICK_HZ, 26.0, 26.1)), click, 3.0);
  EXPECT_GT(db(level(CLICK_HZ, 26.15, 26.6)), click - 35.0) << "the cave echoes";
  EXPECT_EQ(ambience.current(), "cisterna");
  EXPECT_EQ(ambience.bed(), nullptr) << "the cave's bed has no file here";
  EXPECT_EQ(music.zone(), "cristal");
  EXPECT_EQ(music.player(), nullptr) << "nor the crystal music";
}

}  // namespace
