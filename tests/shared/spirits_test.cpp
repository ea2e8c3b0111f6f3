/*
 * Checks the spirit companions: their catalogue, growth, teams, summoning, combining, drops and
 * stored state. The state is a plain Dict with owned spirits, two teams, the active team, essence
 * and shards. Operations take it by value and return a new one, or an Outcome that carries an
 * error text next to the state. A refused operation hands back the state it was given, so callers
 * can tell by the error alone. Stored data of any form goes through sanitize, and to_client builds
 * the view that is sent out.
 */
#include "shared/spirits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerav {
namespace {

// A state owning the given spirits (id, level, count), with team 0 as given.
Dict state_with(const std::vector<std::tuple<std::string, int, int>>& owned, const List& team0 = {},
                int64_t essence = 0) {
  Dict o;
  for (const auto& [id, level, count] : owned) o.set(id, Dict{{"level", level}, {"count", count}});
  // Starting from new_state keeps the fields that are not set here at their fresh values, with
  // team 0 active.
  Dict s = Spirits::new_state();
  s.set("owned", o);
  s.set("teams", List{team0, List{}});
  s.set("essence", essence);
  return s;
}

TEST(SpiritsCatalog, OrderAndRarities) {
  // ids_of lists one rarity in catalogue order. combine and the drops choose from such lists, so
  // the order decides which spirit a given pick yields.
  EXPECT_EQ(Spirits::ids_of(0).size(), 8u);
  EXPECT_EQ(Spirits::ids_of(1).front(), "lotus_wisp");
  EXPECT_EQ(Spirits::ids_of(3), (std::vector<std::string>{"phoenix_chick", "bronze_qilin"}));
  // An unknown id reads as rarity 0, the same as a common spirit; only find tells the two apart.
  EXPECT_EQ(Spirits::rarity("nope"), 0);
  EXPECT_EQ(Spirits::find("nope"), nullptr);
  EXPECT_FALSE(Spirits::skill("nope").has_value());
  EXPECT_EQ(Spirits::find("jade_fox")->bonus().size(), 2u);
  EXPECT_EQ(Spirits::find("mist_wolf")->bonus().size(), 1u);
  EXPECT_FALSE(Spirits::find("lotus_wisp")->tint.has_value());
}

TEST(SpiritsGrowth, PowerBonusCostsAndCooldowns) {
  // Power and bonuses grow by a tenth of the base per level above the first. At level 10 the
  // factor is 1.9, so 1500 gives 2850; at level 4 it is 1.3, so 100 gives 130.
  EXPECT_EQ(Spirits::power_of("bronze_qilin", 10), 2850);
  EXPECT_EQ(Spirits::power_of("forest_sprout", 4), 130);
  const Dict b = Spirits::deploy_bonus("phoenix_chick", 10);
  EXPECT_DOUBLE_EQ(b.get_float("atk_pct"), 7.6);
  EXPECT_DOUBLE_EQ(b.get_float("crit_rate"), 2.85);
  EXPECT_TRUE(Spirits::deploy_bonus("nope", 3).empty());
  EXPECT_EQ(Spirits::level_cost(1, 0), 10);
  // The cost is 10 x level x (rarity + 1), here 10 x 9 x 4 = 360.
  EXPECT_EQ(Spirits::level_cost(9, 3), 360);
  EXPECT_DOUBLE_EQ(Spirits::skill_cooldown("forest_sprout", 1), 25.0);
  // Each level takes 0.75 s off the 25 s. Level 7 gives 25 - 4.5 = 20.5; level 8 would give 19.75
  // and is held at 20.
  EXPECT_DOUBLE_EQ(Spirits::skill_cooldown("forest_sprout", 7), 20.5);
  EXPECT_DOUBLE_EQ(Spirits::skill_cooldown("forest_sprout", 8), 20.0);
  EXPECT_DOUBLE_EQ(Spirits::skill_cooldown("forest_sprout", 10), 20.0);
  // A second place opens at level 15 and the fifth by level 60, after which there are no more.
  // Level 0 has none.
  for (auto [level, open] :
       std::vector<std::pair<int, int>>{{0, 0}, {14, 1}, {15, 2}, {60, 5}, {100, 5}}) {
    EXPECT_EQ(Spirits::slots(level), open) << level;
  }
}

TEST(SpiritsTeam, BonusIsCappedAndApplied) {
  const Dict s =
      state_with({{"phoenix_chick", 10, 1}, {"thunder_tengu", 10, 1}, {"mist_wolf", 10, 1}},
                 List{"phoenix_chick", "thunder_tengu", "mist_wolf"});
  const Dict b = Spirits::bonus(s);
  EXPECT_DOUBLE_EQ(b.get_float("atk_pct"), 15.0);  // 17.1 before the cap
  EXPECT_DOUBLE_EQ(b.get_float("crit_rate"), 2.85);
  // The cap applies to the bonus only; power is the plain sum over the team.
  EXPECT_EQ(Spirits::power(s), 2850 + 1140 + 475);

  const Dict stats{{"atk", 100.0},      {"hp", 1000.0},    {"def", 50.0},
                   {"crit_rate", 74.0}, {"evasion", 39.5}, {"chi", 300.0}};
  const Dict moth = state_with({{"jade_fox", 5, 1}, {"wandering_crystal", 1, 1}},
                               List{"jade_fox", "wandering_crystal"});
  const Dict out = Spirits::apply(stats, moth);
  EXPECT_DOUBLE_EQ(out.get_float("crit_rate"), 75.0);
  EXPECT_DOUBLE_EQ(out.get_float("evasion"), 40.0);
  EXPECT_DOUBLE_EQ(out.get_float("def"), 51.0);
  // Neither of these two spirits adds chi, so the stat must pass through unchanged.
  EXPECT_DOUBLE_EQ(out.get_float("chi"), 300.0);
  // With an empty team the stats come back exactly as given.
  EXPECT_EQ(Spirits::apply(stats, Spirits::new_state()), stats);
}

// Deploying works as a toggle: a spirit already in the team is taken out, unless the lead is asked
// for. The first member of a team is its leader.
TEST(SpiritsTeam, DeployLeadAndSlots) {
  const Dict two = state_with({{"forest_sprout", 1, 1}, {"quartz_imp", 1, 1}, {"moss_pup", 1, 1}},
                              List{"forest_sprout", "quartz_imp"});
  // Level 20 opens two places and both are taken.
  const Spirits::Outcome full = Spirits::deploy(two, "moss_pup", 20);
  EXPECT_EQ(full.error, "No quedan ranuras libres (la próxima se abre en nivel 30)");
  EXPECT_EQ(full.state, two);
  // The team is full as well, so this also shows that ownership is checked before the free places.
  EXPECT_EQ(Spirits::deploy(two, "jade_fox", 20).error, "No tenés ese espíritu");

  // Taking out the leader hands the lead to the next member.
  const Spirits::Outcome out = Spirits::deploy(two, "forest_sprout", 20);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(Spirits::team(out.state), (List{"quartz_imp"}));
  EXPECT_EQ(Spirits::leader(out.state), "quartz_imp");

  // With lead: a member moves to the front; a newcomer joins at the front.
  EXPECT_EQ(Spirits::team(Spirits::deploy(two, "quartz_imp", 20, true).state),
            (List{"quartz_imp", "forest_sprout"}));
  // Level 30 opens the third place, without which the newcomer would be refused even when asking
  // for the lead.
  EXPECT_EQ(Spirits::team(Spirits::deploy(two, "moss_pup", 30, true).state),
            (List{"moss_pup", "forest_sprout", "quartz_imp"}));

  // This list ends up owning all eight common spirits; the team gets the first five of them, which
  // leaves dusk_moth outside.
  std::vector<std::tuple<std::string, int, int>> six;
  List five;
  for (const std::string& id : Spirits::ids_of(0)) {
    six.emplace_back(id, 1, 1);
    if (five.size() < 5) five.emplace_back(id);
  }
  EXPECT_EQ(Spirits::deploy(state_with(six, five), "dusk_moth", 60).error,
            "No quedan ranuras libres (la próxima se abre en nivel 60)");

  // Switching teams leaves each team as it was; fit cuts both to the open places.
  Dict switched = Spirits::switch_team(two);
  // team() reads the active team, and state_with left the second one empty. A second switch leads
  // back to team 0.
  EXPECT_TRUE(Spirits::team(switched).empty());
  EXPECT_EQ(Spirits::switch_team(switched).get_int("team"), 0);
  Dict wide = state_with(six, five);
  wide.set("teams", List{five, five});
  // Level 20 leaves two places, and the inactive team is cut too, so a later switch cannot bring
  // back too many members.
  const Dict cut = Spirits::fit(wide, 20);
  for (const Value& t : cut.get_list("teams")) EXPECT_EQ(t.list().size(), 2u);
}

TEST(SpiritsCollection, LevelSummonAndShards) {
  const Dict s = state_with({{"lotus_wisp", 3, 1}, {"phoenix_chick", 10, 1}}, {}, 50);
  // Lotus_wisp is of rarity 1 and at level 3, so the next level costs 10 x 3 x 2 = 60 and the
  // state has only 50.
  EXPECT_EQ(Spirits::level_up(s, "lotus_wisp").error, "Hace falta 60 de Esencia espiritual");
  const Dict rich = Spirits::add_essence(s, 100);
  const Spirits::Outcome up = Spirits::level_up(rich, "lotus_wisp");
  EXPECT_EQ(up.error, "");
  EXPECT_EQ(Spirits::level_of(up.state, "lotus_wisp"), 4);
  // 50 + 100 - 60 = 90.
  EXPECT_EQ(up.state.get_int("essence"), 90);
  EXPECT_EQ(Spirits::level_up(rich, "phoenix_chick").error, "Ya está en el nivel máximo");
  EXPECT_EQ(Spirits::level_up(rich, "mist_wolf").error, "No tenés ese espíritu");
  // Taking away more than there is stops at zero.
  EXPECT_EQ(Spirits::add_essence(s, -80).get_int("essence"), 0);
  // A save with an absurd count stops at the top instead of wrapping.
  EXPECT_EQ(Spirits::add_essence(Spirits::add_essence(s, INT64_MAX - 10), 100).get_int("essence"),
            INT64_MAX);

  // Shards of an owned spirit become essence.
  EXPECT_EQ(Spirits::add_shards(s, "lotus_wisp", 3).get_int("essence"), 56);
  // An unknown id or a zero amount changes nothing. For the owned spirit above, 3 shards became 6
  // essence, two for each.
  EXPECT_EQ(Spirits::add_shards(s, "nope", 3), s);
  EXPECT_EQ(Spirits::add_shards(s, "moss_pup", 0), s);

  Dict empty = Spirits::new_state();
  EXPECT_EQ(Spirits::summon(empty, "nope").error, "Ese espíritu no existe");
  EXPECT_EQ(Spirits::summon(s, "lotus_wisp").error, "Ya tenés a Espíritu del Loto");
  // A common spirit needs ten shards, so nine are just too few.
  empty = Spirits::add_shards(empty, "moss_pup", 9);
  EXPECT_EQ(Spirits::summon(empty, "moss_pup").error, "Faltan fragmentos: 9 / 10");
  empty = Spirits::add_shards(empty, "moss_pup", 1);
  const Spirits::Outcome got = Spirits::summon(empty, "moss_pup");
  EXPECT_EQ(got.error, "");
  // The ten shards are spent, and the entry is removed rather than kept at zero.
  EXPECT_FALSE(got.state.get_dict("shards").has("moss_pup"));
  // The team was empty, so the summoned spirit joins it and becomes its leader.
  EXPECT_EQ(Spirits::leader(got.state), "moss_pup");
  EXPECT_EQ(Spirits::level_of(got.state, "moss_pup"), 1);
}

TEST(SpiritsCombine, PicksAndRefusals) {
  const Dict commons =
      state_with({{"forest_sprout", 2, 2}, {"quartz_imp", 1, 3}, {"lotus_wisp", 1, 1}},
                 List{"forest_sprout", "lotus_wisp"});
  // This uses up both copies of forest_sprout and two of the three of quartz_imp.
  const std::vector<std::string> four = {"forest_sprout", "forest_sprout", "quartz_imp",
                                         "quartz_imp"};
  struct Pick {
    double pick;
    const char* got;
  };
  // The pick is scaled over the spirits of the next rarity. A pick of 1.0 would land one past the
  // end and -3.0 before the start, so both are held to the last and first entry.
  for (const Pick& p : std::vector<Pick>{{0.0, "lotus_wisp"},
                                         {0.99, "bandit_crow"},
                                         {1.0, "bandit_crow"},
                                         {-3.0, "lotus_wisp"}}) {
    SCOPED_TRACE(p.pick);
    EXPECT_EQ(Spirits::combine(commons, four, p.pick).got, p.got);
  }

  const Spirits::Outcome r = Spirits::combine(commons, four, 0.0);
  EXPECT_EQ(r.error, "");
  const Dict owned = r.state.get_dict("owned");
  // Every copy of the leader went: it leaves the collection and both teams.
  EXPECT_FALSE(owned.has("forest_sprout"));
  EXPECT_EQ(owned.get_dict("quartz_imp").get_int("count"), 1);
  // The result was already owned, so its count rises from 1 to 2 instead of a new entry being
  // made.
  EXPECT_EQ(owned.get_dict("lotus_wisp").get_int("count"), 2);
  EXPECT_EQ(Spirits::team(r.state), (List{"lotus_wisp"}));

  struct Bad {
    std::vector<std::string> ids;
    const char* error;
  };
  // Four copies meet every other condition, so only the rarity can be the reason for the refusal.
  const Dict legend = state_with({{"phoenix_chick", 1, 4}});
  // The rows are too few ids, three copies where two are owned, mixed rarities, and a spirit that
  // is not owned. The last two share one message.
  for (const Bad& b :
       std::vector<Bad>{{{"forest_sprout", "forest_sprout", "quartz_imp"}, "Elegí 4 espíritus"},
                        {{"forest_sprout", "forest_sprout", "forest_sprout", "quartz_imp"},
                         "No tenés tantas copias de Brote del Bosque"},
                        {{"forest_sprout", "quartz_imp", "quartz_imp", "lotus_wisp"},
                         "Tienen que ser 4 espíritus tuyos de la misma rareza"},
                        {{"forest_sprout", "quartz_imp", "quartz_imp", "moss_pup"},
                         "Tienen que ser 4 espíritus tuyos de la misma rareza"}}) {
    const Spirits::Outcome o = Spirits::combine(commons, b.ids, 0.5);
    EXPECT_EQ(o.error, b.error);
    // No copy may be spent by a refused combination.
    EXPECT_EQ(o.state, commons);
  }
  EXPECT_EQ(Spirits::combine(legend, std::vector<std::string>(4, "phoenix_chick"), 0).error,
            "Los legendarios no se combinan");
}

TEST(SpiritsCombine, RequestValueFitsTheWorldCutAndKeepsEveryId) {
  // Four of the longest id, and the four epic ids together, must fit in 48 characters.
  for (const std::vector<std::string>& ids : std::vector<std::vector<std::string>>{
           std::vector<std::string>(4, "wandering_crystal"),
           {"jade_fox", "wandering_crystal", "thunder_tengu", "spirit_stag"},
           std::vector<std::string>(4, "forest_sprout")}) {
    // Written out, four times wandering_crystal would take 4 x 17 + 3 = 71 characters. The value
    // therefore carries catalogue indexes in place of names.
    const std::string value = Spirits::combine_value(ids);
    EXPECT_LE(value.size(), 48u) << value;
    EXPECT_EQ(Spirits::combine_ids(value), ids);
  }
  for (const Spirits::Entry& e : Spirits::CATALOG) {
    const std::vector<std::string> same(4, std::string(e.id));
    // Four two-digit indexes and three commas make 11 characters, the longest value for a
    // catalogue of up to 100 entries.
    EXPECT_LE(Spirits::combine_value(same).size(), 11u);
    EXPECT_EQ(Spirits::combine_ids(Spirits::combine_value(same)), same);
  }
  // The indexes are positions in the catalogue, so moving its entries changes what a value already
  // written means.
  EXPECT_EQ(Spirits::combine_value(std::vector<std::string>(4, "wandering_crystal")),
            "15,15,15,15");
  // Plain ids still read; anything else reaches combine as given and is refused there.
  EXPECT_EQ(Spirits::combine_ids("mist_wolf,8,20,-1,"),
            (std::vector<std::string>{"mist_wolf", "lotus_wisp", "20", "-1", ""}));
  // An empty text gives no ids at all, while a trailing comma, as above, gives one empty id.
  EXPECT_TRUE(Spirits::combine_ids("").empty());
}

TEST(SpiritsDrops, RaritiesAndChances) {
  // Each limit belongs to the higher rarity: 0.59 is still common and 0.6 is not. The top value
  // 1.0 stays within the last rarity.
  for (auto [tier, r] : std::vector<std::pair<double, int>>{
           {0.0, 0}, {0.59, 0}, {0.6, 1}, {0.9, 2}, {0.99, 3}, {1.0, 3}}) {
    EXPECT_EQ(Spirits::drop_rarity(tier), r) << tier;
  }
  EXPECT_EQ(Spirits::kill_drop(false, 0.029, 0.0).shard, "forest_sprout");
  // The chance is a strict limit: 0.029 wins a shard and 0.03 does not.
  EXPECT_EQ(Spirits::kill_drop(false, 0.03, 0.0), (Spirits::Drop{"", 0, 0}));
  // When the first argument is true, the 4 is granted even though no shard falls.
  EXPECT_EQ(Spirits::kill_drop(true, 0.5, 0.0, 2), (Spirits::Drop{"", 0, 4}));
  // The tier of 0.95 lies between 0.9 and 0.99 and so selects rarity 2; the pick of 0.0 takes the
  // first spirit of that list.
  EXPECT_EQ(Spirits::kill_drop(true, 0.239, 0.0, 2, 0.95), (Spirits::Drop{"jade_fox", 2, 4}));
  EXPECT_EQ(Spirits::chest_drop(1.0, 0.99), (Spirits::Drop{"bronze_qilin", 5, 10}));
}

// The leader deals a share of the given value that grows by two points per level: 25% at level 1,
// so 50 of 200, and 43% at level 10, so 86.
TEST(SpiritsStrike, LeaderShare) {
  EXPECT_DOUBLE_EQ(
      Spirits::strike_damage(state_with({{"mist_wolf", 1, 1}}, List{"mist_wolf"}), 200), 50);
  EXPECT_DOUBLE_EQ(
      Spirits::strike_damage(state_with({{"mist_wolf", 10, 1}}, List{"mist_wolf"}), 200), 86);
  // Without a leader there is no strike.
  EXPECT_DOUBLE_EQ(Spirits::strike_damage(Spirits::new_state(), 200), 0);
}

TEST(SpiritsSanitize, EarlierFormsAndBadValues) {
  const Dict old =
      Spirits::sanitize(Dict{{"owned", Dict{{"jade_fox", 3}}}, {"active", "jade_fox"}});
  // In this earlier form an owned spirit was a bare level number. It becomes a full record with
  // one copy, and the single active spirit becomes the leader of team 0.
  EXPECT_EQ(old.get_dict("owned").get_dict("jade_fox"), (Dict{{"level", 3}, {"count", 1}}));
  EXPECT_EQ(Spirits::leader(old), "jade_fox");
  EXPECT_EQ(old.get_int("team"), 0);

  List six;
  Dict owned{{"nope", 4},
             {"mist_wolf", Dict{{"level", 0}, {"count", 0}}},
             {"lotus_wisp", Dict{{"level", 40}, {"count", "x"}}},
             {"quartz_imp", "high"}};
  for (const char* id : {"forest_sprout", "moss_pup", "ember_wisp", "dusk_moth"}) {
    // Bare levels stand beside full records here, so one collection may mix both forms.
    owned.set(id, 1);
  }
  // Without the repeated mist_wolf and the unknown id six names remain, one more than a team
  // holds, so dusk_moth is dropped at the end.
  for (const char* id : {"mist_wolf", "lotus_wisp", "mist_wolf", "forest_sprout", "nope",
                         "moss_pup", "ember_wisp", "dusk_moth"}) {
    six.emplace_back(id);
  }
  const Dict s =
      Spirits::sanitize(Dict{{"owned", owned},
                             {"teams", List{six, 7}},
                             {"team", 5},
                             {"essence", -9},
                             {"shards", Dict{{"nope", 3}, {"moss_pup", 0}, {"bamboo_kit", 2.0}}}});
  const Dict o = s.get_dict("owned");
  // Only an id missing from the catalogue is removed; a known spirit with an unreadable record
  // stays, at level 1 with one copy, so that damaged data does not cost the player a spirit.
  EXPECT_FALSE(o.has("nope"));
  EXPECT_EQ(o.get_dict("mist_wolf"), (Dict{{"level", 1}, {"count", 1}}));
  // Level 40 is cut to the maximum of 10, and the count that is not a number becomes 1.
  EXPECT_EQ(o.get_dict("lotus_wisp"), (Dict{{"level", 10}, {"count", 1}}));
  EXPECT_EQ(o.get_dict("quartz_imp"), (Dict{{"level", 1}, {"count", 1}}));
  const List teams = s.get_list("teams");
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0], (List{"mist_wolf", "lotus_wisp", "forest_sprout", "moss_pup", "ember_wisp"}));
  // The 7 is not a list, so that team becomes empty, and there are still two teams.
  EXPECT_EQ(teams[1], List{});
  // An index of 5 is brought down to 1, the last team there is.
  EXPECT_EQ(s.get_int("team"), 1);
  EXPECT_EQ(s.get_int("essence"), 0);
  // The unknown id and the zero entry are dropped, and the 2.0 is stored as a whole number.
  EXPECT_EQ(s.get_dict("shards"), (Dict{{"bamboo_kit", 2}}));

  // Anything that is not a Dict gives a fresh state rather than an error.
  for (const Value& junk : {Value(), Value(3), Value("x"), Value(List{1, 2})}) {
    EXPECT_EQ(Spirits::sanitize(junk), Spirits::new_state());
  }
  // A sanitized state is its own fixed point.
  EXPECT_EQ(Spirits::sanitize(s), s);
}

TEST(SpiritsView, ClientView) {
  const Dict s = state_with({{"mist_wolf", 2, 3}}, List{"mist_wolf"}, 12);
  const Dict v = Spirits::to_client(s, 15);
  // The collection is sent as a list, with the id moved into each record and the rarity added from
  // the catalogue.
  EXPECT_EQ(v.get_list("owned"),
            (List{Dict{{"id", "mist_wolf"}, {"rarity", 1}, {"level", 2}, {"count", 3}}}));
  // Mist_wolf has a base of 250, and level 2 makes it 250 x 1.1 = 275. The two slots follow from
  // the player level of 15.
  EXPECT_EQ(v.get_int("power"), 275);
  EXPECT_EQ(v.get_int("slots"), 2);
  EXPECT_EQ(v.get_int("essence"), 12);
  EXPECT_EQ(v.get_list("teams"), s.get_list("teams"));
}

}  // namespace
}  // namespace zerav
