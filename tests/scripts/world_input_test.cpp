// The world input of the main scene controller without a server: keys in their order, the
// previews' gates, wheel zoom, and clicks that pick a player or walk the ground.
#include "scripts/world_input.hpp"

#include "art/contested_loot_fx.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/collision_world.hpp"
#include "scripts/account_flow.hpp"
#include "scripts/avatar.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/traveler.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/graphics.hpp"
#include "shared/net.hpp"
#include "shared/npc_db.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/scripts/controller_fixture.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <unistd.h>

#include <filesystem>

using namespace zerav;

namespace {

// A key press (or the system's repeat of it).
input::InputEvent key(SDL_Scancode k, bool repeat = false) {
  return test::key_event(k, true, repeat);
}

using test::button_event;

// Events go straight to the controller and the link records what it would send, so neither a
// window nor a server is needed.
class WorldInputTest : public test::ControllerTest {
 protected:
  void SetUp() override {
    test::ControllerTest::SetUp();
    m = &start({"--token=prueba"});
  }
  // Calls the handler directly, so its effect can be checked as soon as this returns.
  void send(input::InputEvent e) { m->_unhandled_input(e); }
  // Does by hand what joining a server would: the welcome, then a local avatar. Both steps count,
  // since F7 and F9 do nothing until player().me is set.
  void join() {
    m->_on_welcomed(1);
    auto& view = m->make_child<AvatarView>();
    view.set_name("Yo");
    me = m->player().me = &view;
  }
  // Puts the camera at `eye` looking at `at`.
  void aim(glm::vec3 eye, glm::vec3 at) {
    // lookAt gives the matrix from world to view, while a node's transform goes from its own space
    // to the world, hence the inverse. The up vector is +y, so the view must not point straight up
    // or down.
    m->rig->camera().set_global_transform(
        glm::inverse(glm::lookAt(eye, at, glm::vec3(0.0f, 1.0f, 0.0f))));
  }
  // Where a click at a screen point meets the world, as the controller casts it.
  std::optional<glm::vec3> ground_at(glm::vec2 screen) {
    const render::Camera3D& cam = m->rig->camera();
    // The ray depends on this size, so it has to match the view size the controller uses, or the
    // two would hit different points.
    const glm::vec2 size(1280.0f, 720.0f);
    const glm::dvec3 from(cam.project_ray_origin(screen, size));
    const auto hit = m->world->collision().ray(
        from, from + glm::dvec3(cam.project_ray_normal(screen, size)) * 200.0, 1);
    // Nothing within 200 units, as when looking at the sky, gives no point.
    if (!hit) return std::nullopt;
    return glm::vec3(hit->position);
  }
  Main* m = nullptr;
  // Null until join() has run.
  Node3D* me = nullptr;
};

TEST_F(WorldInputTest, GraphicsKeyWorksOnTheMenuAndPreviewsWaitForTheGame) {
  const std::string before = m->graphics;
  // Sent before the welcome: the graphics key has to work on the menu as well.
  send(key(SDL_SCANCODE_F10));
  EXPECT_NE(m->graphics, before);
  for (SDL_Scancode k : {SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9}) send(key(k));
  // -1 means that nothing has been previewed yet; the first preview moves it to 0.
  EXPECT_EQ(m->world_input->preview_chest, -1);
  EXPECT_EQ(m->world_input->preview_forge_case, -1);
  EXPECT_EQ(m->world_input->preview_hero, -1);
  m->_on_welcomed(1);  // joined, no local avatar yet: only the forge preview runs
  for (SDL_Scancode k : {SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9}) send(key(k));
  EXPECT_EQ(m->world_input->preview_chest, -1);
  EXPECT_EQ(m->world_input->preview_forge_case, 0);
  EXPECT_EQ(m->world_input->preview_hero, -1);
  m->player().me = &m->make_child<AvatarView>();
  // The first six presses go through 0 to 5 and the seventh comes back to 0.
  for (int i = 0; i < 7; ++i) send(key(SDL_SCANCODE_F7));
  EXPECT_EQ(m->world_input->preview_chest, 0);  // six kinds, then the first again
  send(key(SDL_SCANCODE_F9, true));             // repeats do nothing
  // The avatar is there by now, so only the repeat flag can have held this one back.
  EXPECT_EQ(m->world_input->preview_hero, -1);
}

TEST_F(WorldInputTest, TheLootPreviewShowsTheNextKindAheadAndOpensItWhenItsTimeIsUp) {
  join();
  me->set_position(Terrain::on_ground(4.0, 6.0));
  // The camera stands 6 behind on +z, so "ahead" is towards -z; that is why the chest's z must be
  // below 6.
  aim(me->position() + glm::vec3(0.0f, 3.0f, 6.0f), me->position());
  auto chest = [&]() -> ContestedLoot* {
    for (Node& c : m->children()) {
      // A chest waiting to be deleted can still be a child of the controller, so it is skipped;
      // otherwise the old preview could be found in place of the new one.
      if (auto* loot = dynamic_cast<ContestedLoot*>(&c); loot && !loot->is_queued_for_deletion())
        return loot;
    }
    return nullptr;
  };
  m->world_input->preview_loot(0.5);
  ContestedLoot* first = chest();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, "green:C");
  EXPECT_DOUBLE_EQ(first->seconds, 0.5);
  // 5 m ahead of the player, away from the camera, on the ground.
  const glm::vec3 at = first->position();
  // Measured on x and z only, since the terrain may rise or fall between the player and the chest.
  EXPECT_NEAR(glm::distance(glm::vec2(at.x, at.z), glm::vec2(4.0f, 6.0f)), 5.0f, 0.05f);
  EXPECT_LT(at.z, 6.0f);
  EXPECT_NEAR(at.y, Terrain::height(at.x, at.z), 1e-4);
  EXPECT_EQ(m->hud->notice(), "Prueba: " + BossChests::title_of_kind("green:C"));
  EXPECT_FALSE(first->claimed());
  // Up to 40 steps, about 0.67 s, leave some room after the 0.5 s; the loop ends as soon as the
  // chest is claimed.
  for (int i = 0; i < 40 && !first->claimed(); ++i) tree_->step(1.0 / 60.0);
  EXPECT_TRUE(first->claimed()) << "opened as if won once its time is up";
  // The next preview moves on to the second kind, and chest() must find the new one.
  m->world_input->preview_loot(0.5);
  ASSERT_TRUE(chest());
  EXPECT_EQ(chest()->kind, "blue:B");
}

TEST_F(WorldInputTest, EscapeClosesAScreenFirstThenReleasesMouseLook) {
  join();
  // Tab turns mouse look on, and ASSERT makes sure of it, since the next key is meant to turn it
  // off.
  send(key(SDL_SCANCODE_TAB));
  ASSERT_TRUE(m->rig->mouse_look);
  send(key(SDL_SCANCODE_I));  // a screen key releases mouse look and opens its screen
  EXPECT_FALSE(m->rig->mouse_look);
  EXPECT_TRUE(m->hud->screens.at("gear")->is_visible());
  // Turns mouse look on again with the screen still open, so Escape has two things it could end.
  // One press closes the screen and leaves mouse look; the second ends it.
  send(key(SDL_SCANCODE_TAB));
  send(key(SDL_SCANCODE_ESCAPE));
  EXPECT_FALSE(m->hud->screens.at("gear")->is_visible());
  EXPECT_TRUE(m->rig->mouse_look);
  send(key(SDL_SCANCODE_ESCAPE));
  EXPECT_FALSE(m->rig->mouse_look);
}

TEST_F(WorldInputTest, ActionKeysAndTheWheel) {
  join();
  send(key(SDL_SCANCODE_SPACE));
  // back() needs at least one recorded call, so an empty list ends the test here.
  ASSERT_FALSE(link.calls.empty());
  EXPECT_EQ(link.calls.back().first, "c_action");
  EXPECT_EQ(link.calls.back().second[0].as_text(), "jump");
  const float d = m->rig->distance;
  input::InputEvent wheel;
  wheel.type = input::EventType::MOUSE_WHEEL;
  wheel.wheel = {0.0f, 1.0f};
  send(wheel);
  // One notch up brings the camera nearer by 1 and one notch down takes it back. Both are measured
  // from the starting distance, so its value does not matter.
  EXPECT_FLOAT_EQ(m->rig->distance, d - 1.0f);
  wheel.wheel = {0.0f, -1.0f};
  send(wheel);
  EXPECT_FLOAT_EQ(m->rig->distance, d);
}

TEST_F(WorldInputTest, ClickPicksAPlayerOrWalksTheGround) {
  join();
  aim({0.0f, 12.0f, 12.0f}, {0.0f, 0.0f, 0.0f});
  // A little below the middle of the 1280 x 720 view, where the tilted camera surely meets the
  // ground.
  const glm::vec2 centre(640.0f, 420.0f);
  const auto hit = ground_at(centre);
  ASSERT_TRUE(hit) << "the camera looks at the ground";
  Dict other;
  other.set("id", int64_t(5));
  // Half a unit beside the hit point, so the pick has to allow some distance and not need an exact
  // hit.
  other.set("pos", glm::vec3(hit->x + 0.5f, 0.0f, hit->z));
  m->views().on_snapshot(List{Value(other)}, {});
  // A click is a press and a release at the same point, so both are sent.
  send(button_event(input::MOUSE_LEFT, true, centre));
  send(button_event(input::MOUSE_LEFT, false, centre));
  EXPECT_EQ(m->views().player_target, 5);
  EXPECT_FALSE(m->traveler->active());

  // An empty snapshot takes the other player away, so the same click now reaches the ground.
  m->views().on_snapshot(List{}, {});
  // Left over from an earlier walk. The click must clear it, or reaching the new place would set
  // off the old arrival.
  m->player().pending_arrival = "mine";
  send(button_event(input::MOUSE_LEFT, true, centre));
  send(button_event(input::MOUSE_LEFT, false, centre));
  EXPECT_EQ(m->views().player_target, -1);
  EXPECT_TRUE(m->player().pending_arrival.empty());
  ASSERT_TRUE(m->traveler->active());
  // A walk to a clicked point ends without a word, unlike the visit to an NPC further down.
  EXPECT_TRUE(m->traveler->quiet());
  EXPECT_NEAR(m->traveler->path().back().x, hit->x, 1e-3f);
  EXPECT_NEAR(m->traveler->path().back().z, hit->z, 1e-3f);

  // The sky stops the walk and picks nothing.
  m->views().player_target = 5;
  // From a height of 3 the view points up towards 40, and the top edge of the screen is higher
  // still, so the ray meets nothing.
  aim({0.0f, 3.0f, 0.0f}, {0.0f, 40.0f, -30.0f});
  ASSERT_FALSE(ground_at({640.0f, 0.0f}));
  send(button_event(input::MOUSE_LEFT, true, {640.0f, 0.0f}));
  send(button_event(input::MOUSE_LEFT, false, {640.0f, 0.0f}));
  // The walk from the click before was still active, so this shows that a click on the sky stops
  // it, while the target set by hand stays.
  EXPECT_FALSE(m->traveler->active());
  EXPECT_EQ(m->views().player_target, 5);
}

TEST_F(WorldInputTest, DialogueShortcutsOpenScreensOrWalkToTheirNpc) {
  join();
  // Opened first so that the shortcut has a dialogue to hide.
  m->hud->dialog->open("drakkon", {}, {});
  m->world_input->shortcut("forge");
  EXPECT_FALSE(m->hud->dialog->is_visible());
  EXPECT_TRUE(m->hud->screens.at("forge")->is_visible());
  // Closed so that the next shortcut starts with no screen in the way.
  m->hud->close_screens();
  m->world_input->shortcut("pillars");
  ASSERT_TRUE(m->traveler->active());
  EXPECT_FALSE(m->traveler->quiet()) << "a visit says when it arrives";
  const glm::vec3 corvo = NpcDb::find("anciano_corvo")->pos;
  // The path stops 1.6 short of the NPC, measured flat, so the player ends up beside him and not
  // on top of him.
  EXPECT_NEAR(Rules::flat_distance(m->traveler->path().back(), corvo), 1.6, 1e-3);
  EXPECT_EQ(m->player().pending_arrival, "talk:anciano_corvo") << "the talk on arrival";
  // Stopped by hand, so that an active walk after the unknown shortcut could only have come from
  // it.
  m->traveler->stop();
  m->world_input->shortcut("nada");  // only hides the dialogue
  EXPECT_FALSE(m->traveler->active());
}

TEST_F(WorldInputTest, TheMarkerIsAHiddenRing) {
  ASSERT_NE(m->marker, nullptr);
  EXPECT_EQ(m->marker->name(), "Destino");
  EXPECT_FALSE(m->marker->is_visible());
  // The cast gives null for any other node type, so this proves that the marker is a mesh that can
  // be drawn.
  EXPECT_NE(dynamic_cast<render::MeshInstance3D*>(m->marker), nullptr);
}

}  // namespace
