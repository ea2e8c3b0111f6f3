/*
 * Fuses pairs of equal rune stones by percent tables, keeps counted stone inventories and rolls
 * stones from chests. Two cached JSON tables drive it: the fusion table and the rune table that it
 * names. A stone is a record or an id:grade:level key, and an inventory maps such keys to counts.
 * fuse_from_inventory reads the key, lets fuse check the pair and pick an outcome, then books the
 * result through inv_add. Fusion and inventory functions return new records, so the caller must
 * store what comes back.
 */
#include "shared/rune_stone_upgrade_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "shared/grade_db.hpp"

namespace zerav::RuneStoneUpgradeManager {

namespace {

// Stone keys travel in the rune request, whose value is cut to 32 characters, with ":p"
// appended for a protected fusion.
constexpr size_t REQUEST_VALUE_MAX = 32;
// Data files ask for stones by count; a broken table must not make a loop without end.
constexpr int64_t MAX_STONES_PER_RESULT = 100;

const JsonTable& fusion_table() {
  static const JsonTable TABLE(std::string(PATH), data_tables::nonempty_object);
  return TABLE;
}

// The path of a rune table inside the data folder, or "" (with a logged line) for another one.
std::string data_path(std::string_view path) {
  std::filesystem::path rel{std::string(path)};
  // Normalised before the test, so that "data/../x.json" is judged as "x.json" and refused, while
  // "data/./x.json" passes.
  rel = rel.lexically_normal();
  if (rel.empty() || rel.is_absolute() || *rel.begin() != "data") {
    log::warn("Tabla de runas fuera de la carpeta de datos: {}", path);
    return "";
  }
  return rel.string();
}

int64_t table_int(const Dict& t, std::string_view key, int64_t def) {
  const Value& v = t.get(key);
  // A value of another type, such as the text "12", gives the default instead of being converted.
  return v.is_number() ? v.as_int(def) : def;
}

// Levels are held to a sane ladder so that a broken table cannot make endless walks.
constexpr int64_t LEVEL_CEILING = 1000;
int64_t max_level(const Dict& t) {
  return std::clamp<int64_t>(table_int(t, "max_level", 12), 0, LEVEL_CEILING);
}
int64_t min_level(const Dict& t) {
  return std::clamp<int64_t>(table_int(t, "min_level", 0), 0, LEVEL_CEILING);
}
int64_t step_of(const Dict& t) {
  // At least 1: can_fuse takes the level modulo the step, and validate advances by it, so 0 would
  // divide by zero or loop without end.
  return std::max<int64_t>(1, table_int(t, "step", 2));
}
int64_t required_stones(const Dict& t) {
  return table_int(t, "required_stones", 2);
}
int64_t max_stack(const Dict& t) {
  return table_int(t, "max_stack", 9999);
}

std::string protector_currency(const Dict& t) {
  return t.get_dict("protector").get_text("currency", "wards");
}

const List& rune_list(const Dict& stones) {
  // Static because a reference is returned and has to outlive the call.
  static const List empty;
  const Value& v = stones.get("rune_stones");
  return v.is_list() ? v.list() : empty;
}

// The pointer leads into `stones`, so the caller must keep the snapshot it came from while using
// it.
const Dict* find_rune(const Dict& stones, std::string_view rune_id) {
  for (const Value& r : rune_list(stones)) {
    if (r.is_dict() && r.dict().get_text("rune_id") == rune_id) return &r.dict();
  }
  return nullptr;
}

// The cached tables; callers keep the snapshot alive while they read from it. An empty read is
// not kept, so the next use reads the file again.
JsonTable::Snapshot fusion_ptr();
JsonTable::Snapshot stones_ptr();

bool parse_whole(std::string_view s, int64_t& out) {
  // std::from_chars accepts no leading plus, so one is removed here: "+5" gives 5.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  // The whole text must be used up: "5x" stops at the x and is refused.
  return ec == std::errc{} && p == e;
}

std::vector<std::string_view> split_colons(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t c = key.find(':', start);
    if (c == std::string_view::npos) {
      // The rest after the last colon is a part too, so an empty key gives one empty part and
      // "a::b" gives three.
      parts.push_back(key.substr(start));
      return parts;
    }
    parts.push_back(key.substr(start, c - start));
    start = c + 1;
  }
}

double percent_of(const Dict& row, std::string_view outcome) {
  return row.get(outcome).as_float(0.0);
}

// The wallet goes back as it came, so a refused fusion costs nothing.
Dict refusal(const Dict& wallet, const std::string& error) {
  return Dict{{"outcome", NOTHING},
              {"stones", List{}},
              {"wallet", wallet},
              {"protected", false},
              {"error", error}};
}

}  // namespace

Dict read(std::string_view path) {
  const std::string rel = data_path(path);
  // A refused path, a missing file, a failed read and a top level that is not an object all end as
  // an empty record.
  if (rel.empty()) return {};
  auto full = files::resource_path(rel);
  if (!full) return {};
  auto v = json::read_file(*full);
  if (!v || !v->is_dict()) return {};
  return v->dict();
}

namespace {
JsonTable::Snapshot fusion_ptr() {
  return fusion_table().snapshot();
}

// The rune table is the one the fusion table names: without a fusion table there is none, so
// every stone is refused until the fusion file can be read.
const JsonTable* stones_table(const Dict& fusion) {
  if (fusion.empty()) return nullptr;
  const std::string path = data_path(fusion.get_text("stones_file", DEFAULT_STONES_FILE));
  return path.empty() ? nullptr : &JsonTable::at(path, data_tables::nonempty_object);
}

JsonTable::Snapshot stones_ptr() {
  const JsonTable* stones = stones_table(*fusion_ptr());
  if (stones) return stones->snapshot();
  // Static because the returned snapshot points at it and has no owner to keep it alive.
  static const Dict none;
  return {nullptr, &none};
}
}  // namespace

Dict data() {
  return *fusion_ptr();
}

Dict stones_data() {
  return *stones_ptr();
}

void reload() {
  // The rune table is found through the fusion table, so it is looked up and reloaded before the
  // fusion table itself is.
  if (const JsonTable* stones = stones_table(*fusion_ptr())) stones->reload();
  fusion_table().reload();
}

Dict rune(std::string_view rune_id) {
  const auto stones = stones_ptr();
  const Dict* r = find_rune(*stones, rune_id);
  // Copied out here, because the pointer is good only while the local snapshot lives.
  return r ? *r : Dict{};
}

Dict make_stone(std::string_view rune_id, int64_t grade, int64_t level) {
  return Dict{{"rune_id", std::string(rune_id)}, {"grade", grade}, {"level", level}};
}

std::string level_key(int64_t level) {
  return fmt::format("+{}", level);
}

std::string key_of(const Dict& stone) {
  // The inverse of stone_of: RUNE_01 with grade 3 and level 4 gives "RUNE_01:3:4".
  return fmt::format("{}:{}:{}", stone.get_text("rune_id"), stone.get_int("grade"),
                     stone.get_int("level"));
}

Dict stone_of(std::string_view key) {
  const auto parts = split_colons(key);
  // Exactly three parts: a key that still carries the ":p" of a protected fusion has four and is
  // refused, so the mark must come off first.
  if (parts.size() != 3) return {};
  int64_t grade = 0;
  int64_t level = 0;
  if (!parse_whole(parts[1], grade) || !parse_whole(parts[2], level)) return {};
  if (grade < 0 || grade >= GradeDb::COUNT) return {};
  if (level < 0 || level > max_level(*fusion_ptr())) return {};
  // The id must be in the rune table, so a well-formed key for an unknown rune gives an empty
  // record as well.
  if (!find_rune(*stones_ptr(), parts[0])) return {};
  return make_stone(parts[0], grade, level);
}

std::string title(const Dict& stone) {
  const Dict r = rune(stone.get_text("rune_id"));
  const std::string name = r.get_text("nombre", stone.get_text("rune_id"));
  return fmt::format("{} [{}] {}", name, GradeDb::name(stone.get_int("grade")),
                     level_key(stone.get_int("level")));
}

Dict stat_at(const Dict& stone) {
  const Dict r = rune(stone.get_text("rune_id"));
  // Stats are keyed with the plus sign, as "+4", unlike the rows of rates_by_level, which use a
  // bare "4".
  return r.get_dict("stats_por_nivel").get_dict(level_key(stone.get_int("level")));
}

int64_t pc_of(const Dict& stone) {
  const Dict r = rune(stone.get_text("rune_id"));
  const double base =
      r.get_dict("aporte_pc_por_grado").get_float(GradeDb::name(stone.get_int("grade")), 0.0);
  const double per_level = fusion_ptr()->get_float("pc_per_level_pct", 0.0);
  const double level = static_cast<double>(stone.get_int("level"));
  // The level bonus is a percentage of the grade's base: base 100 with 5 % per level at level 4
  // gives 100 * 1.2 = 120.
  return num::round_half_away(base * (1.0 + per_level / 100.0 * level));
}

Dict rates(int64_t level) {
  // Held in a local so that `table`, a reference into it, stays valid until the row is copied out.
  const auto fusion = fusion_ptr();
  const Value& table = fusion->get("rates_by_level");
  if (!table.is_dict()) return {};
  return table.dict().get_dict(fmt::format("{}", level));
}

// An empty text means the pair may be fused; otherwise the first failed check gives the message.
// The checks run from the stones themselves to the table, so by the time the level is read, both
// stones are known to share it.
std::string can_fuse(const Dict& a, const Dict& b) {
  if (a.empty() || b.empty()) return "Hacen falta 2 piedras.";
  const auto stones = stones_ptr();
  if (!find_rune(*stones, a.get_text("rune_id")) || !find_rune(*stones, b.get_text("rune_id"))) {
    return "La runa no existe.";
  }
  if (a.get_text("rune_id") != b.get_text("rune_id")) {
    return "Las piedras tienen que ser de la misma runa.";
  }
  if (a.get_int("grade") != b.get_int("grade")) {
    return "Las piedras tienen que ser del mismo grado.";
  }
  if (a.get_int("level") != b.get_int("level")) {
    return "Las piedras tienen que tener el mismo nivel.";
  }
  const auto snapshot = fusion_ptr();
  const Dict& t = *snapshot;
  const int64_t level = a.get_int("level");
  if (level >= max_level(t)) return "La piedra ya está en su nivel máximo.";
  // Levels between the steps have no fusion: with a step of 2, level 3 leaves a remainder of 1 and
  // is refused.
  if (level < min_level(t) || level % step_of(t) != 0) {
    return "Solo se funden piedras +0, +2, +4, +6, +8 y +10.";
  }
  if (rates(level).empty()) return "Ese nivel no tiene probabilidades definidas.";
  return "";
}

std::string pick(int64_t level, double roll) {
  const Dict row = rates(level);
  double total = 0.0;
  for (std::string_view outcome : OUTCOMES) {
    // Adds the percentages up until they pass the roll, which runs from 0 to 100. With the first
    // two outcomes at 40 and 35, a roll of 50 is not under 40 but is under 75, so the second is
    // picked. The strict comparison keeps an outcome of 0 % from being picked by a roll of 0.
    total += percent_of(row, outcome);
    if (total > roll) return std::string(outcome);
  }
  // Reached when the row adds up to no more than the roll, for instance by rounding or an empty
  // row.
  return "BREAK";
}

Dict fuse(const Dict& a, const Dict& b, const Dict& wallet, double roll, bool protect) {
  // Checked before the roll is used, so a refused pair comes back with the outcome NOTHING.
  const std::string refused = can_fuse(a, b);
  if (!refused.empty()) return refusal(wallet, refused);

  const auto snapshot = fusion_ptr();
  const Dict& t = *snapshot;
  const std::string outcome = pick(a.get_int("level"), roll);
  const Dict outputs = t.get_dict("outputs");
  // Tested before the protector is paid, so an incomplete table takes nothing from the wallet.
  if (!outputs.has(outcome)) return refusal(wallet, "La tabla de fusión está incompleta.");
  Dict output = outputs.get_dict(outcome);
  Dict paid = wallet;
  bool saved = false;
  // The protector is paid only when the roll breaks the stones, so asking for it costs nothing on
  // the other outcomes. The outcome stays BREAK even when it helps; `protected` tells the two
  // cases apart.
  if (outcome == "BREAK" && protect) {
    const Dict protector = t.get_dict("protector");
    const std::string currency = protector.get_text("currency", "wards");
    const int64_t cost = table_int(protector, "cost", 1);
    // A table without on_break or a wallet short of the cost leaves the plain BREAK output in
    // force.
    if (protector.has("on_break") && paid.get_int(currency) >= cost) {
      paid.set(currency, paid.get_int(currency) - cost);
      output = protector.get_dict("on_break");
      saved = true;
    }
  }
  // The table decides how many stones come back; a negative count gives none.
  const int64_t count = std::clamp<int64_t>(output.get_int("stones"), 0, MAX_STONES_PER_RESULT);
  // A stone never leaves the ladder: below +0 gives +0, above the top gives the top.
  const int64_t level =
      std::clamp<int64_t>(a.get_int("level") + output.get_int("delta"), 0, max_level(t));
  List stones;
  for (int64_t i = 0; i < count; ++i) {
    // Results keep the rune and grade of the first stone, which can_fuse has found equal to the
    // second's. Only the level moves: +10 with a delta of 2 becomes +12.
    stones.push_back(make_stone(a.get_text("rune_id"), a.get_int("grade"), level));
  }
  return Dict{{"outcome", outcome},
              {"stones", std::move(stones)},
              {"wallet", std::move(paid)},
              {"protected", saved},
              {"error", ""}};
}

Dict fuse_from_inventory(const Dict& inventory, std::string_view key, int64_t scrolls, double roll,
                         bool protect) {
  auto refused = [&](const std::string& error) {
    // Hands back the inventory and scroll count as given, so the caller can store the answer
    // whether or not the fusion went through.
    return Dict{{"ok", false},       {"error", error},     {"inventory", inventory},
                {"wards", scrolls},  {"outcome", NOTHING}, {"stones", List{}},
                {"protected", false}};
  };
  const Dict stone = stone_of(key);
  if (stone.empty()) return refused("Esa piedra no existe.");
  const auto snapshot = fusion_ptr();
  const Dict& t = *snapshot;
  const int64_t required = required_stones(t);
  const int64_t held = inv_count(inventory, stone);
  if (held < required) {
    return refused(fmt::format("Hace falta {} piedras iguales y tenés {}.", required, held));
  }
  const std::string currency = protector_currency(t);
  // One key stands for both stones, since a pair must be equal anyway. The scrolls are put in a
  // wallet under the protector's currency and read back under the same name below.
  const Dict result = fuse(stone, stone, Dict{{currency, scrolls}}, roll, protect);
  if (!result.get_text("error").empty()) return refused(result.get_text("error"));

  // The used stones leave before the results enter, because inv_add caps the stack. With a cap of
  // 9999, a full stack that loses 2 and gains 1 ends at 9998; adding first would be cut at the cap
  // and end at 9997.
  Dict inv = inv_add(inventory, stone, -required);
  for (const Value& s : result.get_list("stones")) inv = inv_add(inv, s.to_dict(), 1);
  return Dict{{"ok", true},
              {"error", ""},
              {"inventory", std::move(inv)},
              {"wards", result.get_dict("wallet").get_int(currency)},
              {"outcome", result.get_text("outcome")},
              {"stones", result.get("stones")},
              {"protected", result.get_bool("protected")}};
}

int64_t inv_count(const Dict& inventory, const Dict& stone) {
  return inventory.get_int(key_of(stone), 0);
}

Dict inv_add(const Dict& inventory, const Dict& stone, int64_t change) {
  Dict out = inventory;
  const std::string key = key_of(stone);
  const int64_t held = out.get_int(key, 0);
  // Saturating add: counts come from outside and may be anything.
  int64_t sum = 0;
  // Signed overflow is undefined in C++, so the sum is checked. An overflow upwards takes the
  // largest value, which the clamp below cuts to the stack limit, and one downwards gives 0.
  if (__builtin_add_overflow(held, change, &sum)) {
    sum = change > 0 ? std::numeric_limits<int64_t>::max() : 0;
  }
  // Taking more than is held stops at 0 instead of failing, so callers that must not overdraw
  // compare with inv_count first, as fuse_from_inventory does.
  const int64_t count = std::clamp<int64_t>(sum, 0, max_stack(*fusion_ptr()));
  // An emptied stack loses its key, so no zero counts are stored here.
  if (count == 0) {
    out.erase(key);
  } else {
    out.set(key, count);
  }
  return out;
}

Dict inv_sanitize(const Value& any) {
  Dict out;
  if (!any.is_dict()) return out;
  for (const auto& e : any.dict()) {
    const Dict stone = stone_of(e.key);
    // Keys that stone_of refuses are dropped with their counts.
    if (stone.empty()) continue;
    const int64_t count = std::max<int64_t>(0, e.value.as_int(0));
    // Stored under the key rebuilt by key_of, so two spellings of one stone add up: "RUNE_01:0:+2"
    // with 3 and "RUNE_01:0:2" with 4 become 7 under the second key.
    out = inv_add(out, stone, count);
  }
  return out;
}

List inv_list(const Dict& inventory) {
  struct Entry {
    Dict stone;
    int64_t count;
    std::string key;
  };
  std::vector<Entry> entries;
  for (const auto& e : inventory) {
    Dict stone = stone_of(e.key);
    const int64_t count = e.value.as_int(0);
    if (stone.empty() || count <= 0) continue;
    // Built before the stone is moved into the entry, as a moved-from record can no longer be
    // relied on.
    std::string key = key_of(stone);
    entries.push_back({std::move(stone), count, std::move(key)});
  }
  // Highest grade first, then highest level, then rune id in ascending order; stable, so full ties
  // keep the inventory's order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int64_t ga = a.stone.get_int("grade");
    const int64_t gb = b.stone.get_int("grade");
    if (ga != gb) return ga > gb;
    const int64_t la = a.stone.get_int("level");
    const int64_t lb = b.stone.get_int("level");
    if (la != lb) return la > lb;
    return a.stone.get_text("rune_id") < b.stone.get_text("rune_id");
  });
  List out;
  for (auto& e : entries) {
    out.push_back(Dict{{"stone", std::move(e.stone)}, {"count", e.count}, {"key", e.key}});
  }
  return out;
}

int64_t inv_total(const Dict& inventory) {
  int64_t total = 0;
  for (const auto& e : inventory) {
    int64_t sum = 0;
    // Stops at the sum so far when the next count would overflow.
    if (__builtin_add_overflow(total, e.value.as_int(0), &sum)) return total;
    total = sum;
  }
  return total;
}

List roll_drops(const List& chests, RandomSource& rng) {
  List out;
  const Dict drops = fusion_ptr()->get_dict("drops_by_color");
  // Kept for the whole function because `runes` refers into it.
  const auto stones = stones_ptr();
  const List& runes = rune_list(*stones);
  for (const Value& c : chests) {
    const Dict chest = c.to_dict();
    const Value& entry = drops.get(chest.get_text("color"));
    // Checks for an empty rune list before the modulo below can divide by zero. A chest skipped
    // here draws no random number, so it does not shift the rolls of the chests after it.
    if (!entry.is_dict() || runes.empty()) continue;
    // The draw must be under the chance: with 0.25, a draw of 0.24 drops stones and 0.25 does not.
    if (rng.unit() >= entry.dict().get_float("chance", 0.0)) continue;
    const int64_t count =
        std::clamp<int64_t>(entry.dict().get_int("count", 0), 0, MAX_STONES_PER_RESULT);
    for (int64_t i = 0; i < count; ++i) {
      // Each stone draws its own rune, so one chest can give different ones. The grade is the
      // chest's and the level starts at 0.
      const Value& r = runes[rng.next_u32() % runes.size()];
      out.push_back(make_stone(r.to_dict().get_text("rune_id"), chest.get_int("grade"), 0));
    }
  }
  return out;
}

Dict simulate(int64_t level, int64_t attempts, uint64_t seed, bool protect) {
  // The generator is seeded from the argument, so the same seed and tables repeat the same run.
  Pcg32 rng(seed);
  const Dict stone = make_stone("RUNE_01", 0, level);
  Dict counts;
  // Entered at 0 first, so that outcomes which do not come up still appear in the report.
  for (std::string_view o : OUTCOMES) counts.set(o, 0);
  int64_t scrolls_used = 0;
  for (int64_t i = 0; i < attempts; ++i) {
    // Each attempt starts with a fresh pair and a wallet of its own, so attempts do not affect
    // each other. unit() is scaled to the percent range that pick expects.
    const Dict r = fuse(stone, stone, Dict{{"wards", 1}}, rng.unit() * 100.0, protect);
    std::string outcome = r.get_text("outcome");
    if (r.get_bool("protected")) {
      // A break that the protector caught is counted as STAY_SAME, so a protected run shows a
      // smaller BREAK share than the table.
      outcome = "STAY_SAME";
      ++scrolls_used;
    }
    counts.set(outcome, counts.get_int(outcome) + 1);
  }
  Dict percent;
  // At least 1, so that zero attempts give 0 % and no division by zero.
  const double divisor = static_cast<double>(std::max<int64_t>(1, attempts));
  for (const auto& e : counts) {
    percent.set(e.key, static_cast<double>(e.value.as_int()) * 100.0 / divisor);
  }
  return Dict{{"level", level},     {"attempts", attempts},           {"counts", counts},
              {"percent", percent}, {"protected_used", scrolls_used}, {"protect", protect}};
}

std::string format_report(const Dict& report) {
  const int64_t level = report.get_int("level");
  const bool protect = report.get_bool("protect");
  std::string out = fmt::format("Fusión +{} a +{}: {} intentos{}", level, level + 2,
                                report.get_int("attempts"), protect ? " con protector" : "");
  // The expected column comes from the table as loaded now, not from the report.
  const Dict row = rates(level);
  const Dict counts = report.get_dict("counts");
  const Dict percent = report.get_dict("percent");
  for (size_t i = 0; i < OUTCOMES.size(); ++i) {
    // LABELS and OUTCOMES are read by the same index and must keep the same order.
    out += fmt::format("\n  {:<9} {:<15} {:6.2f}% (esperado {:.2f}%) x{}", LABELS[i], OUTCOMES[i],
                       percent.get_float(OUTCOMES[i]), percent_of(row, OUTCOMES[i]),
                       counts.get_int(OUTCOMES[i]));
  }
  if (protect) {
    out += fmt::format("\n  Pergaminos de Preservación gastados: {}",
                       report.get_int("protected_used"));
  }
  return out;
}

double expected_stones_to_reach(int64_t target) {
  double below = 0.0;  // the cost two levels under the current one
  double cost = 1.0;   // the cost of a +0 stone
  // Solves 2 * cost = up * next + stay * cost + down * below for `next`: two stones go in, and
  // what comes back is credited at its own cost. With 50 % up and 50 % stay at +0, a +2 costs (2 -
  // 0.5) / 0.5 = 3 stones. With 40 up, 30 stay and 20 down at +2, a +4 costs (6 - 0.9 - 0.2) / 0.4
  // = 12.25.
  for (int64_t level = 0; level < target; level += 2) {
    const Dict row = rates(level);
    const double up = percent_of(row, "UPGRADE_PLUS_2") / 100.0;
    const double stay = percent_of(row, "STAY_SAME") / 100.0;
    const double down = percent_of(row, "DOWNGRADE") / 100.0;
    // A level that cannot be climbed makes the target unreachable; the negated test also catches
    // NaN.
    if (!(up > 0.0)) return std::numeric_limits<double>::infinity();
    const double next = (2.0 * cost - stay * cost - down * below) / up;
    below = cost;
    cost = next;
  }
  return cost;
}

// Examines the two tables it is given, not the cached ones, and gathers every problem it finds
// instead of stopping at the first. An empty list means none was found.
std::vector<std::string> validate(const Dict& fusion, const Dict& stones) {
  std::vector<std::string> out;
  const List runes = rune_list(stones);
  if (runes.size() != 20)
    out.push_back(fmt::format("tienen que ser 20 piedras, hay {}", runes.size()));
  std::vector<std::string> seen;
  for (const Value& rv : runes) {
    const Dict r = rv.to_dict();
    const std::string id = r.get_text("rune_id");
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
      out.push_back(fmt::format("runa repetida: {}", id));
    }
    seen.push_back(id);
    // Thirteen rows cover +0 to +12.
    if (r.get_dict("stats_por_nivel").size() != 13) {
      out.push_back(fmt::format("{}: tienen que ser 13 niveles de stats", id));
    }
    const Dict pc = r.get_dict("aporte_pc_por_grado");
    for (std::string_view g : GradeDb::GRADES) {
      if (!pc.has(g)) out.push_back(fmt::format("{}: falta el PC del grado {}", id, g));
    }
    // The longest stone key, protected, must survive the request's cut.
    const std::string longest = fmt::format("{}:7:{}:p", id, max_level(fusion));
    // With a top level of 12, RUNE_01 gives "RUNE_01:7:12:p", 14 characters. The suffix takes 7,
    // so an id may have up to 25.
    if (longest.size() > REQUEST_VALUE_MAX) {
      out.push_back(fmt::format("{}: el id de la runa es demasiado largo", id));
    }
  }
  const Dict table = fusion.get_dict("rates_by_level");
  // The top level is left out because nothing is fused from it: from 0 to 12 by 2, the rows are 0,
  // 2, 4, 6, 8 and 10.
  for (int64_t level = min_level(fusion); level < max_level(fusion); level += step_of(fusion)) {
    const Value& rv = table.get(fmt::format("{}", level));
    if (!rv.is_dict()) {
      out.push_back(fmt::format("falta la fila +{}", level));
      continue;
    }
    const Dict& row = rv.dict();
    double sum = 0.0;
    for (std::string_view o : OUTCOMES) sum += percent_of(row, o);
    // The small tolerance lets through the rounding of decimal percentages added as doubles.
    if (std::abs(sum - 100.0) > 0.001) {
      out.push_back(fmt::format("la fila +{} suma {:.2f}, no 100", level, sum));
    }
    if (!(percent_of(row, "UPGRADE_PLUS_2") > 0.0)) {
      out.push_back(fmt::format("+{}: subir tiene que tener chance real (mayor a 0)", level));
    }
    if (level == 0 && percent_of(row, "DOWNGRADE") > 0.0) out.push_back("+0 no puede bajar");
  }
  const Dict outputs = fusion.get_dict("outputs");
  for (std::string_view o : OUTCOMES) {
    if (!outputs.has(o)) out.push_back(fmt::format("falta la salida de {}", o));
  }
  // Without this entry, fuse lets the stones break even when protection was asked for.
  if (!fusion.get_dict("protector").has("on_break")) out.push_back("falta protector.on_break");
  return out;
}

}  // namespace zerav::RuneStoneUpgradeManager
