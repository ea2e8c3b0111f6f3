// Value wire codec. Sections: writer, reader, values, call messages, counters.
#include "engine/net/codec.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace zerav::wire {

namespace {

// Tied to the decoder's default depth, so a value that encodes here is not too deep for a default
// decode. A decode given a smaller max_depth may still refuse it.
constexpr size_t ENCODE_MAX_DEPTH = DecodeLimits{}.max_depth;

// ---- writer ----------------------------------------------------------------------------

inline void put_u8(Bytes& out, uint8_t b) {
  out.push_back(b);
}

// Seven bits per byte, lowest group first, with the top bit set while more follow. For 300 the low
// seven bits are 0x2C, sent as 0xAC, and the remaining 2 follows as 0x02. Ten bytes suffice for 64
// bits, as nine carry 63.
inline void put_varint(Bytes& out, uint64_t v) {
  uint8_t buf[10];
  size_t n = 0;
  while (v >= 0x80) {
    buf[n++] = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  buf[n++] = static_cast<uint8_t>(v);
  out.insert(out.end(), buf, buf + n);
}

inline void put_u32le(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

inline void put_f32(Bytes& out, float f) {
  size_t at = out.size();
  out.resize(at + 4);
  put_u32le(out.data() + at, std::bit_cast<uint32_t>(f));
}

inline void put_f64(Bytes& out, double d) {
  uint64_t v = std::bit_cast<uint64_t>(d);
  size_t at = out.size();
  out.resize(at + 8);
  // Low half first: together with put_u32le this gives the same eight bytes on hosts of either
  // byte order.
  put_u32le(out.data() + at, static_cast<uint32_t>(v));
  put_u32le(out.data() + at + 4, static_cast<uint32_t>(v >> 32));
}

inline void put_blob(Bytes& out, const void* data, size_t n) {
  put_varint(out, n);
  const auto* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + n);
}

// A double that a float holds exactly travels in 4 bytes.
inline bool fits_float(double d) {
  // NaN never equals itself, so the round trip below could not accept it; it travels as FLOAT64
  // with its bits intact.
  if (std::isnan(d)) return false;
  if (std::isinf(d)) return true;
  // Must come before the cast: converting a double outside float's range is undefined behaviour.
  if (std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
  // 0.5 comes back unchanged and takes 4 bytes; 0.1 loses digits as a float and takes 8.
  return static_cast<double>(static_cast<float>(d)) == d;
}

// `depth` is the number of containers already around the value. A false from any level stops the
// whole walk and leaves a half-written value in `out`; encode and encode_call clear it, while
// encode_value leaves that to its caller.
bool put_value(Bytes& out, const Value& v, size_t depth) {
  switch (v.type()) {
    case Value::Type::NIL:
      put_u8(out, static_cast<uint8_t>(Tag::NIL));
      return true;
    case Value::Type::BOOL:
      put_u8(out, static_cast<uint8_t>(v.as_bool() ? Tag::TRUE : Tag::FALSE));
      return true;
    case Value::Type::INT: {
      int64_t i = v.as_int();
      // Zigzag keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. The left shift
      // is done unsigned so that large values cannot overflow, and i >> 63 is all ones for a
      // negative number. For -3, the shifted -6 with every bit flipped is 5.
      uint64_t z = (static_cast<uint64_t>(i) << 1) ^ static_cast<uint64_t>(i >> 63);
      put_u8(out, static_cast<uint8_t>(Tag::INT));
      put_varint(out, z);
      return true;
    }
    case Value::Type::FLOAT: {
      double d = v.as_float();
      if (fits_float(d)) {
        put_u8(out, static_cast<uint8_t>(Tag::FLOAT32));
        put_f32(out, static_cast<float>(d));
      } else {
        put_u8(out, static_cast<uint8_t>(Tag::FLOAT64));
        put_f64(out, d);
      }
      return true;
    }
    case Value::Type::TEXT:
      put_u8(out, static_cast<uint8_t>(Tag::TEXT));
      put_blob(out, v.text().data(), v.text().size());
      return true;
    case Value::Type::VEC2: {
      // Vectors travel as 32-bit floats, as the layout says.
      const glm::vec2 p(v.vec2());
      put_u8(out, static_cast<uint8_t>(Tag::VEC2));
      put_f32(out, p.x);
      put_f32(out, p.y);
      return true;
    }
    case Value::Type::VEC3: {
      const glm::vec3 p(v.vec3());
      put_u8(out, static_cast<uint8_t>(Tag::VEC3));
      put_f32(out, p.x);
      put_f32(out, p.y);
      put_f32(out, p.z);
      return true;
    }
    case Value::Type::DICT: {
      // Only containers are checked. With a limit of 16, a value started at depth 0 may hold
      // sixteen containers inside each other and the seventeenth fails; a call argument starts at
      // depth 1 and has one fewer.
      if (depth + 1 > ENCODE_MAX_DEPTH) return false;
      const Dict& d = v.dict();
      put_u8(out, static_cast<uint8_t>(Tag::DICT));
      put_varint(out, d.size());
      for (const DictEntry& e : d) {
        // A key is written as length and bytes without a tag, so the reader must take it with
        // text(), not value().
        put_blob(out, e.key.data(), e.key.size());
        if (!put_value(out, e.value, depth + 1)) return false;
      }
      return true;
    }
    case Value::Type::LIST: {
      if (depth + 1 > ENCODE_MAX_DEPTH) return false;
      const List& l = v.list();
      put_u8(out, static_cast<uint8_t>(Tag::LIST));
      put_varint(out, l.size());
      for (const Value& e : l) {
        if (!put_value(out, e, depth + 1)) return false;
      }
      return true;
    }
    case Value::Type::BYTES:
      put_u8(out, static_cast<uint8_t>(Tag::BYTES));
      put_blob(out, v.bytes().data(), v.bytes().size());
      return true;
    case Value::Type::FLOATS: {
      const FloatArray& f = v.floats();
      put_u8(out, static_cast<uint8_t>(Tag::FLOATS));
      put_varint(out, f.size());
      size_t at = out.size();
      out.resize(at + f.size() * 4);
      if constexpr (std::endian::native == std::endian::little) {
        // An empty array may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!f.empty()) std::memcpy(out.data() + at, f.data(), f.size() * 4);
      } else {
        for (size_t i = 0; i < f.size(); ++i) {
          put_u32le(out.data() + at + 4 * i, std::bit_cast<uint32_t>(f[i]));
        }
      }
      return true;
    }
  }
  return false;
}

// ---- reader ----------------------------------------------------------------------------

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool utf8_ok(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= n) {
      // Copied rather than read through a cast pointer, since p + i need not be aligned. A set top
      // bit in any of the eight bytes hands over to the code below, which steps one character and
      // then lets the outer loop try whole words again.
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // 0xC0 and 0xC1 could only start overlong forms, so beginning at 0xC2 spares two-byte
    // sequences a range check later. Stray continuation bytes and 0xF5 upwards match no branch and
    // are refused.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Keeps the continuation loop inside the text when a sequence is cut off at its end.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      uint8_t cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 would give 0, an overlong form, and ED
    // A0 80 gives 0xD800, a surrogate.
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
    // In the same way F4 90 80 80 gives 0x110000, just past the last code point.
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
    i += len;
  }
  return true;
}

// Does no bounds check: the caller must have made sure that four bytes are left.
inline uint32_t get_u32le(const uint8_t* p) {
  uint32_t v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 4);
  } else {
    v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  return v;
}

// A cursor over borrowed input. Each read checks the bytes left before it moves p_, so p_ never
// passes end_. Both the input and the limits are held by reference and must outlive the reader.
// After an error the cursor may stand in the middle of an item, so decoding stops there.
class Reader {
 public:
  Reader(std::span<const uint8_t> data, const DecodeLimits& limits)
      : p_(data.data()), end_(data.data() + data.size()), lim_(limits) {}

  size_t left() const { return static_cast<size_t>(end_ - p_); }

  DecodeError u8(uint8_t& b) {
    if (p_ == end_) return DecodeError::TRUNCATED;
    b = *p_++;
    return DecodeError::NONE;
  }

  DecodeError varint(uint64_t& out) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (p_ == end_) return DecodeError::TRUNCATED;
      uint8_t b = *p_++;
      // The tenth byte has room for bit 63 alone. Anything above 1 would either overflow or ask
      // for an eleventh byte.
      if (shift == 63 && b > 1) return DecodeError::BAD_VARINT;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        out = v;
        return DecodeError::NONE;
      }
    }
    return DecodeError::BAD_VARINT;
  }

  // A length-prefixed text, checked against the bytes left and the text limit.
  DecodeError text(const uint8_t*& data, size_t& n) {
    uint64_t len;
    if (auto e = varint(len); e != DecodeError::NONE) return e;
    if (len > lim_.max_text) return DecodeError::TOO_LONG;
    // Compared while still 64 bits wide, so a huge length cannot be cut down by the later cast to
    // size_t and slip through.
    if (len > left()) return DecodeError::TRUNCATED;
    // Most texts are short and ASCII: check that inline before the full validator.
    bool ascii = true;
    for (size_t i = 0; i < len; ++i) ascii &= p_[i] < 0x80;
    if (!ascii && !utf8_ok(p_, static_cast<size_t>(len))) return DecodeError::BAD_UTF8;
    data = p_;
    n = static_cast<size_t>(len);
    p_ += n;
    return DecodeError::NONE;
  }

  // A count of items of at least `min_bytes` each: bounded by the bytes left, so that what it
  // makes us reserve is bounded by the input.
  DecodeError count(uint64_t& n, size_t min_bytes) {
    if (auto e = varint(n); e != DecodeError::NONE) return e;
    if (n > lim_.max_count) return DecodeError::TOO_MANY;
    // Divides instead of multiplying, because n * min_bytes could overflow. With 10 bytes left and
    // 4 per item, a count of 2 passes and 3 is refused.
    if (n > left() / min_bytes) return DecodeError::TRUNCATED;
    return DecodeError::NONE;
  }

  DecodeError f32(float& f) {
    if (left() < 4) return DecodeError::TRUNCATED;
    f = std::bit_cast<float>(get_u32le(p_));
    p_ += 4;
    return DecodeError::NONE;
  }

  // Charges n values to a budget shared by all nesting levels, before the caller allocates them.
  // values_ never exceeds max_values, so the subtraction cannot wrap. A container pays for its
  // direct children, and those containers pay for theirs, so each value is counted once.
  DecodeError add_values(uint64_t n) {
    if (n > lim_.max_values - values_) return DecodeError::TOO_MANY;
    values_ += static_cast<size_t>(n);
    return DecodeError::NONE;
  }

  DecodeError value(Value& out, size_t depth);
  DecodeError dict(Value& out, size_t depth);

  const uint8_t* p_;
  const uint8_t* end_;
  const DecodeLimits& lim_;
  size_t values_ = 0;
};

// Leaves the enclosing function with the first error. The do/while makes it a single statement, so
// it can be the whole body of a for loop, as it is for list elements and call arguments.
#define ZERAV_TRY(expr)                                     \
  do {                                                      \
    if (DecodeError e_ = (expr); e_ != DecodeError::NONE) { \
      return e_;                                            \
    }                                                       \
  } while (0)

// Duplicate keys are found with a small open-addressing table of key hashes: each key costs one
// hash and, only when hashes meet, one comparison. The hash is keyed per process so that a
// sender cannot make every key collide.
uint64_t key_seed() {
  // Set once, on first use, and safely so across threads. The clock and an address are mixed in
  // because the standard lets random_device be deterministic. Hashes built on this seed differ
  // between runs, so they must not be stored or sent.
  static const uint64_t seed = [] {
    uint64_t x = reinterpret_cast<uintptr_t>(&seed) ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::random_device rd;
    return x ^ (uint64_t{rd()} << 32) ^ rd();
  }();
  return seed;
}

// Every step can be undone, so different inputs give different outputs. The last shift brings high
// bits down into the low ones, which KeySet uses to pick a slot.
inline uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

inline uint64_t key_hash(std::string_view key, uint64_t seed) {
  // The length takes part because the tail is padded with zeros: "a" and "a" followed by a zero
  // byte would otherwise hash alike.
  uint64_t h = seed ^ (key.size() * 0x9e3779b97f4a7c15ULL);
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, key.data() + i, 8);
    h = mix(h ^ w) * 0x9e3779b97f4a7c15ULL;
  }
  uint64_t tail = 0;
  // Reading the last eight bytes avoids a byte loop for long keys. A key of 11 bytes is hashed as
  // bytes 0 to 7 and then 3 to 10. Shorter keys cannot do this without reading before their start,
  // so they are put together byte by byte.
  if (key.size() >= 8) {
    std::memcpy(&tail, key.data() + key.size() - 8, 8);  // overlaps the last whole word
  } else {
    for (size_t k = 0; k < key.size(); ++k)
      tail |= uint64_t{static_cast<uint8_t>(key[k])} << (8 * k);
  }
  return mix(h ^ tail);
}

class KeySet {
 public:
  // `n` is the most keys that may be inserted. The capacity is a power of two, so masking replaces
  // a modulo, and at least twice `n`, so empty slots remain and every probe in insert ends. 5 keys
  // get 16 slots; 16 get 32, still inline; 17 get 64, on the heap. slots_ may point into the
  // object itself, so a KeySet must not be copied or moved.
  explicit KeySet(size_t n) : seed_(key_seed()) {
    size_t cap = 8;
    while (cap < 2 * n) cap <<= 1;
    mask_ = cap - 1;
    if (cap <= INLINE) {
      slots_ = inline_;
    } else {
      heap_.resize(cap);
      slots_ = heap_.data();
    }
    // Clearing the hash is enough, as data and size are read only from slots whose hash is set.
    for (size_t i = 0; i < cap; ++i) slots_[i].hash = 0;
  }
  // False when the key was already there.
  bool insert(std::string_view key) {
    uint64_t h = key_hash(key, seed_) | 1;  // 0 marks an empty slot
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.hash == 0) {
        s.hash = h;
        // Only the pointer is kept, so the key's bytes must stay in place as long as the set is
        // used.
        s.data = key.data();
        s.size = key.size();
        return true;
      }
      // Equal hashes do not prove equal keys, so the text decides; a different key with the same
      // hash goes on to the next slot.
      if (s.hash == h && std::string_view(s.data, s.size) == key) return false;
    }
  }

 private:
  struct Slot {  // trivial, so the inline table costs nothing until used
    uint64_t hash;
    const char* data;
    size_t size;
  };
  static constexpr size_t INLINE = 32;
  Slot inline_[INLINE];  // only the first `cap` slots are cleared
  std::vector<Slot> heap_;
  Slot* slots_ = nullptr;
  size_t mask_ = 0;
  uint64_t seed_;
};

// `out` is assigned only once an item has been read whole. Containers come back here for each
// child with depth + 1, and the depth check limits how far that recursion goes.
DecodeError Reader::value(Value& out, size_t depth) {
  uint8_t tag;
  ZERAV_TRY(u8(tag));
  switch (static_cast<Tag>(tag)) {
    case Tag::NIL:
      out = Value{};
      return DecodeError::NONE;
    case Tag::FALSE:
      out = Value{false};
      return DecodeError::NONE;
    case Tag::TRUE:
      out = Value{true};
      return DecodeError::NONE;
    case Tag::INT: {
      uint64_t z;
      ZERAV_TRY(varint(z));
      // Undoes the zigzag: the low bit becomes a mask of all ones or all zeros. For 5, 2 with
      // every bit flipped is -3; for 4 the mask is zero and the result is 2.
      out = Value{static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1))};
      return DecodeError::NONE;
    }
    case Tag::FLOAT32: {
      float f;
      ZERAV_TRY(f32(f));
      out = Value{static_cast<double>(f)};
      return DecodeError::NONE;
    }
    case Tag::FLOAT64: {
      if (left() < 8) return DecodeError::TRUNCATED;
      uint64_t bits = uint64_t{get_u32le(p_)} | uint64_t{get_u32le(p_ + 4)} << 32;
      p_ += 8;
      out = Value{std::bit_cast<double>(bits)};
      return DecodeError::NONE;
    }
    case Tag::TEXT: {
      const uint8_t* s;
      size_t n;
      ZERAV_TRY(text(s, n));
      out = Value{std::string(reinterpret_cast<const char*>(s), n)};
      return DecodeError::NONE;
    }
    case Tag::VEC2: {
      glm::vec2 v;
      ZERAV_TRY(f32(v.x));
      ZERAV_TRY(f32(v.y));
      out = Value{v};
      return DecodeError::NONE;
    }
    case Tag::VEC3: {
      glm::vec3 v;
      ZERAV_TRY(f32(v.x));
      ZERAV_TRY(f32(v.y));
      ZERAV_TRY(f32(v.z));
      out = Value{v};
      return DecodeError::NONE;
    }
    case Tag::DICT:
      return dict(out, depth);
    case Tag::LIST: {
      if (depth + 1 > lim_.max_depth) return DecodeError::TOO_DEEP;
      uint64_t n;
      // The smallest value is a lone tag byte, hence 1. Both checks must precede the List, which
      // is allocated at full size at once.
      ZERAV_TRY(count(n, 1));
      ZERAV_TRY(add_values(n));
      List l(static_cast<size_t>(n));
      for (Value& e : l) ZERAV_TRY(value(e, depth + 1));
      out = Value{std::move(l)};
      return DecodeError::NONE;
    }
    case Tag::BYTES: {
      uint64_t n;
      ZERAV_TRY(varint(n));
      // Neither max_text nor max_count applies to raw bytes; their length is bounded by what is
      // left of the input.
      if (n > left()) return DecodeError::TRUNCATED;
      Bytes b(p_, p_ + n);
      p_ += n;
      out = Value{std::move(b)};
      return DecodeError::NONE;
    }
    case Tag::FLOATS: {
      uint64_t n;
      // The numbers are not charged to max_values; the array counts as one value in its container.
      ZERAV_TRY(count(n, 4));
      FloatArray f(static_cast<size_t>(n));
      if constexpr (std::endian::native == std::endian::little) {
        if (n) std::memcpy(f.data(), p_, static_cast<size_t>(n) * 4);
      } else {
        for (size_t i = 0; i < n; ++i) f[i] = std::bit_cast<float>(get_u32le(p_ + 4 * i));
      }
      p_ += n * 4;
      out = Value{std::move(f)};
      return DecodeError::NONE;
    }
  }
  // Reached by a tag byte that matches no case.
  return DecodeError::BAD_TAG;
}

// Out of line, so that the frame of the common scalar case stays small.
[[gnu::noinline]] DecodeError Reader::dict(Value& out, size_t depth) {
  if (depth + 1 > lim_.max_depth) return DecodeError::TOO_DEEP;
  uint64_t n;
  // The smallest entry is two bytes: a zero length for an empty key and the tag of its value.
  ZERAV_TRY(count(n, 2));
  ZERAV_TRY(add_values(n));
  Dict d;
  d.reserve(static_cast<size_t>(n));
  KeySet seen(static_cast<size_t>(n));
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t* k;
    size_t kn;
    ZERAV_TRY(text(k, kn));
    std::string_view key(reinterpret_cast<const char*>(k), kn);
    // The view points into the input, which outlives the table.
    if (!seen.insert(key)) return DecodeError::DUPLICATE_KEY;
    // The key has just been found to be new, so no further search is needed, and its value is
    // decoded directly into the new entry.
    ZERAV_TRY(value(d.append_new(std::string(key)), depth + 1));
  }
  out = Value{std::move(d)};
  return DecodeError::NONE;
}

// Shared by decode_call and peek_call_name, so both accept the same names. The length is a plain
// byte, not a varint. `name` points into the input and is valid only as long as that buffer; it is
// set only on success.
DecodeError read_name(Reader& r, std::string_view& name) {
  uint8_t version;
  ZERAV_TRY(r.u8(version));
  if (version != WIRE_VERSION) return DecodeError::BAD_VERSION;
  uint8_t n;
  ZERAV_TRY(r.u8(n));
  if (n == 0 || n > MAX_CALL_NAME) return DecodeError::BAD_NAME;
  if (n > r.left()) return DecodeError::TRUNCATED;
  if (!utf8_ok(r.p_, n)) return DecodeError::BAD_NAME;
  name = std::string_view(reinterpret_cast<const char*>(r.p_), n);
  r.p_ += n;
  return DecodeError::NONE;
}

}  // namespace

// ---- values ------------------------------------------------------------------------------

bool encode_value(const Value& value, Bytes& out) {
  return put_value(out, value, 0);
}

bool encode(const Value& value, Bytes& out) {
  out.clear();
  out.reserve(64);
  out.push_back(WIRE_VERSION);
  // The size is checked once the whole value is written, so an oversized value is still built in
  // memory before it is refused.
  if (!put_value(out, value, 0) || out.size() > MAX_MESSAGE_BYTES) {
    out.clear();
    return false;
  }
  return true;
}

DecodeError decode(std::span<const uint8_t> data, Value& out, const DecodeLimits& limits) {
  out = Value{};
  if (data.size() > limits.max_message) return DecodeError::TOO_LARGE;
  Reader r(data, limits);
  uint8_t version;
  ZERAV_TRY(r.u8(version));
  if (version != WIRE_VERSION) return DecodeError::BAD_VERSION;
  Value v;
  // The outermost value has no container to pay for it, so it is charged here.
  ZERAV_TRY(r.add_values(1));
  ZERAV_TRY(r.value(v, 0));
  if (r.left() != 0) return DecodeError::TRAILING_BYTES;
  // Handed over only after the trailing-bytes check, so a failure at any point leaves the nil set
  // at the start.
  out = std::move(v);
  return DecodeError::NONE;
}

// ---- call messages -----------------------------------------------------------------------

bool encode_call(std::string_view name, const List& args, Bytes& out) {
  out.clear();
  if (name.empty() || name.size() > MAX_CALL_NAME) return false;
  out.reserve(16 + name.size());
  out.push_back(WIRE_VERSION);
  out.push_back(static_cast<uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  put_varint(out, args.size());
  for (const Value& a : args) {
    // The argument list counts as one level of nesting, as it does on decode.
    if (!put_value(out, a, 1)) {
      out.clear();
      return false;
    }
  }
  if (out.size() > MAX_MESSAGE_BYTES) {
    out.clear();
    return false;
  }
  return true;
}

DecodeError decode_call(std::span<const uint8_t> data, CallMessage& out,
                        const DecodeLimits& limits) {
  out.name.clear();
  out.args.clear();
  if (data.size() > limits.max_message) return DecodeError::TOO_LARGE;
  Reader r(data, limits);
  std::string_view name;
  ZERAV_TRY(read_name(r, name));
  uint64_t n;
  ZERAV_TRY(r.count(n, 1));
  ZERAV_TRY(r.add_values(n));
  List args(static_cast<size_t>(n));
  // Starts at depth 1 to match encode_call; a different start would make the two sides disagree on
  // the deepest argument allowed.
  for (Value& a : args) ZERAV_TRY(r.value(a, 1));
  if (r.left() != 0) return DecodeError::TRAILING_BYTES;
  // Copies the name out of the input, so the message does not depend on the buffer afterwards.
  // Filling both fields last leaves them empty on any error.
  out.name.assign(name);
  out.args = std::move(args);
  return DecodeError::NONE;
}

DecodeError peek_call_name(std::span<const uint8_t> data, std::string_view& name) {
  // A named local because the reader keeps a reference to it. Success says nothing about the
  // arguments, which are not looked at, nor about the message's size.
  DecodeLimits limits;
  Reader r(data, limits);
  return read_name(r, name);
}

// ---- counters ----------------------------------------------------------------------------

const char* decode_error_name(DecodeError e) {
  // Without a default case, compilers can warn when a new code has no name here.
  switch (e) {
    case DecodeError::NONE:
      return "none";
    case DecodeError::TRUNCATED:
      return "truncated";
    case DecodeError::BAD_VERSION:
      return "bad version";
    case DecodeError::BAD_TAG:
      return "bad tag";
    case DecodeError::BAD_VARINT:
      return "bad varint";
    case DecodeError::TOO_DEEP:
      return "too deep";
    case DecodeError::TOO_MANY:
      return "too many items";
    case DecodeError::TOO_LONG:
      return "text too long";
    case DecodeError::TOO_LARGE:
      return "message too large";
    case DecodeError::BAD_UTF8:
      return "bad utf-8";
    case DecodeError::DUPLICATE_KEY:
      return "duplicate key";
    case DecodeError::BAD_NAME:
      return "bad call name";
    case DecodeError::TRAILING_BYTES:
      return "trailing bytes";
    case DecodeError::COUNT_:
      break;
  }
  return "unknown";
}

void DecodeCounters::count(DecodeError e) {
  size_t i = static_cast<size_t>(e);
  // NONE is counted too, in slot 0; a value outside the table, COUNT_ included, is ignored.
  if (i < by_code_.size()) ++by_code_[i];
}

uint64_t DecodeCounters::total() const {
  uint64_t t = 0;
  // Starts at 1 to leave out slot 0, the successes.
  for (size_t i = 1; i < by_code_.size(); ++i) t += by_code_[i];
  return t;
}

}  // namespace zerav::wire
