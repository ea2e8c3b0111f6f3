// Streams: PCM building, WAV writing and reading with loop points, Ogg Vorbis decoding, bad files.
#include "engine/audio/stream.hpp"

#include "engine/audio/mixer.hpp"
#include "engine/core/files.hpp"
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

// Gives each test a folder named after the process and the test, so runs side by side do not share
// files. Logging is silenced because several tests load broken input on purpose.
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
  // A sample count that is no multiple of the channels is refused, and so is any shape beyond
  // stereo that is tried here, even when the count divides evenly as 3 by 3 does.
  EXPECT_EQ(pcm_stream({1, 2, 3}, 2), nullptr) << "half a frame";
  EXPECT_EQ(pcm_stream({1, 2, 3}, 3), nullptr) << "three channels";
}

TEST_F(StreamTest, WavRoundTripKeepsSamplesChannelsAndLoopPoints) {
  for (int channels : {1, 2}) {
    std::vector<int16_t> pcm;
    // A steep ramp makes neighbours differ, so shifted or swapped samples show. In stereo it
    // passes the 16-bit limit at i = 1541, where 32771 wraps to -32765; the comparison only needs
    // both sides to hold the same values.
    for (int i = 0; i < 1000 * channels; ++i) pcm.push_back(static_cast<int16_t>(i * 31 - 15000));
    auto s = pcm_stream(pcm, channels);
    s->loop = true;
    s->loop_begin = 100;
    s->loop_end = 900;
    const fs::path path = dir_ / ("rt" + std::to_string(channels) + ".wav");
    // The save functions answer with an error text, and an empty one means success.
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
  // Loop points must come from the file alone: a sound saved without them loads as not looping.
  EXPECT_FALSE(load_sound(dir_ / "plain.wav")->loop);
}

TEST_F(StreamTest, OggVorbisDecodes) {
  const fs::path path = dir_ / "tone.ogg";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed open leaves no handle to ask, so the library's general error is read with a null one.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames(44100 * 2);
  for (int i = 0; i < 44100; ++i) {
    frames[2 * i] = frames[2 * i + 1] = 0.5f * std::sin(6.2831853f * 440.0f * i / 44100.0f);
  }
  // The count is in frames, not floats: 44100 frames take all 88200 values. The file is complete
  // only after sf_close, so loading has to wait for it.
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

// Writes one second of a stereo tone as Ogg Vorbis.
void write_ogg(const fs::path& path, int seconds = 1) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A fatal assertion can only stand in a function that returns void, and it leaves just this
  // helper: the calling test goes on.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames(static_cast<size_t>(44100 * 2 * seconds));
  for (size_t i = 0; i < frames.size() / 2; ++i) {
    // The sides differ in pitch and level, so a decoder that swaps or mixes the channels cannot
    // pass the comparisons.
    frames[2 * i] = 0.5f * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / 44100.0f);
    frames[2 * i + 1] = 0.25f * std::sin(6.2831853f * 660.0f * static_cast<float>(i) / 44100.0f);
  }
  sf_writef_float(f, frames.data(), static_cast<sf_count_t>(frames.size() / 2));
  sf_close(f);
}

TEST_F(StreamTest, StreamedSoundsPlayLikeWholeOnes) {
  const fs::path ogg = dir_ / "music.ogg";
  write_ogg(ogg, 2);
  auto whole = load_sound(ogg);
  auto streamed = load_sound(ogg, Load::STREAMED);
  ASSERT_TRUE(whole && streamed);
  EXPECT_TRUE(streamed->streamed());
  EXPECT_TRUE(streamed->pcm.empty()) << "kept encoded";
  EXPECT_EQ(streamed->frames(), whole->frames());
  EXPECT_EQ(streamed->channels, 2);
  // A streamed sound holds no PCM to write, so saving it has to report an error.
  EXPECT_NE(save_wav(*streamed, dir_ / "x.wav"), "");

  auto play_through = [](std::shared_ptr<AudioStream> s, bool loop) {
    Mixer m;
    // This changes the stream that was passed in, not a copy. The looped run therefore loads a
    // stream of its own and leaves the one used later for the decoder alone.
    s->loop = loop;
    VoiceParams p;
    p.stream = s;
    m.play(p);
    return m.render(44100 * 5);  // 5 s: past the end of the 2 s sound
  };
  const auto a = play_through(whole, false);
  const auto b = play_through(streamed, false);
  float worst = 0.0f;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  EXPECT_LT(worst, 1e-3f) << "only the 16-bit rounding of the whole copy differs";
  // The index is the left sample at 3 s, one second after the sound ends.
  EXPECT_FLOAT_EQ(b[2 * 44100 * 3], 0.0f) << "silent after its end";

  // Looped, a streamed voice seeks back to the start and keeps playing.
  const auto c = play_through(load_sound(ogg, Load::STREAMED), true);
  float late = 0.0f;
  // The last second, from 4 s on, falls in the third pass of the 2 s sound, so the voice has gone
  // back to the start twice. The left tone peaks at 0.5, hence the 0.4.
  for (size_t i = 2 * 44100 * 4; i < c.size(); ++i) late = std::max(late, std::fabs(c[i]));
  EXPECT_GT(late, 0.4f);

  // Jumps about land on the right frames (the library's own Vorbis seek does not always).
  auto dec = StreamDecoder::open(streamed);
  ASSERT_TRUE(dec);
  // The order mixes jumps forwards and backwards, and 88199 is the last frame of 2 * 44100. The
  // whole copy holds frame n at indices 2 * n and 2 * n + 1.
  for (int64_t at : {44100, 10000, 70000, 1000, 88199, 3}) {
    EXPECT_NEAR(dec->sample(at, 0), whole->pcm[static_cast<size_t>(2 * at)] / 32768.0f, 1e-3f)
        << at;
    EXPECT_NEAR(dec->sample(at, 1), whole->pcm[static_cast<size_t>(2 * at + 1)] / 32768.0f, 1e-3f);
  }
  EXPECT_EQ(dec->sample(88200, 0), 0.0f) << "past the end";

  // Bytes that are not a sound give no voice.
  auto broken = std::make_shared<AudioStream>();
  // The bytes begin like an Ogg page and the frame count looks plausible, so the failure shows
  // only when a decoder is opened for the voice.
  broken->encoded = std::make_shared<const std::string>("OggS not really");
  broken->encoded_frames = 100;
  Mixer m;
  VoiceParams p;
  p.stream = broken;
  EXPECT_EQ(m.play(p), NO_VOICE);
  EXPECT_EQ(load_sound(dir_ / "nada.ogg", Load::STREAMED), nullptr);
}

TEST_F(StreamTest, AHeaderThatClaimsTooMuchIsNotBelieved) {
  // A damaged Ogg file (found by the fuzzer) whose header claims 2^63 - 1 frames: reading it
  // once tried to reserve that much, and streamed it overflowed every frame sum.
  auto bytes =
      files::read_text(fs::path(ZERAV_SOURCE_ROOT) / "tests/fuzz/seeds/sound/huge_claim.ogg");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(decode_sound(*bytes, Load::WHOLE, "claim"), nullptr);
  EXPECT_EQ(decode_sound(*bytes, Load::STREAMED, "claim"), nullptr);
}

TEST_F(StreamTest, OggWritingRoundTrips) {
  std::vector<int16_t> pcm(44100 * 2);
  for (size_t i = 0; i < pcm.size() / 2; ++i) {
    pcm[2 * i] = static_cast<int16_t>(12000 * std::sin(6.2831853 * 330.0 * i / 44100.0));
    // The right side is the left one negated, so a lost sign or two equal channels would show in
    // the error.
    pcm[2 * i + 1] = static_cast<int16_t>(-pcm[2 * i]);
  }
  auto s = pcm_stream(pcm, 2);
  ASSERT_EQ(save_ogg(*s, dir_ / "out.ogg"), "");
  auto back = load_sound(dir_ / "out.ogg");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->frames(), 44100);
  // Lossy, but close: the tone comes back at its level and sign on each side.
  double err = 0.0;
  // These samples are frames 500 to 999, away from the start of the file. The error is a share of
  // full scale: 0.05 is about 1638 steps, against a tone of 12000.
  for (size_t i = 1000; i < 2000; ++i)
    err = std::max(err, std::fabs(back->pcm[i] - pcm[i]) / 32768.0);
  EXPECT_LT(err, 0.05);
  EXPECT_NE(save_ogg(*s, dir_ / "no" / "dir.ogg"), "");
}

TEST_F(StreamTest, MissingOrBrokenFilesGiveNothing) {
  EXPECT_EQ(load_sound(dir_ / "nada.wav"), nullptr);
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // load.
  std::ofstream(dir_ / "roto.wav") << "RIFF\x10\0\0\0WAVEjunkjunk";
  EXPECT_EQ(load_sound(dir_ / "roto.wav"), nullptr);
  auto s = pcm_stream({1, 2}, 1);
  EXPECT_NE(save_wav(*s, dir_ / "no" / "such" / "dir.wav"), "");
  // A failed save must not create the missing parent folders either.
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

}  // namespace
