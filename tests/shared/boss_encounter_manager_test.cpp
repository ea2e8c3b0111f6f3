/*
 * Checks the boss catalogue both against the shipped data and against lists that boss() and
 * sound_list() build in memory, which a test then spoils in one place or in many. Those lists go
 * straight to the calls that take a list, so what is on disk does not decide the result.
 * Randomness comes from a seeded Pcg32 where ranges are checked, and from a scripted FixedRandom
 * where the order of draws matters. The BossFiles fixture moves the process-wide resource root to
 * a temporary folder, so it must put the root back and reload the tables before another test runs.
 */
#include "shared/boss_encounter_manager.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "shared/balance.hpp"
#include "shared/power_calc.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

// A sound boss definition with the given index, level and type.
Dict boss(int index, int level = 10, const char* type = "valley_boss",
          const char* zone = "valley") {
  // The special flag is worked out from the level here, so a boss of level 40 is flagged and one
  // of level 35 is not. A test that changes the level afterwards with set() leaves the flag as it
  // was, which is how a mismatch is made.
  return Dict{{"id", "jefe_" + std::to_string(index)},
              {"index", index},
              {"name_es", "Jefe " + std::to_string(index)},
              {"name_en", "Boss"},
              {"encounter_type", type},
              {"zone_id", zone},
              {"recommended_level", level},
              {"recommended_pc", 1000},
              {"is_special_milestone_boss", level % 20 == 0},
              {"spawn_interval_seconds", 600.0},
              {"max_hp", 5000.0},
              {"base_atk", 80.0},
              {"base_def", 40.0},
              {"aoe_patterns", List{Dict{{"shape", "circle"}, {"radius", 4.0}, {"delay", 1.5}}}},
              {"contested_loot_table",
               Dict{{"currencies", Dict{{"crystals", 10}}},
                    {"pieces", Dict{{"grade_min", "D"}, {"grade_max", "C"}, {"count", 1}}},
                    {"chests", List{Dict{{"color", "roll"}, {"grade", "D"}}}},
                    {"delivery", "contested"}}},
              {"portrait_sheet", "bosses_01_04"},
              {"portrait_rect", List{0, 0, 256, 256}},
              {"icon_key", "x"},
              {"color", "#ff8844"}};
}

// Levels climb by 5, from 5 for boss 1 to 200 for boss 40, so they stay within the 1 to 200 that
// validate() accepts. Boss i sits at position i - 1: tests that spoil list[6] expect a line about
// boss 7.
List sound_list() {
  List out;
  for (int i = 1; i <= Bosses::COUNT; ++i) out.push_back(boss(i, std::min(200, i * 5)));
  return out;
}

std::vector<std::string> lines_of(const List& list) {
  return Bosses::validate(list);
}

TEST(BossCatalogue, ShippedFileIsSoundAndNamesEveryBossOthersUse) {
  const auto list = Bosses::all();
  // A wrong count ends the test here, since the lookups by id and index below would then fail in
  // bulk and hide the cause.
  ASSERT_EQ(list->size(), 40u);
  EXPECT_EQ(Bosses::validate(*list), std::vector<std::string>{});
  // Ids that the bodies, strikes, schedule and bite effects key their tables by.
  for (const char* id :
       {"colossal_jade_tortoise_spirit", "crimson_phoenix_demon_warlord",
        "shadow_phantom_swordsman", "ancient_stone_golem_guardian", "abyssal_void_dragon",
        "ironclad_demon_general", "frost_lotus_empress", "thunderous_oni_monk",
        "venomsilk_spider_matriarch", "celestial_astral_sage", "underworld_blood_lotus_king",
        "bloodmoon_wolf_lord"}) {
    EXPECT_FALSE(Bosses::by_id(id).empty()) << id;
  }
  for (int i = 1; i <= 40; ++i) {
    const Dict b = Bosses::by_index(i);
    EXPECT_EQ(b.get_int("index"), i);
    // Every shipped boss has its portrait cell in a shipped sheet.
    EXPECT_TRUE(Bosses::portrait(b).has_value()) << i;
  }
  EXPECT_EQ(Bosses::title_of(Bosses::by_id("underworld_blood_lotus_king")), "Jefe Mundial");
}

TEST(BossCatalogue, ShippedBossesFollowTheBalanceModel) {
  for (const Value& v : *Bosses::all()) {
    const Dict& b = v.dict();
    const int level = static_cast<int>(b.get_int("recommended_level"));
    const std::string type = b.get_text("encounter_type");
    // A world boss is measured against the health model for a group of two, the other types
    // against that for one player.
    const double group = type == "world_boss" ? 2.0 : 1.0;
    const double model = Balance::boss_hp(type, level, b.get_float("base_def"), group);
    const std::string hint = b.get_text("id") + ": run python3 tools/data/gen_bosses.py";
    // Dividing by the model makes the tolerance relative: health, attack and power may be 25% off
    // at any level, so a model of 8000 health accepts 6000 to 10000. An absolute margin could not
    // serve both weak and strong bosses.
    EXPECT_NEAR(b.get_float("max_hp") / model, 1.0, 0.25) << hint;
    EXPECT_NEAR(b.get_float("base_atk") / Balance::boss_bite(level), 1.0, 0.25) << hint;
    EXPECT_NEAR(static_cast<double>(b.get_int("recommended_pc")) /
                    static_cast<double>(PowerCalc::recommended(level)),
                1.0, 0.25)
        << hint;
  }
}

TEST(BossCatalogue, PickRotatesAmongTheThreeHighestFitting) {
  List list;
  // The levels are out of order on purpose, so the expected rotation holds only if pick() orders
  // the bosses itself.
  for (int level : {30, 10, 50, 20, 40}) list.push_back(boss(level, level));
  list.push_back(boss(99, 45, "raid_boss"));                   // never picked: a raid boss
  list.push_back(boss(98, 44, "valley_boss", "lotus_ruins"));  // never picked: not the valley
  const auto level_at = [&](int average, int64_t cursor) {
    return Bosses::pick(list, average, cursor).get_int("recommended_level");
  };
  // For an average of 45 the levels 10, 20, 30 and 40 fit, and the top three rotate in rising
  // order: cursor 0 gives 20, 1 gives 30, 2 gives 40 and 3 starts over at 20. A negative cursor
  // wraps from the end, so -1 gives 40.
  EXPECT_EQ(level_at(45, 0), 20);
  EXPECT_EQ(level_at(45, 1), 30);
  EXPECT_EQ(level_at(45, 2), 40);
  EXPECT_EQ(level_at(45, 3), 20);
  EXPECT_EQ(level_at(45, -1), 40);
  // With an average of 5 nothing fits and the lowest boss stands in; with 15 the level 10 boss is
  // the sole fit. Either way the cursor has no effect, negative or not.
  for (int64_t cursor : {0, 1, 2, 7, -5}) {
    EXPECT_EQ(level_at(5, cursor), 10);
    EXPECT_EQ(level_at(15, cursor), 10);
  }
  EXPECT_EQ(level_at(20, 1), 20);  // two fitting: 10 and 20
  EXPECT_EQ(Bosses::spawnable(list).size(), 5u);
  EXPECT_TRUE(Bosses::pick(List{}, 50, 0).empty());
  // The fallback to the lowest boss looks among spawnable ones, so a list holding just a raid boss
  // still gives an empty Dict.
  EXPECT_TRUE(Bosses::pick(List{boss(1, 10, "raid_boss")}, 50, 3).empty());
}

TEST(BossCatalogue, TitlesAndLookupsOnMissingData) {
  EXPECT_EQ(Bosses::title_of(Dict{}), "Jefe");
  EXPECT_EQ(Bosses::title_of(Dict{{"encounter_type", "raid_boss"}}), "Jefe de Incursión");
  EXPECT_EQ(Bosses::title_of(Dict{{"encounter_type", "instance_boss"}}), "Jefe de Instancia");
  EXPECT_EQ(Bosses::title_of(Dict{{"encounter_type", "valley_boss"}}), "Jefe del Valle");
  // A type that is not text falls back to the plain title, as a missing type does.
  EXPECT_EQ(Bosses::title_of(Dict{{"encounter_type", 3}}), "Jefe");
  const List list{Dict{{"name_es", "sin id ni índice"}}, boss(4)};
  // The first entry has neither id nor index. Searching for "" or 0 must not match it, or a
  // missing field would pass for a real key.
  EXPECT_EQ(Bosses::find_id(list, ""), nullptr);
  EXPECT_EQ(Bosses::find_index(list, 0), nullptr);
  ASSERT_NE(Bosses::find_index(list, 4), nullptr);
  EXPECT_EQ(Bosses::find_index(list, 4)->get_text("id"), "jefe_4");
  EXPECT_TRUE(Bosses::by_id("nadie").empty());
}

// A ring is centred on the boss and a circle on the prey. A scatter puts its first point exactly
// on the prey and the others around it, which is why the distance loop below starts at 1.
TEST(BossCatalogue, StrikePointsByShape) {
  const glm::vec3 at{0.0f, 1.0f, 0.0f}, prey{10.0f, 2.0f, -3.0f};
  Pcg32 rng(4);
  EXPECT_EQ(Bosses::strike_points(Dict{{"shape", "ring"}}, at, prey, rng),
            std::vector<glm::vec3>{at});
  EXPECT_EQ(Bosses::strike_points(Dict{{"shape", "circle"}}, at, prey, rng),
            std::vector<glm::vec3>{prey});
  EXPECT_EQ(Bosses::strike_points(Dict{{"shape", "scatter"}, {"count", 1}}, at, prey, rng),
            std::vector<glm::vec3>{prey});
  const auto four = Bosses::strike_points(Dict{{"shape", "scatter"}, {"count", 4}, {"spread", 5.0}},
                                          at, prey, rng);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[0], prey);
  for (size_t i = 1; i < 4; ++i) {
    // Distance is measured flat, and the extra points keep the prey's height. With a spread of 5
    // they land between 2 and 5 metres away; the small slack covers float rounding.
    const double d = std::hypot(four[i].x - prey.x, four[i].z - prey.z);
    EXPECT_GE(d, 0.4 * 5.0 - 1e-4);
    EXPECT_LE(d, 1.0 * 5.0 + 1e-4);
    EXPECT_EQ(four[i].y, prey.y);
  }
  // The default count is 3; angle then distance, each point from two draws.
  FixedRandom fixed{0.25, 0.0, 0.5, 0.5};
  const auto three = Bosses::strike_points(Dict{{"shape", "scatter"}}, at, prey, fixed);
  ASSERT_EQ(three.size(), 3u);
  // Draw 0.25 is a quarter turn, which points along +z, and draw 0.0 gives the shortest distance,
  // 0.4 of the default spread of 6, so z moves from -3 to -0.6. The next pair is half a turn at
  // 0.7 of the spread, so x moves from 10 to 5.8.
  EXPECT_NEAR(three[1].x, prey.x, 1e-4);
  EXPECT_NEAR(three[1].z, prey.z + 0.4f * 6.0f, 1e-4);
  EXPECT_NEAR(three[2].x, prey.x - 0.7f * 6.0f, 1e-4);
}

TEST(BossCatalogue, LootRollFillsEveryCurrencyAndHoldsTheGrades) {
  Dict b = boss(1);
  // The grade range is upside down, S as the minimum and B as the maximum; the minimum wins and
  // all six pieces come out as S, which is 4. The one non-zero rarity weight forces rarity 2.
  b.set("contested_loot_table", Dict{{"currencies", Dict{{"crystals", 50}, {"jade", 9}}},
                                     {"pieces", Dict{{"grade_min", "S"},
                                                     {"grade_max", "B"},
                                                     {"count", 6},
                                                     {"rarity_weights", List{0, 0, 1, 0}}}}});
  Pcg32 rng(11);
  const Dict roll = Bosses::roll_loot(b, rng);
  const Dict cur = roll.get_dict("currencies");
  // The roll holds a fixed set of seven currencies: those the table leaves out are written as 0,
  // and the unknown "jade" is dropped. Reading with a default of -1 tells a stored 0 from a
  // missing key.
  ASSERT_EQ(cur.size(), 7u);
  EXPECT_EQ(cur.get_int("crystals"), 50);
  for (const char* key : {"steel", "gold", "stones", "cores", "scrolls", "flow"})
    EXPECT_EQ(cur.get_int(key, -1), 0) << key;
  EXPECT_FALSE(cur.has("jade"));
  const List pieces = roll.get_list("pieces");
  ASSERT_EQ(pieces.size(), 6u);
  for (const Value& p : pieces) {
    EXPECT_EQ(p.dict().get_int("grade"), 4);
    EXPECT_EQ(p.dict().get_int("rarity"), 2);
  }
  // Draws per piece: grade, divine, slot (32-bit), rarity. A divine draw below the chance
  // lifts the grade to DIVINO; slot 0.5 of 2^32 modulo 9 is slot index 2147483648 % 9 = 2.
  b.set("contested_loot_table", Dict{{"pieces", Dict{{"grade_min", "C"},
                                                     {"grade_max", "A"},
                                                     {"count", 1},
                                                     {"divine_chance", 0.5},
                                                     {"rarity_weights", List{1, 1, 1, 1}}}}});
  // Divine draw 0.1 is below the chance of 0.5, so the grade becomes 7 whatever the grade draw
  // gave. For rarity, 0.3 of a total weight of 4 is 1.2, which falls in the second weight, index
  // 1.
  FixedRandom fixed{0.99, 0.1, 0.5, 0.3};
  const Dict one = Bosses::roll_loot(b, fixed).get_list("pieces")[0].dict();
  EXPECT_EQ(one.get_int("grade"), 7);
  EXPECT_EQ(one.get_text("slot"), "armor");
  EXPECT_EQ(one.get_int("rarity"), 1);
  // A range of one grade still spends the grade draw: the same four draws land the same way.
  b.set("contested_loot_table", Dict{{"pieces", Dict{{"grade_min", "B"},
                                                     {"grade_max", "B"},
                                                     {"count", 2},
                                                     {"divine_chance", 0.5},
                                                     {"rarity_weights", List{1, 1, 1, 1}}}}});
  // If the single-grade range skipped its draw, 0.99 would be read as the divine draw and the
  // first piece would stay at B. The second piece draws 0.9 for divine, above 0.5, so it keeps
  // grade 2; slot draw 0.0 gives index 0, the weapon, and 0.9 of weight 4 is 3.6, rarity 3.
  FixedRandom same{0.99, 0.1, 0.5, 0.3, 0.0, 0.9, 0.0, 0.9};
  const List two = Bosses::roll_loot(b, same).get_list("pieces");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].dict().get_int("grade"), 7);
  EXPECT_EQ(two[0].dict().get_text("slot"), "armor");
  EXPECT_EQ(two[0].dict().get_int("rarity"), 1);
  EXPECT_EQ(two[1].dict().get_int("grade"), 2);
  EXPECT_EQ(two[1].dict().get_text("slot"), "weapon");
  EXPECT_EQ(two[1].dict().get_int("rarity"), 3);
}

TEST(BossCatalogue, DamageTakenUsesDefenceAtTheBossLevel) {
  Dict b = boss(1, 30);
  // The boss built here has a base defence of 40 and level 30, and both must reach mitigate().
  EXPECT_DOUBLE_EQ(Bosses::damage_taken(b, 1000.0), PowerCalc::mitigate(1000.0, 40.0, 30));
  EXPECT_LT(Bosses::damage_taken(b, 1000.0), 1000.0);
}

TEST(BossCatalogueValidation, SoundListGivesNoLinesAndAMovedIndexOnlyItsGap) {
  List list = sound_list();
  EXPECT_EQ(lines_of(list), std::vector<std::string>{});
  // Two entries now carry index 8 and none carries 7. The expected result is the gap alone, with
  // no separate line for the repeated index.
  list[6].dict().set("index", 8);
  EXPECT_EQ(lines_of(list), std::vector<std::string>{"falta el jefe 7"});
}

TEST(BossCatalogueValidation, MissingKeyStopsThatEntryOnly) {
  List list = sound_list();
  list[11].dict().erase("max_hp");
  list[11].dict().set("encounter_type", "nada");  // not reported: the entry is incomplete
  EXPECT_EQ(lines_of(list), std::vector<std::string>{"jefe 12: falta max_hp"});
}

TEST(BossCatalogueValidation, BrokenCatalogueReportsEveryProblem) {
  List list = sound_list();
  // 38 sound entries plus a text and an object without index make 40 again, so the line about the
  // count stays out until pop_back() below.
  list.resize(38);
  list.push_back(Value("texto"));
  Dict no_index = boss(39);
  no_index.erase("index");
  no_index.erase("icon_key");
  list.push_back(no_index);
  // Takes a position, not a boss index: at(1) is boss 2. It returns a reference, so set() and
  // erase() change the list in place.
  auto at = [&](int i) -> Dict& { return list[static_cast<size_t>(i)].dict(); };
  at(1).set("id", "jefe_1");
  at(2).set("encounter_type", "dragon");
  at(3).set("zone_id", "luna");
  at(4).set("portrait_sheet", "../../etc/passwd");
  at(5).set("recommended_level", 0);
  at(6).set("recommended_level", 40);  // special, but flagged as not
  at(7).set("base_def", -1.0);
  at(8).set("aoe_patterns", List{});
  // Two of the three patterns are bad, an unknown shape and a zero radius, and each gives its own
  // line; the sound third one adds none.
  at(9).set("aoe_patterns", List{Dict{{"shape", "cube"}, {"radius", 3.0}, {"delay", 1.0}},
                                 Dict{{"shape", "ring"}, {"radius", 0.0}, {"delay", 1.0}},
                                 Dict{{"shape", "ring"}, {"radius", 2.0}, {"delay", 1.0}}});
  // This is a copy of the loot table, so it has to be stored back into the entry once it is
  // spoiled.
  Dict loot = at(10).get_dict("contested_loot_table");
  loot.set("pieces", Dict{{"grade_min", "S"}, {"grade_max", "D"}});
  loot.set("chests", List{Dict{{"color", "purple"}, {"grade", "S"}}});
  loot.set("delivery", "paloma");
  at(10).set("contested_loot_table", loot);
  at(11).erase("color");
  at(12).set("color", "rojo");
  at(13).set("max_hp", 0.0);
  const std::vector<std::string> got = lines_of(list);
  // The order is part of the check: lines follow the entries in list order, and the gaps in the
  // index come last. An entry without an index is named "?", and since neither of the last two
  // entries supplies one, 39 and 40 are both reported as gaps.
  const std::vector<std::string> want = {
      "jefe 2: id repetido",
      "jefe 3: tipo dragon",
      "jefe 4: zona luna",
      "jefe 5: lámina ../../etc/passwd",
      "jefe 6: nivel fuera de 1 a 200",
      "jefe 7: el Nivel Especial no coincide con su nivel",
      "jefe 8: vida, ataque, defensa o intervalo inválidos",
      "jefe 9: sin golpes en área",
      "jefe 10: golpe en área inválido",
      "jefe 10: golpe en área inválido",
      "jefe 11: tabla de botín inválida",
      "jefe 11: cofre inválido",
      "jefe 11: entrega inválida",
      "jefe 12: falta color",
      "jefe 13: color rojo",
      "jefe 14: vida, ataque, defensa o intervalo inválidos",
      "una entrada no es un objeto",
      "jefe ?: falta index",
      "jefe ?: falta icon_key",
      "falta el jefe 39",
      "falta el jefe 40",
  };
  EXPECT_EQ(got, want);
  list.pop_back();
  // With one entry fewer the count is wrong, and that line comes before those about single
  // entries.
  EXPECT_EQ(lines_of(list).front(), "hay 39 jefes y deben ser 40");
}

TEST(BossCatalogueValidation, ColourForms) {
  EXPECT_TRUE(Bosses::is_hex_color("ff8844"));
  EXPECT_TRUE(Bosses::is_hex_color("#A0b1C2"));
  EXPECT_FALSE(Bosses::is_hex_color("#fff"));
  EXPECT_FALSE(Bosses::is_hex_color("gg0000"));
  EXPECT_FALSE(Bosses::is_hex_color(""));
  List list = sound_list();
  // The colour must be text. The number 0xff0000 is rejected and shown in decimal, 16711680.
  list[0].dict().set("color", 0xff0000);
  EXPECT_EQ(lines_of(list), std::vector<std::string>{"jefe 1: color 16711680"});
}

// A throw-away game folder, for reading files and finding portrait sheets.
class BossFiles : public ::testing::Test {
 protected:
  // The process id and the test name keep folders apart when tests run in parallel. The reload
  // comes after the root has moved, so tables loaded from the earlier root are not served to the
  // test.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("zerav_bosses_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "data");
    files::set_resource_root(root_);
    log::set_quiet(true);
    data_tables::reload_all();
  }
  // The root goes back before the reload, so later tests read the normal data again and nothing
  // points at the folder once it is deleted.
  void TearDown() override {
    files::set_resource_root({});
    log::set_quiet(false);
    data_tables::reload_all();
    fs::remove_all(root_);
  }
  // A failed ASSERT in a helper leaves the helper, not the test that called it; the test is marked
  // as failed but runs on.
  void write(const std::string& text) {
    ASSERT_TRUE(files::write_atomic(root_ / "data/bosses.json", text));
  }
  fs::path root_;
};

TEST_F(BossFiles, BadFilesGiveAnEmptyCatalogueThatIsLookedForAgain) {
  EXPECT_TRUE(Bosses::all()->empty());
  EXPECT_TRUE(Bosses::pick(30, 0).empty());
  EXPECT_TRUE(Bosses::spawnable().empty());
  for (const char* text :
       {"no es json", "[1, 2]", "{\"bosses\": {}}", "{\"bosses\": [1, \"x\"]}"}) {
    // There is no reload between writes. Each new text has to be picked up because an empty
    // catalogue is not kept as a final answer.
    write(text);
    EXPECT_TRUE(Bosses::all()->empty()) << text;
    EXPECT_TRUE(Bosses::read((root_ / "data/bosses.json").string()).empty()) << text;
  }
  // The bare 7 is skipped and the two objects stay. by_index() goes by the index field, so 5 finds
  // the boss in second place.
  write(json::dump(Dict{{"bosses", List{Value(7), boss(3), boss(5)}}}));
  ASSERT_EQ(Bosses::all()->size(), 2u);
  EXPECT_EQ(Bosses::by_index(5).get_text("id"), "jefe_5");
  EXPECT_TRUE(Bosses::read((root_ / "missing.json").string()).empty());
}

TEST_F(BossFiles, PortraitIsTheCellOfAnExistingSheet) {
  Dict b = boss(6);
  b.set("portrait_sheet", "bosses_05_08");
  b.set("portrait_rect", List{256, 0, 256, 256});
  EXPECT_FALSE(Bosses::portrait(b).has_value());  // no sheet yet: no portrait, no error
  fs::create_directories(root_ / "assets/bosses");
  // Three bytes of text are enough, because portrait() needs the sheet to exist and does not
  // decode it.
  ASSERT_TRUE(files::write_atomic(root_ / "assets/bosses/bosses_05_08.jpg", "jpg"));
  const auto p = Bosses::portrait(b);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->sheet, "assets/bosses/bosses_05_08.jpg");
  EXPECT_EQ(p->x, 256);
  EXPECT_EQ(p->width, 256);
  // A rectangle needs four numbers; with three there is no portrait, even though the sheet exists.
  b.set("portrait_rect", List{0, 0, 256});
  EXPECT_FALSE(Bosses::portrait(b).has_value());
  b.set("portrait_rect", List{0, 0, 256, 256});
  b.set("portrait_sheet", "../bosses_05_08");
  EXPECT_FALSE(Bosses::portrait(b).has_value());
}

}  // namespace
}  // namespace zerav
