// The gear and consumable cells: the picture's fallback chain, the grade and refine marks, the
// selection edge, the round frame, the consumable's count, time band and redraws, and
// `time_text`.
#include "ui/item_slot.hpp"
#include "ui/supply_slot.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/items.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

// The unnamed namespace keeps this helper local to the file, so another test file can define one
// of the same name.
ui::Canvas recorded(ui::Control& c) {
  ui::Canvas canvas;
  canvas.set_recording(true);
  c.draw_into(canvas);
  return canvas;
}

std::vector<std::string> texts(const ui::Canvas& c) {
  std::vector<std::string> out;
  for (const auto& cmd : c.commands())
    if (cmd.kind == ui::CommandKind::TEXT) out.push_back(cmd.text);
  return out;
}

// The opacity of the lines and polygons a glyph is drawn with (the last one drawn).
float glyph_alpha(const ui::Canvas& c) {
  // Stays at -1 if no stroke matches, which no real opacity equals.
  float a = -1.0f;
  for (const auto& cmd : c.commands()) {
    const bool stroke = cmd.kind == ui::CommandKind::LINE || cmd.kind == ui::CommandKind::ARC ||
                        cmd.kind == ui::CommandKind::POLYLINE ||
                        cmd.kind == ui::CommandKind::POLYGON || cmd.kind == ui::CommandKind::RECT ||
                        cmd.kind == ui::CommandKind::CIRCLE;
    // Only the red channel is compared, because the opacity is what is being measured and must be
    // free to differ. Texts are left out, so the grade and refine marks can't be taken for the
    // glyph.
    if (stroke && cmd.color.r == UI::BONE.r) a = cmd.color.a;
  }
  return a;
}

TEST(ItemSlot, PictureFallsBackToTheGlyphFullForAPieceAndFaintForAnEmptyPlace) {
  for (std::string_view slot : Items::SLOTS) {
    ItemSlot cell;
    cell.slot = std::string(slot);
    cell.item = Items::new_item(5, slot, 2, 0, 1);
    const ui::Canvas full = recorded(cell);
    EXPECT_EQ(cell.picture(), "glyph") << slot << ": no gear art or icon ships";
    EXPECT_FLOAT_EQ(glyph_alpha(full), 0.95f) << slot;
    // The same cell is emptied and drawn again, so this also shows that nothing of the former
    // piece stays behind.
    cell.item = {};
    const ui::Canvas empty = recorded(cell);
    EXPECT_FLOAT_EQ(glyph_alpha(empty), 0.25f) << slot;
    EXPECT_TRUE(texts(empty).empty()) << "an empty place has no marks";
  }
  // With neither slot nor item there is no glyph to fall back to, and the picture's name is empty.
  ItemSlot filler;
  const ui::Canvas c = recorded(filler);
  EXPECT_EQ(filler.picture(), "");
  EXPECT_EQ(c.commands().size(), 2u) << "the dark cell and its border only";
  EXPECT_EQ(ItemSlot::art_path("lyra", 7, "ring"), "art/equip/lyra/DIVINO_ring.png");
}

TEST(ItemSlot, GradeAndRefineMarksAndTheSelectionEdge) {
  struct Case {
    Dict item;
    std::vector<std::string> marks;
  };
  Dict no_grade = Items::new_item(1, "armor", 0);
  // An item that lacks the key altogether must still get a mark, the lowest grade "D".
  no_grade.erase("grade");
  const std::vector<Case> cases = {
      {Items::new_item(1, "weapon", 3, 9, 7), {"DIVINO", "+9"}},
      {no_grade, {"D"}},
      {Items::new_item(1, "boots", 1, 0, 4), {"S"}},
  };
  // The grade is drawn before the refine mark, and a refine level of 0 draws none, so the boots
  // show "S" alone.
  for (const Case& k : cases) {
    ItemSlot cell;
    cell.slot = k.item.get_text("slot");
    cell.item = k.item;
    EXPECT_EQ(texts(recorded(cell)), k.marks);
  }
  ItemSlot cell;
  cell.item = Items::new_item(1, "ring", 3);
  cell.selected = true;
  bool bone_edge = false;
  const ui::Canvas square = recorded(cell);
  for (const auto& cmd : square.commands()) {
    // Each unfilled rectangle overwrites the result, so the last one drawn decides. The selection
    // edge must therefore come on top of any other border.
    if (cmd.kind == ui::CommandKind::RECT && !cmd.filled)
      bone_edge = cmd.color == UI::BONE && cmd.width == 3.0f;
  }
  EXPECT_TRUE(bone_edge) << "a selected cell's edge is bone and 3 px wide whatever the rarity";
  cell.round_shape = true;
  cell.set_side(150.0f);
  int rings = 0;
  const ui::Canvas round = recorded(cell);
  for (const auto& cmd : round.commands()) {
    if (cmd.kind == ui::CommandKind::CIRCLE && !cmd.filled) ++rings;
  }
  EXPECT_EQ(rings, 2) << "the edge ring and the thin outer ring";
  EXPECT_EQ(cell.custom_minimum_size(), glm::vec2(150.0f));
}

TEST(SupplySlot, TimeTextBandCountAndRedraws) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds round up before the format is chosen: 59.2 becomes 60 and reads "1:00", never "60s".
  // Minutes are not turned into hours, so 3600 s reads "60:00".
  for (const Case& c : {Case{0.2, "1s"}, Case{58.4, "59s"}, Case{59.2, "1:00"}, Case{61, "1:01"},
                        Case{3600, "60:00"}}) {
    EXPECT_EQ(SupplySlot::time_text(c.seconds), c.text) << c.seconds;
  }
  SceneTree tree;
  auto& cell = tree.root().make_child<SupplySlot>("elixir_attack");
  EXPECT_EQ(cell.tooltip_text(), "Elixir de Ataque");
  // An unknown id is shown as its own tooltip.
  EXPECT_EQ(tree.root().make_child<SupplySlot>("nada").tooltip_text(), "nada");
  cell.set_size({56, 56});
  EXPECT_EQ(texts(recorded(cell)), (std::vector<std::string>{"0"})) << "a count of 0 shows";
  cell.set_count(3);
  // A negative time means no end, which differs from a time that has run out.
  cell.set_left(-1.0);
  EXPECT_EQ(texts(recorded(cell)), (std::vector<std::string>{"3"})) << "endless: no time band";
  const int before = cell.redraws();
  // From endless, 90.4 rounds up to 91 and redraws; 90.1 is still 91 and doesn't; 90.0 is 90 and
  // redraws. That makes two, and the band then reads "1:30".
  cell.set_left(90.4);
  cell.set_left(90.1);
  cell.set_left(90.0);
  EXPECT_EQ(cell.redraws(), before + 2) << "only a new whole second redraws";
  EXPECT_EQ(texts(recorded(cell)), (std::vector<std::string>{"3", "1:30"}));
  EXPECT_EQ(SupplySlot::icon_path("pill_exp_60"), "status/pill_exp_32")
      << "without the item picture, the status picture of the same icon";
}

}  // namespace
