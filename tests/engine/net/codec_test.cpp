/*
 * Pins down the wire format by encoding values and calls, decoding them back, and feeding the
 * decoder malformed bytes. A standalone value is a version byte, a tag and its content; a call is
 * the version, a length-prefixed name, an argument count and the arguments. encoded() supplies
 * good messages and bytes() the hand-made bad ones. Depth is tested at its edge in both
 * directions, and the decoder's other limits are tightened one at a time to see which error comes
 * out.
 */
#include "engine/net/codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zerav::wire {
namespace {

Bytes bytes(std::initializer_list<int> v) {
  Bytes out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// The standalone encoding of a value that must encode.
Bytes encoded(const Value& v) {
  Bytes out;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that has one to return.
  EXPECT_TRUE(encode(v, out)) << v.debug_string();
  return out;
}

TEST(Codec, RoundTripsEveryKind) {
  const int64_t big = std::numeric_limits<int64_t>::max();
  const int64_t small = std::numeric_limits<int64_t>::min();
  // NaN is left out because it never equals itself, and the vector components are exact in 32
  // bits, so plain equality holds after the round trip.
  std::vector<Value> cases = {
      Value{},
      Value{true},
      Value{false},
      Value{0},
      Value{-1},
      Value{big},
      Value{small},
      Value{0.5},
      Value{0.1},  // needs 64 bits
      Value{-0.0},
      Value{std::numeric_limits<double>::infinity()},
      Value{1e300},
      Value{""},
      Value{"Discípulo ñandú 漢字"},
      Value{glm::vec2(1.5f, -2.0f)},
      Value{glm::vec3(1.0f, 2.0f, 3.25f)},
      Value{Bytes{0, 1, 2, 255}},
      Value{Bytes{}},
      Value{FloatArray{1.0f, -0.5f, 3.0e38f}},
      Value{List{}},
      Value{Dict{}},
      Value{Dict{{"b", 1}, {"a", List{Value("x"), Value(Dict{{"z", 2.5}})}}}},
  };
  for (const Value& v : cases) {
    Bytes wire = encoded(v);
    Value back;
    ASSERT_EQ(decode(wire, back), DecodeError::NONE) << v.debug_string();
    EXPECT_EQ(back, v) << v.debug_string();
  }
}

TEST(Codec, KeepsNanAndDictOrder) {
  Value back;
  ASSERT_EQ(decode(encoded(Value{std::nan("")}), back), DecodeError::NONE);
  EXPECT_TRUE(std::isnan(back.as_float(0.0)));
  // Neither sorted nor reversed, so a container that orders its keys would be noticed.
  Dict d{{"zeta", 1}, {"alpha", 2}, {"mid", 3}};
  ASSERT_EQ(decode(encoded(Value{d}), back), DecodeError::NONE);
  EXPECT_EQ(back.dict().keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

TEST(Codec, VectorsTravelAs32BitFloats) {
  Value back;
  const Bytes wire = encoded(Value{glm::dvec3(1000.3, 0.1, -2.0)});
  EXPECT_EQ(wire.size(), 14u);  // version, tag, three float32
  ASSERT_EQ(decode(wire, back), DecodeError::NONE);
  // The expected value passes through float as well: 1000.3 rounded to 32 bits and widened again
  // no longer equals the double 1000.3.
  EXPECT_EQ(back.vec3(), glm::dvec3(glm::vec3(1000.3f, 0.1f, -2.0f)));
  ASSERT_EQ(decode(encoded(Value{glm::dvec2(0.1, 4.0)}), back), DecodeError::NONE);
  EXPECT_EQ(back.vec2(), glm::dvec2(glm::vec2(0.1f, 4.0f)));
}

TEST(Codec, IsCompact) {
  EXPECT_EQ(encoded(Value{5}).size(), 3u);     // version, tag, one varint byte
  EXPECT_EQ(encoded(Value{0.5}).size(), 6u);   // a float that fits 32 bits
  EXPECT_EQ(encoded(Value{0.1}).size(), 10u);  // one that does not
  EXPECT_EQ(encoded(Value{"ab"}).size(), 5u);
}

TEST(Codec, CallMessagesRoundTrip) {
  Bytes wire;
  List args{Value("login"), Value("ana"), Value(Dict{{"k", 1}})};
  ASSERT_TRUE(encode_call("c_account", args, wire));
  CallMessage msg;
  ASSERT_EQ(decode_call(wire, msg), DecodeError::NONE);
  EXPECT_EQ(msg.name, "c_account");
  EXPECT_EQ(msg.args, args);
  std::string_view name;
  ASSERT_EQ(peek_call_name(wire, name), DecodeError::NONE);
  EXPECT_EQ(name, "c_account");

  EXPECT_FALSE(encode_call("", args, wire));
  // 33 characters are refused, and in the next call the payload alone fills the whole message,
  // leaving no room for the header.
  EXPECT_FALSE(encode_call(std::string(33, 'c'), args, wire));
  EXPECT_FALSE(encode_call("s_big", {Value(Bytes(MAX_MESSAGE_BYTES, 0))}, wire));
}

// Wraps the integer 1 in the given number of lists: nested(0) is 1 and nested(2) is [[1]].
Value nested(int depth) {
  Value v{1};
  for (int i = 0; i < depth; ++i) v = Value{List{v}};
  return v;
}

TEST(Codec, DepthIsCappedBothWays) {
  Value back;
  EXPECT_EQ(decode(encoded(nested(16)), back), DecodeError::NONE);
  Bytes out;
  EXPECT_FALSE(encode_value(nested(17), out));
  // A standalone value says so too, instead of handing back a message that decodes as cut short.
  out = {1, 2, 3};
  EXPECT_FALSE(encode(nested(17), out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(encode(Value(Bytes(MAX_MESSAGE_BYTES, 0)), out));
  EXPECT_TRUE(out.empty());
  // A hand-made message 17 levels deep.
  Bytes deep{WIRE_VERSION};
  // Built by hand because the encoder refuses this depth. Each level is a LIST tag and a count of
  // 1.
  for (int i = 0; i < 17; ++i) {
    deep.push_back(static_cast<uint8_t>(Tag::LIST));
    deep.push_back(1);
  }
  deep.push_back(static_cast<uint8_t>(Tag::NIL));
  EXPECT_EQ(decode(deep, back), DecodeError::TOO_DEEP);
  // Arguments of a call count as one level.
  Bytes wire;
  EXPECT_TRUE(encode_call("c_x", {nested(15)}, wire));
  EXPECT_FALSE(encode_call("c_x", {nested(16)}, wire));
}

struct Malformed {
  const char* what;
  Bytes data;
  DecodeError expected;
};

TEST(Codec, MalformedInputIsAnError) {
  const int V = WIRE_VERSION;
  const int LIST = static_cast<int>(Tag::LIST);
  const int DICT = static_cast<int>(Tag::DICT);
  const int TEXT = static_cast<int>(Tag::TEXT);
  const int INT = static_cast<int>(Tag::INT);
  const int FLOATS = static_cast<int>(Tag::FLOATS);
  const int BYTES = static_cast<int>(Tag::BYTES);
  const int F64 = static_cast<int>(Tag::FLOAT64);
  // Varints carry 7 bits a byte, low bits first. Nine 0xff bytes fill 63 bits, so the tenth may
  // add just one: 0x02 is bit 64 and too much, while 0x01 gives 2^64 - 1. That value is the length
  // in the final case, where adding it to a position would wrap round, so it has to be compared
  // with the bytes left.
  std::vector<Malformed> cases = {
      {"empty", {}, DecodeError::TRUNCATED},
      {"version only", bytes({V}), DecodeError::TRUNCATED},
      {"other version", bytes({V + 1, 0}), DecodeError::BAD_VERSION},
      {"unknown tag", bytes({V, 200}), DecodeError::BAD_TAG},
      {"trailing", bytes({V, 0, 0}), DecodeError::TRAILING_BYTES},
      {"cut varint", bytes({V, INT, 0x80}), DecodeError::TRUNCATED},
      {"varint over 64 bits",
       bytes({V, INT, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}),
       DecodeError::BAD_VARINT},
      {"cut double", bytes({V, F64, 1, 2, 3}), DecodeError::TRUNCATED},
      {"text past end", bytes({V, TEXT, 5, 'a', 'b'}), DecodeError::TRUNCATED},
      {"huge text length", bytes({V, TEXT, 0xff, 0xff, 0xff, 0xff, 0x0f}), DecodeError::TOO_LONG},
      {"bad utf-8", bytes({V, TEXT, 2, 0xc3, 0x28}), DecodeError::BAD_UTF8},
      {"overlong utf-8", bytes({V, TEXT, 2, 0xc0, 0xaf}), DecodeError::BAD_UTF8},
      {"surrogate", bytes({V, TEXT, 3, 0xed, 0xa0, 0x80}), DecodeError::BAD_UTF8},
      {"list count over bytes", bytes({V, LIST, 10, 0}), DecodeError::TRUNCATED},
      {"list count bomb", bytes({V, LIST, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}),
       DecodeError::TOO_MANY},
      {"dict count over bytes", bytes({V, DICT, 3, 1, 'a', 0}), DecodeError::TRUNCATED},
      {"duplicate key", bytes({V, DICT, 2, 1, 'a', 0, 1, 'a', 0}), DecodeError::DUPLICATE_KEY},
      {"key not utf-8", bytes({V, DICT, 1, 1, 0xff, 0}), DecodeError::BAD_UTF8},
      {"float count overflow", bytes({V, FLOATS, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x3f}),
       DecodeError::TOO_MANY},
      {"floats past end", bytes({V, FLOATS, 2, 0, 0, 0, 0}), DecodeError::TRUNCATED},
      {"bytes length overflow",
       bytes({V, BYTES, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}),
       DecodeError::TRUNCATED},
  };
  for (const Malformed& c : cases) {
    // Starts as 123, so the nil check proves that a failed decode resets its output.
    Value out{123};
    EXPECT_EQ(decode(c.data, out), c.expected) << c.what;
    EXPECT_TRUE(out.is_nil()) << c.what;
  }
}

TEST(Codec, MalformedCallsAreErrors) {
  const int V = WIRE_VERSION;
  // The byte after the version is the name's length. A length of 40 with nothing behind it must
  // report BAD_NAME, not TRUNCATED, so the limit is tested before the bytes are looked for.
  std::vector<Malformed> cases = {
      {"empty name", bytes({V, 0, 0}), DecodeError::BAD_NAME},
      {"long name", bytes({V, 40}), DecodeError::BAD_NAME},
      {"name past end", bytes({V, 5, 'c', '_'}), DecodeError::TRUNCATED},
      {"no argument count", bytes({V, 3, 'c', '_', 'x'}), DecodeError::TRUNCATED},
      {"argument missing", bytes({V, 3, 'c', '_', 'x', 2, 0}), DecodeError::TRUNCATED},
      {"other version", bytes({V + 1, 3, 'c', '_', 'x', 0}), DecodeError::BAD_VERSION},
      {"trailing", bytes({V, 3, 'c', '_', 'x', 0, 0}), DecodeError::TRAILING_BYTES},
  };
  for (const Malformed& c : cases) {
    CallMessage msg;
    EXPECT_EQ(decode_call(c.data, msg), c.expected) << c.what;
  }
  // Every cut of a good message fails cleanly.
  Bytes wire;
  ASSERT_TRUE(
      encode_call("s_self", {Value(Dict{{"chi", 5.5}, {"potions", Dict{{"hp", 3}}}})}, wire));
  // Lengths and counts come before what they describe, so no proper prefix is complete; n stops
  // one short of the whole message.
  for (size_t n = 0; n < wire.size(); ++n) {
    CallMessage msg;
    EXPECT_NE(decode_call(std::span<const uint8_t>(wire.data(), n), msg), DecodeError::NONE) << n;
  }
}

TEST(Codec, LimitsBoundWhatIsBuilt) {
  // A list of 65535 nils is the most the value cap lets through (the list counts too).
  Bytes wire{WIRE_VERSION, static_cast<uint8_t>(Tag::LIST), 0xff, 0xff, 0x03};
  // 0xff 0xff 0x03 is 127 + 127 * 128 + 3 * 16384 = 65535, and with the list itself that makes
  // 65536 values.
  wire.resize(wire.size() + 65535, static_cast<uint8_t>(Tag::NIL));
  Value out;
  EXPECT_EQ(decode(wire, out), DecodeError::NONE);
  wire[4] = 0x04;  // 81919 entries: over the caps
  // The bytes still fall far short of 81919 entries, yet TOO_MANY is expected: the count is
  // checked against the caps before the remaining bytes.
  wire.push_back(static_cast<uint8_t>(Tag::NIL));
  EXPECT_EQ(decode(wire, out), DecodeError::TOO_MANY);
  DecodeLimits tight;
  tight.max_values = 1000;
  EXPECT_EQ(decode(wire, out, tight), DecodeError::TOO_MANY);
  tight = DecodeLimits{};
  // The same message also breaks the count cap, so TOO_LARGE shows that size is checked first.
  tight.max_message = 100;
  EXPECT_EQ(decode(wire, out, tight), DecodeError::TOO_LARGE);
  tight = DecodeLimits{};
  tight.max_text = 3;
  EXPECT_EQ(decode(encoded(Value{"abcd"}), out, tight), DecodeError::TOO_LONG);
  // A big dict with one repeated key deep inside is found.
  Dict d;
  for (int i = 0; i < 100; ++i) d.set("k" + std::to_string(i), i);
  Bytes big = encoded(Value{d});
  Bytes dup = big;
  // Rename "k99" to "k98".
  for (size_t i = dup.size() - 1; i > 2; --i) {
    if (dup[i - 2] == 'k' && dup[i - 1] == '9' && dup[i] == '9') {
      dup[i] = '8';
      break;
    }
  }
  EXPECT_EQ(decode(big, out), DecodeError::NONE);
  EXPECT_EQ(decode(dup, out), DecodeError::DUPLICATE_KEY);
}

TEST(Codec, CountersAddUp) {
  DecodeCounters c;
  c.count(DecodeError::TRUNCATED);
  c.count(DecodeError::TRUNCATED);
  c.count(DecodeError::BAD_TAG);
  EXPECT_EQ(c.of(DecodeError::TRUNCATED), 2u);
  EXPECT_EQ(c.total(), 3u);
  EXPECT_STREQ(decode_error_name(DecodeError::BAD_UTF8), "bad utf-8");
}

}  // namespace
}  // namespace zerav::wire
