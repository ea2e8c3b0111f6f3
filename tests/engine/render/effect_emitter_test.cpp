// The effect emitter: plays an effect's emitters after their delays, pauses, changes speed,
// stops and sends its finished notice once, the same way every time for a seed.
#include "engine/render/effect_emitter.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zerav;
using namespace zerav::render;

namespace {

constexpr double STEP = 1.0 / 60.0;

// A burst of sparks at once and a puff of smoke 0.2 s later, both gone within a second.
std::shared_ptr<const EffectFile> hit() {
  auto e = std::make_shared<EffectFile>();
  EffectEmitterSpec sparks;
  sparks.amount = 16;
  sparks.lifetime = 0.4f;
  sparks.explosiveness = 1.0f;
  sparks.shape = CPUParticles3D::Shape::SPHERE;
  sparks.velocity_min = 2.0f;
  sparks.velocity_max = 5.0f;
  EffectEmitterSpec smoke = sparks;
  smoke.amount = 4;
  smoke.delay = 0.2f;
  e->emitters = {sparks, smoke};
  return e;
}

struct Played {
  SceneTree tree;
  EffectEmitter3D* fx = nullptr;
  int finished = 0;
  explicit Played(std::shared_ptr<const EffectFile> effect, uint64_t seed = 3) {
    fx = &tree.root().make_child<EffectEmitter3D>("Golpe");
    fx->seed = seed;
    fx->set_effect(std::move(effect));
    fx->finished.connect([this] { ++finished; });
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += STEP) tree.step(STEP);
  }
};

TEST(EffectEmitter, PlaysEachEmitterAfterItsDelayAndFinishesOnce) {
  Played p(hit());
  EXPECT_FALSE(p.fx->is_playing());
  p.fx->play();
  EXPECT_TRUE(p.fx->is_playing());
  p.run(0.1);
  ASSERT_EQ(p.fx->emitters().size(), 1u);  // the smoke waits for its delay
  EXPECT_EQ(p.fx->alive_count(), 16u);
  p.run(0.2);
  EXPECT_EQ(p.fx->emitters().size(), 2u);
  EXPECT_EQ(p.finished, 0);
  p.run(0.6);
  EXPECT_EQ(p.finished, 1);
  EXPECT_FALSE(p.fx->is_playing());
  EXPECT_EQ(p.fx->alive_count(), 0u);
  p.run(1.0);
  EXPECT_EQ(p.finished, 1);

  p.fx->play();  // plays again from the start
  p.run(1.0);
  EXPECT_EQ(p.finished, 2);
}

TEST(EffectEmitter, TheSameSeedGivesTheSameParticles) {
  auto positions = [](uint64_t seed) {
    Played p(hit(), seed);
    p.fx->play();
    p.run(0.25);
    std::vector<float> xs;
    for (const CPUParticles3D* e : p.fx->emitters())
      for (const auto& q : e->particles()) xs.push_back(q.position.x + q.position.y);
    return xs;
  };
  EXPECT_EQ(positions(11), positions(11));
  EXPECT_NE(positions(11), positions(12));
}

TEST(EffectEmitter, PauseHoldsEverythingAndSpeedScalesTime) {
  Played p(hit());
  p.fx->play();
  p.run(0.1);
  const auto before = p.fx->emitters()[0]->particles()[0].position;
  p.fx->set_paused(true);
  p.run(2.0);  // neither the particles nor the smoke's delay move on
  EXPECT_EQ(p.fx->emitters().size(), 1u);
  EXPECT_EQ(p.fx->emitters()[0]->particles()[0].position, before);
  EXPECT_EQ(p.finished, 0);
  p.fx->set_paused(false);
  p.run(1.0);
  EXPECT_EQ(p.finished, 1);

  Played fast(hit());
  fast.fx->set_speed(2.0f);
  fast.fx->play();
  fast.run(0.3);  // 0.6 s of effect time: the sparks have died, the smoke has not
  EXPECT_EQ(fast.fx->emitters().size(), 2u);
  EXPECT_EQ(fast.finished, 0);
  fast.run(0.1);
  EXPECT_EQ(fast.finished, 1);
}

TEST(EffectEmitter, StopLetsLiveParticlesFinishAndCancelsDelayedEmitters) {
  auto looping = std::make_shared<EffectFile>(*hit());
  looping->emitters[0].one_shot = false;
  looping->emitters[0].explosiveness = 0.0f;
  Played p(looping);
  p.fx->play();
  p.run(2.0);
  EXPECT_EQ(p.finished, 0);  // a looping emitter goes on until stopped
  p.fx->stop();
  EXPECT_GT(p.fx->alive_count(), 0u);
  p.run(1.0);
  EXPECT_EQ(p.finished, 1);
  EXPECT_EQ(p.fx->alive_count(), 0u);

  Played early(hit());
  early.fx->play();
  early.run(0.05);
  early.fx->stop();
  early.run(1.0);
  EXPECT_EQ(early.fx->emitters().size(), 1u);  // the smoke never started
  EXPECT_EQ(early.finished, 1);
}

TEST(EffectEmitter, AutoplayAndAutoFree) {
  SceneTree tree;
  auto fx = std::make_unique<EffectEmitter3D>("Golpe");
  fx->autoplay = true;
  fx->auto_free = true;
  fx->set_effect(hit());
  tree.root().add_child(std::move(fx));
  EXPECT_EQ(tree.root().child_count(), 1u);
  for (int i = 0; i < 120; ++i) tree.step(STEP);
  EXPECT_EQ(tree.root().child_count(), 0u);

  SceneTree empty;  // no effect: nothing plays, nothing breaks
  auto& none = empty.root().make_child<EffectEmitter3D>();
  none.play();
  none.stop();
  empty.step(STEP);
  EXPECT_FALSE(none.is_playing());
}

}  // namespace
