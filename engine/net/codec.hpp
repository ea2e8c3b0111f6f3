// The wire encoding of Value and of remote-call messages: compact, little endian, versioned.
// The decoder checks every read against the bytes left and caps depth, counts and sizes, so
// any malformed input becomes an error code, never a crash or an unbounded allocation.
#pragma once

#include "engine/core/value.hpp"
#include "engine/net/limits.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zerav::wire {

// Layout (all multi-byte numbers little endian; a varint is LEB128, at most 10 bytes):
//   value    = tag byte, then
//     NIL, FALSE, TRUE: nothing       INT: zigzag varint        FLOAT32 / FLOAT64: 4 / 8 bytes
//     TEXT: varint length, UTF-8 bytes                          VEC2 / VEC3: 2 / 3 float32
//     DICT: varint count, count x (varint key length, key bytes, value), keys unique
//     LIST: varint count, count x value                         BYTES: varint length, bytes
//     FLOATS: varint count, count x float32
//   standalone value = WIRE_VERSION byte, value
//   call     = WIRE_VERSION byte, name length byte (1..32), name bytes, varint count, values
// The argument list counts as one level of nesting. A double that a float holds exactly goes as
// FLOAT32 and decodes to the same double.
enum class Tag : uint8_t {
  NIL = 0,
  FALSE = 1,
  TRUE = 2,
  INT = 3,
  FLOAT32 = 4,
  FLOAT64 = 5,
  TEXT = 6,
  VEC2 = 7,
  VEC3 = 8,
  DICT = 9,
  LIST = 10,
  BYTES = 11,
  FLOATS = 12,
};

struct DecodeLimits {
  size_t max_depth = 16;                   // nesting of dicts and lists
  size_t max_values = 65536;               // values in one message, all levels
  size_t max_count = 65536;                // entries of one dict, list or array
  size_t max_text = 64 * 1024;             // bytes of one text or dict key
  size_t max_message = MAX_MESSAGE_BYTES;  // bytes of the whole input
};

enum class DecodeError : uint8_t {
  NONE,
  TRUNCATED,       // a read went past the end
  BAD_VERSION,     // unknown wire version
  BAD_TAG,         // unknown value tag
  BAD_VARINT,      // over-long or overflowing varint
  TOO_DEEP,        // nesting over max_depth
  TOO_MANY,        // a count over max_count or max_values
  TOO_LONG,        // a text or key over max_text
  TOO_LARGE,       // input over max_message
  BAD_UTF8,        // a text or key that is not UTF-8
  DUPLICATE_KEY,   // a dict key seen twice
  BAD_NAME,        // empty or over-long call name
  TRAILING_BYTES,  // bytes left after the message
  COUNT_,          // number of codes, not an error
};
const char* decode_error_name(DecodeError e);

// Decode failures by code, for a host's statistics and tests.
class DecodeCounters {
 public:
  void count(DecodeError e);
  uint64_t of(DecodeError e) const { return by_code_[static_cast<size_t>(e)]; }
  uint64_t total() const;

 private:
  std::array<uint64_t, static_cast<size_t>(DecodeError::COUNT_)> by_code_{};
};

// Appends the tagged value, without a version byte. False when the value nests deeper than
// the decoder accepts (the output is then unusable).
[[nodiscard]] bool encode_value(const Value& value, Bytes& out);
// Replaces `out` with a standalone value: the version byte, then the tagged value. False, and
// `out` empty, when the value nests deeper than the decoder accepts or the result would be
// over MAX_MESSAGE_BYTES: a message the other side could only refuse is never produced.
[[nodiscard]] bool encode(const Value& value, Bytes& out);
// Decodes a standalone value; on error `out` is nil.
DecodeError decode(std::span<const uint8_t> data, Value& out, const DecodeLimits& limits = {});

// A remote call on the wire: version, name (1 byte length + bytes), argument count, arguments.
struct CallMessage {
  std::string name;
  List args;
};
// Replaces `out` with the message. False on a bad name (empty or over MAX_CALL_NAME), too deep
// a value or a message over MAX_MESSAGE_BYTES.
[[nodiscard]] bool encode_call(std::string_view name, const List& args, Bytes& out);
DecodeError decode_call(std::span<const uint8_t> data, CallMessage& out,
                        const DecodeLimits& limits = {});
// Reads only the name of a call message (cheap check before a full decode).
DecodeError peek_call_name(std::span<const uint8_t> data, std::string_view& name);

}  // namespace zerav::wire
