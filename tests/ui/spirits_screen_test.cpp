// The spirits screen and its tiles: the empty view, the team and its power, the combine pick and
// the request that carries it within the server's cut, the altar and summon buttons, and the
// requests of each control.
#include "ui/spirits_screen.hpp"

#include "shared/net.hpp"
#include "shared/spirits.hpp"
#include "tests/engine/ui/gui_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

using Texts = std::vector<std::string>;

// Builds one entry of a view's "owned" list. The rarity is looked up from the id, so a test cannot
// pair a spirit with the wrong one; level and number of copies are free.
Dict owned(std::string_view id, int level, int count) {
  return Dict{{"id", id}, {"rarity", Spirits::rarity(id)}, {"level", level}, {"count", count}};
}

TEST(SpiritsScreen, BeforeTheFirstView) {
  SpiritsScreen s;
  s.open();
  EXPECT_EQ(s.leader_name(), "Sin espíritu desplegado");
  EXPECT_EQ(s.leader_line(), "Desplegá hasta 5 espíritus");
  EXPECT_EQ(s.power_line(), "Poder 0");
  EXPECT_EQ(s.essence_line(), "Esencia 0");
  EXPECT_EQ(s.effects(), "Sin efecto: no hay espíritus desplegados.");
  EXPECT_EQ(s.team_button()->text(), "Equipo 1 / 2");
  const auto slots = s.team_tiles();
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_FALSE(slots[0]->locked);
  EXPECT_TRUE(slots[0]->spirit_name.empty());
  // Slot 0 is open from the start, so the texts are shifted by one: slot 1 shows locks[0], "Nv.
  // 15", and slot 4 shows locks[3], "Nv. 60".
  const Texts locks = {"Nv. 15", "Nv. 30", "Nv. 45", "Nv. 60"};
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_TRUE(slots[i]->locked);
    EXPECT_EQ(slots[i]->lock_text, locks[i - 1]);
  }
  const auto grid = s.grid_tiles();
  ASSERT_EQ(grid.size(), 20u);
  for (const SpiritTile* t : grid) {
    EXPECT_TRUE(t->missing);
    EXPECT_TRUE(t->shards_text == "0/10" || t->shards_text == "0/20" || t->shards_text == "0/40" ||
                t->shards_text == "0/80")
        << t->shards_text;
  }
  EXPECT_EQ(s.detail(), "Tocá un espíritu para ver su efecto.");
  // Pressing an empty team slot does nothing.
  slots[0]->pressed.emit();
  EXPECT_EQ(s.selected(), "");
}

TEST(SpiritsScreen, TeamPowerAndEffects) {
  // The owned list runs in the opposite order to the team, so a leader of jade_fox proves that the
  // team's order decides. With "slots" at 2, tiles 0 and 1 are open and tile 2 is the first locked
  // one.
  Dict view{{"teams", List{List{"jade_fox", "ember_wisp"}, List{}}},
            {"team", 0},
            {"owned", List{owned("ember_wisp", 3, 1), owned("jade_fox", 2, 1)}},
            {"slots", 2},
            {"essence", 1500}};
  SpiritsScreen s;
  s.set_state(view);
  s.open();
  EXPECT_EQ(s.leader_name(), "Zorro de Jade");
  EXPECT_EQ(s.leader_line(), "Líder · Épico · Ojo de Jade");
  // This view has no "power" key, so the screen adds up the team: the fox at level 2 plus the wisp
  // at level 3.
  const int64_t sum = Spirits::power_of("jade_fox", 2) + Spirits::power_of("ember_wisp", 3);
  EXPECT_EQ(s.power_line(), "Poder " + SpiritsScreen::thousands(sum));
  EXPECT_EQ(s.essence_line(), "Esencia 1.500");
  EXPECT_EQ(s.effects(), "Zorro de Jade: " + SpiritsScreen::effect_text("jade_fox", 2) +
                             "\nChispa de Brasa: " + SpiritsScreen::effect_text("ember_wisp", 3));
  EXPECT_EQ(SpiritsScreen::effect_text("ember_wisp", 1), "Ataque % +0.8");
  EXPECT_EQ(s.team_tiles()[0]->spirit_name, "Zorro de Jade");
  EXPECT_TRUE(s.team_tiles()[0]->deployed);
  EXPECT_FALSE(s.team_tiles()[1]->locked);
  EXPECT_TRUE(s.team_tiles()[2]->locked);
  // The grid holds 20 tiles with two spirits owned just as with none, and an owned one comes
  // first.
  EXPECT_EQ(s.grid_tiles().size(), 20u);
  EXPECT_FALSE(s.grid_tiles()[0]->missing);
  // A view's own power stands even with an empty team.
  view.set("power", 1500);
  // Team indexes start at 0, so 1 is the second, empty team and the button reads "2 / 2". An empty
  // team would sum to 0, which shows that the 1.500 comes from the view.
  view.set("team", 1);
  s.set_state(view);
  EXPECT_EQ(s.power_line(), "Poder 1.500");
  EXPECT_EQ(s.team_button()->text(), "Equipo 2 / 2");
  EXPECT_EQ(s.leader_name(), "Sin espíritu desplegado");
  EXPECT_EQ(SpiritsScreen::thousands(1234567), "1.234.567");
  // The dots group the digits by threes from the right, and a minus sign is dropped.
  EXPECT_EQ(SpiritsScreen::thousands(-999), "999");
}

TEST(SpiritsScreen, CombinePickAndItsRequest) {
  // A pick takes four copies, starting with the selected spirit: both ember_wisp, then both
  // moss_pup. The three lotus_wisp do not count towards it, although they stand earlier in the
  // list than ember_wisp.
  const List two_and_two = {owned("moss_pup", 1, 2), owned("lotus_wisp", 1, 3),
                            owned("ember_wisp", 1, 2)};
  EXPECT_EQ(SpiritsScreen::combine_pick(two_and_two, "ember_wisp"),
            (Texts{"ember_wisp", "ember_wisp", "moss_pup", "moss_pup"}));
  // Here moss_pup and ember_wisp give 2 + 1 = 3, one short of four, and the four lotus_wisp do not
  // fill the gap, so the pick is empty.
  const List three = {owned("moss_pup", 1, 2), owned("ember_wisp", 1, 1),
                      owned("lotus_wisp", 1, 4)};
  EXPECT_TRUE(SpiritsScreen::combine_pick(three, "ember_wisp").empty());
  EXPECT_TRUE(SpiritsScreen::combine_pick(three, "jade_fox").empty()) << "not owned";

  SpiritsScreen s;
  s.set_state(Dict{{"owned", List{owned("wandering_crystal", 1, 4), owned("forest_sprout", 1, 4)}},
                   {"teams", List{List{"wandering_crystal"}, List{}}}});
  s.open();
  std::vector<std::pair<std::string, std::string>> asked;
  // Connected after open() on purpose: opening sends a refresh request of its own, which would
  // take the first place in the list and upset the indexes below.
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { asked.emplace_back(op, v); });
  s.select("wandering_crystal");
  EXPECT_FALSE(s.combine_button()->disabled());
  EXPECT_TRUE(s.lead_button()->disabled()) << "already the leader";
  EXPECT_EQ(s.deploy_button()->text(), "Quitar");
  s.combine_button()->pressed.emit();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "spirit_combine");
  EXPECT_LE(asked[0].second.size(), Net::WORLD_VALUE_CUT);
  // The value is read back through combine_ids instead of being compared as text, so the check
  // holds whatever short form the request uses.
  EXPECT_EQ(Spirits::combine_ids(asked[0].second), Texts(4, "wandering_crystal"));
  // The longest pick of every catalogue spirit fits the cut, and the server reads plain ids too.
  for (const Spirits::Entry& e : Spirits::CATALOG) {
    const Texts four(4, std::string(e.id));
    EXPECT_LE(Spirits::combine_value(four).size(), Net::WORLD_VALUE_CUT) << e.id;
    EXPECT_EQ(Spirits::combine_ids(Spirits::combine_value(four)), four);
  }
  EXPECT_EQ(Spirits::combine_ids("moss_pup,moss_pup,ember_wisp,ember_wisp"),
            (Texts{"moss_pup", "moss_pup", "ember_wisp", "ember_wisp"}));
  s.select("forest_sprout");
  EXPECT_EQ(s.deploy_button()->text(), "Desplegar");
  // forest_sprout is in no team, yet it can be made leader at once, without being deployed first.
  EXPECT_FALSE(s.lead_button()->disabled());
  s.deploy_button()->pressed.emit();
  s.lead_button()->pressed.emit();
  s.team_button()->pressed.emit();
  // Entry 0 is the combine request, so the three presses follow from index 1 in the order they
  // were made. Changing team carries no value.
  EXPECT_EQ(asked[1], (std::pair<std::string, std::string>{"spirit_deploy", "forest_sprout"}));
  EXPECT_EQ(asked[2], (std::pair<std::string, std::string>{"spirit_lead", "forest_sprout"}));
  EXPECT_EQ(asked[3], (std::pair<std::string, std::string>{"spirit_team", ""}));
}

TEST(SpiritsScreen, AltarAndSummon) {
  SpiritsScreen s;
  std::vector<std::string> asked;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { asked.push_back(op + " " + v); });
  s.open();
  // This time the handler was connected before open(), so the refresh is recorded. Its value is
  // empty, which leaves the space at the end.
  EXPECT_EQ(asked, Texts{"spirit_refresh "});
  // The numbers sit on the edges: moss_pup is at the top level, 39 essence is one short of the 40
  // that quartz_imp needs, ember_wisp has exactly its 10 shards, and jade_fox has 12 of 40.
  s.set_state(Dict{{"owned", List{owned("moss_pup", 10, 1), owned("quartz_imp", 4, 1)}},
                   {"essence", 39},
                   {"shards", Dict{{"ember_wisp", 10}, {"jade_fox", 12}}}});
  s.select("moss_pup");
  EXPECT_EQ(s.altar_button()->text(), "Altar: nivel máximo");
  EXPECT_TRUE(s.altar_button()->disabled());
  EXPECT_FALSE(s.summon_button()->is_visible());
  s.select("quartz_imp");
  EXPECT_EQ(s.altar_button()->text(), "Altar (40 esencia)");
  EXPECT_TRUE(s.altar_button()->disabled());
  EXPECT_EQ(s.detail(), "Duende de Cuarzo · Común · Nv. 4 · " +
                            SpiritsScreen::effect_text("quartz_imp", 4) + " · Poder " +
                            SpiritsScreen::thousands(Spirits::power_of("quartz_imp", 4)) +
                            " · Habilidad: Coraza de Cuarzo");
  s.select("ember_wisp");
  ASSERT_TRUE(s.summon_button()->is_visible());
  EXPECT_EQ(s.summon_button()->text(), "Invocar (10/10)");
  EXPECT_FALSE(s.summon_button()->disabled());
  // A spirit that can be summoned is not owned yet, so it cannot be deployed. Its detail line
  // shows the level 1 effect as a preview.
  EXPECT_TRUE(s.deploy_button()->disabled());
  EXPECT_EQ(s.detail(), "Chispa de Brasa · Común · Fragmentos 10 / 10 · Desplegado: Ataque % +0.8");
  s.summon_button()->pressed.emit();
  EXPECT_EQ(asked.back(), "spirit_summon ember_wisp");
  s.select("jade_fox");
  EXPECT_EQ(s.summon_button()->text(), "Invocar (12/40)");
  EXPECT_TRUE(s.summon_button()->disabled());
  // Missing spirits come by shard progress: 10/10 before 12/40 before none.
  const Texts order = SpiritsScreen::missing(s.view());
  // The share decides, not the count: jade_fox has more shards, but 12/40 is 0.3 against 10/10,
  // which is 1.
  EXPECT_EQ(order[0], "ember_wisp");
  EXPECT_EQ(order[1], "jade_fox");
  // The selection survives a new view.
  s.set_state(Dict{{"essence", 5}});
  // The new view names neither the spirit nor its shards, and the selection still stays.
  EXPECT_EQ(s.selected(), "jade_fox");
}

// Compares how much a tile records while drawing, so it shows that a state adds something to the
// picture without fixing what it looks like.
struct SpiritTileDrawing : test::GuiTest {};

TEST_F(SpiritTileDrawing, EmptyLockedAndFilled) {
  auto& t = layer.make_child<SpiritTile>();
  t.set_rect(ui::Rect2(0, 0, 76, 76));
  const size_t empty = record(t).size();
  t.locked = true;
  t.lock_text = "Nv. 15";
  EXPECT_GT(record(t).size(), empty) << "the padlock and its level";
  t.spirit_name = "Zorro de Jade";
  t.rarity = 9;  // held to legendary
  // Rarity 9 is above the range and takes the colour of 3, the highest.
  EXPECT_EQ(SpiritTile::rarity_color(9), SpiritTile::rarity_color(3));
  // The tile is still locked when this is measured, so the growth checked below comes from the
  // deployed mark, the level and the copies alone.
  const size_t filled = record(t).size();
  t.deployed = true;
  t.level = 3;
  t.copies = 2;
  EXPECT_GT(record(t).size(), filled);
}

}  // namespace
