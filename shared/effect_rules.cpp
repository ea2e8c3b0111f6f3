/*
 * Runs status effects as pure functions: each takes a list and returns a new list or a figure read
 * from it. Ids are resolved through the DEFS table, whose group, flags and stat decide how an
 * entry stacks, ticks, wakes or is saved. A list grows through add(), loses time in tick() and
 * shields in on_damage(), while the queries sum amount times stacks per stat. from_save() rebuilds
 * a list through add(), so restored effects obey the same group rules.
 */
#include "shared/effect_rules.hpp"

#include "engine/core/numbers.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::EffectRules {

namespace {

bool def_has(std::string_view id, Flag f) {
  const Def* d = def(id);
  return d && d->has(f);
}

bool is_control(std::string_view id) {
  return std::find(CONTROL.begin(), CONTROL.end(), id) != CONTROL.end();
}

// Sums one stat over the list, leaving out `calm` effects when asked.
double stat_sum(const EffectList& list, std::string_view stat, bool skip_calm = false) {
  double sum = 0.0;
  for (const Active& e : list) {
    const Def* d = def(e.id);
    if (!d || d->stat != stat) continue;
    if (skip_calm && d->has(CALM)) continue;
    sum += per_stack(e) * e.stacks;
  }
  return sum;
}

}  // namespace

const Def* def(std::string_view id) {
  for (const Def& d : DEFS) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

bool has_def(std::string_view id) {
  return def(id) != nullptr;
}

double per_stack(const Active& entry) {
  // An amount of 0 cannot mean "no effect": a slow stored with 0 still slows by its base of 30.
  if (entry.value != 0.0) return entry.value;
  const Def* d = def(entry.id);
  return d ? d->base : 0.0;
}

EffectList add(const EffectList& list, std::string_view id, double duration, double value,
               int64_t source, int tier) {
  const Def* d = def(id);
  // Written as a negated test so that a NaN duration is refused along with zero and negative ones.
  if (!d || !(duration > 0.0)) return list;
  value = num::finite_or(value, 0.0);

  EffectList out;
  out.reserve(list.size() + 1);
  bool placed = false;
  for (const Active& e : list) {
    const Def* other = def(e.id);
    if (!other || other->group != d->group) {
      out.push_back(e);
      continue;
    }
    if (e.id == id) {
      Active r = e;
      // A refreshed pill_exp with 7000 seconds left and 600 more stops at its cap of 7200. Without
      // EXTEND the longer time stays: 8 left and 5 new give 8.
      if (d->has(EXTEND)) {
        r.left = e.left + duration;
        if (d->has_cap()) r.left = std::min(r.left, d->cap);
      } else {
        r.left = std::max(e.left, duration);
      }
      r.stacks = std::min(e.stacks + 1, d->max_stacks);
      // The stronger amount wins: the larger bonus, the deeper slow or defence break.
      r.value = value >= 0.0 ? std::max(e.value, value) : std::min(e.value, value);
      r.source = source;
      r.tier = std::max(e.tier, tier);
      out.push_back(std::move(r));
      // At equal tiers the newcomer wins, so food_bun replaces food_noodles although both share
      // the group "food".
      placed = true;
    } else if (tier >= e.tier) {
      continue;  // replaced by the new effect, which goes to the end
    } else {
      out.push_back(e);
      placed = true;  // a stronger effect of the group holds: the new one is refused
    }
  }
  if (!placed) out.push_back(Active{std::string(id), duration, 1, value, source, tier});
  // Cuts from the end, where a new effect was just put: a full list of 24 refuses newcomers but
  // can still refresh its entries.
  if (out.size() > static_cast<size_t>(MAX_ACTIVE)) out.resize(MAX_ACTIVE);
  return out;
}

EffectList remove(const EffectList& list, std::string_view id) {
  EffectList out;
  out.reserve(list.size());
  for (const Active& e : list) {
    if (e.id != id) out.push_back(e);
  }
  return out;
}

TickResult tick(const EffectList& list, double delta) {
  TickResult r;
  if (!(delta > 0.0)) delta = 0.0;  // time never runs backwards
  r.list.reserve(list.size());
  for (const Active& e : list) {
    // Damage counts only the time the effect had left: 3 per second with 0.5 seconds left deals
    // 1.5 in a step of 1 second.
    const double spent = std::min(delta, e.left);
    if (def_has(e.id, DOT)) r.dot += per_stack(e) * e.stacks * spent;
    Active next = e;
    next.left = e.left - delta;
    if (next.left <= 0.0) {
      r.expired.push_back(e.id);
    } else {
      r.list.push_back(std::move(next));
    }
  }
  return r;
}

Dict mods(const EffectList& list) {
  Dict out;
  for (const Active& e : list) {
    const Def* d = def(e.id);
    // A shield's value is damage still to absorb, not a modifier, so on_damage() handles it
    // instead.
    if (!d || d->stat.empty() || d->stat == "shield") continue;
    const double add_amount = per_stack(e) * e.stacks;
    out.set(d->stat, out.get_float(d->stat, 0.0) + add_amount);
  }
  return out;
}

Dict apply_stats(const Dict& stats, const EffectList& list) {
  if (list.empty()) return stats;
  const Dict m = mods(list);
  Dict out = stats;
  auto scale = [&](std::string_view key, double factor) {
    // Scales a stat only if the input has it, so no stat is created by a percentage.
    if (out.has(key)) out.set(key, out.get_float(key) * factor);
  };
  if (m.has("atk_pct")) {
    // Attack bonuses of 10, 8 and 3 sum to 21 and turn 100 into 121; a sum of 40 would count as
    // 25. The floor keeps a tenth of the stat under heavy penalties.
    scale("atk", std::max(0.1, 1.0 + std::min(m.get_float("atk_pct"), ATK_PCT_CAP) / 100.0));
  }
  if (m.has("def_pct")) scale("def", std::max(0.1, 1.0 + m.get_float("def_pct") / 100.0));
  if (m.has("hp_pct")) scale("hp", 1.0 + m.get_float("hp_pct") / 100.0);
  if (m.has("crit_rate")) {
    // Critical rate is added in points, not scaled: 72 plus 5 stops at 75.
    out.set("crit_rate", std::min(CRIT_CAP, out.get_float("crit_rate") + m.get_float("crit_rate")));
  }
  return out;
}

double speed_mult(const EffectList& list) {
  return std::clamp(1.0 + stat_sum(list, "speed_pct") / 100.0, SPEED_MIN, SPEED_MAX);
}

Regen regen(const EffectList& list, bool in_combat) {
  // `in_combat` becomes stat_sum's `skip_calm`, which drops the CALM effects during a fight.
  return Regen{stat_sum(list, "hp_regen_pct", in_combat),
               stat_sum(list, "chi_regen_pct", in_combat)};
}

bool stopped(const EffectList& list) {
  return std::any_of(list.begin(), list.end(), [](const Active& e) { return def_has(e.id, STOP); });
}

bool held(const EffectList& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const Active& e) { return def_has(e.id, STOP) || def_has(e.id, HOLD); });
}

DamageResult on_damage(const EffectList& list, double amount) {
  DamageResult r;
  r.amount = amount;
  // A hit of zero leaves the list as it was, so it neither wakes a sleeper nor wears a shield.
  if (!(amount > 0.0)) {
    r.list = list;
    return r;
  }
  double rest = amount;
  r.list.reserve(list.size());
  for (const Active& e : list) {
    // Dropped whatever the shield does, so a fully absorbed hit still wakes.
    if (def_has(e.id, WAKE)) continue;
    if (e.id == "shield" && rest > 0.0) {
      // A shield of 50 hit for 30 stays with 20; hit for 80 it goes and 30 gets through.
      const double soak = std::min(rest, e.value);
      rest -= soak;
      if (e.value - soak > 0.0) {
        Active s = e;
        s.value = e.value - soak;
        r.list.push_back(std::move(s));
      }
      continue;
    }
    r.list.push_back(e);
  }
  r.amount = rest;
  return r;
}

PvpDuration pvp_duration(const DrRecord& dr, std::string_view id, double duration, double now_s) {
  const Def* d = def(id);
  if (!d || d->cc.empty()) return PvpDuration{duration, dr};
  int earlier = 0;
  if (auto it = dr.find(d->cc); it != dr.end() && now_s < it->second.until) {
    earlier = std::max(0, it->second.count);
  }
  // Repeated control inside the window weakens: a 4 second stun lasts 4, then 2, then 1, then 0
  // seconds, and the last factor holds from there on.
  const size_t at = std::min(static_cast<size_t>(earlier), DR_FACTORS.size() - 1);
  PvpDuration r{duration * DR_FACTORS[at], dr};
  // Each application restarts the window, even one reduced to 0 seconds. Once the window has
  // closed, the count begins again at 1.
  r.dr[std::string(d->cc)] = DrEntry{earlier + 1, now_s + DR_WINDOW};
  return r;
}

double resisted(std::string_view id, double duration, std::string_view rank) {
  for (const Resist& res : RESIST) {
    if (res.rank != rank) continue;
    if (is_control(id)) return duration * res.control;
    if (id == "slow") return duration * res.slow;
    return duration;
  }
  return duration;
}

double taken_mult(const EffectList& list) {
  const double net = stat_sum(list, "def_pct");
  // Only a net penalty raises damage: +10 and -15 leave -5, a factor of 1.05, while a net bonus
  // gives 1.
  return net < 0.0 ? 1.0 - net / 100.0 : 1.0;
}

double bonus(const EffectList& list, std::string_view stat) {
  return stat_sum(list, stat) / 100.0;
}

EffectList kept(const EffectList& list) {
  EffectList out;
  for (const Active& e : list) {
    if (def_has(e.id, KEEP)) out.push_back(e);
  }
  return out;
}

List to_save(const EffectList& list) {
  List out;
  for (const Active& e : list) {
    if (!def_has(e.id, KEEP)) continue;
    out.emplace_back(Dict{{"id", e.id},
                          {"left", e.left},
                          {"stacks", e.stacks},
                          {"value", e.value},
                          {"tier", e.tier}});
  }
  return out;
}

EffectList from_save(const Value& raw) {
  EffectList out;
  if (!raw.is_list()) return out;
  const List& items = raw.list();
  const size_t n = std::min(items.size(), static_cast<size_t>(MAX_ACTIVE));
  for (size_t i = 0; i < n; ++i) {
    if (!items[i].is_dict()) continue;
    const Dict& item = items[i].dict();
    const std::string id = item.get_text("id");
    const Def* d = def(id);
    if (!d || !d->has(KEEP)) continue;
    const double cap = d->has_cap() ? d->cap : SAVE_CAP;
    const double left = num::clamp(item.get_float("left", 0.0), 0.0, cap);
    if (!(left > 0.0)) continue;
    // Saved input is bounded before use; a negative amount becomes 0 and so falls back to the
    // base.
    const double value = num::clamp(num::finite_or(item.get_float("value", 0.0), 0.0), 0.0, 100.0);
    const int tier = static_cast<int>(num::clamp_int(item.get_int("tier", 0), 0, 9));
    // add() settles duplicates and group rivals in the saved data. The saved stack count is not
    // read, as the KEEP effects in DEFS hold a single stack.
    out = add(out, id, left, value, 0, tier);
  }
  return out;
}

}  // namespace zerav::EffectRules
