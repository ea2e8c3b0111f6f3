// The hero body on a generated rig: the look repainted into a texture once per change, the
// talisman in the left hand, and the rig's points and carriers.
#include "art/humanoid.hpp"

#include <gtest/gtest.h>

#include "art/back_carry.hpp"
#include "art/blade_trail.hpp"
#include "art/character_assets.hpp"
#include "art/kit.hpp"
#include "art/strike_timing.hpp"
#include "engine/anim/model.hpp"
#include "engine/render/scene.hpp"
#include "shared/looks.hpp"
#include "shared/skins.hpp"
#include "tests/engine/anim/figure_fixture.hpp"

namespace zerav {
namespace {

// The figure's skinned body mesh.
render::MeshInstance3D* first_mesh(Node& n) {
  return n.find_as<render::MeshInstance3D>("Cuerpo");
}

std::unique_ptr<Humanoid> rig_body(std::string_view hero, bool textured,
                                   std::string_view skin = Skins::DEFAULT) {
  auto model = anim::instance(anim::testing::make_figure({.fingers = true}));
  EXPECT_TRUE(Assets::animate(*model, {}, hero));
  if (textured) {
    auto mat = std::make_shared<render::StandardMaterial>();
    mat->albedo_texture = render::Texture::from_image(render::Image(4, 4));
    first_mesh(*model)->material_override = mat;
  }
  auto b = std::make_unique<Humanoid>();
  b->hero = std::string(hero);
  b->skin = std::string(skin);
  b->build_on(std::move(model));
  return b;
}

TEST(RigBody, LookIsPaintedOnlyForANonDefaultCode) {
  auto b = rig_body("kaelen", true);
  render::MeshInstance3D* mesh = first_mesh(*b->model());
  const auto own = mesh->active_material(0);
  EXPECT_EQ(b->recolour_target(), nullptr) << "the default look paints nothing";
  b->set_look("120,100,100,0,");
  ASSERT_TRUE(b->recolour_target());
  const auto* painted =
      dynamic_cast<const render::StandardMaterial*>(mesh->active_material(0).get());
  ASSERT_TRUE(painted);
  EXPECT_EQ(painted->albedo_texture, b->recolour_target()->texture());
  const auto& params = b->recolour_target()->material->parameters();
  EXPECT_NEAR(std::get<float>(params.at("hue")), 120.0f / 360.0f, 1e-6f);
  EXPECT_EQ(std::get<glm::vec4>(params.at("hair")), glm::vec4(0.0f)) << "no hair colour";
  EXPECT_TRUE(b->recolour_target()->take_render());
  b->set_look(Looks::DEFAULT);
  EXPECT_EQ(mesh->active_material(0), own);
  // Without a texture there is nothing to repaint.
  auto plain = rig_body("kaelen", false);
  plain->set_look("120,100,100,0,");
  EXPECT_EQ(plain->recolour_target(), nullptr);
}

// The level follows the camera's distance, measured on every tenth frame: near, middle (20 m:
// the two-hand aim sleeps) and far (40 m: the tree is told to move every third frame, by all
// the time since it last moved).
TEST(RigBody, LevelOfDetailFollowsTheCameraEveryTenthFrame) {
  constexpr double DT = 1.0 / 60.0;
  Node3D world("mundo");
  auto& cam = world.make_child<render::Camera3D>("Cam");
  cam.set_position({0.0f, 0.0f, 20.0f});
  cam.make_current();
  Humanoid& b = world.add_child(rig_body("thorne", false));
  int aims = 0;
  b.add_weapon_pose(WeaponPose::TWO_HAND_AIM, [&](double) { ++aims; });
  for (int f = 1; f <= 9; ++f) b.step(DT);
  EXPECT_EQ(b.lod, 0) << "first measured on the tenth frame";
  EXPECT_EQ(aims, 9);
  b.step(DT);  // frame 10
  EXPECT_EQ(b.lod, 1);
  EXPECT_EQ(aims, 9) << "the two-hand aim sleeps beyond 18 m";
  EXPECT_EQ(b.tree()->update, anim::AnimationTree::Update::EVERY_FRAME);
  cam.set_position({0.0f, 0.0f, 40.0f});
  for (int f = 11; f <= 19; ++f) b.step(DT);
  EXPECT_EQ(b.lod, 1) << "only every tenth frame";
  b.step(DT);  // frame 20
  EXPECT_EQ(b.lod, 2);
  EXPECT_EQ(b.tree()->update, anim::AnimationTree::Update::MANUAL);
  const auto* idle =
      dynamic_cast<const anim::ClipNode*>(Assets::playback(b.tree())->state_node("idle"));
  ASSERT_TRUE(idle);
  const uint64_t updates = b.tree()->updates();
  const float clock = idle->time();
  b.step(DT);  // frame 21: the time of frames 20 and 21
  EXPECT_EQ(b.tree()->updates(), updates + 1);
  EXPECT_NEAR(idle->time() - clock, 2.0 * DT, 1e-5);
  b.step(DT);
  b.step(DT);
  EXPECT_EQ(b.tree()->updates(), updates + 1);
  b.step(DT);  // frame 24
  EXPECT_EQ(b.tree()->updates(), updates + 2);
  EXPECT_NEAR(idle->time() - clock, 5.0 * DT, 1e-5);
  // Back near: the tree updates itself again and the aim wakes.
  cam.set_position({0.0f, 0.0f, 5.0f});
  for (int f = 25; f <= 30; ++f) b.step(DT);
  EXPECT_EQ(b.lod, 0);
  EXPECT_EQ(b.tree()->update, anim::AnimationTree::Update::EVERY_FRAME);
  EXPECT_EQ(aims, 10);
}

// The bow hero's rig carries its own quiver: five arrows stand in its mouth, on the bone that
// carries the quiver, casting no shadow.
TEST(RigBody, ArrowsStandInTheRigsOwnQuiver) {
  auto vael = rig_body("vael", false);
  Node3D* arrows = vael->quiver();
  ASSERT_TRUE(arrows);
  EXPECT_EQ(arrows->name(), "FlechasDelCarcaj");
  EXPECT_EQ(arrows->parent(), vael->socket("QuiverSocket"));
  ASSERT_EQ(arrows->child_count(), 10u) << "a shaft and a feather each";
  for (const Node& n : arrows->children())
    EXPECT_FALSE(dynamic_cast<const render::MeshInstance3D&>(n).cast_shadow);
  // At rest the arrows stand at the mouth, their +y along the quiver from bottom to mouth.
  anim::Skeleton* skeleton = anim::first_skeleton(*vael->model());
  ASSERT_TRUE(skeleton);
  skeleton->reset_pose();
  skeleton->update_pose();
  const glm::mat4 model = vael->model()->global_transform();
  const glm::vec3 mouth = glm::vec3(model * glm::vec4(Humanoid::QUIVER_MOUTH, 1.0f));
  const glm::vec3 bottom = glm::vec3(model * glm::vec4(Humanoid::QUIVER_BOTTOM, 1.0f));
  EXPECT_LT(glm::distance(arrows->global_position(), mouth), 1e-3f);
  const glm::vec3 up = glm::normalize(glm::vec3(arrows->global_transform()[1]));
  EXPECT_GT(glm::dot(up, glm::normalize(mouth - bottom)), 0.999f);
  // Other heroes have no quiver.
  EXPECT_EQ(rig_body("kaelen", false)->quiver(), nullptr);
}

TEST(RigBody, TalismanInTheLeftHandAndTheDaggersCarriers) {
  auto suyin = rig_body("suyin", false);
  ASSERT_TRUE(suyin->talisman());
  EXPECT_EQ(suyin->cast_point(), suyin->talisman());
  auto sora = rig_body("sora", false);
  EXPECT_TRUE(sora->find_as<BackCarry>("Guardado_dagger"));
  EXPECT_TRUE(sora->find_as<BackCarry>("Guardado_dagger_left"));
  EXPECT_EQ(sora->find_as<BackCarry>("Guardado_dagger")->sheath != nullptr, true);
  auto vael = rig_body("vael", false);
  EXPECT_EQ(vael->weapon_node(), nullptr) << "a bow hero has no weapon holder";
  EXPECT_TRUE(vael->holster) << "its bow goes onto the back";
  EXPECT_TRUE(vael->find_child("Arco"));
  EXPECT_FALSE(vael->find_as<BackCarry>("Guardado_bow")) << "the bow stows itself";
  auto thorne = rig_body("thorne", false);
  ASSERT_TRUE(thorne->weapon_node());
  EXPECT_TRUE(thorne->weapon_node()->find_child("TipSocket"));
}

// Trails by weapon kind: span from the hero's style, else the kind's; tone from the skin's chi,
// else the style's; one per held weapon; none for the orb and the bow.
TEST(RigBody, TrailsFollowTheHeldWeapons) {
  struct Case {
    std::string_view hero, skin;
    size_t trails;
    float from, to;
    std::string_view tone;
    float glow;
  };
  const Case cases[] = {
      {"kaelen", "basica", 1, 0.15f, 1.05f, "ffcc66", 1.3f},
      {"kaelen", "dragon", 1, 0.15f, 1.05f, "ff6a1a", 1.3f},  // the skin's chi
      {"thorne", "basica", 1, 0.45f, 1.65f, "59e0a0", 1.5f},  // the style's own span
      {"sora", "basica", 2, 0.06f, 0.45f, "8a5cff", 1.4f},    // both daggers
      {"lyra", "basica", 0, 0, 0, "", 0},
      {"vael", "basica", 0, 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hero) + "/" + std::string(c.skin));
    auto b = rig_body(c.hero, false, c.skin);
    ASSERT_EQ(b->trails().size(), c.trails);
    for (const BladeTrail* t : b->trails()) {
      EXPECT_EQ(t->parent(), b.get());
      EXPECT_FLOAT_EQ(t->from, c.from);
      EXPECT_FLOAT_EQ(t->to, c.to);
      EXPECT_EQ(t->tone, glm::vec3(Kit::color(c.tone)));
      EXPECT_FLOAT_EQ(t->glow, c.glow);
    }
    if (c.trails == 2) {
      EXPECT_EQ(b->trails()[0]->weapon.get(), b->weapon_node());
      EXPECT_NE(b->trails()[1]->weapon.get(), b->weapon_node()) << "the off hand's";
    }
  }
}

// A trail is on only inside the hero's trail window of the armed action running, and every
// trail of the body takes the life the strike sets.
TEST(RigBody, TrailsDrawInsideTheStrikesWindow) {
  constexpr double DT = 1.0 / 60.0;
  auto b = rig_body("sora", false);
  ASSERT_EQ(b->trails().size(), 2u);
  b->set_trail_life(0.6);
  for (const BladeTrail* t : b->trails()) EXPECT_EQ(t->life, 0.6);
  b->engage();
  for (int i = 0; i < 30; ++i) b->step(DT);  // the daggers are out
  for (const BladeTrail* t : b->trails()) EXPECT_FALSE(t->active) << "not striking";
  b->play_action("attack");
  int on = 0, off = 0;
  for (int i = 0; i < 90; ++i) {
    b->step(DT);
    const bool running = b->action() == "attack" && b->action_time() > 0.0;
    const bool expected =
        running && StrikeTiming::trail_on("sora", "attack", b->action_length() - b->action_time());
    for (const BladeTrail* t : b->trails()) EXPECT_EQ(t->active, expected) << "frame " << i;
    (expected ? on : off)++;
  }
  EXPECT_GT(on, 3);
  EXPECT_GT(off, 3);
  b->set_trail_life(0.35);
  EXPECT_EQ(b->trails()[1]->life, 0.35);
}

}  // namespace
}  // namespace zerav

namespace zerav {
namespace {

// A dash cuts a strike once its recovery opens: a few frames after its first hit in the strike
// timing table, for the skill and the whirl as for the attack.
TEST(RigBody, ADashCutsAStrikeAfterItsFirstHit) {
  constexpr double DT = 1.0 / 120.0;
  for (const std::string_view action : {"attack", "skill", "whirl"}) {
    auto b = rig_body("kaelen", false);
    b->engage();
    for (int i = 0; i < 120; ++i) b->step(DT);
    b->play_action(action);
    ASSERT_GT(b->action_time(), 0.0);
    b->state = BodyState::DASH;
    double elapsed = 0.0;
    while (b->action_time() > 0.0 && elapsed < 3.0) {
      b->step(DT);
      elapsed += DT;
    }
    const double open = StrikeTiming::first_hit("kaelen", action) + 0.06;
    EXPECT_NEAR(elapsed, open, 2.5 * DT) << action;
  }
}

TEST(RigBody, ClipHolsterFiresTheDrawAndSheatheLayers) {
  auto model = anim::instance(anim::testing::make_figure({.fingers = true}));
  // Draw and sheathe clips of the rig's own, moving the right arm.
  auto* player = anim::first_player(*model);
  ASSERT_TRUE(player);
  auto lib = player->library("");
  ASSERT_TRUE(lib);
  for (const char* name : {"draw", "sheathe"}) {
    auto c = std::make_shared<anim::Clip>();
    c->name = name;
    c->length = 0.6f;
    c->add_track(anim::TrackKind::ROTATION, "RightArm").insert_key(0.0f, glm::quat(1, 0, 0, 0));
    lib->add(name, c);
  }
  player->add_library("", lib);  // tells the player its clips changed
  ASSERT_TRUE(Assets::animate(*model, {}, "thorne"));
  auto b = std::make_unique<Humanoid>();
  b->hero = "thorne";
  b->build_on(std::move(model));
  ASSERT_TRUE(b->holster);
  EXPECT_TRUE(b->holster->clip_driven());
  EXPECT_DOUBLE_EQ(b->holster->grab, 0.21);
  auto* chain = b->tree()->chain();
  for (int i = 0; i < 31; ++i) b->step(0.1);
  EXPECT_EQ(b->weapon_state(), "SHEATHING");
  EXPECT_TRUE(chain->layer_active("guardado"));
  for (int i = 0; i < 6; ++i) b->step(0.1);
  EXPECT_EQ(b->weapon_state(), "HOLSTERED");
  b->play_action("attack");
  EXPECT_NEAR(b->draw_delay(), 0.21, 1e-9) << "the grab moment";
  b->step(0.05);
  EXPECT_EQ(b->weapon_state(), "DRAWING");
  EXPECT_TRUE(chain->layer_active("desenfunde"));
}

}  // namespace
}  // namespace zerav
