/*
 * Checks the gear arithmetic against a small table in a temporary resource root. The tests share
 * that root, the captured log lines and the loaded table, which stays for the life of the process.
 * So the first test, which needs loads to fail, has to run before the others, and running the
 * suite shuffled would upset it. The remaining tests that need the table ask for it themselves and
 * can run alone.
 */
#include "shared/gear_stat_calculator.hpp"

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zerav {
namespace {

namespace fs = std::filesystem;

// A small table with round numbers, so that each rule shows in the results.
constexpr const char* FIXTURE = R"({
  "grades": {"D": {"refine": 0.1, "stat_mult": 1}, "C": {"refine": 0.1, "stat_mult": 2},
             "B": {"refine": 0.1, "stat_mult": 3}, "A": {"refine": 0.1, "stat_mult": 4},
             "S": {"refine": 0.1, "stat_mult": 5}, "SS": {"refine": 0.1, "stat_mult": 6},
             "SSS": {"refine": 0.1, "stat_mult": 7}, "DIVINO": {"refine": 0.1, "stat_mult": 8}},
  "weapon_by_class": {"lyra": {"atk": 2.0}},
  "points_per_percent": {"crit_dmg": 2.0},
  "pieces": {"weapon": {"atk": 10.4, "crit_dmg": 20}, "helmet": {"hp": 10.5, "def": 3},
             "armor": {"def": 1}, "bracers": {"def": 1}, "gloves": {"def": 1},
             "boots": {"def": 1}, "ring": {"atk": 1.25, "crit_rate": 4},
             "amulet": {"chi": 1}, "talisman": {"chi": 1}},
  "tier_bonus_stats": {"weapon": {"B": {"atk": 9}}, "armor": {},
                       "jewel": {"B": {"chi": 30, "crit_rate": 3}}},
  "set_bonus": {"3": [0, 5, 10, 10, 10, 10, 10, 10], "5": [0, 5, 20, 20, 20, 20, 20, 20],
                "9": [0, 5, 30, 30, 30, 30, 30, 30]},
  "set5_crit_rate": 2.5,
  "set9_pc_bonus": [0, 100, 200, 300, 400, 500, 600, 700]
})";

std::vector<std::string> g_lines;
// Copies the line, because a string_view does not own its text.
void capture(log::Level, std::string_view line) {
  g_lines.emplace_back(line);
}

// The first call creates the directory and points the resource root at it; later calls just return
// the path. It has to run before the calculator looks for its table. The process id keeps parallel
// runs apart.
fs::path root() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zerav_gear_stats_" + std::to_string(getpid()));
    fs::create_directories(d / "shared");
    files::set_resource_root(d);
    return d;
  }();
  return dir;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// read sees the whole text.
void write_table(const std::string& text) {
  std::ofstream(root() / GearStatCalculator::PATH, std::ios::trunc) << text;
}

// Writes the table only if none is loaded yet, as when a test runs alone through a filter. The
// calculator then picks it up on its next use.
void use_fixture() {
  root();
  if (!GearStatCalculator::ready()) write_table(FIXTURE);
}

// Every stat starts at zero, so a result equal to this record means that nothing was added.
Dict stat_record() {
  return Dict{{"atk", 0.0},       {"hp", 0.0},       {"chi", 0.0},     {"def", 0.0},
              {"crit_rate", 0.0}, {"crit_dmg", 0.0}, {"pc_bonus", 0.0}};
}

// Runs first: the table is kept once it loads, so the failures are shown before that.
TEST(GearStatCalculator, MissingOrMalformedTableIsReportedOnceAndLeavesStatsEmpty) {
  root();
  log::set_sink(capture);
  g_lines.clear();
  // Removing a file that is not there is no error, so this also works on a fresh directory.
  fs::remove(root() / GearStatCalculator::PATH);

  EXPECT_FALSE(GearStatCalculator::ready());
  // Without a table each call returns its neutral value: the record unchanged, 0 percent or a
  // factor of 1.
  EXPECT_EQ(GearStatCalculator::piece(stat_record(), "weapon", 2, 3, 1.0, "kaelen"), stat_record());
  EXPECT_EQ(GearStatCalculator::set_percent(2, 9), 0.0);
  EXPECT_EQ(GearStatCalculator::apply_set(stat_record(), 2, 9), stat_record());
  EXPECT_EQ(GearStatCalculator::refine_factor(2, 5), 1.0);
  // Five calls have met the missing file, yet only the first one logged it.
  EXPECT_EQ(g_lines.size(), 1u);

  // A different failure is news and gets a line of its own; the second call on the same broken
  // text adds none.
  write_table("{\"grades\": ");
  EXPECT_FALSE(GearStatCalculator::ready());
  EXPECT_FALSE(GearStatCalculator::ready());
  EXPECT_EQ(g_lines.size(), 2u);

  // Sound JSON, unsound table: one line naming the problems.
  write_table(R"({"grades": {}, "pieces": {"weapon": {"atk": "x"}}})");
  EXPECT_FALSE(GearStatCalculator::ready());
  // An assertion that stops the test, since the next line indexes the third entry.
  ASSERT_EQ(g_lines.size(), 3u);
  EXPECT_NE(g_lines[2].find("grades.D"), std::string::npos);

  write_table(FIXTURE);  // looked for again on the next use
  EXPECT_TRUE(GearStatCalculator::ready());
  EXPECT_EQ(g_lines.size(), 3u);
  // Detaches the sink so that later tests no longer append to g_lines.
  log::set_sink(nullptr);
}

TEST(GearStatCalculator, CheckListsEveryProblem) {
  auto fixture = json::parse(FIXTURE);
  ASSERT_TRUE(fixture);
  EXPECT_TRUE(GearStatCalculator::check(*fixture).empty());

  // The nested dicts are copied out, edited and set back, because an edit to a copy does not reach
  // the table.
  Dict bad = fixture->dict();
  Dict pieces = bad.get_dict("pieces");
  pieces.erase("boots");
  pieces.set("cape", Dict{{"hp", 1}});
  pieces.set("ring", Dict{{"luck", 1}});
  bad.set("pieces", pieces);
  // This figure is a divisor for crit_dmg, so 0 has to be refused.
  bad.set("points_per_percent", Dict{{"crit_dmg", 0}});
  bad.set("set9_pc_bonus", List{1, 2, 3});
  Dict sets = bad.get_dict("set_bonus");
  sets.erase("5");
  bad.set("set_bonus", sets);
  Dict tiers = bad.get_dict("tier_bonus_stats");
  tiers.erase("jewel");
  bad.set("tier_bonus_stats", tiers);
  const auto problems = GearStatCalculator::check(Value(bad));
  // One each for the missing boots, the unknown cape, the unknown stat luck, the zero divisor, the
  // short list, the missing set of 5 and the missing jewel family.
  EXPECT_EQ(problems.size(), 7u);
  // A root that is not an object gives a single problem instead of one for every absent key.
  EXPECT_EQ(GearStatCalculator::check(Value(List{})).size(), 1u);
}

TEST(GearStatCalculator, FamiliesAndRefine) {
  use_fixture();
  EXPECT_EQ(GearStatCalculator::family("weapon"), "weapon");
  EXPECT_EQ(GearStatCalculator::family("amulet"), "jewel");
  EXPECT_EQ(GearStatCalculator::family("boots"), "armor");
  for (int g = 0; g < 8; ++g) EXPECT_EQ(GearStatCalculator::refine_factor(g, 0), 1.0);
  // 1 + 3 x 0.1; the step of 0.1 has no exact binary form, hence the tolerant comparison.
  EXPECT_DOUBLE_EQ(GearStatCalculator::refine_factor(2, 3), 1.3);
}

TEST(GearStatCalculator, PieceStats) {
  use_fixture();
  // Grade D: flat stats rounded, percent stats by points per percent.
  Dict d = GearStatCalculator::piece(stat_record(), "weapon", 0, 0, 1.0, "kaelen");
  EXPECT_EQ(d.get_float("atk"), 10.0);
  EXPECT_DOUBLE_EQ(d.get_float("crit_dmg"), 10.0);
  // Grade B +2 at quality 1.5: refine 1.2 x 1.5; the whole weapon family bonus.
  d = GearStatCalculator::piece(stat_record(), "weapon", 2, 2, 1.5, "kaelen");
  EXPECT_EQ(d.get_float("atk"), 56.0 + 9.0);  // round(10.4 x 3 x 1.8) + 9
  // Grade B multiplies a percent stat by 1.5 where a flat stat gets 3: 20 points / 2 = 10 percent,
  // x 1.5 x 1.8 = 27.
  EXPECT_DOUBLE_EQ(d.get_float("crit_dmg"), 20.0 / 2.0 * 1.5 * 1.8);
  // The hero factor applies to weapons only.
  EXPECT_EQ(GearStatCalculator::piece(stat_record(), "weapon", 0, 0, 1.0, "lyra").get_float("atk"),
            21.0);
  EXPECT_EQ(GearStatCalculator::piece(stat_record(), "ring", 0, 0, 1.0, "lyra").get_float("atk"),
            1.0);
  // Each piece is rounded before summing: 11 + 11, not round(21).
  d = GearStatCalculator::piece(stat_record(), "helmet", 0, 0, 1.0, "kaelen");
  // The record passed in is the running total, so the second helmet adds to the first.
  d = GearStatCalculator::piece(d, "helmet", 0, 0, 1.0, "kaelen");
  EXPECT_EQ(d.get_float("hp"), 22.0);
  // A ring adds a third of the jewel family bonus; its percent stat is not rounded.
  d = GearStatCalculator::piece(stat_record(), "ring", 2, 0, 1.0, "kaelen");
  EXPECT_DOUBLE_EQ(d.get_float("chi"), 10.0);
  // No points-per-percent entry exists for crit_rate, so its 4 points count as 4 percent: 6 from
  // the piece and 3 / 3 = 1 from the family.
  EXPECT_DOUBLE_EQ(d.get_float("crit_rate"), 4.0 * 1.5 + 1.0);
  EXPECT_EQ(d.get_float("atk"), 4.0);  // round(1.25 x 3)
  // A grade outside the ladder adds nothing.
  EXPECT_EQ(GearStatCalculator::piece(stat_record(), "weapon", 8, 0, 1.0, "kaelen"), stat_record());
}

TEST(GearStatCalculator, SetBonusSteps) {
  use_fixture();
  const Dict total{{"atk", 10.5},  {"hp", 100.0},      {"chi", 100.0},
                   {"def", 100.0}, {"crit_rate", 1.0}, {"pc_bonus", 0.0}};
  // All rows use grade 2. Between the steps at 3, 5 and 9 pieces the lower step holds. Three
  // pieces raise atk and def, five also hp, chi and crit_rate, nine add the pc_bonus. Scaled stats
  // are rounded: 10.5 x 1.1 = 11.55 gives 12.
  const struct {
    int pieces;
    double percent, atk, hp, def, crit, pc;
  } cases[] = {
      {2, 0, 10.5, 100, 100, 1.0, 0}, {3, 10, 12, 100, 110, 1.0, 0},
      {4, 10, 12, 100, 110, 1.0, 0},  {5, 20, 13, 120, 120, 3.5, 0},
      {8, 20, 13, 120, 120, 3.5, 0},  {9, 30, 14, 130, 130, 3.5, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieces);
    EXPECT_EQ(GearStatCalculator::set_percent(2, c.pieces), c.percent);
    const Dict out = GearStatCalculator::apply_set(total, 2, c.pieces);
    EXPECT_EQ(out.get_float("atk"), c.atk);
    EXPECT_EQ(out.get_float("hp"), c.hp);
    // Both start at 100 and rise at the same steps, so chi shares the hp column.
    EXPECT_EQ(out.get_float("chi"), c.hp);
    EXPECT_EQ(out.get_float("def"), c.def);
    EXPECT_DOUBLE_EQ(out.get_float("crit_rate"), c.crit);
    EXPECT_EQ(out.get_float("pc_bonus"), c.pc);
  }
  // A percent of 0 in the file leaves the totals untouched even with nine pieces.
  EXPECT_EQ(GearStatCalculator::apply_set(total, 0, 9), total);
  EXPECT_EQ(GearStatCalculator::set_percent(-1, 9), 0.0);
}

}  // namespace
}  // namespace zerav
