// Effect-pack scenes: their scales, placements and lives; the burn kept alive by repeated hits;
// the pool's idle copies per world and their cap; tuning by profile; the warm-up stage.
#include "vfx/ravesk_fx.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "shared/graphics.hpp"
#include "vfx/fx_pool.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

using namespace zerav;

namespace {

// Plays pack scenes under a node of a real SceneTree and moves that tree on in steps of DT, so an
// effect's life is read in simulated time. Stage gives each test its own tree with the "alto"
// profile in force. Scenes free themselves, so where one may be gone the tests count children or
// look a node up by name instead of following a kept pointer.
constexpr double DT = 0.01;

struct Stage {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  Stage() {
    Graphics::View v;
    Graphics::apply(v, "alto");
  }
  // The profile is set through static calls and would otherwise carry over into the next test.
  ~Stage() { Graphics::reset(); }
  void run(double seconds) {
    // The tolerance absorbs rounding in the summed t: ten additions of 0.01 come to slightly under
    // 0.1, and without it run(0.1) would take an eleventh step.
    for (double t = 0; t < seconds - 1e-9; t += DT) tree.step(DT);
  }
  // Counts direct children only, hidden ones included, so a scene waiting idle in the pool still
  // counts here.
  size_t scenes(const Node& under) const {
    size_t n = 0;
    for (const Node& c : under.children()) n += dynamic_cast<const PackScene*>(&c) != nullptr;
    return n;
  }
};

TEST(Ravesk, ScalesAndLegendaryItems) {
  EXPECT_TRUE(Ravesk::is_legendary(Dict{{"rarity", Value(3)}}));
  EXPECT_FALSE(Ravesk::is_legendary(Dict{{"rarity", Value(2)}}));
  EXPECT_FALSE(Ravesk::is_legendary(Dict{}));
  EXPECT_DOUBLE_EQ(Ravesk::aoe_scale(0.5), 0.4);
  EXPECT_DOUBLE_EQ(Ravesk::aoe_scale(5.0), 2.0);
  EXPECT_DOUBLE_EQ(Ravesk::eruption_scale(4.5), 3.0);
  Stage s;
  EXPECT_FLOAT_EQ(Ravesk::aoe(s.world, {0, 0, 0}, 5.0, 1.0)->scale().x, 2.0f);
  EXPECT_FLOAT_EQ(Ravesk::lightning(s.world, {0, 0, 0})->scale().x, 2.6f);
}

TEST(Ravesk, AFireballStartsNineMetresOutOnTheCastersSideFacingTheTarget) {
  Stage s;
  const glm::vec3 at(4.0f, 1.0f, -2.0f);
  // Caster and target are the same point, which gives no direction to come from; the ball then
  // starts on the +z side, at (4, 1.95, 7).
  PackScene* ball = Ravesk::fireball(s.world, at, at);
  ASSERT_NE(ball, nullptr);
  const glm::vec3 start = ball->global_position();
  EXPECT_NEAR(glm::distance(start, at + glm::vec3(0.0f, 0.95f, 9.0f)), 0.0f, 1e-4);
  const glm::vec3 front = -glm::normalize(glm::vec3(ball->global_transform()[2]));
  EXPECT_NEAR(front.z, -1.0f, 1e-4);
  // From the west: it comes from the west.
  PackScene* other = Ravesk::fireball(s.world, at - glm::vec3(10, 0, 0), at);
  // The caster is 10 m away, yet the start is still 9 m out: x is 4 - 9 = -5.
  EXPECT_NEAR(other->global_position().x, at.x - 9.0f, 1e-4);
  PackScene* slash = Ravesk::sword_slash(s.world, {0, 0, 0}, {0, 0, 5});
  EXPECT_NEAR(slash->global_position().y, 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(slash->scale().x, 1.6f);
  Node3D loose("Suelto");
  EXPECT_EQ(Ravesk::fireball(loose, at, at), nullptr);
  EXPECT_EQ(Ravesk::sword_slash(loose, at, at), nullptr);
  s.run(Ravesk::SAFETY_SECONDS + 0.05);
  EXPECT_EQ(s.scenes(s.world), 0u) << "finished, or freed by the safety at the latest";
}

TEST(Ravesk, ThePortalHoldsThenClosesAndGoes) {
  Stage s;
  Ravesk::portal(s.world, {0, 1.2f, 0});
  s.run(PackScene::OPEN_SECONDS + Ravesk::PORTAL_HOLD - 0.05);
  EXPECT_EQ(s.scenes(s.world), 1u);
  s.run(2.0);
  EXPECT_EQ(s.scenes(s.world), 0u);
  Ravesk::legendary(s.world, {0, 1.4f, 0});
  s.run(2.55);
  EXPECT_EQ(s.scenes(s.world), 1u);
  s.run(0.1);
  EXPECT_EQ(s.scenes(s.world), 0u);
}

TEST(Ravesk, RepeatedCritsKeepOneBurnAliveUntilAfterTheLatest) {
  Stage s;
  Node3D& wolf = s.world.make_child<Node3D>("Lobo");
  Ravesk::burn(wolf);
  s.run(1.0);
  // The second hit, at 1.0 s, moves the end of the flames to 1.0 + 2.2 = 3.2 s, and the node goes
  // 1.6 s later, at 4.8 s. The runs below stop at 3.15, 3.25, 4.75 and 4.85 s.
  Ravesk::burn(wolf);
  auto* burn = dynamic_cast<PackScene*>(wolf.find_child(Ravesk::BURN_NODE));
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(s.scenes(wolf), 1u);
  EXPECT_NEAR(burn->position().y, 0.5f, 1e-6);
  s.run(2.15);
  EXPECT_TRUE(burn->emitting()) << "until 3.2 s after the first";
  s.run(0.1);
  EXPECT_FALSE(burn->emitting());
  s.run(1.5);
  // Looked up by name from here on, since the old pointer dangles once the node is freed.
  EXPECT_NE(wolf.find_child(Ravesk::BURN_NODE), nullptr);
  s.run(0.1);
  EXPECT_EQ(wolf.find_child(Ravesk::BURN_NODE), nullptr) << "freed at 4.8 s";

  // A crit during the fade lights it again and the earlier timer lets it be.
  Ravesk::burn(wolf);
  s.run(2.2 + 0.5);
  burn = dynamic_cast<PackScene*>(wolf.find_child(Ravesk::BURN_NODE));
  ASSERT_FALSE(burn->emitting());
  Ravesk::burn(wolf);
  EXPECT_TRUE(burn->emitting());
  // This ends 3.9 s after the first hit, whose timer would have freed the node at 2.2 + 1.6 = 3.8
  // s; the second hit, made at 2.7 s, keeps the flames going until 4.9 s.
  s.run(1.2);
  EXPECT_EQ(wolf.find_child(Ravesk::BURN_NODE), burn);
  EXPECT_TRUE(burn->emitting());

  Node3D loose("Suelto");
  Ravesk::burn(loose);
  EXPECT_EQ(loose.child_count(), 0u);
}

TEST(FxPool, FinishedSparksWaitPerWorldUpToEight) {
  Stage s;
  Node3D& other = s.tree.root().make_child<Node3D>("Otro");
  std::vector<PackScene*> made;
  for (int i = 0; i < 9; ++i)
    made.push_back(FxPool::play(PackKind::HIT_SPARK, &s.world, {float(i), 1, 0}));
  EXPECT_EQ(FxPool::idle_count(PackKind::HIT_SPARK), 0u);
  s.run(1.0);
  EXPECT_EQ(FxPool::idle_count(PackKind::HIT_SPARK), 8u);
  EXPECT_EQ(s.scenes(s.world), 8u) << "the ninth finished while eight waited: freed";
  // Stops at the eighth pointer: made[8] points to the freed scene and must not be read.
  for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(made[i]->is_visible());

  PackScene* elsewhere = FxPool::play(PackKind::HIT_SPARK, &other, {0, 1, 0});
  EXPECT_EQ(elsewhere->parent(), &other) << "no idle copy of another world";
  EXPECT_EQ(FxPool::idle_count(PackKind::HIT_SPARK), 8u);
  PackScene* again = FxPool::play(PackKind::HIT_SPARK, &s.world, {5, 1, 0});
  EXPECT_EQ(again, made[0]);
  EXPECT_TRUE(again->is_visible());
  EXPECT_EQ(FxPool::idle_count(PackKind::HIT_SPARK), 7u);
  EXPECT_EQ(FxPool::play(PackKind::HIT_SPARK, nullptr, {0, 0, 0}), nullptr);

  other.free();
  // Time for the reused copy to finish and wait again, so that the world is freed with idle copies
  // in it.
  s.run(1.0);
  s.world.free();
  EXPECT_EQ(FxPool::idle_count(PackKind::HIT_SPARK), 0u) << "freed with their world";
}

TEST(FxPool, TuningFollowsTheProfileInForce) {
  // The tree goes unused here; the Stage is needed for setting "alto" and for resetting the
  // profile after the changes below.
  Stage s;
  auto scene = PackScene::instance(PackKind::LIGHTNING);
  auto* light = dynamic_cast<render::Light3D*>(scene->find_child("Luz"));
  ASSERT_NE(light, nullptr);
  FxPool::tune(*scene);
  EXPECT_EQ(scene->quality(), 0);
  EXPECT_TRUE(light->is_visible());
  Graphics::View v;
  Graphics::apply(v, "rendimiento");
  FxPool::tune(*scene);
  EXPECT_EQ(scene->quality(), 2);
  EXPECT_FALSE(light->is_visible());
  Graphics::apply(v, "equilibrado");
  FxPool::tune(*scene);
  EXPECT_EQ(scene->quality(), 1);
  EXPECT_FALSE(light->is_visible());
}

TEST(Ravesk, TheWarmUpDrawsEverySceneOutOfSightForAMomentAndCallsThePrewarm) {
  Stage s;
  Node3D loose("Suelto");
  EXPECT_EQ(Ravesk::warm_up(loose), nullptr);
  EXPECT_EQ(loose.child_count(), 0u);

  Node3D* prewarmed = nullptr;
  Ravesk::hd_prewarm() = [&prewarmed](Node3D& holder) { prewarmed = &holder; };
  render::SubViewport* view = Ravesk::warm_up(s.world);
  // Cleared before the first ASSERT, which may leave the test early: the hook holds a reference to
  // the local prewarmed and must not outlive it.
  Ravesk::hd_prewarm() = {};
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), glm::ivec2(96));
  ASSERT_NE(view->camera(), nullptr);
  EXPECT_FLOAT_EQ(view->camera()->fov, 100.0f);
  Node* stage = s.world.find_child(Ravesk::WARM_NODE);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(view->shared_world, &s.tree.root()) << "it draws the world, sun and all";
  EXPECT_EQ(s.scenes(*stage), PackScene::KINDS.size());
  float lowest = 0.0f;
  for (const Node& c : stage->children()) {
    if (const auto* p = dynamic_cast<const PackScene*>(&c))
      lowest = std::min(lowest, p->position().y);
  }
  EXPECT_FLOAT_EQ(lowest, -400.0f);
  ASSERT_NE(prewarmed, nullptr);
  EXPECT_EQ(prewarmed->global_position(), glm::vec3(0.0f, -400.0f, 4.0f));
  EXPECT_GT(prewarmed->child_count(), 6u) << "the common drawn effects";
  s.run(1.15);
  EXPECT_NE(s.world.find_child(Ravesk::WARM_NODE), nullptr);
  s.run(0.1);
  EXPECT_EQ(s.world.find_child(Ravesk::WARM_NODE), nullptr);
}

}  // namespace
