// The Value wire decoder: any input decodes or fails cleanly, and what decodes re-encodes to a
// fixed point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/net/codec.hpp"

using namespace zerav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  Value v;
  if (wire::decode(in, v) == wire::DecodeError::NONE) {
    // What decodes encodes again; only a message near the size cap may grow past it (a NaN
    // that came as 4 bytes leaves as 8).
    Bytes once;
    if (!wire::encode(v, once)) {
      if (size * 2 < wire::MAX_MESSAGE_BYTES) std::abort();
      return 0;
    }
    Value again;
    if (wire::decode(once, again) != wire::DecodeError::NONE) std::abort();
    Bytes twice;
    if (!wire::encode(again, twice) || twice != once) std::abort();
  }
  wire::CallMessage msg;
  if (wire::decode_call(in, msg) == wire::DecodeError::NONE) {
    Bytes once;
    if (!wire::encode_call(msg.name, msg.args, once)) std::abort();
    wire::CallMessage again;
    if (wire::decode_call(once, again) != wire::DecodeError::NONE) std::abort();
    Bytes twice;
    if (!wire::encode_call(again.name, again.args, twice) || twice != once) std::abort();
  }
  std::string_view name;
  (void)wire::peek_call_name(in, name);
  return 0;
}
