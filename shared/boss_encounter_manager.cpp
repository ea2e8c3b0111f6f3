/*
 * Serves the boss catalogue: a JSON table is parsed into a list of definitions, which lookups, the
 * valley boss choice, strike placement, loot rolls and validation then read. The parsed list is
 * the only state, held in one lazily built table and handed out as shared snapshots. Functions
 * taking a list work on whatever they are given, while the short overloads feed them the current
 * snapshot. Definitions stay loosely typed records, so the rolls and lookups replace or skip bad
 * fields themselves; validation is a separate pass that reports problems and changes nothing.
 * Random results depend only on the arguments and the order of draws from the caller's source.
 */
#include "shared/boss_encounter_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <set>
#include <span>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/numbers.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/grade_db.hpp"
#include "shared/items.hpp"
#include "shared/level_table.hpp"
#include "shared/power_calc.hpp"

namespace zerav::BossEncounterManager {

namespace {

// An empty read is refused, so the file is looked for again on the next use.
List parse_catalogue(const Value& raw, std::vector<std::string>& problems) {
  // Reuses the filter of the uncached read, so cached and direct reads agree on what counts as a
  // definition.
  List out = definitions_of(raw);
  if (out.empty()) problems.push_back("no hay jefes en el archivo");
  return out;
}

const DataTable<List>& table() {
  // A function-local static is built on the first call, and the language runs that initialisation
  // once even if several threads arrive together.
  static const DataTable<List> TABLE(std::string(PATH), parse_catalogue);
  return TABLE;
}

// One shared empty list stands in for a missing table, which lets all() promise a non-null pointer
// without allocating on each call.
const std::shared_ptr<const List>& empty_list() {
  static const std::shared_ptr<const List> EMPTY = std::make_shared<const List>();
  return EMPTY;
}

// The type test comes before text(), so a number or nil under the key counts as not listed.
bool listed_text(const Dict& d, std::string_view key, std::span<const std::string_view> names) {
  const Value& v = d.get(key);
  return v.is_text() && std::find(names.begin(), names.end(), v.text()) != names.end();
}

// A value as a validation line shows it.
std::string shown(const Value& v) {
  if (v.is_text()) return v.text();
  if (v.is_int()) return std::to_string(v.as_int());
  if (v.is_float()) return fmt::format("{}", v.as_float());
  return v.debug_string();
}

// Works on entries that failed other checks: the index may be a number, a text or absent, and each
// still gives a usable prefix, such as "jefe 7" or "jefe ?".
std::string label_of(const Dict& entry) {
  const Value& index = entry.get("index");
  if (index.is_number()) return fmt::format("jefe {}", num::trunc_to_int(index.as_float()));
  if (index.is_text()) return "jefe " + index.text();
  return "jefe ?";
}

// Fractions are cut toward zero, so 12.9 reads as 12; a value that is not a number gives the
// default.
int64_t whole(const Dict& d, std::string_view key, int64_t def = 0) {
  const Value& v = d.get(key);
  return v.is_number() ? num::trunc_to_int(v.as_float()) : def;
}

double level_of(const Dict& boss) {
  return static_cast<double>(whole(boss, "recommended_level"));
}

bool is_spawnable(const Dict& d) {
  const Value& type = d.get("encounter_type");
  const Value& zone = d.get("zone_id");
  return zone.is_text() && zone.text() == "valley" && type.is_text() &&
         (type.text() == "world_boss" || type.text() == "valley_boss");
}

// The pointers lead into the caller's list, so the result must not outlive that list or a change
// to it.
std::vector<const Dict*> sorted_pool(const List& list) {
  std::vector<const Dict*> pool;
  for (const Value& v : list) {
    if (!v.is_dict()) continue;
    if (is_spawnable(v.dict())) pool.push_back(&v.dict());
  }
  // Equal levels keep file order.
  std::stable_sort(pool.begin(), pool.end(),
                   [](const Dict* a, const Dict* b) { return level_of(*a) < level_of(*b); });
  return pool;
}

// Appends the problems of one entry. seen_ids carries the ids of earlier entries across calls, so
// the caller passes the same set for the whole list.
void check_entry(const Dict& e, std::set<std::string>& seen_ids, std::vector<std::string>& out) {
  const std::string label = label_of(e);
  bool complete = true;
  for (std::string_view key : REQUIRED) {
    if (!e.has(key)) {
      out.push_back(fmt::format("{}: falta {}", label, key));
      complete = false;
    }
  }
  const Value& id = e.get("id");
  // The id is recorded before the early return below, so a complete entry that repeats the id of
  // an incomplete one is still reported.
  const bool repeated = id.is_text() && !seen_ids.insert(id.text()).second;
  // With a key missing, the value checks would only repeat the same gap in other words, so they
  // are skipped.
  if (!complete) return;
  if (repeated) out.push_back(label + ": id repetido");
  if (!listed_text(e, "encounter_type", TYPES)) {
    out.push_back(fmt::format("{}: tipo {}", label, shown(e.get("encounter_type"))));
  }
  if (!listed_text(e, "zone_id", ZONES)) {
    out.push_back(fmt::format("{}: zona {}", label, shown(e.get("zone_id"))));
  }
  if (!listed_text(e, "portrait_sheet", SHEETS)) {
    out.push_back(fmt::format("{}: lámina {}", label, shown(e.get("portrait_sheet"))));
  }
  const int64_t level = whole(e, "recommended_level");
  // The range is tested first, so the cast to int in the next branch sees only levels from 1 to
  // MAX_LEVEL.
  if (level < 1 || level > Levels::MAX_LEVEL) {
    out.push_back(fmt::format("{}: nivel fuera de 1 a {}", label, Levels::MAX_LEVEL));
  } else if (e.get_bool("is_special_milestone_boss") !=
             Levels::is_special(static_cast<int>(level))) {
    out.push_back(label + ": el Nivel Especial no coincide con su nivel");
  }
  // Written as negated comparisons so that NaN fails too. A defence of 0 is allowed, which is why
  // its default lies below zero.
  if (!(e.get_float("max_hp") > 0.0) || !(e.get_float("base_atk") > 0.0) ||
      !(e.get_float("base_def", -1.0) >= 0.0) || !(e.get_float("spawn_interval_seconds") > 0.0)) {
    out.push_back(label + ": vida, ataque, defensa o intervalo inválidos");
  }
  const Value& patterns = e.get("aoe_patterns");
  if (!patterns.is_list() || patterns.list().empty()) {
    out.push_back(label + ": sin golpes en área");
  } else {
    for (const Value& p : patterns.list()) {
      const Dict& pattern = p.dict_or_empty();
      if (!listed_text(pattern, "shape", SHAPES) || !(pattern.get_float("radius") > 0.0) ||
          !(pattern.get_float("delay") > 0.0)) {
        out.push_back(label + ": golpe en área inválido");
      }
    }
  }
  const Dict& loot = e.sub("contested_loot_table");
  const Dict& pieces = loot.sub("pieces");
  const int low = GradeDb::index_of(pieces.get_text("grade_min"));
  // An unknown grade_min is caught by low < 0; an unknown grade_max gives a negative index as
  // well, which falls below low.
  if (!loot.has("currencies") || !loot.has("pieces") || low < 0 ||
      GradeDb::index_of(pieces.get_text("grade_max")) < low) {
    out.push_back(label + ": tabla de botín inválida");
  }
  for (const std::string& problem : BossChests::validate_boss(e)) {
    out.push_back(fmt::format("{}: {}", label, problem));
  }
  // The monster view tints the name plate with it and has no fallback.
  const Value& color = e.get("color");
  // The colour is not among the REQUIRED keys, so its absence has to be reported here.
  if (color.is_nil()) {
    out.push_back(label + ": falta color");
  } else if (!color.is_text() || !is_hex_color(color.text())) {
    out.push_back(fmt::format("{}: color {}", label, shown(color)));
  }
}

}  // namespace

// ---- Table access ---------------------------------------------------------------------------

std::shared_ptr<const List> all() {
  std::shared_ptr<const List> t = table().get();
  return t ? t : empty_list();
}

// Anything other than an object with a `bosses` array gives an empty list, and array elements that
// are not objects are dropped, so validation of this result never meets them.
List definitions_of(const Value& raw) {
  List out;
  if (!raw.is_dict()) return out;
  const Value& bosses = raw.dict().get("bosses");
  if (!bosses.is_list()) return out;
  for (const Value& v : bosses.list())
    if (v.is_dict()) out.push_back(v);
  return out;
}

List read(const std::string& path) {
  const std::optional<Value> raw = json::read_file(path);
  return raw ? definitions_of(*raw) : List{};
}

// ---- Lookups --------------------------------------------------------------------------------

const Dict* find_id(const List& list, std::string_view id) {
  for (const Value& v : list) {
    if (!v.is_dict()) continue;
    const Value& own = v.dict().get("id");
    if (own.is_text() && own.text() == id) return &v.dict();
  }
  return nullptr;
}

const Dict* find_index(const List& list, int64_t index) {
  for (const Value& v : list) {
    if (!v.is_dict()) continue;
    const Value& own = v.dict().get("index");
    if (own.is_number() && num::trunc_to_int(own.as_float()) == index) return &v.dict();
  }
  return nullptr;
}

Dict by_id(std::string_view id) {
  // Holding the snapshot keeps the list alive while d points into it; the record is copied out
  // before it is released.
  const auto list = all();
  const Dict* d = find_id(*list, id);
  return d ? *d : Dict{};
}

Dict by_index(int64_t index) {
  const auto list = all();
  const Dict* d = find_index(*list, index);
  return d ? *d : Dict{};
}

std::string_view title_of(const Dict& boss) {
  const Value& type = boss.get("encounter_type");
  if (!type.is_text()) return DEFAULT_TITLE;
  // TYPES and TYPE_TITLES are parallel arrays: a new type needs its title at the same position.
  for (size_t i = 0; i < TYPES.size(); ++i)
    if (TYPES[i] == type.text()) return TYPE_TITLES[i];
  return DEFAULT_TITLE;
}

List spawnable(const List& list) {
  List out;
  for (const Value& v : list) {
    if (v.is_dict() && is_spawnable(v.dict())) out.push_back(v);
  }
  return out;
}

List spawnable() {
  return spawnable(*all());
}

// Takes the highest fitting bosses as a window and rotates within it. With levels 10, 20, 30, 40,
// 50 and an average of 42, four fit, the window is 20, 30, 40, and cursor 4 lands on 30.
Dict pick(const List& list, int average_level, int64_t cursor) {
  const std::vector<const Dict*> pool = sorted_pool(list);
  if (pool.empty()) return {};
  size_t fitting = 0;
  while (fitting < pool.size() && level_of(*pool[fitting]) <= average_level) ++fitting;
  if (fitting == 0) return *pool.front();
  const size_t n = std::min<size_t>(fitting, POOL_TOP);
  const int64_t count = static_cast<int64_t>(n);
  // In C++ the remainder of a negative number is negative, so count is added and the remainder
  // taken again: cursor -1 with count 3 gives 2.
  const int64_t at = ((cursor % count) + count) % count;
  return *pool[fitting - n + static_cast<size_t>(at)];
}

Dict pick(int average_level, int64_t cursor) {
  return pick(*all(), average_level, cursor);
}

// ---- Fights and loot ------------------------------------------------------------------------

double damage_taken(const Dict& boss, double amount) {
  return PowerCalc::mitigate(amount, boss.get_float("base_def"),
                             static_cast<int>(whole(boss, "recommended_level")));
}

std::vector<glm::vec3> strike_points(const Dict& pattern, const glm::vec3& boss_at,
                                     const glm::vec3& prey_at, RandomSource& rng) {
  const std::string shape = pattern.get_text("shape");
  if (shape == "ring") return {boss_at};
  // A circle and any unknown shape both strike the prey's position alone.
  if (shape != "scatter") return {prey_at};
  std::vector<glm::vec3> out{prey_at};
  // The count includes the prey's own point, so 3 means two extra points; 1 or less leaves just
  // the prey. The cap bounds the loop for a huge count.
  const int64_t count = std::min(whole(pattern, "count", SCATTER_COUNT), MAX_PIECES);
  const double spread = pattern.get_float("spread", SCATTER_SPREAD);
  for (int64_t i = 1; i < count; ++i) {
    const double angle = rng.unit() * 2.0 * std::numbers::pi;
    // The factor keeps extra blows off the prey's own spot: with the default spread of 6 they fall
    // between 2.4 and 6 away, at the prey's height.
    const double factor = rng.range(0.4, 1.0);
    out.push_back({static_cast<float>(prey_at.x + std::cos(angle) * factor * spread), prey_at.y,
                   static_cast<float>(prey_at.z + std::sin(angle) * factor * spread)});
  }
  return out;
}

Dict roll_loot(const Dict& boss, RandomSource& rng) {
  const Dict& loot = boss.sub("contested_loot_table");
  const Dict& have = loot.sub("currencies");
  Dict currencies;
  // Every listed currency is set, with 0 for one the table lacks, so readers find all the keys.
  for (std::string_view key : CURRENCIES) currencies.set(key, whole(have, key));
  const Dict& rule = loot.sub("pieces");
  // An unknown lowest grade falls back to index 0, and a highest grade that is unknown or below it
  // is raised to it, so the range always holds at least one grade.
  const int low = std::max(0, GradeDb::index_of(rule.get_text("grade_min")));
  int high = GradeDb::index_of(rule.get_text("grade_max"));
  if (high < low) high = low;
  const double divine = rule.get_float("divine_chance", 0.0);
  std::vector<double> weights;
  for (const Value& w : rule.sub_list("rarity_weights")) weights.push_back(w.as_float());
  const int64_t count = std::clamp<int64_t>(whole(rule, "count"), 0, MAX_PIECES);
  List pieces;
  for (int64_t i = 0; i < count; ++i) {
    // The grade is drawn even when the range holds one grade, so every piece takes four draws.
    const double grade_draw = rng.unit();
    // Maps the draw evenly onto low to high: with 2 to 4, a draw of 0.5 gives 2 + trunc(1.5) = 3.
    // The min holds the result at high should the draw reach 1.
    int64_t grade =
        std::min<int64_t>(low + static_cast<int64_t>(grade_draw * (high - low + 1)), high);
    // A divine hit replaces the drawn grade even when it lies outside the table's range. The draw
    // is taken at chance 0 too, which keeps later draws in place.
    if (rng.unit() < divine) grade = GradeDb::DIVINE;
    const uint32_t slot = rng.next_u32() % static_cast<uint32_t>(Items::SLOTS.size());
    // The clamp keeps the rarity valid when the table lists more weights than there are rarities
    // or the pick gives a negative index.
    const int rarity = std::clamp(rng.weighted_pick(weights), 0, Items::RARITIES - 1);
    pieces.push_back(
        Dict{{"slot", Items::SLOTS[slot]}, {"grade", grade}, {"rarity", int64_t{rarity}}});
  }
  return Dict{{"currencies", std::move(currencies)}, {"pieces", std::move(pieces)}};
}

// ---- Portraits ------------------------------------------------------------------------------

std::optional<Portrait> portrait(const Dict& boss) {
  // Only the named sheets: the file name never comes from the data as a free path.
  if (!listed_text(boss, "portrait_sheet", SHEETS)) return std::nullopt;
  const List& rect = boss.sub_list("portrait_rect");
  if (rect.size() != 4) return std::nullopt;
  for (const Value& v : rect)
    if (!v.is_number()) return std::nullopt;
  Portrait p;
  p.sheet = std::string(SHEET_DIR) + boss.get("portrait_sheet").text() + ".jpg";
  if (!files::resource_exists(p.sheet)) return std::nullopt;
  // Truncated and clamped before narrowing to int, so huge numbers cannot overflow. A negative
  // corner becomes 0, and a negative size becomes 0 and is refused below.
  p.x = static_cast<int>(num::clamp_int(num::trunc_to_int(rect[0].as_float()), 0, 1 << 16));
  p.y = static_cast<int>(num::clamp_int(num::trunc_to_int(rect[1].as_float()), 0, 1 << 16));
  p.width = static_cast<int>(num::clamp_int(num::trunc_to_int(rect[2].as_float()), 0, 1 << 16));
  p.height = static_cast<int>(num::clamp_int(num::trunc_to_int(rect[3].as_float()), 0, 1 << 16));
  if (p.width <= 0 || p.height <= 0) return std::nullopt;
  return p;
}

// ---- Validation -----------------------------------------------------------------------------

std::vector<std::string> validate(const List& list) {
  std::vector<std::string> out;
  if (list.size() != static_cast<size_t>(COUNT)) {
    out.push_back(fmt::format("hay {} jefes y deben ser {}", list.size(), COUNT));
  }
  std::set<std::string> seen_ids;
  // A set, so a repeated index counts once: 40 entries with index 7 twice leave some other number
  // unfilled, which the last loop reports as missing.
  std::set<int64_t> indices;
  for (const Value& v : list) {
    if (!v.is_dict()) {
      out.push_back("una entrada no es un objeto");
      continue;
    }
    const Value& index = v.dict().get("index");
    if (index.is_number()) indices.insert(num::trunc_to_int(index.as_float()));
    check_entry(v.dict(), seen_ids, out);
  }
  for (int64_t i = 1; i <= COUNT; ++i) {
    if (!indices.count(i)) out.push_back(fmt::format("falta el jefe {}", i));
  }
  return out;
}

}  // namespace zerav::BossEncounterManager
