// The forge screen and the forge result overlay: crafting's boundaries and request, the refine
// captions and notes, the wheel, the crafted piece's fade; the overlay's bands and strike
// times, its reveal by result, the press rules, the spark cap and a restart.
#include "ui/forge_screen.hpp"
#include "ui/forge_fx.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/items.hpp"
#include "ui/item_slot.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

// Gold, stones and cores are set high enough not to matter, so crystals and steel are what a case
// varies against the crafting price.
Dict wallet(int64_t crystals, int64_t steel) {
  Dict s = BaseScreen::default_status();
  s.set("crystals", crystals);
  s.set("steel", steel);
  s.set("gold", 100000);
  s.set("stones", 10);
  s.set("cores", 10);
  return s;
}

// Fills up the starting gear with common rings until the list holds the wanted number of pieces.
// Items::add hands back the new record, so the loop ends only because its result is assigned to g
// again.
Dict full_gear(int pieces) {
  Dict g = Items::starting_gear();
  while (int(g.sub_list("items").size()) < pieces) g = Items::add(g, "ring", 0, 0);
  return g;
}

TEST(ForgeRules, CraftBoundariesAndRefineCaptions) {
  struct Craft {
    int pieces;
    int64_t crystals, steel;
    bool ok;
  };
  // The first row sits exactly on every limit: 39 pieces, 9 crystals, 24 steel. Each later row
  // breaks one of them: 8 crystals, 23 steel, or a full gear of 40 pieces that no amount of
  // material makes up for.
  for (const Craft& c : {Craft{39, 9, 24, true}, Craft{39, 8, 24, false}, Craft{39, 9, 23, false},
                         Craft{40, 99, 99, false}}) {
    EXPECT_EQ(ForgeScreen::can_craft(full_gear(c.pieces), wallet(c.crystals, c.steel)), c.ok)
        << c.pieces << " " << c.crystals << " " << c.steel;
  }
  EXPECT_FALSE(ForgeScreen::can_craft({}, wallet(99, 99))) << "no gear record yet";

  struct Refine {
    int plus;
    bool broken;
    const char* caption;
  };
  // The caption names the level being tried, one above the piece's own: a +10 piece reads +11 with
  // 18%. At +12 there is no next level, and being broken takes precedence over the maximum
  // caption.
  for (const Refine& r :
       {Refine{0, false, "Refinar puesta a +1  (100%)"},
        Refine{10, false, "Refinar puesta a +11  (18%)"},
        Refine{11, false, "Refinar puesta a +12  (10%)"}, Refine{12, false, "Refinado al máximo"},
        Refine{12, true, "Fracturada"}}) {
    Dict piece = Items::new_item(1, "weapon", 1, r.plus, 0);
    if (r.broken) piece.set("broken", true);
    const auto out = ForgeScreen::refine_of(piece, wallet(99, 99));
    EXPECT_EQ(out.caption, r.caption) << r.plus;
    // Both +12 rows share one note and a disabled button. Below that the note holds a price that
    // changes with the level, so only its opening words are compared.
    if (r.plus >= 12) {
      EXPECT_EQ(out.note, "Reparala o trascendela desde Equipo (I).");
      EXPECT_FALSE(out.enabled);
    } else {
      EXPECT_TRUE(out.note.starts_with("Cuesta: ")) << out.note;
    }
  }
  // An empty piece stands for a slot with nothing worn; the caption then drops both level and
  // chance.
  const auto none = ForgeScreen::refine_of({}, wallet(99, 99));
  EXPECT_EQ(none.caption, "Refinar");
  EXPECT_EQ(none.note, "No tenés una pieza puesta de este tipo.");
  EXPECT_EQ(ForgeScreen::odds_text(),
            "Probabilidades:\nComún 60%\nRaro 30%\nÉpico 9%\nLegendario 1%");
  // Index 6 is the ring, the same index the wheel uses. Each material reads owned / needed, so 12
  // crystals against a price of 9 give "12 / 9".
  EXPECT_EQ(ForgeScreen::materials_text(6, wallet(12, 30)),
            "Anillo\n\nCristal Zerav   12 / 9\nHierro Abisal   30 / 24");
}

TEST(ForgeScreenTest, WheelRequestsAndResult) {
  SceneTree tree;
  auto& forge = tree.root().make_child<ForgeScreen>();
  // The number sent with a request depends on the operation: the index of the wheel cell for
  // "craft", the uid of the worn piece for "upgrade".
  std::vector<std::pair<std::string, int64_t>> sent;
  forge.item_requested.connect(
      [&](const std::string& op, int64_t uid) { sent.emplace_back(op, uid); });
  EXPECT_TRUE(forge.craft_button()->disabled()) << "no gear record";
  EXPECT_EQ(forge.note(), "No tenés una pieza puesta de este tipo.");
  // Exactly the price of one craft, which is enough to send the request.
  forge.set_status(wallet(9, 24));
  forge.set_gear(Items::starting_gear());
  forge.open();
  ASSERT_EQ(forge.wheel_cells().size(), 9u);
  EXPECT_TRUE(forge.wheel_cells()[0]->selected);
  forge.wheel_cells()[6]->pressed.emit();  // Anillo
  EXPECT_EQ(forge.chosen(), 6u);
  EXPECT_EQ(forge.centre_cell()->slot, "ring");
  EXPECT_TRUE(forge.refine_button()->disabled()) << "no ring worn";
  // Crafting is asked for while the ring is still chosen, so it carries 6. Choosing cell 0
  // afterwards brings back the worn weapon, whose uid 1 goes out with the refine request.
  forge.craft_button()->pressed.emit();
  forge.choose(0);
  EXPECT_FALSE(forge.refine_button()->disabled());
  forge.refine_button()->pressed.emit();
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, int64_t>>{{"craft", 6}, {"upgrade", 1}}));
  // The cells sit on the ring, the first at the top.
  const ui::Rect2 top = forge.wheel_cells()[0]->rect();
  // The wheel is a square of side WHEEL, so its middle is at half of that on both axes. Y grows
  // downwards, hence RADIUS is subtracted to reach the top.
  EXPECT_NEAR(top.center().x, ForgeScreen::WHEEL * 0.5f, 0.5f);
  EXPECT_NEAR(top.center().y, ForgeScreen::WHEEL * 0.5f - ForgeScreen::RADIUS, 0.5f);

  // The hero has to be set before the result is shown, because the expected name is the one
  // Items::name_of gives for that hero.
  forge.set_hero("lyra");
  forge.show_result(Items::new_item(9, "weapon", 2, 0, 1));
  EXPECT_EQ(forge.result_text(),
            "Salió: " + Items::name_of(Items::new_item(9, "weapon", 2, 0, 1), "lyra"));
  EXPECT_FLOAT_EQ(forge.result_alpha(), 0.0f);
  // Six frames are 0.1 s of the first fade. Showing another piece must put the alpha back to 0
  // instead of carrying on from there; the 20 frames that follow, a third of a second, are enough
  // to finish the new fade.
  for (int i = 0; i < 6; ++i) tree.step(1.0 / 60.0);
  forge.show_result(Items::new_item(10, "ring", 0, 0, 0));
  EXPECT_FLOAT_EQ(forge.result_alpha(), 0.0f) << "the second result fades in again";
  for (int i = 0; i < 20; ++i) tree.step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(forge.result_alpha(), 1.0f);
  EXPECT_NE(forge.result_text().find("Anillo"), std::string::npos);
}

TEST(ForgeFxRules, BandsAndStrikeTimes) {
  struct Case {
    const char* result;
    int level, band;
  };
  // The rows stand on both sides of each change of band: level 4 gives 1, levels 5 and 7 give 2,
  // levels 8 and 10 give 3, levels 11 and 12 give 4. A transcendence gets band 4 even at level 1.
  for (const Case& c : {Case{"exito", 4, 1}, Case{"exito", 5, 2}, Case{"baja", 7, 2},
                        Case{"igual", 8, 3}, Case{"exito", 10, 3}, Case{"fractura", 11, 4},
                        Case{"exito", 12, 4}, Case{"trascendencia", 1, 4}}) {
    EXPECT_EQ(ForgeFx::band_of(c.result, c.level), c.band) << c.result << " " << c.level;
  }
  // Band n has n + 1 strikes, evenly spaced, the first after 0.6 of the spacing. In band 3 the
  // spacing is 0.325 s, so the first falls at 0.195 and the fourth at 0.195 + 3 x 0.325 = 1.17.
  const std::vector<std::vector<double>> times = {{0.18, 0.48},
                                                  {0.18, 0.48, 0.78},
                                                  {0.195, 0.52, 0.845, 1.17},
                                                  {0.216, 0.576, 0.936, 1.296, 1.656}};
  for (size_t b = 0; b < 4; ++b) {
    for (size_t k = 0; k < times[b].size(); ++k) {
      // BANDS is indexed from 0 while bands and strikes count from 1, hence int(k) + 1.
      EXPECT_NEAR(ForgeFx::strike_time(ForgeFx::BANDS[b], int(k) + 1), times[b][k], 1e-9);
    }
  }
}

// Builds the result record that play() takes. A level of 0 leaves the key out, as the repair case
// needs, and with_item = false leaves out the piece.
Dict refine(const char* result, int level, int plus, bool with_item = true) {
  Dict r;
  r.set("result", result);
  if (level > 0) r.set("level", level);
  r.set("plus", plus);
  r.set("trans", 2);
  if (with_item) r.set("item", Items::new_item(3, "weapon", 2, plus, 1));
  r.set("hero", "kaelen");
  return r;
}

// The tree must be declared before fx, since members are initialised in order and fx is made as a
// child of its root.
struct FxFixture : ::testing::Test {
  SceneTree tree;
  ForgeFx& fx = tree.root().make_child<ForgeFx>();
  void run(double seconds) {
    // Steps whole frames. The 1e-9 keeps a rounding error in the sum from adding one more: 0.05 s
    // is three frames, not four.
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) tree.step(1.0 / 60.0);
  }
  // Hands the press straight to the overlay, with no routing through the tree.
  void press() {
    input::InputEvent e;
    e.type = input::EventType::MOUSE_BUTTON;
    e.button = input::MOUSE_LEFT;
    e.pressed = true;
    fx.deliver_input(e);
  }
};

TEST_F(FxFixture, SuccessRevealsThePieceTitleAndSound) {
  fx.set_size({1280, 720});
  fx.play(refine("exito", 9, 9));
  EXPECT_TRUE(fx.busy());
  EXPECT_EQ(fx.band(), 3);
  EXPECT_EQ(fx.piece().item.get_int("plus"), 8) << "the plus it was tried from";
  EXPECT_EQ(fx.title_text(), "Forjando...");
  EXPECT_EQ(fx.sounds().back().id, "forge_windup_3");
  // At 1.25 s the fourth strike, due at 1.17, has landed but the reveal has not come; it must
  // follow within the next 0.1 s.
  run(1.25);
  EXPECT_EQ(fx.strikes(), 4);
  EXPECT_FALSE(fx.revealed());
  run(0.1);
  EXPECT_TRUE(fx.revealed());
  EXPECT_EQ(fx.piece().item.get_int("plus"), 9);
  EXPECT_EQ(fx.title_text(), "Refinado +9");
  EXPECT_EQ(fx.sounds().back().id, "forge_ok_3");
  EXPECT_EQ(fx.sounds().back().bus, "Combat_Heavy");
  EXPECT_GT(fx.sparks().size(), 100u);
  run(2.8);
  EXPECT_FALSE(fx.busy()) << "closed after the hold";
  EXPECT_FALSE(fx.is_visible());
}

TEST_F(FxFixture, FailuresFractureAndUnknownResults) {
  fx.set_size({1280, 720});
  // Level 7 was tried from +6, so the piece starts at 6 although the record's plus is already the
  // outcome, 5.
  fx.play(refine("baja", 7, 5));
  EXPECT_EQ(fx.piece().item.get_int("plus"), 6);
  run(1.0);
  EXPECT_EQ(fx.title_text(), "Falló: bajó a +5");
  EXPECT_EQ(fx.sounds().back().id, "forge_fail");
  EXPECT_EQ(fx.sounds().back().bus, "SFX");
  EXPECT_LT(fx.piece().modulate().r, 0.6f) << "the dimmed piece";

  fx.play(refine("fractura", 11, 10));
  EXPECT_EQ(fx.piece().item.get_int("plus"), 10);
  run(1.85);
  EXPECT_EQ(fx.title_text(), "Fractura");
  EXPECT_EQ(fx.sounds().back().id, "forge_fracture");
  EXPECT_EQ(fx.sounds().back().bus, "Combat_Heavy");
  ASSERT_EQ(fx.cracks().size(), 7u);
  EXPECT_EQ(fx.cracks()[0].size(), 7u) << "six segments";
  // The time since play() is now 5.75 s, and 5.95 s after the next run, so the overlay has to
  // close between the two.
  run(3.9);
  EXPECT_TRUE(fx.busy()) << "a 4.0 s hold";
  run(0.2);
  EXPECT_FALSE(fx.busy());

  // Without a level the repair falls into band 1, whose last strike is at 0.48 s, so 0.7 s is past
  // the reveal.
  fx.play(refine("reparada", 0, 3));
  EXPECT_EQ(fx.band(), 1);
  run(0.7);
  EXPECT_EQ(fx.title_text(), "Pieza reparada");
  EXPECT_EQ(fx.sounds().back().id, "forge_ok_1");
  EXPECT_EQ(fx.sounds().back().bus, "SFX");

  // With no item a plain weapon stands in at +0; the record's plus of 3 is not applied to it.
  fx.play(refine("?", 2, 3, false));
  EXPECT_EQ(fx.piece().item.get_int("rarity"), 1) << "no item: a rare weapon";
  EXPECT_EQ(fx.piece().item.get_int("plus"), 0);
  run(0.7);
  EXPECT_EQ(fx.title_text(), "Forja terminada");
}

TEST_F(FxFixture, PressesCapAndRestart) {
  fx.set_size({1280, 720});
  fx.play(refine("exito", 3, 3));
  run(0.05);
  press();
  run(1.0 / 60.0);
  EXPECT_TRUE(fx.revealed()) << "a press in the wind-up reveals on the next frame";
  // The press that hurries the reveal must not also close the overlay, so presses are ignored for
  // a while after it: still at 0.2 s, no longer at 0.4 s.
  run(0.2);
  press();
  EXPECT_TRUE(fx.busy()) << "0.2 s after the reveal a press does nothing";
  run(0.2);
  press();
  EXPECT_FALSE(fx.busy()) << "0.4 s after it closes the overlay";

  fx.play(refine("exito", 12, 12));
  run(1.9);
  const size_t alive = fx.sparks().size();
  ASSERT_LE(alive, 260u);
  fx.play(refine("igual", 3, 2));
  EXPECT_TRUE(fx.sparks().empty()) << "a new play starts clean";
  EXPECT_FLOAT_EQ(fx.opacity(), 1.0f);
  EXPECT_FALSE(fx.revealed());
  // No frame is stepped between the bursts, so no spark can die and the count is exactly 25 x 10 =
  // 250. That leaves room for 10 under the cap of 260.
  for (int i = 0; i < 250; i += 10) fx.burst(10, 100.0, {0, 0}, ui::Color(1.0f));
  ASSERT_EQ(fx.sparks().size(), 250u);
  fx.burst(50, 100.0, {0, 0}, ui::Color(1.0f));
  EXPECT_EQ(fx.sparks().size(), 260u) << "a burst of 50 with 250 alive adds 10";
}

}  // namespace
