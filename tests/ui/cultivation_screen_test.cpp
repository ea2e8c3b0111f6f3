// The cultivation screen: the meridian stage, bonus and offer, the pillars with their partner
// rule, the technique slots with their pace and choices, the requests, and the columns kept
// (with an open technique list) while only the crystal count changes.
#include "ui/cultivation_screen.hpp"

#include "shared/progression.hpp"
#include "shared/skill_db.hpp"
#include "tests/engine/ui/gui_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

using Texts = std::vector<std::string>;

// Checks the cultivation screen through its three columns: meridians at 0, pillars at 1 and
// techniques at 2, each read back as texts and buttons. A progress record goes in through
// set_progress, while the crystal count comes from the status. Presses come out of buy_requested
// as a kind and an id. Most tests use a bare screen; the last one places it in a GUI tree, as it
// needs an open list and running frames.
Dict with_meridian(int64_t opened) {
  Dict p = Progression::new_state();
  p.set("meridian", opened);
  return p;
}

bool has(const Texts& texts, std::string_view t) {
  for (const std::string& s : texts)
    if (s == t) return true;
  return false;
}

TEST(CultivationScreen, EmptyUntilTheFirstRecord) {
  CultivationScreen c;
  c.open();
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(c.column_texts(i).empty());
  // An empty record counts as none, so the columns stay empty instead of showing a new player's
  // values.
  c.set_progress({});
  EXPECT_TRUE(c.column_texts(0).empty());
}

TEST(CultivationScreen, MeridiansStageBonusAndOffer) {
  CultivationScreen c;
  // The crystals are read from the status and not from the progress record, so the 7 in the line
  // below comes from here.
  c.status.set("crystals", 7);
  c.set_progress(with_meridian(0));
  c.open();
  const Texts m = c.column_texts(0);
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], "Meridianos y Flujo Vital");
  EXPECT_EQ(m[1], "Etapa 1 de 10 · 0 de 50 nodos\nFlujo Vital 0 · Hierbas 0 · Cristal 7");
  EXPECT_EQ(m[2], "Vida +0% · Chi +0% · Ataque +0%\nDefensa +0% · Crítico +0.0%");
  EXPECT_EQ(m[3], "Abrir Canal del Alba  (5 Cristal Zerav)");
  std::vector<std::pair<std::string, std::string>> asked;
  c.buy_requested.connect(
      [&](const std::string& k, const std::string& id) { asked.emplace_back(k, id); });
  ASSERT_FALSE(c.column_buttons(0).empty());
  c.column_buttons(0)[0]->pressed.emit();
  // The id is empty because there is a single next meridian to open, so the kind alone says what
  // is bought.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"meridian", ""}}));

  // Fifty nodes in ten stages make five a stage, so 49 opened are in stage 10. Counting on in the
  // same way, 50 would reach stage 11, so the check below proves that the number stops at 10.
  EXPECT_TRUE(CultivationScreen::stage_text(with_meridian(49), 0).starts_with("Etapa 10 de 10"));
  c.set_progress(with_meridian(50));
  const Texts top = c.column_texts(0);
  EXPECT_TRUE(top[1].starts_with("Etapa 10 de 10 · 50 de 50 nodos"));
  EXPECT_EQ(top[2], "Vida +50% · Chi +30% · Ataque +20%\nDefensa +20% · Crítico +5.0%");
  EXPECT_EQ(top[3], "Al máximo");
  // At the top there is nothing left to buy, so the offer becomes a text without a button.
  EXPECT_TRUE(c.column_buttons(0).empty());
}

TEST(CultivationScreen, PillarsAndTheirPartners) {
  Dict p = Progression::new_state();
  Dict pillars{{"vein", 3}, {"forge", 2}, {"flux", 10}, {"path", 1}};
  p.set("pillars", pillars);
  CultivationScreen c;
  c.set_progress(p);
  c.open();
  const Texts t = c.column_texts(1);
  EXPECT_EQ(t[0], "Pilares del Valle");
  EXPECT_EQ(t[1], "Pilar de Veta · Nv. 3 — más extracción");
  // Veta at 3 cannot rise while Senda is at 1, so the text names the partner and the level it has
  // to reach.
  EXPECT_EQ(t[2], "Antes subí Senda a Nv. 2");
  EXPECT_TRUE(has(t, "Pilar de Flujo · Nv. 10 — recupera más Chi"));
  EXPECT_TRUE(has(t, "Al máximo"));
  const auto buttons = c.column_buttons(1);
  // Four pillars give three buttons, because Flujo at level 10 has none. Index 0 is Veta, barred
  // by its partner, and index 2 is Senda.
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_TRUE(buttons[0]->disabled());
  // A pillar its partners allow: offered with its price, never disabled for lack of it.
  EXPECT_EQ(buttons[2]->text(),
            CultivationScreen::offer(p, "pillar", "path", "Subir a Nv. 2").caption);
  EXPECT_TRUE(buttons[2]->text().starts_with("Subir a Nv. 2  ("));
  // The price is in the caption, but a lack of crystals does not bar the button.
  EXPECT_FALSE(buttons[2]->disabled());
  std::vector<std::string> ids;
  c.buy_requested.connect(
      [&](const std::string& k, const std::string& id) { ids.push_back(k + ":" + id); });
  buttons[2]->pressed.emit();
  EXPECT_EQ(ids, std::vector<std::string>{"pillar:path"});
}

TEST(CultivationScreen, TechniqueSlotsPaceAndChoices) {
  Dict p = Progression::new_state();
  Dict skills = p.sub("skills");
  skills.set("bolt", 12);
  // The edited skills are written back into the record, as pace_text reads them from there.
  p.set("skills", skills);
  EXPECT_EQ(CultivationScreen::pace_text(p, "attack"), "espera base");
  EXPECT_EQ(CultivationScreen::pace_text(p, "skill"), "Chi y espera base");
  // At level 12 a technique costs more Chi and waits less. The basic attack spends no Chi, so its
  // line further down names the wait alone.
  EXPECT_EQ(CultivationScreen::pace_text(p, "bolt"), "Chi +30% · espera -15%");
  skills.set("attack", 12);
  p.set("skills", skills);
  EXPECT_EQ(CultivationScreen::pace_text(p, "attack"), "espera -15%");
  // Label and grade are taken from the shared rules, so a renamed technique does not break this
  // test; the slot number and the layout are what it fixes.
  EXPECT_EQ(CultivationScreen::slot_line(p, "bolt"),
            "Ranura 4 · " + Progression::skill_label(p, "bolt") + " [" +
                std::string(Progression::GRADE_NAMES[size_t(Progression::skill_grade(p, "bolt"))]) +
                "] · Chi +30% · espera -15%");

  // Two slots on one index: the hero's default loadout is shown.
  p.set("loadout", Dict{{"attack", 3}, {"skill", 3}, {"whirl", 1}, {"bolt", 2}});
  CultivationScreen c;
  c.set_progress(p);
  c.open();
  const Texts t = c.column_texts(2);
  EXPECT_EQ(t[0], "Técnicas");
  const auto defaults = Skills::LOADOUT[0].indices;  // kaelen
  for (size_t s = 0; s < 4; ++s) {
    ui::OptionButton* pick = c.choice(s);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->item_count(), 12u);
    // The record puts both attack and skill on index 3, so the choices must show the default set
    // instead of the sent one.
    EXPECT_EQ(pick->selected(), defaults[s]) << s;
  }
  const std::string first = Skills::entry("kaelen", 0).get_text("name");
  // rfind with position 0 can match at the very start only, so this asks whether the first item
  // begins with the technique's name.
  EXPECT_EQ(c.choice(0)->item_text(0).rfind(first + " (", 0), 0u);
  EXPECT_TRUE(t.back() == CultivationScreen::FOOTER);
  EXPECT_TRUE(
      t[t.size() - 2].starts_with("Definitiva · Juicio del Filo Abisal · Nv. 1 [D] · carga +0%"))
      << t[t.size() - 2];
  std::vector<std::string> asked;
  c.buy_requested.connect(
      [&](const std::string& k, const std::string& id) { asked.push_back(k + ":" + id); });
  // Slot 3 is "bolt", and the request joins the slot and the chosen index with a dash.
  c.choice(3)->select(7);
  c.choice(1)->item_selected.emit(defaults[1]);  // the slot already holds it: nothing sent
  EXPECT_EQ(asked, std::vector<std::string>{"equip:bolt-7"});

  // A hero without techniques leaves that column empty.
  c.hero = "nadie";
  // Setting the hero does not redraw by itself here, so the test asks for a refresh before it
  // reads the columns.
  c.refresh();
  EXPECT_TRUE(c.column_texts(2).empty());
  EXPECT_FALSE(c.column_texts(0).empty());
  EXPECT_FALSE(c.column_texts(1).empty());
}

struct CultivationInTree : test::GuiTest {};

TEST_F(CultivationInTree, AnOpenListSurvivesTheCrystalTicks) {
  auto& c = layer.make_child<CultivationScreen>();
  c.set_progress(with_meridian(3));
  c.open();
  gui.update_layout();
  tree.step(1.0 / 60.0);
  // The build count is taken once the first layout and frame are done, so a later difference comes
  // from the updates below.
  const int built = c.builds();
  ui::OptionButton* pick = c.choice(2);
  ASSERT_NE(pick, nullptr);
  pick->pressed.emit();
  ASSERT_TRUE(pick->is_open());
  // Mining ticks the crystals many times a second: the line changes in place.
  for (int crystals = 1; crystals <= 30; ++crystals) {
    // The status is changed in a copy and sent back through set_status, so the screen takes its
    // normal path for an update.
    Dict status = c.status;
    status.set("crystals", crystals);
    c.set_status(status);
    tree.step(1.0 / 20.0);
  }
  EXPECT_EQ(c.builds(), built);
  // The same list object has to remain. A rebuild would replace it and close the list under the
  // player's hand.
  EXPECT_EQ(c.choice(2), pick);
  EXPECT_TRUE(pick->is_open());
  EXPECT_TRUE(c.column_texts(0)[1].ends_with("Cristal 30"));
  // The same record again changes nothing; a new one rebuilds.
  c.set_progress(with_meridian(3));
  // The record is a new object with equal contents, so the screen must compare values and not
  // objects.
  EXPECT_EQ(c.builds(), built);
  c.set_progress(with_meridian(4));
  EXPECT_EQ(c.builds(), built + 1);
}

}  // namespace
