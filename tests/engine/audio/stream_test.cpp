// Streams: PCM building, WAV writing and reading with loop points, Ogg Vorbis decoding, bad files.
#include "engine/audio/stream.hpp"

#include "engine/core/log.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace zerav;
using namespace zerav::audio;
namespace fs = std::filesystem;

namespace {

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zerav_stream_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    log::set_quiet(true);
  }
  void TearDown() override {
    log::set_quiet(false);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(StreamTest, PcmStreamsCheckTheirShape) {
  auto s = pcm_stream({1, 2, 3, 4}, 2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frames(), 2);
  EXPECT_NEAR(s->length(), 2.0 / 44100.0, 1e-12);
  EXPECT_EQ(pcm_stream({1, 2, 3}, 2), nullptr) << "half a frame";
  EXPECT_EQ(pcm_stream({1, 2, 3}, 3), nullptr) << "three channels";
}

TEST_F(StreamTest, WavRoundTripKeepsSamplesChannelsAndLoopPoints) {
  for (int channels : {1, 2}) {
    std::vector<int16_t> pcm;
    for (int i = 0; i < 1000 * channels; ++i) pcm.push_back(static_cast<int16_t>(i * 31 - 15000));
    auto s = pcm_stream(pcm, channels);
    s->loop = true;
    s->loop_begin = 100;
    s->loop_end = 900;
    const fs::path path = dir_ / ("rt" + std::to_string(channels) + ".wav");
    EXPECT_EQ(save_wav(*s, path), "");
    auto back = load_sound(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, channels);
    EXPECT_EQ(back->rate, 44100);
    EXPECT_EQ(back->pcm, pcm);
    EXPECT_TRUE(back->loop);
    EXPECT_EQ(back->loop_begin, 100);
    EXPECT_EQ(back->loop_end, 900);
  }
  auto plain = pcm_stream({5, 6, 7}, 1);
  ASSERT_EQ(save_wav(*plain, dir_ / "plain.wav"), "");
  EXPECT_FALSE(load_sound(dir_ / "plain.wav")->loop);
}

TEST_F(StreamTest, OggVorbisDecodes) {
  const fs::path path = dir_ / "tone.ogg";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames(44100 * 2);
  for (int i = 0; i < 44100; ++i) {
    frames[2 * i] = frames[2 * i + 1] = 0.5f * std::sin(6.2831853f * 440.0f * i / 44100.0f);
  }
  sf_writef_float(f, frames.data(), 44100);
  sf_close(f);

  auto s = load_sound(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->channels, 2);
  EXPECT_NEAR(s->length(), 1.0, 0.01);
  EXPECT_FALSE(s->loop) << "Ogg carries no loop; callers set it";
  int16_t top = 0;
  for (int16_t v : s->pcm) top = std::max<int16_t>(top, v);
  EXPECT_NEAR(top / 32767.0, 0.5, 0.03);
}

TEST_F(StreamTest, MissingOrBrokenFilesGiveNothing) {
  EXPECT_EQ(load_sound(dir_ / "nada.wav"), nullptr);
  std::ofstream(dir_ / "roto.wav") << "RIFF\x10\0\0\0WAVEjunkjunk";
  EXPECT_EQ(load_sound(dir_ / "roto.wav"), nullptr);
  auto s = pcm_stream({1, 2}, 1);
  EXPECT_NE(save_wav(*s, dir_ / "no" / "such" / "dir.wav"), "");
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

}  // namespace
