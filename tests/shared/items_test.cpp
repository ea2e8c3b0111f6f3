/*
 * Exercises the whole life of a gear record: creating items, wearing them, upgrading, fusing,
 * salvaging, rolling drops and cleaning loaded data. A record holds a list of items, a map from
 * slot to worn uid, and the next uid to hand out. Operations take a record and return a new one,
 * so the tests chain results by assignment and often compare the input with an earlier copy.
 * Random outcomes are driven by explicit rolls or seeded sources, which keeps the results
 * repeatable.
 */
#include "shared/items.hpp"

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "shared/class_stats.hpp"
#include "shared/gear_stat_calculator.hpp"
#include "shared/grade_db.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zerav {

// gtest finds this printer by argument-dependent lookup, which does not follow the using-directive
// of an unnamed namespace. Moved into the block below, it would no longer be picked up for failure
// messages.
void PrintTo(const Dict& d, std::ostream* os) {
  *os << Value(d).debug_string();
}

namespace {

// Assembles the record without checking it, so tests can also build inconsistent ones, such as a
// worn uid that no item has or a next_uid that is too low.
Dict gear_of(List items, Dict equipped, int64_t next_uid) {
  return Dict{
      {"items", std::move(items)}, {"equipped", std::move(equipped)}, {"next_uid", next_uid}};
}

// Works on its own copy of the item, so one base can serve several variations, and calls can be
// nested to change more than one key.
Dict with(Dict item, std::string_view key, Value v) {
  item.set(key, std::move(v));
  return item;
}

// Materials are plentiful so that price never decides an upgrade in the matrix. Wards and seals
// are parameters because the tests follow how they are spent.
Dict rich_wallet(int64_t wards, int64_t seals) {
  return Dict{{"gold", int64_t{1} << 40},
              {"steel", int64_t{1} << 40},
              {"stones", 100},
              {"crystals", int64_t{1} << 40},
              {"cores", 100},
              {"wards", wards},
              {"seals", seals}};
}

TEST(Items, ShippedStatsTableIsSound) {
  const auto path = files::resource_path(GearStatCalculator::PATH);
  // These two steps assert, not expect, because the following lines dereference the results.
  ASSERT_TRUE(path);
  const auto table = json::read_file(*path);
  ASSERT_TRUE(table) << "missing or malformed " << GearStatCalculator::PATH;
  // Comparing with an empty list, not just testing for emptiness, makes a failure print the
  // problems that were found.
  EXPECT_EQ(GearStatCalculator::check(*table), std::vector<std::string>{});
  EXPECT_TRUE(GearStatCalculator::ready());
}

// A common +0 set of the grade a level earns keeps pace with the hero's own growth.
TEST(Items, ShippedTableKeepsGearInStepWithHeroGrowth) {
  for (int g = 0; g < GradeDb::COUNT; ++g) {
    SCOPED_TRACE(GradeDb::GRADES[static_cast<size_t>(g)]);
    List items;
    Dict eq;
    for (size_t s = 0; s < Items::SLOTS.size(); ++s) {
      // After the slot, new_item takes rarity, plus and grade, so this is a common +0 piece. Uids
      // start at 1 and match the ones entered in the worn map on the next line.
      items.push_back(Items::new_item(static_cast<int64_t>(s + 1), Items::SLOTS[s], 0, 0, g));
      eq.set(Items::SLOTS[s], static_cast<int64_t>(s + 1));
    }
    const Dict set = Items::bonus(gear_of(items, eq, 10), "kaelen");
    const auto hero = ClassStats::stats("kaelen", GradeDb::MIN_LEVEL[static_cast<size_t>(g)]);
    for (const auto& [key, base] :
         {std::pair{"atk", hero.atk}, {"hp", hero.hp}, {"def", hero.def}}) {
      // The set's stat is measured against the hero's own at the lowest level of that grade. A
      // hero with 100 attack must get more than 20 and less than 60 from the set.
      const double share = set.get_float(key) / base;
      EXPECT_GT(share, 0.2) << key;
      EXPECT_LT(share, 0.6) << key;
    }
    // Critical rate is bounded as an absolute value, because a share of the hero's base would say
    // nothing about the total.
    EXPECT_LT(set.get_float("crit_rate"), 10.0);
  }
}

TEST(Items, StatsGrowWithPlusRarityGradeAndTranscendence) {
  // Rarity 1, +3 and grade 2 all leave room to rise, so each variation below can change one
  // property and must raise attack by itself.
  const Dict base = Items::new_item(1, "weapon", 1, 3, 2);
  const double atk = Items::stats(base).get_float("atk");
  EXPECT_GT(atk, 0.0);
  EXPECT_GT(Items::stats(with(base, "plus", 4)).get_float("atk"), atk);
  EXPECT_GT(Items::stats(with(base, "rarity", 2)).get_float("atk"), atk);
  EXPECT_GT(Items::stats(with(base, "grade", 3)).get_float("atk"), atk);
  EXPECT_GT(Items::stats(with(base, "trans", 1)).get_float("atk"), atk);
  // A broken item keeps the full set of keys with empty values, so code that sums stats needs no
  // special case for it.
  EXPECT_EQ(Items::stats(with(base, "broken", true)), Items::empty_stats());
  EXPECT_EQ(Items::empty_stats().size(), 25u);
  // Compares the key lists including their order, not only the number of keys.
  EXPECT_EQ(Items::stats(base).keys(), Items::empty_stats().keys());
}

TEST(Items, Names) {
  // The full name runs slot noun, grade name, grade tag, rarity, plus, transcendence and broken
  // mark. The names below show that +0 and a transcendence of zero are left out.
  const Dict helmet = with(with(Items::new_item(4, "helmet", 2, 9, 2), "trans", 2), "broken", true);
  EXPECT_EQ(Items::name_of(helmet, "lyra"),
            "Yelmo de Acero del Valle [B] épico +9 T2 (fracturada)");
  // The weapon noun depends on the hero: "Orbe" for lyra here, "Mandoble" when no hero is given.
  EXPECT_EQ(Items::name_of(Items::new_item(1, "weapon", 0), "lyra"), "Orbe de Cuarzo [D] común");
  EXPECT_EQ(Items::name_of(Items::new_item(1, "weapon", 3, 12, 7)),
            "Mandoble Divino de Zerav [DIVINO] legendario +12");
  EXPECT_EQ(Items::name_of(Items::new_item(1, "talisman", 1, 0, 5), "sora"),
            "Talismán del Soberano Abisal [SS] raro");
}

TEST(Items, UpgradeCostExamples) {
  // The three gold prices fit 5 x (plus + 1) x (grade + 1) x (rarity + 1). For the +4 ring of
  // rarity 1 and grade 2 that is 5 x 5 x 3 x 2 = 150. The other materials appear only in the
  // dearer examples.
  EXPECT_EQ(Items::upgrade_cost(Items::new_item(1, "weapon", 0, 0, 0)),
            (Dict{{"gold", 5}, {"steel", 1}}));
  EXPECT_EQ(Items::upgrade_cost(Items::new_item(1, "ring", 1, 4, 2)),
            (Dict{{"gold", 150}, {"steel", 12}, {"stones", 1}}));
  EXPECT_EQ(Items::upgrade_cost(Items::new_item(1, "ring", 3, 11, 7)),
            (Dict{{"gold", 1920}, {"steel", 96}, {"crystals", 1600}, {"cores", 1}}));
  // An empty price needs nothing, and an exact match is enough. Amounts stored as text do not
  // count as numbers.
  EXPECT_TRUE(Items::can_pay(Dict{}, Dict{}));
  EXPECT_TRUE(Items::can_pay(Dict{{"gold", 5}}, Dict{{"gold", 5}}));
  EXPECT_FALSE(Items::can_pay(Dict{{"gold", 5}, {"steel", 1}}, Dict{{"gold", 50}}));
  EXPECT_FALSE(Items::can_pay(Dict{{"gold", 5}}, Dict{{"gold", "999"}}));
}

TEST(Items, UpgradeMatrix) {
  // `plus` is the level before the attempt, so a row with 8 tries for +9. `roll` decides success,
  // where lower is better. `fracture_roll` matters only after a failure, and there a low value is
  // the bad one.
  const struct {
    int plus;
    int64_t wards, seals;
    double roll, fracture_roll;
    const char* result;
    int plus_after;
    bool broken;
    int64_t wards_after, seals_after;
  } cases[] = {
      {0, 0, 0, 0.999, 0.0, "exito", 1, false, 0, 0},  // +1 and +2 always succeed
      {1, 0, 0, 0.999, 0.0, "exito", 2, false, 0, 0},
      {2, 0, 0, 0.96, 0.0, "igual", 2, false, 0, 0},  // +3, +4: price paid, nothing lost
      {3, 0, 1, 0.95, 0.0, "igual", 3, false, 0, 1},  // seals untouched there
      {6, 0, 0, 0.5, 0.0, "exito", 7, false, 0, 0},
      {5, 0, 1, 0.7, 0.0, "igual", 5, false, 0, 0},     // +6 with a seal keeps +5
      {5, 0, 0, 0.7, 0.0, "baja", 4, false, 0, 0},      // without one it drops
      {7, 0, 1, 0.5, 0.24, "fractura", 7, true, 0, 1},  // fracture is tested before seals
      {8, 1, 0, 0.5, 0.0, "igual", 8, false, 0, 0},     // +9: a ward never fractures
      {8, 0, 0, 0.5, 0.2, "fractura", 8, true, 0, 0},
      {8, 0, 1, 0.5, 0.3, "igual", 8, false, 0, 0},
      {8, 0, 0, 0.5, 0.3, "baja", 7, false, 0, 0},
      {9, 1, 1, 0.5, 0.0, "igual", 9, false, 0, 1},  // the ward goes first
      {11, 0, 2, 0.5, 0.59, "fractura", 11, true, 0, 2},
      {11, 0, 2, 0.5, 0.6, "baja", 10, false, 0, 2},  // seals do not cover +11, +12
      {11, 1, 0, 0.5, 0.0, "igual", 11, false, 0, 0},
      {10, 0, 0, 0.17, 0.9, "exito", 11, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "+" << c.plus << " roll " << c.roll << " fr " << c.fracture_roll);
    // The upgraded item is neither the first in the list nor worn, which shows that it is found by
    // uid. The other item must come back unchanged.
    const Dict item = Items::new_item(3, "armor", 1, c.plus, 2);
    const Dict gear = gear_of(List{Items::new_item(1, "weapon", 0), item}, Dict{{"weapon", 1}}, 4);
    const Dict wallet = rich_wallet(c.wards, c.seals);
    // Copies taken before the call, compared at the end to prove that upgrade leaves its arguments
    // alone.
    const Dict gear_before = gear, wallet_before = wallet;
    const auto r = Items::upgrade(gear, 3, wallet, c.roll, c.fracture_roll);
    EXPECT_EQ(r.result, c.result);
    const Dict after = Items::find(r.gear, 3);
    EXPECT_EQ(after.get_int("plus"), c.plus_after);
    EXPECT_EQ(after.get_bool("broken"), c.broken);
    EXPECT_EQ(r.wallet.get_int("wards"), c.wards_after);
    EXPECT_EQ(r.wallet.get_int("seals"), c.seals_after);
    // The price is taken from the item as it was before the attempt, since it grows with plus.
    // Failed and fractured attempts pay it in full as well.
    const Dict price = Items::upgrade_cost(item);
    for (const auto& e : price)
      EXPECT_EQ(r.wallet.get_int(e.key), wallet.get_int(e.key) - e.value.as_int()) << e.key;
    EXPECT_EQ(Items::find(r.gear, 1), Items::find(gear, 1));
    EXPECT_EQ(gear, gear_before);
    EXPECT_EQ(wallet, wallet_before);
  }
}

TEST(Items, UpgradeRefusalsPayNothing) {
  // Item 1 is already at the +12 ceiling, item 2 is broken and uid 99 does not exist. The rolls of
  // 0.0 would otherwise succeed, so only the refusal can explain "nada".
  const Dict gear = gear_of(List{Items::new_item(1, "weapon", 0, 12),
                                 with(Items::new_item(2, "ring", 0, 3), "broken", true),
                                 Items::new_item(3, "boots", 0, 0)},
                            Dict{}, 4);
  const Dict wallet = rich_wallet(1, 1);
  for (int64_t uid : {1, 2, 99}) {
    const auto r = Items::upgrade(gear, uid, wallet, 0.0, 0.0);
    EXPECT_EQ(r.result, "nada") << uid;
    EXPECT_EQ(r.gear, gear);
    EXPECT_EQ(r.wallet, wallet);
  }
  // One gold short of the price of 5 refuses the whole upgrade, and the steel is not taken either.
  const auto poor = Items::upgrade(gear, 3, Dict{{"gold", 4}, {"steel", 1}}, 0.0, 0.0);
  EXPECT_EQ(poor.result, "nada");
  EXPECT_EQ(poor.wallet, (Dict{{"gold", 4}, {"steel", 1}}));
  const auto paid = Items::upgrade(gear, 3, Dict{{"gold", 5}, {"steel", 1}}, 0.0, 0.0);
  EXPECT_EQ(paid.result, "exito");
  // Spending the last unit leaves the key with value 0; the entry is not removed.
  EXPECT_EQ(paid.wallet, (Dict{{"gold", 0}, {"steel", 0}}));
}

TEST(Items, FuseRepairsOrTranscends) {
  // The pairs share slot, rarity and grade, while other_grade differs from the rings only in
  // grade. A partner's own plus or broken mark does not matter: top_twin is +1 and broken, yet it
  // is used up.
  const Dict broken3 = with(Items::new_item(1, "ring", 2, 3, 1), "broken", true);
  const Dict twin = Items::new_item(2, "ring", 2, 0, 1);
  const Dict other_grade = Items::new_item(3, "ring", 2, 0, 2);
  const Dict top = with(Items::new_item(4, "gloves", 1, 12, 0), "trans", 2);
  const Dict top_twin = with(Items::new_item(5, "gloves", 1, 1, 0), "broken", true);
  const Dict maxed = with(Items::new_item(6, "boots", 0, 12, 0), "trans", 5);
  const Dict maxed_twin = Items::new_item(7, "boots", 0, 0, 0);
  const Dict eleven = Items::new_item(8, "helmet", 0, 11, 0);
  const Dict eleven_twin = Items::new_item(9, "helmet", 0, 0, 0);
  const List all{broken3, twin, other_grade, top, top_twin, maxed, maxed_twin, eleven, eleven_twin};
  const Dict gear = gear_of(all, Dict{}, 10);
  const Dict before = gear;

  auto r = Items::fuse(gear, 1);
  EXPECT_EQ(r.result, "reparada");
  EXPECT_EQ(Items::find(r.gear, 1), Items::new_item(1, "ring", 2, 3, 1));  // keeps its plus
  EXPECT_TRUE(Items::find(r.gear, 2).empty());
  EXPECT_FALSE(Items::find(r.gear, 3).empty());

  // Starts again from the original record, not from the repaired one, so exactly one item is
  // missing from the result.
  r = Items::fuse(gear, 4);
  EXPECT_EQ(r.result, "trascendida");
  EXPECT_EQ(Items::find(r.gear, 4).get_int("trans"), 3);
  EXPECT_TRUE(Items::find(r.gear, 5).empty());
  EXPECT_EQ(r.gear.get_list("items").size(), all.size() - 1);

  // Uid 6 already has the highest transcendence, 8 is one step short of +12, 3 has no partner of
  // its grade and 99 is unknown. The first two do have a twin, so a failed fusion must not consume
  // it.
  for (int64_t uid : {6, 8, 3, 99}) {
    r = Items::fuse(gear, uid);
    EXPECT_EQ(r.result, "nada") << uid;
    EXPECT_EQ(r.gear, gear);
  }
  // A worn twin is no partner.
  const Dict worn_twin = gear_of(List{broken3, twin}, Dict{{"ring", 2}}, 3);
  // Zero means that no partner was found, so it cannot serve as an item's uid.
  EXPECT_EQ(Items::duplicate_of(worn_twin, 1), 0);
  EXPECT_EQ(Items::fuse(worn_twin, 1).result, "nada");
  EXPECT_EQ(Items::duplicate_of(gear, 1), 2);
  EXPECT_EQ(gear, before);
}

TEST(Items, Salvage) {
  const Dict gear =
      gear_of(List{Items::new_item(1, "weapon", 2, 0, 3), Items::new_item(2, "ring", 2, 0, 3),
                   Items::new_item(3, "boots", 0, 5, 0), Items::new_item(4, "armor", 3, 0, 7)},
              Dict{{"weapon", 1}}, 5);
  const Dict before = gear;
  // In the mixed row the boots give 7 and the legendary armor 125 x 8 = 1000, together 1007. The
  // worn weapon is skipped without stopping the rest, which leaves two items.
  const struct {
    std::vector<int64_t> uids;
    int64_t gained;
    size_t left;
  } cases[] = {
      {{1}, 0, 4},           // worn: kept, nothing gained
      {{2}, 200, 3},         // epic grade A: 50 x 4
      {{2, 2, 99}, 200, 3},  // a uid named twice or unknown counts once or not at all
      {{3, 4, 1}, 7 + 125 * 8, 2},
      {{}, 0, 4},
  };
  for (const auto& c : cases) {
    const auto r = Items::salvage(gear, c.uids);
    EXPECT_EQ(r.gained, c.gained);
    EXPECT_EQ(r.gear.get_list("items").size(), c.left);
    EXPECT_TRUE(Items::is_equipped(r.gear, 1));
  }
  EXPECT_EQ(gear, before);
}

TEST(Items, EquipSwapsAndSetInfo) {
  const Dict gear =
      gear_of(List{Items::new_item(1, "weapon", 0, 0, 2), Items::new_item(2, "helmet", 0, 0, 2),
                   Items::new_item(3, "armor", 0, 0, 3), Items::new_item(4, "boots", 0, 0, 3),
                   Items::new_item(5, "helmet", 1, 0, 3)},
              Dict{}, 6);
  Dict g = gear;
  // equip returns the changed record, so the result has to be assigned back or the earlier pieces
  // would be lost.
  for (int64_t uid : {1, 2, 3, 4}) g = Items::equip(g, uid);
  EXPECT_EQ(g.get_dict("equipped").keys(),
            (std::vector<std::string>{"weapon", "helmet", "armor", "boots"}));
  // Two pieces of grade 2 and two of grade 3 are worn, and grade 2 is reported with a count of 2.
  // The helmet swap below makes it one against three.
  const auto tie = Items::set_info(g);
  EXPECT_EQ(tie.grade, 2);
  EXPECT_EQ(tie.pieces, 2);

  // Replacing the helmet keeps its place in the record; the old one stays in the bag.
  const Dict swapped = Items::equip(g, 5);
  EXPECT_EQ(Items::worn(swapped, "helmet").get_int("uid"), 5);
  EXPECT_FALSE(Items::is_equipped(swapped, 2));
  EXPECT_FALSE(Items::find(swapped, 2).empty());
  EXPECT_EQ(swapped.get_dict("equipped").keys(), g.get_dict("equipped").keys());
  const auto set = Items::set_info(swapped);
  EXPECT_EQ(set.grade, 3);
  EXPECT_EQ(set.pieces, 3);

  EXPECT_EQ(Items::equip(g, 77), g);
  EXPECT_TRUE(Items::worn(g, "ring").empty());
  // Grade 0 is also a real grade, so the piece count is what tells that nothing is worn.
  const auto none = Items::set_info(gear);
  EXPECT_EQ(none.grade, 0);
  EXPECT_EQ(none.pieces, 0);
  // A worn uid that no item has is skipped.
  const auto ghost = Items::set_info(gear_of(List{}, Dict{{"weapon", 9}}, 1));
  EXPECT_EQ(ghost.pieces, 0);
}

TEST(Items, BonusSumsWornPiecesOnly) {
  const Dict w = Items::new_item(1, "weapon", 1, 2, 0);
  const Dict r = Items::new_item(2, "ring", 0, 0, 0);
  // The unworn helmet is legendary, +12 and of the top grade, so counting it by mistake would
  // shift the sums clearly.
  const Dict gear = gear_of(List{w, r, Items::new_item(3, "helmet", 3, 12, 7)},
                            Dict{{"weapon", 1}, {"ring", 2}}, 4);
  const Dict b = Items::bonus(gear, "sora");
  const Dict sw = Items::stats(w, "sora"), sr = Items::stats(r, "sora");
  for (const auto& e : b)
    EXPECT_DOUBLE_EQ(e.value.as_float(), sw.get_float(e.key) + sr.get_float(e.key)) << e.key;
  // The starting weapon is the only worn piece, so the bonus must equal its stats exactly.
  EXPECT_EQ(Items::bonus(Items::starting_gear()), Items::stats(Items::new_item(1, "weapon", 0)));
}

TEST(Items, AddCraftAndStartingGear) {
  const Dict start = Items::starting_gear();
  // Cleaning must leave a valid record as it is, or new characters would change on their first
  // load.
  EXPECT_EQ(start, Items::sanitize(Value(start)));
  EXPECT_EQ(Items::worn(start, "weapon"), Items::new_item(1, "weapon", 0));
  // add takes rarity and grade but no plus, so the new item starts at +0. It receives the old
  // next_uid, 2, and the counter moves on to 3.
  const Dict added = Items::add(start, "amulet", 2, 5);
  EXPECT_EQ(Items::find(added, 2), Items::new_item(2, "amulet", 2, 0, 5));
  EXPECT_EQ(added.get_int("next_uid"), 3);
  // An unknown slot changes nothing, and no uid is used up.
  EXPECT_EQ(Items::add(start, "cape", 0), start);

  Dict full = start;
  // Counting starts at 1 because the starting weapon already fills one place.
  for (int i = 1; i < Items::CAPACITY; ++i) full = Items::add(full, "ring", 0);
  EXPECT_EQ(full.get_list("items").size(), 40u);
  // A full bag blocks crafting whatever the materials. The lines below show that 9 and 24 are the
  // smallest amounts that suffice.
  EXPECT_FALSE(Items::can_craft(full, 100, 100));
  EXPECT_TRUE(Items::can_craft(start, 9, 24));
  EXPECT_FALSE(Items::can_craft(start, 8, 24));
  EXPECT_FALSE(Items::can_craft(start, 9, 23));
}

TEST(Items, DropRollsWithFixedSource) {
  // Golem: chance 0.5. The third draw picks by weights 54.3, 45, 0.5, 0.2.
  FixedRandom hit{0.5, 0.0, 0.6};  // next_u32 of 0.0 gives slot 0
  EXPECT_EQ(Items::roll("golem", hit), (Dict{{"slot", "weapon"}, {"rarity", 1}}));
  FixedRandom miss{0.51, 0.9, 0.9};
  EXPECT_TRUE(Items::roll("golem", miss).empty());
  // The bonus of 1.0 doubles the wolf's chance to 0.1, so a draw of 0.09 hits although it would
  // miss at 0.05.
  FixedRandom boosted{0.09, 0.5, 0.0};  // wolf 0.05 x (1 + 1)
  const Dict d = Items::roll("wolf", boosted, 1.0);
  EXPECT_EQ(d.get_int("rarity"), 0);
  EXPECT_TRUE(Items::is_slot(d.get_text("slot")));
  FixedRandom negative{0.06};
  EXPECT_TRUE(Items::roll("wolf", negative, -3.0).empty());
  // The lowest possible draw still yields nothing, so a boss has no drop through this call.
  FixedRandom any{0.0};
  EXPECT_TRUE(Items::roll("boss", any).empty());

  // Over many draws a wolf never drops a legendary and every slot turns up.
  Pcg32 rng(7);
  std::vector<int> slots(9), rarities(4);
  for (int i = 0; i < 20000; ++i) {
    const Dict r = Items::roll("wolf", rng, 0.0);
    if (r.empty()) continue;
    ++rarities[static_cast<size_t>(r.get_int("rarity"))];
    for (size_t s = 0; s < 9; ++s) slots[s] += Items::SLOTS[s] == r.get_text("slot");
  }
  EXPECT_EQ(rarities[3], 0);
  for (int n : slots) EXPECT_GT(n, 0);
}

TEST(Items, SanitizeEdgeCases) {
  // Input without both an item list and a worn map is replaced by the starting gear. An empty list
  // with an empty map has the right shape, so it stays an empty bag with next_uid 1.
  EXPECT_EQ(Items::sanitize(Value(List{})), Items::starting_gear());
  EXPECT_EQ(Items::sanitize(Value()), Items::starting_gear());
  EXPECT_EQ(Items::sanitize(Value(Dict{{"items", List{}}})), Items::starting_gear());
  EXPECT_EQ(Items::sanitize(Value(Dict{{"items", Dict{}}, {"equipped", Dict{}}})),
            Items::starting_gear());
  EXPECT_EQ(Items::sanitize(Value(Dict{{"items", List{}}, {"equipped", Dict{}}})),
            (gear_of(List{}, Dict{}, 1)));

  // Two uids 7: the first is kept; next_uid follows the kept uids, not the input.
  const Dict raw = gear_of(List{Items::new_item(1, "weapon", 0), Items::new_item(7, "ring", 1),
                                Items::new_item(7, "boots", 2), Items::new_item(9, "helmet", 0)},
                           Dict{{"weapon", 1}, {"boots", 7}, {"helmet", 9}}, 3);
  const Dict clean = Items::sanitize(Value(raw));
  EXPECT_EQ(clean.get_list("items").size(), 3u);
  EXPECT_EQ(Items::find(clean, 7).get_text("slot"), "ring");
  // The boots entry points at uid 7, which now belongs to the ring, so it is dropped because the
  // slots differ.
  EXPECT_EQ(clean.get_dict("equipped"), (Dict{{"weapon", 1}, {"helmet", 9}}));
  EXPECT_EQ(clean.get_int("next_uid"), 10);
}

TEST(Items, SanitizeCleansWrongTypesAndRanges) {
  Dict capped = Items::new_item(8, "gloves", 1, 2, 3);
  capped.set("extra", "x");
  // Entries without a usable numeric uid or a known slot are dropped whole, while bad values in
  // other fields are repaired. Uid 5.9 is cut to 5, plus 99 becomes 12, trans 9 becomes 5, and the
  // texts in rarity and broken fall back to 0 and false. For uid 6, rarity 7.5 becomes 3 and grade
  // 1e300 becomes 7.
  const List entries{
      Value(42),
      Value("text"),
      Value(Dict{{"uid", 2}, {"slot", "cape"}}),
      Value(Dict{{"uid", 3}, {"slot", 5}}),
      Value(Dict{{"uid", "4"}, {"slot", "ring"}}),
      Value(Dict{{"uid", true}, {"slot", "ring"}}),
      Value(Dict{{"slot", "ring"}}),
      Value(Dict{{"uid", -6}, {"slot", "ring"}}),
      Value(Dict{{"uid", 1e30}, {"slot", "ring"}}),
      Value(Dict{{"uid", std::nan("")}, {"slot", "ring"}}),
      Value(Dict{{"uid", int64_t{1} << 40}, {"slot", "ring"}}),
      Value(Dict{{"uid", 5.9},
                 {"slot", "weapon"},
                 {"rarity", "3"},
                 {"plus", 99},
                 {"grade", -4},
                 {"broken", "yes"},
                 {"trans", 9}}),
      Value(Dict{{"uid", 6},
                 {"slot", "armor"},
                 {"rarity", 7.5},
                 {"plus", -2},
                 {"grade", 1e300},
                 {"broken", true},
                 {"trans", -1}}),
      Value(capped),
  };
  // Worn uids follow the same typing: the text "5" is refused although item 5 survives, while 6.0
  // is accepted as 6.
  const Dict raw{{"items", entries},
                 {"equipped", Dict{{"weapon", "5"}, {"armor", 6.0}, {"gloves", 8}, {"cape", 2}}},
                 {"next_uid", "x"}};
  const Dict before = raw;
  const Dict clean = Items::sanitize(Value(raw));
  EXPECT_EQ(clean.get_list("items"),
            (List{with(Items::new_item(5, "weapon", 0, 12, 0), "trans", 5),
                  with(Items::new_item(6, "armor", 3, 0, 7), "broken", true),
                  Items::new_item(8, "gloves", 1, 2, 3)}));
  EXPECT_EQ(clean.get_dict("equipped"), (Dict{{"armor", 6}, {"gloves", 8}}));
  EXPECT_EQ(clean.get_int("next_uid"), 9);
  EXPECT_EQ(Value(raw).debug_string(), Value(before).debug_string());  // NaN inside: compare text

  // At most 40 items are kept.
  List many;
  for (int i = 1; i <= 45; ++i) many.push_back(Items::new_item(i, "ring", 0));
  // Items are kept from the front, so uids 41 to 45 go. The worn ring 45 goes with them, and
  // next_uid is 41.
  const Dict big = Items::sanitize(Value(gear_of(many, Dict{{"ring", 45}}, 1)));
  EXPECT_EQ(big.get_list("items").size(), 40u);
  EXPECT_EQ(big.get_int("next_uid"), 41);
  EXPECT_TRUE(big.get_dict("equipped").empty());

  // Transitions on an unsanitized, odd record do not crash and leave it alone.
  const Dict odd{
      {"items", "none"}, {"equipped", 3}, {"next_uid", std::numeric_limits<int64_t>::max()}};
  EXPECT_EQ(Items::upgrade(odd, 1, Dict{}, 0, 0).result, "nada");
  EXPECT_EQ(Items::fuse(odd, 1).result, "nada");
  EXPECT_EQ(Items::salvage(odd, std::vector<int64_t>{1}).gained, 0);
  EXPECT_EQ(Items::equip(odd, 1), odd);
  EXPECT_EQ(Items::add(odd, "ring", 0), odd);
  EXPECT_EQ(Items::set_info(odd).pieces, 0);
}

}  // namespace
}  // namespace zerav
