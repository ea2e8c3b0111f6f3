// The equipment screen: the sheet's numbers, brackets, captions and warnings, the buttons'
// states and requests, the bag's order and padding, the selection's fallback, the consumables'
// list and timers, and the figure and portrait following the screen and the hero.
#include "ui/gear_screen.hpp"

#include "art/humanoid.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/items.hpp"
#include "shared/net.hpp"
#include "ui/item_slot.hpp"
#include "ui/supply_slot.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zerav;

namespace {

using Lines = std::vector<std::string>;

// Lets a case build a changed piece within a single expression.
Dict with(Dict item, std::string_view key, Value v) {
  item.set(key, std::move(v));
  return item;
}

// A gear record of the given pieces, the listed uids worn.
Dict gear_of(const std::vector<Dict>& items, const std::vector<int64_t>& worn) {
  // The uids in worn must belong to the given pieces; one that matches none adds nothing to the
  // worn map.
  List list;
  for (const Dict& it : items) list.push_back(it);
  Dict g;
  g.set("items", list);
  Dict eq;
  for (int64_t uid : worn) {
    // The worn map goes from slot to uid, so an armour with uid 1 becomes "armor": 1. Two worn
    // uids of the same slot would leave only the later one.
    for (const Dict& it : items)
      if (it.get_int("uid") == uid) eq.set(it.get_text("slot"), uid);
  }
  g.set("equipped", eq);
  // Above every uid the tests give to a piece by hand.
  g.set("next_uid", 100);
  return g;
}

// Pays for any refine in these tests, so a disabled button comes from the piece or the missing
// copy and not from the price. The seals and wards are the numbers expected in the sheet's "Sellos
// 2 · Preservación 1".
Dict rich() {
  Dict s = BaseScreen::default_status();
  for (const char* k : {"gold", "steel", "stones", "crystals", "cores"}) s.set(k, 100000);
  s.set("seals", 2);
  s.set("wards", 1);
  return s;
}

// Compares whole lines, so a line with an extra bracket or a different number does not match.
bool has_line(const GearScreen::Sheet& s, std::string_view text) {
  return std::find(s.lines.begin(), s.lines.end(), text) != s.lines.end();
}

TEST(GearSheet, NumbersAndBrackets) {
  struct Case {
    double v;
    const char* text;
  };
  // Values are rounded to one decimal and a trailing zero decimal is dropped: 2.96 rounds to 3.0
  // and reads "3", 2.94 reads "2.9", and 0.04 reads "0".
  for (const Case& c : {Case{2.96, "3"}, Case{2.94, "2.9"}, Case{-12.0, "-12"}, Case{0.04, "0"},
                        Case{12.5, "12.5"}}) {
    EXPECT_EQ(GearScreen::number_text(c.v), c.text) << c.v;
  }
  const Dict worn = Items::new_item(1, "weapon", 2, 3, 1);
  const Dict bag = Items::new_item(2, "weapon", 0, 0, 0);
  const Dict g = gear_of({worn, bag}, {1});
  const double atk_worn = Items::stats(worn).get_float("atk");
  const double atk_bag = Items::stats(bag).get_float("atk");
  // Makes sure that the difference below is negative. Its minus sign then comes from number_text,
  // and the expected text needs no sign of its own.
  ASSERT_GT(atk_worn, atk_bag);
  const auto bag_sheet = GearScreen::sheet_of(g, 2, "kaelen", rich());
  EXPECT_TRUE(has_line(bag_sheet, fmt::format("Ataque {}  ({})", GearScreen::number_text(atk_bag),
                                              GearScreen::number_text(atk_bag - atk_worn))));
  EXPECT_TRUE(has_line(bag_sheet, "En la bolsa"));
  const auto worn_sheet = GearScreen::sheet_of(g, 1, "kaelen", rich());
  // A worn piece is not compared with itself. The search is for a bracket after two spaces, the
  // form of a comparison, so the set line with its single space before "(+0%)" passes.
  for (const std::string& l : worn_sheet.lines) EXPECT_EQ(l.find("  ("), std::string::npos) << l;
  EXPECT_TRUE(has_line(worn_sheet, "Puesto"));
  // What is already worn can be neither equipped again nor salvaged.
  EXPECT_FALSE(worn_sheet.equip.enabled);
  EXPECT_FALSE(worn_sheet.salvage.enabled);
  EXPECT_TRUE(bag_sheet.equip.enabled);
  EXPECT_EQ(bag_sheet.salvage.caption, "Desarmar (+7 Hierro)");
  EXPECT_TRUE(has_line(worn_sheet, "Vida total 100"));
  EXPECT_TRUE(has_line(worn_sheet, "Conjunto C: 1 de 9 (+0%)"));
  EXPECT_EQ(worn_sheet.name, Items::name_of(worn));
}

TEST(GearSheet, RefineCaptionsWarningsAndFuse) {
  struct Case {
    int plus;
    int trans;
    const char* refine;
    bool refine_enabled;
    const char* warning;  // "" for none
    bool fuse_shown;
  };
  // The warning grows with the level: none at +3, a possible drop at +4, a possible fracture from
  // the +7 row on. At +12 refining ends and transcending is offered instead, until the piece has
  // reached 5 transcendences.
  const std::vector<Case> cases = {
      {3, 0, "Refinar a +4  (90%)", true, "", false},
      {4, 0, "Refinar a +5  (75%)", true, "Si falla puede bajar de nivel", false},
      {7, 0, "Refinar a +8  (45%)", true, "Si falla puede bajar de nivel o fracturarse", false},
      {10, 0, "Refinar a +11  (18%)", true, "Si falla puede bajar de nivel o fracturarse", false},
      {12, 0, "Refinado al máximo", false, "", true},
      {12, 5, "Refinado al máximo", false, "", false},
  };
  for (const Case& c : cases) {
    // The piece is in the bag and nothing is worn.
    Dict piece = with(Items::new_item(1, "ring", 1, c.plus, 0), "trans", c.trans);
    const auto s = GearScreen::sheet_of(gear_of({piece}, {}), 1, "kaelen", rich());
    EXPECT_EQ(s.refine.caption, c.refine) << c.plus;
    EXPECT_EQ(s.refine.enabled, c.refine_enabled) << c.plus;
    // Searches for any warning, so one that shows up where the row expects none is caught as well.
    const bool warned = std::any_of(s.lines.begin(), s.lines.end(),
                                    [](const std::string& l) { return l.starts_with("Si falla"); });
    // An empty warning starts with the terminating zero, so this reads as whether the row expects
    // a warning.
    EXPECT_EQ(warned, *c.warning != 0) << c.plus;
    if (*c.warning) {
      EXPECT_TRUE(has_line(s, c.warning)) << c.plus;
      EXPECT_TRUE(has_line(s, "Sellos 2 · Preservación 1"));
    }
    EXPECT_EQ(s.fuse.shown, c.fuse_shown) << c.plus;
    // The button is shown but disabled, because the gear holds this one piece and there is no
    // second to spend.
    if (c.fuse_shown) {
      EXPECT_EQ(s.fuse.caption, "Trascender (gasta una copia)");
      EXPECT_FALSE(s.fuse.enabled) << "no copy in the gear";
    }
  }
  // The price is listed even when it cannot be paid; only the button changes.
  const Dict piece = Items::new_item(1, "ring", 1, 3, 0);
  const auto poor =
      GearScreen::sheet_of(gear_of({piece}, {}), 1, "kaelen", BaseScreen::default_status());
  EXPECT_FALSE(poor.refine.enabled) << "the default status cannot pay";
  EXPECT_TRUE(has_line(poor, "Cuesta: 40 Oro, 2 Hierro Abisal"));
}

TEST(GearSheet, BrokenPieceAndItsRepair) {
  const Dict worn = Items::new_item(1, "armor", 1, 2, 0);
  // The broken armour is the selected one; the worn armour has the same slot and rarity, and
  // differs from a usable copy only in being worn.
  const Dict broken = with(Items::new_item(2, "armor", 1, 12, 0), "broken", true);
  const auto s = GearScreen::sheet_of(gear_of({worn, broken}, {1}), 2, "kaelen", rich());
  EXPECT_EQ(s.refine.caption, "Fracturada: repará con una copia");
  EXPECT_FALSE(s.refine.enabled);
  EXPECT_EQ(s.fuse.caption, "Reparar (gasta una copia)");
  EXPECT_FALSE(s.fuse.enabled) << "the only other armour is worn";
  const Dict hp_line_needle = Items::stats(worn);
  // A broken piece counts as 0 defence, so the bracket shows the whole defence of the worn armour
  // as a loss.
  EXPECT_TRUE(has_line(s, fmt::format("Defensa 0  (-{})",
                                      GearScreen::number_text(hp_line_needle.get_float("def")))));
  // An unworn armour of the same rarity is enough for the repair; its +0 does not have to match
  // the broken piece's +12.
  const Dict copy = Items::new_item(3, "armor", 1, 0, 0);
  const auto repairable =
      GearScreen::sheet_of(gear_of({worn, broken, copy}, {1}), 2, "kaelen", rich());
  EXPECT_TRUE(repairable.fuse.enabled);
  // Worn and broken, the piece has neither a stat of its own nor another piece to be compared
  // with, so the defence line is left out altogether.
  const auto worn_broken = GearScreen::sheet_of(gear_of({broken}, {2}), 2, "kaelen", rich());
  EXPECT_FALSE(std::any_of(worn_broken.lines.begin(), worn_broken.lines.end(),
                           [](const std::string& l) { return l.starts_with("Defensa"); }))
      << "a worn broken piece has no stat lines";
  // No piece has uid 77, so the sheet falls back to the prompt, with no lines and no refine
  // button.
  const auto none = GearScreen::sheet_of(gear_of({worn}, {1}), 77, "kaelen", rich());
  EXPECT_EQ(none.name, "Elegí un objeto");
  EXPECT_FALSE(none.refine.shown);
  EXPECT_TRUE(none.lines.empty());
}

TEST(GearLists, BagOrderSuppliesAndTimers) {
  // The worn weapon is left out and the rest goes by falling rarity: 3, then the two of rarity 1,
  // then 0. Between equals the amulet, uid 4, comes before the ring, uid 2, so a tie does not go
  // by rising uid.
  const Dict g = gear_of({Items::new_item(1, "weapon", 0), Items::new_item(2, "ring", 1),
                          Items::new_item(3, "boots", 3), Items::new_item(4, "amulet", 1),
                          Items::new_item(5, "helmet", 0)},
                         {1});
  std::vector<int64_t> uids;
  for (const Dict& it : GearScreen::bag_order(g)) uids.push_back(it.get_int("uid"));
  EXPECT_EQ(uids, (std::vector<int64_t>{3, 4, 2, 5}));
  Dict bag;
  // Each entry tests one rule: the potion is owned but excluded, the tea has a count of 0, and the
  // pill pack is set before the elixir yet must be listed after it.
  bag.set("potion_hp", 5);
  bag.set("pill_pack", 1);
  bag.set("elixir_speed", 2);
  bag.set("food_tea", 0);
  EXPECT_EQ(GearScreen::supply_list(bag), (Lines{"elixir_speed", "pill_pack"}))
      << "table order, owned only, no potions";
  List effects;
  effects.push_back(Dict{{"id", "elixir_speed"}, {"left", 30.0}});
  effects.push_back(Dict{{"id", "food_tea"}, {"left", -1.0}});
  // The two times are in milliseconds: 10.5 s have passed since the effects arrived, so 30 s
  // become 19.5. A negative time means no end and is passed on without counting down.
  const auto t = GearScreen::effect_timers(effects, 1000, 11500);
  EXPECT_DOUBLE_EQ(t.at("elixir_speed"), 19.5);
  EXPECT_DOUBLE_EQ(t.at("food_tea"), -1.0);
}

// The tree comes first, since the hub and the screen are both made as children of its root.
struct GearFixture : ::testing::Test {
  SceneTree tree;
  Net::Hub& hub = tree.root().make_child<Net::Hub>();
  GearScreen& screen = tree.root().make_child<GearScreen>();
  std::vector<std::pair<std::string, int64_t>> sent;
  std::vector<std::string> used;
  void SetUp() override {
    screen.item_requested.connect(
        [this](const std::string& op, int64_t uid) { sent.emplace_back(op, uid); });
    screen.use_requested.connect([this](const std::string& id) { used.push_back(id); });
  }
  // Padding cells hold no item, so this counts the pieces really shown.
  int filled_bag() const {
    return int(std::count_if(screen.bag_cells().begin(), screen.bag_cells().end(),
                             [](ItemSlot* c) { return c->filled(); }));
  }
};

TEST_F(GearFixture, BagPaddingSelectionAndRequests) {
  // Opened before any gear has been set, the screen must show the prompt instead of a piece.
  screen.set_status(rich());
  screen.open();
  EXPECT_EQ(screen.sheet().name, "Elegí un objeto");
  screen.set_gear(Items::starting_gear());
  EXPECT_EQ(screen.bag_cells().size(), 30u) << "an empty bag shows 30 empty cells";
  EXPECT_EQ(filled_bag(), 0);
  EXPECT_EQ(screen.selected(), 1) << "the worn weapon";
  EXPECT_TRUE(screen.worn_cell("weapon")->filled());
  EXPECT_FALSE(screen.worn_cell("ring")->filled());

  // 31 rings and a weapon make 32 unworn pieces, two more than the 30 cells an empty bag is padded
  // to, so the grid has to grow. The rings' rarities cycle from 0 to 3.
  Dict g = Items::starting_gear();
  for (int i = 0; i < 31; ++i) g = Items::add(g, "ring", i % 4, 0);
  g = Items::add(g, "weapon", 3, 0);
  screen.set_gear(g);
  EXPECT_EQ(screen.bag_cells().size(), 32u);
  EXPECT_EQ(filled_bag(), 32) << "31 rings and a weapon, no padding";
  EXPECT_EQ(screen.bag_cells()[0]->item.get_int("rarity"), 3);
  // Read from the cell, because several pieces share rarity 3 and the test need not know which one
  // comes first.
  const int64_t uid = screen.bag_cells()[0]->item.get_int("uid");
  screen.bag_cells()[0]->pressed.emit();
  EXPECT_EQ(screen.selected(), uid);
  EXPECT_TRUE(screen.bag_cells()[0]->selected);
  // The buttons only send requests and the gear stays as it was set, so the salvage after the
  // equip still names the same uid. Salvaging all commons is about no single piece and sends 0.
  screen.equip_button()->pressed.emit();
  screen.salvage_button()->pressed.emit();
  screen.salvage_common_button()->pressed.emit();
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, int64_t>>{
                      {"equip", uid}, {"salvage", uid}, {"salvage_common", 0}}));

  screen.set_gear(Items::starting_gear());  // the selected piece is gone
  EXPECT_EQ(screen.selected(), 1);
  // With no weapon worn there is nothing to fall back to. The ring, uid 9, is not picked in its
  // place, so the selection becomes 0 and the buttons hide.
  Dict bare = Items::starting_gear();
  bare.set("equipped", Dict{});
  screen.set_gear(bare);
  screen.set_gear(gear_of({Items::new_item(9, "ring", 1)}, {}));
  EXPECT_EQ(screen.selected(), 0);
  EXPECT_EQ(screen.sheet().name, "Elegí un objeto");
  EXPECT_FALSE(screen.equip_button()->is_visible());
}

TEST_F(GearFixture, ConsumablesFigureAndPortrait) {
  Dict st = rich();
  Dict bag;
  bag.set("potion_hp", 3);
  bag.set("elixir_speed", 2);
  bag.set("food_tea", 1);
  st.set("potions", bag);
  screen.set_status(st);
  List effects;
  effects.push_back(Dict{{"id", "elixir_speed"}, {"left", 30.0}, {"kind", "buff"}});
  effects.push_back(Dict{{"id", "food_tea"}, {"left", -1.0}, {"kind", "food"}});
  // The list of effects is a single argument of the message, so it is wrapped in a Value to be
  // nested in the argument list.
  List args{Value(effects)};
  hub.receive(wire::Role::CLIENT, wire::SERVER_PEER, "s_effects", args);
  ASSERT_EQ(hub.effects().size(), 2u);
  tree.step(1.0 / 60.0);
  EXPECT_EQ(screen.supply_updates(), 0) << "nothing runs while hidden";
  EXPECT_EQ(screen.portrait()->update, render::SubViewport::Update::DISABLED);
  screen.set_gear(Items::starting_gear());
  screen.open();
  // Opening does not wait for the half-second interval: the first visible frame refreshes the
  // consumables and starts rendering the portrait.
  tree.step(1.0 / 60.0);
  EXPECT_EQ(screen.supply_updates(), 1) << "the first visible frame updates";
  EXPECT_EQ(screen.portrait()->update, render::SubViewport::Update::ALWAYS);
  // The owned potion gets no cell, which leaves the elixir first and the tea second.
  ASSERT_EQ(screen.supply_cells().size(), 2u);
  EXPECT_EQ(screen.supply_cells()[0]->count(), 2);
  // The tolerance covers the real time that passes between receiving the effects and reading the
  // cell.
  EXPECT_NEAR(screen.supply_cells()[0]->left(), 30.0, 0.5);
  EXPECT_LE(screen.supply_cells()[1]->left(), 0.0) << "an endless effect shows no time";
  screen.supply_cells()[1]->pressed.emit();
  EXPECT_EQ(used, (Lines{"food_tea"}));
  // 32 frames are about 0.53 s, just over one interval, so exactly one more update is due.
  for (int i = 0; i < 32; ++i) tree.step(1.0 / 60.0);
  EXPECT_EQ(screen.supply_updates(), 2) << "twice a second";

  Humanoid* first = screen.figure();
  const float yaw = first->rotation().y;
  // Six steps of 0.1 s at 0.5 rad/s turn the figure by 0.3 rad.
  for (int i = 0; i < 6; ++i) tree.step(0.1);
  EXPECT_NEAR(first->rotation().y - yaw, 0.3f, 0.02f) << "0.5 rad/s";
  screen.set_hero("kaelen");
  EXPECT_EQ(screen.figure(), first) << "the same hero keeps its figure";
  // Another hero gets a new figure. From here on the old pointer is only compared, never followed.
  screen.set_hero("lyra");
  EXPECT_NE(screen.figure(), first);
  EXPECT_EQ(screen.figure()->hero, "lyra");
  // Rendering of the portrait stops on the next frame after hiding, not in hide() itself.
  screen.hide();
  tree.step(1.0 / 60.0);
  EXPECT_EQ(screen.portrait()->update, render::SubViewport::Update::DISABLED);
}

}  // namespace
