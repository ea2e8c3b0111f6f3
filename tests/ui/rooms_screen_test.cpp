// The rooms and raids screens: the clock, each room's button by level, time left and being
// inside, the boss card and its chests (kept while the boss stays), notoriety and the ruling
// clan, and the raid list's buttons and state line by party and raid view.
#include "ui/rooms_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/boss_encounter_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zerav;

namespace {

using Sent = std::vector<std::pair<std::string, std::string>>;

// Builds the world record fed to the screen: the room the player is inside (empty for none), the
// seconds left today in each room, the seconds until the boss comes and the boss id. The defaults
// name no boss, so the room tests can leave that part out.
Dict world(std::string room, int64_t cistern, int64_t sanctum, int64_t boss_in = 90,
           std::string boss = "") {
  return Dict{{"room", std::move(room)},
              {"times", Dict{{"cistern", cistern}, {"sanctum", sanctum}}},
              {"boss_in", boss_in},
              {"boss", std::move(boss)}};
}

// Starts from the default status so the other fields keep their usual values and only the level
// varies.
Dict status_at(int64_t level) {
  Dict s = BaseScreen::default_status();
  s.set("level", level);
  return s;
}

TEST(RoomsScreenTest, Clock) {
  // Seconds are padded to two digits and minutes are not, so 65 gives 1:05. A negative time is
  // held at 0:00 instead of showing a minus sign.
  const std::pair<int64_t, const char*> cases[] = {
      {600, "10:00"}, {59, "0:59"}, {65, "1:05"}, {0, "0:00"}, {-4, "0:00"}};
  for (const auto& [s, want] : cases) EXPECT_EQ(RoomsScreen::clock(s), want) << s;
}

TEST(RoomsScreenTest, RoomButtons) {
  // Level 4 is one below the cistern's opening level, so the caption names that level and the time
  // left is not shown.
  auto e = RoomsScreen::entry_of(world("", 600, 300), "cistern", 4);
  EXPECT_EQ(e.caption, "Se abre en el nivel 5");
  EXPECT_FALSE(e.enabled);
  e = RoomsScreen::entry_of(world("", 600, 300), "cistern", 5);
  EXPECT_EQ(e.caption, "Entrar  (quedan 10:00 hoy)");
  EXPECT_TRUE(e.enabled);
  // Level 30 passed the level rule already, so the zero seconds alone keep this button disabled.
  e = RoomsScreen::entry_of(world("", 0, 300), "cistern", 30);
  EXPECT_FALSE(e.enabled) << "no time left today";
  // Being inside one room disables both entries, the other room's too, even with enough level and
  // time left.
  for (const char* room : {"cistern", "sanctum"}) {
    EXPECT_FALSE(RoomsScreen::entry_of(world("cistern", 600, 300), room, 30).enabled) << room;
  }

  SceneTree tree;
  auto& s = tree.root().make_child<RoomsScreen>();
  Sent sent;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { sent.emplace_back(op, v); });
  s.open();
  EXPECT_EQ(s.room_button(0)->text(), "Entrar") << "before the first world status";
  EXPECT_FALSE(s.leave_button()->is_visible());
  // Level 12 is enough for both rooms, so the disabled buttons below come from being inside the
  // sanctum.
  s.set_status(status_at(12));
  s.set_world(world("sanctum", 600, 120), 0, "");
  EXPECT_TRUE(s.leave_button()->is_visible());
  EXPECT_TRUE(s.room_button(0)->disabled());
  EXPECT_TRUE(s.room_button(1)->disabled());
  // Emitting the signal runs the button's handler directly, with no mouse input. The handler sends
  // the request and hides the screen, which is why it is opened again before the next record.
  s.leave_button()->pressed.emit();
  EXPECT_FALSE(s.is_visible()) << "the screen hides at once";
  s.open();
  s.set_world(world("", 600, 120), 0, "");
  EXPECT_EQ(s.room_button(1)->text(), "Entrar  (quedan 2:00 hoy)");
  s.room_button(1)->pressed.emit();
  // Comparing the whole list checks the order and that no extra request went out. Leaving carries
  // an empty value, entering carries the room id.
  EXPECT_EQ(sent, (Sent{{"leave_room", ""}, {"enter_room", "sanctum"}}));
}

TEST(RoomsScreenTest, NotorietyAndRuler) {
  // 99 and 100 sit on either side of the limit: the wanted mark appears from 100. An empty ruler
  // name reads as no owner.
  EXPECT_EQ(RoomsScreen::info_text(99, ""), "Dominio del Valle: sin dueño\nNotoriedad: 99");
  EXPECT_EQ(RoomsScreen::info_text(100, "Loto"),
            "Dominio del Valle: Loto\nNotoriedad: 100 (Buscado)");
}

TEST(RoomsScreenTest, BossCardAndChests) {
  // With an empty boss record there is no name line, and 0 seconds reads as the boss being present
  // instead of a countdown.
  EXPECT_EQ(RoomsScreen::boss_text({}, world("", 0, 0, 0, "nadie")),
            "Jefe del Valle: está en el valle");
  const Dict oni = BossEncounterManager::by_id("thunderous_oni_monk");
  ASSERT_FALSE(oni.empty()) << "the boss catalogue ships";
  // The name and recommended PC are read from the catalogue, so those may change freely, but level
  // 20 and the x2 line are fixed here and must match the shipped boss.
  EXPECT_EQ(RoomsScreen::boss_text(oni, world("", 0, 0, 65)),
            oni.get_text("name_es") + "\nJefe del Valle, nivel 20, PC recomendado " +
                std::to_string(oni.get_int("recommended_pc")) +
                "\nNivel Especial: dificultad x2\naparece en 1:05");
  // An unknown chest type leaves just the grade.
  EXPECT_EQ(RoomsScreen::chest_label("gold", "SS"), "Dorado SS");
  EXPECT_EQ(RoomsScreen::chest_label("nada", "A"), "A");

  SceneTree tree;
  auto& s = tree.root().make_child<RoomsScreen>();
  s.open();
  // An id with no boss behind it shows no portrait and does not count as a load.
  s.set_world(world("", 600, 300, 30, "nadie"), 0, "");
  EXPECT_FALSE(s.portrait_shown());
  EXPECT_EQ(s.boss_loads(), 0);
  s.set_world(world("", 600, 300, 30, "crystal_behemoth"), 0, "");
  EXPECT_TRUE(s.portrait_shown());
  EXPECT_EQ(s.boss_loads(), 1);
  // The number of chests comes from the catalogue, so the check follows changes to the loot table.
  const size_t chests = BossEncounterManager::by_id("crystal_behemoth")
                            .sub("contested_loot_table")
                            .sub_list("chests")
                            .size();
  EXPECT_EQ(s.chest_labels().size(), chests);
  EXPECT_EQ(s.chests_line(), "Cofres: Botín en Disputa");
  // Only the countdown moves, from 30 to 29 seconds: the text is rewritten while the load count
  // stays at 1. A different id further down brings the second load.
  s.set_world(world("", 600, 300, 29, "crystal_behemoth"), 0, "");
  EXPECT_EQ(s.boss_loads(), 1) << "the same boss again keeps its portrait and chests";
  EXPECT_NE(s.boss_line().find("aparece en 0:29"), std::string::npos);
  s.set_world(world("", 600, 300, 29, "thunderous_oni_monk"), 0, "");
  EXPECT_EQ(s.boss_loads(), 2);
}

TEST(RaidsScreenTest, ButtonsAndStateByPartyAndView) {
  SceneTree tree;
  auto& s = tree.root().make_child<RaidsScreen>();
  Sent sent;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { sent.emplace_back(op, v); });
  // Stops here on an empty list, since the button at index 0 is read further down.
  ASSERT_FALSE(s.bosses().empty());
  // Bosses run from lowest to highest recommended level, and equal levels may stand side by side.
  for (size_t i = 1; i < s.bosses().size(); ++i) {
    EXPECT_LE(s.bosses()[i - 1].dict().get_int("recommended_level"),
              s.bosses()[i].dict().get_int("recommended_level"));
  }
  s.set_status(status_at(25));
  s.open();
  EXPECT_TRUE(s.state_line().starts_with("Armá un grupo (/grupo invitar Nombre) de al menos 2."));
  for (ui::Button* b : s.boss_buttons()) EXPECT_TRUE(b->disabled());
  // The party fields are set directly, so the state line and buttons are brought up to date by
  // calling refresh_status.
  s.in_party = true;
  s.refresh_status();
  EXPECT_TRUE(s.state_line().starts_with("El líder abre la sala"));
  for (ui::Button* b : s.boss_buttons()) EXPECT_TRUE(b->disabled()) << "not the leader";
  s.leader = true;
  s.refresh_status();
  // A boss recommended at level 40 shows the level it opens at, still enabled.
  size_t at40 = s.bosses().size();
  // The list size stands for "not found", which the check after the loop turns into a failure
  // before the index is used.
  for (size_t i = 0; i < s.bosses().size(); ++i)
    if (s.bosses()[i].dict().get_int("recommended_level") == 40) at40 = i;
  ASSERT_LT(at40, s.bosses().size());
  EXPECT_EQ(s.boss_buttons()[at40]->text(), "Nivel 30");
  EXPECT_FALSE(s.boss_buttons()[at40]->disabled());
  EXPECT_EQ(s.boss_buttons()[0]->text(), "Abrir en grupo");
  s.boss_buttons()[at40]->pressed.emit();
  EXPECT_EQ(sent.back(), (std::pair<std::string, std::string>{
                             "raid_open", s.bosses()[at40].dict().get_text("id")}));
  EXPECT_FALSE(s.is_visible());

  s.open();
  // The record counts phases from zero, so phase 1 is shown as "Fase 2".
  s.set_raid(Dict{
      {"boss", s.bosses()[at40].dict().get_text("id")}, {"phase", 1}, {"phase_name", "Furia"}});
  EXPECT_EQ(s.state_line(), "Estás en la sala de " + s.bosses()[at40].dict().get_text("name_es") +
                                ". Fase 2: Furia.");
  EXPECT_TRUE(s.leave_button()->is_visible());
  // The player still leads a party here, so being in the raid room is what disables the buttons.
  for (ui::Button* b : s.boss_buttons()) EXPECT_TRUE(b->disabled()) << "inside a raid room";
  // An unknown boss id shows as "?", a missing phase counts as the first, and a missing phase name
  // leaves nothing before the full stop.
  EXPECT_EQ(RaidsScreen::state_text(Dict{{"boss", "x"}}, true), "Estás en la sala de ?. Fase 1: .");
  s.leave_button()->pressed.emit();
  EXPECT_EQ(sent.back(), (std::pair<std::string, std::string>{"raid_leave", ""}));
}

}  // namespace
