// Sound streams: 16-bit PCM held in memory (mono or stereo, any rate) with a loop flag and
// forward loop points, read from and written to WAV and Ogg Vorbis files through libsndfile.
// Long sounds (music) can stay encoded in memory instead; each voice then decodes its own way
// through them as it plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::audio {

constexpr int MIX_RATE = 44100;

struct AudioStream {
  std::vector<int16_t> pcm;  // interleaved frames
  // A streamed sound: the file's bytes, decoded as it plays (pcm stays empty).
  std::shared_ptr<const std::string> encoded;
  int64_t encoded_frames = 0;
  int channels = 1;  // 1 or 2
  int rate = MIX_RATE;
  // Looping runs forward from loop_begin to loop_end (a frame index; -1 is the end).
  bool loop = false;
  int64_t loop_begin = 0;
  int64_t loop_end = -1;

  bool streamed() const { return encoded != nullptr; }
  int64_t frames() const {
    if (streamed()) return encoded_frames;
    return channels > 0 ? static_cast<int64_t>(pcm.size()) / channels : 0;
  }
  // Seconds.
  double length() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
  // The frame where a loop wraps back: loop_end when it lies inside the stream, else the end.
  int64_t loop_end_frame() const;
};

// A stream of 16-bit samples at `rate` (interleaved when stereo). Null for a channel count other
// than 1 or 2 or a sample count that is not whole frames.
std::shared_ptr<AudioStream> pcm_stream(std::vector<int16_t> samples, int channels,
                                        int rate = MIX_RATE, bool loop = false);

enum class Load {
  WHOLE,     // decoded once into 16-bit samples: short sounds, played often
  STREAMED,  // kept encoded and decoded while playing: music and long beds
};

// Reads a WAV or Ogg Vorbis file (more than two channels are folded to stereo). WAV loop points
// of a forward loop are taken from the file; Ogg files carry none, callers set `loop`. Null, with
// a logged line, when the file cannot be read.
std::shared_ptr<AudioStream> load_sound(const std::filesystem::path& path, Load how = Load::WHOLE);
// The same from a file's bytes; `name` is only for the log line.
std::shared_ptr<AudioStream> decode_sound(std::string bytes, Load how, std::string_view name);

// Decodes a streamed sound for one voice, forward from wherever it is asked, seeking when asked
// for a frame behind it (a loop) or far ahead. The mixer makes one per voice of a streamed sound.
class StreamDecoder {
 public:
  // Null when the stream is not streamed or its bytes cannot be decoded.
  static std::unique_ptr<StreamDecoder> open(std::shared_ptr<const AudioStream> stream);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // One sample of a frame, -1..1; 0 past the end or where the data is damaged.
  float sample(int64_t frame, int channel);

 private:
  StreamDecoder() = default;
  void fill(int64_t frame);
  bool seek(int64_t frame);

  struct Source;
  std::unique_ptr<Source> source_;
  std::vector<float> window_;  // decoded frames, interleaved at the stream's channel count
  int64_t window_start_ = 0;
  int64_t window_frames_ = 0;
};

// Writes a RIFF WAV file (16-bit PCM) through a temporary file and a rename, so a failed write
// leaves any old file whole. Loop points are written when the stream loops. Answers the empty
// text on success, else the reason (a streamed sound is refused: it has no samples at hand).
std::string save_wav(const AudioStream& stream, const std::filesystem::path& path);
// The same as Ogg Vorbis at a quality of 0 (smallest) to 1 (best). Ogg files carry no loop
// points, so a stream's loop is not kept.
std::string save_ogg(const AudioStream& stream, const std::filesystem::path& path,
                     double quality = 0.6);

}  // namespace zerav::audio
