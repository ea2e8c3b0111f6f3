/*
 * Builds a hero's combat stats from base values, gear and meridians, then weighs them into one
 * power rating. stats gathers the inputs and combine does the arithmetic; power adds the spirit
 * team, the weighted sum and the progression share in that order. recommended applies the same
 * weights to bare hero stats, so a change to WEIGHTS moves both ratings. The hit, chi cost and
 * mitigation formulas stand apart and keep no state.
 */
#include "shared/power_calc.hpp"

#include "engine/core/numbers.hpp"
#include "shared/class_stats.hpp"
#include "shared/classes.hpp"
#include "shared/combat.hpp"
#include "shared/items.hpp"
#include "shared/level_table.hpp"
#include "shared/progression.hpp"
#include "shared/spirits.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace zerav::PowerCalc {

namespace {

// The weighted sum of bare hero stats, in WEIGHTS order, as `attributes` adds a record.
double hero_attributes(const ClassStats::HeroStats& s) {
  double sum = 0.0;
  for (const Weight& w : WEIGHTS) {
    // Stats that a bare hero lacks, such as lifesteal, match no branch and add 0.
    double v = 0.0;
    if (w.stat == "hp")
      v = s.hp;
    else if (w.stat == "chi")
      v = s.chi;
    else if (w.stat == "atk")
      v = s.atk;
    else if (w.stat == "def")
      v = s.def;
    else if (w.stat == "crit_rate")
      v = s.crit_rate;
    else if (w.stat == "crit_dmg")
      v = s.crit_dmg;
    else if (w.stat == "evasion")
      v = s.evasion;
    else if (w.stat == "accuracy")
      v = s.accuracy;
    sum += v * w.weight;
  }
  return sum;
}

}  // namespace

Dict combine(std::string_view hero, int level, const Dict& extra, const Dict& open) {
  const ClassStats::HeroStats base = ClassStats::stats(hero, level);
  const double all_pct = extra.get_float("all_pct");
  // Meridians multiply the base only; flat gear is added next and percentages scale the total.
  // With base 100, meridian factor 1.1, flat 20, all_pct 5 and own percent 10 the result is (110 +
  // 20) x 1.15 = 149.5.
  auto grown = [&](double value, std::string_view stat, std::string_view own_pct) {
    const double percent = all_pct + (own_pct.empty() ? 0.0 : extra.get_float(own_pct));
    return (value * open.get_float(stat, 1.0) + extra.get_float(stat)) * (1.0 + percent / 100.0);
  };

  Dict out;
  out.reserve(STAT_KEYS.size());
  out.set("hp", grown(base.hp, "hp", "hp_pct"));
  out.set("chi", grown(base.chi, "chi", "chi_pct"));
  out.set("atk", grown(base.atk, "atk", "atk_pct"));
  out.set("def", grown(base.def, "def", ""));
  // Here the meridian value is points to add, not a factor, so a missing one must count 0 and not
  // 1. The cap applies to the full sum.
  out.set("crit_rate",
          std::min(base.crit_rate + extra.get_float("crit_rate") + open.get_float("crit_rate"),
                   CRIT_RATE_CAP));
  out.set("crit_dmg", base.crit_dmg + extra.get_float("crit_dmg"));
  out.set("evasion", std::min(base.evasion + extra.get_float("evasion"), EVASION_CAP));
  out.set("accuracy", base.accuracy + extra.get_float("accuracy"));
  out.set("dmg_reduction", std::min(extra.get_float("dmg_reduction"), DMG_REDUCTION_CAP));
  out.set("cooldown_reduction",
          std::min(extra.get_float("cooldown_reduction"), COOLDOWN_REDUCTION_CAP));
  for (std::string_view key : COPIED) out.set(key, extra.get_float(key));
  return out;
}

Dict stats(std::string_view hero, int level, const Dict& gear, const Dict& progress) {
  // The cleaned id serves both the gear bonus and the base stats, so the two refer to the same
  // hero.
  const std::string id = Classes::sanitize(hero);
  return combine(id, level, Items::bonus(gear, id), Progression::meridian_bonus(progress));
}

double attributes(const Dict& values) {
  double sum = 0.0;
  for (const Weight& w : WEIGHTS) sum += values.get_float(w.stat) * w.weight;
  return sum;
}

int64_t power(std::string_view hero, int level, const Dict& gear, const Dict& progress,
              const Dict& companions) {
  Dict values = stats(hero, level, gear, progress);
  if (!companions.empty()) values = Spirits::apply(values, Spirits::sanitize(Value(companions)));
  const int64_t rating = num::trunc_to_int(attributes(values) + values.get_float("pc_bonus"));
  // The share is a sum of terms that are never negative, so subtracting it from the maximum below
  // cannot overflow.
  const int64_t share = Progression::power(progress);
  // The rating saturates for absurd levels; adding the share must not wrap it.
  if (rating > std::numeric_limits<int64_t>::max() - share) {
    return std::numeric_limits<int64_t>::max();
  }
  return rating + share;
}

int64_t recommended(int level) {
  double sum = 0.0;
  for (std::string_view hero : REFERENCE) sum += hero_attributes(ClassStats::stats(hero, level));
  double mean = sum / static_cast<double>(REFERENCE.size());
  if (Levels::is_special(level)) mean *= 1.2;
  return num::round_half_away(mean);
}

double hit(double base, double atk) {
  return base * atk / 100.0;
}

double chi_cost(std::string_view kind, std::string_view hero, int level) {
  const Combat::StrikeRow* row = Combat::skill(kind);
  if (!row) return 0.0;
  // The row's chi is a percentage of the hero's full chi: 20 on a pool of 300 costs 60.
  return row->chi / 100.0 * ClassStats::stats(hero, level).chi;
}

double mitigate(double amount, double defense, int level) {
  // k is the defence that halves damage, and it scales with growth: when k is 200, defence 200
  // leaves 50 of 100 damage and defence 600 leaves 25.
  const double k = DEFENSE_K * ClassStats::growth(level);
  // Negative defence would divide by zero at -k and turn damage negative beyond it.
  const double d = std::max(0.0, defense);
  return amount * k / (k + d);
}

}  // namespace zerav::PowerCalc
