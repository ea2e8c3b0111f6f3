// The HUD's part in the clan, arena, rooms, raids and chronicle screens: the records it is
// handed reach them, and their requests leave as the HUD's own signals (the chronicle's replay
// after every screen is closed).
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "ui/arena_screen.hpp"
#include "ui/chronicle_screen.hpp"
#include "ui/clan_screen.hpp"
#include "ui/daily_screens.hpp"
#include "ui/hud.hpp"
#include "ui/rooms_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zerav;

namespace {

using Sent = std::vector<std::pair<std::string, std::string>>;

TEST(HudActivityFeeds, RecordsReachTheirScreens) {
  SceneTree tree;
  tree.root().make_child<ui::Gui>();
  auto& hud = tree.root().make_child<Hud>();
  // The HUD returns its screens by id as a common base, so each cast has to name the class that
  // belongs to that id.
  auto& clan = *static_cast<ClanScreen*>(hud.screen(ScreenId::CLAN));
  auto& arena = *static_cast<ArenaScreen*>(hud.screen(ScreenId::ARENA));
  auto& rooms = *static_cast<RoomsScreen*>(hud.screen(ScreenId::ROOMS));
  auto& raids = *static_cast<RaidsScreen*>(hud.screen(ScreenId::RAIDS));

  hud.set_record("clan", Value(Dict{{"name", "Loto"}, {"members", List{}}}));
  EXPECT_EQ(clan.clan().get_text("name"), "Loto");
  // The owners go by position: the first of the six is the north vein, and empty names are veins
  // without an owner.
  hud.set_record("war", Value(Dict{{"owners", List{"Loto", "", "", "", "", ""}}}));
  hud.open_screen("clan");
  EXPECT_NE(clan.veins().find("Veta norte:  Loto"), std::string::npos);

  hud.set_record("arena", Value(Dict{{"rating", 1234}}));
  hud.open_screen("arena");
  EXPECT_EQ(arena.view().rating, "1234");

  // The room inside the nested "world" record is what brings up the leave button.
  hud.set_record("world", Value(Dict{{"world", Dict{{"room", "Cisterna Astral"}}},
                                     {"notoriety", 100},
                                     {"dominion", "Loto"}}));
  hud.open_screen("rooms");
  EXPECT_EQ(rooms.info_line(), "Dominio del Valle: Loto\nNotoriedad: 100 (Buscado)");
  EXPECT_TRUE(rooms.leave_button()->is_visible());

  // The party record names its leader by id, so the HUD must first know that the player is 7.
  // Leader 8 is then someone else, and leader 7 is the player.
  hud.set_record("players", Value(Dict{{"me", 7}, {"rows", List{}}}));
  const List two{Dict{{"id", 7}, {"name", "Yo"}}, Dict{{"id", 8}, {"name", "Wen"}}};
  hud.set_record("party", Value(Dict{{"members", two}, {"leader", 8}}));
  EXPECT_TRUE(raids.in_party);
  EXPECT_FALSE(raids.leader);
  hud.set_record("party", Value(Dict{{"members", two}, {"leader", 7}}));
  EXPECT_TRUE(raids.leader);
  EXPECT_FALSE(raids.boss_buttons().front()->disabled()) << "redrawn though hidden";
  // An empty record means the player has left the party.
  hud.set_record("party", Value(Dict{}));
  EXPECT_FALSE(raids.in_party);
  // A boss id that is not known reads "?". The phase counts from 0 in the record and from 1 on
  // screen, so 2 becomes "Fase 3".
  hud.set_record("raid", Value(Dict{{"boss", "x"}, {"phase", 2}, {"phase_name", "Desesperación"}}));
  hud.open_screen("raids");
  EXPECT_EQ(raids.state_line(), "Estás en la sala de ?. Fase 3: Desesperación.");
}

TEST(HudActivityFeeds, RequestsLeaveAsTheHudsSignals) {
  SceneTree tree;
  tree.root().make_child<ui::Gui>();
  auto& hud = tree.root().make_child<Hud>();
  // The arena and the board share the world signal and are told apart by the operation's name,
  // while the clan has a signal of its own.
  Sent clan, world;
  std::vector<std::string> claims;
  std::vector<int64_t> replays;
  hud.clan_requested.connect(
      tree.root(), [&](const std::string& op, const std::string& v) { clan.emplace_back(op, v); });
  hud.world_requested.connect(
      tree.root(), [&](const std::string& op, const std::string& v) { world.emplace_back(op, v); });
  hud.claim_requested.connect(tree.root(), [&](const std::string& id) { claims.push_back(id); });
  hud.cinematic_requested.connect(tree.root(), [&](int64_t c) { replays.push_back(c); });

  // Opening a screen is itself what sends the refresh, with an empty value. The events screen adds
  // none to these two lists; its claim goes out when the button is pressed.
  hud.open_screen("clan");
  hud.open_screen("arena");
  hud.open_screen("board");
  hud.open_screen("events");
  static_cast<CheckinScreen*>(hud.screen(ScreenId::EVENTS))->claim_button()->pressed.emit();
  EXPECT_EQ(clan, (Sent{{"refresh", ""}}));
  EXPECT_EQ(world, (Sent{{"arena_refresh", ""}, {"board_refresh", ""}}));
  EXPECT_EQ(claims, std::vector<std::string>{"checkin"});

  hud.open_screen("chronicle");
  auto& chronicle = *static_cast<ChronicleScreen*>(hud.screen(ScreenId::CHRONICLE));
  // The first button replays chapter number 1, not 0, and the screen must already be closed when
  // the signal has been handled.
  chronicle.replay_buttons()[0]->pressed.emit();
  EXPECT_EQ(replays, std::vector<int64_t>{1});
  EXPECT_FALSE(chronicle.is_visible()) << "every screen closes for the replay";
}

}  // namespace
