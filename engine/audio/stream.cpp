#include "engine/audio/stream.hpp"

#include "engine/core/log.hpp"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace zerav::audio {

namespace {

// Frames read per libsndfile call.
constexpr sf_count_t READ_CHUNK = 16384;

struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndPtr = std::unique_ptr<SNDFILE, SndCloser>;

int16_t to_pcm16(float v) {
  const float c = std::clamp(v, -1.0f, 1.0f);
  return static_cast<int16_t>(std::lrint(c * 32767.0f));
}

// Reads every frame as 16-bit samples folded to at most two channels.
bool read_frames(SNDFILE* f, const SF_INFO& info, std::vector<int16_t>& out) {
  const int in_ch = info.channels;
  const int out_ch = std::min(in_ch, 2);
  const bool native16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  std::vector<short> shorts;
  std::vector<float> floats;
  if (native16) {
    shorts.resize(static_cast<size_t>(READ_CHUNK * in_ch));
  } else {
    floats.resize(static_cast<size_t>(READ_CHUNK * in_ch));
  }
  if (info.frames > 0) out.reserve(static_cast<size_t>(info.frames) * out_ch);
  for (;;) {
    const sf_count_t got = native16 ? sf_readf_short(f, shorts.data(), READ_CHUNK)
                                    : sf_readf_float(f, floats.data(), READ_CHUNK);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < out_ch; ++c) {
        // Channels past the second join the side they alternate with.
        float sum = 0.0f;
        int n = 0;
        for (int k = c; k < in_ch; k += out_ch) {
          const size_t at = static_cast<size_t>(i * in_ch + k);
          sum += native16 ? static_cast<float>(shorts[at]) / 32768.0f : floats[at];
          ++n;
        }
        if (native16 && n == 1) {
          out.push_back(shorts[static_cast<size_t>(i * in_ch + c)]);
        } else {
          out.push_back(to_pcm16(sum / static_cast<float>(n)));
        }
      }
    }
  }
  return sf_error(f) == SF_ERR_NO_ERROR;
}

}  // namespace

int64_t AudioStream::loop_end_frame() const {
  const int64_t n = frames();
  return (loop_end > 0 && loop_end <= n) ? loop_end : n;
}

std::shared_ptr<AudioStream> pcm_stream(std::vector<int16_t> samples, int channels, int rate,
                                        bool loop) {
  if (channels < 1 || channels > 2 || rate <= 0) return nullptr;
  if (samples.size() % static_cast<size_t>(channels) != 0) return nullptr;
  auto s = std::make_shared<AudioStream>();
  s->pcm = std::move(samples);
  s->channels = channels;
  s->rate = rate;
  s->loop = loop;
  return s;
}

std::shared_ptr<AudioStream> load_sound(const std::filesystem::path& path) {
  SF_INFO info{};
  SndPtr f(sf_open(path.c_str(), SFM_READ, &info));
  if (!f) {
    log::warn("No se pudo leer el sonido {}: {}", path.string(), sf_strerror(nullptr));
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate <= 0) {
    log::warn("Sonido sin canales ni frecuencia: {}", path.string());
    return nullptr;
  }
  auto s = std::make_shared<AudioStream>();
  s->channels = std::min(info.channels, 2);
  s->rate = info.samplerate;
  if (!read_frames(f.get(), info, s->pcm)) {
    log::warn("Sonido dañado: {}: {}", path.string(), sf_strerror(f.get()));
    return nullptr;
  }
  SF_INSTRUMENT inst{};
  if (sf_command(f.get(), SFC_GET_INSTRUMENT, &inst, sizeof(inst)) == SF_TRUE &&
      inst.loop_count > 0 && inst.loops[0].mode == SF_LOOP_FORWARD) {
    const int64_t n = s->frames();
    const int64_t begin = std::min<int64_t>(inst.loops[0].start, n);
    // The smpl chunk names the last frame of the loop, ours the one after it.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(inst.loops[0].end) + 1, n);
    if (end > begin) {
      s->loop = true;
      s->loop_begin = begin;
      s->loop_end = end;
    }
  }
  return s;
}

std::string save_wav(const AudioStream& stream, const std::filesystem::path& path) {
  if (stream.channels < 1 || stream.channels > 2 || stream.rate <= 0) {
    return "canales o frecuencia no válidos";
  }
  std::filesystem::path tmp = path;
  tmp += ".tmp" + std::to_string(::getpid());
  SF_INFO info{};
  info.samplerate = stream.rate;
  info.channels = stream.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::string error;
  {
    SndPtr f(sf_open(tmp.c_str(), SFM_WRITE, &info));
    if (!f) return sf_strerror(nullptr);
    if (stream.loop) {
      SF_INSTRUMENT inst{};
      inst.basenote = 60;
      inst.velocity_hi = 127;
      inst.key_hi = 127;
      inst.loop_count = 1;
      inst.loops[0].mode = SF_LOOP_FORWARD;
      inst.loops[0].start = static_cast<unsigned>(stream.loop_begin);
      inst.loops[0].end = static_cast<unsigned>(std::max<int64_t>(stream.loop_end_frame() - 1, 0));
      sf_command(f.get(), SFC_SET_INSTRUMENT, &inst, sizeof(inst));
    }
    const sf_count_t frames = stream.frames();
    if (sf_writef_short(f.get(), stream.pcm.data(), frames) != frames) error = sf_strerror(f.get());
    sf_write_sync(f.get());
    // Closing writes the header; a full disk shows up here too.
    if (error.empty() && sf_close(f.release()) != 0) error = "no se pudo cerrar el archivo";
  }
  if (!error.empty()) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return error;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return ec.message();
  }
  return {};
}

}  // namespace zerav::audio
