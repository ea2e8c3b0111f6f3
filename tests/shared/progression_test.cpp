/*
 * Checks the rules of the Progression functions on plain Dict records: how stored data is cleaned,
 * what a step costs, what a purchase changes, and which bonuses, labels and texts follow. Many
 * tests run a table of cases through one function and put the case name in the failure message.
 * Records usually start from new_state with members swapped by with(), while slots() and pillars()
 * build the nested level records. Sanitized records go on to expect_clean, which checks types,
 * ranges and key order. The price and purchase tables must agree, since buy is expected to take
 * what cost asks.
 */
#include "shared/progression.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace zerav {

// Readable records in failure messages.
void PrintTo(const Dict& d, std::ostream* os) {
  *os << Value(d).debug_string();
}

namespace {

namespace P = Progression;

// A fresh record with some members replaced.
Dict with(std::initializer_list<DictEntry> changes) {
  // A change replaces a whole member, so {"skills", slots(12)} sets all five levels at once.
  // Nothing is sanitized here, which lets a test hand over a record that cleaning would alter,
  // such as rank 5 at level 11.
  Dict d = P::new_state();
  for (const DictEntry& e : changes) d.set(e.key, e.value);
  return d;
}

// The defaults suit skill levels, where 1 is the lowest value: slots(12, 9) means 12, 9, 1, 1, 1.
// Divine ranks start at 0 and need their zeros written out, because slots(3) would give the other
// four slots rank 1.
Dict slots(int64_t attack, int64_t skill = 1, int64_t whirl = 1, int64_t bolt = 1,
           int64_t ultimate = 1) {
  return Dict{{"attack", attack},
              {"skill", skill},
              {"whirl", whirl},
              {"bolt", bolt},
              {"ultimate", ultimate}};
}

// Takes the levels in record order and has no defaults, so pillars(0, 0, 9, 0) puts flux at 9.
Dict pillars(int64_t vein, int64_t forge, int64_t flux, int64_t path) {
  return Dict{{"vein", vein}, {"forge", forge}, {"flux", flux}, {"path", path}};
}

// Every key of a clean record is there, in order, with its type and within its range.
void expect_clean(const Dict& r) {
  // Both key lists are vectors, so a missing, extra or misplaced key fails here.
  EXPECT_EQ(r.keys(), P::new_state().keys());
  // A value that is not an int becomes -1, which the range check below rejects. Reading it with
  // get_int alone could hide a wrong type behind a fallback number.
  const int64_t meridian = r.get("meridian").is_int() ? r.get_int("meridian") : -1;
  EXPECT_TRUE(meridian >= 0 && meridian <= P::MAX_MERIDIAN) << r.get("meridian").debug_string();
  for (std::string_view key : P::COUNT_KEYS) {
    EXPECT_TRUE(r.get(key).is_int() && r.get_int(key) >= 0) << key;
  }
  const Dict skills = r.get_dict("skills");
  const Dict divine = r.get_dict("divine");
  const Dict levels = r.get_dict("pillars");
  for (std::string_view s : P::LEVEL_SLOTS) {
    const Value& level = skills.get(s);
    const Value& rank = divine.get(s);
    // The as_int calls below need both values to be ints, so this has to stop on failure.
    // ASSERT_TRUE returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(level.is_int() && rank.is_int()) << s;
    EXPECT_TRUE(level.as_int() >= 1 && level.as_int() <= P::MAX_SKILL) << s;
    EXPECT_TRUE(rank.as_int() >= 0 && rank.as_int() <= P::MAX_DIVINE) << s;
    // A divine rank may stand above 0 only once its slot has reached the top level.
    if (level.as_int() < P::MAX_SKILL) {
      EXPECT_EQ(rank.as_int(), 0) << s;
    }
  }
  // The loops look up known names and would miss a stray key. The sizes close that gap: five slots
  // found and a size of five leave no room for a sixth.
  EXPECT_EQ(r.get_dict("skills").size(), 5u);
  EXPECT_EQ(r.get_dict("divine").size(), 5u);
  EXPECT_EQ(r.get_dict("pillars").size(), 4u);
  for (const P::Named& p : P::PILLARS) {
    const Value& v = levels.get(p.id);
    EXPECT_TRUE(v.is_int() && v.as_int() >= 0 && v.as_int() <= P::MAX_PILLAR) << p.id;
  }
  EXPECT_TRUE(r.get("runes").is_dict());
  const Value& loadout = r.get("loadout");
  ASSERT_TRUE(loadout.is_dict());
  // A loadout is all or nothing: either no slot is placed or four are. A partly filled one breaks
  // the rule.
  EXPECT_TRUE(loadout.dict().empty() || loadout.dict().size() == 4u);
  // Cleaning must settle in one pass. If a second pass changed anything, a record would shift each
  // time it was loaded and stored.
  EXPECT_EQ(P::sanitize(r), r) << "a clean record sanitizes to itself";
}

TEST(ProgressionRecord, FreshRecordOrderAndDefaults) {
  const Dict s = P::new_state();
  // The order is part of the contract, as the vectors compare position by position. A new member
  // of the record needs its place in this list too.
  EXPECT_EQ(s.keys(), (std::vector<std::string>{
                          "meridian", "skills", "pillars", "gold",   "herbs",   "scrolls", "stones",
                          "cores",    "seals",  "wards",   "flow",   "returns", "runes",   "divine",
                          "loadout",  "book_c", "book_b",  "book_a", "book_s",  "book_div"}));
  EXPECT_EQ(s.get_dict("skills"), slots(1));
  EXPECT_EQ(s.get_dict("divine"), slots(0, 0, 0, 0, 0));
  EXPECT_EQ(s.get_dict("pillars"), pillars(0, 0, 0, 0));
  expect_clean(s);
}

TEST(ProgressionRecord, SanitizeClampsAndCleans) {
  // Anything that is not a record at all, be it text, null, list or number, yields the fresh
  // record instead of an error.
  for (const Value& v : {Value("texto"), Value(), Value(List{1, 2}), Value(3.5)}) {
    EXPECT_EQ(P::sanitize(v), P::new_state()) << v.debug_string();
  }

  // Ranks are judged against the cleaned level. Attack 15 is cut to 12, the top, so its rank 4
  // stays; skill is at 9, so its rank 3 falls to 0.
  const Dict given{{"meridian", 80},
                   {"skills", Dict{{"attack", 15}, {"skill", 9}}},
                   {"gold", -5},
                   {"divine", Dict{{"attack", 4}, {"skill", 3}}}};
  const Dict s = P::sanitize(given);
  EXPECT_EQ(s.get_int("meridian"), 50);
  EXPECT_EQ(s.get_dict("skills"), slots(12, 9));
  EXPECT_EQ(s.get_dict("divine"), slots(4, 0, 0, 0, 0));
  EXPECT_EQ(s.get_int("gold"), 0);
  expect_clean(s);

  // Wrong types and values out of range, member by member.
  const Dict messy{
      {"meridian", "7"},
      {"skills", Dict{{"attack", "9"}, {"skill", 4.9}, {"whirl", -3}, {"ultimate", 12}}},
      {"pillars", Dict{{"vein", "x"}, {"forge", 12.7}, {"flux", -3}, {"path", 2.9}}},
      {"gold", true},
      {"herbs", 3.9},
      {"stones", std::nan("")},
      {"cores", List{4}},
      {"seals", 1e300},
      {"wards", -0.5},
      {"runes", "RUNE_01:0:0"},
      {"divine", Dict{{"ultimate", 15}, {"skill", 3}, {"attack", "2"}}},
      {"loadout", List{0, 1, 2, 3}},
      {"book_div", 2},
      {"unknown", 4}};
  const Dict m = P::sanitize(messy);
  EXPECT_EQ(m.get_int("meridian"), 0);
  // Attack "9" is text and falls back to 1, skill 4.9 is cut to 4, whirl -3 rises to 1, the absent
  // bolt gets 1, and ultimate 12 stays.
  EXPECT_EQ(m.get_dict("skills"), slots(1, 4, 1, 1, 12));
  // Vein "x" gives 0, forge 12.7 is held at 10, flux -3 rises to 0, and path 2.9 is cut to 2, not
  // rounded to 3.
  EXPECT_EQ(m.get_dict("pillars"), pillars(0, 10, 0, 2));
  // A bool is not taken as a number, so true does not become 1 gold.
  EXPECT_EQ(m.get_int("gold"), 0);
  EXPECT_EQ(m.get_int("herbs"), 3);
  // NaN and 1e300 have no int64_t counterpart, and casting them directly is undefined in C++. The
  // expected results are therefore fixed: NaN counts as 0, and a real that is too large stops at
  // the top of the range.
  EXPECT_EQ(m.get_int("stones"), 0);
  EXPECT_EQ(m.get_int("cores"), 0);
  EXPECT_EQ(m.get_int("seals"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(m.get_int("wards"), 0);
  EXPECT_EQ(m.get_dict("runes"), Dict{});
  // Ultimate keeps a rank because its level is 12, with 15 held at 10. Skill stands at level 4 and
  // loses its rank 3; the text "2" for attack counts as 0.
  EXPECT_EQ(m.get_dict("divine"), slots(0, 0, 0, 0, 10));
  EXPECT_EQ(m.get_dict("loadout"), Dict{});
  EXPECT_EQ(m.get_int("book_div"), 2);
  // Members the fresh record does not have are dropped, so old or foreign keys do not travel
  // along.
  EXPECT_FALSE(m.has("unknown"));
  expect_clean(m);

  // Members of the wrong kind keep their defaults; rune stones go through the rune inventory.
  const Dict kinds = P::sanitize(Dict{{"skills", 7},
                                      {"pillars", List{3}},
                                      {"divine", "x"},
                                      {"runes", Dict{{"RUNE_01:0:2", 3}, {"nope", 2}}}});
  EXPECT_EQ(kinds.get_dict("skills"), slots(1));
  EXPECT_EQ(kinds.get_dict("pillars"), pillars(0, 0, 0, 0));
  // The valid stone keeps its key and count, while the unknown key "nope" goes without taking the
  // rest of the record with it.
  EXPECT_EQ(kinds.get_dict("runes"), (Dict{{"RUNE_01:0:2", 3}}));
  expect_clean(kinds);
}

TEST(ProgressionRecord, SanitizeLoadout) {
  struct Case {
    const char* what;
    Value stored;
    Dict kept;
  };
  // The loadout expected by the row whose bolt is 2.0: a real is accepted as an index and comes
  // back as the int 2.
  const Dict d3{{"attack", 3}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}};
  // Unlike levels, a bad index is not pulled into range: one fault empties the whole loadout.
  // Valid indexes run from 0 to 11, so 11.9 passes as 11 while 12 fails. Duplicates are looked for
  // after the cut: 4 and 4.5 both become 4, and the loadout is dropped.
  const std::vector<Case> cases = {
      {"three slots", Dict{{"attack", 3}, {"skill", 0}, {"whirl", 1}}, {}},
      {"two on index 0", Dict{{"attack", 0}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}}, {}},
      {"a real whole part", Dict{{"attack", 3}, {"skill", 0}, {"whirl", 1}, {"bolt", 2.0}}, d3},
      {"reals cut", Dict{{"bolt", 2.7}, {"whirl", 1.2}, {"skill", 0.5}, {"attack", 11.9}},
       Dict{{"attack", 11}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}}},
      {"same whole part", Dict{{"attack", 4}, {"skill", 4.5}, {"whirl", 1}, {"bolt", 2}}, {}},
      {"index 12", Dict{{"attack", 12}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}}, {}},
      {"negative", Dict{{"attack", -1}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}}, {}},
      {"a text", Dict{{"attack", "3"}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}}, {}},
      {"a bool", Dict{{"attack", true}, {"skill", 0}, {"whirl", 3}, {"bolt", 2}}, {}},
      {"NaN", Dict{{"attack", std::nan("")}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}}, {}},
      {"a fifth key", Dict{{"attack", 3}, {"skill", 0}, {"whirl", 1}, {"bolt", 2}, {"x", 5}}, {}},
      {"another key", Dict{{"attack", 3}, {"skill", 0}, {"whirl", 1}, {"ultimate", 2}}, {}},
      {"not a record", Value(List{3, 0, 1, 2}), {}},
  };
  for (const Case& c : cases) {
    // The record holds nothing but the loadout, so sanitize must also fill in the other members
    // before expect_clean can pass.
    const Dict s = P::sanitize(Dict{{"loadout", c.stored}});
    EXPECT_EQ(s.get_dict("loadout"), c.kept) << c.what;
    expect_clean(s);
  }
}

TEST(ProgressionCost, PricesByKind) {
  struct Case {
    const char* what;
    Dict progress;
    std::string kind, id;
    Dict price;
  };
  const Dict fresh = P::new_state();
  // An empty price means that the step cannot be bought: top reached, unknown id or unknown kind.
  // A price of 0 is different and stays listed, as in the first node's flow, herbs and steel. Node
  // prices grow with the open nodes: at 15, crystals are 5 + 3 * 15 = 50, flow 10 * 15 = 150 and
  // herbs 2 * 15 = 30. A pillar at 9 asks 15 * 10 = 150 crystals and 4 * 10 = 40 steel.
  const std::vector<Case> cases = {
      {"first node", fresh, "meridian", "",
       Dict{{"crystals", 5}, {"flow", 0}, {"herbs", 0}, {"steel", 0}}},
      {"15 nodes", with({{"meridian", 15}}), "meridian", "x",
       Dict{{"crystals", 50}, {"flow", 150}, {"herbs", 30}, {"steel", 2}}},
      {"49 nodes", with({{"meridian", 49}}), "meridian", "",
       Dict{{"crystals", 152}, {"flow", 490}, {"herbs", 98}, {"steel", 6}}},
      {"50 nodes", with({{"meridian", 50}}), "meridian", "", {}},
      {"attack to 2", fresh, "skill", "attack", Dict{{"crystals", 10}, {"scrolls", 1}}},
      {"ultimate at 5", with({{"skills", slots(1, 1, 1, 1, 5)}}), "skill", "ultimate",
       Dict{{"crystals", 100}, {"book_c", 2}}},
      {"bolt at 11", with({{"skills", slots(1, 1, 1, 11)}}), "skill", "bolt",
       Dict{{"crystals", 110}, {"book_s", 1}}},
      {"attack 12 rank 3", with({{"skills", slots(12)}, {"divine", slots(3, 0, 0, 0, 0)}}), "skill",
       "attack", Dict{{"crystals", 300}, {"book_div", 1}}},
      {"ultimate 12 rank 0", with({{"skills", slots(1, 1, 1, 1, 12)}}), "skill", "ultimate",
       Dict{{"crystals", 300}, {"book_div", 1}}},
      {"attack 12 rank 10",
       with({{"skills", slots(12)}, {"divine", slots(10, 0, 0, 0, 0)}}),
       "skill",
       "attack",
       {}},
      {"not a slot", fresh, "skill", "dash", {}},
      {"fuse scrolls", fresh, "fuse", "scrolls", {}},
      {"fuse book_c", fresh, "fuse", "book_c", Dict{{"scrolls", 3}}},
      {"fuse book_div", fresh, "fuse", "book_div", Dict{{"book_s", 3}}},
      {"fuse gold", fresh, "fuse", "gold", {}},
      {"pillar from 0", fresh, "pillar", "vein", Dict{{"crystals", 15}, {"steel", 4}}},
      {"pillar from 9", with({{"pillars", pillars(0, 0, 9, 0)}}), "pillar", "flux",
       Dict{{"crystals", 150}, {"steel", 40}}},
      {"pillar at 10", with({{"pillars", pillars(0, 0, 0, 10)}}), "pillar", "path", {}},
      {"not a pillar", fresh, "pillar", "roof", {}},
      {"shop", fresh, "shop", "anything", Dict{{"gold", 25}}},
      {"goods returns", fresh, "goods", "returns", Dict{{"gold", 20}}},
      {"goods wards", fresh, "goods", "wards", Dict{{"gold", 400}}},
      {"goods pieces", fresh, "goods", "pieces", {}},
      {"unknown kind", fresh, "equip", "attack", {}},
  };
  for (const Case& c : cases) {
    const Dict price = P::cost(c.progress, c.kind, c.id);
    EXPECT_EQ(price, c.price) << c.what;
    // Comparing the key lists pins the order of the entries as well, which matters because
    // describe lists a price in its given order.
    EXPECT_EQ(price.keys(), c.price.keys()) << c.what;
  }
}

TEST(ProgressionCost, SkillPricesFollowTheLevelTable) {
  // The entry at level - 1 is the price of leaving that level: 10 crystals from level 1 to 2, 110
  // from 11 to 12. Raising MAX_SKILL means adding entries, as the loop reads one per level below
  // the top.
  const int64_t crystals[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
  for (int level = 1; level < P::MAX_SKILL; ++level) {
    const Dict at = with({{"skills", slots(1, 1, level, 1, level)}});
    // This table is indexed by the current level itself, without the - 1 used for crystals.
    const P::BookStep& book = P::BOOK_FOR_LEVEL[static_cast<size_t>(level)];
    EXPECT_EQ(P::cost(at, "skill", "whirl"),
              (Dict{{"crystals", crystals[level - 1]}, {std::string(book.book), book.count}}));
    // Ultimate doubles the crystals but not the books: leaving level 5 costs 100 crystals where
    // whirl pays 50, for the same book count.
    EXPECT_EQ(P::cost(at, "skill", "ultimate"),
              (Dict{{"crystals", 2 * crystals[level - 1]}, {std::string(book.book), book.count}}));
  }
  for (int rank = 0; rank < P::MAX_DIVINE; ++rank) {
    const Dict at =
        with({{"skills", slots(12, 1, 1, 1, 12)}, {"divine", slots(rank, 0, 0, 0, rank)}});
    // At level 12 the price follows the rank instead. Rank 3 costs 150 + 50 * 3 = 300 crystals,
    // and for ultimate 600.
    EXPECT_EQ(P::cost(at, "skill", "attack").get_int("crystals"), 150 + 50 * rank);
    EXPECT_EQ(P::cost(at, "skill", "ultimate").get_int("crystals"), 2 * (150 + 50 * rank));
  }
}

TEST(ProgressionBuy, Purchases) {
  struct Case {
    const char* what;
    Dict progress;
    int64_t crystals, steel;
    std::string kind, id;
    bool ok;
    int64_t crystals_left, steel_left;
    Dict changes;  // members of the progress record after a purchase
  };
  const Dict fresh = P::new_state();
  // Accepted rows pay every part of the price: node 16 costs 50 crystals, 150 flow, 30 herbs and 2
  // steel, so 60 crystals leave 10, 31 herbs leave 1 and 3 steel leave 1. Being short of a single
  // part refuses the purchase and takes nothing, as with 149 flow. Fusing turns three of one book
  // into one of the next, so 4 book_s end as 1 book_s and 1 book_div. The shop row changes gold
  // alone; the record shows nothing else gained.
  const std::vector<Case> cases = {
      {"first node with exactly 5", fresh, 5, 0, "meridian", "", true, 0, 0, Dict{{"meridian", 1}}},
      {"first node with 4", fresh, 4, 0, "meridian", "", false, 4, 0, {}},
      {"node 16 pays flow and herbs", with({{"meridian", 15}, {"flow", 150}, {"herbs", 31}}), 60, 3,
       "meridian", "", true, 10, 1, Dict{{"meridian", 16}, {"flow", 0}, {"herbs", 1}}},
      {"node 16 short of flow",
       with({{"meridian", 15}, {"flow", 149}, {"herbs", 30}}),
       60,
       3,
       "meridian",
       "",
       false,
       60,
       3,
       {}},
      {"all nodes open",
       with({{"meridian", 50}}),
       1000,
       1000,
       "meridian",
       "",
       false,
       1000,
       1000,
       {}},
      {"attack to 2", with({{"scrolls", 2}}), 10, 0, "skill", "attack", true, 0, 0,
       Dict{{"skills", slots(2)}, {"scrolls", 1}}},
      {"attack without a scroll", fresh, 10, 0, "skill", "attack", false, 10, 0, {}},
      {"divine rank 4",
       with({{"skills", slots(12)}, {"divine", slots(3, 0, 0, 0, 0)}, {"book_div", 1}}), 300, 0,
       "skill", "attack", true, 0, 0, Dict{{"divine", slots(4, 0, 0, 0, 0)}, {"book_div", 0}}},
      {"ultimate to 6", with({{"skills", slots(1, 1, 1, 1, 5)}, {"book_c", 2}}), 100, 0, "skill",
       "ultimate", true, 0, 0, Dict{{"skills", slots(1, 1, 1, 1, 6)}, {"book_c", 0}}},
      {"fuse a divine book", with({{"book_s", 4}}), 0, 0, "fuse", "book_div", true, 0, 0,
       Dict{{"book_s", 1}, {"book_div", 1}}},
      {"fuse short", with({{"book_s", 2}}), 0, 0, "fuse", "book_div", false, 0, 0, {}},
      {"fuse scrolls", with({{"scrolls", 9}}), 0, 0, "fuse", "scrolls", false, 0, 0, {}},
      {"goods pieces", with({{"gold", 1000}}), 0, 0, "goods", "pieces", false, 0, 0, {}},
      {"goods returns", with({{"gold", 25}, {"returns", 2}}), 7, 8, "goods", "returns", true, 7, 8,
       Dict{{"gold", 5}, {"returns", 3}}},
      {"shop", with({{"gold", 25}}), 1, 1, "shop", "", true, 1, 1, Dict{{"gold", 0}}},
      {"shop short", with({{"gold", 24}}), 1, 1, "shop", "", false, 1, 1, {}},
      {"pillar from 1 needs nothing", with({{"pillars", pillars(1, 0, 0, 0)}}), 30, 8, "pillar",
       "vein", true, 0, 0, Dict{{"pillars", pillars(2, 0, 0, 0)}}},
      {"pillar from 2 with a partner behind",
       with({{"pillars", pillars(2, 1, 0, 0)}}),
       999,
       999,
       "pillar",
       "vein",
       false,
       999,
       999,
       {}},
      {"pillar from 2 with partners at 1", with({{"pillars", pillars(2, 1, 0, 1)}}), 45, 12,
       "pillar", "vein", true, 0, 0, Dict{{"pillars", pillars(3, 1, 0, 1)}}},
      {"pillar short of steel", fresh, 15, 3, "pillar", "forge", false, 15, 3, {}},
      {"unknown kind", fresh, 99, 99, "equip", "attack-3", false, 99, 99, {}},
  };
  for (const Case& c : cases) {
    // Crystals and steel sit in the wallet itself, while gold, books, herbs and flow are members
    // of the progress record. A price can draw on both places.
    const Dict wallet{{"crystals", c.crystals}, {"steel", c.steel}, {"progress", c.progress}};
    const Dict before = wallet;
    const P::Purchase r = P::buy(wallet, c.kind, c.id);
    EXPECT_EQ(wallet, before) << c.what << ": the wallet given is never changed";
    EXPECT_EQ(r.ok, c.ok) << c.what;
    EXPECT_EQ(r.crystals, c.crystals_left) << c.what;
    EXPECT_EQ(r.steel, c.steel_left) << c.what;
    // Refused rows list no changes, so this also proves that a refusal returns the progress as it
    // came.
    Dict expected = c.progress;
    for (const DictEntry& e : c.changes) expected.set(e.key, e.value);
    EXPECT_EQ(r.progress, expected) << c.what;
    // Paying and gaining must update members in place; a key removed at 0 or added again at the
    // end would change the record's order.
    EXPECT_EQ(r.progress.keys(), c.progress.keys()) << c.what;
  }
}

TEST(ProgressionBuy, ResultRecordAndOddWallets) {
  // The wallet has no steel entry. The first node asks for 0 steel, and a missing holding counts
  // as 0, so the purchase goes through.
  const P::Purchase r = P::buy(Dict{{"crystals", 5}, {"progress", P::new_state()}}, "meridian", "");
  const Dict d = r.to_dict();
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"ok", "crystals", "steel", "progress"}));
  EXPECT_TRUE(d.get_bool("ok"));
  EXPECT_EQ(d.get_dict("progress").get_int("meridian"), 1);

  // Holdings of the wrong kind count as none; a negative entry covers no price, not even 0
  // steel, and a refusal gives it back as it was. A missing record is a fresh start.
  const P::Purchase odd = P::buy(Dict{{"crystals", "500"}, {"steel", -4}}, "meridian", "");
  EXPECT_FALSE(odd.ok);
  EXPECT_EQ(odd.crystals, 0);
  EXPECT_EQ(odd.steel, -4);
  const P::Purchase short_crystals = P::buy(Dict{{"crystals", -7}, {"steel", 3}}, "meridian", "");
  EXPECT_FALSE(short_crystals.ok);
  EXPECT_EQ(short_crystals.crystals, -7);
  EXPECT_EQ(short_crystals.steel, 3);
  const P::Purchase owing = P::buy(Dict{{"crystals", 5}, {"steel", -4}}, "meridian", "");
  EXPECT_FALSE(owing.ok);
  EXPECT_EQ(owing.crystals, 5);
  EXPECT_EQ(owing.steel, -4);
  const P::Purchase bare = P::buy(Dict{{"crystals", 5}}, "meridian", "");
  EXPECT_TRUE(bare.ok);
  // The record is not filled up to a fresh one: it holds just the members that this purchase
  // wrote. Flow and herbs appear with 0 because the price lists them at 0.
  EXPECT_EQ(bare.progress, (Dict{{"flow", 0}, {"herbs", 0}, {"meridian", 1}}));

  // A count at the top stays there instead of wrapping.
  const int64_t top = std::numeric_limits<int64_t>::max();
  const P::Purchase full =
      P::buy(Dict{{"progress", with({{"gold", 20}, {"returns", top}})}}, "goods", "returns");
  // A gain that cannot be counted still makes a successful purchase.
  EXPECT_TRUE(full.ok);
  EXPECT_EQ(full.progress.get_int("returns"), top);
}

TEST(ProgressionPillars, PartnerRule) {
  struct Case {
    Dict levels;
    std::string id, text;
  };
  // A pillar at level n needs its partners at n - 1 before it can rise. Forge at 5 asks for 4, so
  // vein at 0 and flux at 2 are named; path at 3 is not, as it is no partner of forge. Likewise
  // vein at 2 names path and forge but not flux. A pillar at 1 or lower has nothing to wait for,
  // and an unknown id gives an empty text.
  const std::vector<Case> cases = {
      {pillars(2, 1, 0, 0), "vein", "Senda a Nv. 1"},
      {pillars(2, 0, 0, 0), "vein", "Senda a Nv. 1 y Forja a Nv. 1"},
      {pillars(1, 0, 0, 0), "vein", ""},
      {pillars(0, 0, 0, 0), "forge", ""},
      {pillars(2, 1, 0, 1), "vein", ""},
      {pillars(3, 6, 5, 5), "flux", "Veta a Nv. 4"},
      {pillars(0, 5, 2, 3), "forge", "Veta a Nv. 4 y Flujo a Nv. 4"},
      {pillars(9, 9, 9, 8), "path", ""},
      {pillars(0, 0, 0, 0), "roof", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(P::missing_pillars(with({{"pillars", c.levels}}), c.id), c.text) << c.id;
  }
}

TEST(ProgressionMeridians, BonusAndNodeNames) {
  struct Case {
    int64_t open;
    double hp, chi, atk, def, crit;
  };
  // The first four values are multipliers that start at 1.0, while crit is an amount added from 0.
  // The row with 80 nodes must equal the one with 50, since the count is capped when read.
  const std::vector<Case> cases = {{0, 1.0, 1.0, 1.0, 1.0, 0.0},
                                   {5, 1.05, 1.03, 1.02, 1.02, 0.5},
                                   {7, 1.08, 1.06, 1.02, 1.02, 0.5},
                                   {50, 1.5, 1.3, 1.2, 1.2, 5.0},
                                   {80, 1.5, 1.3, 1.2, 1.2, 5.0}};
  for (const Case& c : cases) {
    const Dict b = P::meridian_bonus(Dict{{"meridian", c.open}});
    EXPECT_EQ(b.keys(), (std::vector<std::string>{"hp", "chi", "atk", "def", "crit_rate"}));
    // A small tolerance is used because fractions such as 0.05 have no exact binary form, and sums
    // of them may differ in the last digits.
    EXPECT_NEAR(b.get_float("hp"), c.hp, 1e-9) << c.open;
    EXPECT_NEAR(b.get_float("chi"), c.chi, 1e-9) << c.open;
    EXPECT_NEAR(b.get_float("atk"), c.atk, 1e-9) << c.open;
    EXPECT_NEAR(b.get_float("def"), c.def, 1e-9) << c.open;
    EXPECT_NEAR(b.get_float("crit_rate"), c.crit, 1e-9) << c.open;
  }
  EXPECT_EQ(P::meridian_bonus(Dict{}), P::meridian_bonus(P::new_state()));

  EXPECT_EQ(P::node_name(0), "Canal del Alba");
  EXPECT_EQ(P::node_name(7), "Nudo de Cristal");
  EXPECT_EQ(P::node_name(49), "Sello Imperial");
  // An index below the first node gives the last name, the same as index 49.
  EXPECT_EQ(P::node_name(-1), "Sello Imperial");
}

TEST(ProgressionSlots, FactorsGradesAndLabels) {
  // An empty record, as the client holds before the first story record, reads level 1.
  for (std::string_view s : P::LEVEL_SLOTS) {
    EXPECT_EQ(P::chi_factor(Dict{}, s), 1.0);
    EXPECT_EQ(P::cooldown_factor(Dict{}, s), 1.0);
    EXPECT_EQ(P::skill_grade(Dict{}, s), 0);
  }
  EXPECT_EQ(P::charge_factor(Dict{}), 1.0);

  // Each slot gets its own level so that a mixed-up lookup shows: the expected chi factor of 1.24
  // belongs to level 9, which no other slot holds.
  const Dict p = with({{"skills", slots(12, 9, 4, 1, 12)}, {"divine", slots(3, 0, 0, 0, 10)}});
  EXPECT_EQ(P::chi_factor(p, "skill"), 1.24);
  EXPECT_EQ(P::cooldown_factor(p, "skill"), 0.89);
  EXPECT_EQ(P::cooldown_factor(p, "attack"), 0.85);
  EXPECT_EQ(P::charge_factor(p), 1.32);
  // A top-level slot multiplies two factors, 2.52 for level 12 and 1.19 for rank 3.
  // EXPECT_DOUBLE_EQ allows for the rounding of that product, where the single factors above are
  // compared exactly.
  EXPECT_DOUBLE_EQ(P::skill_factor(p, "attack"), 2.52 * 1.19);
  EXPECT_DOUBLE_EQ(P::skill_factor(p, "ultimate"), 2.52 * 1.9);
  EXPECT_DOUBLE_EQ(P::skill_factor(p, "whirl"), 1.27);
  EXPECT_DOUBLE_EQ(P::skill_factor(p, "nope"), 1.0);
  // Out-of-range stored levels read within the table.
  EXPECT_EQ(P::chi_factor(Dict{{"skills", Dict{{"bolt", 40}}}}, "bolt"), 1.3);
  EXPECT_EQ(P::cooldown_factor(Dict{{"skills", Dict{{"bolt", -2}}}}, "bolt"), 1.0);

  struct Case {
    int level, rank, grade;
    const char* label;
    const char* next;
  };
  // Grades change at levels 4, 7, 10 and 12, then at ranks 1, 5 and 10, which gives 0 to 7. The
  // rows sit on both sides of these borders. The next label switches from level to rank at level
  // 12 and is empty once rank 10 is reached.
  const std::vector<Case> cases = {
      {1, 0, 0, "Nv. 1", "Nv. 2"},           {3, 0, 0, "Nv. 3", "Nv. 4"},
      {4, 0, 1, "Nv. 4", "Nv. 5"},           {6, 0, 1, "Nv. 6", "Nv. 7"},
      {7, 0, 2, "Nv. 7", "Nv. 8"},           {9, 0, 2, "Nv. 9", "Nv. 10"},
      {10, 0, 3, "Nv. 10", "Nv. 11"},        {11, 0, 3, "Nv. 11", "Nv. 12"},
      {12, 0, 4, "Nv. 12", "Divino +1"},     {12, 1, 5, "Nv. 12 +1", "Divino +2"},
      {12, 4, 5, "Nv. 12 +4", "Divino +5"},  {12, 5, 6, "Nv. 12 +5", "Divino +6"},
      {12, 9, 6, "Nv. 12 +9", "Divino +10"}, {12, 10, 7, "Nv. 12 +10", ""},
      {11, 5, 3, "Nv. 11", "Nv. 12"},  // a rank below the top level does not count
  };
  for (const Case& c : cases) {
    // The record is not sanitized, so at level 11 the functions themselves have to ignore the
    // stored rank 5.
    const Dict at = with({{"skills", slots(c.level)}, {"divine", slots(c.rank, 0, 0, 0, 0)}});
    EXPECT_EQ(P::skill_grade(at, "attack"), c.grade) << c.level << "+" << c.rank;
    EXPECT_EQ(P::skill_label(at, "attack"), c.label) << c.level << "+" << c.rank;
    EXPECT_EQ(P::next_label(at, "attack"), c.next) << c.level << "+" << c.rank;
  }
  // Ties the grade numbers to their names: level 12 with rank 5 is grade 6, and the name list must
  // hold its text at that index.
  EXPECT_EQ(P::GRADE_NAMES[static_cast<size_t>(P::skill_grade(
                with({{"skills", slots(12)}, {"divine", slots(5, 0, 0, 0, 0)}}), "attack"))],
            "Divino +5");
}

TEST(ProgressionPower, CultivationShare) {
  // A fresh record has five skills at level 1 and still scores 0, so a starting level adds
  // nothing.
  EXPECT_EQ(P::power(P::new_state()), 0);
  EXPECT_EQ(P::power(Dict{}), 0);
  // Nodes, one skill and one pillar are scored together, so a change to the weight of any of the
  // three moves this total.
  EXPECT_EQ(
      P::power(with({{"meridian", 10}, {"skills", slots(4)}, {"pillars", pillars(2, 0, 0, 0)}})),
      605);
  // Every part is at its top here, which makes this the highest score a clean record can reach. It
  // moves whenever a cap or a weight does.
  EXPECT_EQ(P::power(with({{"meridian", 50},
                           {"skills", slots(12, 12, 12, 12, 12)},
                           {"divine", slots(10, 10, 10, 10, 10)},
                           {"pillars", pillars(10, 10, 10, 10)}})),
            10425);
}

TEST(ProgressionDescribe, PriceTexts) {
  struct Case {
    Dict price;
    const char* text;
  };
  // Entries appear in the order of the price, and those that are 0, negative or not a number are
  // left out, so a price of such entries gives an empty text. Names follow the count where they
  // have a plural: 1 Pergamino, 2 Pergaminos. Experience is mentioned without its amount.
  const std::vector<Case> cases = {
      {Dict{{"crystals", 10}, {"scrolls", 1}},
       "10 Cristal Zerav, 1 Pergamino de Técnica (Libro D)"},
      {Dict{{"crystals", 20}, {"scrolls", 2}},
       "20 Cristal Zerav, 2 Pergaminos de Técnica (Libro D)"},
      {Dict{{"crystals", 5}, {"flow", 0}, {"herbs", 0}, {"steel", 0}}, "5 Cristal Zerav"},
      {Dict{{"book_div", 1}, {"book_c", 2}, {"book_s", 1}},
       "1 Libro Divino, 2 Libros de Técnica C, 1 Libro de Técnica S"},
      {Dict{{"steel", 4}, {"gold", 1}, {"mount", 1}, {"pieces", 3}},
       "4 Hierro Abisal, 1 Oro, 1 montura: Lobo de Niebla, 3 piezas raras"},
      {Dict{{"potion_hp", 2}, {"food_tea", 1}}, "2 Poción de Vida Común, 1 Té de Jade"},
      {Dict{{"xp", 500}}, "experiencia"},
      {Dict{{"gold", 3}, {"xp", 500}}, "3 Oro, experiencia"},
      {Dict{{"gold", -3}, {"steel", "4"}}, ""},
      {Dict{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(P::describe(c.price), c.text);

  EXPECT_EQ(P::resource_name("returns"), "Pergaminos de Retorno");
  // Experience has no resource name even though describe has a word for it, so the two cannot
  // share one lookup.
  EXPECT_EQ(P::resource_name("xp"), "");
  EXPECT_EQ(P::pillar_name("path"), "Senda");
  EXPECT_EQ(P::pillar_name("roof"), "");
}

}  // namespace
}  // namespace zerav
