// Sound files from any bytes: decoded whole and streamed, with jumps about, never crash.
#include "engine/audio/stream.hpp"
#include "engine/core/log.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace zerav;

// libsndfile 1.2.0 leaves the Vorbis info of some damaged Ogg files allocated when it gives up on
// them; that library's leak is not ours to chase here.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\nleak:libvorbis\nleak:libogg\nleak:libsndfile\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    log::set_quiet(true);
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  audio::decode_sound(bytes, audio::Load::WHOLE, "fuzz");
  auto streamed = audio::decode_sound(bytes, audio::Load::STREAMED, "fuzz");
  if (!streamed) return 0;
  auto dec = audio::StreamDecoder::open(streamed);
  if (!dec) return 0;
  // Forward, past the end, then back (a loop): every path of the decoder window.
  const int64_t n = std::min<int64_t>(streamed->frames(), 50000);
  for (int64_t f = 0; f < n; f += 97) dec->sample(f, 0);
  dec->sample(streamed->frames() + 5, 1);
  dec->sample(n / 2, 1);
  dec->sample(0, 0);
  return 0;
}
