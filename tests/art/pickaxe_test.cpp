// The pickaxe between the hands and its swing tracking: a burst at the bottom of each down-swing
// that ends low and in front of the hero, none for a swing that stops high or beside the body,
// none after mining stops mid-swing; the burst's parts, its fading light and its end.
#include "art/pickaxe.hpp"
#include "art/character_assets.hpp"
#include "art/humanoid.hpp"
#include "art/mine_impact.hpp"
#include "engine/anim/model.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"
#include "tests/engine/anim/figure_fixture.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

namespace zerav {
namespace {

constexpr double DT = 1.0 / 60.0;

struct Swing {
  Node3D root{"raiz"};
  Node3D* body = nullptr;
  Node3D* left = nullptr;
  Node3D* right = nullptr;
  Pickaxe* pick = nullptr;
  std::vector<glm::vec3> bursts;
  Swing() {
    body = &root.make_child<Node3D>("Cuerpo");
    left = &body->make_child<Node3D>("Izquierda");
    right = &body->make_child<Node3D>("Derecha");
    auto p = std::make_unique<Pickaxe>();
    p->left_hand = left;
    p->right_hand = right;
    p->body = body;
    p->on_hit = [this](const glm::vec3& at) { bursts.push_back(at); };
    pick = &body->add_child(std::move(p));
    pick->build();
    pick->set_visible(true);
  }
  // The hands hold the handle upright, head down, `ahead` metres in front, the right hand at
  // height y (the head 0.62 m below it).
  void hands(double y, double ahead = 0.6) {
    left->set_position({0.0f, float(y + 0.3), float(ahead)});
    right->set_position({0.0f, float(y), float(ahead)});
    pick->step(DT);
  }
  // Down from 1.8 m by 5 cm a frame to `low`, then held for a few frames.
  void swing_to(double low, double ahead = 0.6) {
    for (double y = 1.8; y > low; y -= 0.05) hands(y, ahead);
    for (int i = 0; i < 5; ++i) hands(low, ahead);
  }
};

TEST(Pickaxe, LiesAlongTheHandsWithTheHeadBeyondTheRightHand) {
  Swing s;
  s.hands(1.0);
  EXPECT_NEAR(glm::distance(s.pick->global_position(), s.right->global_position()), 0.0, 1e-5);
  EXPECT_NEAR(glm::distance(s.pick->head(), glm::vec3(0.0f, 1.0f - 0.62f, 0.6f)), 0.0, 1e-5);
  // Hands closer than 0.02 m leave it where it was.
  s.left->set_position(s.right->position() + glm::vec3(0.0f, 0.01f, 0.0f));
  s.right->set_position({0.5f, 1.0f, 0.6f});
  s.left->set_position({0.5f, 1.01f, 0.6f});
  s.pick->step(DT);
  EXPECT_NEAR(s.pick->global_position().x, 0.0, 1e-6);
}

TEST(Pickaxe, OneBurstAtTheBottomOfALowSwingInFront) {
  struct Case {
    double low, ahead;
    size_t bursts;
  };
  const std::vector<Case> cases = {
      {0.9, 0.6, 1},   // the head stops 0.28 m above the feet, in front
      {1.3, 0.6, 0},   // stops at 0.68 m: too high
      {0.9, 0.15, 0},  // beside the body
  };
  for (const Case& c : cases) {
    Swing s;
    s.swing_to(c.low, c.ahead);
    ASSERT_EQ(s.bursts.size(), c.bursts) << c.low << " " << c.ahead;
    if (c.bursts) {
      EXPECT_NEAR(s.bursts[0].y, c.low - 0.62, 1e-4);
    }
  }
  // Two swings, two bursts, each only in the frame it stops.
  Swing twice;
  twice.swing_to(0.9);
  twice.swing_to(0.9);
  EXPECT_EQ(twice.bursts.size(), 2u);
}

TEST(Pickaxe, MiningStoppedMidSwingThrowsNothing) {
  Swing s;
  double y = 1.8;
  for (; y > 1.0; y -= 0.05) s.hands(y);
  y += 0.05;  // where the hands stopped, the head low in front
  EXPECT_TRUE(s.pick->falling());
  s.pick->set_visible(false);
  s.pick->step(DT);
  EXPECT_FALSE(s.pick->falling());
  s.pick->set_visible(true);
  for (int i = 0; i < 5; ++i) s.hands(y);  // the next bout starts where the hands are
  EXPECT_TRUE(s.bursts.empty());
}

TEST(MineImpact, FourBurstsAndALightThatFadeAndGo) {
  EXPECT_EQ(MineImpact::spawn(nullptr, {}), nullptr);
  SceneTree tree;
  auto& world = tree.root().make_child<Node3D>("Mundo");
  MineImpact* burst = MineImpact::spawn(&world, {1.0f, 0.2f, 2.0f});
  ASSERT_TRUE(burst);
  EXPECT_EQ(burst->global_position(), glm::vec3(1.0f, 0.2f, 2.0f));
  int particles = 0;
  for (Node& c : burst->children()) {
    if (auto* p = dynamic_cast<render::CPUParticles3D*>(&c)) particles += p->amount();
  }
  EXPECT_EQ(particles, 58);
  WeakRef<MineImpact> alive(*burst);
  tree.step(0.07);
  EXPECT_NEAR(burst->light()->energy, MineImpact::LIGHT_ENERGY * 0.5f, 0.05f);
  tree.step(0.08);
  EXPECT_EQ(burst->light()->energy, 0.0f);
  for (int i = 0; i < 60; ++i) tree.step(DT);
  EXPECT_TRUE(alive.get());
  for (int i = 0; i < 20; ++i) tree.step(DT);
  EXPECT_FALSE(alive.get()) << "freed after 1.3 s";
}

TEST(Pickaxe, ARigMinesWithThePickaxeAndPutsItAwayAfter) {
  auto model = anim::instance(anim::testing::make_figure({.fingers = true}));
  ASSERT_TRUE(Assets::animate(*model, {}, "kaelen"));
  Humanoid b;
  b.hero = "kaelen";
  b.build_on(std::move(model));
  auto* pick = b.find_as<Pickaxe>("Pico");
  ASSERT_TRUE(pick);
  b.step(DT);
  EXPECT_FALSE(pick->is_visible());
  b.state = BodyState::MINE;
  b.step(DT);
  EXPECT_TRUE(pick->is_visible());
  b.state = BodyState::IDLE;
  b.step(DT);
  EXPECT_FALSE(pick->is_visible());
}

}  // namespace
}  // namespace zerav
