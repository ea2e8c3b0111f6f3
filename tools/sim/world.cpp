/*
 * Checks the region and spot tables, then prints the monster id ranges and one SHA-256 digest each
 * for the props, the spawn plan and the collision heights. Each digest is built by appending
 * fields to one byte string and hashing it once, so two runs agree only if the order of entries,
 * the order of fields and the field widths all agree.
 */
#include "tools/sim/world.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/core/hash.hpp"
#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/world.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav::sim {

namespace {

// Values are hashed as their exact bytes (little-endian on every platform we ship), so a
// difference in the last bit of one height shows.
template <typename T>
void put(std::string& out, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.append(bytes, sizeof(T));
}

// The closing zero byte marks where a text ends. Without it "ab" then "c" would give the same
// bytes as "a" then "bc".
void put_text(std::string& out, std::string_view s) {
  out.append(s);
  out.push_back('\0');
}

std::string props_digest(const std::vector<Layout::Prop>& props) {
  std::string bytes;
  for (const Layout::Prop& p : props) {
    put_text(bytes, p.kind);
    put(bytes, p.position.x);
    put(bytes, p.position.y);
    put(bytes, p.position.z);
    put(bytes, p.yaw);
    put(bytes, p.size);
  }
  return hash::sha256_hex(bytes);
}

std::string plan_digest() {
  std::string bytes;
  for (const SpotSpawns::Entry& e : SpotSpawns::plan()) {
    for (const std::string* s :
         {&e.kind, &e.zone_id, &e.spot_id, &e.variety_id, &e.look, &e.name_es}) {
      put_text(bytes, *s);
    }
    // The casts pin the width of each value, one byte for a flag and four for the level, so the
    // digest does not hang on how the entry stores them.
    put(bytes, static_cast<uint8_t>(e.passive));
    put(bytes, static_cast<uint8_t>(e.elite));
    put(bytes, static_cast<int32_t>(e.level));
    put(bytes, e.home.x);
    put(bytes, e.home.y);
    put(bytes, e.home.z);
    put(bytes, e.respawn);
  }
  return hash::sha256_hex(bytes);
}

std::string heights_digest() {
  std::string bytes;
  for (int d = 0; d < static_cast<int>(Domains::CENTERS.size()); ++d) {
    for (double h : World::ground_samples(d)) put(bytes, h);
  }
  return hash::sha256_hex(bytes);
}

}  // namespace

int print_world() {
  int findings = 0;
  for (const std::string& line : WorldMap::validate(WorldMap::all())) {
    std::printf("%s: %s\n", std::string(WorldMap::PATH).c_str(), line.c_str());
    ++findings;
  }
  if (findings == 0) std::puts("regiones y spots en orden");

  // Spot ids start right after the fixed ones, and the last of the p planned entries is the lair
  // boss. With first = 35 and p = 10 the spots take 35-43, the boss 44, and the raid slots start
  // at 45.
  const int first = SpotSpawns::fixed_count();
  const int p = SpotSpawns::count();
  std::printf(
      "ids 0-23 campamentos de vetas, 24-29 lobos de sala, 30-33 gólems de sala, "
      "34 jefe del valle\n");
  std::printf("ids %d-%d monstruos de spots, %d jefe de la guarida, %d-%d jefes de incursión\n",
              first, first + p - 2, first + p - 1, first + p,
              first + p + SpotSpawns::RAID_SLOTS - 1);

  const std::vector<Layout::Prop> props = Layout::props();
  std::printf("props: %zu\n", props.size());
  std::printf("%s  props\n", props_digest(props).c_str());
  std::printf("%s  plan de aparición\n", plan_digest().c_str());
  std::printf("%s  alturas de colisión\n", heights_digest().c_str());
  return findings;
}

}  // namespace zerav::sim
