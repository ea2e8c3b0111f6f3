/*
 * Finds the nearest place that is too strong for a level, by letting `best` shrink from RADIUS as
 * candidates pass both the distance and the level test, and words the resulting record for the
 * player.
 */
#include "shared/danger.hpp"

#include <fmt/format.h>

#include "shared/rules.hpp"
#include "shared/spot_spawns.hpp"

namespace zerav::Danger {

Dict at(const glm::vec3& point, int level) {
  double best = RADIUS;
  Dict warning;
  // A nearer dangerous place replaces a farther one; on equal distances the first tested stays.
  for (const SpotSpawns::Site& s : SpotSpawns::sites()) {
    const double d = Rules::flat_distance(point, s.centre);
    // The distance test is strict, so a place exactly RADIUS away gives no warning. With LEVEL_GAP
    // 8, a level 10 player is warned from a lowest level of 18 up.
    if (d < best && s.low >= level + LEVEL_GAP) {
      warning = Dict{{"key", s.key}, {"min", s.low}, {"max", s.high}, {"level", level}};
      best = d;
    }
  }
  const SpotSpawns::LairBoss& lair = SpotSpawns::LAIR;
  // `best` still holds the distance of the site chosen above, so the lair replaces it only when
  // strictly nearer.
  if (Rules::flat_distance(point, SpotSpawns::lair_home()) < best &&
      lair.level >= level + LEVEL_GAP) {
    warning = Dict{{"key", std::string(lair.zone_id) + "/" + std::string(lair.spot_id)},
                   {"min", lair.level},
                   {"max", lair.level},
                   {"level", level}};
  }
  return warning;
}

std::string text(const Dict& warning) {
  const int64_t low = warning.get_int("min");
  const int64_t high = warning.get_int("max");
  const int64_t level = warning.get_int("level");
  if (low == high) return fmt::format("Cuidado: jefe de Nv. {} y vos sos Nv. {}", low, level);
  return fmt::format("Cuidado: monstruos de Nv. {} a {} y vos sos Nv. {}", low, high, level);
}

}  // namespace zerav::Danger
