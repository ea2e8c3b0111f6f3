/*
 * Exercises the companion rules as functions from one state to the next. A state holds the owned
 * companions with their levels, the active one, the loose shards and the essence; operations
 * return a changed copy, or an error text when refused. Shards pay for summoning and essence for
 * levels, while resting companions feed the stat bonus and the active one strikes. Stored data
 * goes through sanitize, which must yield a state the other calls can work with.
 */
#include "shared/companions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerav {
namespace {

// Builds a state directly, past every check, so a test can also hold combinations the operations
// would refuse, such as an active companion that is not owned.
Dict state_with(const Dict& owned, const std::string& active, const Dict& shards = {},
                int64_t essence = 0) {
  return Dict{{"owned", owned}, {"active", active}, {"shards", shards}, {"essence", essence}};
}

TEST(CompanionsTable, OwnNumbersForSharedIds) {
  // The six ids also name spirits, with other numbers; each module answers from its own table.
  EXPECT_EQ(Companions::CATALOG.size(), 6u);
  for (const Companions::Entry& e : Companions::CATALOG) {
    // Guards the dereference of the Spirits lookups below.
    ASSERT_NE(Spirits::find(e.id), nullptr) << e.id;
  }
  EXPECT_DOUBLE_EQ(Companions::find("jade_fox")->bonus()[0].value, 0.5);
  EXPECT_DOUBLE_EQ(Spirits::find("jade_fox")->bonus()[0].value, 1.5);
  EXPECT_EQ(Companions::find("wandering_crystal")->bonus().size(), 1u);
  EXPECT_EQ(Companions::find("bronze_qilin"), nullptr);
  EXPECT_FALSE(Companions::skill("bronze_qilin").has_value());
  EXPECT_DOUBLE_EQ(Companions::skill_cooldown("bronze_qilin", 1), 0.0);
  // At level 10 the cooldown is down by 20%: 24 becomes 19.2.
  EXPECT_DOUBLE_EQ(Companions::skill_cooldown("jade_fox", 10), 24.0 * 0.8);
  EXPECT_EQ(Companions::level_cost(9), 45);
}

TEST(CompanionsSummon, ChecksInOrder) {
  // Both listed shard piles cover the price of 20, so a refusal can't come from missing shards.
  // jade_fox is owned and the group is full, yet "owned" is reported; the unknown id is likewise
  // reported ahead of the full group.
  const Dict three = state_with(Dict{{"jade_fox", 1}, {"mist_wolf", 1}, {"lotus_wisp", 1}},
                                "jade_fox", Dict{{"quartz_imp", 40}, {"jade_fox", 40}});
  EXPECT_EQ(Companions::summon(three, "jade_fox").error, "Ya tenés a Zorro de Jade");
  EXPECT_EQ(Companions::summon(three, "quartz_imp").error,
            "Ya tenés 3 acompañantes: liberá uno primero");
  EXPECT_EQ(Companions::summon(three, "qilin").error, "Ese acompañante no existe");

  Dict none = Companions::add_shards(Companions::new_state(), "mist_wolf", 19);
  EXPECT_EQ(Companions::summon(none, "mist_wolf").error, "Faltan fragmentos: 19 / 20");
  // 19 + 6 = 25 shards; the summon takes 20 and leaves the 5 checked below.
  none = Companions::add_shards(none, "mist_wolf", 6);
  const Companions::Outcome got = Companions::summon(none, "mist_wolf");
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.state.get_dict("shards").get_int("mist_wolf"), 5);
  EXPECT_EQ(got.state.get_text("active"), "mist_wolf");
  // Shards of an owned companion turn into essence.
  EXPECT_EQ(Companions::add_shards(got.state, "mist_wolf", 3).get_int("essence"), 6);
}

TEST(CompanionsState, ActiveLevelAndRelease) {
  const Dict s =
      state_with(Dict{{"jade_fox", 4}, {"mist_wolf", 10}}, "jade_fox", Dict{{"jade_fox", 2}}, 30);
  // Releasing pays back 5 shards on top of the 2 held, and the freed companion stops being the
  // active one.
  const Companions::Outcome freed = Companions::release(s, "jade_fox");
  EXPECT_EQ(freed.error, "");
  EXPECT_EQ(freed.state.get_dict("shards").get_int("jade_fox"), 7);
  EXPECT_EQ(freed.state.get_text("active"), "");
  EXPECT_FALSE(freed.state.get_dict("owned").has("jade_fox"));
  EXPECT_EQ(Companions::release(s, "lotus_wisp").error, "No tenés ese acompañante");

  EXPECT_EQ(Companions::set_active(Companions::new_state(), "").error, "");
  EXPECT_EQ(Companions::set_active(s, "lotus_wisp").error, "No tenés ese acompañante");
  EXPECT_EQ(Companions::set_active(s, "mist_wolf").state.get_text("active"), "mist_wolf");

  EXPECT_EQ(Companions::level_up(s, "mist_wolf").error, "Ya está en el nivel máximo");
  // Level 4 costs 20 essence (5 x level) and only 30 - 20 = 10 remain.
  EXPECT_EQ(Companions::level_up(Companions::add_essence(s, -20), "jade_fox").error,
            "Hace falta 20 de Esencia espiritual");
  const Companions::Outcome up = Companions::level_up(s, "jade_fox");
  EXPECT_EQ(up.state.get_dict("owned").get_int("jade_fox"), 5);
  EXPECT_EQ(up.state.get_int("essence"), 10);
}

TEST(CompanionsBonus, RestingCompanionsOnly) {
  const Dict s = state_with(Dict{{"jade_fox", 4}, {"mist_wolf", 3}}, "jade_fox");
  // jade_fox is active and adds nothing here; mist_wolf rests and gives 1% attack per level, so 3%
  // at level 3 and 200 becomes 206.
  EXPECT_EQ(Companions::bonus(s), (Dict{{"atk_pct", 3.0}}));
  const Dict stats{
      {"atk", 200.0}, {"hp", 100.0}, {"def", 10.0}, {"crit_rate", 74.0}, {"evasion", 0.0}};
  EXPECT_DOUBLE_EQ(Companions::apply(stats, s).get_float("atk"), 206.0);
  // With nobody active jade_fox rests too: 0.5 x 4 = 2 would lift 74 to 76, and the cap holds it
  // at 75.
  EXPECT_DOUBLE_EQ(
      Companions::apply(stats, Companions::set_active(s, "").state).get_float("crit_rate"), 75.0);
  EXPECT_EQ(Companions::apply(stats, Companions::new_state()), stats);

  // Strike damage is 25% of attack at level 1 and grows by 2 points per level: 25 + 9 x 2 = 43% at
  // level 10, or 86 of 200.
  EXPECT_DOUBLE_EQ(Companions::strike_damage(state_with(Dict{{"mist_wolf", 1}}, "mist_wolf"), 200),
                   50);
  EXPECT_DOUBLE_EQ(Companions::strike_damage(state_with(Dict{{"mist_wolf", 10}}, "mist_wolf"), 200),
                   86);
  // Active but not owned means no level to strike with, so no damage.
  EXPECT_DOUBLE_EQ(Companions::strike_damage(state_with(Dict{}, "mist_wolf"), 200), 0);
}

TEST(CompanionsDrops, DrawnCompanion) {
  EXPECT_EQ(Companions::chest_drop(0.5), (Companions::Drop{"quartz_imp", 5, 10}));
  // A roll of exactly 1.0 must still land on the last entry, not past it.
  EXPECT_EQ(Companions::chest_drop(1.0).shard, "wandering_crystal");
  EXPECT_EQ(Companions::kill_drop(false, 0.03, 0.0), (Companions::Drop{"", 0, 0}));
  EXPECT_EQ(Companions::kill_drop(true, 0.2, 0.0, 2), (Companions::Drop{"jade_fox", 2, 4}));
}

TEST(CompanionsSanitize, CapsAndClamps) {
  // Levels are clamped to 1..10 and unreadable ones become 1. The unknown id takes no place, so
  // the three that follow fill the group and quartz_imp is dropped, which also unseats it as
  // active. Shards lose their fraction, and entries without a positive count go.
  const Dict s = Companions::sanitize(
      Dict{{"owned", Dict{{"nope", 3},
                          {"mist_wolf", 0},
                          {"jade_fox", 99},
                          {"lotus_wisp", "x"},
                          {"quartz_imp", 2}}},
           {"active", "quartz_imp"},
           {"shards", Dict{{"jade_fox", 3.9}, {"qilin", 4}, {"mist_wolf", -1}}},
           {"essence", "much"}});
  EXPECT_EQ(s, (Dict{{"owned", Dict{{"mist_wolf", 1}, {"jade_fox", 10}, {"lotus_wisp", 1}}},
                     {"active", ""},
                     {"shards", Dict{{"jade_fox", 3}}},
                     {"essence", 0}}));
  for (const Value& junk : {Value(), Value(1.5), Value(List{})}) {
    EXPECT_EQ(Companions::sanitize(junk), Companions::new_state());
  }
  // Cleaning a clean state changes nothing, so it can run on every load.
  EXPECT_EQ(Companions::sanitize(s), s);
}

}  // namespace
}  // namespace zerav
