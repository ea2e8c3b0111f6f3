// A generated rig wearing Kaelen's sword: at rest it draws, after a few calm seconds the sword
// goes into its sheath at the hip, and an attack draws it again after the draw time and swings
// it with its trail.
#include "art/humanoid.hpp"

#include <gtest/gtest.h>

#include "art/back_carry.hpp"
#include "art/blade_trail.hpp"
#include "art/bow.hpp"
#include "art/character_assets.hpp"
#include "engine/anim/model.hpp"
#include "tests/engine/anim/figure_fixture.hpp"
#include "tests/engine/app/gl_fixture.hpp"

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

class GlRigBody : public GlRender {
 protected:
  Humanoid* body = nullptr;

  void stage(const std::string& hero = "kaelen") {
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.5f, -1.0f, -0.7f});
    viewport_->environment.ambient_color = {0.45f, 0.45f, 0.5f};
    viewport_->environment.background_color = {0.55f, 0.68f, 0.82f};
    auto model = anim::instance(anim::testing::make_figure({.fingers = true}));
    ASSERT_TRUE(model);
    ASSERT_TRUE(Assets::animate(*model, {}, hero));
    auto b = std::make_unique<Humanoid>();
    b->hero = hero;
    b->build_on(std::move(model));
    body = &world_->root().add_child(std::move(b));
    // Three quarters from the front left, where the left hip shows.
    add_camera({1.5f, 1.3f, 2.0f}, {0.0f, 0.95f, 0.0f});
  }
  void run_for(double seconds) {
    for (double t = 0.0; t < seconds; t += 1.0 / 30.0) world_->step(1.0 / 30.0);
  }
  Image shot(const std::string& name) {
    Image img = draw_offscreen({480, 480});
    EXPECT_TRUE(save_png(img, file(name)));
    return img;
  }
};

TEST_F(GlRigBody, SwordDrawnSheathedAndDrawnAgain) {
  stage();
  ASSERT_TRUE(body->on_rig());
  ASSERT_TRUE(body->holster);
  ASSERT_TRUE(body->socket("WeaponSocket_Right"));
  ASSERT_TRUE(body->socket("TrailSocket"));
  auto* carrier = body->find_as<BackCarry>("Guardado_sword");
  ASSERT_TRUE(carrier);
  ASSERT_TRUE(carrier->sheath);
  run_for(0.5);
  const glm::vec3 hand_at = body->weapon_node()->global_position();
  Node3D& hand = *body->socket("WeaponSocket_Right");
  const glm::vec3 grip = hand.to_local(hand_at);  // where the hand holds it
  shot("rig_espada_en_mano.png");
  run_for(4.0);
  EXPECT_EQ(body->weapon_state(), "HOLSTERED");
  const glm::vec3 sheathed_at = body->weapon_node()->global_position();
  shot("rig_espada_envainada.png");
  // Put away at the left hip, by the sheath's mouth.
  EXPECT_GT(sheathed_at.x, 0.1f);
  EXPECT_LT(glm::length(sheathed_at - carrier->sheath->global_position()), 0.4f);
  EXPECT_GT(glm::length(sheathed_at - hand_at), 0.15f);
  body->play_action("attack");
  EXPECT_NEAR(body->draw_delay(), 0.15, 1e-9);
  run_for(0.2);
  EXPECT_EQ(body->action(), "attack");
  EXPECT_NEAR(body->action_length(), 0.8, 1e-6) << "the rig's fallback action time";
  shot("rig_espada_golpe.png");
  EXPECT_EQ(Assets::playback(body->tree())->current_state(), "attack");
  // Inside the attack's trail window the sword leaves its ribbon; the body turns through the
  // strike so the ribbon sweeps wide.
  for (int f = 1; f <= 6; ++f) {
    body->set_rotation({0.0f, -0.25f * static_cast<float>(f), 0.0f});
    world_->step(1.0 / 30.0);
  }
  ASSERT_EQ(body->trails().size(), 1u);
  EXPECT_GT(body->trails()[0]->vertex_pairs(), 0u);
  shot("rig_espada_estela.png");
  run_for(1.0);
  EXPECT_EQ(body->trails()[0]->vertex_pairs(), 0u) << "aged out after the strike";
  EXPECT_EQ(Assets::playback(body->tree())->current_state(), "idle");
  // Back in the hand after the attack, ready, out of the sheath.
  EXPECT_EQ(body->weapon_state(), "COMBAT_READY");
  const glm::vec3 drawn_at = body->weapon_node()->global_position();
  EXPECT_LT(glm::length(hand.to_local(drawn_at) - grip), 0.02f) << "held as at the start";
  EXPECT_GT(glm::length(drawn_at - carrier->sheath->global_position()), 0.3f);
  shot("rig_espada_de_nuevo.png");
}

// Vael's bow: in the left hand at rest, drawn with the arrow nocked at the right hand (the
// string bent back to it) while the attack draws, and on the back once put away.
TEST_F(GlRigBody, BowDrawnLoosedAndStowed) {
  stage("vael");
  auto* bow = body->find_as<Bow>("Arco");
  ASSERT_TRUE(bow);
  body->engage();
  run_for(0.5);
  shot("rig_arco_en_mano.png");
  body->play_action("attack");
  for (int f = 0; f < 4; ++f) world_->step(1.0 / 60.0);
  EXPECT_TRUE(bow->arrow()->is_visible());
  EXPECT_LT(bow->nock().z, Bow::REST_NOCK.z) << "the string follows the drawing hand";
  shot("rig_arco_tensado.png");
  run_for(5.0);
  EXPECT_EQ(body->weapon_state(), "HOLSTERED");
  const glm::vec3 back = bow->global_position() - body->global_position();
  EXPECT_LT(back.z, -0.1f) << "behind the body";
  shot("rig_arco_guardado.png");
}

// Thorne's spear in its raised forward guard with the left hand on the shaft.
TEST_F(GlRigBody, SpearHeldInItsGuard) {
  stage("thorne");
  body->engage();
  run_for(0.6);
  const glm::vec3 along = glm::normalize(glm::vec3(body->weapon_node()->global_transform()[2]));
  EXPECT_GT(along.y, 0.2f);
  shot("rig_lanza_guardia.png");
}

}  // namespace
