/*
 * Answers combat rules from the constant tables and the level formulas. Strike damage and
 * unlocking both start from the skill lookup, while add_xp spends experience against xp_needed
 * level by level. Nothing here keeps state, so callers store the results.
 */
#include "shared/combat.hpp"

#include "engine/core/numbers.hpp"
#include "shared/domains.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zerav::Combat {

namespace {
constexpr int VEIN_COUNT = static_cast<int>(Rules::VEINS.size());
}  // namespace

const StrikeRow* skill(std::string_view kind) {
  for (const StrikeRow& r : SKILLS) {
    if (r.kind == kind) return &r;
  }
  return nullptr;
}

const MonsterRow* monster(std::string_view kind) {
  for (const MonsterRow& r : MONSTERS) {
    if (r.kind == kind) return &r;
  }
  return nullptr;
}

const PotionRow* potion(std::string_view type) {
  for (const PotionRow& r : POTIONS) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

int kind_index_end() {
  // Four ids per vein, then 6 room wolves, 4 room golems and one boss; kind_of relies on the same
  // layout, so change both together.
  return 4 * VEIN_COUNT + 11;
}

std::string kind_of(int id) {
  if (id < 0) return "";
  const int camps_end = 4 * VEIN_COUNT;
  // Each vein owns four consecutive ids: 0 to 2 are wolves, 3 is the golem, 4 starts the next
  // vein.
  if (id < camps_end) return id % 4 == 3 ? "golem" : "wolf";
  if (id < camps_end + ROOM_WOLVES) return "wolf";
  if (id < camps_end + ROOM_WOLVES + ROOM_GOLEMS) return "golem";
  return "boss";
}

double max_hp(int level) {
  return Rules::MAX_HP + HP_PER_LEVEL * (static_cast<double>(level) - 1.0);
}

double max_chi(int level) {
  return Rules::MAX_CHI + CHI_PER_LEVEL * (static_cast<double>(level) - 1.0);
}

double damage(std::string_view kind, int level, double atk) {
  const StrikeRow* r = skill(kind);
  if (r == nullptr) return 0.0;
  // "skill" at level 3 with atk 100: 30 * 1.16 + 100 * 2 = 234.8, rounded to 235.
  const double raw =
      r->damage * (1.0 + DAMAGE_PER_LEVEL * (static_cast<double>(level) - 1.0)) + atk * r->atk;
  return static_cast<double>(num::round_half_away(raw));
}

bool unlocked(std::string_view kind, int level) {
  const StrikeRow* r = skill(kind);
  return r != nullptr && level >= r->level;
}

int64_t xp_needed(int level) {
  return Levels::xp_needed(level);
}

LevelUp add_xp(int level, int64_t xp, int64_t gained) {
  // Levels and experience come from records; keep them in range so the loop is bounded and the
  // sum cannot overflow or go below nothing.
  LevelUp out;
  out.level = std::clamp(level, 1, MAX_LEVEL);
  const int64_t held = std::max<int64_t>(xp, 0);
  constexpr int64_t TOP = std::numeric_limits<int64_t>::max();
  // Compared by subtraction, because the sum itself would overflow.
  if (gained > 0 && held > TOP - gained) {
    out.xp = TOP;
  } else {
    // A negative gain can drain held experience to 0 but never lowers the level.
    out.xp = std::max<int64_t>(held + gained, 0);
  }
  // The cost is read before the level rises, so each level is paid at its own price.
  while (out.level < MAX_LEVEL && out.xp >= xp_needed(out.level)) {
    out.xp -= xp_needed(out.level);
    ++out.level;
  }
  if (out.level >= MAX_LEVEL) out.xp = 0;
  return out;
}

glm::vec3 camp_center(const glm::vec3& vein) {
  // Along the 3D unit direction from the domain centre; the shipped veins lie at its height.
  const glm::dvec3 from = glm::dvec3(vein) - glm::dvec3(Domains::center_of(vein));
  const double len = std::sqrt(from.x * from.x + from.y * from.y + from.z * from.z);
  // Written negated so that a NaN length also returns the vein, as does a vein exactly at the
  // centre, which has no direction.
  if (!(len > 0.0)) return vein;
  return glm::vec3(glm::dvec3(vein) + from / len * CAMP_DISTANCE);
}

}  // namespace zerav::Combat
