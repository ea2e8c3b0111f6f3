// CPU particles, ribbons and sprite sheets simulated and built without GL.
#include "engine/render/particles.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/ribbon.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>

using namespace zerav;
using namespace zerav::render;

namespace {

// Steps nodes by hand at a fixed rate and checks what they build: particle lists and multimesh
// instances, ribbon vertices, and the quad of an animated sprite. Each test makes its own tree,
// sets the node's fields, calls restart, rebuild or play where one is needed, then reads the
// results back. Expected values come from counting steps of 1/60 s against lifetimes, or frames
// against a rate. Counts are mostly read a few steps away from a due time, so rounding in the
// summed steps can't tip them.
constexpr double STEP = 1.0 / 60.0;

// Every setting but the seed is fixed here, so two bursts can differ only through their seeds.
// Explosiveness 1 puts all 24 spawns at the start of the round. The restart comes last so that the
// round begins with these settings. The node hangs under the tree's root, so the reference must
// not outlive the tree.
CPUParticles3D& burst(SceneTree& tree, uint64_t seed) {
  auto& p = tree.root().make_child<CPUParticles3D>("Sparks");
  p.seed = seed;
  p.set_amount(24);
  p.lifetime = 0.5f;
  p.one_shot = true;
  p.explosiveness = 1.0f;
  p.shape = CPUParticles3D::Shape::SPHERE;
  p.sphere_radius = 0.3f;
  p.direction = {0, 1, 0};
  p.spread = 60.0f;
  p.initial_velocity_min = 2.0f;
  p.initial_velocity_max = 4.0f;
  p.restart();
  return p;
}

TEST(Particles, BurstSpawnsItsAmountAndDiesAfterItsLifetime) {
  SceneTree tree;
  auto& p = burst(tree, 7);
  int finished = 0;
  p.finished.connect([&] { ++finished; });
  p.process(STEP);
  EXPECT_EQ(p.alive_count(), 24u);
  EXPECT_EQ(p.multimesh->instance_count(), 24u);
  for (int i = 0; i < 28; ++i) p.process(STEP);  // 29 steps: 0.483 s
  EXPECT_EQ(p.alive_count(), 24u);
  EXPECT_EQ(finished, 0);
  // 32 steps make 0.533 s, clearly past the 0.5 s lifetime; 30 steps would land right on it.
  for (int i = 0; i < 3; ++i) p.process(STEP);
  EXPECT_EQ(p.alive_count(), 0u);
  EXPECT_EQ(p.multimesh->instance_count(), 0u);
  EXPECT_FALSE(p.is_emitting());  // one shot: a single round
  EXPECT_EQ(finished, 1);
  // Another 0.5 s, long enough for a wrongly repeated round to show up as a second signal.
  for (int i = 0; i < 30; ++i) p.process(STEP);
  EXPECT_EQ(finished, 1);  // once
}

TEST(Particles, TheSameSeedGivesTheSameParticles) {
  SceneTree tree;
  auto& a = burst(tree, 11);
  auto& b = burst(tree, 11);
  auto& c = burst(tree, 12);
  for (int i = 0; i < 10; ++i) {
    a.process(STEP);
    b.process(STEP);
    c.process(STEP);
  }
  // One differing particle is enough; seeds 11 and 12 need not disagree on each of them.
  bool differs = false;
  for (size_t i = 0; i < a.particles().size(); ++i) {
    EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
    differs = differs || a.particles()[i].position != c.particles()[i].position;
  }
  EXPECT_TRUE(differs);
  // A seed set after the node was made counts too.
  auto& d = tree.root().make_child<CPUParticles3D>("Late");
  d.set_amount(24);
  d.lifetime = 0.5f;
  d.one_shot = true;
  d.explosiveness = 1.0f;
  d.shape = CPUParticles3D::Shape::SPHERE;
  d.sphere_radius = 0.3f;
  d.direction = {0, 1, 0};
  d.spread = 60.0f;
  d.initial_velocity_min = 2.0f;
  d.initial_velocity_max = 4.0f;
  // Set last and with no restart after it, so the first process call has to start from this seed.
  d.seed = 11;
  for (int i = 0; i < 10; ++i) d.process(STEP);
  EXPECT_EQ(d.particles()[5].position, a.particles()[5].position);
  // A restart replays the same particles.
  const glm::vec3 first = a.particles()[3].position;
  // The position above was copied by value, so replaying over the particle leaves it intact to
  // compare with.
  a.restart();
  for (int i = 0; i < 10; ++i) a.process(STEP);
  EXPECT_EQ(a.particles()[3].position, first);
}

TEST(Particles, EmissionSpreadsOverTheLifetimeAndStopsGently) {
  SceneTree tree;
  auto& p = tree.root().make_child<CPUParticles3D>("Embers");
  p.set_amount(10);
  p.lifetime = 1.0f;
  p.explosiveness = 0.0f;  // one every 0.1 s
  p.restart();
  for (int i = 0; i < 33; ++i) p.process(STEP);  // 0.55 s: slots due at 0 .. 0.5
  // Slots at 0, 0.1, 0.2, 0.3, 0.4 and 0.5 s make six; 0.55 s lies midway to the next one.
  EXPECT_EQ(p.alive_count(), 6u);
  for (int i = 0; i < 60; ++i) p.process(STEP);  // looping: the pool stays full
  EXPECT_EQ(p.alive_count(), 10u);
  int finished = 0;
  p.finished.connect([&] { ++finished; });
  p.set_emitting(false);
  p.process(STEP);
  EXPECT_GT(p.alive_count(), 5u);  // live ones finish their lives
  // With the step above this is 62 steps, 1.033 s, so even a particle born just before the stop
  // has outlived its 1 s.
  for (int i = 0; i < 61; ++i) p.process(STEP);
  EXPECT_EQ(p.alive_count(), 0u);
  EXPECT_EQ(finished, 1);
  // The amount changes at run time.
  p.set_amount(3);
  p.set_emitting(true);
  // 1.17 s covers the three slots, a third of a second apart, with the looping pool full by then.
  for (int i = 0; i < 70; ++i) p.process(STEP);
  EXPECT_EQ(p.alive_count(), 3u);
}

TEST(Particles, ShapesKeepTheirSpawnsInside) {
  struct Case {
    CPUParticles3D::Shape shape;
    const char* name;
  };
  for (auto shape : {CPUParticles3D::Shape::SPHERE, CPUParticles3D::Shape::BOX,
                     CPUParticles3D::Shape::RING, CPUParticles3D::Shape::POINT}) {
    SCOPED_TRACE(static_cast<int>(shape));
    SceneTree tree;
    auto& p = tree.root().make_child<CPUParticles3D>("P");
    p.set_amount(200);
    p.explosiveness = 1.0f;
    p.one_shot = true;
    p.gravity = glm::vec3(0.0f);
    p.shape = shape;
    p.sphere_radius = 2.0f;
    p.box_extents = {1.0f, 2.0f, 3.0f};
    p.ring_axis = {0, 1, 0};
    p.ring_radius = 3.0f;
    p.ring_inner_radius = 2.0f;
    p.ring_height = 0.5f;
    p.restart();
    // Long enough to spawn, too short to travel: even at 10 units per second a particle moves
    // 1e-5, below the tolerances. Positions are therefore still the spawn points.
    p.advance(1e-6);
    for (const auto& q : p.particles()) {
      const glm::vec3 x = q.position;
      switch (shape) {
        case CPUParticles3D::Shape::SPHERE:
          EXPECT_LE(glm::length(x), 2.0f + 1e-4f);
          break;
        case CPUParticles3D::Shape::BOX:
          EXPECT_LE(std::abs(x.x), 1.0f + 1e-4f);
          EXPECT_LE(std::abs(x.y), 2.0f + 1e-4f);
          EXPECT_LE(std::abs(x.z), 3.0f + 1e-4f);
          break;
        case CPUParticles3D::Shape::RING: {
          // The ring's axis is y, so its radius is measured in the xz plane.
          const float r = std::hypot(x.x, x.z);
          EXPECT_GE(r, 2.0f - 1e-3f);
          EXPECT_LE(r, 3.0f + 1e-3f);
          // The height of 0.5 is centred on the node, 0.25 to each side.
          EXPECT_LE(std::abs(x.y), 0.25f + 1e-4f);
          break;
        }
        default:
          EXPECT_LE(glm::length(x), 1e-4f);
      }
    }
  }
}

TEST(Particles, MotionFollowsVelocityGravityAndTheCurves) {
  SceneTree tree;
  auto& p = tree.root().make_child<CPUParticles3D>("P");
  p.set_position({5, 0, 0});
  p.set_amount(1);
  p.one_shot = true;
  p.lifetime = 2.0f;
  p.direction = {0, 1, 0};
  p.spread = 0.0f;
  // Equal limits and zero spread take the chance out of the launch, so the path can be worked out
  // by hand.
  p.initial_velocity_min = p.initial_velocity_max = 2.0f;
  p.gravity = {0, -2.0f, 0};
  p.scale_curve.points = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  p.color_ramp.stops = {{0.0f, {1, 0, 0, 1}}, {1.0f, {0, 0, 1, 0}}};
  p.restart();
  for (int i = 0; i < 60; ++i) p.process(STEP);  // 1 s: y = 2 t - t^2 = 1
  const auto& q = p.particles()[0];
  EXPECT_NEAR(q.position.x, 5.0f, 1e-4f);  // world space, from the node
  // The tolerance leaves room for stepwise integration: plain Euler steps would be off by about
  // 0.017 here.
  EXPECT_NEAR(q.position.y, 1.0f, 0.05f);
  EXPECT_NEAR(p.multimesh->instance_color(0).r, 0.5f, 0.02f);
  // The length of the first basis column is the x scale. At 1 s of a 2 s life the curve from 1 to
  // 0 gives 0.5, as the ramp does for red.
  EXPECT_NEAR(glm::length(glm::vec3(p.multimesh->instance_transform(0)[0])), 0.5f, 0.02f);
  EXPECT_NEAR(p.multimesh->custom_data()[0].x, 0.5f, 0.02f);  // the life share for shaders
  // World-space particles stay where they are when the emitter moves.
  p.set_position({9, 0, 0});
  p.process(STEP);
  EXPECT_NEAR(p.particles()[0].position.x, 5.0f, 1e-4f);
}

TEST(Ribbons, StripFollowsItsPointsAndFacesTheViewer) {
  SceneTree tree;
  auto& r = tree.root().make_child<Ribbon3D>("Trail");
  r.points = {{{0, 0, 0}, 0.2f, {1, 0, 0, 1}},
              {{1, 0, 0}, 0.4f, {0, 1, 0, 1}},
              {{2, 0, 0}, 0.0f, {0, 0, 1, 0}}};
  r.rebuild({1, 0, 5});  // looking along -z: the strip spreads along y
  const Surface& s = r.mesh->surfaces.at(0);
  ASSERT_EQ(s.positions.size(), 6u);
  EXPECT_EQ(s.primitive, PrimitiveType::TRIANGLE_STRIP);
  // Each point yields two vertices, one per edge, so 2 and 3 belong to the middle point and lie
  // its full width apart.
  EXPECT_NEAR(std::abs(s.positions[2].y - s.positions[3].y), 0.4f, 1e-5f);
  EXPECT_NEAR(s.positions[2].z, 0.0f, 1e-5f);
  // The middle point is 1 unit along a strip of 2, hence 0.5.
  EXPECT_NEAR(s.uvs[2].x, 0.5f, 1e-5f);
  EXPECT_EQ(s.colors[4], glm::vec4(0, 0, 1, 0));
  const uint64_t v = r.mesh->version();
  r.points.pop_back();
  r.rebuild({1, 5, 0});  // from above: across along z
  EXPECT_GT(r.mesh->version(), v);
  EXPECT_EQ(r.mesh->surfaces[0].positions.size(), 4u);
  EXPECT_NEAR(std::abs(r.mesh->surfaces[0].positions[0].z - r.mesh->surfaces[0].positions[1].z),
              0.2f, 1e-5f);
  r.points.resize(1);  // too short to draw: an empty strip
  r.rebuild({0, 0, 5});
  EXPECT_TRUE(r.mesh->surfaces[0].positions.empty());
}

TEST(Sprites, SheetFramesPlayAtTheirRateAndFinishOnce) {
  SceneTree tree;
  auto& s = tree.root().make_child<AnimatedSprite3D>("Hit");
  s.sheet.texture = Texture::from_image(Image(64, 32));
  s.sheet.hframes = 4;
  s.sheet.vframes = 2;
  s.fps = 10.0f;
  s.loop = false;
  s.pixel_size = 0.01f;
  int done = 0;
  s.animation_finished.connect([&] { ++done; });
  s.play();
  // Frame 5 is column 1 of row 1: u from 1/4 to 2/4, v from 1/2 to 1, packed as the low corner and
  // then the high one.
  EXPECT_EQ(s.sheet.frame_uv(5), glm::vec4(0.25f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(s.sheet.frame_pixels(0), glm::vec2(16, 16));
  // At 10 frames per second each 0.1 s step advances one frame, from 0 to 4.
  for (int i = 0; i < 4; ++i) s.process(0.1);
  EXPECT_EQ(s.frame(), 4);
  const Surface& q = s.mesh->surfaces.at(0);
  // A cell is 64 / 4 = 16 pixels wide, times 0.01 per pixel.
  EXPECT_NEAR(q.aabb().size().x, 0.16f, 1e-5f);
  EXPECT_NEAR(q.uvs[3].x, 0.0f, 1e-6f);  // frame 4: the second row's first cell
  EXPECT_NEAR(q.uvs[3].y, 0.5f, 1e-6f);
  // Ten more steps would reach frame 14; without looping, playback holds the last of the 8 frames
  // and signals once.
  for (int i = 0; i < 10; ++i) s.process(0.1);
  EXPECT_EQ(s.frame(), 7);
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(done, 1);
  // No material was assigned in this test, so the node itself supplies this one.
  auto* m = dynamic_cast<StandardMaterial*>(s.material_override.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->billboard, BillboardMode::ENABLED);
  EXPECT_EQ(m->state.blend, BlendMode::ALPHA);
  // Explicit regions in pixels.
  s.sheet.regions = {{0, 0, 32, 32}, {32, 0, 32, 32}};
  EXPECT_EQ(s.sheet.frame_count(), 2);
  // Regions are x, y, width and height and take the place of the 4 by 2 grid: 32 / 64 = 0.5 up to
  // 64 / 64 = 1 across, and the full height.
  EXPECT_EQ(s.sheet.frame_uv(1), glm::vec4(0.5f, 0.0f, 1.0f, 1.0f));
}

}  // namespace
