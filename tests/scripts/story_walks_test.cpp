// Story navigation: the walk each quest type asks for, the points of a hunt and of the mining
// walk, the refusals of story walks in rooms and outside the valley, a locked quest that only
// opens its giver's dialogue, arrival actions that happen only on arrival, trips over the world
// map's legs (the portal first, then the destination with AUTO, the gate's refusals, a new travel
// request that cancels both, the patience), the story line given only when it changes, the NPC
// watch with overlapping ranges, and the travel cast's sounds.
#include "scripts/story_walks.hpp"

#include "audio/sfx.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/story_talk.hpp"
#include "scripts/traveler.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/domains.hpp"
#include "shared/npc_db.hpp"
#include "shared/quest_db.hpp"
#include "shared/rules.hpp"
#include "shared/teleports.hpp"
#include "shared/terrain.hpp"
#include "tests/scripts/controller_fixture.hpp"
#include "ui/hud.hpp"
#include "ui/minimap.hpp"
#include "ui/quest_line.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

using namespace zerav;
using Kind = StoryWalk::Walk::Kind;

namespace {

// The chronicle step of a quest id.
int64_t step_of(std::string_view id) {
  for (int64_t s = 0; s < QuestDb::COUNT; ++s) {
    if (QuestDb::current(Dict{{"step", s}, {"count", int64_t(0)}}).get_text("id") == id) return s;
  }
  ADD_FAILURE() << id;
  return 0;
}

TEST(StoryWalkRules, EachQuestTypeAsksForItsWalk) {
  struct Case {
    std::string_view type, target;
    Kind kind;
    std::string_view npc, arrival, text;
    glm::vec3 point;
  };
  const glm::vec3 hunt = StoryWalk::hunt_point(1);
  const glm::vec3 none(0.0f);
  const Case cases[] = {
      {"talk", "vane", Kind::VISIT, "vane", "", "", none},
      {"kill_mob", "wolf", Kind::GO, "", "auto:attack", "", hunt},
      {"gather_herb", "", Kind::GO, "", "auto:attack", "", hunt},
      {"gather_iron", "", Kind::GO, "", "auto:attack", "", hunt},
      {"mine_crystal", "", Kind::GO, "", "auto:gather", "", {0.0f, 0.0f, -25.6f}},
      {"upgrade_gear", "", Kind::SCREEN, "", "", "forge", none},
      {"upgrade_meridian", "", Kind::VISIT, "lin_yue", "", "", none},
      {"upgrade_skill", "", Kind::VISIT, "lin_yue", "", "", none},
      {"upgrade_pillar", "", Kind::VISIT, "anciano_corvo", "", "", none},
      {"shop", "", Kind::VISIT, "jin_bao", "", "", none},
      {"meditate", "", Kind::GO, "", "say:Quedate quieto y respirá", "", {-7.5f, 0.0f, 3.5f}},
      {"enter_sanctum", "", Kind::GO, "", "", "", {-13.0f, 0.0f, -13.0f}},
      {"move_fly", "jump", Kind::NOTICE, "", "", "Saltá", none},
      {"dance", "", Kind::NONE, "", "", "", none},
  };
  for (const Case& c : cases) {
    const Dict quest{{"type", c.type}, {"target", c.target}, {"guide", "Saltá"}};
    const StoryWalk::Walk w = StoryWalk::plan(quest);
    EXPECT_EQ(w.kind, c.kind) << c.type;
    EXPECT_EQ(w.npc, c.npc) << c.type;
    EXPECT_EQ(w.arrival, c.arrival) << c.type;
    EXPECT_EQ(w.text, c.text) << c.type;
    EXPECT_LT(glm::distance(w.point, c.point), 1e-4f) << c.type;
  }
  EXPECT_EQ(StoryWalk::plan({}).kind, Kind::NONE) << "the chronicle is complete";
  // Vein 1 at (27, 0, 8): its camp at about (35.15, 0, 10.41), the hunt at (30.26, 0, 8.97).
  EXPECT_NEAR(hunt.x, 30.26f, 0.01f);
  EXPECT_NEAR(hunt.z, 8.97f, 0.01f);
  // A visit stops 1.6 m short toward the origin; an NPC at the origin gives no direction.
  const glm::vec3 v = StoryWalk::visit_point({6.0f, 0.0f, -8.0f});
  EXPECT_NEAR(Rules::flat_distance(v, {6.0f, 0.0f, -8.0f}), 1.6, 1e-5);
  const glm::vec3 o = StoryWalk::visit_point(glm::vec3(0.0f));
  EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.z));
  EXPECT_LE(Rules::flat_distance(o, glm::vec3(0.0f)), NpcDb::TALK_RANGE);
}

TEST(StoryWalkRules, TripsAreRefusedInRoomsAndAtAClosedPortal) {
  const glm::vec3 valley(0.0f, 0.0f, 20.0f), ruins(420.0f, 0.0f, 30.0f), room(800.0f, 0.0f, 5.0f);
  const int64_t before_gate = step_of("c4_frontera");
  struct Case {
    glm::vec3 from, to;
    int level;
    int64_t step;
    std::string refusal;
  };
  const Case cases[] = {
      {room, valley, 50, Teleports::ALL_DONE, "Primero salí de la sala (Menú, Salas)"},
      {valley, {30.0f, 0.0f, -40.0f}, 1, 0, ""},  // same domain: no gate
      {valley, ruins, 1, Teleports::ALL_DONE, Teleports::portal_message(1, 1, Teleports::ALL_DONE)},
      {valley, ruins, 60, before_gate, Teleports::portal_message(1, 60, before_gate)},
      {valley, ruins, 60, Teleports::ALL_DONE, ""},
      {ruins, valley, 1, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoryWalk::trip_refusal(c.from, c.to, c.level, c.step), c.refusal)
        << c.from.x << " -> " << c.to.x << " level " << c.level;
  }
  EXPECT_NE(Teleports::portal_message(1, 1, Teleports::ALL_DONE).find("nivel"), std::string::npos);
  EXPECT_NE(Teleports::portal_message(1, 60, before_gate).find("«"), std::string::npos);
}

// --- The controller's side ------------------------------------------------------------------

class Walks : public test::ControllerTest {
 protected:
  void SetUp() override {
    test::ControllerTest::SetUp();
    start({"--token=t", "--no-cinematics"});
    main_->_on_welcomed(2);
  }
  AvatarView& join_at(glm::vec3 at, int64_t level = 3) {
    Dict r{{"id", int64_t(2)}, {"pos", glm::dvec3(at)}, {"hp", 100.0},   {"max_hp", 100.0},
           {"name", "Ana"},    {"hero", "kaelen"},      {"level", level}};
    main_->views().last_self = Dict{{"speed_mult", 1.0}};
    main_->views().on_snapshot(List{Value(r)}, {});
    return *main_->player().me;
  }
  void story_at(int64_t step) {
    Dict story{{"quest", Dict{{"step", step}, {"count", int64_t(0)}}}, {"progress", Dict{}}};
    main_->views().story = story;
  }
  glm::vec3 goal() const { return main_->traveler->path().back(); }
  const std::string& pending() const { return main_->player().pending_arrival; }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tree_->step(1.0 / 60.0);
  }
  const glm::vec3 TOWN = Terrain::on_ground(0.0, 6.0);
};

TEST_F(Walks, TheStoryButtonWalksByQuestTypeAndLockedQuestsOnlyTell) {
  Main& m = *main_;
  join_at(TOWN);
  m.hud->story_pressed.emit();
  EXPECT_FALSE(m.traveler->active()) << "no story record yet";
  // The first quest: talk to Shen Yun; the walk ends short of him and talks on arrival.
  story_at(0);
  m.hud->story_pressed.emit();
  ASSERT_TRUE(m.traveler->active());
  EXPECT_EQ(m.hud->notice(), "En camino");
  EXPECT_NEAR(Rules::flat_distance(goal(), NpcDb::find("shen_yun")->pos), 1.6, 1e-3);
  EXPECT_EQ(pending(), "talk:shen_yun");
  ticks(1);
  EXPECT_TRUE(m.marker->is_visible()) << "the ring at the walk's end";
  EXPECT_LT(Rules::flat_distance(m.marker->position(), goal()), 1e-3);
  // A locked quest opens its giver's dialogue with what is missing and does not walk.
  m.traveler->stop();
  m.player().pending_arrival.clear();
  story_at(6);
  m.hud->story_pressed.emit();
  EXPECT_FALSE(m.traveler->active());
  EXPECT_TRUE(m.hud->dialog->is_visible());
  EXPECT_EQ(m.hud->dialog->npc, QuestDb::current(Dict{{"step", int64_t(6)}}).get_text("giver"));
  m.hud->dialog->close();
  // The hunt walks to the first camp and starts AUTO hunting on arrival only.
  story_at(step_of("c2_lobos"));
  m.hud->story_pressed.emit();
  ASSERT_TRUE(m.traveler->active());
  EXPECT_LT(Rules::flat_distance(goal(), StoryWalk::hunt_point(1)), 1e-3);
  EXPECT_FALSE(m.auto_pilot->attack);
  m.traveler->arrived.emit();
  EXPECT_TRUE(m.auto_pilot->attack);
  EXPECT_TRUE(m.hud->auto_attack());
  EXPECT_TRUE(pending().empty()) << "taken once";
  // A meditation walk tells its line only on arrival; a new walk switches AUTO off.
  story_at(step_of("c3_meditar"));
  m.hud->story_pressed.emit();
  EXPECT_FALSE(m.auto_pilot->attack);
  EXPECT_FALSE(m.hud->auto_attack());
  EXPECT_EQ(m.hud->notice(), "En camino");
  m.traveler->arrived.emit();
  EXPECT_EQ(m.hud->notice(), "Quedate quieto y respirá");
  // The sanctum walk has nothing to do on arrival; the forge quest opens the forge.
  story_at(step_of("c2_temple"));
  m.hud->story_pressed.emit();
  EXPECT_TRUE(m.hud->screens.at("forge")->is_visible());
  // "move_fly" quests only say their guide.
  m.hud->close_screens();
  m.traveler->stop();
  story_at(1);
  m.hud->story_pressed.emit();
  EXPECT_EQ(m.hud->notice(), QuestDb::current(Dict{{"step", int64_t(1)}}).get_text("guide"));
  EXPECT_FALSE(m.traveler->active());
}

TEST_F(Walks, StoryWalksAreRefusedInRoomsAndLeadBackFromTheRuins) {
  Main& m = *main_;
  story_at(0);
  AvatarView& me = join_at(TOWN);
  me.place(glm::dvec3(Terrain::on_ground(805.0, 3.0)));
  m.hud->story_pressed.emit();
  EXPECT_EQ(m.hud->notice(), "Primero salí de la sala (Menú, Salas)");
  EXPECT_FALSE(m.traveler->active());
  me.place(glm::dvec3(Terrain::on_ground(415.0, 10.0)));
  m.hud->story_pressed.emit();
  ASSERT_TRUE(m.traveler->active());
  EXPECT_LT(Rules::flat_distance(goal(), Domains::PORTALS[1].at), 1e-3);
  EXPECT_EQ(m.hud->notice(), "Primero volvé al valle") << "after \"En camino\"";
  EXPECT_TRUE(pending().empty()) << "nothing happens at the portal";
}

TEST_F(Walks, ATripWalksThroughThePortalThenStartsAutoOrIsDropped) {
  Main& m = *main_;
  story_at(Teleports::ALL_DONE);
  AvatarView& me = join_at(TOWN, 60);
  const glm::vec3 spot(453.0f, 0.0f, -37.0f);
  m.hud->trip_requested.emit(spot, "attack", "Bosque de Bambú");
  ASSERT_TRUE(m.walks().trip().has_value());
  EXPECT_LT(Rules::flat_distance(goal(), Domains::PORTALS[0].at), 1e-3) << "the portal first";
  EXPECT_TRUE(pending().empty());
  // The server moves the player through; the next leg starts at the end of that frame.
  me.place(glm::dvec3(Domains::PORTALS[0].arrive));
  me.server_position = Domains::PORTALS[0].arrive;
  m.walks().domain_changed();
  ticks(1);
  EXPECT_FALSE(m.walks().trip().has_value()) << "the last leg began";
  EXPECT_LT(Rules::flat_distance(goal(), spot), 1e-3);
  EXPECT_EQ(pending(), "auto:attack");
  m.traveler->arrived.emit();
  EXPECT_TRUE(m.auto_pilot->attack);

  // A travel request between the legs drops both the trip and the AUTO start.
  m.auto_pilot->reset();
  me.place(glm::dvec3(TOWN));
  me.server_position = TOWN;
  m.hud->trip_requested.emit(spot, "gather", "Veta");
  ASSERT_TRUE(m.walks().trip().has_value());
  m.hud->travel_requested.emit(glm::vec3(3.0f, 0.0f, 10.0f));
  EXPECT_FALSE(m.walks().trip().has_value());
  m.walks().domain_changed();
  ticks(1);
  m.traveler->arrived.emit();
  EXPECT_FALSE(m.auto_pilot->gather);

  // A trip whose portal leg took longer than its patience is dropped on arrival.
  m.hud->trip_requested.emit(spot, "attack", "Bosque");
  EXPECT_EQ(m.hud->notice(), "En camino") << "after \"Rumbo a Bosque\"";
  ASSERT_TRUE(m.walks().trip().has_value());
  m.walks().trip()->at_ms -= StoryWalk::TRIP_PATIENCE_MS + 1;
  me.place(glm::dvec3(Domains::PORTALS[0].arrive));
  me.server_position = Domains::PORTALS[0].arrive;
  m.walks().domain_changed();
  ticks(1);
  EXPECT_FALSE(m.walks().trip().has_value());
  EXPECT_LT(Rules::flat_distance(goal(), Domains::PORTALS[0].at), 1e-3) << "no last leg";
  EXPECT_TRUE(pending().empty());
}

TEST_F(Walks, TheGateRefusesATripBelowTheRuinsLevelOrBeforeItsQuest) {
  Main& m = *main_;
  story_at(0);
  join_at(TOWN, 1);
  m.hud->trip_requested.emit(glm::vec3(453.0f, 0.0f, -37.0f), "attack", "Bosque");
  EXPECT_EQ(m.hud->notice(), Teleports::portal_message(1, 1, 0));
  EXPECT_FALSE(m.walks().trip().has_value());
  EXPECT_FALSE(m.traveler->active());
}

TEST_F(Walks, TheStoryLineIsGivenOnlyWhenItChanges) {
  Main& m = *main_;
  join_at(TOWN);
  story_at(0);
  m.player().refresh_story();
  EXPECT_EQ(m.hud->quest_line->story().get_text("title"), "1. La voz del Refugio");
  ASSERT_TRUE(m.hud->layer->minimap->objective().has_value());
  EXPECT_EQ(*m.hud->layer->minimap->objective(), NpcDb::find("shen_yun")->pos);
  // Something else in the quest line: the same story line is not given again.
  m.hud->quest_line->set_story(Dict{{"title", "otra"}, {"detail", ""}, {"locked", false}});
  m.player().refresh_story();
  EXPECT_EQ(m.hud->quest_line->story().get_text("title"), "otra");
  story_at(1);
  m.player().refresh_story();
  EXPECT_EQ(m.hud->quest_line->story().get_text("title"), "1. Salto sobre la grieta");
  EXPECT_EQ(m.hud->quest_line->story().get_text("detail"), "Saltá dos veces (Espacio) (0/2)");
  story_at(QuestDb::COUNT);
  m.player().refresh_story();
  EXPECT_EQ(m.hud->quest_line->story().get_text("title"), "Crónica completa");
  EXPECT_FALSE(m.hud->layer->minimap->objective().has_value()) << "no pin once complete";
}

TEST_F(Walks, TheWatchGreetsTheLaterOfTwoNpcsAndClosesTheDialogueWhenLeft) {
  Main& m = *main_;
  story_at(0);
  join_at(TOWN);
  // Shen Yun and Lin Yue stand 5.7 m apart: between them both are in range.
  const glm::vec3 both = (NpcDb::find("shen_yun")->pos + NpcDb::find("lin_yue")->pos) * 0.5f;
  m.player().watch_folk(both);
  EXPECT_EQ(m.views().nearby_npc, "lin_yue") << "the later one in the table";
  EXPECT_EQ(m.hud->notice(), "E: hablar con Dama Lin Yue");
  m.player().do_action("mine");  // talks instead of mining
  EXPECT_TRUE(m.hud->dialog->is_visible());
  EXPECT_EQ(m.hud->dialog->npc, "lin_yue");
  m.player().watch_folk(NpcDb::find("shen_yun")->pos);
  EXPECT_EQ(m.hud->notice(), "E: hablar con Maestro Shen Yun");
  EXPECT_TRUE(m.hud->dialog->is_visible()) << "still near someone";
  m.player().watch_folk(glm::vec3(30.0f, 0.0f, 30.0f));
  EXPECT_EQ(m.views().nearby_npc, "");
  EXPECT_FALSE(m.hud->dialog->is_visible());
  // Every tick watches the predicted body.
  AvatarView& me = *m.player().me;
  me.place(glm::dvec3(Terrain::on_ground(-2.5, -3.5)));
  me.server_position = me.position();
  ticks(2);
  EXPECT_EQ(m.views().nearby_npc, "shen_yun");
}

TEST_F(Walks, ACastThatBreaksOffStopsItsChargeAndPlaysTheCancel) {
  Main& m = *main_;
  join_at(TOWN);
  StoryWalks& w = m.walks();
  int64_t now = 100000;
  w.now_ms = [&now] { return now; };
  auto sounds = [](std::string_view id) { return Sfx::playing(id); };
  // Completed: the teleport event follows the cast, the charge plays out and no cancel is heard.
  w.travel_sound(0.2);
  ticks(1);
  const int charging = sounds("tp_charge");
  w.travel_sound(0.6);
  ticks(1);
  EXPECT_EQ(sounds("tp_charge"), charging) << "started once";
  w.travel_sound(0.0);
  now += 50;
  w.teleported();
  now += 350;
  ticks(30);
  EXPECT_EQ(sounds("tp_cancel"), 0);
  EXPECT_EQ(sounds("tp_charge"), charging);
  // Broken off: 0.35 s later the charge stops and the cancel plays.
  now += 5000;
  w.travel_sound(0.3);
  ticks(1);
  const int both = sounds("tp_charge");
  w.travel_sound(0.0);
  ticks(10);
  EXPECT_EQ(sounds("tp_cancel"), 0) << "not before 0.35 s";
  ticks(20);
  if (charging > 0) {  // a build whose synthesizer has the sounds
    EXPECT_EQ(sounds("tp_cancel"), 1);
    EXPECT_EQ(sounds("tp_charge"), both - 1) << "the broken charge was stopped";
  }
}

}  // namespace
