// The bow on synthetic hands: its aim between the hands, the string on the drawing hand within
// reach and behind its line, the nocked arrow, the recoil of a release, the stowed pose and the
// bow standing still in the skin picker; and the bow and its draw pose on the generated rig.
#include "art/bow.hpp"
#include "art/bow_draw.hpp"
#include "art/character_assets.hpp"
#include "art/humanoid.hpp"
#include "art/weapon_holster.hpp"
#include "engine/anim/model.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/anim/two_bone_ik.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "tests/engine/anim/figure_fixture.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace zerav {
namespace {

constexpr double DT = 1.0 / 60.0;

struct Hands {
  Node3D root{"raiz"};
  Node3D* body = nullptr;
  Node3D* left = nullptr;
  Node3D* right = nullptr;
  Bow* bow = nullptr;
  Hands() {
    body = &root.make_child<Node3D>("Cuerpo");
    left = &body->make_child<Node3D>("Izquierda");
    right = &body->make_child<Node3D>("Derecha");
    left->set_position({0.2f, 1.4f, 0.6f});
    right->set_position({0.0f, 1.45f, 0.1f});
    auto b = std::make_unique<Bow>();
    b->left_hand = left;
    b->right_hand = right;
    b->body = body;
    bow = &body->add_child(std::move(b));
    bow->build();
  }
  glm::vec3 aim() const { return glm::normalize(glm::vec3(bow->global_transform()[2])); }
};

TEST(Bow, AimsBetweenTheHandsWhileDrawingAndTheStringFollowsTheHand) {
  Hands h;
  h.bow->drawing = true;
  h.bow->step(DT);
  const glm::vec3 line = glm::normalize(h.left->global_position() - h.right->global_position());
  EXPECT_NEAR(glm::dot(h.aim(), line), 1.0, 1e-5);
  EXPECT_NEAR(glm::distance(h.bow->global_position(), h.left->global_position()), 0.0, 1e-5);
  // The nock is the hand, in the bow's frame, and the arrow sits on it.
  const glm::vec3 hand = glm::vec3(glm::inverse(h.bow->global_transform()) *
                                   glm::vec4(h.right->global_position(), 1.0f));
  EXPECT_NEAR(glm::distance(h.bow->nock(), hand), 0.0, 1e-5);
  EXPECT_TRUE(h.bow->arrow()->is_visible());
  EXPECT_NEAR(glm::distance(h.bow->arrow()->position(), hand), 0.0, 1e-5);
  // The two string parts meet at the nock.
  const glm::mat4 low = h.bow->string_part(0)->transform();
  EXPECT_NEAR(glm::distance(glm::vec3(low * glm::vec4(0, 0.5f, 0, 1)), hand), 0.0, 1e-4);
  EXPECT_NEAR(glm::distance(glm::vec3(low * glm::vec4(0, -0.5f, 0, 1)),
                            glm::vec3(0, -Bow::TIP.y, Bow::TIP.z)),
              0.0, 1e-4);
}

TEST(Bow, OutOfReachOrInFrontTheStringRestsAndTheAimIsForward) {
  struct Case {
    glm::vec3 right;
    bool forward;  // the aim falls back to the body's forward
  };
  const std::vector<Case> cases = {
      {{0.2f, 1.4f, 0.55f}, true},    // closer than 0.08 m
      {{0.2f, 1.4f, 1.2f}, true},     // the hand line points backward
      {{0.2f, 1.4f, -0.3f}, false},   // farther than 0.65 m: the string rests
      {{0.2f, 1.45f, 0.62f}, true}};  // in front of the string line
  for (const Case& c : cases) {
    Hands h;
    h.right->set_position(c.right);
    h.bow->drawing = true;
    h.bow->step(DT);
    if (c.forward) {
      EXPECT_NEAR(glm::dot(h.aim(), glm::vec3(0, 0, 1)), 1.0, 1e-5);
    }
    EXPECT_NEAR(glm::distance(h.bow->nock(), Bow::REST_NOCK), 0.0, 1e-6);
  }
}

TEST(Bow, ALooseKicksBackForASixthOfASecondAndTheStringReturns) {
  Hands h;
  h.bow->drawing = true;
  h.bow->step(DT);
  const glm::vec3 held = h.bow->global_position();
  h.bow->drawing = false;
  double kicked = 0.0;
  for (int i = 0; i < 12; ++i) {
    h.bow->step(DT);
    kicked = std::max(kicked, double(glm::distance(h.bow->global_position(), held)));
    EXPECT_FALSE(h.bow->arrow()->is_visible());
  }
  EXPECT_GT(kicked, 0.5 * Bow::RECOIL_BACK * 0.5);
  EXPECT_LE(kicked, Bow::RECOIL_BACK + 1e-4);
  EXPECT_EQ(h.bow->recoil(), 0.0);
  EXPECT_NEAR(glm::distance(h.bow->global_position(), held), 0.0, 1e-4);
  EXPECT_LT(glm::distance(h.bow->nock(), Bow::REST_NOCK), 1e-3);
}

TEST(Bow, OnTheBackItNeverDrawsAndPuttingItAwayLoosesTheArrow) {
  Hands h;
  auto& spine = h.body->make_child<Node3D>("Pecho");
  spine.set_position({0.0f, 1.35f, 0.0f});
  Holster holster;
  h.bow->holster = &holster;
  h.bow->spine = &spine;
  for (int i = 0; i < 300; ++i) holster.tick(DT, true);  // put away after the idle time
  ASSERT_EQ(holster.eased(), 0.0);
  h.bow->drawing = true;
  h.bow->step(DT);  // holstered: on the back, undrawn
  EXPECT_FALSE(h.bow->arrow()->is_visible());
  EXPECT_EQ(h.bow->nock(), Bow::REST_NOCK);
  const glm::mat4 back = Bow::back_pose(glm::mat3(1.0f), spine.global_position());
  EXPECT_NEAR(glm::distance(h.bow->global_position(), glm::vec3(back[3])), 0.0, 1e-4);
  EXPECT_NEAR(glm::vec3(back[3]).z, -0.25, 1e-5);
  EXPECT_LT(glm::vec3(back[2]).z, -0.9f) << "facing backward";
  // In the hand it draws; sheathing mid-draw kicks.
  holster.engage();
  for (int i = 0; i < 30; ++i) holster.tick(DT, false);
  h.bow->step(DT);
  EXPECT_TRUE(h.bow->arrow()->is_visible());
  h.bow->step(DT);
  for (int i = 0; i < 400 && holster.eased() >= 1.0; ++i) holster.tick(DT, true);
  h.bow->step(DT);
  EXPECT_GT(h.bow->recoil(), 0.0);
}

TEST(Bow, InTheSkinPickerItStandsUprightAtItsNode) {
  Node3D root("raiz");
  auto& at = root.make_child<Node3D>("Vista");
  at.set_position({1.0f, 2.0f, 3.0f});
  auto b = std::make_unique<Bow>();
  b->left_hand = b->right_hand = b->body = &at;
  b->skin = "jade";
  Bow& bow = at.add_child(std::move(b));
  bow.build();
  bow.drawing = false;
  bow.step(DT);
  EXPECT_NEAR(glm::distance(bow.global_position(), at.global_position()), 0.0, 1e-5);
  EXPECT_NEAR(glm::vec3(bow.global_transform()[1]).y, 1.0, 1e-5);
  EXPECT_NE(bow.find_child("Aura"), nullptr);
  EXPECT_FALSE(bow.arrow()->is_visible());
}

std::unique_ptr<Humanoid> vael() {
  auto model = anim::instance(anim::testing::make_figure({.fingers = true}));
  EXPECT_TRUE(Assets::animate(*model, {}, "vael"));
  auto b = std::make_unique<Humanoid>();
  b->hero = "vael";
  b->build_on(std::move(model));
  return b;
}

TEST(BowDraw, TheRigDrawsUntilTheReleaseThenLoosesAndBlendsOut) {
  SceneTree tree;
  Humanoid& b = tree.root().add_child(vael());
  Bow* bow = b.find_as<Bow>("Arco");
  BowDraw* pose = b.find_as<BowDraw>("PoseDeTiro");
  ASSERT_NE(bow, nullptr);
  ASSERT_NE(pose, nullptr);
  ASSERT_NE(pose->solver(), nullptr);
  b.engage();
  for (int i = 0; i < 60; ++i) b.step(DT);
  b.play_action("attack");
  b.step(DT);
  b.step(DT);
  EXPECT_TRUE(pose->drawing);
  EXPECT_GT(pose->weight(), 0.0);
  for (int i = 0; i < 3; ++i) b.step(DT);
  EXPECT_DOUBLE_EQ(pose->weight(), 1.0);  // within 1/18 s
  EXPECT_TRUE(bow->arrow()->is_visible());
  // Vael's arrow leaves 0.13 + 0.04 s in.
  for (int i = 0; i < 8; ++i) b.step(DT);
  EXPECT_FALSE(pose->drawing);
  EXPECT_GT(bow->recoil(), 0.0);
  EXPECT_GT(pose->release(), 0.0);
  for (int i = 0; i < 12; ++i) b.step(DT);
  EXPECT_EQ(pose->weight(), 0.0);
  EXPECT_EQ(pose->solver()->influence, 0.0f);
  EXPECT_FALSE(bow->arrow()->is_visible());
}

}  // namespace
}  // namespace zerav
