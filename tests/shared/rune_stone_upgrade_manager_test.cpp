/*
 * Exercises rune stones from key text to fusion, inventory, chest drops, expected cost, validation
 * and simulation. The module reads its tables from files under the resource root and keeps them
 * until a reload, so the fixture writes small tables into a temporary folder and reloads after
 * each change. Rolls are passed in as numbers, which lets a test pick an outcome directly. The
 * last test leaves the fixture aside and checks the tables that ship with the game.
 */
#include "shared/rune_stone_upgrade_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

namespace zerav {
namespace {

namespace R = RuneStoneUpgradeManager;
namespace fs = std::filesystem;

// Builds a rune with all 13 stat levels, +0 to +12, where attack is 10 plus the level. Power is
// given for grades D and C alone, so the higher grades serve as the case without power.
Dict rune_def(const std::string& id) {
  Dict levels;
  for (int lv = 0; lv <= 12; ++lv) levels.set("+" + std::to_string(lv), Dict{{"atk", 10 + lv}});
  return Dict{{"rune_id", id},
              {"nombre", "Runa " + id},
              {"stats_por_nivel", levels},
              {"aporte_pc_por_grado", Dict{{"D", 100}, {"C", 150}}}};
}

// One row of odds in percent, in the order in which pick adds them up; a sound row sums to 100.
Dict row(double up, double stay, double down, double brk) {
  return Dict{{"UPGRADE_PLUS_2", up}, {"STAY_SAME", stay}, {"DOWNGRADE", down}, {"BREAK", brk}};
}

// A small fusion table and rune table in a throw-away game folder.
class RuneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("zerav_runes_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "data");
    files::set_resource_root(root_);
    log::set_quiet(true);
    // Level 0 has all four outcomes, level 2 can never go up, and level 4 has no row at all; the
    // refusal and cost tests rely on these gaps.
    fusion_ = Dict{
        {"stones_file", "data/stones.json"},
        {"pc_per_level_pct", 10},
        {"rates_by_level", Dict{{"0", row(50, 30, 15, 5)}, {"2", row(0, 50, 50, 0)}}},
        {"outputs", Dict{{"UPGRADE_PLUS_2", Dict{{"stones", 1}, {"delta", 2}}},
                         {"STAY_SAME", Dict{{"stones", 1}, {"delta", 0}}},
                         {"DOWNGRADE", Dict{{"stones", 1}, {"delta", -2}}},
                         {"BREAK", Dict{{"stones", 0}, {"delta", 0}}}}},
        {"protector",
         Dict{{"currency", "wards"}, {"cost", 1}, {"on_break", Dict{{"stones", 1}, {"delta", 0}}}}},
        {"drops_by_color", Dict{{"gold", Dict{{"chance", 1.0}, {"count", 2}}}}}};
    write(fusion_);
    json::write_file(root_ / "data/stones.json",
                     Dict{{"rune_stones", List{rune_def("R"), rune_def("A"), rune_def("B")}}});
    // write() has reloaded already, but before stones.json existed; this reload lets the tests
    // start from both files.
    R::reload();
  }
  // The root, the log and the loaded tables are shared by the whole process, so they are put back
  // here; without the reload, tables from this folder could reach later tests.
  void TearDown() override {
    files::set_resource_root({});
    log::set_quiet(false);
    R::reload();
    fs::remove_all(root_);
  }
  // Saves and reloads in one step. Tests that must see the module notice a file by itself call
  // json::write_file instead.
  void write(const Dict& fusion) {
    json::write_file(root_ / "data/rune_fusion.json", fusion);
    R::reload();
  }
  fs::path root_;
  // Each test's own copy of the fusion table: change it, then pass it to write() for the change to
  // count.
  Dict fusion_;
};

TEST_F(RuneFixture, StoneKeys) {
  // A key is rune:grade:level. Refused are a wrong number of parts, text or nothing in place of a
  // number, an unknown rune, a grade outside 0..7, a level outside 0..12 and a number too large to
  // hold.
  for (const char* bad : {"R:1", "R:1:2:3", "R:x:2", "Q:1:2", "R:8:2", "R:-1:2", "R:1:-1", "R:1:13",
                          "", "R::2", "R:1:99999999999999999999"}) {
    EXPECT_TRUE(R::stone_of(bad).empty()) << bad;
  }
  // "+1" and "01" are read as 1 and written back in one form, so the same stone cannot sit in an
  // inventory under two keys.
  EXPECT_EQ(R::key_of(R::stone_of("R:+1:2")), "R:1:2");
  EXPECT_EQ(R::key_of(R::stone_of("R:01:12")), "R:1:12");
  EXPECT_EQ(R::title(R::make_stone("R", 1, 4)), "Runa R [C] +4");
  EXPECT_EQ(R::stat_at(R::make_stone("R", 1, 4)), (Dict{{"atk", 14}}));
  EXPECT_EQ(R::pc_of(R::make_stone("R", 1, 4)), 210);  // 150 x (1 + 10% x 4)
  EXPECT_EQ(R::pc_of(R::make_stone("R", 5, 0)), 0);    // no power for that grade
}

TEST_F(RuneFixture, CanFuseRefusalsInOrder) {
  const auto s = [](const char* id, int g, int l) { return R::make_stone(id, g, l); };
  // The first failed check decides the message. The pair R 0 +0 and R 1 +2 differs in both grade
  // and level and reports the grade; +12 reports the maximum before the odds are looked up.
  EXPECT_EQ(R::can_fuse(Dict{}, s("R", 0, 0)), "Hacen falta 2 piedras.");
  EXPECT_EQ(R::can_fuse(s("Q", 0, 0), s("Q", 0, 0)), "La runa no existe.");
  EXPECT_EQ(R::can_fuse(s("A", 0, 0), s("B", 0, 0)),
            "Las piedras tienen que ser de la misma runa.");
  EXPECT_EQ(R::can_fuse(s("R", 0, 0), s("R", 1, 2)), "Las piedras tienen que ser del mismo grado.");
  EXPECT_EQ(R::can_fuse(s("R", 0, 0), s("R", 0, 2)),
            "Las piedras tienen que tener el mismo nivel.");
  EXPECT_EQ(R::can_fuse(s("R", 0, 12), s("R", 0, 12)), "La piedra ya está en su nivel máximo.");
  EXPECT_EQ(R::can_fuse(s("R", 0, 3), s("R", 0, 3)),
            "Solo se funden piedras +0, +2, +4, +6, +8 y +10.");
  // +4 is a level that may fuse, but the fixture has no row for it, so the refusal comes from the
  // missing odds.
  EXPECT_EQ(R::can_fuse(s("R", 0, 4), s("R", 0, 4)),
            "Ese nivel no tiene probabilidades definidas.");
  EXPECT_EQ(R::can_fuse(s("R", 0, 0), s("R", 0, 0)), "");
}

TEST_F(RuneFixture, PickWalksTheOddsInOrder) {
  // The odds add up to 50, 80, 95 and 100, and a roll belongs to the first sum above it: 49.99
  // goes up, 50 already stays. A roll of 100 is above no sum's reach and falls to the last
  // outcome.
  const std::pair<double, const char*> cases[] = {{0, "UPGRADE_PLUS_2"}, {49.99, "UPGRADE_PLUS_2"},
                                                  {50, "STAY_SAME"},     {80, "DOWNGRADE"},
                                                  {95, "BREAK"},         {100, "BREAK"}};
  for (auto [roll, want] : cases) EXPECT_EQ(R::pick(0, roll), want) << roll;
}

TEST_F(RuneFixture, FuseOutcomesAndTheProtector) {
  const Dict stone = R::make_stone("R", 2, 0);
  // A roll of 10 is under 50, so two +0 stones become one stone at 0 + 2 = +2 of the same grade.
  const Dict up = R::fuse(stone, stone, Dict{}, 10);
  EXPECT_EQ(up.get_text("outcome"), "UPGRADE_PLUS_2");
  EXPECT_EQ(up.get_list("stones"), (List{R::make_stone("R", 2, 2)}));

  // A drop below +0 stays at +0.
  const Dict down = R::fuse(stone, stone, Dict{}, 85);
  EXPECT_EQ(down.get_text("outcome"), "DOWNGRADE");
  EXPECT_EQ(down.get_list("stones"), (List{R::make_stone("R", 2, 0)}));

  const Dict wallet{{"wards", 1}, {"gold", 5}};
  // A roll of 97 breaks. The protector costs one ward and swaps the empty break output for
  // on_break, so one stone survives; the outcome still says BREAK.
  const Dict saved = R::fuse(stone, stone, wallet, 97, true);
  EXPECT_EQ(saved.get_text("outcome"), "BREAK");
  EXPECT_TRUE(saved.get_bool("protected"));
  EXPECT_EQ(saved.get_dict("wallet").get_int("wards"), 0);
  EXPECT_EQ(saved.get_list("stones").size(), 1u);
  EXPECT_EQ(wallet.get_int("wards"), 1);  // the caller's wallet is untouched

  // Asking for protection without a ward to pay for it does not stop the fusion: it goes ahead and
  // both stones are lost.
  const Dict broke = R::fuse(stone, stone, Dict{{"wards", 0}}, 97, true);
  EXPECT_FALSE(broke.get_bool("protected"));
  EXPECT_TRUE(broke.get_list("stones").empty());

  // A ward in the wallet is not spent unless protection was asked for.
  const Dict unprotected = R::fuse(stone, stone, wallet, 97, false);
  EXPECT_EQ(unprotected.get_dict("wallet").get_int("wards"), 1);
  EXPECT_TRUE(unprotected.get_list("stones").empty());

  // A refused fusion reports the outcome "NADA" with the reason and hands back the wallet as it
  // was.
  const Dict refused = R::fuse(stone, R::make_stone("R", 2, 2), wallet, 10);
  EXPECT_EQ(refused.get_text("outcome"), "NADA");
  EXPECT_EQ(refused.get_text("error"), "Las piedras tienen que tener el mismo nivel.");
  EXPECT_EQ(refused.get_dict("wallet"), wallet);
}

TEST_F(RuneFixture, FuseFromInventory) {
  const Dict stone = R::make_stone("R", 0, 0);
  const Dict one = R::inv_add(Dict{}, stone, 1);
  // The arguments are inventory, key, wards, roll and protection. A failure returns the same
  // inventory and wards, so a caller can store the result either way.
  const Dict short_of = R::fuse_from_inventory(one, "R:0:0", 3, 10, false);
  EXPECT_FALSE(short_of.get_bool("ok"));
  EXPECT_EQ(short_of.get_text("error"), "Hace falta 2 piedras iguales y tenés 1.");
  EXPECT_EQ(short_of.get_dict("inventory"), one);
  EXPECT_EQ(short_of.get_int("wards"), 3);
  EXPECT_EQ(R::fuse_from_inventory(one, "nada", 0, 10, false).get_text("error"),
            "Esa piedra no existe.");

  const Dict three = R::inv_add(Dict{}, stone, 3);
  // Two of the three stones are used and one +2 comes back, leaving 1 at +0 and 1 at +2.
  const Dict done = R::fuse_from_inventory(three, "R:0:0", 2, 10, false);
  ASSERT_TRUE(done.get_bool("ok"));
  EXPECT_EQ(done.get_dict("inventory"), (Dict{{"R:0:0", 1}, {"R:0:2", 1}}));
  EXPECT_EQ(done.get_int("wards"), 2);

  // The break takes two and the protector returns one, 3 - 2 + 1 = 2, for one of the two wards.
  const Dict saved = R::fuse_from_inventory(three, "R:0:0", 2, 99, true);
  EXPECT_TRUE(saved.get_bool("protected"));
  EXPECT_EQ(saved.get_int("wards"), 1);
  EXPECT_EQ(saved.get_dict("inventory"), (Dict{{"R:0:0", 2}}));
}

TEST_F(RuneFixture, Inventory) {
  const Dict stone = R::make_stone("R", 1, 2);
  // A stack stops at 9999: 9998 + 5 is cut to that.
  Dict inv = R::inv_add(Dict{}, stone, 9998);
  inv = R::inv_add(inv, stone, 5);
  EXPECT_EQ(R::inv_count(inv, stone), 9999);
  // A stack that reaches 0 loses its key, so an emptied inventory equals a new one.
  EXPECT_TRUE(R::inv_add(inv, stone, -9999).empty());
  // Adding the largest 64-bit number must still give the cap; a plain sum would overflow, which is
  // undefined for signed integers.
  EXPECT_EQ(R::inv_count(R::inv_add(inv, stone, INT64_MAX), stone), 9999);

  EXPECT_EQ(R::inv_sanitize(Value(List{1, 2})), Dict{});
  // Entries that name the same stone are merged after rounding down: 3 from "R:01:2" plus 4 from
  // 4.9 makes 7. Unknown keys, negative counts and text are dropped.
  EXPECT_EQ(R::inv_sanitize(
                Dict{{"R:01:2", 3}, {"R:1:2", 4.9}, {"junk", 5}, {"R:1:3", -2}, {"A:0:0", "x"}}),
            (Dict{{"R:1:2", 7}}));
  EXPECT_EQ(R::inv_total(Dict{{"R:1:2", 7}, {"A:0:0", 3}}), 10);

  // The list goes from high to low grade, then by rune id among equals. Grade outranks level, so
  // +0 of grade 3 precedes +10 of grade 2, and a count of 0 is left out.
  const Dict mixed{{"B:3:0", 1}, {"A:2:10", 1}, {"B:2:10", 2}, {"A:3:0", 1}, {"A:0:0", 0}};
  std::vector<std::string> keys;
  for (const Value& e : R::inv_list(mixed)) keys.push_back(e.dict().get_text("key"));
  EXPECT_EQ(keys, (std::vector<std::string>{"A:3:0", "B:3:0", "A:2:10", "B:2:10"}));
}

// Counts the draws it serves, so tests can see which chests drew nothing.
class CountingRandom final : public RandomSource {
 public:
  // Fixed answers make the picks repeatable, and both kinds of draw are counted.
  uint32_t next_u32() override {
    ++draws;
    return 1;
  }
  double unit() override {
    ++draws;
    return 0.5;
  }
  int draws = 0;
};

TEST_F(RuneFixture, ChestDrops) {
  CountingRandom rng;
  // A colour without an entry in drops_by_color must use no randomness, as an extra draw would
  // shift what any later roll from the same source gets.
  const List none = R::roll_drops(List{Dict{{"color", "green"}, {"grade", 3}}}, rng);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(rng.draws, 0);
  const List gold = R::roll_drops(List{Dict{{"color", "gold"}, {"grade", 3}}}, rng);
  EXPECT_EQ(rng.draws, 3);  // one chance draw and one rune draw per stone
  EXPECT_EQ(gold, (List{R::make_stone("A", 3, 0), R::make_stone("A", 3, 0)}));
}

TEST_F(RuneFixture, ExpectedStones) {
  EXPECT_EQ(R::expected_stones_to_reach(0), 1.0);
  // Each try uses two stones and goes up half the time, so reaching +2 costs 2 / 0.5 = 4. Level 2
  // has no chance to go up, which makes the cost of +4 infinite.
  fusion_.set("rates_by_level", Dict{{"0", row(50, 0, 50, 0)}, {"2", row(0, 50, 50, 0)}});
  write(fusion_);
  EXPECT_DOUBLE_EQ(R::expected_stones_to_reach(2), 4.0);
  EXPECT_TRUE(std::isinf(R::expected_stones_to_reach(4)));
  fusion_.set("rates_by_level", Dict{{"0", row(50, 30, 20, 0)}});
  write(fusion_);
  // A stay returns one stone in 30 % of the tries, which lowers the cost: (2 - 0.3) / 0.5 = 3.4.
  EXPECT_DOUBLE_EQ(R::expected_stones_to_reach(2), 3.4);
}

TEST_F(RuneFixture, MissingFileRefusesEverythingAndIsReadAgain) {
  fs::remove(root_ / "data/rune_fusion.json");
  R::reload();
  EXPECT_TRUE(R::stone_of("R:0:0").empty());  // the rune table is named by the missing file
  EXPECT_TRUE(R::inv_sanitize(Dict{{"R:0:0", 2}}).empty());
  // No reload follows, on purpose: the next lookup must find the file by itself, so a failed read
  // may not be remembered.
  json::write_file(root_ / "data/rune_fusion.json", fusion_);
  EXPECT_FALSE(R::stone_of("R:0:0").empty());
}

TEST_F(RuneFixture, MissingFileRefusesStonesOfTheDefaultRuneTableToo) {
  // The shipped fusion file names the default rune table; with the fusion file gone that table
  // is not used either.
  json::write_file(root_ / "data/celestial_rune_stones.json",
                   Dict{{"rune_stones", List{rune_def("R")}}});
  fs::remove(root_ / "data/rune_fusion.json");
  R::reload();
  EXPECT_TRUE(R::stones_data().empty());
  EXPECT_TRUE(R::stone_of("R:0:0").empty());
  EXPECT_TRUE(R::inv_sanitize(Dict{{"R:0:0", 2}}).empty());
  // With no table named, the module turns to the default one written above; stones.json is no
  // longer used.
  fusion_.erase("stones_file");
  json::write_file(root_ / "data/rune_fusion.json", fusion_);
  EXPECT_FALSE(R::stone_of("R:0:0").empty());  // read again, default rune table
}

TEST_F(RuneFixture, RuneTableOutsideTheDataFolderIsRefused) {
  // The file holds a valid rune table, so where a path does reach it the refusal comes from the
  // location, not from bad content. The last path starts with data/ yet leaves the folder, so
  // checking the start of the text is not enough.
  json::write_file(root_ / "outside.json", Dict{{"rune_stones", List{rune_def("R")}}});
  for (const char* path :
       {"outside.json", "../outside.json", "/etc/passwd", "data/../outside.json"}) {
    fusion_.set("stones_file", path);
    write(fusion_);
    EXPECT_TRUE(R::stones_data().empty()) << path;
  }
}

TEST_F(RuneFixture, ValidateReportsEveryProblem) {
  Dict bad_rune = rune_def("R");
  bad_rune.set("stats_por_nivel", Dict{{"+0", Dict{}}});
  const Dict stones{{"rune_stones", List{bad_rune, rune_def("R"), rune_def(std::string(30, 'x'))}}};
  // Row 0 has three faults at once: it sums to 0 + 50 + 10 + 30 = 90, it cannot go up and it can
  // drop below +0. Row 4 is sound; rows 2, 6, 8 and 10 are absent.
  const Dict fusion{{"rates_by_level", Dict{{"0", row(0, 50, 10, 30)}, {"4", row(50, 50, 0, 0)}}},
                    {"outputs", Dict{{"BREAK", Dict{}}}}};
  // The order is part of the check: the rune count first, then each rune in turn. The second R has
  // its 13 levels, so it adds the repeated id and the six missing grades.
  const std::vector<std::string> want = {
      "tienen que ser 20 piedras, hay 3",
      "R: tienen que ser 13 niveles de stats",
      "R: falta el PC del grado B",
      "R: falta el PC del grado A",
      "R: falta el PC del grado S",
      "R: falta el PC del grado SS",
      "R: falta el PC del grado SSS",
      "R: falta el PC del grado DIVINO",
      "runa repetida: R",
      "R: falta el PC del grado B",
      "R: falta el PC del grado A",
      "R: falta el PC del grado S",
      "R: falta el PC del grado SS",
      "R: falta el PC del grado SSS",
      "R: falta el PC del grado DIVINO",
  };
  const auto lines = R::validate(fusion, stones);
  ASSERT_GE(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
  // The 6 lines skipped are the missing grades of the third rune, the one with the 30-letter id.
  const std::vector<std::string> rest(lines.begin() + static_cast<long>(want.size()) + 6,
                                      lines.end());
  EXPECT_EQ(rest, (std::vector<std::string>{
                      std::string(30, 'x') + ": el id de la runa es demasiado largo",
                      "la fila +0 suma 90.00, no 100",
                      "+0: subir tiene que tener chance real (mayor a 0)",
                      "+0 no puede bajar",
                      "falta la fila +2",
                      "falta la fila +6",
                      "falta la fila +8",
                      "falta la fila +10",
                      "falta la salida de UPGRADE_PLUS_2",
                      "falta la salida de STAY_SAME",
                      "falta la salida de DOWNGRADE",
                      "falta protector.on_break",
                  }));
}

TEST_F(RuneFixture, SimulationReport) {
  fusion_.set("stones_file", "data/stones.json");
  Dict stones_with_01 = Dict{{"rune_stones", List{rune_def("RUNE_01")}}};
  // The rune table is replaced before write(), because the reload inside write() is what brings it
  // in.
  json::write_file(root_ / "data/stones.json", stones_with_01);
  write(fusion_);
  const Dict a = R::simulate(0, 2000, 7, true);
  // The same arguments must give the same report, which also keeps the ranges below from failing
  // at random.
  EXPECT_EQ(a, R::simulate(0, 2000, 7, true));
  const Dict counts = a.get_dict("counts");
  int64_t total = 0;
  for (const auto& e : counts) total += e.value.as_int();
  EXPECT_EQ(total, 2000);
  EXPECT_EQ(counts.get_int("BREAK"), 0);  // every break was saved
  // About 5 % of 2000 tries break, some 100, so 50 leaves wide room for chance.
  EXPECT_GT(a.get_int("protected_used"), 50);
  EXPECT_NEAR(a.get_dict("percent").get_float("UPGRADE_PLUS_2"), 50.0, 4.0);
  const std::string text = R::format_report(a);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Fusión +0 a +2: 2000 intentos con protector");
  EXPECT_NE(text.find("\n  Subir +2  UPGRADE_PLUS_2   "), std::string::npos) << text;
  EXPECT_NE(text.find("(esperado 50.00%)"), std::string::npos);
  EXPECT_NE(text.find("Pergaminos de Preservación gastados: "), std::string::npos);
}

TEST(RuneTables, ShippedFilesAreSound) {
  // Drops tables that an earlier test may have left loaded before the shipped ones are read.
  R::reload();
  const auto problems = R::validate(R::data(), R::stones_data());
  // front() is safe to write here because the message is built only when the check fails, and then
  // the list has an entry.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(R::stones_data().get_list("rune_stones").size(), 20u);
  // Grade 7 and level 12 are the highest a key may hold.
  EXPECT_FALSE(R::stone_of("RUNE_20:7:12").empty());
  // A finite cost to +12 shows that each step on the way can go up; a single step without that
  // chance would make it infinite.
  EXPECT_TRUE(std::isfinite(R::expected_stones_to_reach(12)));
}

}  // namespace
}  // namespace zerav
