/*
 * Reads, values and changes gear kept as plain records: a dictionary with an item list, the uid
 * worn in each slot and the next free uid. Item records pass through read, which holds their
 * numbers to the ranges the tables are indexed with, and go back through write. equip, upgrade,
 * fuse, salvage and add return the changed gear and leave the one passed in untouched, so the
 * caller must store the result. Upgrade rolls come in as arguments, so equal rolls give equal
 * outcomes. sanitize rebuilds stored gear so that uids are unique and worn pieces exist.
 */
#include "shared/items.hpp"

#include "engine/core/numbers.hpp"
#include "engine/core/unicode.hpp"
#include "shared/gear_stat_calculator.hpp"
#include "shared/grade_db.hpp"
#include "shared/world_records.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace zerav::Items {

namespace {

// A whole number from a record value; anything but a number (bools and texts included) is `def`.
using Records::whole;
// The fields of an item record, held to their ranges.
struct Item {
  int64_t uid = 0;
  std::string slot;
  int rarity = 0;
  int plus = 0;
  int grade = 0;
  bool broken = false;
  int trans = 0;
};

// Clamps before narrowing to int, so a huge stored number ends at hi instead of wrapping.
int held(const Value& v, int lo, int hi) {
  return static_cast<int>(num::clamp_int(whole(v), lo, hi));
}

// The slot text is taken as it stands; callers that need a real slot test it with is_slot. A
// "broken" that is not a bool, such as the number 1, counts as false.
Item read(const Dict& d) {
  Item it;
  it.uid = whole(d.get("uid"));
  it.slot = d.get_text("slot");
  it.rarity = held(d.get("rarity"), 0, RARITIES - 1);
  it.plus = held(d.get("plus"), 0, MAX_PLUS);
  it.grade = held(d.get("grade"), 0, GradeDb::COUNT - 1);
  it.broken = d.get("broken").is_bool() && d.get("broken").as_bool();
  it.trans = held(d.get("trans"), 0, MAX_TRANS);
  return it;
}

// Builds the record from the known fields alone, so other keys of the source record are lost.
// "broken" and "trans" are written only when set, and read takes their absence as false and 0.
Dict write(const Item& it) {
  Dict d = new_item(it.uid, it.slot, it.rarity, it.plus, it.grade);
  if (it.broken) d.set("broken", true);
  if (it.trans > 0) d.set("trans", it.trans);
  return d;
}

// Static, so that a reference can be returned for gear without an item list.
const List& items_of(const Dict& gear) {
  static const List EMPTY;
  const Value& v = gear.get("items");
  return v.is_list() ? v.list() : EMPTY;
}

// Position of the first item record with that uid, or -1.
int position(const List& items, int64_t uid) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].is_dict() && whole(items[i].dict().get("uid")) == uid) return static_cast<int>(i);
  return -1;
}

// A copy of the gear whose item list is a real list, for transitions to edit.
Dict editable(const Dict& gear) {
  Dict out = gear;
  if (!out.get("items").is_list()) out.set("items", List{});
  return out;
}

int slot_index(std::string_view slot) {
  for (size_t i = 0; i < SLOTS.size(); ++i)
    if (SLOTS[i] == slot) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool is_slot(std::string_view slot) {
  return slot_index(slot) >= 0;
}

bool is_stat(std::string_view key) {
  return std::any_of(STAT_NAMES.begin(), STAT_NAMES.end(),
                     [&](const StatName& s) { return s.key == key; });
}

std::string_view slot_name(std::string_view slot) {
  const int i = slot_index(slot);
  return i < 0 ? std::string_view{} : SLOT_NAMES[static_cast<size_t>(i)];
}

Dict new_item(int64_t uid, std::string_view slot, int rarity, int plus, int grade) {
  return Dict{{"uid", uid}, {"slot", slot}, {"rarity", rarity}, {"plus", plus}, {"grade", grade}};
}

// The weapon takes uid 1 and is already worn, so next_uid starts at 2 to keep the first added item
// distinct.
Dict starting_gear() {
  return Dict{{"items", List{new_item(1, "weapon", 0)}},
              {"equipped", Dict{{"weapon", int64_t{1}}}},
              {"next_uid", int64_t{2}}};
}

std::string name_of(const Dict& item, std::string_view hero) {
  const Item it = read(item);
  std::string out = fmt::format("{} [{}] {}", GradeDb::name_of(hero, it.slot, it.grade),
                                GradeDb::GRADES[static_cast<size_t>(it.grade)],
                                text::to_lower(RARITY_NAMES[static_cast<size_t>(it.rarity)]));
  if (it.plus > 0) out += fmt::format(" +{}", it.plus);
  if (it.trans > 0) out += fmt::format(" T{}", it.trans);
  if (it.broken) out += " (fracturada)";
  return out;
}

// Lists every stat key at zero, which lets bonus add piece by piece and gives callers the same
// keys for a piece worth nothing.
Dict empty_stats() {
  Dict d;
  for (const auto& s : STAT_NAMES) d.set(s.key, 0.0);
  return d;
}

Dict stats(const Dict& item, std::string_view hero) {
  const Item it = read(item);
  // A broken piece gives no stats, yet it can stay worn and set_info still counts it.
  if (it.broken || !is_slot(it.slot)) return empty_stats();
  const double quality =
      RARITY_POWER[static_cast<size_t>(it.rarity)] * (1.0 + TRANS_STEP * it.trans);
  return GearStatCalculator::piece(empty_stats(), it.slot, it.grade, it.plus, quality, hero);
}

// Returns a copy, so editing it does not change the gear. An empty dictionary means not found, and
// callers test for that with empty().
Dict find(const Dict& gear, int64_t uid) {
  const List& items = items_of(gear);
  const int i = position(items, uid);
  return i < 0 ? Dict{} : items[static_cast<size_t>(i)].dict();
}

Dict worn(const Dict& gear, std::string_view slot) {
  const int64_t uid = whole(gear.get_dict("equipped").get(slot));
  return uid > 0 ? find(gear, uid) : Dict{};
}

bool is_equipped(const Dict& gear, int64_t uid) {
  const Value& eq = gear.get("equipped");
  if (!eq.is_dict()) return false;
  // The number test comes first because whole turns other values into its default, which could
  // equal the uid asked for.
  for (const auto& e : eq.dict())
    if (e.value.is_number() && whole(e.value) == uid) return true;
  return false;
}

// Counts worn pieces per exact grade; a higher piece does not count towards a lower set. Worn uids
// with no item record are skipped.
SetInfo set_info(const Dict& gear) {
  std::vector<std::pair<int, int>> counts;  // grade, pieces; in the order first met
  const Value& eq = gear.get("equipped");
  if (eq.is_dict()) {
    for (const auto& e : eq.dict()) {
      const Dict item = find(gear, whole(e.value));
      if (item.empty()) continue;
      const int g = read(item).grade;
      auto it =
          std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == g; });
      if (it == counts.end()) {
        counts.emplace_back(g, 1);
      } else {
        ++it->second;
      }
    }
  }
  SetInfo best;
  // The strict comparison lets the grade met first win a tie: three pieces of grade 2 followed by
  // three of grade 4 give grade 2.
  for (const auto& [g, n] : counts)
    if (n > best.pieces) best = {g, n};
  return best;
}

Dict bonus(const Dict& gear, std::string_view hero) {
  Dict total = empty_stats();
  const Value& eq = gear.get("equipped");
  if (eq.is_dict()) {
    for (const auto& e : eq.dict()) {
      const Dict item = find(gear, whole(e.value));
      if (item.empty()) continue;
      for (const auto& s : stats(item, hero))
        total.set(s.key, total.get_float(s.key) + s.value.as_float());
    }
  }
  // The set is applied once to the finished sum, not to each piece.
  const SetInfo set = set_info(gear);
  return GearStatCalculator::apply_set(total, set.grade, set.pieces);
}

// The price of the step from plus to plus + 1. For rarity 1, grade 2 and plus 7, next is 8 and
// tier is 2 * 3 = 6: gold 5 * 8 * 6 = 240, steel 6 * (1 + 1) = 12 and crystals 10 * 1 * 6 = 60.
// Stones end at step 7 and cores begin at step 11.
Dict upgrade_cost(const Dict& item) {
  const Item it = read(item);
  const int64_t next = it.plus + 1;
  const int64_t tier = (it.rarity + 1) * (1 + it.grade);
  // Integer division raises the steel factor by one every four levels: 1 for plus 0 to 3, 2 for 4
  // to 7.
  Dict price{{"gold", 5 * next * tier}, {"steel", tier * (1 + it.plus / 4)}};
  if (next >= 5 && next <= 7) price.set("stones", 1);
  if (next >= 8) price.set("crystals", 10 * (next - 7) * tier);
  if (next >= 11) price.set("cores", 1);
  return price;
}

bool can_pay(const Dict& price, const Dict& wallet) {
  for (const auto& e : price)
    if (whole(wallet.get(e.key)) < whole(e.value)) return false;
  return true;
}

// The first other item with the same slot, rarity and grade that is not worn, or 0 when there is
// none. Plus, trans and broken are not compared, so an upgraded piece can be picked as the one
// fuse consumes. The item asked about may itself be worn.
int64_t duplicate_of(const Dict& gear, int64_t uid) {
  const List& items = items_of(gear);
  const int i = position(items, uid);
  if (i < 0) return 0;
  const Item me = read(items[static_cast<size_t>(i)].dict());
  for (size_t j = 0; j < items.size(); ++j) {
    if (static_cast<int>(j) == i || !items[j].is_dict()) continue;
    const Item other = read(items[j].dict());
    if (other.uid == me.uid || other.slot != me.slot || other.rarity != me.rarity ||
        other.grade != me.grade || is_equipped(gear, other.uid))
      continue;
    return other.uid;
  }
  return 0;
}

bool can_craft(const Dict& gear, int64_t crystals, int64_t steel) {
  return items_of(gear).size() < static_cast<size_t>(CAPACITY) && crystals >= CRAFT_CRYSTALS &&
         steel >= CRAFT_STEEL;
}

// A piece already worn in that slot is replaced under the same key and stays in the item list. An
// unknown uid or slot returns the gear unchanged.
Dict equip(const Dict& gear, int64_t uid) {
  const Dict item = find(gear, uid);
  if (item.empty()) return gear;
  const Item it = read(item);
  if (!is_slot(it.slot)) return gear;
  Dict out = gear;
  Dict eq = gear.get_dict("equipped");
  eq.set(it.slot, uid);
  out.set("equipped", std::move(eq));
  return out;
}

// Tries one step. A missing, broken or fully upgraded item, or a wallet that cannot pay, changes
// nothing; otherwise the price is taken whether the try succeeds or fails.
UpgradeResult upgrade(const Dict& gear, int64_t uid, const Dict& wallet, double roll,
                      double fracture_roll) {
  const List& items = items_of(gear);
  const int i = position(items, uid);
  if (i < 0) return {gear, wallet, std::string(NOTHING)};
  Item it = read(items[static_cast<size_t>(i)].dict());
  const Dict price = upgrade_cost(items[static_cast<size_t>(i)].dict());
  if (it.plus >= MAX_PLUS || it.broken || !can_pay(price, wallet))
    return {gear, wallet, std::string(NOTHING)};

  UpgradeResult r{editable(gear), wallet, ""};
  for (const auto& e : price) r.wallet.set(e.key, whole(wallet.get(e.key)) - whole(e.value));
  const int next = it.plus + 1;
  // Spends one protective item from what is left after the price. Called behind && below, so it
  // spends only when the step allows that protection.
  auto use = [&](std::string_view key) {
    if (whole(r.wallet.get(key)) < 1) return false;
    r.wallet.set(key, whole(r.wallet.get(key)) - 1);
    return true;
  };

  if (roll < CHANCE[static_cast<size_t>(next - 1)]) {
    it.plus = next;
    r.result = SUCCESS;
  } else if (next <= 4) {
    r.result = SAME;
  } else if (next >= 8 && use("wards")) {
    r.result = SAME;
  } else {
    // Steps 5 to 7 have a fracture chance of 0.0, which no roll from 0 up can fall below.
    const double fracture = next >= 11 ? FRACTURE_MASTER : (next >= 8 ? FRACTURE_HIGH : 0.0);
    if (fracture_roll < fracture) {
      it.broken = true;
      r.result = FRACTURE;
    } else if (next <= 10 && use("seals")) {
      r.result = SAME;
    } else {
      // Only steps from 5 up get here, so plus is at least 4 before the loss and cannot go
      // negative.
      it.plus -= 1;
      r.result = DOWN;
    }
  }
  r.gear["items"].list()[static_cast<size_t>(i)] = write(it);
  return r;
}

// Consumes a duplicate to repair a broken item or, at MAX_PLUS, to raise trans by one. Repair
// comes first, so a broken item at MAX_PLUS needs a second duplicate to transcend. Plus is kept in
// both cases.
FuseResult fuse(const Dict& gear, int64_t uid) {
  const List& items = items_of(gear);
  const int i = position(items, uid);
  const int64_t partner = duplicate_of(gear, uid);
  if (i < 0 || partner == 0) return {gear, std::string(NOTHING)};
  Item it = read(items[static_cast<size_t>(i)].dict());
  const bool repair = it.broken;
  if (!repair && !(it.plus >= MAX_PLUS && it.trans < MAX_TRANS))
    return {gear, std::string(NOTHING)};

  FuseResult r{editable(gear), ""};
  if (repair) {
    it.broken = false;
    r.result = REPAIRED;
  } else {
    it.trans += 1;
    r.result = TRANSCENDED;
  }
  List& list = r.gear["items"].list();
  // Written before the erase, because removing a partner that stands earlier in the list would
  // shift index i.
  list[static_cast<size_t>(i)] = write(it);
  list.erase(list.begin() + position(list, partner));
  return r;
}

// Reports the steel in gained and leaves crediting it to the caller. Unknown and worn uids are
// skipped, and a repeated uid pays once because its record is already gone.
SalvageResult salvage(const Dict& gear, std::span<const int64_t> uids) {
  SalvageResult r{editable(gear), 0};
  List& list = r.gear["items"].list();
  for (const int64_t uid : uids) {
    // Looked up afresh on each pass, since an erase moves the later items.
    const int i = position(list, uid);
    if (i < 0 || is_equipped(gear, uid)) continue;
    const Item it = read(list[static_cast<size_t>(i)].dict());
    r.gained += SALVAGE_STEEL[static_cast<size_t>(it.rarity)] * (1 + it.grade);
    list.erase(list.begin() + i);
  }
  return r;
}

Dict add(const Dict& gear, std::string_view slot, int rarity, int grade) {
  const int64_t uid = std::max<int64_t>(1, whole(gear.get("next_uid"), 1));
  // Refusing the largest int64 keeps uid + 1 below from overflowing.
  if (!is_slot(slot) || uid >= std::numeric_limits<int64_t>::max()) return gear;
  Dict out = editable(gear);
  out["items"].list().push_back(new_item(uid, slot, std::clamp(rarity, 0, RARITIES - 1), 0,
                                         std::clamp(grade, 0, GradeDb::COUNT - 1)));
  out.set("next_uid", uid + 1);
  return out;
}

// Returns only slot and rarity, not a full item record; an empty dictionary means no drop. An
// unknown kind returns before drawing from rng, and the order of the draws decides what a given
// sequence yields.
Dict roll(std::string_view kind, RandomSource& rng, double bonus) {
  const DropTable* table = nullptr;
  for (const auto& d : DROPS)
    if (d.kind == kind) table = &d;
  if (!table) return {};
  // A negative or non-finite bonus counts as 0; a bonus of 0.5 turns a chance of 0.1 into 0.15.
  const double boost = std::max(0.0, num::finite_or(bonus, 0.0));
  // unit() is in [0, 1): the closed end at 1 would only matter for a draw of exactly 1, and no
  // chance here is meant to differ there.
  if (rng.unit() > table->chance * (1.0 + boost)) return {};
  const auto slot = SLOTS[rng.next_u32() % SLOTS.size()];
  const int rarity = rng.weighted_pick(table->weights);
  return Dict{{"slot", slot}, {"rarity", std::max(0, rarity)}};
}

// Gear without an item list or worn table is replaced by the starting gear. Otherwise items are
// kept in order until CAPACITY, and unusable records are dropped one by one.
Dict sanitize(const Value& raw) {
  if (!raw.is_dict() || !raw.dict().get("items").is_list() || !raw.dict().get("equipped").is_dict())
    return starting_gear();
  const Dict& in = raw.dict();
  List kept;
  int64_t next_uid = 1;
  for (const Value& entry : in.get("items").list()) {
    if (!entry.is_dict()) continue;
    const Dict& d = entry.dict();
    const Value& slot = d.get("slot");
    if (!slot.is_text() || !is_slot(slot.text()) || kept.size() >= static_cast<size_t>(CAPACITY))
      continue;
    const int64_t uid = whole(d.get("uid"));
    // Of two records with the same uid the first one kept wins.
    if (uid <= 0 || uid > MAX_UID || position(kept, uid) >= 0) continue;
    Item it = read(d);
    it.uid = uid;
    kept.push_back(write(it));
    // Rebuilt from the kept items, so a stored next_uid is ignored and cannot collide with one of
    // them.
    next_uid = std::max(next_uid, uid + 1);
  }
  Dict gear{{"items", std::move(kept)}, {"equipped", Dict{}}, {"next_uid", next_uid}};
  Dict worn_now;
  const Dict& eq = in.get("equipped").dict();
  // Going through SLOTS drops unknown keys. The item must also belong to the slot: a ring stored
  // under "helmet" is taken off but stays in the list.
  for (std::string_view slot : SLOTS) {
    const Value& v = eq.get(slot);
    if (!v.is_number()) continue;
    const int64_t uid = whole(v);
    const Dict item = find(gear, uid);
    if (!item.empty() && item.get_text("slot") == slot) worn_now.set(slot, uid);
  }
  gear.set("equipped", std::move(worn_now));
  return gear;
}

}  // namespace zerav::Items
