/*
 * Holds the rules of a raid room as functions without state of their own. open_error decides
 * whether a party may enter, max_hp and phase_at follow the boss's health, and strikes turns a
 * pattern and a phase into impacts. The runs record is passed in and a new one handed back, so the
 * caller must keep the result of count_run.
 */
#include "shared/raid_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "shared/boss_encounter_manager.hpp"
#include "shared/domains.hpp"
#include "shared/rules.hpp"

namespace zerav::RaidRules {

List bosses() {
  List out;
  for (const Value& b : *Bosses::all()) {
    if (!b.is_dict()) continue;
    const std::string type = b.dict().get_text("encounter_type");
    if (type == "instance_boss" || type == "raid_boss") out.push_back(b);
  }
  return out;
}

Dict find(std::string_view boss_id) {
  // Searches the filtered list, so a catalogue boss of another encounter type gives an empty
  // record too.
  for (const Value& b : bosses())
    if (b.dict().get_text("id") == boss_id) return b.dict();
  return Dict{};
}

int phase_at(double ratio) {
  int phase = 0;
  // PHASES must stay sorted by falling `from`, since the last match wins: ratio 0.5 passes 1.0 and
  // 0.66 but not 0.33, giving phase 1.
  for (size_t i = 0; i < PHASES.size(); ++i)
    if (PHASES[i].from >= ratio) phase = static_cast<int>(i);
  return phase;
}

double max_hp(const Dict& boss, int members, double scale) {
  // The first member adds nothing: three members give 1 + 0.6 * 2 = 2.2 times the base health.
  const double extra = std::max(0, members - 1);
  return boss.get_float("max_hp") * (1.0 + HP_PER_MEMBER * extra) * scale;
}

bool inside(const glm::dvec3& point) {
  const glm::vec3 p(point);
  return Domains::index_of(p) == Domains::index_of(ARENA) &&
         Rules::flat_distance(p, ARENA) <= ARENA_RADIUS;
}

glm::dvec3 entry_point(int index) {
  // Index 2 stands in the middle and neighbours are 2 m apart: index 0 lands at x 1196, index 4 at
  // x 1204.
  return glm::dvec3(ARENA) + glm::dvec3((index - 2) * 2.0, 0.0, 9.0);
}

std::string open_error(const Dict& boss, int64_t opener, int64_t party_leader, const List& members,
                       int free_rooms, bool any_level) {
  if (boss.empty()) return "Esa sala no existe";
  if (party_leader <= 0 || static_cast<int>(members.size()) < MIN_MEMBERS) {
    return fmt::format("Necesitás un grupo de al menos {} para entrar", MIN_MEMBERS);
  }
  if (opener != party_leader) return "Solo el líder abre la sala";
  if (free_rooms <= 0) return "Todas las salas están ocupadas: probá en un rato";
  // A boss recommended for level 40 admits members from level 30.
  const int64_t need = boss.get_int("recommended_level") - LEVEL_SLACK;
  for (const Value& m : members) {
    const Dict& f = m.dict_or_empty();
    const std::string name = f.get_text("name");
    if (f.get_bool("dead")) return fmt::format("{} está caído", name);
    if (f.get_bool("busy")) return fmt::format("{} está en otra sala o viajando", name);
    if (!any_level && f.get_int("level") < need)
      return fmt::format("{} necesita nivel {}", name, need);
  }
  return "";
}

int64_t runs_today(const Dict& runs, std::string_view account, std::string_view day) {
  const Dict& e = runs.get(account).dict_or_empty();
  // A count from another day reads as 0, so no reset at midnight is needed.
  return e.get_text("day") == day ? std::max<int64_t>(0, e.get_int("count")) : 0;
}

Dict count_run(const Dict& runs, std::string_view account, std::string_view day) {
  // Entries of other days are dropped here, which keeps the record from growing.
  Dict out;
  for (const auto& r : runs) {
    const int64_t n = runs_today(runs, r.key, day);
    if (n > 0) out.set(r.key, Dict{{"day", std::string(day)}, {"count", n}});
  }
  out.set(account, Dict{{"day", std::string(day)}, {"count", runs_today(runs, account, day) + 1}});
  return out;
}

StrikeSet strikes(const Dict& boss, int phase, const Dict& pattern, const glm::dvec3& boss_at,
                  const std::vector<glm::dvec3>& targets, RandomSource& rng) {
  const Phase& p = PHASES[static_cast<size_t>(std::clamp(phase, 0, 2))];
  const double damage =
      boss.get_float("base_atk") * pattern.get_float("damage_mult", 1.0) * p.damage;
  StrikeSet out;
  // An empty list must not reach the modulo below. One target is drawn for the whole pattern.
  if (!targets.empty()) {
    const glm::dvec3 prey = targets[rng.next_u32() % targets.size()];
    const std::string shape = pattern.get_text("shape", "circle");
    for (const glm::vec3& at :
         Bosses::strike_points(pattern, glm::vec3(boss_at), glm::vec3(prey), rng)) {
      out.strikes.push_back(
          {glm::dvec3(at), pattern.get_float("radius"), pattern.get_float("delay"), damage, shape});
    }
  }
  // Phases 1 and 2 both have an extra, so the rain falls in the last phase as well and the nova
  // comes on top of it.
  if (!p.extra.empty()) {
    for (const glm::dvec3& t : targets) {
      out.strikes.push_back({t, RAIN_RADIUS, EXTRA_DELAY, damage * RAIN_DAMAGE, "circle"});
    }
  }
  if (p.extra == "nova") {
    out.strikes.push_back({boss_at, NOVA_RADIUS, EXTRA_DELAY + NOVA_EXTRA_DELAY, damage, "circle"});
  }
  // A pattern used every 10 s comes every 5.5 s in the last phase.
  out.every = pattern.get_float("every") * p.every;
  return out;
}

Dict view(std::string_view boss_id, int64_t monster, double scaled_hp, int phase) {
  const int ph = std::clamp(phase, 0, 2);
  return Dict{{"boss", boss_id},
              {"monster", monster},
              {"max_hp", scaled_hp},
              {"phase", int64_t{ph}},
              {"phase_name", PHASES[static_cast<size_t>(ph)].name}};
}

}  // namespace zerav::RaidRules
