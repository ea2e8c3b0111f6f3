/*
 * Picks the ids whose rows a viewer receives, and turns player rows into fixed-size byte records
 * and back. On the way out a record passes through row_from into a Row and through write_row into
 * bytes; on the way in read_into fills a Row and entry lays it over a cached profile. write_row
 * and read_into must agree on offsets, widths and flag bits, so a change to one needs the matching
 * change in the other. Nothing is kept between calls except a constant table for the channel byte.
 */
#include "shared/player_net.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "engine/core/numbers.hpp"
#include "shared/rules.hpp"

namespace zerav::PlayerNet {

namespace {

void put_u16(uint8_t* p, uint16_t v) {
  // The shifts put the low byte first whatever the host's own order: 0x1234 is stored as 34 12.
  // Writing single bytes also lets p have any alignment, which the float at offset 18 needs.
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void put_f32(uint8_t* p, float v) {
  put_u32(p, std::bit_cast<uint32_t>(v));
}
uint16_t get_u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get_u32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more moved up by
  // 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
float get_f32(const uint8_t* p) {
  return std::bit_cast<float>(get_u32(p));
}

// The half as a float, inline for normal numbers (the common case); the rest goes to num.
float half_value(uint16_t h) {
  const uint32_t exp = (h >> 10) & 0x1fu;
  // Exponent 0 holds zero and the subnormals, 31 the infinities and NaN; the rebiasing below is
  // wrong for both.
  if (exp == 0 || exp == 31) return num::half_to_float(h);
  const uint32_t sign = (static_cast<uint32_t>(h) & 0x8000u) << 16;
  // The exponent bias goes from 15 to 127 and the 10-bit fraction moves up 13 places to fill 23
  // bits: 0x3c00 has exponent 15, which becomes 127, and reads as 1.0.
  return std::bit_cast<float>(sign | ((exp - 15 + 127) << 23) | ((h & 0x3ffu) << 13));
}

float as_f32(const Value& v, float def = 0.0f) {
  return static_cast<float>(v.as_float(def));
}

}  // namespace

// Sort keys of -2 and -1 lie below any distance, so one sort yields the whole ranking. A viewer
// missing from the candidates is not added, and repeated ids are not merged.
std::vector<int64_t> choose(int64_t viewer, const glm::vec3& at,
                            std::span<const Candidate> candidates, const IdSet& known) {
  struct Keyed {
    double key;
    int64_t id;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(candidates.size());
  for (const Candidate& c : candidates) {
    if (c.id == viewer) {
      keyed.push_back({-2.0, c.id});
    } else if (c.priority) {
      keyed.push_back({-1.0, c.id});
    } else {
      const double d = Rules::flat_distance(c.pos, at);
      // The wider reach stops a player at the edge from flickering in and out: at distance 48 a
      // known player stays (limit 51) while an unknown one is left out (limit 45).
      const double reach = known.contains(c.id) ? INTEREST + HYSTERESIS : INTEREST;
      if (d <= reach) keyed.push_back({d, c.id});  // NaN distances fail the test and drop out
    }
  }
  // Stability matters for the priority players, which share one key and so keep their candidate
  // order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  // The cut comes after the sort so that the farthest go first; priority players beyond the cap
  // are dropped too.
  if (keyed.size() > static_cast<size_t>(MAX_SENT)) keyed.resize(MAX_SENT);
  std::vector<int64_t> out;
  out.reserve(keyed.size());
  for (const Keyed& k : keyed) out.push_back(k.id);
  return out;
}

std::vector<int64_t> choose(int64_t viewer, const glm::vec3& at, const List& candidates,
                            const IdSet& known) {
  std::vector<Candidate> cs;
  cs.reserve(candidates.size());
  for (const Value& v : candidates) {
    if (!v.is_dict()) continue;
    const Dict& d = v.dict();
    cs.push_back({d.get_int("id"), d.get_vec3("pos"), d.get_bool("priority")});
  }
  return choose(viewer, at, cs, known);
}

Dict profile(const Dict& record) {
  Dict out;
  for (std::string_view key : PROFILE_KEYS) out.set(key, record.get(key));
  return out;
}

float wrap_yaw(float yaw) {
  // Tested first because the remainder of an infinity is NaN, which would then travel in the row.
  if (!std::isfinite(yaw)) return 0.0f;
  if (yaw >= -std::numbers::pi && yaw <= std::numbers::pi) return yaw;  // the usual case
  const double two_pi = 2.0 * std::numbers::pi;
  // std::remainder takes off the nearest whole number of turns, so the result lands in -pi..pi:
  // 4.0 becomes about -2.283.
  return static_cast<float>(std::remainder(static_cast<double>(yaw), two_pi));
}

uint8_t channel_byte(double channel) {
  // A channel of 0.5 gives 127.5 and is stored as 128; 1.2 gives 306 and is held at 255.
  const double scaled = num::finite_or(channel, 0.0) * 255.0;
  return static_cast<uint8_t>(num::clamp_int(num::round_half_away(scaled), 0, 255));
}

void write_row(uint8_t* out, const Row& row) {
  // The id travels as its bit pattern, so a negative one survives the cast back in read_into.
  put_u32(out + OFF_ID, static_cast<uint32_t>(row.id));
  put_f32(out + OFF_X, row.pos.x);
  put_f32(out + OFF_Y, row.pos.y);
  put_f32(out + OFF_Z, row.pos.z);
  // Half floats lose precision as they grow, so the angle is wrapped before it is narrowed.
  put_u16(out + OFF_YAW, num::float_to_half(wrap_yaw(row.yaw)));
  put_f32(out + OFF_HP, row.hp);
  put_f32(out + OFF_MAX_HP, row.max_hp);
  put_u16(out + OFF_DOWN, num::float_to_half(row.down_left));
  out[OFF_CHANNEL] = channel_byte(row.channel);
  out[OFF_FLAGS] = static_cast<uint8_t>((row.dead ? DEAD : 0) | (row.flying ? FLYING : 0));
}

namespace {

// The channel byte as the fraction it stands for, divided once for every byte value.
const std::array<float, 256>& channel_fractions() {
  // A function-local static is built once, on first use, even if several threads arrive together.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (size_t b = 0; b < t.size(); ++b) t[b] = static_cast<float>(static_cast<double>(b) / 255.0);
    return t;
  }();
  return table;
}

// Fills `r` in place: building a temporary and copying it cost more than the reads.
void read_into(Row& r, const uint8_t* in, const std::array<float, 256>& fractions) {
  r.id = static_cast<int32_t>(get_u32(in + OFF_ID));
  r.pos.x = get_f32(in + OFF_X);
  r.pos.y = get_f32(in + OFF_Y);
  r.pos.z = get_f32(in + OFF_Z);
  r.yaw = half_value(get_u16(in + OFF_YAW));
  r.hp = get_f32(in + OFF_HP);
  r.max_hp = get_f32(in + OFF_MAX_HP);
  r.down_left = half_value(get_u16(in + OFF_DOWN));
  r.channel = fractions[in[OFF_CHANNEL]];
  r.dead = (in[OFF_FLAGS] & DEAD) != 0;
  r.flying = (in[OFF_FLAGS] & FLYING) != 0;
}

}  // namespace

Row read_row(const uint8_t* in) {
  Row r;
  read_into(r, in, channel_fractions());
  return r;
}

Bytes pack(std::span<const Row> rows) {
  Bytes out(rows.size() * ROW_BYTES);
  for (size_t i = 0; i < rows.size(); ++i) write_row(out.data() + i * ROW_BYTES, rows[i]);
  return out;
}

Row row_from(const Dict& d) {
  Row r;
  // Clamped rather than cast, so an id beyond 32 bits becomes the nearest limit instead of
  // wrapping onto another player's id.
  r.id = static_cast<int32_t>(num::clamp_int(d.get_int("id"), INT32_MIN, INT32_MAX));
  r.pos = d.get_vec3("pos");
  r.yaw = as_f32(d.get("yaw"));
  r.hp = as_f32(d.get("hp"));
  r.max_hp = as_f32(d.get("max_hp"));
  r.down_left = as_f32(d.get("down_left"));
  r.channel = d.get("channel").as_float(0.0);
  r.dead = d.get_bool("dead");
  r.flying = d.get_bool("flying");
  return r;
}

Bytes pack(const List& rows) {
  std::vector<Row> rs;
  rs.reserve(rows.size());
  for (const Value& v : rows)
    if (v.is_dict()) rs.push_back(row_from(v.dict()));
  return pack(rs);
}

std::vector<Row> read_rows(std::span<const uint8_t> bytes) {
  // Integer division drops a partial row: 65 bytes give 2 rows and the last 5 are not read.
  const size_t n = bytes.size() / ROW_BYTES;
  std::vector<Row> out(n);
  const auto& fractions = channel_fractions();
  for (size_t i = 0; i < n; ++i) read_into(out[i], bytes.data() + i * ROW_BYTES, fractions);
  return out;
}

Dict entry(const Row& r, const Dict& profile) {
  // The profile is copied first, so on a shared key the row's value wins.
  Dict e = profile;
  e.set("id", Value(int64_t{r.id}));
  e.set("pos", r.pos);
  e.set("yaw", r.yaw);
  e.set("hp", r.hp);
  e.set("max_hp", r.max_hp);
  e.set("down_left", r.down_left);
  e.set("channel", r.channel);
  e.set("dead", r.dead);
  e.set("flying", r.flying);
  return e;
}

List unpack(std::span<const uint8_t> bytes, const Profiles& profiles) {
  List out;
  const size_t n = bytes.size() / ROW_BYTES;
  out.reserve(std::min(n, profiles.size()));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = bytes.data() + i * ROW_BYTES;
    // The id alone is read first, which spares decoding a row that has no profile.
    const auto it = profiles.find(static_cast<int32_t>(get_u32(p + OFF_ID)));
    if (it == profiles.end()) continue;
    out.push_back(entry(read_row(p), it->second));
  }
  return out;
}

}  // namespace zerav::PlayerNet
