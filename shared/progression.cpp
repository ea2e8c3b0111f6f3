/*
 * Reads, cleans, prices and advances a player's progress record: meridians, skill levels with
 * their divine ranks, pillars and counted goods. The small readers at the top clamp each number as
 * they fetch it, so the functions below work on a raw record as well as on a sanitized one, and
 * the curve lookups stay within the level range. buy asks cost for a price, pays it on a copy and
 * then applies the step, while the bonus, factor, label and power functions only read. An empty
 * price means that nothing can be bought, and buy relies on that.
 */
#include "shared/progression.hpp"

#include "engine/core/numbers.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"
#include "shared/supply_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zerav::Progression {

namespace {

// A stored number cut to a whole number; anything but a number (bools and texts included) and
// NaN give `def`. Huge reals saturate instead of wrapping.
int64_t whole(const Value& v, int64_t def) {
  if (v.is_int()) return v.as_int(def);
  if (v.is_float()) {
    const double x = v.as_float();
    return std::isnan(x) ? def : num::trunc_to_int(x);
  }
  return def;
}

// Counts never wrap: a step that would pass the top keeps the top.
int64_t add_saturating(int64_t a, int64_t b) {
  // The comparison subtracts from the maximum, since adding first would already overflow.
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) {
    return std::numeric_limits<int64_t>::max();
  }
  return a + b;
}

bool is_level_slot(std::string_view id) {
  return std::find(LEVEL_SLOTS.begin(), LEVEL_SLOTS.end(), id) != LEVEL_SLOTS.end();
}

// The position doubles as the book's rank: fusing uses the entry one place lower as its material.
int book_index(std::string_view key) {
  for (size_t i = 0; i < BOOKS.size(); ++i) {
    if (BOOKS[i] == key) return static_cast<int>(i);
  }
  return -1;
}

const Named* pillar(std::string_view id) {
  for (const Named& p : PILLARS) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const Partners* partners_of(std::string_view id) {
  for (const Partners& p : PARTNERS) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const Good* good(std::string_view key) {
  for (const Good& g : FORGE_GOODS) {
    if (g.key == key) return &g;
  }
  return nullptr;
}

// Entry `key` of the record member `member`, or nil when the member is not a record.
const Value& member_entry(const Dict& progress, std::string_view member, std::string_view key) {
  // Static because a reference is returned, and it must outlive the call.
  static const Value nil;
  const Value& m = progress.get(member);
  return m.is_dict() ? m.dict().get(key) : nil;
}

int64_t meridian_of(const Dict& progress) {
  // The clamp also bounds the loop in meridian_bonus, whatever number is stored.
  return num::clamp_int(whole(progress.get("meridian"), 0), 0, MAX_MERIDIAN);
}

int level_of(const Dict& progress, std::string_view slot) {
  // A missing or malformed level reads as 1, never 0, because the curves are indexed with level -
  // 1.
  return static_cast<int>(
      num::clamp_int(whole(member_entry(progress, "skills", slot), 1), 1, MAX_SKILL));
}

// A rank counts only for a slot at the top level, as the sanitizer keeps it.
int rank_of(const Dict& progress, std::string_view slot) {
  if (level_of(progress, slot) < MAX_SKILL) return 0;
  return static_cast<int>(
      num::clamp_int(whole(member_entry(progress, "divine", slot), 0), 0, MAX_DIVINE));
}

int pillar_of(const Dict& progress, std::string_view id) {
  return static_cast<int>(
      num::clamp_int(whole(member_entry(progress, "pillars", id), 0), 0, MAX_PILLAR));
}

int64_t count_of(const Dict& progress, std::string_view key) {
  return std::max<int64_t>(0, whole(progress.get(key), 0));
}

// The stored loadout when it names four different techniques 0..11 for the four slots, with
// the whole parts kept; the empty record otherwise.
Dict clean_loadout(const Value& raw) {
  // The exact size, together with a number required under each slot id below, also rules out extra
  // keys.
  if (!raw.is_dict() || raw.dict().size() != SKILL_IDS.size()) return {};
  const Dict& in = raw.dict();
  Dict out;
  std::array<int64_t, SKILL_IDS.size()> seen{};
  for (size_t i = 0; i < SKILL_IDS.size(); ++i) {
    const Value& v = in.get(SKILL_IDS[i]);
    if (!v.is_number()) return {};
    const double x = v.as_float();
    // An infinity or NaN has no whole part to keep, so it is refused before the cut.
    if (!std::isfinite(x)) return {};
    const int64_t index = num::trunc_to_int(x);
    if (index < 0 || index > 11) return {};
    // Compared after the cut, so 3.2 and 3.9 both count as technique 3 and the loadout is refused.
    for (size_t j = 0; j < i; ++j) {
      if (seen[j] == index) return {};
    }
    seen[i] = index;
    out.set(SKILL_IDS[i], index);
  }
  return out;
}

Dict slot_record(int64_t value) {
  Dict d;
  for (std::string_view s : LEVEL_SLOTS) d.set(s, value);
  return d;
}

}  // namespace

std::string_view resource_name(std::string_view key) {
  for (const ResourceName& r : RESOURCE_NAMES) {
    if (r.key == key) return r.name;
  }
  return "";
}

std::string_view pillar_name(std::string_view id) {
  const Named* p = pillar(id);
  return p ? p->text : "";
}

// --- The record --------------------------------------------------------------------------------

Dict new_state() {
  Dict pillars;
  for (const Named& p : PILLARS) pillars.set(p.id, 0);
  Dict d;
  // Room for the whole record: the counts plus the meridian, skills, pillars, runes, divine and
  // loadout members.
  d.reserve(20);
  d.set("meridian", 0);
  d.set("skills", slot_record(1));
  d.set("pillars", std::move(pillars));
  for (size_t i = 0; i < 9; ++i) d.set(COUNT_KEYS[i], 0);  // gold ... returns
  d.set("runes", Dict{});
  d.set("divine", slot_record(0));
  d.set("loadout", Dict{});
  for (size_t i = 9; i < COUNT_KEYS.size(); ++i) d.set(COUNT_KEYS[i], 0);  // book_c ... book_div
  return d;
}

Dict sanitize(const Value& raw) {
  // Starting from a fresh state gives missing or malformed members their defaults and drops
  // unknown ones, as only the names known here are copied over.
  Dict out = new_state();
  if (!raw.is_dict()) return out;
  const Dict& in = raw.dict();

  out.set("meridian", meridian_of(in));
  out.set("runes", RuneStoneUpgradeManager::inv_sanitize(in.get("runes")));
  for (std::string_view key : COUNT_KEYS) out.set(key, count_of(in, key));

  if (in.get("skills").is_dict()) {
    Dict skills;
    for (std::string_view s : LEVEL_SLOTS) skills.set(s, level_of(in, s));
    out.set("skills", std::move(skills));
  }
  if (in.get("pillars").is_dict()) {
    Dict pillars;
    for (const Named& p : PILLARS) pillars.set(p.id, pillar_of(in, p.id));
    out.set("pillars", std::move(pillars));
  }
  out.set("loadout", clean_loadout(in.get("loadout")));
  // rank_of already keeps rank 0 below the top level and for a missing divine record.
  Dict divine;
  for (std::string_view s : LEVEL_SLOTS) divine.set(s, rank_of(in, s));
  out.set("divine", std::move(divine));
  return out;
}

// --- Prices and purchases ----------------------------------------------------------------------

Dict cost(const Dict& progress, std::string_view kind, std::string_view id) {
  if (kind == "meridian") {
    const int64_t open = meridian_of(progress);
    if (open >= MAX_MERIDIAN) return {};
    // With 15 open the price is 50 crystals, 150 flow, 30 herbs and 2 steel. With none open it is
    // 5 crystals and three zero entries, so the record is still not empty.
    return Dict{{"crystals", 5 + 3 * open},
                {"flow", 10 * open},
                {"herbs", 2 * open},
                {"steel", 2 * (open / 15)}};
  }
  if (kind == "skill") {
    if (!is_level_slot(id)) return {};
    // The factor raises only the crystals; the number of books stays the same for the ultimate.
    const int64_t factor = id == ULTIMATE ? ULTIMATE_COST_FACTOR : 1;
    const int level = level_of(progress, id);
    if (level < MAX_SKILL) {
      const BookStep& book = BOOK_FOR_LEVEL[static_cast<size_t>(level)];  // for level + 1
      return Dict{{"crystals", 10 * level * factor}, {std::string(book.book), book.count}};
    }
    // Reached only at the top level, where the same purchase goes on into divine ranks: from rank
    // 2 the next costs 250 crystals, times the factor, and one book_div.
    const int rank = rank_of(progress, id);
    if (rank >= MAX_DIVINE) return {};
    return Dict{{"crystals", (150 + 50 * rank) * factor}, {"book_div", 1}};
  }
  if (kind == "fuse") {
    const int book = book_index(id);
    // The id names the book to be made. Index 0 has no lower book to be made from, and -1 is an
    // unknown key; both are refused.
    if (book <= 0) return {};
    return Dict{{std::string(BOOKS[static_cast<size_t>(book - 1)]), FUSE_COST}};
  }
  if (kind == "pillar") {
    if (!pillar(id)) return {};
    // The price follows the level being bought: going from 2 to 3 costs 45 crystals and 12 steel.
    const int64_t next = pillar_of(progress, id) + 1;
    if (next > MAX_PILLAR) return {};
    return Dict{{"crystals", 15 * next}, {"steel", 4 * next}};
  }
  if (kind == "shop") return Dict{{"gold", SHOP_PRICE}};
  if (kind == "goods") {
    const Good* g = good(id);
    if (!g) return {};
    return Dict{{"gold", g->gold}};
  }
  return {};
}

Dict Purchase::to_dict() const {
  return Dict{{"ok", ok}, {"crystals", crystals}, {"steel", steel}, {"progress", progress}};
}

// All or nothing: payment and the new step are applied to `done`, while `refused` keeps the
// original holdings and can be returned at any point.
Purchase buy(const Dict& wallet, std::string_view kind, std::string_view id) {
  Purchase refused;
  // As held, even below 0: a refusal gives the wallet back unchanged.
  refused.crystals = whole(wallet.get("crystals"), 0);
  refused.steel = whole(wallet.get("steel"), 0);
  refused.progress = wallet.get("progress").to_dict();
  const Dict& progress = refused.progress;

  const Dict price = cost(progress, kind, id);
  if (price.empty()) return refused;
  // Partners are a condition apart from the price, so cost can still quote a pillar that buy
  // refuses here.
  if (kind == "pillar" && !missing_pillars(progress, id).empty()) return refused;

  // A full copy, so a shortage found at a later entry also undoes what the earlier entries took.
  Purchase done = refused;
  Dict& copy = done.progress;
  for (const DictEntry& e : price) {
    const int64_t amount = whole(e.value, 0);
    // Crystals and steel are held by the wallet itself; the other currencies are counts inside the
    // progress record.
    if (e.key == "crystals" || e.key == "steel") {
      int64_t& held = e.key == "crystals" ? done.crystals : done.steel;
      if (held < amount) return refused;
      held -= amount;
    } else {
      const int64_t have = count_of(copy, e.key);
      if (have < amount) return refused;
      copy.set(e.key, have - amount);
    }
  }

  if (kind == "meridian") {
    copy.set("meridian", meridian_of(copy) + 1);
  } else if (kind == "skill") {
    // Paying touches only counts, so this is the level that was priced. It picks the member to
    // raise: a skill level below the top, a divine rank at the top.
    const int level = level_of(copy, id);
    const char* member = level < MAX_SKILL ? "skills" : "divine";
    Dict slots = copy.get_dict(member);
    slots.set(id, level < MAX_SKILL ? level + 1 : rank_of(copy, id) + 1);
    copy.set(member, std::move(slots));
  } else if (kind == "fuse" || kind == "goods") {
    // One unit is added under the id itself, after the payment has been taken from the counts.
    copy.set(id, add_saturating(count_of(copy, id), 1));
  } else if (kind == "pillar") {
    Dict pillars = copy.get_dict("pillars");
    pillars.set(id, pillar_of(copy, id) + 1);
    copy.set("pillars", std::move(pillars));
  }
  // "shop" changes nothing more: the server hands out the potions.
  done.ok = true;
  return done;
}

// --- Reads -------------------------------------------------------------------------------------

std::string_view node_name(int64_t opened) {
  const int64_t n = static_cast<int64_t>(NODES.size());
  // The second modulo keeps the index valid for negative input: -1 gives the last name, where a
  // single % would leave -1.
  return NODES[static_cast<size_t>(((opened % n) + n) % n)].name;
}

Dict meridian_bonus(const Dict& progress) {
  // The first four are factors and start at 1; crit is a number of points and starts at 0, as
  // PowerCalc::combine expects.
  double hp = 1.0, chi = 1.0, atk = 1.0, def = 1.0, crit = 0.0;
  const int64_t open = meridian_of(progress);
  for (int64_t i = 0; i < open; ++i) {
    // Nodes repeat in a cycle of five. With 12 open, hp and chi have gained three times and the
    // others twice.
    const Node& node = NODES[static_cast<size_t>(i % 5)];
    switch (i % 5) {
      case 0:
        hp += node.bonus;
        break;
      case 1:
        chi += node.bonus;
        break;
      case 2:
        atk += node.bonus;
        break;
      case 3:
        def += node.bonus;
        break;
      default:
        crit += node.bonus;
        break;
    }
  }
  // Integer division counts completed cycles only: 12 open give two resonances, and the third
  // needs 15.
  hp += RESONANCE * static_cast<double>(open / 5);
  return Dict{{"hp", hp}, {"chi", chi}, {"atk", atk}, {"def", def}, {"crit_rate", crit}};
}

// An empty text means no partner stands in the way, which buy takes as permission; an id without
// partners gives it too.
std::string missing_pillars(const Dict& progress, std::string_view id) {
  const Partners* p = partners_of(id);
  if (!p) return "";
  // Partners may trail the level being bought by at most PARTNER_GAP: to go from 4 to 5 each needs
  // at least 5 - PARTNER_GAP.
  const int need = pillar_of(progress, id) + 1 - PARTNER_GAP;
  std::string out;
  for (std::string_view partner : p->partners) {
    if (pillar_of(progress, partner) >= need) continue;
    if (!out.empty()) out += " y ";
    // The lookup is dereferenced directly, so each id listed as a partner must also be in PILLARS.
    out += fmt::format("{} a Nv. {}", pillar(partner)->text, need);
  }
  return out;
}

double chi_factor(const Dict& progress, std::string_view id) {
  // level_of stays within 1..MAX_SKILL, so the curve needs an entry for each of those levels. The
  // other level curves depend on this too.
  return CHI_CURVE[static_cast<size_t>(level_of(progress, id) - 1)];
}

double cooldown_factor(const Dict& progress, std::string_view id) {
  return COOLDOWN_CURVE[static_cast<size_t>(level_of(progress, id) - 1)];
}

double charge_factor(const Dict& progress) {
  return CHARGE_CURVE[static_cast<size_t>(level_of(progress, ULTIMATE) - 1)];
}

double skill_factor(const Dict& progress, std::string_view id) {
  const auto& bonus = id == ULTIMATE ? ULTIMATE_DIVINE_CURVE : DIVINE_CURVE;
  // The divine bonus multiplies the level factor. The bonus curves are indexed by rank itself, so
  // entry 0 serves slots without a rank.
  return SKILL_CURVE[static_cast<size_t>(level_of(progress, id) - 1)] *
         (1.0 + bonus[static_cast<size_t>(rank_of(progress, id))]);
}

int skill_grade(const Dict& progress, std::string_view id) {
  // Rank is tested first because a rank above 0 implies the top level, which the level tests would
  // put at grade 4. Level 10 without a rank gives 3.
  const int rank = rank_of(progress, id);
  if (rank >= 10) return 7;
  if (rank >= 5) return 6;
  if (rank >= 1) return 5;
  const int level = level_of(progress, id);
  if (level <= 3) return 0;
  if (level <= 6) return 1;
  if (level <= 9) return 2;
  if (level <= 11) return 3;
  return 4;
}

std::string skill_label(const Dict& progress, std::string_view id) {
  std::string out = fmt::format("Nv. {}", level_of(progress, id));
  const int rank = rank_of(progress, id);
  if (rank > 0) out += fmt::format(" +{}", rank);
  return out;
}

std::string next_label(const Dict& progress, std::string_view id) {
  const int level = level_of(progress, id);
  if (level < MAX_SKILL) return fmt::format("Nv. {}", level + 1);
  const int rank = rank_of(progress, id);
  // Mirrors the two stages of a skill purchase in cost; the empty text below means that nothing is
  // left to buy.
  if (rank < MAX_DIVINE) return fmt::format("Divino +{}", rank + 1);
  return "";
}

int64_t power(const Dict& progress) {
  // Skills count from level 1, so a new record totals 0. Ten meridians, one skill at level 3 and
  // one pillar at 2 give 300 + 70 + 200 = 570.
  int64_t total = 30 * meridian_of(progress);
  for (std::string_view s : LEVEL_SLOTS) {
    total += 35 * (level_of(progress, s) - 1) + 60 * rank_of(progress, s);
  }
  for (const Named& p : PILLARS) total += 100 * pillar_of(progress, p.id);
  return total;
}

std::string describe(const Dict& price) {
  std::string out;
  for (const DictEntry& e : price) {
    const int64_t amount = whole(e.value, 0);
    // Zero entries are left out, so the first meridian shows only its crystals.
    if (amount <= 0) continue;
    std::string part;
    const int book = book_index(e.key);
    // A single book has its own wording; larger amounts fall through to the general names below.
    if (amount == 1 && book >= 0) {
      part = fmt::format("1 {}", BOOK_ONE[static_cast<size_t>(book)]);
    } else if (SupplyRules::is_bag_item(e.key)) {
      part = fmt::format("{} {}", amount, SupplyRules::title(e.key));
    } else {
      const std::string_view name = resource_name(e.key);
      // A key without a name is shown as experience, without its amount.
      part = name.empty() ? "experiencia" : fmt::format("{} {}", amount, name);
    }
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

}  // namespace zerav::Progression
