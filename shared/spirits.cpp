/*
 * Keeps a player's collection of spirits as one state record (owned, teams, team, essence, shards)
 * and computes what it is worth in battle. Transitions take the state by const reference and
 * return a changed copy; those that can refuse return an Outcome with the unchanged state and a
 * message. sanitize brings loaded data into the expected shape, and fit then cuts teams to the
 * slots the hero has open. Reads tolerate odd shapes through teams_of, team_index and entry_level.
 * Level 0 stands for "not owned" throughout, and the first member of a team is its leader.
 */
#include "shared/spirits.hpp"

#include "engine/core/numbers.hpp"
#include "shared/power_calc.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace zerav::Spirits {

namespace {

// Snaps to the nearest 0.01, halves upward.
double snap_hundredths_up(double x) {
  return std::floor(x * 100.0 + 0.5) / 100.0;
}

// Linear growth with factor 1 at level 1; power_of and deploy_bonus share it, so both scale alike.
double growth(int level) {
  return 1.0 + LEVEL_STEP * (level - 1);
}

std::string name_or_id(std::string_view id) {
  const Entry* e = find(id);
  return std::string(e ? e->name : id);
}

// An owned value is either a record or a bare level number; anything else reads as level 1. The
// clamp keeps a huge bare number within int before the cast.
int entry_level(const Value& v) {
  if (v.is_dict()) return static_cast<int>(v.dict().get_int("level", 1));
  if (v.is_number()) return static_cast<int>(num::clamp_int(v.as_int(1), -1000000, 1000000));
  return 1;
}

// A bare level number stands for a single copy.
int64_t entry_count(const Value& v) {
  return v.is_dict() ? v.dict().get_int("count", 1) : 1;
}

// The owned entry of an id, pointing into the state; nullptr when not owned.
const Value* owned_value(const Dict& state, std::string_view id) {
  const Value* owned = state.find("owned");
  return owned && owned->is_dict() ? owned->dict().find(id) : nullptr;
}

int64_t count_of(const Dict& state, std::string_view id) {
  const Value* v = owned_value(state, id);
  return v ? entry_count(*v) : 0;
}

// Clamped because the result indexes the teams array directly in team, deploy and summon.
int team_index(const Dict& state) {
  return static_cast<int>(num::clamp_int(state.get_int("team", 0), 0, TEAMS - 1));
}

// Both teams as lists, whatever shape the state holds.
std::array<List, TEAMS> teams_of(const Dict& state) {
  std::array<List, TEAMS> out;
  // Missing teams come out empty, and lists beyond TEAMS are ignored.
  const List raw = state.get_list("teams");
  for (size_t i = 0; i < out.size() && i < raw.size(); ++i) out[i] = raw[i].to_list();
  return out;
}

void set_teams(Dict& state, const std::array<List, TEAMS>& teams) {
  state.set("teams", List(teams.begin(), teams.end()));
}

bool holds(const List& team_list, std::string_view id) {
  return std::any_of(team_list.begin(), team_list.end(),
                     [&](const Value& v) { return v.is_text() && v.text() == id; });
}

void drop_from(List& team_list, std::string_view id) {
  std::erase_if(team_list, [&](const Value& v) { return v.is_text() && v.text() == id; });
}

Dict owned_entry(int64_t level, int64_t count) {
  return Dict{{"level", level}, {"count", count}};
}

// Maps a pick from 0 to 1 evenly onto the ids of a rarity: with 4 ids, 0.6 gives 2.4 and so the
// third. The clamp lets a pick of exactly 1 take the last id instead of running past the end. A
// rarity without ids gives "".
std::string pick_of(int rarity_index, double pick) {
  const std::vector<std::string> ids = ids_of(rarity_index);
  if (ids.empty()) return "";
  const int64_t n = static_cast<int64_t>(ids.size());
  const int64_t at = num::clamp_int(num::trunc_to_int(pick * static_cast<double>(n)), 0, n - 1);
  return ids[static_cast<size_t>(at)];
}

// Hands back the state as it was, so a caller can store the outcome's state whether or not the
// request succeeded.
Outcome refused(const Dict& state, std::string error) {
  return Outcome{state, std::move(error), ""};
}

Outcome done(Dict state) {
  return Outcome{std::move(state), "", ""};
}

}  // namespace

// ---- Reads ----------------------------------------------------------------------

Dict new_state() {
  return Dict{{"owned", Dict{}},
              {"teams", List{List{}, List{}}},
              {"team", 0},
              {"essence", 0},
              {"shards", Dict{}}};
}

const Entry* find(std::string_view id) {
  for (const Entry& e : CATALOG) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// An unknown id reads as 0, the same as the lowest rarity, so this cannot serve as an existence
// test; use find or level_of for that.
int rarity(std::string_view id) {
  const Entry* e = find(id);
  return e ? e->rarity : 0;
}

// Transitions use a result above 0 as their ownership test.
int level_of(const Dict& state, std::string_view id) {
  const Value* v = owned_value(state, id);
  return v ? entry_level(*v) : 0;
}

int slots(int hero_level) {
  return static_cast<int>(std::count_if(SLOT_LEVELS.begin(), SLOT_LEVELS.end(),
                                        [&](int at) { return hero_level >= at; }));
}

List team(const Dict& state) {
  return teams_of(state)[static_cast<size_t>(team_index(state))];
}

std::string leader(const Dict& state) {
  const List t = team(state);
  return t.empty() ? std::string() : t.front().as_text();
}

// The clamp keeps the POWER index within its four rarities.
int64_t power_of(std::string_view id, int level) {
  const int r = std::clamp(rarity(id), 0, 3);
  return num::round_half_away(POWER[static_cast<size_t>(r)] * growth(level));
}

// Members that are no longer owned add nothing.
int64_t power(const Dict& state) {
  int64_t sum = 0;
  for (const Value& v : team(state)) {
    const std::string id = v.as_text();
    const int level = level_of(state, id);
    if (level > 0) sum += power_of(id, level);
  }
  return sum;
}

Dict deploy_bonus(std::string_view id, int level) {
  Dict out;
  const Entry* e = find(id);
  if (!e) return out;
  // Each value is rounded before bonus sums them, so the team total adds up the same figures that
  // a single spirit shows.
  for (const Stat& s : e->bonus()) out.set(s.key, snap_hundredths_up(s.value * growth(level)));
  return out;
}

Dict bonus(const Dict& state) {
  Dict sum;
  for (const Value& v : team(state)) {
    const std::string id = v.as_text();
    const int level = level_of(state, id);
    if (level <= 0) continue;
    for (const DictEntry& b : deploy_bonus(id, level)) {
      sum.set(b.key, sum.get_float(b.key) + b.value.as_float());
    }
  }
  // The caps bind the team's total, so they are applied after all members are summed; capping each
  // member alone would let a full team exceed them. Stats that no member gives are not created.
  for (const Stat& cap : TEAM_CAP) {
    if (sum.has(cap.key)) sum.set(cap.key, std::min(sum.get_float(cap.key), cap.value));
  }
  return sum;
}

// The _pct keys multiply while crit_rate and evasion add points: atk 200 with atk_pct 5 becomes
// 210. The caps cover the base value plus the bonus. An empty bonus returns the stats untouched,
// without applying those caps.
Dict apply_bonus(const Dict& stats, const Dict& b) {
  if (b.empty()) return stats;
  Dict out = stats;
  out.set("atk", stats.get_float("atk") * (1.0 + b.get_float("atk_pct") / 100.0));
  out.set("hp", stats.get_float("hp") * (1.0 + b.get_float("hp_pct") / 100.0));
  out.set("def", stats.get_float("def") * (1.0 + b.get_float("def_pct") / 100.0));
  out.set("crit_rate", std::min(stats.get_float("crit_rate") + b.get_float("crit_rate"),
                                PowerCalc::CRIT_RATE_CAP));
  out.set("evasion",
          std::min(stats.get_float("evasion") + b.get_float("evasion"), PowerCalc::EVASION_CAP));
  return out;
}

Dict apply(const Dict& stats, const Dict& state) {
  return apply_bonus(stats, bonus(state));
}

// The cost of going from this level to the next: level 3 at rarity 2 costs 10 * 3 * 3 = 90.
// Starting from int64_t keeps the whole product in 64 bits.
int64_t level_cost(int level, int rarity_index) {
  return int64_t{10} * level * (1 + rarity_index);
}

std::optional<Skill> skill(std::string_view id) {
  const Entry* e = find(id);
  if (!e) return std::nullopt;
  return e->skill;
}

// Shortens the base by per_level for each level above 1, down to min_factor. With base 10,
// per_level 0.05 and min_factor 0.5, level 5 gives 8, and from level 11 on it stays at 5.
double level_cooldown(double base, int level, double per_level, double min_factor) {
  return base * std::max(min_factor, 1.0 - per_level * (level - 1));
}

double skill_cooldown(std::string_view id, int level) {
  const Entry* e = find(id);
  return e ? level_cooldown(e->skill.cooldown, level, COOLDOWN_PER_LEVEL, COOLDOWN_MIN_FACTOR)
           : 0.0;
}

double strike_damage(const Dict& state, double owner_attack) {
  // The leader alone strikes; without one, or with one that is not owned, the damage is 0.
  const std::string lead = leader(state);
  const int level = lead.empty() ? 0 : level_of(state, lead);
  if (level <= 0) return 0.0;
  return static_cast<double>(
      num::round_half_away(owner_attack * ATTACK_SHARE * (1.0 + ATTACK_PER_LEVEL * (level - 1))));
}

// Ids come in CATALOG order, so reordering the catalogue changes which spirit a given pick lands
// on.
std::vector<std::string> ids_of(int rarity_index) {
  std::vector<std::string> out;
  for (const Entry& e : CATALOG) {
    if (e.rarity == rarity_index) out.emplace_back(e.id);
  }
  return out;
}

// ---- Transitions ----------------------------------------------------------------

Outcome deploy(const Dict& state, std::string_view id, int hero_level, bool lead) {
  if (level_of(state, id) <= 0) return refused(state, "No tenés ese espíritu");
  Dict out = state;
  std::array<List, TEAMS> teams = teams_of(state);
  List& t = teams[static_cast<size_t>(team_index(state))];
  // Deploying a member again without lead takes it out of the team. With lead it falls through to
  // the move to the front, which needs no free slot.
  if (holds(t, id)) {
    if (!lead) {
      drop_from(t, id);
      set_teams(out, teams);
      return done(std::move(out));
    }
  } else {
    const size_t open = static_cast<size_t>(std::min(TEAM_SIZE, slots(hero_level)));
    if (t.size() >= open) {
      // Finds the first threshold above the hero's level, which relies on SLOT_LEVELS being
      // ascending. The last threshold is the fallback when all are already reached.
      int next = SLOT_LEVELS.back();
      for (int at : SLOT_LEVELS) {
        if (at > hero_level) {
          next = at;
          break;
        }
      }
      return refused(
          state, fmt::format("No quedan ranuras libres (la próxima se abre en nivel {})", next));
    }
    t.emplace_back(std::string(id));
  }
  // Removing before inserting keeps the id in the team once. A newcomer was just appended above,
  // so the size checked against the open slots does not grow here.
  if (lead) {
    drop_from(t, id);
    t.insert(t.begin(), Value(std::string(id)));
  }
  set_teams(out, teams);
  return done(std::move(out));
}

Dict switch_team(const Dict& state) {
  Dict out = state;
  // Advances to the next team and wraps from the last to the first.
  out.set("team", (team_index(state) + 1) % TEAMS);
  return out;
}

Outcome level_up(const Dict& state, std::string_view id) {
  const int level = level_of(state, id);
  if (level <= 0) return refused(state, "No tenés ese espíritu");
  if (level >= MAX_LEVEL) return refused(state, "Ya está en el nivel máximo");
  const int64_t cost = level_cost(level, rarity(id));
  const int64_t essence = state.get_int("essence");
  if (essence < cost)
    return refused(state, fmt::format("Hace falta {} de Esencia espiritual", cost));
  Dict out = state;
  Dict owned = state.get_dict("owned");
  // Rewrites the entry as a full record with its copies kept, which also converts a bare level
  // number.
  owned.set(id, owned_entry(level + 1, count_of(state, id)));
  out.set("owned", std::move(owned));
  out.set("essence", essence - cost);
  return done(std::move(out));
}

Outcome combine(const Dict& state, const std::vector<std::string>& ids, double pick) {
  // This check has to come before ids.front() below, which is undefined on an empty list.
  if (ids.size() != static_cast<size_t>(COMBINE_COUNT)) {
    return refused(state, fmt::format("Elegí {} espíritus", COMBINE_COUNT));
  }
  const int r = rarity(ids.front());
  // Rarity 3 is the top, so there is no higher pool to draw the result from.
  if (r >= 3) return refused(state, "Los legendarios no se combinan");
  std::map<std::string, int64_t, std::less<>> counted;
  for (const std::string& id : ids) {
    if (level_of(state, id) <= 0 || rarity(id) != r) {
      return refused(state, fmt::format("Tienen que ser {} espíritus tuyos de la misma rareza",
                                        COMBINE_COUNT));
    }
    // Counts repeats of the same id against the copies held: with 2 copies owned, a third mention
    // is refused. Nothing has been changed yet at this point, so a refusal costs the player
    // nothing.
    if (++counted[id] > count_of(state, id)) {
      return refused(state, fmt::format("No tenés tantas copias de {}", name_or_id(id)));
    }
  }
  Dict out = state;
  Dict owned = state.get_dict("owned");
  std::array<List, TEAMS> teams = teams_of(state);
  for (const auto& [id, used] : counted) {
    // Spare copies keep the spirit at its level. Using up the last one removes it from every team
    // as well, since members must be owned.
    const int64_t left = count_of(state, id) - used;
    if (left > 0) {
      owned.set(id, owned_entry(level_of(state, id), left));
    } else {
      owned.erase(id);
      for (List& t : teams) drop_from(t, id);
    }
  }
  // The result is one rarity up, so it cannot be one of the ids just spent.
  const std::string got = pick_of(r + 1, pick);
  if (const Value* had = owned.find(got)) {
    // Copied first because had points into owned, which the next line modifies. A repeat gains a
    // copy and keeps its level.
    const Value prev = *had;
    owned.set(got, owned_entry(entry_level(prev), entry_count(prev) + 1));
  } else {
    owned.set(got, owned_entry(1, 1));
  }
  out.set("owned", std::move(owned));
  set_teams(out, teams);
  return Outcome{std::move(out), "", got};
}

// The caller says whether the id is owned: shards of an owned spirit turn into essence, others
// pile up for summoning. The sums saturate, so huge amounts stop at the limit instead of wrapping.
// Unlike add_shards, this does not check the id or the amount.
Dict gain_shards(const Dict& state, std::string_view id, int64_t amount, bool owned,
                 int64_t essence_each) {
  Dict out = state;
  if (owned) {
    out.set("essence", num::sat_add(state.get_int("essence"), num::sat_mul(amount, essence_each)));
  } else {
    Dict shards = state.get_dict("shards");
    shards.set(id, num::sat_add(shards.get_int(id), amount));
    out.set("shards", std::move(shards));
  }
  return out;
}

Dict gain_essence(const Dict& state, int64_t amount) {
  Dict out = state;
  // A negative amount takes essence away, but the balance stops at 0.
  out.set("essence", std::max<int64_t>(0, num::sat_add(state.get_int("essence"), amount)));
  return out;
}

Dict spend_shards(Dict shards, std::string_view id, int64_t held, int64_t used) {
  // Erases a used-up entry rather than storing 0, in line with sanitize, which keeps positive
  // counts alone.
  if (held - used > 0) {
    shards.set(id, held - used);
  } else {
    shards.erase(id);
  }
  return shards;
}

Dict add_shards(const Dict& state, std::string_view id, int64_t amount) {
  if (!find(id) || amount <= 0) return state;
  return gain_shards(state, id, amount, level_of(state, id) > 0, ESSENCE_PER_EXTRA_SHARD);
}

Dict add_essence(const Dict& state, int64_t amount) {
  return gain_essence(state, amount);
}

Outcome summon(const Dict& state, std::string_view id) {
  const Entry* e = find(id);
  if (!e) return refused(state, "Ese espíritu no existe");
  if (level_of(state, id) > 0) return refused(state, "Ya tenés a " + std::string(e->name));
  // Rarity indexes this table directly, so it needs an entry for each rarity used in CATALOG.
  const int64_t need = SHARDS_TO_SUMMON[static_cast<size_t>(e->rarity)];
  Dict shards = state.get_dict("shards");
  const int64_t held_shards = shards.get_int(id);
  if (held_shards < need) {
    return refused(state, fmt::format("Faltan fragmentos: {} / {}", held_shards, need));
  }
  Dict out = state;
  out.set("shards", spend_shards(std::move(shards), id, held_shards, need));
  Dict owned = state.get_dict("owned");
  owned.set(id, owned_entry(1, 1));
  out.set("owned", std::move(owned));
  std::array<List, TEAMS> teams = teams_of(state);
  List& t = teams[static_cast<size_t>(team_index(state))];
  // A spirit summoned while the selected team is empty joins it and so becomes its leader.
  // Otherwise the teams stay as they are.
  if (t.empty()) {
    t.emplace_back(std::string(id));
    set_teams(out, teams);
  }
  return done(std::move(out));
}

Dict fit(const Dict& state, int hero_level) {
  const size_t open = static_cast<size_t>(std::min(TEAM_SIZE, slots(hero_level)));
  std::array<List, TEAMS> teams = teams_of(state);
  // Trims every team, not just the selected one. Members are cut from the end, so the leader stays
  // as long as one slot is open.
  for (List& t : teams) {
    if (t.size() > open) t.resize(open);
  }
  Dict out = state;
  set_teams(out, teams);
  return out;
}

// ---- Drops ----------------------------------------------------------------------

int drop_rarity(double tier) {
  // Walks the weights as consecutive bands over 0..100. With weights 60, 30, 9 and 1, a tier of
  // 0.75 leaves 15 after the first and -15 after the second, giving rarity 1.
  double rest = tier * 100.0;
  for (size_t i = 0; i < DROP_WEIGHTS.size(); ++i) {
    rest -= DROP_WEIGHTS[i];
    if (rest < 0.0) return static_cast<int>(i);
  }
  // Reached when the weights never bring the rest below zero, as with a tier of 1 and weights that
  // add up to 100.
  return 3;
}

// roll decides whether shards fall, tier their rarity and pick the spirit, so the three should be
// separate random numbers. luck multiplies the chance, the shard count and the elite's essence: a
// chance of 0.02 at luck 2 becomes 0.04 and pays 2 shards.
Drop kill_drop(bool elite, double roll, double pick, int luck, double tier) {
  Drop d;
  d.essence = elite ? int64_t{ELITE_ESSENCE} * luck : 0;
  const double chance = (elite ? ELITE_SHARD_CHANCE : KILL_SHARD_CHANCE) * luck;
  if (roll < chance) {
    d.shard = pick_of(drop_rarity(tier), pick);
    d.shards = luck;
  }
  return d;
}

// A chest has no chance roll and no luck factor; its amounts are fixed.
Drop chest_drop(double pick, double tier) {
  return Drop{pick_of(drop_rarity(tier), pick), CHEST_SHARDS, CHEST_ESSENCE};
}

// ---- The combine request's value -------------------------------------------------

std::string combine_value(const std::vector<std::string>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    const Entry* e = find(ids[i]);
    // Writes the position in CATALOG, which works because find returns a pointer into that array.
    // combine_ids reads it back by position, so both ends need the same catalogue order. An
    // unknown id is written as it is.
    out += e ? std::to_string(e - CATALOG.data()) : ids[i];
  }
  return out;
}

std::vector<std::string> combine_ids(std::string_view value) {
  std::vector<std::string> out;
  // Without this, the loop below would turn an empty value into one empty id.
  if (value.empty()) return out;
  size_t start = 0;
  // The <= lets a trailing comma yield a final empty token, so "3," gives two ids.
  while (start <= value.size()) {
    size_t end = value.find(',', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view token = value.substr(start, end - start);
    size_t at = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), at);
    // Just a token that is a number from end to end and inside the catalogue becomes an id.
    // Others, such as "12x", pass through as text, and combine refuses them unless they name an
    // owned spirit.
    if (!token.empty() && ec == std::errc() && ptr == token.data() + token.size() &&
        at < CATALOG.size()) {
      out.emplace_back(CATALOG[at].id);
    } else {
      out.emplace_back(token);
    }
    start = end + 1;
  }
  return out;
}

// ---- Views and sanitizing ----------------------------------------------------------

Dict to_client(const Dict& state, int hero_level) {
  List owned;
  for (const DictEntry& e : state.get_dict("owned")) {
    // The helpers turn bare level numbers into full fields, so the client sees one shape.
    owned.emplace_back(Dict{{"id", e.key},
                            {"rarity", rarity(e.key)},
                            {"level", entry_level(e.value)},
                            {"count", entry_count(e.value)}});
  }
  return Dict{{"teams", state.get("teams")},       {"team", team_index(state)},
              {"owned", std::move(owned)},         {"power", power(state)},
              {"slots", slots(hero_level)},        {"essence", state.get_int("essence")},
              {"shards", state.get_dict("shards")}};
}

Dict sanitize(const Value& raw) {
  if (!raw.is_dict()) return new_state();
  const Dict& in = raw.dict();

  Dict owned;
  for (const DictEntry& e : in.get_dict("owned")) {
    // Unknown ids are dropped here, and because team members must be in owned, they vanish from
    // the teams too.
    if (!find(e.key)) continue;
    if (e.value.is_dict()) {
      const Dict& rec = e.value.dict();
      // Level and count are at least 1 from here on, so a kept entry cannot read as level 0, which
      // would mean not owned.
      owned.set(e.key, owned_entry(num::clamp_int(rec.get_int("level", 1), 1, MAX_LEVEL),
                                   std::max<int64_t>(1, rec.get_int("count", 1))));
    } else {
      // The earlier form: the level alone, one copy.
      const int64_t level = e.value.is_number() ? e.value.as_int(1) : 1;
      owned.set(e.key, owned_entry(num::clamp_int(level, 1, MAX_LEVEL), 1));
    }
  }

  Dict shards;
  for (const DictEntry& e : in.get_dict("shards")) {
    if (!find(e.key) || !e.value.is_number()) continue;
    const int64_t n = e.value.as_int(0);
    if (n > 0) shards.set(e.key, n);
  }

  std::array<List, TEAMS> teams;
  int64_t team_at = 0;
  // Admits a member if there is room, it is owned and it is not there yet. It reads owned by
  // reference, so owned must be complete before the first call and may be moved away only after
  // the last.
  auto add_member = [&](List& t, const std::string& id) {
    if (t.size() < static_cast<size_t>(TEAM_SIZE) && owned.has(id) && !holds(t, id)) {
      t.emplace_back(id);
    }
  };
  if (const Value* given = in.find("teams"); given && given->is_list()) {
    const List& lists = given->list();
    for (size_t i = 0; i < teams.size() && i < lists.size(); ++i) {
      // A malformed team stays empty but keeps its place, so the team index still points at the
      // right one.
      if (!lists[i].is_list()) continue;
      for (const Value& id : lists[i].list()) {
        if (id.is_text()) add_member(teams[i], id.text());
      }
    }
    team_at = num::clamp_int(in.get_int("team", 0), 0, TEAMS - 1);
  } else {
    // The earlier form: one team led by the active spirit, then the others in order.
    add_member(teams[0], in.get_text("active"));
    for (const DictEntry& e : owned) add_member(teams[0], e.key);
  }

  return Dict{{"owned", std::move(owned)},
              {"teams", List(teams.begin(), teams.end())},
              {"team", team_at},
              {"essence", std::max<int64_t>(0, in.get_int("essence", 0))},
              {"shards", std::move(shards)}};
}

}  // namespace zerav::Spirits
