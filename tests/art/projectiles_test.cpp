// Projectiles and casts: one flight rule (speed, floor, arc height) for arrows, spell bolts and
// the timing of the cast's explosion; the bolt's shape by hero; the cast's sparks by detail.
#include "art/arrow.hpp"
#include "art/cast_fx.hpp"
#include "art/energy_shapes.hpp"
#include "art/spell_bolt.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/particles.hpp"
#include "shared/graphics.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

using namespace zerav;

namespace {

constexpr double DT = 1.0 / 60.0;

struct Stage {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  void run(double seconds) {
    // The 1e-9 margin keeps rounding in the summed t from adding a step: 0.5 s gives 30 steps,
    // while 0.07 s rounds up to 5.
    for (double t = 0; t < seconds - 1e-9; t += DT) tree.step(DT);
  }
  // Looks only at the direct children of world. A step can free the nodes found, so the pointers
  // must not be kept across a run.
  std::vector<Node*> named(std::string_view name) const {
    std::vector<Node*> out;
    for (Node& c : world.children())
      if (c.name() == name) out.push_back(&c);
    return out;
  }
};

// Explosions as the effects layer would draw them, recorded.
struct Booms final : EnergyShapes {
  std::vector<std::pair<glm::vec3, float>> seen;
  // column and rune must return a reference, so they hand back a bare mesh child of p; arc does
  // nothing, and only explosion leaves a record.
  render::MeshInstance3D& column(Node3D& p, const glm::vec3&, const glm::vec4&, float, float,
                                 float) override {
    return p.make_child<render::MeshInstance3D>("c");
  }
  render::MeshInstance3D& rune(Node3D& p, const glm::vec3&, const glm::vec4&, float,
                               float) override {
    return p.make_child<render::MeshInstance3D>("r");
  }
  void arc(Node3D&, const glm::vec3&, const glm::vec3&, const glm::vec4&, float, double) override {}
  void explosion(Node3D&, const glm::vec3& at, const glm::vec4&, float radius) override {
    seen.emplace_back(at, radius);
  }
};

TEST(Flight, TimesHaveAFloorAndTheArcPeaksHalfwayAtThreeAndAHalfCentimetresAMetre) {
  const glm::vec3 a(0, 1, 0);
  EXPECT_DOUBLE_EQ(Projectile::flight(a, a), 0.08);
  // 3 / 38 is about 0.079 s, just under the floor of 0.08.
  EXPECT_DOUBLE_EQ(Projectile::flight(a, a + glm::vec3(3, 0, 0)), 0.08) << "3 / 38 is below it";
  EXPECT_NEAR(Projectile::flight(a, a + glm::vec3(38, 0, 0)), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(CastFx::flight(a, a + glm::vec3(0, 0, 19)), 0.5);
  const glm::vec3 top = Projectile::point_at(a, a + glm::vec3(38, 0, 0), 0.5);
  // The rise at the halfway point is 38 m times 0.035, which is 1.33 m.
  EXPECT_NEAR(top.y - a.y, 1.33f, 1e-4);
  EXPECT_NEAR(top.x, 19.0f, 1e-4);
  EXPECT_EQ(Projectile::point_at(a, a + glm::vec3(38, 0, 0), 1.0), a + glm::vec3(38, 0, 0));
}

TEST(Flight, AnArrowFliesFacingItsWayAndGoesOnArrival) {
  Stage s;
  Projectile& arrow = Arrow::shoot(s.world, {0, 1, 0}, {0, 1, -38}, {1, 0.5f, 0.2f}, true);
  EXPECT_EQ(arrow.name(), "Flecha");
  // The 38 m flight lasts 1 s, so 30 steps reach the top of the arc. The 0.52 s run below adds 32
  // more and passes the end.
  s.run(0.5);
  EXPECT_NEAR(arrow.global_position().y, 1.0f + 1.33f, 0.02f);
  // Front (-z) along the flight, level at the top of the arc.
  const glm::vec3 front = -glm::normalize(glm::vec3(arrow.global_transform()[2]));
  EXPECT_NEAR(front.z, -1.0f, 0.01f);
  s.run(0.52);
  EXPECT_TRUE(s.named("Flecha").empty());

  // A shot onto its own start lasts the floor, never turns and goes.
  Projectile& still = Arrow::shoot(s.world, {2, 1, 2}, {2, 1, 2}, {1, 1, 1});
  // Start and goal coincide, so there is no direction to face. The pose is copied by value to
  // compare with the one after a step.
  const glm::mat4 pose = still.global_transform();
  s.run(DT);
  // mat3 drops the translation, so only orientation and scale are compared.
  EXPECT_EQ(glm::mat3(still.global_transform()), glm::mat3(pose));
  // Five more steps make 0.1 s in all, past the 0.08 floor.
  s.run(0.07);
  EXPECT_TRUE(s.named("Flecha").empty());
}

TEST(SpellBolt, ShapesAndSpinsByHero) {
  EXPECT_EQ(SpellBolt::shape_for("lyra"), "loto");
  EXPECT_EQ(SpellBolt::shape_for("mei"), "hoja");
  EXPECT_EQ(SpellBolt::shape_for("suyin"), "talisman");
  // A hero without an entry falls back to the lotus.
  EXPECT_EQ(SpellBolt::shape_for("nadie"), "loto");
  EXPECT_DOUBLE_EQ(SpellBolt::spin_for("hoja"), 18.0);
  Stage s;
  SpellBolt& bolt = SpellBolt::shoot(s.world, {0, 1, 0}, {0, 1, -20}, {0.3f, 1, 0.7f}, "mei");
  ASSERT_NE(bolt.body(), nullptr);
  EXPECT_EQ(bolt.body()->child_count(), 2u) << "the leaf and its core";
  ASSERT_NE(bolt.find_child("Estela"), nullptr);
  s.run(0.1);
  // Six steps at 18 rad/s turn the body 1.8 rad. The 20 m flight lasts about 0.53 s, so the bolt
  // is still there to be read.
  EXPECT_NEAR(bolt.body()->rotation().z, 18.0 * 0.1, 0.02) << "about its flight";
  SpellBolt& plain = SpellBolt::shoot(s.world, {0, 1, 0}, {0, 1, -20}, {1, 1, 1}, "x", true, false);
  EXPECT_EQ(plain.body()->child_count(), 6u) << "the lotus core and five petals";
  EXPECT_EQ(plain.body()->scale(), glm::vec3(1.5f));
  EXPECT_EQ(plain.find_child("Estela"), nullptr);
}

// The explosion and the hit sparks land on the bolt's arrival; sparks by detail and weight.
TEST(Cast, ExplodesWhereAndWhenTheBoltArrivesWithSparksByDetail) {
  EXPECT_EQ(CastFx::impact_radius("attack"), 0.8f);
  EXPECT_EQ(CastFx::impact_radius("bolt"), 2.1f);
  EXPECT_EQ(CastFx::impact_radius("whirl"), 1.5f);
  struct Row {
    int detail;
    int heavy, light, launch;
  };
  // Launch sparks stay at 10 for details 2 and 1 and drop only at 0, unlike the hit sparks, which
  // fall at each level.
  for (const Row& r : {Row{2, 16, 8, 10}, Row{1, 10, 5, 10}, Row{0, 5, 2, 5}}) {
    EXPECT_EQ(CastFx::hit_sparks(true, r.detail), r.heavy) << r.detail;
    EXPECT_EQ(CastFx::hit_sparks(false, r.detail), r.light) << r.detail;
    EXPECT_EQ(CastFx::launch_sparks(r.detail), r.launch) << r.detail;
  }

  Booms booms;
  // The installed shapes are shared beyond this test, so the earlier pointer is kept to be put
  // back at the end.
  EnergyShapes* before = EnergyShapes::installed();
  EnergyShapes::install(&booms);
  Graphics::View v;
  // This preset gives detail 0, hence the 5 launch sparks and the missing trail below.
  Graphics::apply(v, "rendimiento");
  Stage s;
  const glm::vec3 from(0, 1.35f, 0), goal(0, 0.9f, -19);
  CastFx::play(s.world, from, goal, {0.5f, 0.4f, 1.0f}, "whirl");
  ASSERT_EQ(s.named("Chispas").size(), 1u);
  EXPECT_EQ(static_cast<render::CPUParticles3D*>(s.named("Chispas")[0])->amount(), 5);
  auto* bolt = dynamic_cast<SpellBolt*>(s.named("Hechizo")[0]);
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(bolt->find_child("Estela"), nullptr) << "no trail at detail 0";
  EXPECT_EQ(bolt->shape, "loto");
  const double flight = CastFx::flight(from, goal);
  // The distance is about 19.005 m, so the flight lasts just over 30 steps. This run makes 29 and
  // stops short of the arrival; the next 3 bring the total to 32 and pass it.
  s.run(flight - 2 * DT);
  EXPECT_TRUE(booms.seen.empty());
  s.run(3 * DT);
  ASSERT_EQ(booms.seen.size(), 1u);
  EXPECT_EQ(booms.seen[0].first, goal);
  EXPECT_EQ(booms.seen[0].second, 1.5f);
  EXPECT_TRUE(s.named("Hechizo").empty()) << "the bolt arrived within a frame of it";
  int heavy_hit = 0;
  for (Node* n : s.named("Chispas"))
    heavy_hit += static_cast<render::CPUParticles3D*>(n)->amount() == 5;
  EXPECT_GE(heavy_hit, 1);

  // A world freed before the bolt arrives sees no explosion.
  Node3D& gone = s.world.make_child<Node3D>("Otro");
  CastFx::play(gone, from, goal, {1, 1, 1}, "attack");
  // Freed before any step. The run then lasts 0.1 s longer than the flight, so a late explosion
  // would raise the count above the 1 left by the first cast.
  gone.free();
  s.run(flight + 0.1);
  EXPECT_EQ(booms.seen.size(), 1u);
  EnergyShapes::install(before);
  // The graphics setting also outlives the local view, so it is reset for later tests.
  Graphics::reset();
}

}  // namespace
