/*
 * Checks how boss chests are named, chosen, opened, described and validated. Most tests run on a
 * small table written to a temporary folder, with weights picked so that nearly every result can
 * be worked out by hand; the last test uses the shipped table. BossChests keeps the table it has
 * read, so each change of the file or of the resource root is followed by a reload. Chests pass
 * from the boss's loot table through resolve to open or open_all, whose result describe turns into
 * text. Random sources are fixed or seeded, so runs repeat.
 */
#include "shared/boss_chest_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

// Builds one colour row with every field the validator asks for. The list of rolls is indexed by
// grade, from 0 for D to 7 for DIVINO, so it needs eight entries.
Dict color(const char* name, const char* min_grade, List rolls) {
  return Dict{{"name_es", name},        {"name_en", name},
              {"hex", "112233"},        {"icon_rect", List{0, 0, 64, 64}},
              {"focus", "x"},           {"currencies", Dict{{"crystals", 10}}},
              {"min_grade", min_grade}, {"rolls_by_grade", std::move(rolls)}};
}

// Each grade doubles quantities and puts all its rarity weight on the first rarity. Amounts can
// then be computed exactly, and a higher rarity must come from some other rule.
Dict grades() {
  Dict g;
  for (const char* n : {"D", "C", "B", "A", "S", "SS", "SSS", "DIVINO"}) {
    g.set(n, Dict{{"qty_mult", 2.0}, {"rarity_weights", List{1, 0, 0, 0}}});
  }
  return g;
}

// The four weights must sum to 100 for the validator to accept the row.
Dict spawn(double g, double b, double r, double o) {
  return Dict{{"green", g}, {"blue", b}, {"red", r}, {"gold", o}};
}

// Each pool's weights sum to 100. In blue the piece has weight 0, so an ordinary roll always lands
// on resources and a piece can only come from the extra roll. There is no level_factor here, so
// the built-in one applies.
Dict valid_table() {
  return Dict{
      {"colors", Dict{{"green", color("Cofre Verde", "D", List{1, 1, 1, 1, 1, 1, 1, 1})},
                      {"blue", color("Cofre Azul", "D", List{0, 1, 1, 1, 1, 1, 1, 1})},
                      {"red", color("Cofre Rojo", "D", List{2, 2, 2, 2, 2, 2, 2, 2})},
                      {"gold", color("Cofre Dorado", "S", List{1, 1, 1, 1, 1, 1, 1, 1})}}},
      {"grades", grades()},
      {"loot_pools_by_color",
       Dict{
           {"green", List{Dict{{"id", "res"},
                               {"kind", "resources"},
                               {"weight", 100},
                               {"currencies", Dict{{"steel", 3}}}}}},
           {"blue",
            List{Dict{{"id", "res"},
                      {"kind", "resources"},
                      {"weight", 100},
                      {"currencies", Dict{{"steel", 3}}}},
                 Dict{{"id", "pieza"}, {"kind", "piece"}, {"weight", 0}, {"slots", List{"ring"}}}}},
           {"red", List{Dict{{"id", "sel"},
                             {"kind", "set_selector"},
                             {"weight", 100},
                             {"slots", List{"ring", "amulet"}}}}},
           {"gold", List{Dict{{"id", "sup"},
                              {"kind", "supreme"},
                              {"weight", 100},
                              {"slots", List{"weapon"}},
                              {"grades", List{"SS", "DIVINO"}}}}}}},
      {"spawn_weights_by_encounter", Dict{{"world_boss", spawn(50, 30, 15, 5)},
                                          {"valley_boss", spawn(25, 25, 25, 25)},
                                          {"special_milestone_boss", spawn(0, 0, 0, 100)},
                                          {"raid_boss", spawn(0, 0, 100, 0)}}},
      {"encounter_aliases", Dict{{"instance_boss", "raid_boss"}}},
      {"priority", List{"gold", "red", "blue", "green"}},
      {"luck_modifiers", Dict{{"fortuna", Dict{{"mult", Dict{{"gold", 2.0}}}}}}}};
}

// Gives each test its own copy of the table on disk and puts the shared state back afterwards: the
// resource root, the log and the loaded table.
class ChestFixture : public ::testing::Test {
 protected:
  // The root is set and the file written before the reload, so the next read finds this table and
  // not one left from an earlier test.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zerav_chests_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "data");
    files::set_resource_root(root_);
    log::set_quiet(true);
    json::write_file(root_ / "data/boss_chests.json", valid_table());
    BossChests::reload();
  }
  // The root goes back before the reload. Otherwise a later test without the fixture could read
  // the temporary table again.
  void TearDown() override {
    files::set_resource_root({});
    log::set_quiet(false);
    BossChests::reload();
    fs::remove_all(root_);
  }
  // The process id in the folder name keeps test processes running at the same time apart. Tests
  // within one process reuse the name, so each removes the folder when it ends.
  fs::path root_;
};

// Builds a boss whose chests are listed in its loot table, with a delivery value the validator
// accepts.
Dict boss(const char* type, bool special = false, List chests = {}) {
  return Dict{
      {"name_es", "Jefe"},
      {"encounter_type", type},
      {"is_special_milestone_boss", special},
      {"contested_loot_table", Dict{{"chests", std::move(chests)}, {"delivery", "direct"}}}};
}

TEST_F(ChestFixture, NamesAndKinds) {
  using BossChests::title_of_kind;
  // A kind is a colour and a grade joined by one colon. A missing grade, a third part or an
  // unknown colour gives an empty title.
  EXPECT_EQ(title_of_kind("gold"), "");
  EXPECT_EQ(title_of_kind("gold:S:x"), "");
  EXPECT_EQ(title_of_kind("purple:S"), "");
  EXPECT_EQ(title_of_kind("gold:S"), "Cofre Dorado [S]");
  // The grade part is not checked against the known names but shown as it stands.
  EXPECT_EQ(title_of_kind("red:raro"), "Cofre Rojo [raro]");
  // Chests store the grade as an index and kinds store its name, so 7 becomes DIVINO and 1 becomes
  // C.
  EXPECT_EQ(BossChests::kind_of(Dict{{"color", "gold"}, {"grade", 7}}), "gold:DIVINO");
  EXPECT_EQ(BossChests::kind_of(Dict{{"color", "green"}, {"grade", 1}}), "green:C");
  // Unlike title_of_kind, title still returns something for an unknown colour: the plain word with
  // the grade.
  EXPECT_EQ(BossChests::title(Dict{{"color", "purple"}, {"grade", 2}}), "Cofre [B]");
  EXPECT_EQ(BossChests::tint("red"), "112233");
  EXPECT_EQ(BossChests::tint("purple"), "ffcf6a");
  EXPECT_FALSE(BossChests::icon("red").has_value());  // no sheet in the fixture
}

TEST_F(ChestFixture, SpawnKeysAndWeights) {
  // The milestone flag wins over the encounter type. After that an alias is followed, and an
  // unknown or missing type counts as world_boss.
  EXPECT_EQ(BossChests::spawn_key(boss("raid_boss", true)), "special_milestone_boss");
  EXPECT_EQ(BossChests::spawn_key(boss("instance_boss")), "raid_boss");
  EXPECT_EQ(BossChests::spawn_key(boss("unheard_of")), "world_boss");
  EXPECT_EQ(BossChests::spawn_key(Dict{}), "world_boss");

  // Gold needs grade S, index 4, so at 3 its weight is dropped and the other shares are divided by
  // 50 + 30 + 15 = 95.
  const Dict w = BossChests::spawn_weights(boss("world_boss"), 3, {});  // grade A < S
  EXPECT_DOUBLE_EQ(w.get_float("green"), 50.0 / 95.0);
  EXPECT_DOUBLE_EQ(w.get_float("red"), 15.0 / 95.0);
  EXPECT_EQ(w.get_float("gold"), 0.0);
  // At grade 4 gold is allowed, and the modifier doubles its weight from 5 to 10. The total grows
  // to 105, so the shares still sum to one.
  const Dict lucky = BossChests::spawn_weights(boss("world_boss"), 4, List{"fortuna"});
  EXPECT_DOUBLE_EQ(lucky.get_float("gold"), 10.0 / 105.0);

  // Only gold has weight and the grade forbids it: every share is 0, and the roll is green.
  const Dict none = BossChests::spawn_weights(boss("raid_boss", true), 0, {});
  EXPECT_EQ(none.get_float("gold"), 0.0);
  FixedRandom rng{0.7, 0.1};
  EXPECT_EQ(BossChests::roll_color(none, rng), "green");
  EXPECT_EQ(rng.unit(), 0.1);  // one draw was used, as for any colour roll
}

TEST_F(ChestFixture, ResolveDrawsOnlyWhatItNeeds) {
  // The three chests cover the three cases: a fixed colour with a chance of turning divine, a
  // fixed colour without one, and a colour to be rolled.
  const Dict b =
      boss("world_boss", false,
           List{Dict{{"color", "gold"}, {"grade", "S"}, {"divine_chance", 1.0}},
                Dict{{"color", "blue"}, {"grade", "C"}}, Dict{{"color", "roll"}, {"grade", "D"}}});
  // The first draw, 0.5, is below the chance of 1.0, so the gold chest rises from S to grade 7.
  // Draw order matters here: a draw spent on the blue chest would leave none of these for the
  // roll.
  FixedRandom rng{0.5, 0.99};
  const List chests = BossChests::resolve(b, rng);
  ASSERT_EQ(chests.size(), 3u);
  EXPECT_EQ(chests[0], (Value(Dict{{"color", "gold"}, {"grade", 7}})));
  EXPECT_EQ(chests[1], (Value(Dict{{"color", "blue"}, {"grade", 1}})));
  // The blue chest drew nothing, so the roll took 0.99: the last colour with weight (red).
  EXPECT_EQ(chests[2], (Value(Dict{{"color", "red"}, {"grade", 0}})));

  // Colour priority decides before grade, so gold beats a red chest of grade 5. Between gold
  // chests the higher grade wins.
  const Dict best = BossChests::headline(
      List{Dict{{"color", "red"}, {"grade", 5}}, Dict{{"color", "gold"}, {"grade", 1}},
           Dict{{"color", "gold"}, {"grade", 3}}, Dict{{"color", "gold"}, {"grade", 3}}});
  EXPECT_EQ(best, (Dict{{"color", "gold"}, {"grade", 3}}));
  // A colour missing from the priority list ranks ahead of red, even at a lower grade.
  EXPECT_EQ(BossChests::headline(
                List{Dict{{"color", "red"}, {"grade", 5}}, Dict{{"color", "purple"}, {"grade", 0}}})
                .get_text("color"),
            "purple");
  EXPECT_TRUE(BossChests::headline(List{}).empty());
}

TEST_F(ChestFixture, FactorsAndShifts) {
  // The built-in factor is 0.75 plus 0.005 per level, with the level held between 1 and 200. So 0
  // gives the same as 1, and 250 gives 0.75 + 1.0 = 1.75.
  EXPECT_DOUBLE_EQ(BossChests::level_factor(0), 0.755);
  EXPECT_DOUBLE_EQ(BossChests::level_factor(1), 0.755);
  EXPECT_DOUBLE_EQ(BossChests::level_factor(250), 1.75);
  // A shift never leaves the range of grades: 7 stays at the top and 0 at the bottom.
  EXPECT_EQ(BossChests::shifted(7, 1), 7);
  EXPECT_EQ(BossChests::shifted(0, -1), 0);
  EXPECT_EQ(BossChests::shifted(3, 1), 4);
}

TEST_F(ChestFixture, OpeningChests) {
  Pcg32 rng(5);
  Dict have;
  // Resources only: never a piece. Currencies scale by grade and level: 10 x 2.0 x 0.755 -> 15.
  const Dict green = BossChests::open(Dict{{"color", "green"}, {"grade", 0}}, 1, rng, have);
  EXPECT_TRUE(green.get_list("pieces").empty());
  // Amounts are rounded to the nearest whole number, not cut off: steel is 3 x 2.0 x 0.755 = 4.53,
  // which gives 5.
  EXPECT_EQ(green.get_dict("currencies"), (Dict{{"crystals", 15}, {"steel", 5}}));
  EXPECT_EQ(green.get_list("hits"), (List{"res"}));

  // A blue chest of grade D has no rolls: only its currencies, no extra roll.
  const Dict idle = BossChests::open(Dict{{"color", "blue"}, {"grade", 0}}, 1, rng, have);
  EXPECT_TRUE(idle.get_list("hits").empty());
  EXPECT_TRUE(idle.get_list("pieces").empty());

  // Every roll came up resources: one extra roll gives a piece and takes the last hit.
  const Dict blue = BossChests::open(Dict{{"color", "blue"}, {"grade", 2}}, 1, rng, have);
  ASSERT_EQ(blue.get_list("pieces").size(), 1u);
  EXPECT_EQ(blue.get_list("hits"), (List{"pieza"}));
  // The extra roll replaces the entry in hits, but the steel from the first roll is still paid.
  EXPECT_EQ(blue.get_dict("currencies").get_int("steel"), 5);
  EXPECT_TRUE(have.get_dict("2").empty());  // the extra piece is not marked

  // A selector completes the set: with ring owned at grade 3 it always gives the amulet.
  Dict owned{{"3", Dict{{"ring", true}}}};
  // A red chest of grade 3 rolls twice and marks each new slot in h. Every pass therefore starts
  // from a fresh copy, and only the first piece is certain: once the amulet is marked the set is
  // complete and the second roll is free.
  for (int i = 0; i < 5; ++i) {
    Dict h = owned;
    const Dict red = BossChests::open(Dict{{"color", "red"}, {"grade", 3}}, 1, rng, h);
    EXPECT_EQ(red.get_list("pieces")[0].dict().get_text("slot"), "amulet");
    EXPECT_TRUE(h.get_dict("3").get_bool("amulet"));
  }
  // Owning both, it picks among them evenly.
  int rings = 0;
  // With 400 even picks the expected count is 200 with a standard deviation of 10, so a margin of
  // 50 is five deviations. The map is rebuilt in each pass so that both slots are always owned.
  for (int i = 0; i < 400; ++i) {
    Dict h{{"3", Dict{{"ring", true}, {"amulet", true}}}};
    const Dict r = BossChests::roll_entry(
        valid_table().get_dict("loot_pools_by_color").get_list("red")[0].dict(), 3, 1, rng, h);
    rings += r.get_dict("piece").get_text("slot") == "ring";
  }
  EXPECT_NEAR(rings, 200, 50);

  // Supreme: a bonus piece whose grade is at least the usual grade and whose rarity floor is 3.
  const Dict gold = BossChests::open(Dict{{"color", "gold"}, {"grade", 4}}, 1, rng, have);
  const Dict piece = gold.get_list("pieces")[0].dict();
  EXPECT_GE(piece.get_int("grade"), 5);
  EXPECT_EQ(piece.get_int("rarity"), 3);
  EXPECT_TRUE(piece.get_bool("bonus"));
}

TEST_F(ChestFixture, OpenAllAndDescribe) {
  Pcg32 rng(9);
  const Dict have{{"3", Dict{{"ring", true}}}};
  const List chests{Dict{{"color", "green"}, {"grade", 0}}, Dict{{"color", "red"}, {"grade", 3}}};
  // The fourth argument holds currencies already earned, which are added to those from the chests.
  // Keys the chests do not know, such as extra, are kept.
  const Dict all = BossChests::open_all(chests, 1, rng, Dict{{"gold", 7}, {"extra", 2}}, have);
  EXPECT_EQ(have, (Dict{{"3", Dict{{"ring", true}}}}));  // the caller's map is unchanged
  const Dict cur = all.get_dict("currencies");
  // Every known currency is present in the total, even one that no chest paid.
  for (std::string_view k : BossChests::CURRENCIES) EXPECT_TRUE(cur.has(k)) << k;
  EXPECT_EQ(cur.get_int("gold"), 7);
  EXPECT_EQ(cur.get_int("extra"), 2);
  EXPECT_EQ(all.get_list("pieces").size(), 2u);
  // The green chest gives no piece and the red one gives two. Ring is owned at grade 3, so the
  // first is the amulet, shown as Collar.
  EXPECT_EQ(BossChests::describe(chests, all),
            "Cofre Verde [D], Cofre Rojo [A]: 2 piezas (mejor: Collar [A])");
  // An empty result still gives a full sentence, and an empty chest list just leaves nothing
  // before the colon.
  EXPECT_EQ(BossChests::describe(List{Dict{{"color", "green"}, {"grade", 0}}}, Dict{}),
            "Cofre Verde [D]: materiales (nada)");
  EXPECT_EQ(BossChests::describe(List{}, Dict{{"currencies", Dict{{"steel", 3}, {"gold", 2}}}}),
            ": materiales (Hierro Abisal x3, Oro x2)");

  // Ownership is keyed by the grade written as text and then by slot. An item without a grade
  // counts as grade 0.
  const Dict gear{{"items", List{Dict{{"slot", "ring"}, {"grade", 2}}, Dict{{"slot", "boots"}}}}};
  EXPECT_EQ(BossChests::have_of(gear),
            (Dict{{"2", Dict{{"ring", true}}}, {"0", Dict{{"boots", true}}}}));
}

TEST_F(ChestFixture, ValidateTheTableAndBosses) {
  EXPECT_TRUE(BossChests::validate(valid_table()).empty());
  // Each nested dictionary is edited as a copy, so it must be set back into its parent or the
  // change is lost before validation.
  Dict bad = valid_table();
  Dict pools = bad.get_dict("loot_pools_by_color");
  // One entry breaks five rules at once, which shows that the validator goes on after the first
  // problem. Its weight of 99.5 also makes the pool's sum wrong.
  pools.set("green", List{Dict{{"id", "res"},
                               {"kind", "magic"},
                               {"weight", 99.5},
                               {"grade_shift", 2},
                               {"slots", List{"cape"}},
                               {"currencies", Dict{{"gems", 1}}}}});
  pools.erase("red");
  bad.set("loot_pools_by_color", pools);
  Dict colors = bad.get_dict("colors");
  colors.erase("blue");
  Dict gold = colors.get_dict("gold");
  gold.erase("focus");
  // Eight values are needed, one for each grade.
  gold.set("rolls_by_grade", List{1});
  colors.set("gold", gold);
  bad.set("colors", colors);
  Dict g = bad.get_dict("grades");
  g.erase("SS");
  bad.set("grades", g);
  Dict sp = bad.get_dict("spawn_weights_by_encounter");
  sp.erase("raid_boss");
  bad.set("spawn_weights_by_encounter", sp);
  // The messages are compared in order: grades, then each colour with its pool entries, then
  // encounters. A missing encounter row is reported as a sum of 0.
  EXPECT_EQ(
      BossChests::validate(bad),
      (std::vector<std::string>{
          "grado SS: faltan cantidad o pesos de rareza", "green/res: tipo de tirada inválido",
          "green/res: el salto de grado solo es 0 o +1", "green/res: ranura cape inexistente",
          "green/res: moneda gems desconocida", "green: los pesos del pozo suman 99.5, no 100",
          "falta el cofre blue", "red: sin pozo de tiradas", "gold: falta focus",
          "gold: tiradas por grado incompletas", "aparición raid_boss: suma 0, no 100"}));

  // A boss with no loot table gets both messages instead of stopping at the missing chests.
  EXPECT_EQ(BossChests::validate_boss(Dict{}),
            (std::vector<std::string>{"sin cofres", "entrega inválida"}));
  // Only the second chest is valid. The first is gold below its minimum of S, the third has an
  // unknown colour and the fourth an unknown grade.
  Dict b =
      boss("world_boss", false,
           List{Dict{{"color", "gold"}, {"grade", "A"}}, Dict{{"color", "roll"}, {"grade", "S"}},
                Dict{{"color", "pink"}, {"grade", "S"}}, Dict{{"color", "red"}, {"grade", "Z"}}});
  EXPECT_EQ(BossChests::validate_boss(b),
            (std::vector<std::string>{"cofre dorado por debajo de su grado mínimo",
                                      "cofre inválido", "cofre inválido"}));
}

TEST_F(ChestFixture, AbsurdMultipliersSaturateAndAreNamed) {
  Dict huge = valid_table();
  Dict g = huge.get_dict("grades");
  g.set("D", Dict{{"qty_mult", 1e300}, {"rarity_weights", List{1, 0, 0, 0}}});
  huge.set("grades", g);
  Dict colors = huge.get_dict("colors");
  Dict red = colors.get_dict("red");
  red.set("currencies", Dict{{"crystals", 5e9}});
  colors.set("red", red);
  huge.set("colors", colors);
  // The level limit is checked at level 200, where this gives 0.75 + 200 x 1.0 = 200.75, above the
  // 100 allowed.
  huge.set("level_factor", Dict{{"base", 0.75}, {"per_level", 1.0}});
  EXPECT_EQ(
      BossChests::validate(huge),
      (std::vector<std::string>{"grado D: multiplicador de cantidad 1e+300 desmedido (más de 1000)",
                                "red: crystals con cantidad 5000000000 desmedida (más de 1000000)",
                                "factor de nivel 200.75 desmedido a nivel 200 (más de 100)"}));

  // Opened anyway, the sums stop at the top instead of wrapping to negative numbers.
  json::write_file(root_ / "data/boss_chests.json", huge);
  BossChests::reload();
  constexpr int64_t TOP = std::numeric_limits<int64_t>::max();
  Pcg32 rng(3);
  Dict have;
  const Dict one = BossChests::open(Dict{{"color", "green"}, {"grade", 0}}, 1, rng, have);
  // Ten crystals times 1e300 is far beyond 64 bits, so the amount is held at the largest value
  // before it becomes an integer.
  EXPECT_EQ(one.get_dict("currencies"), (Dict{{"crystals", TOP}, {"steel", TOP}}));
  const List chests{Dict{{"color", "green"}, {"grade", 0}}, Dict{{"color", "green"}, {"grade", 0}}};
  // Each chest alone already reaches the maximum, so adding the second chest and the 5 earlier
  // crystals tests that the sum saturates too.
  const Dict all = BossChests::open_all(chests, 1, rng, Dict{{"crystals", 5}});
  EXPECT_EQ(all.get_dict("currencies").get_int("crystals"), TOP);
  EXPECT_EQ(all.get_dict("currencies").get_int("steel"), TOP);
}

TEST_F(ChestFixture, MissingTableFallsBack) {
  // The reload is needed after the file is deleted, since the table in memory would otherwise
  // still answer.
  fs::remove(root_ / "data/boss_chests.json");
  BossChests::reload();
  EXPECT_EQ(BossChests::title_of_kind("gold:S"), "");
  // Grade names do not depend on the table, so the title still shows S.
  EXPECT_EQ(BossChests::title(Dict{{"color", "gold"}, {"grade", 4}}), "Cofre [S]");
  EXPECT_EQ(BossChests::tint("gold"), "ffcf6a");
  EXPECT_FALSE(BossChests::icon("gold").has_value());
  // No reload follows this write. The next lookup finds the table by itself, so a failed read is
  // not remembered.
  json::write_file(root_ / "data/boss_chests.json", valid_table());
  EXPECT_EQ(BossChests::title_of_kind("gold:S"), "Cofre Dorado [S]");  // read again
}

// Runs without the fixture, on the real resource root. The first reload drops any table still in
// memory.
TEST(ChestTable, ShippedTableIsSoundAndSimulates) {
  BossChests::reload();
  const auto problems = BossChests::validate(BossChests::data());
  // The streamed message is only evaluated when the check fails, so front is not called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  const Dict b{
      {"name_es", "Jefe del Valle"},
      {"encounter_type", "valley_boss"},
      {"contested_loot_table",
       Dict{{"delivery", "contested"},
            {"chests", List{Dict{{"color", "roll"}, {"grade", "A"}},
                            Dict{{"color", "gold"}, {"grade", "S"}, {"divine_chance", 0.1}}}}}}};
  EXPECT_TRUE(BossChests::validate_boss(b).empty());
  // Simulates 200 defeats at level 60 with seed 3. The same arguments must give an equal result,
  // or reports could not be compared.
  const Dict sim = BossChests::simulate(b, 200, 60, 3);
  EXPECT_EQ(sim, BossChests::simulate(b, 200, 60, 3));
  // Two chests per defeat make 400. With a divine chance of 0.1 on 200 gold chests, about 20 turn
  // divine, so at least one is expected.
  EXPECT_EQ(sim.get_int("chests"), 400);
  EXPECT_EQ(sim.get_int("bad_pieces"), 0);
  EXPECT_GT(sim.get_int("divine_chests"), 0);
  const std::string text = BossChests::format_report(sim);
  // Only the heading is compared in full, because it depends on the arguments. The other sections
  // are found by their labels, since their numbers change with the shipped weights.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Simulación: Jefe del Valle (clave valley_boss), 200 derrotas, nivel 60, 400 cofres");
  EXPECT_NE(text.find("\nColor: green "), std::string::npos);
  EXPECT_NE(text.find("\nTiradas gold ("), std::string::npos);
  EXPECT_NE(text.find("\nRecursos: crystals "), std::string::npos);
  EXPECT_NE(text.find("\nRanuras distintas por grado (set 9 piezas): {"), std::string::npos);
  // The icon sheet may be absent where the tests run, so the width is checked only when a region
  // is returned.
  if (auto region = BossChests::icon("gold")) {
    EXPECT_EQ(region->width, 128);
  }
}

}  // namespace
}  // namespace zerav
