/*
 * Turns encoded sound bytes into streams for the mixer and writes sample streams back to disk,
 * with libsndfile handling the formats. decode_sound() opens the bytes through a cursor in memory
 * and either unpacks them to 16-bit samples or keeps them encoded beside their frame count. For
 * the encoded kind, a StreamDecoder serves sample() from a small window of floats and calls
 * fill(), which seeks when the wanted frame does not follow on. Both ways fold the sound to at
 * most two channels. Saving writes a temporary file first and renames it over the target.
 */
#include "engine/audio/stream.hpp"

#include "engine/core/files.hpp"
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
// Bounds only the memory reserved up front; a longer sound still loads, with the vector growing as
// it goes.
constexpr sf_count_t RESERVE_LIMIT = 60LL * MIX_RATE;
// A whole decode stops here (30 minutes at 44100 Hz); longer sounds belong streamed.
constexpr sf_count_t WHOLE_LIMIT = 30LL * 60 * MIX_RATE;
// No sound of the game lasts a day; a header that claims more is damaged, and a claim near the
// top of the frame type would overflow every frame sum made from it.
constexpr sf_count_t MAX_SECONDS = 24LL * 3600;

// unique_ptr skips its deleter for null, so a failed open never reaches sf_close.
struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndPtr = std::unique_ptr<SNDFILE, SndCloser>;

// Float sources can go past full scale: 1.5 is clamped and becomes 32767, where the bare product
// would not fit 16 bits.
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
  // 16-bit sources are read as they are, all others as floats. Reads are counted in frames but the
  // buffers in samples, hence the factor in_ch.
  if (native16) {
    shorts.resize(static_cast<size_t>(READ_CHUNK * in_ch));
  } else {
    floats.resize(static_cast<size_t>(READ_CHUNK * in_ch));
  }
  // The header's frame count is only a claim: reserve no more than a minute on its word.
  if (info.frames > 0) {
    out.reserve(static_cast<size_t>(std::min<sf_count_t>(info.frames, RESERVE_LIMIT)) * out_ch);
  }
  sf_count_t total = 0;
  for (;;) {
    // Shortens the last read so that the total never passes WHOLE_LIMIT; a longer sound is cut
    // there and still counts as read.
    const sf_count_t want = std::min<sf_count_t>(READ_CHUNK, WHOLE_LIMIT - total);
    if (want <= 0) break;
    const sf_count_t got =
        native16 ? sf_readf_short(f, shorts.data(), want) : sf_readf_float(f, floats.data(), want);
    if (got <= 0) break;
    total += got;
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < out_ch; ++c) {
        // Channels past the second join the side they alternate with.
        float sum = 0.0f;
        int n = 0;
        // With six channels the left side averages 0, 2 and 4 and the right side 1, 3 and 5; with
        // three, the left averages 0 and 2 and the right is channel 1 alone.
        for (int k = c; k < in_ch; k += out_ch) {
          const size_t at = static_cast<size_t>(i * in_ch + k);
          sum += native16 ? static_cast<float>(shorts[at]) / 32768.0f : floats[at];
          ++n;
        }
        // An unfolded 16-bit sample is copied, because the trip through float is not exact: 32767
        // / 32768 * 32767 rounds to 32766.
        if (native16 && n == 1) {
          out.push_back(shorts[static_cast<size_t>(i * in_ch + c)]);
        } else {
          out.push_back(to_pcm16(sum / static_cast<float>(n)));
        }
      }
    }
  }
  // A file that simply ends before its claimed length passes; only an error known to libsndfile
  // fails.
  return sf_error(f) == SF_ERR_NO_ERROR;
}

// libsndfile reading from bytes in memory.
struct Memory {
  std::shared_ptr<const std::string> bytes;
  sf_count_t pos = 0;
};

sf_count_t mem_length(void* user) {
  return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes->size());
}

sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Memory*>(user);
  const auto size = static_cast<sf_count_t>(m->bytes->size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = m->pos + offset;
  if (whence == SEEK_END) to = size + offset;
  // Keeps pos within 0 and size, which mem_read needs for a valid upper bound in its clamp.
  m->pos = std::clamp<sf_count_t>(to, 0, size);
  return m->pos;
}

sf_count_t mem_read(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  const auto size = static_cast<sf_count_t>(m->bytes->size());
  // Near the end only the rest is given: with 100 bytes, pos at 90 and 16 asked for, 10 are
  // copied, and the next read answers 0, the end of the file.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - m->pos);
  if (n > 0) std::memcpy(ptr, m->bytes->data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}

// The bytes are shared and const, so nothing is ever written.
sf_count_t mem_write(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t mem_tell(void* user) {
  return static_cast<Memory*>(user)->pos;
}

SF_VIRTUAL_IO memory_io() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = mem_length;
  io.seek = mem_seek;
  io.read = mem_read;
  io.write = mem_write;
  io.tell = mem_tell;
  return io;
}

// Forward loop points of a WAV smpl chunk, when the file has them.
void read_loop(SNDFILE* f, AudioStream& s) {
  SF_INSTRUMENT inst{};
  if (sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof(inst)) != SF_TRUE || inst.loop_count <= 0 ||
      inst.loops[0].mode != SF_LOOP_FORWARD) {
    return;
  }
  // Needs the stream's length, so decode_sound() calls this only after the samples or
  // encoded_frames are in place.
  const int64_t n = s.frames();
  const int64_t begin = std::min<int64_t>(inst.loops[0].start, n);
  // The smpl chunk names the last frame of the loop, ours the one after it.
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(inst.loops[0].end) + 1, n);
  // With 1000 frames, stored points 200 and 999 give the loop 200 to 1000. A start of 1200 is cut
  // to 1000, which leaves nothing to loop, and the stream keeps its defaults.
  if (end > begin) {
    s.loop = true;
    s.loop_begin = begin;
    s.loop_end = end;
  }
}

// Frames decoded at a time for a streamed voice: about 90 ms.
constexpr sf_count_t STREAM_CHUNK = 4096;

}  // namespace

// libsndfile holds a pointer to mem, so a Source must stay at one address while its file is open.
// Members die in reverse order: file has to stay below mem and io to be closed while they still
// exist.
struct StreamDecoder::Source {
  Memory mem;
  SF_VIRTUAL_IO io = memory_io();
  SndPtr file;
  SF_INFO info{};
  int out_channels = 1;
  int64_t total = 0;
  int64_t next = 0;  // where the next read starts without seeking
  std::vector<float> raw;
};

// Null for a stream that is not streamed or that libsndfile cannot open. Each decoder has its own
// cursor over the shared bytes, so several voices can play one stream at different places.
std::unique_ptr<StreamDecoder> StreamDecoder::open(std::shared_ptr<const AudioStream> stream) {
  if (!stream || !stream->streamed()) return nullptr;
  std::unique_ptr<StreamDecoder> d(new StreamDecoder());
  d->source_ = std::make_unique<Source>();
  Source& src = *d->source_;
  src.mem.bytes = stream->encoded;
  src.file.reset(sf_open_virtual(&src.io, SFM_READ, &src.info, &src.mem));
  if (!src.file || src.info.channels < 1) return nullptr;
  src.out_channels = std::min(src.info.channels, 2);
  src.total = stream->frames();
  src.raw.resize(static_cast<size_t>(STREAM_CHUNK * src.info.channels));
  return d;
}

StreamDecoder::~StreamDecoder() = default;

// Vorbis seeking in libsndfile 1.2.0 sometimes lands elsewhere; for Ogg a seek starts the file
// over and decodes forward to the frame, which is exact (and cheap for the usual loop to 0).
bool StreamDecoder::seek(int64_t frame) {
  Source& src = *source_;
  if ((src.info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_OGG) {
    if (sf_seek(src.file.get(), frame, SEEK_SET) < 0) return false;
    src.next = frame;
    return true;
  }
  // The cursor stands where the old handle left it, and the new one must find the file header at
  // the first byte.
  src.mem.pos = 0;
  SF_INFO info{};
  src.file.reset(sf_open_virtual(&src.io, SFM_READ, &info, &src.mem));
  if (!src.file) return false;
  src.next = 0;
  while (src.next < frame) {
    // The last step is cut short so that decoding stops exactly at the wanted frame and not at the
    // end of a chunk.
    const sf_count_t want = std::min<sf_count_t>(STREAM_CHUNK, frame - src.next);
    const sf_count_t got = sf_readf_float(src.file.get(), src.raw.data(), want);
    if (got <= 0) return false;
    src.next += got;
  }
  return true;
}

// Moves the window so that it covers `frame`. Reading on from a window of frames 0 to 4095 decodes
// 4096 to 8191 and keeps 4095 in front, so the window starts at 4095 and holds 4097 frames.
// Without that kept frame, asking for 4095 again would force a seek back. A jump elsewhere seeks
// and starts a window with nothing carried over.
void StreamDecoder::fill(int64_t frame) {
  Source& src = *source_;
  const int out_ch = src.out_channels;
  // Reading on keeps the window's last frame, which the mixer still wants beside the next one.
  const bool on = frame >= src.next && frame < src.next + STREAM_CHUNK && window_frames_ > 0 &&
                  window_start_ + window_frames_ == src.next;
  std::vector<float> carry;
  if (on) {
    carry.assign(window_.end() - out_ch, window_.end());
  } else if (!(frame == src.next) && !seek(frame)) {
    // With an empty window sample() answers silence, and its next call tries again.
    window_frames_ = 0;
    return;
  }
  const int64_t from = src.next;
  const int in_ch = src.info.channels;
  const sf_count_t got = sf_readf_float(src.file.get(), src.raw.data(), STREAM_CHUNK);
  window_frames_ = 0;
  if (got <= 0) return;
  const size_t lead = carry.size();
  window_.resize(lead + static_cast<size_t>(got * out_ch));
  std::copy(carry.begin(), carry.end(), window_.begin());
  for (sf_count_t i = 0; i < got; ++i) {
    for (int c = 0; c < out_ch; ++c) {
      float sum = 0.0f;
      int n = 0;
      for (int k = c; k < in_ch; k += out_ch, ++n)
        sum += src.raw[static_cast<size_t>(i * in_ch + k)];
      window_[lead + static_cast<size_t>(i * out_ch + c)] = sum / static_cast<float>(n);
    }
  }
  // The carried frame sits before the first one just read, so the start moves back by one and the
  // count grows by one.
  window_start_ = on ? from - 1 : from;
  window_frames_ = got + (on ? 1 : 0);
  src.next = from + got;
}

float StreamDecoder::sample(int64_t frame, int channel) {
  const Source& src = *source_;
  if (frame < 0 || frame >= src.total || channel < 0 || channel >= src.out_channels) return 0.0f;
  if (frame < window_start_ || frame >= window_start_ + window_frames_) fill(frame);
  // Checked again because a failed seek or a short read can leave the frame outside the window.
  if (frame < window_start_ || frame >= window_start_ + window_frames_) return 0.0f;
  return window_[static_cast<size_t>((frame - window_start_) * src.out_channels + channel)];
}

// An unset or overlong end means the end of the sound: with 1000 frames, 0 and 1200 both give
// 1000, while 800 stays 800.
int64_t AudioStream::loop_end_frame() const {
  const int64_t n = frames();
  return (loop_end > 0 && loop_end <= n) ? loop_end : n;
}

std::shared_ptr<AudioStream> pcm_stream(std::vector<int16_t> samples, int channels, int rate,
                                        bool loop) {
  if (channels < 1 || channels > 2 || rate <= 0) return nullptr;
  // Refuses a partial last frame, such as five samples in stereo.
  if (samples.size() % static_cast<size_t>(channels) != 0) return nullptr;
  auto s = std::make_shared<AudioStream>();
  s->pcm = std::move(samples);
  s->channels = channels;
  s->rate = rate;
  s->loop = loop;
  return s;
}

// Answers null, with a warning in the log, when the bytes cannot be opened or decoded or claim an
// absurd length.
std::shared_ptr<AudioStream> decode_sound(std::string bytes, Load how, std::string_view name) {
  auto encoded = std::make_shared<const std::string>(std::move(bytes));
  Memory mem{encoded, 0};
  SF_VIRTUAL_IO io = memory_io();
  SF_INFO info{};
  // Declared after mem and io so that it is closed before they go.
  SndPtr f(sf_open_virtual(&io, SFM_READ, &info, &mem));
  if (!f || info.channels < 1 || info.samplerate <= 0 || info.frames <= 0) {
    log::warn("No se pudo leer el sonido {}: {}", name, sf_strerror(f.get()));
    return nullptr;
  }
  // Checked for both ways of loading, before any frame is read or the claimed count is stored.
  if (info.frames / info.samplerate > MAX_SECONDS) {
    log::warn("Sonido dañado: {}: dice durar más de un día", name);
    return nullptr;
  }
  auto s = std::make_shared<AudioStream>();
  s->channels = std::min(info.channels, 2);
  s->rate = info.samplerate;
  if (how == Load::STREAMED) {
    // mem holds its own reference to the bytes, so read_loop() can still use the open file after
    // this move.
    s->encoded = std::move(encoded);
    s->encoded_frames = info.frames;
  } else if (!read_frames(f.get(), info, s->pcm) || s->pcm.empty()) {
    log::warn("Sonido dañado: {}: {}", name, sf_strerror(f.get()));
    return nullptr;
  }
  read_loop(f.get(), *s);
  return s;
}

std::shared_ptr<AudioStream> load_sound(const std::filesystem::path& path, Load how) {
  auto bytes = files::read_text(path);
  if (!bytes) {
    log::warn("No se pudo leer el sonido {}", path.string());
    return nullptr;
  }
  return decode_sound(std::move(*bytes), how, path.string());
}

namespace {

enum class Container { WAV, OGG };

// Answers an empty string on success, otherwise the reason. The container comes from `kind` alone;
// the extension of the path plays no part.
std::string save_as(const AudioStream& stream, const std::filesystem::path& path, Container kind,
                    double quality) {
  if (stream.channels < 1 || stream.channels > 2 || stream.rate <= 0) {
    return "canales o frecuencia no válidos";
  }
  if (stream.streamed()) return "un sonido en flujo no tiene muestras a mano";
  std::filesystem::path tmp = path;
  // The temporary file sits beside the target, so the rename stays within one directory; the
  // process id keeps two processes from writing to the same one.
  tmp += ".tmp" + std::to_string(::getpid());
  SF_INFO info{};
  info.samplerate = stream.rate;
  info.channels = stream.channels;
  info.format = kind == Container::WAV ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16)
                                       : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  std::string error;
  {
    SndPtr f(sf_open(tmp.c_str(), SFM_WRITE, &info));
    if (!f) return sf_strerror(nullptr);
    // Quality and loop points must both be set before the first samples are written.
    if (kind == Container::OGG) {
      double q = std::clamp(quality, 0.0, 1.0);
      sf_command(f.get(), SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof(q));
    }
    // Loop points go into WAV files only; an Ogg file is written without them.
    if (stream.loop && kind == Container::WAV) {
      SF_INSTRUMENT inst{};
      inst.basenote = 60;
      inst.velocity_hi = 127;
      inst.key_hi = 127;
      inst.loop_count = 1;
      inst.loops[0].mode = SF_LOOP_FORWARD;
      inst.loops[0].start = static_cast<unsigned>(stream.loop_begin);
      // Ours is the frame after the loop, the file wants the last one inside: 1000 is stored as
      // 999, and read_loop() adds the one back.
      inst.loops[0].end = static_cast<unsigned>(std::max<int64_t>(stream.loop_end_frame() - 1, 0));
      sf_command(f.get(), SFC_SET_INSTRUMENT, &inst, sizeof(inst));
    }
    const sf_count_t frames = stream.frames();
    // Fewer frames written than asked for counts as a failure, as on a full disk.
    if (sf_writef_short(f.get(), stream.pcm.data(), frames) != frames) error = sf_strerror(f.get());
    sf_write_sync(f.get());
    // Closing writes the header; a full disk shows up here too.
    if (error.empty() && sf_close(f.release()) != 0) error = "no se pudo cerrar el archivo";
  }
  // The file is closed by now either way: by the explicit sf_close, or by SndPtr at the end of the
  // block above when writing had failed.
  if (!error.empty()) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return error;
  }
  std::error_code ec;
  // Until this step an existing file at `path` is untouched, so a failed write leaves the old
  // sound in place.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return ec.message();
  }
  return {};
}

}  // namespace

// The quality passed here is a filler; save_as() reads it for Ogg only.
std::string save_wav(const AudioStream& stream, const std::filesystem::path& path) {
  return save_as(stream, path, Container::WAV, 0.0);
}

// Quality runs from 0 to 1 and is clamped to that range in save_as().
std::string save_ogg(const AudioStream& stream, const std::filesystem::path& path, double quality) {
  return save_as(stream, path, Container::OGG, quality);
}

}  // namespace zerav::audio
