/*
 * Decides which chests a boss leaves and what each one holds, driven by a cached JSON table.
 * resolve turns the boss's chest rows into colour and grade pairs; open_all opens them through
 * open, which picks pool entries and hands each to roll_entry. A `have` record (grade number as
 * text, then slot, then true) passes along so that later rolls can favour slots not yet owned.
 * Random choices come from the caller's generator, so adding, removing or reordering a draw
 * changes the loot a given seed yields. The rest names chests, simulates many kills and lists
 * problems in the table or a boss.
 */
#include "shared/boss_chest_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/numbers.hpp"
#include "shared/grade_db.hpp"
#include "shared/items.hpp"

namespace zerav::BossChests {

namespace {

// A broken table must not make a chest roll without end.
constexpr int64_t MAX_ROLLS = 64;
// The opener's level counts up to this.
constexpr int64_t TOP_LEVEL = 200;

const JsonTable& chest_table() {
  // Built on the first call and kept for the whole run; reload() refreshes this same object.
  static const JsonTable TABLE(std::string(PATH), data_tables::nonempty_object);
  return TABLE;
}

// The cached table, held alive by `hold` while the caller reads it; empty while missing.
const Dict& table(std::shared_ptr<const Value>& hold) {
  return chest_table().dict(hold);
}

std::string grade_key(int64_t grade) {
  return std::to_string(grade);
}

// Lowest grade index at which gold chests may appear. Both a missing min_grade and a name that is
// no grade fall back to S.
int gold_min_grade(const Dict& table) {
  const int g = grade_index(table.sub("colors").sub("gold").get_text("min_grade", "S"));
  return g < 0 ? grade_index("S") : g;
}

// The table keys its grades by name, so the index is turned into a name first.
const Dict& grade_entry(const Dict& table, int64_t grade) {
  return table.sub("grades").sub(GradeDb::name(grade));
}

// Rounding saturates, so a huge factor gives the int64 top rather than wrapping.
int64_t scaled_amount(const Value& base, double factor) {
  // Each listed amount pays at least 1, even when the grade's multiplier is 0. A base of 10 at
  // factor 1.26 gives 12.6, which rounds to 13.
  return std::max<int64_t>(1, num::round_half_away(base.as_float(0.0) * factor));
}

// Sums stop at the int64 range: a table with an absurd multiplier must not turn a haul negative.
void add_currency(Dict& into, std::string_view key, int64_t amount) {
  into.set(key, num::sat_add(into.get_int(key), amount));
}

// Weighted pick over a list of numbers; -1 when none is positive (one draw taken either way).
int pick_weighted(const std::vector<double>& weights, RandomSource& rng) {
  const int i = rng.weighted_pick(weights);
  if (i < 0) rng.unit();
  return i;
}

// Picks a rarity by the grade's weights, then applies the floor and only after it the raise, so a
// floor of 2 with a raise gives at least 3. With no positive weight the pick counts as 0 before
// both steps. The final clamp covers a table row with too many weights or a floor out of range.
int roll_rarity(const Dict& grade_row, int floor, bool raise, RandomSource& rng) {
  std::vector<double> weights;
  for (const Value& w : grade_row.sub_list("rarity_weights")) weights.push_back(w.as_float(0.0));
  int rarity = std::max(0, pick_weighted(weights, rng));
  if (rarity < floor) rarity = floor;
  if (raise) rarity = std::min(Items::LEGENDARY, rarity + 1);
  return std::clamp(rarity, 0, Items::LEGENDARY);
}

std::string draw_slot(const List& slots, RandomSource& rng) {
  // An empty list returns before the generator is touched, so this case takes no draw.
  if (slots.empty()) return "";
  return slots[rng.next_u32() % slots.size()].as_text();
}

bool owns(const Dict& have, int64_t grade, std::string_view slot) {
  return have.sub(grade_key(grade)).get_bool(slot);
}

// Records the slot as owned under its grade. A missing or malformed row is replaced by an empty
// record first, since dict() needs one to write into.
void mark(Dict& have, int64_t grade, std::string_view slot) {
  Value& row = have[grade_key(grade)];
  if (!row.is_dict()) row = Dict{};
  row.dict().set(slot, true);
}

// Writes a value for the simulation report, calling itself for nested lists and records. Text
// comes out bare, so a list of two names reads [a, b].
std::string plain_text(const Value& v) {
  switch (v.type()) {
    case Value::Type::LIST: {
      std::string out = "[";
      for (size_t i = 0; i < v.list().size(); ++i) {
        if (i) out += ", ";
        out += plain_text(v.list()[i]);
      }
      return out + "]";
    }
    case Value::Type::DICT: {
      std::string out = "{";
      bool first = true;
      for (const auto& e : v.dict()) {
        if (!first) out += ", ";
        first = false;
        out += e.key + ": " + plain_text(e.value);
      }
      return out + "}";
    }
    case Value::Type::TEXT:
      return v.text();
    case Value::Type::FLOAT:
      return fmt::format("{}", v.as_float());
    default:
      return v.debug_string();
  }
}

// A base amount no table should hold, as a phrase after the currency; "" for a sound one.
std::string amount_problem(const Value& amount) {
  const double a = amount.as_float(0.0);
  // Written as a negated <= so that NaN, which fails every comparison, is reported as well.
  if (!(std::abs(a) <= MAX_BASE_AMOUNT)) {
    return fmt::format("con cantidad {} desmedida (más de {})", a, MAX_BASE_AMOUNT);
  }
  return "";
}

bool listed(std::string_view item, const auto& list) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// ---- Table access ---------------------------------------------------------------------------

Dict read(std::string_view path) {
  auto full = files::resource_path(path);
  if (!full) return {};
  auto v = json::read_file(*full);
  if (!v || !v->is_dict()) return {};
  return v->dict();
}

Dict data() {
  std::shared_ptr<const Value> hold;
  // The result is copied out before `hold` is released, so the caller's record does not depend on
  // the cache.
  return table(hold);
}

void reload() {
  chest_table().reload();
}

Dict color_def(std::string_view color) {
  std::shared_ptr<const Value> hold;
  return table(hold).sub("colors").sub(color);
}

// A negative result means the name is no known grade; callers test for that or raise it to 0.
int grade_index(std::string_view grade) {
  return GradeDb::index_of(grade);
}

bool is_color(std::string_view color) {
  return listed(color, COLORS);
}

// ---- Names and looks ------------------------------------------------------------------------

std::string title(const Dict& chest) {
  std::shared_ptr<const Value> hold;
  const Dict& def = table(hold).sub("colors").sub(chest.get_text("color"));
  // An unknown colour and a colour without a Spanish name both show as "Cofre".
  const std::string name = def.empty() ? "Cofre" : def.get_text("name_es", "Cofre");
  return fmt::format("{} [{}]", name, GradeDb::name(chest.get_int("grade")));
}

// The reading side of kind_of: "gold:S" gives the gold chest's name followed by [S]. Exactly one
// colon is required, and an unknown colour gives "". The grade part is copied as written, without
// a check that it names a grade.
std::string title_of_kind(std::string_view kind) {
  const size_t colon = kind.find(':');
  if (colon == std::string_view::npos || kind.find(':', colon + 1) != std::string_view::npos) {
    return "";
  }
  std::shared_ptr<const Value> hold;
  const Dict& def = table(hold).sub("colors").sub(kind.substr(0, colon));
  if (def.empty()) return "";
  return fmt::format("{} [{}]", def.get_text("name_es"), kind.substr(colon + 1));
}

// Joins colour and grade name into one key, such as "gold:S", under which simulate counts chests.
std::string kind_of(const Dict& chest) {
  return fmt::format("{}:{}", chest.get_text("color"), GradeDb::name(chest.get_int("grade")));
}

// Six hex digits without the leading #. "#ffcc00" gives "ffcc00", while the short form "#fc0" has
// only three digits and falls back to DEFAULT_HEX.
std::string tint(std::string_view color) {
  std::shared_ptr<const Value> hold;
  std::string hex = table(hold).sub("colors").sub(color).get_text("hex", DEFAULT_HEX);
  if (!hex.empty() && hex.front() == '#') hex.erase(0, 1);
  const bool ok = hex.size() == 6 && std::all_of(hex.begin(), hex.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                  });
  return ok ? hex : std::string(DEFAULT_HEX);
}

std::optional<IconRegion> icon(std::string_view color) {
  std::shared_ptr<const Value> hold;
  const Dict& t = table(hold);
  const std::string sheet = t.get_text("icon_sheet");
  // The sheet is a plain file name inside the chest folder.
  if (sheet.empty() || sheet.find('/') != std::string::npos ||
      sheet.find('\\') != std::string::npos || sheet == "." || sheet == "..") {
    return std::nullopt;
  }
  // The rectangle is x, y, width and height in that order. A list of another length or with a
  // non-number gives no icon at all rather than a partial one.
  const List& rect = t.sub("colors").sub(color).sub_list("icon_rect");
  if (rect.size() != 4) return std::nullopt;
  for (const Value& v : rect)
    if (!v.is_number()) return std::nullopt;
  IconRegion region;
  // Whether the image loads is the drawing side's to find out.
  region.sheet = std::string(SHEET_DIR) + sheet + ".jpg";
  region.x = static_cast<int>(rect[0].as_int());
  region.y = static_cast<int>(rect[1].as_int());
  region.width = static_cast<int>(rect[2].as_int());
  region.height = static_cast<int>(rect[3].as_int());
  return region;
}

// ---- Resolving ------------------------------------------------------------------------------

std::string spawn_key(const Dict& boss) {
  if (boss.get_bool("is_special_milestone_boss")) return "special_milestone_boss";
  std::shared_ptr<const Value> hold;
  const Dict& t = table(hold);
  std::string type = boss.get_text("encounter_type", "world_boss");
  const Dict& aliases = t.sub("encounter_aliases");
  if (aliases.has(type)) type = aliases.get_text(type, type);
  return t.sub("spawn_weights_by_encounter").has(type) ? type : "world_boss";
}

// Turns the boss's row of weights into shares that sum to 1, or into four zeros when nothing can
// appear. Negative weights count as 0.
Dict spawn_weights(const Dict& boss, int grade, const List& luck) {
  std::shared_ptr<const Value> hold;
  const Dict& t = table(hold);
  const Dict& weights = t.sub("spawn_weights_by_encounter").sub(spawn_key(boss));
  const Dict& mods = t.sub("luck_modifiers");
  std::array<double, 4> w{};
  for (size_t i = 0; i < COLORS.size(); ++i) {
    w[i] = std::max(0.0, weights.get_float(COLORS[i], 0.0));
    for (const Value& id : luck) {
      // Luck effects multiply one another: a weight of 10 under two effects of 1.5 becomes 22.5.
      // An unknown effect or an unlisted colour multiplies by 1.
      w[i] *= mods.sub(id.as_text()).sub("mult").get_float(COLORS[i], 1.0);
    }
  }
  // Gold is removed before the total is taken, so its share spreads over the other colours.
  // Weights 50, 30, 15 and 5 with the last one zeroed give 50 / 95, about 0.526, for the first.
  if (grade < gold_min_grade(t)) w[3] = 0.0;
  double total = 0.0;
  for (double x : w) total += x;
  Dict out;
  for (size_t i = 0; i < COLORS.size(); ++i) out.set(COLORS[i], total > 0.0 ? w[i] / total : 0.0);
  return out;
}

// The weights are read in COLORS order, so the picked index leads back to the colour. If none is
// positive the first colour is returned.
std::string roll_color(const Dict& weights, RandomSource& rng) {
  std::vector<double> w;
  for (std::string_view c : COLORS) w.push_back(weights.get_float(c, 0.0));
  const int i = pick_weighted(w, rng);
  return std::string(COLORS[static_cast<size_t>(std::max(0, i))]);
}

// Builds the concrete chests for one kill, one per row of the boss's loot table and in the same
// order. A grade name that is not known becomes grade 0.
List resolve(const Dict& boss, RandomSource& rng, const List& luck) {
  List out;
  for (const Value& sv : boss.sub("contested_loot_table").sub_list("chests")) {
    const Dict& chest_row = sv.dict_or_empty();
    int grade = std::max(0, grade_index(chest_row.get_text("grade")));
    std::string color = chest_row.get_text("color");
    // The colour is settled with the row's own grade, before any lift to divine, so that grade
    // decides whether gold can come up.
    if (color == "roll") color = roll_color(spawn_weights(boss, grade, luck), rng);
    // The draw happens only for gold chests, because && stops early for other colours. A rolled
    // gold chest gets this chance just like one fixed as gold in the row.
    if (color == "gold" && rng.unit() < chest_row.get_float("divine_chance", 0.0)) {
      grade = GradeDb::DIVINE;
    }
    out.push_back(Dict{{"color", color}, {"grade", grade}});
  }
  return out;
}

// Picks the chest that stands for the whole haul: the colour earliest in the priority list, then
// the higher grade within that colour. On a full tie the earlier chest stays, and an empty list
// gives an empty record.
Dict headline(const List& chests) {
  std::shared_ptr<const Value> hold;
  const Dict& t = table(hold);
  List priority = t.get_list("priority");
  // Only a missing key brings in the COLORS order. A list that is present but empty leaves every
  // colour at rank -1, so grade alone decides.
  if (!t.has("priority")) {
    for (std::string_view c : COLORS) priority.push_back(std::string(c));
  }
  auto rank = [&](const std::string& color) {
    for (size_t i = 0; i < priority.size(); ++i)
      if (priority[i].as_text() == color) return static_cast<int64_t>(i);
    return int64_t{-1};  // an unlisted colour ranks before every listed one
  };
  Dict best;
  int64_t best_rank = 0;
  for (const Value& cv : chests) {
    const Dict& c = cv.dict_or_empty();
    const int64_t r = rank(c.get_text("color"));
    if (best.empty() || r < best_rank ||
        (r == best_rank && c.get_int("grade") > best.get_int("grade"))) {
      best = c;
      best_rank = r;
    }
  }
  return best;
}

// ---- Opening --------------------------------------------------------------------------------

double level_factor(int64_t level) {
  std::shared_ptr<const Value> hold;
  const Dict& f = table(hold).sub("level_factor");
  const double clamped = static_cast<double>(std::clamp<int64_t>(level, 1, TOP_LEVEL));
  return f.get_float("base", 0.75) + f.get_float("per_level", 0.005) * clamped;
}

int shifted(int grade, int shift) {
  // Added in 64 bits so that an extreme shift cannot overflow int before the clamp.
  const int64_t g = static_cast<int64_t>(grade) + shift;
  return static_cast<int>(std::clamp<int64_t>(g, 0, GradeDb::DIVINE));
}

namespace {
// The picked entry in place: the first one when no weight is positive, empty for no pool.
const Dict& picked(const List& pool, RandomSource& rng) {
  std::vector<double> weights;
  weights.reserve(pool.size());
  for (const Value& e : pool) weights.push_back(e.dict_or_empty().get_float("weight", 0.0));
  const int i = pick_weighted(weights, rng);
  if (pool.empty()) return Value().dict_or_empty();
  return pool[i < 0 ? 0 : static_cast<size_t>(i)].dict_or_empty();
}
}  // namespace

// Same pick as a copy, free of the pool's lifetime.
Dict pick_entry(const List& pool, RandomSource& rng) {
  return picked(pool, rng);
}

// Rolls one pool entry into either currencies or a single piece; the other field stays empty,
// which is how open tells them apart. `have` is only read here, so recording the new piece is left
// to the caller.
Dict roll_entry(const Dict& entry, int chest_grade, int64_t level, RandomSource& rng,
                const Dict& have) {
  std::shared_ptr<const Value> hold;
  const Dict& t = table(hold);
  int shift = static_cast<int>(std::clamp<int64_t>(entry.get_int("grade_shift", 0), 0, 1));
  // A won chance sets the shift to 1 rather than adding to it, so an entry lifts the chest's grade
  // by one step at most. The draw is taken only when the entry has this key.
  if (entry.has("shift_chance") && rng.unit() < entry.get_float("shift_chance")) shift = 1;
  const int grade = shifted(chest_grade, shift);
  const Dict& grade_row = grade_entry(t, grade);
  const std::string kind = entry.get_text("kind");
  Dict roll{{"id", entry.get_text("id")}, {"currencies", Dict{}}, {"piece", Dict{}}};

  if (kind == "resources") {
    // The quantity multiplier belongs to the shifted grade, so a lifted entry also pays more
    // resources.
    const double factor = grade_row.get_float("qty_mult", 0.0) * level_factor(level);
    Dict currencies;
    for (const auto& c : entry.sub("currencies")) {
      currencies.set(c.key, scaled_amount(c.value, factor));
    }
    roll.set("currencies", std::move(currencies));
    return roll;
  }

  const List& slots = entry.sub_list("slots");
  std::string slot;
  int64_t piece_grade = grade;
  int rarity = 0;
  bool bonus = entry.get_bool("bonus");
  if (kind == "supreme") {
    const List& grades = entry.sub_list("grades");
    const bool divine = rng.unit() < entry.get_float("divine_share", 0.25);
    // The first name in `grades` is the usual grade and the second the divine one. If the wanted
    // position is absent, the chest's own grade is used.
    const std::string pick = grades.size() > (divine ? 1u : 0u)
                                 ? grades[divine ? 1 : 0].as_text()
                                 : std::string(GradeDb::name(chest_grade));
    // The piece never falls below the chest's grade. An unknown name has a negative index and
    // therefore also ends at the chest's grade.
    piece_grade = std::max<int64_t>(chest_grade, grade_index(pick));
    slot = draw_slot(slots, rng);
    // Without a rarity_floor in the entry the floor is already LEGENDARY, so the weights matter
    // only when the table sets a lower one.
    rarity = roll_rarity(
        grade_row, static_cast<int>(entry.get_int("rarity_floor", Items::LEGENDARY)), false, rng);
    bonus = true;
  } else {
    // Set kinds replace this slot below, yet the draw is still taken for them; skipping it would
    // shift every later roll of the same seed.
    slot = draw_slot(slots, rng);
    if (kind == "set_fragment" || kind == "set_selector") {
      List missing;
      for (const Value& s : slots)
        if (!owns(have, grade, s.as_text())) missing.push_back(s);
      // A selector picks evenly among the slots not owned at this grade. Once none is missing it
      // goes through the weighted pick below, where all weights are then 1.
      if (kind == "set_selector" && !missing.empty()) {
        slot = draw_slot(missing, rng);
      } else {
        std::vector<double> weights;
        // A slot not yet owned weighs three times an owned one. With nine slots and eight owned,
        // the missing one comes up 3 times in 11.
        for (const Value& s : slots) weights.push_back(owns(have, grade, s.as_text()) ? 1.0 : 3.0);
        const int i = pick_weighted(weights, rng);
        // Every weight here is positive, so a failed pick can only mean that the entry lists no
        // slots.
        slot = i < 0 ? "" : slots[static_cast<size_t>(i)].as_text();
      }
    }
    // For these kinds the bonus flag raises the rarity one step, whereas a supreme piece carries
    // the flag without the raise.
    rarity = roll_rarity(grade_row, static_cast<int>(entry.get_int("rarity_floor", 0)), bonus, rng);
  }
  roll.set("piece",
           Dict{{"slot", slot}, {"grade", piece_grade}, {"rarity", rarity}, {"bonus", bonus}});
  return roll;
}

// Opens one chest: the colour's fixed currencies first, then as many pool rolls as its grade
// allows. `have` is changed as pieces drop, so a caller that must keep its own record passes a
// copy, as open_all does.
Dict open(const Dict& chest, int64_t level, RandomSource& rng, Dict& have) {
  std::shared_ptr<const Value> hold;
  const Dict& t = table(hold);
  const std::string color = chest.get_text("color");
  const int grade =
      static_cast<int>(std::clamp<int64_t>(chest.get_int("grade"), 0, GradeDb::DIVINE));
  const Dict& def = t.sub("colors").sub(color);
  const double factor = grade_entry(t, grade).get_float("qty_mult", 0.0) * level_factor(level);

  Dict currencies;
  for (const auto& c : def.sub("currencies")) {
    currencies.set(c.key, scaled_amount(c.value, factor));
  }
  List pieces;
  List hits;
  const List& pool = t.sub("loot_pools_by_color").sub_list(color);
  const List& rolls_by_grade = def.sub_list("rolls_by_grade");
  // A grade beyond the end of the list gets no rolls, and a listed count is held between 0 and
  // MAX_ROLLS.
  const int64_t rolls =
      rolls_by_grade.size() > static_cast<size_t>(grade)
          ? std::clamp<int64_t>(rolls_by_grade[static_cast<size_t>(grade)].as_int(0), 0, MAX_ROLLS)
          : 0;
  for (int64_t i = 0; i < rolls && !pool.empty(); ++i) {
    const Dict r = roll_entry(picked(pool, rng), grade, level, rng, have);
    hits.push_back(r.get_text("id"));
    for (const auto& c : r.sub("currencies")) add_currency(currencies, c.key, c.value.as_int());
    const Dict& piece = r.sub("piece");
    if (!piece.empty()) {
      // Marked before the next roll, so a set entry later in this same chest already sees the slot
      // as owned.
      mark(have, piece.get_int("grade"), piece.get_text("slot"));
      pieces.push_back(piece);
    }
  }
  // A chest that rolled but produced only resources gets one extra roll among the entries that are
  // not resources. Chests with no rolls at all are left alone, as `hits` is then empty.
  if (!hits.empty() && pieces.empty()) {
    List gear;
    for (const Value& e : pool)
      if (e.dict_or_empty().get_text("kind") != "resources") gear.push_back(e);
    if (!gear.empty()) {
      const Dict r = roll_entry(picked(gear, rng), grade, level, rng, have);
      const Dict& piece = r.sub("piece");
      if (!piece.empty()) pieces.push_back(piece);
      // The extra roll takes the place of the last hit, so the number of hits still equals the
      // number of rolls. Resources already added by the replaced roll stay in the haul.
      hits.back() = r.get_text("id");
    }
  }
  return Dict{{"currencies", std::move(currencies)},
              {"pieces", std::move(pieces)},
              {"hits", std::move(hits)}};
}

// Opens several chests into one haul, starting from the `base` currencies. All chests share one
// ownership record, so a slot gained in the first counts as owned in the second, while the
// caller's `have` stays unchanged.
Dict open_all(const List& chests, int64_t level, RandomSource& rng, const Dict& base,
              const Dict& have) {
  Dict currencies;
  for (const auto& c : base) currencies.set(c.key, c.value.as_int(0));
  Dict owned = have;
  List pieces;
  List hits;
  for (const Value& cv : chests) {
    const Dict one = open(cv.dict_or_empty(), level, rng, owned);
    for (const auto& c : one.sub("currencies")) add_currency(currencies, c.key, c.value.as_int());
    for (const Value& p : one.sub_list("pieces")) pieces.push_back(p);
    for (const Value& h : one.sub_list("hits")) hits.push_back(h);
  }
  // Every known currency ends up present, with 0 if nothing dropped, so readers of the haul need
  // not test for the key.
  for (std::string_view k : CURRENCIES)
    if (!currencies.has(k)) currencies.set(k, 0);
  return Dict{{"currencies", std::move(currencies)},
              {"pieces", std::move(pieces)},
              {"hits", std::move(hits)}};
}

// Builds the ownership record from the player's items. Entries without a slot are skipped, a
// missing grade counts as 0, and duplicates collapse into the same mark.
Dict have_of(const Dict& gear) {
  Dict have;
  for (const Value& iv : gear.sub_list("items")) {
    const Dict& item = iv.dict_or_empty();
    const std::string slot = item.get_text("slot");
    if (slot.empty()) continue;
    mark(have, item.get_int("grade", 0), slot);
  }
  return have;
}

// ---- Reports --------------------------------------------------------------------------------

std::string describe(const List& chests, const Dict& opened) {
  std::string names;
  for (const Value& c : chests) {
    if (!names.empty()) names += ", ";
    names += title(c.dict_or_empty());
  }
  const List& pieces = opened.sub_list("pieces");
  if (pieces.empty()) {
    std::string list;
    const Dict& currencies = opened.sub("currencies");
    for (size_t i = 0; i < CURRENCIES.size(); ++i) {
      const int64_t n = currencies.get_int(CURRENCIES[i]);
      if (n <= 0) continue;
      if (!list.empty()) list += ", ";
      // MATERIAL_NAMES is read with the index of CURRENCIES, so both lists must keep the same
      // order.
      list += fmt::format("{} x{}", MATERIAL_NAMES[i], n);
    }
    return fmt::format("{}: materiales ({})", names, list.empty() ? "nada" : list);
  }
  const Dict* best = &pieces.front().dict_or_empty();
  for (const Value& pv : pieces) {
    const Dict& p = pv.dict_or_empty();
    // Grade outranks rarity, and the strict comparisons keep the earliest piece on a full tie.
    if (p.get_int("grade") > best->get_int("grade") ||
        (p.get_int("grade") == best->get_int("grade") &&
         p.get_int("rarity") > best->get_int("rarity"))) {
      best = &p;
    }
  }
  return fmt::format("{}: {} piezas (mejor: {} [{}])", names, pieces.size(),
                     Items::slot_name(best->get_text("slot")),
                     GradeDb::name(best->get_int("grade")));
}

// Plays `kills` defeats in a row and counts what drops. The generator starts from the given seed,
// so the same seed, inputs and table repeat the same result. Ownership carries over from kill to
// kill, as it would for one player who keeps every piece.
Dict simulate(const Dict& boss, int64_t kills, int64_t level, uint64_t seed_value,
              const List& luck) {
  Pcg32 rng(seed_value);
  Dict have;
  Dict colors;
  for (std::string_view c : COLORS) colors.set(c, 0);
  Dict kinds, hits, slots, piece_grades, currencies;
  for (std::string_view k : CURRENCIES) currencies.set(k, 0);
  std::array<int64_t, Items::RARITIES> rarity{};
  int64_t chest_count = 0, piece_count = 0, divine = 0, bad = 0;

  for (int64_t k = 0; k < kills; ++k) {
    for (const Value& cv : resolve(boss, rng, luck)) {
      const Dict& chest = cv.dict_or_empty();
      const std::string color = chest.get_text("color");
      ++chest_count;
      // add_currency serves as a plain counter here and below: it adds 1 under any key and starts
      // missing keys at 0.
      add_currency(colors, color, 1);
      add_currency(kinds, kind_of(chest), 1);
      if (chest.get_int("grade") == GradeDb::DIVINE) ++divine;
      const Dict opened = open(chest, level, rng, have);
      for (const Value& h : opened.sub_list("hits"))
        add_currency(hits, color + ":" + h.as_text(), 1);
      for (const auto& c : opened.sub("currencies"))
        add_currency(currencies, c.key, c.value.as_int());
      for (const Value& pv : opened.sub_list("pieces")) {
        const Dict& p = pv.dict_or_empty();
        ++piece_count;
        const std::string slot = p.get_text("slot");
        add_currency(slots, slot, 1);
        rarity[static_cast<size_t>(
            std::clamp<int64_t>(p.get_int("rarity"), 0, Items::LEGENDARY))]++;
        add_currency(piece_grades, GradeDb::name(p.get_int("grade")), 1);
        // A piece is counted as bad when its grade is past the regular ones or its slot is
        // unknown.
        if (p.get_int("grade") >= GradeDb::COUNT || !Items::is_slot(slot)) ++bad;
      }
    }
  }
  Dict have_counts;
  for (const auto& g : have) {
    int64_t grade = 0;
    try {
      // Ownership keys are grade numbers written as text; one that does not parse is left out of
      // the summary instead of ending the run.
      grade = std::stoll(g.key);
    } catch (...) {
      continue;
    }
    have_counts.set(GradeDb::name(grade), static_cast<int64_t>(g.value.dict_or_empty().size()));
  }
  return Dict{{"boss", boss.get_text("name_es")},
              {"kills", kills},
              {"level", level},
              {"spawn_key", spawn_key(boss)},
              {"chests", chest_count},
              {"pieces", piece_count},
              {"colors", std::move(colors)},
              {"kinds", std::move(kinds)},
              {"hits", std::move(hits)},
              {"slots", std::move(slots)},
              {"rarity", List{rarity[0], rarity[1], rarity[2], rarity[3]}},
              {"piece_grades", std::move(piece_grades)},
              {"currencies", std::move(currencies)},
              {"divine_chests", divine},
              {"bad_pieces", bad},
              {"have", std::move(have_counts)}};
}

// Lays out the record from simulate as text lines joined without a final newline. Counts come from
// that record, but the pool entries are listed from the table loaded now, so both should belong to
// the same table.
std::string format_report(const Dict& sim) {
  std::vector<std::string> lines;
  const int64_t chests = sim.get_int("chests");
  lines.push_back(fmt::format("Simulación: {} (clave {}), {} derrotas, nivel {}, {} cofres",
                              sim.get_text("boss"), sim.get_text("spawn_key"), sim.get_int("kills"),
                              sim.get_int("level"), chests));
  // With no chests the divisor is 1, so the shares print as 0.0% instead of dividing by zero.
  const double divisor = static_cast<double>(std::max<int64_t>(1, chests));
  std::string colors;
  const Dict& color_counts = sim.sub("colors");
  for (std::string_view c : COLORS) {
    if (!colors.empty()) colors += ", ";
    colors += fmt::format("{} {:.1f}%", c,
                          100.0 * static_cast<double>(color_counts.get_int(c)) / divisor);
  }
  lines.push_back("Color: " + colors);

  std::vector<std::string> kinds;
  for (const auto& k : sim.sub("kinds")) {
    kinds.push_back(fmt::format("{} x{}", k.key, k.value.as_int()));
  }
  // Sorted as text, so the line does not depend on the order in which the kinds first dropped.
  std::sort(kinds.begin(), kinds.end());
  std::string kind_line;
  for (const auto& k : kinds) kind_line += (kind_line.empty() ? "" : ", ") + k;
  lines.push_back("Cofres: " + kind_line);

  const Dict& hits = sim.sub("hits");
  std::shared_ptr<const Value> hold;
  const Dict& pools = table(hold).sub("loot_pools_by_color");
  for (std::string_view c : COLORS) {
    // Hits are stored as colour, colon, id; with the colon in the prefix, one colour cannot match
    // another whose name merely starts the same.
    const std::string prefix = std::string(c) + ":";
    int64_t total = 0;
    for (const auto& h : hits)
      if (h.key.rfind(prefix, 0) == 0) total = num::sat_add(total, h.value.as_int());
    if (total == 0) continue;
    std::string shares;
    // Walking the pool rather than the hits keeps the table's order and shows entries that never
    // came up as 0.0%.
    for (const Value& ev : pools.sub_list(c)) {
      const std::string id = ev.dict_or_empty().get_text("id");
      if (!shares.empty()) shares += ", ";
      shares += fmt::format(
          "{} {:.1f}%", id,
          100.0 * static_cast<double>(hits.get_int(prefix + id)) / static_cast<double>(total));
    }
    lines.push_back(fmt::format("Tiradas {} ({}): {}", c, total, shares));
  }
  lines.push_back(fmt::format("Piezas: {}, rareza C/R/E/L {}, grados {}", sim.get_int("pieces"),
                              plain_text(sim.get("rarity")), plain_text(sim.get("piece_grades"))));
  lines.push_back("Ranuras: " + plain_text(sim.get("slots")));
  std::string res;
  const Dict& currencies = sim.sub("currencies");
  for (std::string_view k : CURRENCIES) {
    if (!res.empty()) res += ", ";
    res += fmt::format("{} {}", k, currencies.get_int(k));
  }
  lines.push_back("Recursos: " + res);
  lines.push_back(fmt::format("Cofres DIVINO: {}. Piezas con grado o ranura inválidos: {}",
                              sim.get_int("divine_chests"), sim.get_int("bad_pieces")));
  lines.push_back("Ranuras distintas por grado (set 9 piezas): " + plain_text(sim.get("have")));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

// ---- Validation -----------------------------------------------------------------------------

std::vector<std::string> validate(const Dict& table) {
  std::vector<std::string> out;
  const Dict& grades = table.sub("grades");
  for (std::string_view g : GradeDb::GRADES) {
    const Dict& row = grades.sub(g);
    const List& weights = row.sub_list("rarity_weights");
    bool weights_ok = weights.size() == 4;
    for (const Value& w : weights) weights_ok = weights_ok && w.is_number();
    // The negated comparison also rejects NaN. A row that fails here skips the upper limit check,
    // so one grade reports one problem.
    if (row.empty() || !(row.get_float("qty_mult", 0.0) > 0.0) || !weights_ok) {
      out.push_back(fmt::format("grado {}: faltan cantidad o pesos de rareza", g));
    } else if (!(row.get_float("qty_mult") <= MAX_QTY_MULT)) {
      out.push_back(fmt::format("grado {}: multiplicador de cantidad {} desmedido (más de {})", g,
                                row.get_float("qty_mult"), MAX_QTY_MULT));
    }
  }
  const Dict& colors = table.sub("colors");
  const Dict& pools = table.sub("loot_pools_by_color");
  constexpr std::array<std::string_view, 8> COLOR_KEYS = {
      "name_es", "name_en",    "hex",       "icon_rect",
      "focus",   "currencies", "min_grade", "rolls_by_grade"};
  for (std::string_view c : COLORS) {
    if (!colors.get(c).is_dict()) {
      out.push_back(fmt::format("falta el cofre {}", c));
      // Without a definition the remaining checks on this colour would only repeat the same fault.
      continue;
    }
    const Dict& def = colors.get(c).dict();
    for (std::string_view k : COLOR_KEYS)
      if (!def.has(k)) out.push_back(fmt::format("{}: falta {}", c, k));
    if (def.sub_list("rolls_by_grade").size() != GradeDb::COUNT) {
      out.push_back(fmt::format("{}: tiradas por grado incompletas", c));
    }
    const List& pool = pools.sub_list(c);
    if (pool.empty()) {
      out.push_back(fmt::format("{}: sin pozo de tiradas", c));
    } else {
      double sum = 0.0;
      for (const Value& ev : pool) {
        const Dict& e = ev.dict_or_empty();
        const std::string id = e.get_text("id", "?");
        if (!listed(e.get_text("kind"), ROLL_KINDS)) {
          out.push_back(fmt::format("{}/{}: tipo de tirada inválido", c, id));
        }
        const int64_t shift = e.get_int("grade_shift", 0);
        if (shift < 0 || shift > 1) {
          out.push_back(fmt::format("{}/{}: el salto de grado solo es 0 o +1", c, id));
        }
        for (const Value& s : e.sub_list("slots")) {
          if (!Items::is_slot(s.as_text())) {
            out.push_back(fmt::format("{}/{}: ranura {} inexistente", c, id, plain_text(s)));
          }
        }
        for (const auto& cur : e.sub("currencies")) {
          if (!listed(cur.key, CURRENCIES)) {
            out.push_back(fmt::format("{}/{}: moneda {} desconocida", c, id, cur.key));
          }
          if (const std::string p = amount_problem(cur.value); !p.empty()) {
            out.push_back(fmt::format("{}/{}: {} {}", c, id, cur.key, p));
          }
        }
        sum += e.get_float("weight", 0.0);
      }
      // Pool weights must add up to 100, with a small tolerance because sums of decimals are
      // rarely exact in floating point.
      if (std::abs(sum - 100.0) > 0.001) {
        out.push_back(fmt::format("{}: los pesos del pozo suman {}, no 100", c, sum));
      }
    }
    for (const auto& cur : def.sub("currencies")) {
      if (!listed(cur.key, CURRENCIES)) {
        out.push_back(fmt::format("{}: moneda {} desconocida", c, cur.key));
      }
      if (const std::string p = amount_problem(cur.value); !p.empty()) {
        out.push_back(fmt::format("{}: {} {}", c, cur.key, p));
      }
    }
  }
  const Dict& spawns = table.sub("spawn_weights_by_encounter");
  for (std::string_view key :
       {"world_boss", "valley_boss", "special_milestone_boss", "raid_boss"}) {
    // A missing row sums to 0 and is reported by the same test.
    const Dict& w = spawns.sub(key);
    double sum = 0.0;
    for (std::string_view c : COLORS) sum += w.get_float(c, 0.0);
    if (std::abs(sum - 100.0) > 0.001) {
      out.push_back(fmt::format("aparición {}: suma {}, no 100", key, sum));
    }
  }
  const Dict& lf = table.sub("level_factor");
  // Uses the same defaults as level_factor and the highest level it counts, so the value tested is
  // the one a player at the cap would get: 1.75 with the defaults.
  const double top = lf.get_float("base", 0.75) +
                     lf.get_float("per_level", 0.005) * static_cast<double>(TOP_LEVEL);
  if (!(std::abs(top) <= MAX_LEVEL_FACTOR)) {
    out.push_back(fmt::format("factor de nivel {} desmedido a nivel {} (más de {})", top, TOP_LEVEL,
                              MAX_LEVEL_FACTOR));
  }
  return out;
}

// Checks the boss's own loot rows, reading the gold minimum from the cached table. As in validate,
// problems are collected and an empty list means none was found.
std::vector<std::string> validate_boss(const Dict& boss) {
  std::vector<std::string> out;
  const Dict& loot = boss.sub("contested_loot_table");
  const List& chests = loot.sub_list("chests");
  if (chests.empty()) out.push_back("sin cofres");
  std::shared_ptr<const Value> hold;
  const int gold_min = gold_min_grade(table(hold));
  for (const Value& sv : chests) {
    const Dict& chest_row = sv.dict_or_empty();
    const std::string color = chest_row.get_text("color");
    const int grade = grade_index(chest_row.get_text("grade"));
    if ((!is_color(color) && color != "roll") || grade < 0) {
      out.push_back("cofre inválido");
    } else if (color == "gold" && grade < gold_min) {
      out.push_back("cofre dorado por debajo de su grado mínimo");
    }
  }
  const std::string delivery = loot.get_text("delivery");
  if (delivery != "contested" && delivery != "direct") out.push_back("entrega inválida");
  return out;
}

}  // namespace zerav::BossChests
