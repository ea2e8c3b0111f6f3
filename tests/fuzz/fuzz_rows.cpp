// Snapshot and monster rows from the server: decoding any bytes must stay within them, and a
// player row whose facing reads back in range must re-pack to the same 30 bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "shared/monster_net.hpp"
#include "shared/player_net.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zerav;
  const std::span<const uint8_t> bytes(data, size);

  PlayerNet::Profiles profiles;
  for (const auto& r : PlayerNet::read_rows(bytes.first(std::min<size_t>(size, 60))))
    profiles[r.id] = Dict{{"name", "x"}};
  const List players = PlayerNet::unpack(bytes, profiles);
  if (players.size() > size / PlayerNet::ROW_BYTES) std::abort();

  for (size_t off = 0; off + PlayerNet::ROW_BYTES <= size; off += PlayerNet::ROW_BYTES) {
    const PlayerNet::Row r = PlayerNet::read_row(data + off);
    if (!std::isfinite(r.yaw) || std::fabs(r.yaw) >= std::numbers::pi_v<float>) continue;
    if (!std::isfinite(r.down_left)) continue;
    uint8_t again[PlayerNet::ROW_BYTES];
    PlayerNet::write_row(again, r);
    // Flags beyond the two known bits are not kept.
    uint8_t want[PlayerNet::ROW_BYTES];
    std::memcpy(want, data + off, sizeof want);
    want[PlayerNet::OFF_FLAGS] &= PlayerNet::DEAD | PlayerNet::FLYING;
    if (std::memcmp(again, want, sizeof want) != 0) std::abort();
  }

  FloatArray floats(size / sizeof(float));
  if (!floats.empty()) std::memcpy(floats.data(), data, floats.size() * sizeof(float));
  const List monsters = MonsterNet::unpack(floats);
  if (monsters.size() != floats.size() / MonsterNet::STRIDE) std::abort();
  if (MonsterNet::ids(floats).size() > monsters.size()) std::abort();
  return 0;
}
