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
  if (net::decode(in, v) == net::DecodeError::NONE) {
    Bytes once = net::encode(v);
    Value again;
    if (net::decode(once, again) != net::DecodeError::NONE) std::abort();
    if (net::encode(again) != once) std::abort();
  }
  net::CallMessage msg;
  if (net::decode_call(in, msg) == net::DecodeError::NONE) {
    Bytes once;
    if (!net::encode_call(msg.name, msg.args, once)) std::abort();
    net::CallMessage again;
    if (net::decode_call(once, again) != net::DecodeError::NONE) std::abort();
    Bytes twice;
    if (!net::encode_call(again.name, again.args, twice) || twice != once) std::abort();
  }
  std::string_view name;
  (void)net::peek_call_name(in, name);
  return 0;
}
