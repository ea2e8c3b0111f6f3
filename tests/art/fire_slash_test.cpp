// Melee slashes: shapes by kind and strike count, plans, strips, the live cap, the bounded mesh
// cache, ground lines, hit glows and the finale's delay.
#include "art/fire_slash.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

using namespace zerav;

namespace {

// Simulated seconds per tree step; the waits below are whole multiples of it.
constexpr double STEP = 0.01;
const glm::vec3 GOLD(1.0f, 0.8f, 0.4f);

TEST(FireSlash, ShapesFollowTheKindAndTheStrikeCount) {
  using FireSlash::sweep_for;
  // Zero is a multiple of three as well, yet the strike numbered 0 must stay a sweep.
  EXPECT_FALSE(sweep_for("attack", 0).thrust);
  for (int hit : {3, 6, 9}) EXPECT_TRUE(sweep_for("attack", hit).thrust) << hit;
  EXPECT_FLOAT_EQ(sweep_for("attack", 1).tilt, -0.55f);
  EXPECT_FLOAT_EQ(sweep_for("attack", 2).tilt, 0.55f);
  EXPECT_TRUE(sweep_for("otra", 3).thrust);  // any other kind is a basic attack
  // The third strike is special only for a basic attack; a skill with the same count crosses its
  // sweeps instead.
  EXPECT_FALSE(sweep_for("skill", 3).thrust);
  EXPECT_TRUE(sweep_for("skill", 3).cross);
  EXPECT_FALSE(sweep_for("ultimate", 6).thrust);
  EXPECT_FLOAT_EQ(sweep_for("ultimate", 0).size, 2.3f);

  // The target is 5 m up but only 1 m away on the ground: height is ignored, and the short reach
  // is raised to the 2.5 m minimum. The next line meets the 9 m maximum.
  EXPECT_FLOAT_EQ(FireSlash::thrust_plan({0, 0, 0}, {0, 5, 1}).length, 2.5f);
  EXPECT_FLOAT_EQ(FireSlash::thrust_plan({0, 0, 0}, {20, 0, 0}).length, 9.0f);
  // Yaw 0 looks along +z, so a target along +x is a quarter turn.
  EXPECT_NEAR(FireSlash::thrust_plan({0, 0, 0}, {20, 0, 0}).yaw, glm::half_pi<float>(), 1e-5f);
  EXPECT_DOUBLE_EQ(FireSlash::rim_look(true).seconds, 0.24);
  EXPECT_FLOAT_EQ(FireSlash::rim_look(false).intensity, 2.6f);
  EXPECT_FLOAT_EQ(FireSlash::finale_plan(3.0f).crack_length, 6.6f);
}

TEST(FireSlash, ACrescentTapersBrightensAndRevealsAlongItsSweep) {
  const FireSlash::Strip s = FireSlash::crescent(1.6f, 0.55f, glm::pi<float>(), 18, GOLD);
  // Eighteen segments need 19 cross-sections of two vertices each, the even index inner and the
  // odd outer. Vertices 18 and 19 are therefore the middle pair, where the width is full.
  ASSERT_EQ(s.vertices.size(), 38u);
  EXPECT_NEAR(glm::length(s.vertices[0]), 1.6f, 1e-5f);  // no width at the ends
  EXPECT_NEAR(glm::length(s.vertices[19]) - glm::length(s.vertices[18]), 0.55f, 1e-4f);
  EXPECT_NEAR(s.vertices[18].x, 0.0f, 1e-5f);  // the middle points along +z
  EXPECT_GT(s.vertices[18].z, 0.0f);
  // These inner vertices lie one section either side of the middle, where the taper is equal, so
  // only the brightening along the sweep can tell them apart.
  EXPECT_GT(s.colors[20].a, s.colors[16].a);  // brighter toward the end of the sweep
  EXPECT_EQ(s.uvs[37], glm::vec2(1.0f, 1.0f));
  EXPECT_EQ(FireSlash::core_color({1, 0, 0}), glm::vec3(1.0f, 0.65f, 0.65f));
  EXPECT_FLOAT_EQ(FireSlash::reveal(0.5f, 0.2f), 1.0f);
  EXPECT_FLOAT_EQ(FireSlash::reveal(0.5f, 0.6f), 0.0f);
  // With the sweep at 0.5, a point at 0.2 is fully shown and one at 0.6 not yet; 0.41 falls
  // halfway through the soft edge between them.
  EXPECT_NEAR(FireSlash::reveal(0.5f, 0.41f), 0.5f, 1e-5f);
}

struct Scene {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += STEP) tree.step(STEP);
  }
};

TEST(FireSlash, TheLiveCapDropsTheOldestAndEverythingFreesItself) {
  Scene s;
  s.run(1.0);
  // The live count takes no scene, so strokes left by another test would shift the numbers below.
  const size_t before = FireSlash::live_count();
  EXPECT_EQ(before, 0u);
  FireSlash::slash(s.world, {0, 1, 0}, 0.0f, GOLD, "attack", 1);
  // A weak reference, because the node is about to be freed and a plain pointer could not tell.
  WeakRef<Node3D> first(s.world.child(0)->as_node3d());
  // With the first slash this makes 14, the cap. The loop passes through sweeps and thrusts, and
  // each takes one place.
  for (int i = 0; i < 13; ++i) FireSlash::slash(s.world, {0, 1, 0}, 0.0f, GOLD, "attack", i);
  EXPECT_EQ(FireSlash::live_count(), 14u);
  FireSlash::slash(s.world, {0, 1, 0}, 0.0f, GOLD, "attack", 14);
  EXPECT_EQ(FireSlash::live_count(), 14u);
  // The count drops at once, but the node is looked for only after a step, when its removal has
  // gone through.
  s.tree.step(STEP);
  EXPECT_FALSE(first);  // freed mid-sweep
  s.run(0.45);
  EXPECT_EQ(FireSlash::live_count(), 0u);
  FireSlash::slash(s.world, {0, 1, 0}, 0.0f, GOLD, "skill", 0);  // two crossed, one flat, a flare
  EXPECT_EQ(FireSlash::live_count(), 4u);
  FireSlash::scar(s.world, {}, 0.0f, GOLD, "ultimate");  // no scar for an ultimate
  EXPECT_EQ(FireSlash::live_count(), 4u);
  FireSlash::scar(s.world, {}, 0.0f, GOLD, "skill");
  EXPECT_EQ(FireSlash::live_count(), 5u);
  s.run(1.5);
  // The count reaching zero is not enough; the nodes must have left the world too.
  EXPECT_EQ(s.world.child_count(), 0u);
}

TEST(FireSlash, TheMeshCacheStaysBoundedOverALongFight) {
  Scene s;
  // The targets run from 2.5 m to about 4.5 m away, inside the length limits, so clamping does not
  // fold them into one cached length.
  for (int i = 0; i < 120; ++i) {
    // Thrusts key their lines by length: a long fight makes many.
    FireSlash::thrust(s.world, {0, 1, 0}, {0.0f, 1.0f, 2.5f + 0.017f * static_cast<float>(i)},
                      GOLD);
    // A pause after each 14 thrusts lets that batch end, leaving its meshes out of use before new
    // ones are asked for.
    if (i % 14 == 13) s.run(0.5);
  }
  EXPECT_LE(FireSlash::mesh_cache_size(), FireSlash::MAX_MESHES);
  s.run(1.0);
}

TEST(FireSlash, AWhiteLineStaysWhiteAndACrackComesAfterTheFinale) {
  Scene s;
  FireSlash::thrust(s.world, {0, 1, 0}, {0, 1, 5}, GOLD);
  bool white = false;
  s.world.for_each_descendant([&](Node& n) {
    auto* m = dynamic_cast<render::MeshInstance3D*>(&n);
    // The gold tint would leave green at 0.8, so an exact match with white shows the line was not
    // tinted.
    if (m && n.name() == "Linea" && glm::vec3(m->mesh->surfaces[0].colors[0]) == glm::vec3(1.0f))
      white = true;
  });
  EXPECT_TRUE(white);
  s.run(1.0);

  auto& doomed = s.world.make_child<Node3D>("Efimero");
  EXPECT_DOUBLE_EQ(FireSlash::finale(doomed, {}, 0.0f, GOLD), 0.5);
  // Freed while its cracks are still pending, so the delayed step has to notice that the node is
  // gone.
  doomed.free();
  s.run(1.0);  // the cracks find no world and do nothing
  EXPECT_DOUBLE_EQ(FireSlash::finale(s.world, {}, 0.0f, GOLD), 0.5);
  // Stops at 0.45 s, just short of the 0.5 s delay; the next run ends at 0.55 s, so any growth in
  // the child count comes from the delayed part.
  s.run(0.45);
  const size_t ring_only = s.world.child_count();
  s.run(0.1);
  EXPECT_GT(s.world.child_count(), ring_only);  // the cracks, the flare and the embers
  s.run(2.0);
}

// Two glows overlap on one overlay slot. The first starts at 0 s and the second at 0.1 s; when the
// first ends it may clear the slot only if its own material is still there.
TEST(FireSlash, ANewerGlowIsNotStrippedByTheEndOfTheOlder) {
  Scene s;
  auto& body = s.world.make_child<Node3D>("Cuerpo");
  auto& mesh = body.make_child<render::MeshInstance3D>("Malla");
  FireSlash::hit_glow(body, GOLD, false);
  auto first = mesh.material_overlay;
  ASSERT_TRUE(first);
  s.run(0.1);
  FireSlash::hit_glow(body, GOLD, true);
  auto second = mesh.material_overlay;
  EXPECT_NE(first, second);
  s.run(0.1);  // the first glow ends here
  EXPECT_EQ(mesh.material_overlay, second);
  // Now 0.4 s in, the second glow is 0.3 s old and must have removed itself.
  s.run(0.2);
  EXPECT_FALSE(mesh.material_overlay);
}

}  // namespace
