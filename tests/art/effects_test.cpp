// The effect toolkit's numbers (pool cap by profile, pop and jolt, flight and fade, drift, fall,
// outline) and its self-cleaning bursts and pillars.
#include "art/effects.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "shared/graphics.hpp"

#include <gtest/gtest.h>

using namespace zerav;

namespace {

// Simulated seconds per tree step, so an effect's end can be checked only to the nearest
// hundredth.
constexpr double STEP = 0.01;

// The graphics profile outlives a scene, so it is reset on both sides of a test to keep one test's
// profile out of the next. Building a second World also resets the profile under a first one still
// in scope. `tree` must stay declared before `world`, which is made from its root.
struct World {
  World() { Graphics::reset(); }
  ~World() { Graphics::reset(); }
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  // The 1e-9 slack absorbs rounding in the running sum: without it, a sum landing just under
  // `seconds` would add one more step.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += STEP) tree.step(STEP);
  }
  void profile(std::string_view p) {
    Graphics::View view;
    Graphics::apply(view, p);
  }
};

// The first label's address is kept because reuse shows only as the same pointer coming back.
// Twelve calls fill the pool, and the thirteenth must take over the label shown longest.
TEST(DamageNumbers, ThePoolCapFollowsTheProfileInForceAndReusesTheOldest) {
  World w;
  w.profile("equilibrado");
  const HitLook::Look look = HitLook::of(7, false, false);
  ui::Label3D* first = &Effects::damage_number(w.world, {}, look);
  for (int i = 1; i < 12; ++i) Effects::damage_number(w.world, {}, look);
  EXPECT_EQ(Effects::pool_size(w.world), 12);
  ui::Label3D* thirteenth = &Effects::damage_number(w.world, {}, look);
  EXPECT_EQ(thirteenth, first);  // the least recently used, cut short
  EXPECT_EQ(Effects::pool_size(w.world), 12);
  EXPECT_EQ(Effects::number_count(w.world), 12);
  w.run(1.0);
  EXPECT_EQ(Effects::number_count(w.world), 0);  // hidden, kept for reuse
  EXPECT_EQ(Effects::pool_size(w.world), 12);

  World high;
  high.profile("alto");
  // The same thirteen calls that reused a label above now get one each, so this profile's cap is
  // at least thirteen.
  for (int i = 0; i < 13; ++i) Effects::damage_number(high.world, {}, look);
  EXPECT_EQ(Effects::pool_size(high.world), 13);
}

// The runs add up on one clock: 0.04 s in the jolt, 0.13 s settled, 0.23 s rising, 1.18 s still
// shown, 1.25 s hidden. Changing one run shifts the later checks.
TEST(DamageNumbers, ACriticalPopsJoltsThenFliesAndHidesAfterLifePlusTheJolt) {
  World w;
  const HitLook::Look crit = HitLook::of(120, true, false);
  ASSERT_DOUBLE_EQ(crit.pop, 1.7);
  ui::Label3D& n = Effects::damage_number(w.world, {0, 0, 0}, crit);
  EXPECT_FLOAT_EQ(n.scale().x, 1.7f);
  const auto* tag = static_cast<const ui::Label3D*>(n.find_child("Etiqueta"));
  EXPECT_TRUE(tag->is_visible());
  EXPECT_EQ(tag->text(), "CRÍTICO");
  EXPECT_EQ(tag->font_size, 43.0f);  // 96 x 0.45, rounded
  w.run(0.04);
  EXPECT_NEAR(std::abs(n.position().x), 0.012f, 1e-3f);  // the jolt to one side
  w.run(0.09);
  EXPECT_NEAR(n.scale().x, 1.0f, 1e-3f);     // settled
  EXPECT_NEAR(n.position().y, 1.6f, 1e-4f);  // not flying yet
  w.run(0.1);
  EXPECT_GT(n.position().y, 1.6f);
  w.run(0.95);
  EXPECT_TRUE(n.is_visible());
  w.run(0.07);
  EXPECT_FALSE(n.is_visible());
}

TEST(DamageNumbers, APlainNumberRisesDriftsAndFades) {
  World w;
  const HitLook::Look plain = HitLook::of(12, false, false);
  ASSERT_DOUBLE_EQ(plain.life, 0.7);
  ui::Label3D& a = Effects::damage_number(w.world, {}, plain);
  ui::Label3D& b = Effects::damage_number(w.world, {}, plain);
  // At 0.44 s the fade has not begun; the next run reaches 0.61 s, just past the end of the rise
  // and before the 0.7 s life is over.
  w.run(0.44);
  EXPECT_NEAR(a.modulate.a, 1.0f, 1e-6f);
  w.run(0.17);
  EXPECT_NEAR(a.position().y, 1.6f + 0.9f, 1e-3f);  // the rise ends at 0.6 s
  EXPECT_LT(a.modulate.a, 1.0f);
  // Together the two bounds ask for opposite signs and a small drift: 0.3 times -0.3 gives -0.09.
  EXPECT_GT(a.position().x * b.position().x, -1.0f);
  EXPECT_LT(a.position().x * b.position().x, 0.0f);  // opposite sides
  EXPECT_NEAR(std::abs(a.position().x), 0.3f, 1e-3f);
  w.run(0.1);
  EXPECT_FALSE(a.is_visible());

  const HitLook::Look hurt = HitLook::of(30, false, true);
  ASSERT_TRUE(hurt.fall);
  // Consecutive plain numbers drift to opposite sides, so two falls in a row cover both signs and
  // must land on the same spot, 0.54 m below the 1.6 m start.
  for (int i = 0; i < 2; ++i) {  // whatever the sign: down and to the camera's left
    ui::Label3D& f = Effects::damage_number(w.world, {}, hurt);
    w.run(0.7);
    EXPECT_NEAR(f.position().y, 1.6f - 0.54f, 1e-3f);
    EXPECT_NEAR(f.position().x, -0.42f, 1e-3f);
  }
}

TEST(DamageNumbers, ALookWithoutInkHasABlackOutlineAtItsAlpha) {
  World w;
  HitLook::Look look = HitLook::of(5, false, false, false);
  // An empty ink leaves the outline without a colour of its own, which must give black and not a
  // failed parse.
  look.ink.clear();
  ui::Label3D& n = Effects::damage_number(w.world, {}, look);
  EXPECT_EQ(glm::vec3(n.outline_modulate), glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(n.outline_modulate.a, static_cast<float>(HitLook::OTHER_ALPHA));
  EXPECT_FALSE(n.find_child("Etiqueta")->as_node3d()->is_visible());
}

TEST(Effects, BurstsAndPillarsEndAtTheirSizesAndFreeThemselves) {
  World w;
  Effects::burst(w.world, {0, 0, 0}, Effects::hex("ffd27a"), 5.0f);
  Effects::pillar(w.world, {0, 0, 0}, Effects::hex("5fe0c4"), 0.6f);
  // Both nodes are looked up before time runs, since they free themselves when they end.
  auto* ring = dynamic_cast<render::MeshInstance3D*>(w.world.find_child("Onda"));
  auto* column = dynamic_cast<render::MeshInstance3D*>(w.world.find_child("Pilar"));
  ASSERT_TRUE(ring && column);
  const render::Aabb pillar_box = column->mesh->aabb();
  EXPECT_NEAR((pillar_box.max.x - pillar_box.min.x), 1.2f, 0.02f);  // 1.2 m wide at its foot
  EXPECT_NEAR((pillar_box.max.y - pillar_box.min.y), 9.0f, 1e-4f);
  // Half of the 9 m height, which puts the foot of a centred mesh on the ground.
  EXPECT_NEAR(column->position().y, 4.5f, 1e-5f);
  w.run(0.34);
  // The ring grows by node scale, so its real width is the scale times the width of its mesh.
  EXPECT_NEAR(ring->scale().x * (ring->mesh->aabb().max.x - ring->mesh->aabb().min.x), 5.0f,
              0.1f);  // 5 m across
  Effects::sparks(w.world, {0, 1, 0}, Effects::hex("ffffff"), 10);
  // Brings the ring and pillar to 0.94 s and the sparks to 0.6 s; an empty world then shows that
  // all three removed their nodes.
  w.run(0.6);
  EXPECT_EQ(w.world.child_count(), 0u);
}

}  // namespace
