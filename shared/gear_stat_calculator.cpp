/*
 * Loads a balance table from JSON and computes gear stats from it. parse turns the raw value into
 * arrays indexed by slot, family and grade, and lists its problems; the cached table and check()
 * both go through it, so they apply the same rules. piece adds one item's stats to a running
 * record, scaled by refine_factor. apply_set comes after the pieces are summed, because its
 * percentage multiplies the totals. The shared state is the cached table, which each calculation
 * fetches through table() and does without when it is null.
 */
#include "shared/gear_stat_calculator.hpp"

#include "engine/core/data_table.hpp"
#include "engine/core/numbers.hpp"
#include "shared/grade_db.hpp"
#include "shared/items.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <utility>

namespace zerav::GearStatCalculator {

namespace {

constexpr std::array<std::string_view, 3> FAMILIES = {"weapon", "armor", "jewel"};
constexpr std::array<std::string_view, 3> SET_KEYS = {"3", "5", "9"};

using Stats = std::vector<std::pair<std::string, double>>;  // stat key to value, file order

// Numeric fields start at 0 and stat lists start empty, so a section that was rejected or left out
// grants nothing. The outer index of pieces follows Items::SLOTS, that of tier_bonus follows
// FAMILIES and that of set_bonus follows SET_KEYS; reordering one of those lists also changes
// which row a literal index reads in set_percent.
struct Table {
  std::array<double, GradeDb::COUNT> refine{};
  std::array<double, GradeDb::COUNT> stat_mult{};
  std::vector<std::pair<std::string, Stats>> weapon_by_class;
  Stats points_per_percent;
  std::array<Stats, Items::SLOTS.size()> pieces;
  std::array<std::array<Stats, GradeDb::COUNT>, FAMILIES.size()> tier_bonus;
  std::array<std::array<double, GradeDb::COUNT>, SET_KEYS.size()> set_bonus{};
  double set5_crit_rate = 0.0;
  std::array<double, GradeDb::COUNT> set9_pc_bonus{};
};

// The result indexes arrays parallel to `names`; -1 must be caught before it is cast to size_t.
int index_in(std::span<const std::string_view> names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

bool finite_number(const Value& v) {
  return v.is_number() && std::isfinite(v.as_float());
}

double lookup(const Stats& stats, std::string_view key, double def) {
  for (const auto& [k, v] : stats)
    if (k == key) return v;
  return def;
}

// Reads a record of stat key to number; every problem goes to `problems` under `where`.
Stats read_stats(const Value& v, const std::string& where, std::vector<std::string>& problems,
                 bool positive = false) {
  // A bad entry is reported and left out while the loop goes on, so one pass lists the faults of
  // the whole record.
  Stats out;
  if (!v.is_dict()) {
    problems.push_back(fmt::format("{}: no es un registro", where));
    return out;
  }
  for (const auto& e : v.dict()) {
    if (!Items::is_stat(e.key)) {
      problems.push_back(fmt::format("{}: estadística desconocida «{}»", where, e.key));
    } else if (!finite_number(e.value)) {
      problems.push_back(fmt::format("{}.{}: no es un número", where, e.key));
    } else if (positive && !(e.value.as_float() > 0.0)) {
      // Needed for points_per_percent, whose values are divisors in piece; a 0 there would give an
      // infinite stat.
      problems.push_back(fmt::format("{}.{}: debe ser mayor que 0", where, e.key));
    } else {
      out.emplace_back(e.key, e.value.as_float());
    }
  }
  return out;
}

// Reads an array of eight numbers indexed by grade.
std::array<double, GradeDb::COUNT> read_by_grade(const Value& v, const std::string& where,
                                                 std::vector<std::string>& problems) {
  std::array<double, GradeDb::COUNT> out{};
  // A list of the wrong length is refused whole, since its entries could no longer be matched to
  // grades.
  if (!v.is_list() || v.list().size() != GradeDb::COUNT) {
    problems.push_back(fmt::format("{}: se esperan {} números", where, GradeDb::COUNT));
    return out;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    if (!finite_number(v.list()[i])) {
      problems.push_back(fmt::format("{}[{}]: no es un número", where, i));
    } else {
      out[i] = v.list()[i].as_float();
    }
  }
  return out;
}

Table parse(const Value& raw, std::vector<std::string>& problems) {
  Table t;
  if (!raw.is_dict()) {
    problems.emplace_back("la tabla no es un objeto JSON");
    return t;
  }
  const Dict& d = raw.dict();

  const Value& grades = d.get("grades");
  if (!grades.is_dict()) {
    problems.emplace_back("grades: falta o no es un registro");
  } else {
    // Walking the known grades finds missing rows; the second loop below walks the file's own keys
    // to find misspelt ones. Both are needed, as a typo shows up once in each.
    for (int g = 0; g < GradeDb::COUNT; ++g) {
      const auto name = GradeDb::GRADES[static_cast<size_t>(g)];
      const Value& row = grades.dict().get(name);
      const auto where = fmt::format("grades.{}", name);
      if (!row.is_dict()) {
        problems.push_back(fmt::format("{}: falta el grado", where));
        continue;
      }
      for (const char* key : {"refine", "stat_mult"}) {
        const Value& v = row.dict().get(key);
        if (!finite_number(v) || v.as_float() < 0.0) {
          problems.push_back(fmt::format("{}.{}: falta o no es un número no negativo", where, key));
        }
      }
      t.refine[static_cast<size_t>(g)] = row.dict().get_float("refine");
      t.stat_mult[static_cast<size_t>(g)] = row.dict().get_float("stat_mult");
    }
    for (const auto& e : grades.dict())
      if (GradeDb::index_of(e.key) < 0)
        problems.push_back(fmt::format("grades: grado desconocido «{}»", e.key));
  }

  // This section is optional: without it, or for a hero it does not name, piece uses a factor of
  // 1.
  if (const Value& w = d.get("weapon_by_class"); !w.is_nil()) {
    if (!w.is_dict()) {
      problems.emplace_back("weapon_by_class: no es un registro");
    } else {
      for (const auto& e : w.dict())
        t.weapon_by_class.emplace_back(e.key,
                                       read_stats(e.value, "weapon_by_class." + e.key, problems));
    }
  }
  if (const Value& p = d.get("points_per_percent"); !p.is_nil())
    t.points_per_percent = read_stats(p, "points_per_percent", problems, true);

  const Value& pieces = d.get("pieces");
  if (!pieces.is_dict()) {
    problems.emplace_back("pieces: falta o no es un registro");
  } else {
    for (size_t s = 0; s < Items::SLOTS.size(); ++s) {
      const Value& row = pieces.dict().get(Items::SLOTS[s]);
      const auto where = fmt::format("pieces.{}", Items::SLOTS[s]);
      if (row.is_nil()) {
        problems.push_back(fmt::format("{}: falta la ranura", where));
      } else {
        t.pieces[s] = read_stats(row, where, problems);
      }
    }
    for (const auto& e : pieces.dict())
      if (!Items::is_slot(e.key))
        problems.push_back(fmt::format("pieces: ranura desconocida «{}»", e.key));
  }

  const Value& tiers = d.get("tier_bonus_stats");
  if (!tiers.is_dict()) {
    problems.emplace_back("tier_bonus_stats: falta o no es un registro");
  } else {
    for (size_t f = 0; f < FAMILIES.size(); ++f) {
      const Value& fam = tiers.dict().get(FAMILIES[f]);
      const auto where = fmt::format("tier_bonus_stats.{}", FAMILIES[f]);
      if (!fam.is_dict()) {
        problems.push_back(fmt::format("{}: falta o no es un registro", where));
        continue;
      }
      // Only the grades present are read. A grade missing from a family is not a problem; its
      // bonus list stays empty and adds nothing.
      for (const auto& e : fam.dict()) {
        const int g = GradeDb::index_of(e.key);
        if (g < 0) {
          problems.push_back(fmt::format("{}: grado desconocido «{}»", where, e.key));
          continue;
        }
        t.tier_bonus[f][static_cast<size_t>(g)] =
            read_stats(e.value, where + "." + e.key, problems);
      }
    }
  }

  const Value& sets = d.get("set_bonus");
  if (!sets.is_dict()) {
    problems.emplace_back("set_bonus: falta o no es un registro");
  } else {
    for (size_t k = 0; k < SET_KEYS.size(); ++k)
      t.set_bonus[k] = read_by_grade(sets.dict().get(SET_KEYS[k]),
                                     fmt::format("set_bonus.{}", SET_KEYS[k]), problems);
  }

  // Optional as well: when absent, five pieces add 0 to crit_rate.
  if (const Value& c = d.get("set5_crit_rate"); !c.is_nil()) {
    if (!finite_number(c)) {
      problems.emplace_back("set5_crit_rate: no es un número");
    } else {
      t.set5_crit_rate = c.as_float();
    }
  }
  t.set9_pc_bonus = read_by_grade(d.get("set9_pc_bonus"), "set9_pc_bonus", problems);
  return t;
}

// The table is read on first use and kept once sound; until then every use looks again, and
// each new problem is logged once.
std::shared_ptr<const Table> table() {
  // Built on the first call and shared by later ones. Callers hold the returned shared_ptr in a
  // local while they use references into the table, which keeps it alive for that long.
  static const DataTable<Table> TABLE(std::string(PATH), parse);
  return TABLE.get();
}

void add_to(Dict& d, std::string_view key, double amount) {
  d.set(key, d.get_float(key) + amount);
}

bool valid_grade(int grade) {
  return grade >= 0 && grade < GradeDb::COUNT;
}

}  // namespace

std::string family(std::string_view slot) {
  if (slot == "weapon") return "weapon";
  if (index_in(JEWELS, slot) >= 0) return "jewel";
  return "armor";
}

double refine_factor(int grade, int plus) {
  const std::shared_ptr<const Table> t = table();
  if (!t || !valid_grade(grade)) return 1.0;
  // The gain is linear, not compounded: with a refine gain of 0.05, plus 4 gives 1 + 0.05 x 4 =
  // 1.2.
  return 1.0 + t->refine[static_cast<size_t>(grade)] * plus;
}

// Base stats are scaled by hero, grade, refinement and quality; the family's tier bonus is then
// added without that scaling. `result` is taken by value and returned, so calls can be chained
// over the worn pieces.
Dict piece(Dict result, std::string_view slot, int grade, int plus, double quality,
           std::string_view hero) {
  const std::shared_ptr<const Table> t = table();
  // The slot has to be checked here, because family() answers "armor" for an unknown name and
  // would still lead to a bonus.
  const int s = index_in(Items::SLOTS, slot);
  if (!t || s < 0 || !valid_grade(grade)) return result;
  const auto g = static_cast<size_t>(grade);
  const double refine = refine_factor(grade, plus) * quality;

  // Stays null for slots other than the weapon and for unlisted heroes. It points into the table,
  // so `t` must outlive it.
  const Stats* hero_factors = nullptr;
  if (slot == "weapon")
    for (const auto& [id, factors] : t->weapon_by_class)
      if (id == hero) hero_factors = &factors;

  for (const auto& [key, value] : t->pieces[static_cast<size_t>(s)]) {
    const double base = value * (hero_factors ? lookup(*hero_factors, key, 1.0) : 1.0);
    if (index_in(FLAT, key) >= 0) {
      // Whole-point stats are rounded per piece, before they are summed. A base of 100 with
      // stat_mult 1.5, refine factor 1.2 and quality 1 adds 180.
      add_to(result, key,
             static_cast<double>(num::round_half_away(base * t->stat_mult[g] * refine)));
    } else {
      // Other stats turn points into percent and stay unrounded. Here the grade counts through
      // 0.25 per step instead of stat_mult: 50 points at 10 per percent, grade 2 and refine 1.2
      // give 5 x 1.5 x 1.2 = 9.
      add_to(result, key,
             base / lookup(t->points_per_percent, key, 1.0) * (1.0 + 0.25 * grade) * refine);
    }
  }

  const std::string fam = family(slot);
  const int f = index_in(FAMILIES, fam);
  // PIECES_IN_FAMILY must keep the order of FAMILIES, since `f` indexes both. Each piece brings
  // its share: an armor bonus of 10 adds 2 per piece and reaches 10 only with all five.
  const double share = PIECES_IN_FAMILY[static_cast<size_t>(f)].pieces;
  for (const auto& [key, value] : t->tier_bonus[static_cast<size_t>(f)][g])
    add_to(result, key, value / share);
  return result;
}

double set_percent(int grade, int pieces) {
  const std::shared_ptr<const Table> t = table();
  if (!t || !valid_grade(grade)) return 0.0;
  const auto g = static_cast<size_t>(grade);
  // Tested from the highest threshold down, so the bonuses do not add up: 7 pieces get the "5" row
  // alone.
  if (pieces >= 9) return t->set_bonus[2][g];
  if (pieces >= 5) return t->set_bonus[1][g];
  if (pieces >= 3) return t->set_bonus[0][g];
  return 0.0;
}

// Call it once, on the summed stats; a second call would raise the already raised values again.
Dict apply_set(const Dict& total, int grade, int pieces) {
  Dict out = total;
  const double percent = set_percent(grade, pieces);
  // A percent of 0 also skips the crit_rate and pc_bonus additions below. Passing this test
  // implies a valid grade, which the index into set9_pc_bonus relies on.
  if (!(percent > 0.0)) return out;
  const std::shared_ptr<const Table> t = table();  // loaded, since the percent came from it
  for (std::string_view key : FLAT) {
    // With 3 or 4 pieces only atk and def grow; from 5 on hp and chi do too. At 10 percent, 203
    // becomes 223.3 and is rounded to 223.
    if (pieces < 5 && key != "atk" && key != "def") continue;
    out.set(key, static_cast<double>(
                     num::round_half_away(out.get_float(key) * (1.0 + percent / 100.0))));
  }
  if (pieces >= 5) add_to(out, "crit_rate", t->set5_crit_rate);
  if (pieces >= 9) add_to(out, "pc_bonus", t->set9_pc_bonus[static_cast<size_t>(grade)]);
  return out;
}

std::vector<std::string> check(const Value& raw) {
  std::vector<std::string> problems;
  // The parsed table is dropped; only the problem list matters here, and the cached table is left
  // untouched.
  parse(raw, problems);
  return problems;
}

bool ready() {
  return table() != nullptr;
}

}  // namespace zerav::GearStatCalculator
