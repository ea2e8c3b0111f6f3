// Player rows of s_snapshot and the profiles of s_profiles: which players a viewer hears about,
// and the packed 30-byte little-endian row of each. The server chooses and packs; the client
// unpacks each snapshot over the profiles it has cached.
#pragma once

#include "engine/core/value.hpp"
#include "engine/net/limits.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zerav::PlayerNet {

constexpr double INTEREST = 45.0;
constexpr double HYSTERESIS = 6.0;
constexpr int MAX_SENT = 36;
constexpr size_t ROW_BYTES = 30;
// The rows of a full snapshot (1080 bytes) fit one datagram of the link.
static_assert(MAX_SENT * ROW_BYTES < wire::ENET_MTU);
constexpr uint8_t DEAD = 1;
constexpr uint8_t FLYING = 2;

// Byte offsets inside a row. The floats at 18 and 22 sit on even, not four-byte, boundaries.
constexpr size_t OFF_ID = 0, OFF_X = 4, OFF_Y = 8, OFF_Z = 12, OFF_YAW = 16, OFF_HP = 18,
                 OFF_MAX_HP = 22, OFF_DOWN = 26, OFF_CHANNEL = 28, OFF_FLAGS = 29;

constexpr std::array<std::string_view, 16> PROFILE_KEYS = {
    "name", "hero",      "skin",  "look",   "level", "hostile", "posture",   "wanted",
    "clan", "clan_name", "title", "weapon", "plus",  "pet",     "pet_level", "mount"};

using IdSet = std::unordered_set<int64_t>;
// The client's profile cache, keyed by peer id.
using Profiles = std::unordered_map<int64_t, Dict>;

// One player as the server packs it and as a row reads back.
struct Row {
  int32_t id = 0;
  glm::vec3 pos{0.0f};
  float yaw = 0.0f;
  float hp = 0.0f;
  float max_hp = 0.0f;
  float down_left = 0.0f;
  // Mining progress 0..1, kept in double so the byte rounds the server's own product.
  double channel = 0.0;
  bool dead = false;
  bool flying = false;
};

struct Candidate {
  int64_t id = 0;
  glm::vec3 pos{0.0f};
  bool priority = false;
};

// The interest set of `viewer` standing at `at`: the viewer first, then priority players, then
// the nearest others within reach (wider for those in `known`), at most MAX_SENT ids.
std::vector<int64_t> choose(int64_t viewer, const glm::vec3& at,
                            std::span<const Candidate> candidates, const IdSet& known);
// Record form: candidates with `id`, `pos` and optional `priority`.
std::vector<int64_t> choose(int64_t viewer, const glm::vec3& at, const List& candidates,
                            const IdSet& known);

// The sixteen PROFILE_KEYS copied from a server player record, nil where it lacks one.
Dict profile(const Dict& record);

// Facing wrapped into -pi..pi, as a row stores it.
float wrap_yaw(float yaw);
// Mining progress as the row's byte: times 255, rounded half away from zero, clamped.
uint8_t channel_byte(double channel);

void write_row(uint8_t* out, const Row& row);  // writes ROW_BYTES bytes
Row read_row(const uint8_t* in);               // reads ROW_BYTES bytes

Bytes pack(std::span<const Row> rows);
// Record form: each with `id`, `pos`, `yaw`, `hp`, `max_hp`, `dead` and optional `down_left`,
// `channel`, `flying`.
Bytes pack(const List& rows);
Row row_from(const Dict& record);

// Every whole row of the byte array; a shorter tail is ignored.
std::vector<Row> read_rows(std::span<const uint8_t> bytes);
// A player entry: a copy of `profile` with the row's fields written over it.
Dict entry(const Row& row, const Dict& profile);
// Player entries: each row whose id has a cached profile, as its `entry`. Rows of unknown ids
// are skipped.
List unpack(std::span<const uint8_t> bytes, const Profiles& profiles);

}  // namespace zerav::PlayerNet
