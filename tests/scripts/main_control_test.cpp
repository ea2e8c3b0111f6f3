// The controller's views and local control without a server: snapshots create, feed and free
// avatar views (the own one only after the first self record), monster rows create views
// that hide rather than go, and the fixed tick sends camera-turned key input, moves the local
// body, keeps it out of every boss body and snaps it back when the server is far away; the
// target bar and ring follow the target, a dying creature dissolves, a raid styles its monster
// and feeds the raid bar, and another player's double jump shows its rune.
#include "art/beast.hpp"
#include "art/contested_loot_fx.hpp"
#include "art/dissolve.hpp"
#include "art/humanoid.hpp"
#include "art/target_outline.hpp"
#include "art/valley.hpp"
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/server_events.hpp"
#include "scripts/target_pick.hpp"

#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/line_edit.hpp"
#include "shared/boss_body.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/events_db.hpp"
#include "shared/graphics.hpp"
#include "shared/monster_net.hpp"
#include "shared/net.hpp"
#include "shared/raid_rules.hpp"
#include "shared/rules.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/terrain.hpp"
#include "shared/zone_manager.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/scripts/controller_fixture.hpp"
#include "ui/hud.hpp"
#include "vfx_hd/status_fx.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Runs the controller as player 2 with no server: snapshots, monster packs and events are handed
// straight to its views, and what it sends is read from link. Row id 2 is therefore the own player
// in every test, and other ids are strangers.
class Control : public test::ControllerTest {
 protected:
  void SetUp() override {
    test::ControllerTest::SetUp();
    start({"--token=t"});
    // The player reads its keys through this pointer, so key() decides what is held and no real
    // keyboard is involved.
    main_->player().keys = &keys_;
    main_->_on_welcomed(2);
  }
  // A healthy level 3 row with the fields the views read; a test that needs more, such as a
  // channel or a bad position, sets it on the returned Dict.
  static Dict row(int64_t id, glm::vec3 pos, const std::string& name = "Ana") {
    Dict r;
    r.set("id", id);
    r.set("pos", glm::dvec3(pos));
    r.set("yaw", 0.0);
    r.set("hp", 100.0);
    r.set("max_hp", 100.0);
    r.set("name", name);
    r.set("hero", "kaelen");
    r.set("level", 3);
    return r;
  }
  // A key stays held over later ticks until it is sent again with down set to false.
  void key(SDL_Scancode code, bool down) { keys_.apply(test::key_event(code, down)); }
  // Each step is 1/60 s, so 30 ticks are half a second of play.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tree_->step(1.0 / 60.0);
  }
  // Joins with the self record and the own row at a point of open, flat ground.
  AvatarView& join_at(glm::vec3 at) {
    // The self record has to be in place before the snapshot: without it the own row creates no
    // avatar and me would still be null at the return. The returned reference lasts only while
    // later snapshots keep row 2, since views of missing rows are freed.
    main_->views().last_self = Dict{{"speed_mult", 1.0}};
    main_->views().on_snapshot(List{Value(row(2, at))}, {});
    return *main_->player().me;
  }
  input::Input keys_;
};

// The height comes from the terrain, so a row placed here starts on the ground and has no fall to
// finish first.
const glm::vec3 TOWN = Terrain::on_ground(0.0, 6.0);

TEST_F(Control, OwnViewWaitsForTheSelfRecordAndMissingRowsAreFreed) {
  Main& m = *main_;
  // No self record has arrived yet, so of these two rows only Lyra's may produce a view.
  m.views().on_snapshot(List{Value(row(2, TOWN)), Value(row(7, TOWN + glm::vec3(3, 0, 0), "Lyra"))},
                        {});
  EXPECT_EQ(m.player().me, nullptr) << "no own avatar before the first self record";
  ASSERT_EQ(m.views().avatars.size(), 1u);
  EXPECT_FALSE(m.views().avatars.at(7)->is_local);
  AvatarView& me = join_at(TOWN);
  EXPECT_TRUE(me.is_local);
  EXPECT_EQ(m.rig->target, &me);
  EXPECT_EQ(m.views().avatars.size(), 1u) << "the snapshot without Lyra frees her view";
  EXPECT_EQ(m.views().my_data.get_float("speed_mult"), 1.0)
      << "the self record merged over the row";
}

TEST_F(Control, MonsterRowsBeyondTheIdSpaceAreDroppedAndAbsentOnesHidden) {
  Main& m = *main_;
  join_at(TOWN);
  // The end is exclusive: it is the first id that belongs to no monster, so packing it beside id 0
  // tests the exact border.
  const int64_t end = TargetPick::monster_id_end();
  // Rows go through the real packing, so on_monsters receives them in the same form as from the
  // network.
  auto pack = [&](std::vector<int64_t> ids) {
    List entries;
    for (int64_t id : ids) {
      Dict e;
      e.set("id", id);
      e.set("pos", glm::dvec3(TOWN + glm::vec3(4, 0, 0)));
      e.set("hp", 50.0);
      entries.push_back(e);
    }
    return MonsterNet::pack(entries, TOWN);
  };
  m.views().on_monsters(pack({0, end}));
  ASSERT_EQ(m.views().monsters.size(), 1u);
  EXPECT_TRUE(m.views().monsters.at(0)->is_visible());
  // An empty pack is a valid message that says no monster is near. The view stays in the map,
  // which is why at(0) still works below and the next pack can simply show it again.
  m.views().on_monsters(pack({}));
  EXPECT_FALSE(m.views().monsters.at(0)->is_visible()) << "hidden, not freed";
  m.views().on_monsters(pack({0}));
  EXPECT_TRUE(m.views().monsters.at(0)->is_visible());
}

TEST_F(Control, KeysAreTurnedByTheCameraAndSentEveryTick) {
  Main& m = *main_;
  AvatarView& me = join_at(TOWN);
  struct Case {
    float yaw;
    glm::vec2 want;
  };
  key(SDL_SCANCODE_W, true);
  // W means away from the camera: at yaw 0 that is -z, sent as (0, -1), and after a quarter turn
  // it is -x, sent as (-1, 0).
  for (const Case c : {Case{0.0f, {0.0f, -1.0f}}, Case{1.5707964f, {-1.0f, 0.0f}}}) {
    m.rig->set_view(c.yaw, m.rig->pitch);
    // Drops the calls made under the earlier yaw, so the last c_input below was turned by the
    // current one.
    link.calls.clear();
    ticks(3);
    const auto inputs = link.of("c_input");
    // inputs.back() needs at least one entry, so this must stop the test and not just record a
    // failure.
    ASSERT_GE(inputs.size(), 2u);
    const glm::dvec2 sent = inputs.back()[0].as_vec2();
    EXPECT_NEAR(sent.x, c.want.x, 1e-5) << c.yaw;
    EXPECT_NEAR(sent.y, c.want.y, 1e-5) << c.yaw;
  }
  // W is let go before D goes down; held together they would send a diagonal and the body would
  // cover less ground along x.
  key(SDL_SCANCODE_W, false);
  const glm::vec3 before = me.position();
  key(SDL_SCANCODE_D, true);
  m.rig->set_view(0.0f, m.rig->pitch);
  // No snapshot moves this position on, so the gap grows as the body runs. Below 5 m a running
  // body is at most eased slowly, which leaves it well over 1 m ahead after half a second.
  me.server_position = before + glm::vec3(0.5f, 0, 0);  // the server agrees closely
  ticks(30);
  EXPECT_GT(me.position().x, before.x + 1.0f) << "the body moved by the shared step";
}

TEST_F(Control, TypingInTheChatSendsZeroMovementEveryTick) {
  join_at(TOWN);
  auto& gui = tree_->root().make_child<ui::Gui>();
  auto& field = gui.make_child<ui::LineEdit>();
  // Focus in a text field is what makes the HUD report typing; the check that follows makes sure
  // the zeros below come from that and not from a key that never arrived.
  field.grab_focus();
  ASSERT_TRUE(main_->hud->is_typing());
  key(SDL_SCANCODE_W, true);
  link.calls.clear();
  ticks(3);
  const auto inputs = link.of("c_input");
  ASSERT_GE(inputs.size(), 2u);
  // Zero movement is still sent, not left out, so a W held while typing shows up as standing
  // still.
  for (const List& in : inputs) EXPECT_EQ(in[0].as_vec2(), glm::dvec2(0.0));
}

TEST_F(Control, AStrikeIsPredictedOnlyWhenUnlockedAliveAndPaidFor) {
  Main& m = *main_;
  join_at(TOWN);
  struct Case {
    std::string kind;
    int level;
    double chi;
    bool dead;
    bool may;
  };
  const std::vector<Case> cases = {
      {"attack", 1, 0.0, false, true},    // costs no chi
      {"skill", 1, 0.0, false, false},    // not enough chi
      {"skill", 1, 500.0, false, true},   //
      {"whirl", 1, 500.0, false, false},  // unlocked at level 2
      {"whirl", 2, 500.0, false, true},   //
      {"attack", 5, 500.0, true, false},  // dead
  };
  // Each case writes all three fields, so nothing carries over from the one before. The whirl row
  // at level 1 has plenty of chi, which leaves the level as the only possible reason for the
  // refusal.
  for (const Case& c : cases) {
    m.views().my_data.set("level", c.level);
    m.views().my_data.set("chi", c.chi);
    m.views().my_data.set("dead", c.dead);
    EXPECT_EQ(m.player().may_strike(c.kind), c.may) << c.kind << " " << c.level << " " << c.chi;
  }
}

TEST_F(Control, TheValleyBossTakesTheBossTheWorldNames) {
  Main& m = *main_;
  int64_t boss = -1;
  // Stops at the first fixed monster of kind boss; boss stays -1 if there is none, and the
  // assertion then ends the test before that id is used.
  for (int64_t id = 0; id < SpotSpawns::fixed_count() && boss < 0; ++id) {
    if (SpotSpawns::kind_of(id) == "boss") boss = id;
  }
  ASSERT_GE(boss, 0);
  join_at(TOWN);
  Dict e;
  e.set("id", boss);
  e.set("pos", glm::dvec3(TOWN + glm::vec3(30, 0, 0)));
  e.set("hp", 5000.0);
  // The monster's view is made before the world names a boss, so the snapshot further down has to
  // restyle a view that already exists.
  m.views().on_monsters(MonsterNet::pack(List{Value(e)}, TOWN));
  const std::string named = BossEncounterManager::all()->front().dict().get_text("id");
  m.views().last_self.set("world", Dict{{"boss", named}});
  m.views().on_snapshot(List{Value(row(2, TOWN))}, {});
  EXPECT_EQ(m.views().monsters.at(boss)->boss_id(), named);
}

TEST_F(Control, AFarServerPositionSnapsTheBody) {
  Main& m = *main_;
  AvatarView& me = join_at(TOWN);
  // 6 m is past the 5 m limit, so one tick must cover the whole gap. The fastest ease, at rate 6,
  // would move only about 0.57 m in that tick.
  me.server_position = TOWN + glm::vec3(6.0f, 0.0f, 0.0f);
  ticks(1);
  EXPECT_NEAR(me.position().x, me.server_position.x, 1e-3);
  (void)m;
}

TEST_F(Control, TheOwnEntryWritesTheZoneLabelTheCharacterIsSavedWith) {
  Main& m = *main_;
  // An empty label for this spot would make the last comparison pass without anything having been
  // written.
  ASSERT_FALSE(ZoneManager::label(TOWN).empty());
  EXPECT_EQ(m.hud->zone_label, "");
  join_at(TOWN);
  EXPECT_EQ(m.hud->zone_label, ZoneManager::label(TOWN));
}

TEST_F(Control, AServerPositionThatIsNoNumberLeavesTheBodyWhereItWas) {
  Main& m = *main_;
  AvatarView& me = join_at(TOWN);
  // Lets the body come to rest first, so that ordinary settling is not mistaken for an effect of
  // the bad position.
  ticks(30);
  const glm::dvec3 settled = me.body().position;
  const glm::vec3 shown = me.position();
  // Straight into the view, as a row read without a check would put it.
  me.server_position = glm::vec3(std::nanf(""), 0.0f, 0.0f);
  // NaN spreads through any sum it enters, so a single tick that used it would leave the body
  // without a finite position from then on.
  ticks(10);
  EXPECT_TRUE(std::isfinite(me.body().position.x));
  EXPECT_NEAR(me.body().position.x, settled.x, 1e-6) << "the body keeps its place";
  EXPECT_NEAR(me.body().position.z, settled.z, 1e-6);
  EXPECT_NEAR(me.body().position.y, settled.y, 1e-2) << "it may still settle on the ground";
  EXPECT_NEAR(me.position().x, shown.x, 1e-6);
  // Through a snapshot: the view keeps the last good server position.
  me.server_position = TOWN;
  Dict bad = row(2, TOWN);
  bad.set("pos", glm::dvec3(std::nan(""), 1.0, 2.0));
  m.views().on_snapshot(List{Value(bad)}, {});
  // server_position was set to TOWN just before, so equality here shows that the row with NaN in x
  // was dropped as a whole, its valid y and z included.
  EXPECT_EQ(me.server_position, TOWN);
  EXPECT_EQ(glm::vec3(m.views().own_entry().get_vec3("pos")), TOWN) << "the own entry keeps it too";
  ticks(10);
  EXPECT_TRUE(std::isfinite(me.body().position.x));
  EXPECT_NEAR(me.position().x, shown.x, 1e-3);
  EXPECT_NEAR(me.position().z, shown.z, 1e-3);
}

TEST_F(Control, TheBodyIsKeptOutOfALairBoss) {
  Main& m = *main_;
  // The lair boss is the last spot monster; its row says it stands where the player does.
  const int64_t lair = SpotSpawns::fixed_count() + SpotSpawns::count() - 1;
  // Confirms that the id computed from the two counts really is a boss; a changed spawn table
  // would otherwise let the test push against an ordinary monster.
  ASSERT_TRUE(SpotSpawns::info(lair).get_bool("boss"));
  AvatarView& me = join_at(TOWN);
  Dict e;
  e.set("id", lair);
  // The 0.3 m offset gives the push a direction; with both at the same point there would be none.
  e.set("pos", glm::dvec3(TOWN + glm::vec3(0.3f, 0, 0)));
  e.set("hp", 500.0);
  m.views().on_monsters(MonsterNet::pack(List{Value(e)}, TOWN));
  // Whatever keeps the player out of boss bodies cannot go by kind alone, because this one would
  // be missed.
  ASSERT_NE(m.views().monsters.at(lair)->kind, "boss") << "a lair boss is not of kind boss";
  ticks(1);
  const glm::vec3 boss = m.views().monsters.at(lair)->position();
  const double flat = glm::length(glm::vec2(me.position().x - boss.x, me.position().z - boss.z));
  // Pushed onto the body's edge from 0.3 m inside it; the same tick's reconciliation then eases
  // it a tenth of the way back toward the server's (unpushed) position.
  EXPECT_GT(flat, 0.85 * BossBody::radius(""));
}

TEST_F(Control, AnEffectEventHangsTheStatusOverlayOnItsCarrierAtItsHead) {
  Main& m = *main_;
  AvatarView& me = join_at(TOWN);
  // Player 2 is the own id, so the overlay must hang on me.
  m.events()->on_event("effect", Dict{{"fx", "stun"}, {"player", int64_t(2)}, {"left", 3.0}});
  ASSERT_EQ(m.status_fx->live_count(), 1u);
  // The pivot carries its turn; the plate's own "Estado" label does not.
  Node* ring = nullptr;
  for (Node& c : me.children())
    if (c.name() == StatusFx::PIVOT && c.has_meta("spin")) ring = &c;
  ASSERT_NE(ring, nullptr);
  // On the figure's head, not on the name plate above it.
  EXPECT_NEAR(ring->as_node3d()->position().y, AvatarView::HEAD + 0.25, 1e-5);
  // No avatar has id 99, so the event has no carrier: it must add no overlay and leave the first
  // one alone.
  m.events()->on_event("effect", Dict{{"fx", "stun"}, {"player", int64_t(99)}, {"left", 3.0}});
  EXPECT_EQ(m.status_fx->live_count(), 1u);
}

}  // namespace

TEST_F(Control, TheTargetBarAndRingFollowTheTargetAndADeadWolfDissolves) {
  Main& m = *main_;
  int64_t wolf = -1, golem = -1;
  for (int64_t id = 0; id < SpotSpawns::fixed_count(); ++id) {
    const std::string kind = SpotSpawns::kind_of(id);
    if (kind == "wolf" && wolf < 0) wolf = id;
    if (kind == "golem" && golem < 0) golem = id;
  }
  ASSERT_GE(wolf, 0);
  ASSERT_GE(golem, 0);
  join_at(TOWN);
  // Sends one full update: the wolf 4 m away, alive or dead, the golem at the given distance, and
  // the rows of both players. The snapshot repeats Lyra every time because her view would be freed
  // otherwise.
  auto rows = [&](bool wolf_dead, float golem_at) {
    Dict w{{"id", wolf}, {"pos", glm::dvec3(TOWN + glm::vec3(4, 0, 0))}, {"hp", 50.0}};
    w.set("dead", wolf_dead);
    Dict g{{"id", golem}, {"pos", glm::dvec3(TOWN + glm::vec3(golem_at, 0, 0))}, {"hp", 500.0}};
    m.views().on_monsters(MonsterNet::pack(List{Value(w), Value(g)}, TOWN));
    m.views().on_snapshot(
        List{Value(row(2, TOWN)), Value(row(7, TOWN + glm::vec3(0, 0, 5), "Lyra"))}, {});
    ticks(1);  // rings taken away go at the end of the frame
  };
  auto ring = [&](int64_t id) { return Outline::ring_of(*m.views().monsters.at(id)->model); };
  // Counts rings under every monster view by name prefix, so a ring left behind on an earlier
  // target is found even if the current one is right.
  auto rings = [&] {
    int n = 0;
    for (const auto& [id, view] : m.views().monsters)
      for (Node& c : view->children()) n += c.name().rfind(Outline::NODE, 0) == 0;
    return n;
  };

  TargetBar& bar = *m.hud->target;
  rows(false, 8.0f);
  // Both monsters are alive and in reach; the wolf at 4 m is nearer than the golem at 8 m.
  ASSERT_EQ(m.views().target_id, wolf);
  ASSERT_NE(ring(wolf), nullptr);
  EXPECT_EQ(ring(wolf)->scale(), glm::vec3(1.0f));
  EXPECT_EQ(rings(), 1);
  EXPECT_TRUE(bar.is_visible());
  EXPECT_EQ(bar.target_key(), fmt::format("m:{}", wolf));
  const MonsterView& w = *m.views().monsters.at(wolf);
  EXPECT_EQ(bar.title(), fmt::format("{}  Nv. {}", w.display_name(), w.level()));
  EXPECT_EQ(bar.detail(), fmt::format("50 / {}", int64_t(std::round(w.max_hp()))));
  EXPECT_EQ(bar.tone(), ui::rgb(0xc0392b));

  // The wolf dies: a copy of its body burns away in the world, the golem is picked and ringed
  // gold and larger, and the wolf's ring goes.
  rows(true, 8.0f);
  // The dissolving copy lives apart from the wolf's view, so it is looked up by its group in the
  // tree and not among the view's children.
  EXPECT_EQ(m.tree()->group_count(Dissolve::GROUP), 1u);
  ASSERT_EQ(m.views().target_id, golem);
  ASSERT_NE(ring(golem), nullptr);
  EXPECT_EQ(ring(golem)->scale(), glm::vec3(Outline::ELITE_SCALE));
  EXPECT_EQ(ring(wolf), nullptr);
  EXPECT_EQ(rings(), 1);
  EXPECT_EQ(bar.title().rfind("Élite  ", 0), 0u);
  EXPECT_EQ(bar.tone(), ui::rgb(0xd98a2b));

  // A clicked player takes the target and the bar: no ring at all; nothing near: no ring and
  // no bar.
  m.views().player_target = 7;
  rows(true, 8.0f);
  EXPECT_EQ(rings(), 0);
  EXPECT_EQ(bar.target_key(), "p:7");
  EXPECT_EQ(bar.title(), "Lyra  Nv. 3");
  EXPECT_EQ(bar.detail(), "100 / 100");
  EXPECT_EQ(bar.tone(), ui::rgb(0x3f8fc0));
  // -1 means no player is chosen, so the pick falls back to the golem and its ring returns.
  m.views().player_target = -1;
  rows(true, 8.0f);
  EXPECT_EQ(rings(), 1);
  // At 40 m the golem is out of reach and the wolf at 4 m is dead, so nothing is left to target.
  rows(true, 40.0f);
  EXPECT_EQ(m.views().target_id, -1);
  EXPECT_EQ(rings(), 0);
  EXPECT_FALSE(bar.is_visible());
}

TEST_F(Control, ARaidStylesItsMonsterAndFeedsTheRaidBar) {
  Main& m = *main_;
  join_at(TOWN);
  const int64_t slot = SpotSpawns::fixed_count() + SpotSpawns::count();  // the first raid slot
  const Dict boss = BossEncounterManager::all()->front().dict();
  // The raid is announced before its monster's row arrives, with a full health of 8000. The row
  // itself gives only the current 6000, so the maximum and the bar have to use the raid's figure:
  // 6000 / 8000 = 75%.
  m.views().set_raid(RaidRules::view(boss.get_text("id"), slot, 8000.0, 0));
  Dict e{{"id", slot}, {"pos", glm::dvec3(TOWN + glm::vec3(6, 0, 0))}, {"hp", 6000.0}};
  m.views().on_monsters(MonsterNet::pack(List{Value(e)}, TOWN));
  ASSERT_EQ(m.views().monsters.count(slot), 1u);
  EXPECT_EQ(m.views().monsters.at(slot)->boss_id(), boss.get_text("id"));
  EXPECT_DOUBLE_EQ(m.views().monsters.at(slot)->max_hp(), 8000.0);
  ASSERT_TRUE(m.hud->raid_bar->is_visible());
  EXPECT_EQ(m.hud->raid_bar->detail(), "Fase 1: Despertar   75%");
  // An empty Dict is how the raid ends; the bar has to go even though the monster's view is still
  // there.
  m.views().set_raid({});  // the raid room left
  EXPECT_FALSE(m.hud->raid_bar->is_visible());
}

TEST_F(Control, AnotherPlayersDoubleJumpShowsItsRuneTheOwnIsNotShownTwice) {
  Main& m = *main_;
  join_at(TOWN);
  m.views().on_snapshot(List{Value(row(2, TOWN)), Value(row(7, TOWN + glm::vec3(3, 0, 0), "Lyra"))},
                        {});
  auto runes = [&] {
    int n = 0;
    for (Node& c : m.children()) n += c.name() == "Runa";
    return n;
  };
  // Id 2 is the own player, so the server's echo of the jump must add no rune.
  m.events()->on_event("hop", Dict{{"id", 2}, {"kind", "double_jump"}});
  EXPECT_EQ(runes(), 0);
  // The same stranger with a plain jump: the kind decides, not just whose jump it is.
  m.events()->on_event("hop", Dict{{"id", 7}, {"kind", "jump"}});
  EXPECT_EQ(runes(), 0);
  m.events()->on_event("hop", Dict{{"id", 7}, {"kind", "double_jump"}});
  EXPECT_EQ(runes(), 1);
  EXPECT_EQ(m.views().avatars.at(7)->model->action(), "flip");
}

TEST_F(Control, ABossBetweenTheCameraAndThePlayerFadesAndTheHeroShowsThrough) {
  Main& m = *main_;
  int64_t boss = -1;
  for (int64_t id = 0; id < SpotSpawns::fixed_count() && boss < 0; ++id) {
    if (SpotSpawns::kind_of(id) == "boss") boss = id;
  }
  ASSERT_GE(boss, 0);
  // Shader globals belong to the whole process, so another test may have declared this one
  // already; it is declared only when missing.
  if (!render::globals::get("zerav_focus"))
    render::globals::declare("zerav_focus", glm::vec3(0.0f));
  ticks(1);
  // A focus 10000 m below the ground stands for no player.
  EXPECT_EQ(std::get<glm::vec3>(*render::globals::get("zerav_focus")).y, -10000.0f)
      << "no local player yet";
  AvatarView& me = join_at(TOWN);
  ticks(2);
  EXPECT_NEAR(std::get<glm::vec3>(*render::globals::get("zerav_focus")).y, me.position().y + 1.1f,
              1e-4);
  const glm::vec3 eye = m.rig->camera().global_position();
  // Halfway along the line from the player to the camera, so a body standing there blocks the
  // view.
  const glm::vec3 between = glm::mix(me.position(), eye, 0.5f);
  auto place = [&](glm::vec3 at, bool dead) {
    Dict e;
    e.set("id", boss);
    e.set("pos", glm::dvec3(Terrain::on_ground(at.x, at.z)));
    e.set("hp", 5000.0);
    e.set("dead", dead);
    m.views().on_monsters(MonsterNet::pack(List{Value(e)}, TOWN));
  };
  place(between, false);
  MonsterView& view = *m.views().monsters.at(boss);
  ASSERT_NE(view.model, nullptr);
  // A third of a second gives the fade time to reach its final 0.55; it need not get there in one
  // tick.
  ticks(20);
  EXPECT_NEAR(view.model->metas().get_float("zerav_fade"), 0.55, 1e-6);
  ASSERT_NE(me.model, nullptr);
  EXPECT_TRUE(me.model->metas().get_bool("zerav_reveal"));
  // Dead, it comes back solid and the silhouette goes.
  place(between, true);
  ticks(20);
  // The fallback of -1 keeps a missing value from passing as 0: the fade must have been written
  // back to solid. The fallback of true in the next check does the same for the silhouette.
  EXPECT_EQ(view.model->metas().get_float("zerav_fade", -1.0), 0.0);
  EXPECT_FALSE(me.model->metas().get_bool("zerav_reveal", true));
}

TEST_F(Control, SnapshotsDriveTheVeinsChargeMiningAndHolder) {
  Main& m = *main_;
  join_at(TOWN);
  // The veins exist only after the build, and the snapshots below need them there to have
  // something to drive.
  m.valley->build();
  ASSERT_GE(m.valley->veins.size(), 2u);
  const glm::vec3 vein = Rules::VEINS[1];
  // The miner stands sqrt(2.5² + 2²) = 3.2 m from vein 1, close enough for her channel to count as
  // mining that vein and not vein 0.
  Dict miner = row(7, vein + glm::vec3(2.5f, 0.0f, 2.0f), "Minera");
  miner.set("channel", 0.4);
  m.views().my_clan = "Lotos";
  // Owners are listed by vein index: vein 0 belongs to nobody and vein 1 to Lotos.
  m.views().war.set("owners", List{"", "Lotos"});
  // The second list holds one charge count per vein. A count of 0 makes vein 0 inactive, and 3
  // makes vein 1 active.
  m.views().on_snapshot(List{Value(row(2, TOWN)), Value(miner)}, List{int64_t(0), int64_t(3)});
  EXPECT_FALSE(m.valley->veins[0]->active());
  EXPECT_TRUE(m.valley->veins[1]->active());
  EXPECT_FALSE(m.valley->veins[0]->mining());
  EXPECT_TRUE(m.valley->veins[1]->mining());
  EXPECT_EQ(m.valley->veins[1]->holder(), "Lotos");
  // A channel of 0 means she has stopped, although she still stands at the vein. The same snapshot
  // gives vein 0 one charge, which is enough to make it active again.
  miner.set("channel", 0.0);
  m.views().on_snapshot(List{Value(row(2, TOWN)), Value(miner)}, List{int64_t(1), int64_t(3)});
  EXPECT_TRUE(m.valley->veins[0]->active());
  EXPECT_FALSE(m.valley->veins[1]->mining());
}

TEST_F(Control, TheChestEventShowsOneChestThatTheClaimOpens) {
  Main& m = *main_;
  join_at(TOWN);
  // A replaced chest can remain a child until the end of the frame, so those already queued for
  // deletion are left out of the count.
  auto chests = [&] {
    std::vector<ContestedLoot*> out;
    for (Node& c : m.children()) {
      if (auto* chest = dynamic_cast<ContestedLoot*>(&c); chest && !chest->is_queued_for_deletion())
        out.push_back(chest);
    }
    return out;
  };
  const Dict chest{{"pos", glm::dvec3(TOWN + glm::vec3(3, 0, 0))}, {"seconds", 20.0}};
  m.events()->on_event("chest", chest);
  ASSERT_EQ(chests().size(), 1u);
  m.events()->on_event("chest", chest);
  ticks(1);
  ASSERT_EQ(chests().size(), 1u) << "a second chest replaces the first";
  // Exactly one step has been taken off the 20 seconds.
  EXPECT_NEAR(chests()[0]->time_left(), 20.0 - 1.0 / 60.0, 1e-6);
  // Winner 9 has no avatar here; the chest must open all the same.
  m.events()->on_event("chest_claim", Dict{{"winner", int64_t(9)}});
  EXPECT_TRUE(chests()[0]->claimed());
}

TEST_F(Control, TheWorldStatusShowsTheBossChestOnceWhileNoneIsShown) {
  Main& m = *main_;
  join_at(TOWN);
  auto chests = [&] {
    std::vector<ContestedLoot*> out;
    for (Node& c : m.children()) {
      if (auto* chest = dynamic_cast<ContestedLoot*>(&c); chest && !chest->is_queued_for_deletion())
        out.push_back(chest);
    }
    return out;
  };
  // The world status is part of the self record, so it is written there first and the snapshot
  // after it makes the views act on it.
  auto status = [&](double seconds) {
    m.views().last_self.set("world", Dict{{"chest", seconds}, {"chest_kind", "gold:SSS"}});
    m.views().on_snapshot(List{Value(row(2, TOWN))}, {});
  };
  status(1.0);
  EXPECT_TRUE(chests().empty()) << "a second or less left shows nothing";
  status(25.0);
  ASSERT_EQ(chests().size(), 1u);
  ContestedLoot* shown = chests()[0];
  EXPECT_EQ(shown->kind, "gold:SSS");
  EXPECT_DOUBLE_EQ(shown->seconds, 25.0);
  // The status carries no position, so the chest has to be placed at the boss spot, with its
  // height taken from the terrain.
  EXPECT_NEAR(shown->position().x, Events::BOSS_SPOT.x, 1e-4);
  EXPECT_NEAR(shown->position().z, Events::BOSS_SPOT.z, 1e-4);
  EXPECT_NEAR(shown->position().y, Terrain::height(Events::BOSS_SPOT.x, Events::BOSS_SPOT.z), 1e-4);
  status(24.0);
  ASSERT_EQ(chests().size(), 1u);
  // The pointers are compared because a replacement would also give a count of one, but with its
  // countdown started afresh.
  EXPECT_EQ(chests()[0], shown) << "the shown chest keeps its own countdown";
}
