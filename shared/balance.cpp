/*
 * Derives monster and boss strength from a reference player. The gear expected at a level goes
 * through PowerCalc for each hero of PowerCalc::REFERENCE, and the mean is cached by level. Health
 * figures scale with that player's hit, and bites with its health divided by the share of damage
 * that gets through, so a change to gear or stats moves them all. The spot functions then correct
 * for a level gap, while the field functions model the health lost near a boss.
 */
#include "shared/balance.hpp"

#include <algorithm>
#include <cmath>
#include "engine/core/data_table.hpp"
#include "engine/core/numbers.hpp"
#include "shared/combat.hpp"
#include "shared/grade_db.hpp"
#include "shared/items.hpp"
#include "shared/level_table.hpp"
#include "shared/monster_effects.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/skill_db.hpp"

namespace zerav::Balance {

namespace {

// The plain attack: its base damage and cooldown.
constexpr const Combat::StrikeRow& ATTACK = Combat::SKILLS[0];
// The formulas below read row 0 as the plain attack, so reordering Combat::SKILLS stops the build
// here.
static_assert(ATTACK.kind == "attack");

const ZoneTune* zone_tune(std::string_view zone_id) {
  for (const ZoneTune& z : ZONE_TUNE)
    if (z.zone == zone_id) return &z;
  return nullptr;
}

double zone_hp(std::string_view zone_id) {
  const ZoneTune* z = zone_tune(zone_id);
  return z ? z->hp : 1.0;
}

double zone_bite(std::string_view zone_id) {
  const ZoneTune* z = zone_tune(zone_id);
  return z ? z->bite : 1.0;
}

// An unlisted type gives 0 seconds, which makes boss_hp come out as 0.
double boss_seconds(std::string_view type) {
  for (const TypeSeconds& t : BOSS_SECONDS)
    if (t.type == type) return t.seconds;
  return 0.0;
}

RefPlayer compute_ref_player(int level) {
  RefPlayer sum;
  for (std::string_view hero : PowerCalc::REFERENCE) {
    const Dict own = expected_stats(hero, level);
    // Mean factor of critical hits over many strikes: a crit_rate of 20 and a crit_dmg of 150 give
    // 1 + 0.2 * (1.5 - 1) = 1.1.
    const double crit =
        1.0 + own.get_float("crit_rate") / 100.0 * (own.get_float("crit_dmg") / 100.0 - 1.0);
    const double area =
        Skills::equipped(hero, "attack").get_bool("is_aoe") ? Skills::AREA_FACTOR : 1.0;
    sum.hit += ATTACK.damage * own.get_float("atk") / 100.0 * area * crit;
    sum.hp += own.get_float("hp");
    // Mitigating a damage of 1.0 yields the share that defence lets through; the damage reduction
    // then cuts what is left.
    sum.through += PowerCalc::mitigate(1.0, own.get_float("def"), level) *
                   (1.0 - own.get_float("dmg_reduction") / 100.0);
  }
  const double n = static_cast<double>(PowerCalc::REFERENCE.size());
  return {sum.hit / n, sum.hp / n, sum.through / n};
}

// Raw damage that uses up the reference player's health: 1000 health with 0.5 let through gives
// 2000.
double toughness(int level) {
  const RefPlayer r = ref_player(level);
  return r.hp / r.through;
}

}  // namespace

// Keeps the last grade that fits, so MIN_LEVEL has to rise with the grade. A level below every
// floor gives grade 0.
int grade_for(int level) {
  int grade = 0;
  for (int g = 0; g < GradeDb::COUNT; ++g)
    if (GradeDb::MIN_LEVEL[static_cast<size_t>(g)] <= level) grade = g;
  return grade;
}

// Rows must stay sorted by `from`, since the last match wins: level 17 passes the rows 1, 5, 10
// and 15 and gets the 15 row with 7 pieces. Levels below 1 get the first row.
const GearRow& expected_row(int level) {
  const GearRow* row = &EXPECTED_GEAR.front();
  for (const GearRow& r : EXPECTED_GEAR)
    if (r.from <= level) row = &r;
  return *row;
}

Dict expected_gear(int level) {
  const GearRow& row = expected_row(level);
  const int grade = grade_for(level);
  List items;
  Dict equipped;
  for (int i = 0; i < row.pieces; ++i) {
    // Item ids run from 1 to the number of pieces, which leaves next_uid as the first free one.
    const int64_t uid = i + 1;
    const std::string_view slot = Items::SLOTS[static_cast<size_t>(i)];
    items.push_back(Items::new_item(uid, slot, row.rarity, row.plus, grade));
    equipped.set(slot, uid);
  }
  return Dict{{"items", std::move(items)},
              {"equipped", std::move(equipped)},
              {"next_uid", int64_t{row.pieces} + 1}};
}

Dict expected_stats(std::string_view hero, int level) {
  return PowerCalc::stats(hero, level, expected_gear(level), Progression::new_state());
}

const DerivedCache<int, RefPlayer>& ref_players() {
  static const DerivedCache<int, RefPlayer> cache(
      [](const int& level) { return compute_ref_player(level); });
  return cache;
}

RefPlayer ref_player(int level) {
  return *ref_players().get(level);
}

size_t cached_levels() {
  return ref_players().size();
}

double mob_hp(int level, bool elite, std::string_view zone_id) {
  const double hits = elite ? ELITE_HITS : COMMON_HITS;
  return static_cast<double>(num::round_half_away(ref_player(level).hit * hits * zone_hp(zone_id)));
}

double mob_bite(int level, bool elite, std::string_view zone_id) {
  const RefPlayer r = ref_player(level);
  // Dividing by the share let through cancels the reference player's own mitigation: health 1000
  // and a share of 0.5 give a common bite of 1000 * 0.045 / 0.5 = 90, of which 45 is felt.
  return r.hp * (elite ? ELITE_BITE : COMMON_BITE) / r.through * zone_bite(zone_id);
}

double dealt_mult(int player_level, int mob_level) {
  const int gap = player_level - mob_level;
  if (gap >= 0) return 1.0;
  // The gap is negative here: five levels under gives 1 - 0.5 = 0.5, and the floor of 0.25 holds
  // from eight levels under.
  return std::max(GAP_DEALT_MIN, 1.0 + GAP_DEALT_PER_LEVEL * gap);
}

double taken_mult(int player_level, int mob_level) {
  const int gap = player_level - mob_level;
  if (gap >= 0) return 1.0;
  // Subtracting a negative gap raises the factor: five levels under gives 2.0, and the cap of 3.0
  // is reached at ten.
  return std::min(GAP_TAKEN_MAX, 1.0 - GAP_TAKEN_PER_LEVEL * gap);
}

double reference_dps(int level) {
  return ref_player(level).hit / ATTACK.cooldown * ROTATION_GAIN;
}

double boss_hp(std::string_view encounter_type, int level, double base_def, double group_hp) {
  // A group factor of zero would make the health infinite; it reads as a fight alone.
  if (!(group_hp > 0.0) || !std::isfinite(group_hp)) group_hp = 1.0;
  const double through = PowerCalc::mitigate(1.0, base_def, level);
  // A group_hp above 1 marks a group fight, so a value of 2 gives 4 / 2 = twice the health of a
  // fight alone.
  const double fighters = group_hp > 1.0 ? GROUP_SIZE : 1.0;
  return static_cast<double>(num::round_half_away(boss_seconds(encounter_type) * BOSS_EFFECT_GAIN *
                                                  reference_dps(level) * through * fighters /
                                                  group_hp));
}

double boss_bite(int level) {
  const RefPlayer r = ref_player(level);
  return static_cast<double>(num::round_half_away(r.hp * BOSS_BITE / r.through));
}

double spot_bite(double bite, int mob_level, int player_level) {
  double out = bite;
  // A weaker player's bite is scaled down by the toughness ratio, capped at 1 so that this step
  // never raises it; taken_mult then adds the penalty for the gap.
  if (player_level < mob_level) {
    out *= std::min(1.0, toughness(player_level) / toughness(mob_level));
  }
  return out * taken_mult(player_level, mob_level) * Levels::special_factor(player_level);
}

double spot_dealt(int mob_level, int player_level) {
  return dealt_mult(player_level, mob_level) / Levels::special_factor(player_level);
}

double field_tempo(std::string_view boss_id) {
  for (const Measured& m : FIELD_MEASURED)
    if (m.boss == boss_id) return m.tempo;
  return 1.0;
}

double bite_dot_gain(std::string_view source) {
  const MonsterEffects::OnHit* e = MonsterEffects::entry(source);
  if (!e || !(e->bite_pct > 0.0)) return 1.0;
  // Adds the expected lasting damage: chance 0.2, bite_pct 10 and dur 5 give 1 + 0.2 * 0.1 * 5 =
  // 1.1.
  return 1.0 + e->chance * e->bite_pct / 100.0 * e->dur;
}

// A boss whose bites leave lasting damage gets a longer period, which offsets that extra damage.
double field_bite_period(std::string_view boss_id) {
  return FIELD_BITE_PERIOD * bite_dot_gain(boss_id) * field_tempo(boss_id);
}

// The result is relative to BOSS_BITE, so multiplying by BOSS_BITE gives back a share of health. A
// multiplier of 1.7 lies halfway, at 0.175, and returns 0.175 / 0.13, about 1.35.
double area_factor(double pattern_mult) {
  const double t =
      std::clamp((pattern_mult - AREA_MULT_LOW) / (AREA_MULT_HIGH - AREA_MULT_LOW), 0.0, 1.0);
  return (AREA_PCT_MIN + (AREA_PCT_MAX - AREA_PCT_MIN) * t) / BOSS_BITE;
}

double field_loss_per_second(const List& patterns, double special_mult, double special_every,
                             double dodge) {
  double area_sum = 0.0, every_sum = 0.0;
  for (const Value& v : patterns) {
    if (!v.is_dict()) continue;
    // Patterns are taken as used in turn, so the summed damage is divided by the summed intervals.
    // Two patterns with damage_mult 1.0 and every 10 give 0.3 / 60 = 0.005 per second.
    area_sum += BOSS_BITE * area_factor(v.dict().get_float("damage_mult"));
    every_sum += v.dict().get_float("every") * AREA_EVERY_GAIN;
  }
  // Intervals of zero would make the loss infinite: such patterns and specials count as unused.
  const double areas = every_sum > 0.0 ? area_sum / every_sum : 0.0;
  const double special = special_mult > 0.0 && special_every > 0.0
                             ? FIELD_SPECIAL_PCT / (special_every * SPECIAL_EVERY_GAIN)
                             : 0.0;
  // Dodging reduces area strikes and specials, not the plain bites.
  return BOSS_BITE / FIELD_BITE_PERIOD + (1.0 - dodge) * (areas + special);
}

// Factor that brings a special of BOSS_BITE * special_mult to FIELD_SPECIAL_PCT: a multiplier of 2
// gives 0.15 / 0.26, about 0.58. The negated test also turns a NaN into 0.
double field_special_scale(double special_mult) {
  if (!(special_mult > 0.0)) return 0.0;
  return FIELD_SPECIAL_PCT / (BOSS_BITE * special_mult);
}

}  // namespace zerav::Balance
