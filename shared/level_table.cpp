/*
 * Computes the level curve from the constant tables, with no state of its own. Base experience is
 * a power of the level times the era factor; the needed, monster and quest amounts each scale it
 * in their own way, and row gathers the results for one level. Only the needed experience and the
 * enemy multipliers take the special-level doubling.
 */
#include "shared/level_table.hpp"

#include "engine/core/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zerav::Levels {

bool is_special(int level) {
  return std::find(SPECIAL_LEVELS.begin(), SPECIAL_LEVELS.end(), level) != SPECIAL_LEVELS.end();
}

double special_factor(int level) {
  return is_special(level) ? SPECIAL_FACTOR : 1.0;
}

double enemy_hp_mult(int level) {
  return std::pow(GROWTH, static_cast<double>(level) - 1.0) * special_factor(level);
}

double enemy_atk_mult(int level) {
  return std::pow(GROWTH, static_cast<double>(level) - 1.0) * special_factor(level);
}

double era(int level) {
  double factor = 1.0;
  for (const Era& e : ERAS) {
    // The last match wins, so ERAS must stay in ascending order: level 50 passes 1, 20 and 40 and
    // ends with 2.2.
    if (e.from <= level) factor = e.factor;
  }
  return factor;
}

double base_xp(int level) {
  return XP_BASE * std::pow(static_cast<double>(level), XP_EXPONENT) * era(level) * EXP_SCALE;
}

int64_t xp_needed(int level) {
  return num::round_half_away(base_xp(level) * special_factor(level));
}

double mob_share(int level) {
  for (size_t i = 1; i < MOB_SHARE.size(); ++i) {
    const ShareAnchor& here = MOB_SHARE[i];
    // Level 40 falls between anchors 20 and 60: 0.0005 - 0.0004 x 20 / 40 = 0.0003. Levels past
    // the last anchor keep its share.
    if (here.level >= level) {
      const ShareAnchor& prev = MOB_SHARE[i - 1];
      // In doubles: a level far below the table (INT_MIN) must not overflow the difference.
      return prev.share + (here.share - prev.share) *
                              (static_cast<double>(level) - static_cast<double>(prev.level)) /
                              static_cast<double>(here.level - prev.level);
    }
  }
  return MOB_SHARE.back().share;
}

int64_t mob_xp(int level, bool elite) {
  // At least 1, so that rounding a tiny share never makes a kill worthless.
  int64_t xp = std::max<int64_t>(1, num::round_half_away(base_xp(level) * mob_share(level)));
  if (!elite) return xp;
  // Saturates rather than overflow for levels far past the cap.
  constexpr int64_t TOP = std::numeric_limits<int64_t>::max();
  return xp > TOP / ELITE_XP ? TOP : xp * ELITE_XP;
}

double level_gap_factor(int player, int monster) {
  const double gap = static_cast<double>(player) - static_cast<double>(monster);
  if (gap < 6.0) return 1.0;
  // The factor falls from 0.5 at a gap of 6 to 0.1 at 15 and stays there; a gap of 9 gives about
  // 0.367. Monsters above the player carry no penalty.
  return num::clamp(0.5 + (0.1 - 0.5) * (gap - 6.0) / 9.0, 0.1, 0.5);
}

int64_t quest_xp(int level) {
  const double share = level < 20 ? 1.4 : (level < 60 ? 0.35 : 0.15);
  return num::round_half_away(base_xp(level) * share);
}

LevelRow row(int level) {
  LevelRow r;
  r.level = level;
  r.exp_required = xp_needed(level);
  r.base_mob_exp = mob_xp(level);
  r.is_special_level = is_special(level);
  r.difficulty_multiplier = enemy_hp_mult(level);
  r.milestone_label = r.is_special_level ? std::string(SPECIAL_LABEL) : std::string();
  return r;
}

Dict LevelRow::to_dict() const {
  Dict d;
  d.set("level", level);
  d.set("exp_required", exp_required);
  d.set("base_mob_exp", base_mob_exp);
  d.set("is_special_level", is_special_level);
  d.set("difficulty_multiplier", difficulty_multiplier);
  d.set("milestone_label", milestone_label);
  return d;
}

}  // namespace zerav::Levels
