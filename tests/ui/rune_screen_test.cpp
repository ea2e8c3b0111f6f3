// The rune stone screen: the list and its order, the selection, the detail with its chances and
// refusals, the protection box, the fuse request (every shipped stone's request fits the
// server's cut) and the result line of each outcome.
#include "ui/rune_screen.hpp"

#include "shared/net.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

namespace Runes = RuneStoneUpgradeManager;

// Wraps the stone counts as a progress record. Each key is rune, grade and level joined by colons,
// and the value is how many are held: "RUNE_05:3:4" with 2 means two RUNE_05 stones of grade 3 at
// +4.
Dict progress_with(Dict runes) {
  return Dict{{"runes", std::move(runes)}};
}

// Works on a copy of the screen's status and changes only the scroll count, so nothing reaches the
// screen until the result is passed to set_status.
Dict with_wards(const RuneScreen& r, int64_t wards) {
  Dict s = r.status;
  s.set("wards", wards);
  return s;
}

TEST(RuneScreen, NoStones) {
  RuneScreen r;
  r.open();
  EXPECT_EQ(r.counter(), "Tus piedras: 0");
  // An empty list still has one row, which holds the hint on where stones come from.
  EXPECT_EQ(r.rows(),
            std::vector<std::string>{"Todavía no tenés piedras.\nSalen de los cofres de jefe."});
  EXPECT_EQ(r.stone_title(), "Elegí una piedra");
  EXPECT_EQ(r.fuse_button()->text(), "Fundir 2 piedras");
  EXPECT_TRUE(r.fuse_button()->disabled());
  EXPECT_FALSE(r.protect_box()->is_visible());
}

TEST(RuneScreen, ListOrderSelectionAndDetail) {
  RuneScreen r;
  // Unknown runes, grades and levels never reach the list.
  r.set_progress(progress_with(Dict{{"RUNE_02:1:0", 1},
                                    {"RUNE_01:1:0", 3},
                                    {"RUNE_05:3:4", 2},
                                    {"RUNE_01:1:2", 1},
                                    {"NO_EXISTE:1:0", 4},
                                    {"RUNE_01:9:0", 4}}));
  r.open();
  // The total adds the counts of the four valid kinds, 1 + 3 + 2 + 1 = 7. The two rejected keys
  // hold 4 each and add nothing.
  EXPECT_EQ(r.counter(), "Tus piedras: 7");
  const Dict first = Runes::make_stone("RUNE_05", 3, 4);
  // The grade 3 stone comes first although it was given third. Within grade 1, RUNE_01 at +2
  // stands before +0, and RUNE_01 before RUNE_02 at the same level.
  const std::vector<std::string> expect = {
      Runes::title(first) + "   x2",
      Runes::title(Runes::make_stone("RUNE_01", 1, 2)) + "   x1",
      Runes::title(Runes::make_stone("RUNE_01", 1, 0)) + "   x3",
      Runes::title(Runes::make_stone("RUNE_02", 1, 0)) + "   x1",
  };
  EXPECT_EQ(r.rows(), expect);
  EXPECT_EQ(r.selected(), "RUNE_05:3:4") << "the first stone is chosen";
  EXPECT_TRUE(r.row(0)->is_pressed());
  EXPECT_EQ(r.stone_title(), Runes::title(first));
  // The literal title pins the format that the comparisons through Runes::title cannot check:
  // grade 3 prints as [A] and the level as +4.
  EXPECT_EQ(r.stone_title(), "Runa del Loto Eterno [A] +4");
  EXPECT_TRUE(r.detail().starts_with("Madera: Vida\n\nAhora: Vida "));
  EXPECT_NE(r.detail().find("Si sube: Vida "), std::string::npos);
  // A success adds two levels, so the preview for this +4 stone must show the PC of the same stone
  // at +6.
  EXPECT_NE(r.detail().find(
                fmt::format("PC si sube: {}", Runes::pc_of(Runes::make_stone("RUNE_05", 3, 6)))),
            std::string::npos);
  EXPECT_EQ(r.chances(), RuneScreen::chances_text(4));
  EXPECT_TRUE(r.chances().starts_with("Probabilidades:   Subir +2 "));
  EXPECT_NE(r.chances().find("%     Quedarse "), std::string::npos);
  // A fusion needs two stones of the same kind: two held is just enough, and the single stone
  // below leaves the button disabled.
  EXPECT_EQ(r.fuse_button()->text(), "Fundir 2 piedras (tenés 2)");
  EXPECT_FALSE(r.fuse_button()->disabled());

  // A single stone shows its chances but cannot fuse; an odd level shows its refusal.
  r.row(1)->pressed.emit();
  EXPECT_EQ(r.selected(), "RUNE_01:1:2");
  EXPECT_EQ(r.fuse_button()->text(), "Fundir 2 piedras (tenés 1)");
  EXPECT_TRUE(r.fuse_button()->disabled());
  EXPECT_FALSE(r.chances().empty());
  // Two of each refused stone are held, so the disabled button in the next checks comes from the
  // level and not from the count.
  r.set_progress(progress_with(Dict{{"RUNE_01:1:3", 2}, {"RUNE_01:1:12", 2}, {"RUNE_02:1:0", 5}}));
  // At an odd level the refusal ends the detail, the preview of a success is left out and the
  // chances are empty.
  r.select("RUNE_01:1:3");
  EXPECT_TRUE(r.detail().ends_with("\nSolo se funden piedras +0, +2, +4, +6, +8 y +10."));
  EXPECT_EQ(r.detail().find("Si sube"), std::string::npos);
  EXPECT_EQ(r.chances(), "");
  EXPECT_TRUE(r.fuse_button()->disabled());
  // Level 12 is even but already the highest, so it gets its own message instead of the one
  // listing the levels that fuse.
  r.select("RUNE_01:1:12");
  EXPECT_TRUE(r.detail().ends_with("\nLa piedra ya está en su nivel máximo."));
  EXPECT_TRUE(r.fuse_button()->disabled());

  // A fusion that uses up the chosen kind moves the choice to the first stone.
  r.set_progress(progress_with(Dict{{"RUNE_01:1:3", 2}, {"RUNE_02:1:0", 5}}));
  // The +12 stone chosen before is missing from this record, so the choice fell to the first row.
  // The next record drops that stone as well and the choice moves again.
  EXPECT_EQ(r.selected(), "RUNE_01:1:3");
  r.set_progress(progress_with(Dict{{"RUNE_02:1:0", 5}}));
  EXPECT_EQ(r.selected(), "RUNE_02:1:0");
}

TEST(RuneScreen, ProtectionAndRequest) {
  RuneScreen r;
  // No new progress record arrives in this test, so the count stays at 4 and the button remains
  // usable for all three presses.
  r.set_progress(progress_with(Dict{{"RUNE_03:2:0", 4}}));
  r.open();
  std::vector<std::string> sent;
  r.rune_requested.connect(
      [&](const std::string& op, const std::string& v) { sent.push_back(op + " " + v); });
  EXPECT_EQ(r.protect_box()->text(), "Usar Pergamino de Preservación (tenés 0)");
  EXPECT_TRUE(r.protect_box()->disabled());
  // With no scrolls held the tick does not take, so the press after it sends the plain key.
  r.set_protect(true);
  r.fuse_button()->pressed.emit();
  r.set_status(with_wards(r, 2));
  EXPECT_FALSE(r.protect_box()->disabled());
  // The earlier attempt is not remembered once scrolls arrive, so the box has to be ticked again.
  r.set_protect(true);
  r.refresh();
  EXPECT_TRUE(r.protect_box()->is_pressed()) << "a tick survives refreshes while scrolls are held";
  r.fuse_button()->pressed.emit();
  // Running out of scrolls clears the tick, and the third request goes out without protection.
  r.set_status(with_wards(r, 0));
  EXPECT_FALSE(r.protect_box()->is_pressed());
  r.fuse_button()->pressed.emit();
  // The value is the stone's key, with ":p" added for the one press made while the box was ticked.
  EXPECT_EQ(sent, (std::vector<std::string>{"fuse RUNE_03:2:0", "fuse RUNE_03:2:0:p",
                                            "fuse RUNE_03:2:0"}));
}

TEST(RuneScreen, EveryShippedStoneFitsTheServersCut) {
  // 12 is used when the data gives no highest level.
  const int64_t top = Runes::data().get_int("max_level", 12);
  // The list below is a reference into this record, so the record must outlive the loop.
  const Dict stones = Runes::stones_data();
  const List& runes = stones.sub_list("rune_stones");
  ASSERT_FALSE(runes.empty());
  for (const Value& v : runes) {
    const std::string id = v.dict().get_text("rune_id");
    // The highest level and the ":p" ending make this the long form of a request for the rune.
    const std::string key = Runes::key_of(Runes::make_stone(id, 7, top)) + ":p";
    EXPECT_LE(key.size(), Net::RUNE_VALUE_CUT) << key;
    // Takes off the two characters of ":p" before reading the key back. A stone that is not empty
    // shows that the key still parses.
    EXPECT_FALSE(Runes::stone_of(key.substr(0, key.size() - 2)).empty()) << key;
  }
}

TEST(RuneScreen, ResultLines) {
  RuneScreen r;
  r.open();
  const Dict stone = Runes::make_stone("RUNE_01", 2, 4);
  // One result record with the line and the colour it must produce.
  struct Case {
    Dict data;
    std::string line;
    ui::Color colour;
  };
  // The title is added when the result carries a stone. A protected break names the saved stone
  // but keeps the colour of a break, and an unknown outcome is shown as it came, in the neutral
  // colour.
  const std::vector<Case> cases = {
      {Dict{{"outcome", "UPGRADE_PLUS_2"}, {"stones", List{stone}}},
       "La piedra subió: " + Runes::title(stone), UI::JADE},
      {Dict{{"outcome", "STAY_SAME"}, {"stones", List{}}}, "La piedra quedó igual", UI::BONE},
      {Dict{{"outcome", "DOWNGRADE"}, {"stones", List{stone}}},
       "La piedra bajó: " + Runes::title(stone), UI::GOLD},
      {Dict{{"outcome", "BREAK"}, {"protected", true}, {"stones", List{stone}}},
       "El Pergamino de Preservación la salvó: " + Runes::title(stone), UI::VERMILION},
      {Dict{{"outcome", "BREAK"}, {"stones", List{}}}, "La piedra se rompió", UI::VERMILION},
      {Dict{{"outcome", "NADA"}, {"stones", List{}}}, "NADA", UI::BONE},
  };
  for (const Case& c : cases) {
    r.show_result(c.data);
    EXPECT_EQ(r.result(), c.line);
    EXPECT_EQ(r.result_colour(), c.colour) << c.line;
  }
  r.hide();
  r.open();
  EXPECT_EQ(r.result(), "") << "cleared at the next opening";
}

TEST(RuneScreen, StatNames) {
  // Known stats have a Spanish name, and percentage ones end in "%". One without a name, such as
  // accuracy, falls back to its own id with a capital letter.
  EXPECT_EQ(RuneScreen::stat_name("dano_fisico"), "Daño físico");
  EXPECT_EQ(RuneScreen::stat_name("robo_hp_pct"), "Robo de vida %");
  EXPECT_EQ(RuneScreen::stat_name("crit_rate"), "Crítico probabilidad");
  EXPECT_EQ(RuneScreen::stat_name("accuracy"), "Accuracy");
  EXPECT_EQ(RuneScreen::stat_name("def_pct"), "Defensa %");
}

}  // namespace
