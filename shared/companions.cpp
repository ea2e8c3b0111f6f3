/*
 * Works out every change to a companion state and the numbers that follow from it: bonuses, strike
 * damage and drops. Each action takes the state as const, runs its checks first and only then
 * builds a changed copy, so a refusal returns the input untouched with a message for the player.
 * Ownership is read through level_of and catalogue membership through find. Part of the shard,
 * essence and cooldown arithmetic is handed to Spirits with this module's own constants. Raw data
 * enters through sanitize, which restores the rules the actions rely on.
 */
#include "shared/companions.hpp"

#include "engine/core/numbers.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav::Companions {

namespace {

// The level of an owned companion; 0 when not owned.
int level_of(const Dict& state, std::string_view id) {
  const Value* owned = state.find("owned");
  if (!owned || !owned->is_dict()) return 0;
  const Value* v = owned->dict().find(id);
  if (!v) return 0;
  // An id that is present counts as owned whatever number it holds: a stored -4 becomes 1 and 25
  // becomes 10. So a result of 0 can only mean not owned.
  return static_cast<int>(num::clamp_int(v->as_int(1), 1, MAX_LEVEL));
}

std::string drawn(double pick) {
  const int64_t n = static_cast<int64_t>(CATALOG.size());
  // Scales pick to an index: with six entries 0.5 gives 3, quartz_imp. A pick of exactly 1.0 would
  // give 6, one past the end, and the clamp brings it back to 5.
  const int64_t at = num::clamp_int(num::trunc_to_int(pick * static_cast<double>(n)), 0, n - 1);
  return std::string(CATALOG[static_cast<size_t>(at)].id);
}

Outcome refused(const Dict& state, std::string error) {
  return Outcome{state, std::move(error)};
}

}  // namespace

Dict new_state() {
  return Dict{{"owned", Dict{}}, {"active", ""}, {"shards", Dict{}}, {"essence", 0}};
}

const Entry* find(std::string_view id) {
  for (const Entry& e : CATALOG) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

std::optional<Skill> skill(std::string_view id) {
  const Entry* e = find(id);
  if (!e) return std::nullopt;
  return e->skill;
}

double skill_cooldown(std::string_view id, int level) {
  const Entry* e = find(id);
  return e ? Spirits::level_cooldown(e->skill.cooldown, level, COOLDOWN_PER_LEVEL,
                                     COOLDOWN_MIN_FACTOR)
           : 0.0;
}

int64_t level_cost(int level) {
  // Priced by the level being left: going from 4 to 5 costs 20, and the whole way from 1 to 10
  // costs 225.
  return int64_t{5} * level;
}

Dict add_shards(const Dict& state, std::string_view id, int64_t amount) {
  // An unknown id is turned away here, so no shard count is ever started for a companion that
  // cannot be summoned.
  if (!find(id) || amount <= 0) return state;
  return Spirits::gain_shards(state, id, amount, level_of(state, id) > 0, ESSENCE_PER_EXTRA_SHARD);
}

Dict add_essence(const Dict& state, int64_t amount) {
  return Spirits::gain_essence(state, amount);
}

Outcome summon(const Dict& state, std::string_view id) {
  const Entry* e = find(id);
  if (!e) return refused(state, "Ese acompañante no existe");
  if (level_of(state, id) > 0) return refused(state, "Ya tenés a " + std::string(e->name_es));
  Dict owned = state.get_dict("owned");
  // Counts the entries of owned as they are, so an id outside the catalogue would take up a slot;
  // sanitize drops those.
  if (owned.size() >= static_cast<size_t>(SLOTS)) {
    return refused(state, fmt::format("Ya tenés {} acompañantes: liberá uno primero", SLOTS));
  }
  Dict shards = state.get_dict("shards");
  const int64_t held = shards.get_int(id);
  if (held < SHARDS_TO_SUMMON) {
    return refused(state, fmt::format("Faltan fragmentos: {} / {}", held, SHARDS_TO_SUMMON));
  }
  owned.set(id, 1);
  Dict out = state;
  out.set("owned", std::move(owned));
  out.set("shards", Spirits::spend_shards(std::move(shards), id, held, SHARDS_TO_SUMMON));
  // A companion summoned while none is active goes straight to fight; otherwise the new one rests
  // and adds to the bonus.
  if (state.get_text("active").empty()) out.set("active", std::string(id));
  return Outcome{std::move(out), ""};
}

Outcome set_active(const Dict& state, std::string_view id) {
  // An empty id skips the ownership check: it leaves no companion active, so all of them rest.
  if (!id.empty() && level_of(state, id) <= 0) return refused(state, "No tenés ese acompañante");
  Dict out = state;
  out.set("active", std::string(id));
  return Outcome{std::move(out), ""};
}

Outcome level_up(const Dict& state, std::string_view id) {
  const int level = level_of(state, id);
  if (level <= 0) return refused(state, "No tenés ese acompañante");
  if (level >= MAX_LEVEL) return refused(state, "Ya está en el nivel máximo");
  const int64_t cost = level_cost(level);
  const int64_t essence = state.get_int("essence");
  if (essence < cost)
    return refused(state, fmt::format("Hace falta {} de Esencia espiritual", cost));
  Dict owned = state.get_dict("owned");
  owned.set(id, level + 1);
  Dict out = state;
  out.set("owned", std::move(owned));
  // Cannot go below zero, since a smaller essence was refused above.
  out.set("essence", essence - cost);
  return Outcome{std::move(out), ""};
}

Outcome release(const Dict& state, std::string_view id) {
  if (level_of(state, id) <= 0) return refused(state, "No tenés ese acompañante");
  Dict owned = state.get_dict("owned");
  owned.erase(id);
  Dict shards = state.get_dict("shards");
  // Five shards come back of the twenty a summon takes; the level and the essence spent on it are
  // not returned.
  shards.set(id, shards.get_int(id) + RELEASE_REFUND);
  Dict out = state;
  out.set("owned", std::move(owned));
  out.set("shards", std::move(shards));
  // Keeps active either empty or an owned id.
  if (state.get_text("active") == id) out.set("active", "");
  return Outcome{std::move(out), ""};
}

Dict bonus(const Dict& state) {
  Dict sum;
  const std::string active = state.get_text("active");
  for (const DictEntry& owned : state.get_dict("owned")) {
    const Entry* e = find(owned.key);
    if (!e || owned.key == active) continue;
    const int level = level_of(state, owned.key);
    // Grows linearly with level and adds up across companions: a resting forest_sprout at level 4
    // gives 4 hp_pct and 2 def_pct, and a lotus_wisp at level 2 raises hp_pct to 7.
    for (const Stat& s : e->bonus()) sum.set(s.key, sum.get_float(s.key) + s.value * level);
  }
  return sum;
}

Dict apply(const Dict& stats, const Dict& state) {
  return Spirits::apply_bonus(stats, bonus(state));
}

double strike_damage(const Dict& state, double owner_attack) {
  const std::string active = state.get_text("active");
  const int level = active.empty() ? 0 : level_of(state, active);
  if (level <= 0) return 0.0;
  // Level 1 strikes with the plain quarter of the owner's attack. At level 6 an attack of 200
  // gives 200 x 0.25 x 1.4 = 70.
  return static_cast<double>(
      num::round_half_away(owner_attack * ATTACK_SHARE * (1.0 + ATTACK_PER_LEVEL * (level - 1))));
}

Drop kill_drop(bool elite, double roll, double pick, int luck) {
  Drop d;
  // Luck multiplies the essence, the shard chance and the shard count alike: an elite at luck 2
  // gives 4 essence and a 0.24 chance of 2 shards. A common kill never gives essence.
  d.essence = elite ? int64_t{ELITE_ESSENCE} * luck : 0;
  if (roll < (elite ? ELITE_SHARD_CHANCE : KILL_SHARD_CHANCE) * luck) {
    d.shard = drawn(pick);
    d.shards = luck;
  }
  return d;
}

Drop chest_drop(double pick) {
  return Drop{drawn(pick), CHEST_SHARDS, CHEST_ESSENCE};
}

Dict sanitize(const Value& raw) {
  if (!raw.is_dict()) return new_state();
  const Dict& in = raw.dict();
  Dict owned;
  for (const DictEntry& e : in.get_dict("owned")) {
    // Tested before each entry, so the first three known ids are kept and unknown ones use up no
    // slot.
    if (owned.size() >= static_cast<size_t>(SLOTS)) break;
    if (!find(e.key)) continue;
    const int64_t level = e.value.is_number() ? e.value.as_int(1) : 1;
    owned.set(e.key, num::clamp_int(level, 1, MAX_LEVEL));
  }
  Dict shards;
  for (const DictEntry& e : in.get_dict("shards")) {
    if (!find(e.key) || !e.value.is_number()) continue;
    if (const int64_t n = e.value.as_int(0); n > 0) shards.set(e.key, n);
  }
  std::string active = in.get_text("active");
  // Checked against the filtered list, so an active companion that was dropped above is cleared as
  // well.
  if (!owned.has(active)) active.clear();
  return Dict{{"owned", std::move(owned)},
              {"active", std::move(active)},
              {"shards", std::move(shards)},
              {"essence", std::max<int64_t>(0, in.get_int("essence", 0))}};
}

}  // namespace zerav::Companions
