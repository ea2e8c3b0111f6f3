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

// A beam: a ribbon whose length follows input 0 and whose alpha follows input 1, a looping
// glow box along the same length, and a flash that only comes on trigger 2.
std::shared_ptr<const EffectFile> beam() {
  auto e = std::make_shared<EffectFile>();
  EffectEmitterSpec ribbon;
  ribbon.kind = EffectEmitterSpec::Kind::RIBBON;
  ribbon.one_shot = false;
  ribbon.lifetime = 0.5f;
  ribbon.segments = 4;
  ribbon.inputs = {{0, InputTarget::LENGTH, 1.0f, 0.0f}, {1, InputTarget::ALPHA, 1.0f, 0.0f}};
  EffectEmitterSpec glow;
  glow.amount = 8;
  glow.one_shot = false;
  glow.shape = CPUParticles3D::Shape::BOX;
  glow.extents = {0.1f, 0.5f, 0.1f};
  glow.inputs = {{0, InputTarget::LENGTH, 1.0f, 0.0f}};
  EffectEmitterSpec flash;
  flash.amount = 5;
  flash.lifetime = 0.2f;
  flash.explosiveness = 1.0f;
  flash.trigger = 2;
  e->emitters = {ribbon, glow, flash};
  return e;
}

TEST(EffectEmitter, DynamicInputsDriveTheBoundValues) {
  Played p(beam());
  p.fx->set_dynamic_input(0, 4.0f);
  p.fx->set_dynamic_input(1, 0.5f);
  p.fx->play();
  p.run(0.1);
  const auto ribbons = p.fx->ribbons();
  ASSERT_EQ(ribbons.size(), 1u);
  ASSERT_EQ(ribbons[0]->points.size(), 5u);
  EXPECT_NEAR(ribbons[0]->points.back().position.y, 4.0f, 1e-4f);
  EXPECT_NEAR(ribbons[0]->points[0].color.a, 0.5f, 1e-4f);
  // Its strip is built facing the camera in world space and coloured per point: its look is
  // no billboard turned about the node (the world's origin) and takes the vertex colours.
  const auto* look = dynamic_cast<const StandardMaterial*>(ribbons[0]->material_override.get());
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->billboard, BillboardMode::DISABLED);
  EXPECT_TRUE(look->vertex_color_use_as_albedo);
  ASSERT_EQ(p.fx->emitters().size(), 1u);
  EXPECT_NEAR(p.fx->emitters()[0]->box_extents.y, 2.0f, 1e-4f);  // half of 4 m, set at once
  p.fx->set_dynamic_input(0, 1.0f);
  EXPECT_NEAR(p.fx->emitters()[0]->box_extents.y, 0.5f, 1e-4f);
  p.run(0.1);
  EXPECT_NEAR(ribbons[0]->points.back().position.y, 1.0f, 1e-4f);
  p.fx->set_dynamic_input(7, 3.0f);  // no such input: ignored
  EXPECT_EQ(p.fx->dynamic_input(7), 0.0f);
}

TEST(EffectEmitter, TriggersStartTheirEmittersOverAndDoNotHoldTheEnd) {
  Played p(beam());
  p.fx->play();
  p.run(0.1);
  EXPECT_EQ(p.fx->emitters().size(), 1u);  // the flash waits for its trigger
  p.fx->send_trigger(1);                   // nobody listens to 1
  EXPECT_EQ(p.fx->emitters().size(), 1u);
  p.fx->send_trigger(2);
  ASSERT_EQ(p.fx->emitters().size(), 2u);
  p.run(0.05);
  EXPECT_EQ(p.fx->emitters()[1]->alive_count(), 5u);
  p.run(0.1);
  p.fx->send_trigger(2);  // starts over: a fresh burst, still one flash node
  ASSERT_EQ(p.fx->emitters().size(), 2u);
  p.run(0.02);
  EXPECT_EQ(p.fx->emitters()[1]->alive_count(), 5u);
  p.run(1.0);
  EXPECT_EQ(p.finished, 0);  // the looping ribbon and glow hold it
  p.fx->stop();
  p.run(1.5);
  EXPECT_EQ(p.finished, 1);
  EXPECT_FALSE(p.fx->is_playing());
}

TEST(EffectEmitter, HaltDropsEverythingAtOnceWithoutANotice) {
  Played p(hit());
  p.fx->play();
  p.run(0.1);
  p.fx->halt();
  EXPECT_EQ(p.fx->alive_count(), 0u);
  EXPECT_EQ(p.fx->child_count(), 0u);
  p.run(1.0);
  EXPECT_EQ(p.finished, 0);
}

}  // namespace
