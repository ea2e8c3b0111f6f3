// Boss bodies: each boss of the catalogue wears its own built body at its height with its
// weapon, trail and aura; the channel's timing, the attack motion of each style, rage and the
// weapon's parts joined by material look.
#include "art/beast.hpp"
#include "art/blade_trail.hpp"
#include "art/boss_looks.hpp"
#include "art/boss_weapons.hpp"
#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

using namespace zerav;

namespace {

constexpr double DT = 1.0 / 60.0;

Beast& boss(SceneTree& tree, const std::string& id, float scale = 1.0f) {
  auto b = std::make_unique<Beast>();
  b->kind = "golem";
  b->boss_id = id;
  b->set_scale(glm::vec3(scale));
  return tree.root().add_child(std::move(b));
}

void run(Beast& b, double seconds) {
  for (double t = 0.0; t < seconds - 1e-9; t += DT) b.step(DT);
}

glm::vec4 ring_tint(render::MeshInstance3D& r) {
  auto mat = std::dynamic_pointer_cast<render::ShaderMaterial>(r.active_material(0));
  return std::get<glm::vec4>(*mat->get_shader_parameter("tint"));
}

}  // namespace

TEST(BossBody, EveryBossWearsItsOwnBodyWeaponAndAura) {
  SceneTree tree;
  for (const BossLooks::Look& look : BossLooks::LOOKS) {
    Beast& b = boss(tree, std::string(look.id));
    ASSERT_NE(b.boss_model(), nullptr) << look.id;
    EXPECT_DOUBLE_EQ(b.body_height(), look.height) << look.id;
    // Drawn as one merged figure, the weapon inside it.
    ASSERT_NE(b.figure(), nullptr) << look.id;
    const BossWeapons::Arm* arm = BossWeapons::arm_of(look.id);
    EXPECT_EQ(b.boss_weapon() != nullptr, arm != nullptr) << look.id;
    EXPECT_EQ(b.boss_trail() != nullptr, arm != nullptr) << look.id;
    if (arm) {
      const BossWeapons::Span span = BossWeapons::span_of(arm->kind);
      EXPECT_FLOAT_EQ(b.boss_trail()->from, span.from);
      EXPECT_FLOAT_EQ(b.boss_trail()->to, span.to);
    }
    ASSERT_EQ(b.aura_rings().size(), 2u);
    ASSERT_NE(b.aura_smoke(), nullptr);
    EXPECT_EQ(b.aura_smoke()->amount(), BossLooks::AURA_SMOKE);
    const glm::vec4 tint = ring_tint(*b.aura_rings()[0]);
    const glm::vec4 colour = Kit::color(look.aura);
    EXPECT_NEAR(tint.r, colour.r, 1e-5) << look.id;
    EXPECT_NEAR(tint.a, 0.55, 1e-5);
    // The model stands on the ground and reaches about its height.
    b.step(DT);
    render::Aabb box;
    b.body_node().for_each_descendant([&](const Node& n) {
      const auto* mi = dynamic_cast<const render::MeshInstance3D*>(&n);
      if (mi && mi->mesh) box.merge(mi->mesh->aabb().transformed(mi->global_transform()));
    });
    EXPECT_NEAR(box.min.y, 0.0, 0.35 * look.height) << look.id;
    EXPECT_GT(box.max.y, 0.5 * look.height) << look.id;
    EXPECT_LT(box.max.y, 1.35 * look.height) << look.id;
    b.free();
  }
}

TEST(BossBody, WearingAgainKeepsTheBodyAndAnUnknownBossWearsTheGolem) {
  SceneTree tree;
  Beast& b = boss(tree, "ironclad_demon_general");
  Node3D* model = b.boss_model();
  EXPECT_TRUE(b.wear_boss("ironclad_demon_general"));
  EXPECT_EQ(b.boss_model(), model);
  EXPECT_TRUE(b.wear_boss("frost_lotus_empress"));
  EXPECT_NE(b.boss_model(), nullptr);
  EXPECT_DOUBLE_EQ(b.body_height(), 3.0);
  EXPECT_EQ(b.aura_rings().size(), 2u);
  EXPECT_FALSE(b.wear_boss("nadie"));
  EXPECT_EQ(b.boss_model(), nullptr);
  EXPECT_TRUE(b.aura_rings().empty());
  EXPECT_EQ(b.joints().size(), 2u);  // the golem's legs
  // Before the body is built, only the table is asked.
  Beast loose;
  EXPECT_TRUE(loose.wear_boss("bloodmoon_wolf_lord"));
  EXPECT_FALSE(loose.wear_boss("nadie"));
}

TEST(BossBody, AChannelPulsesTheAuraAndLandsTheBlowAtItsEnd) {
  SceneTree tree;
  Beast& b = boss(tree, "shadow_phantom_swordsman");
  run(b, 2.0);
  b.channel(3.0);
  EXPECT_TRUE(b.channelling());
  EXPECT_NEAR(b.channel_left(), 1.6, 1e-9);
  double largest = 0.0;
  for (int i = 0; i < 80; ++i) {
    b.step(DT);
    largest = std::max(largest, double(b.aura_rings()[0]->scale().x));
  }
  EXPECT_GT(largest, 1.2);
  EXPECT_LE(largest, 1.0 + BossLooks::CHANNEL_PULSE + 1e-6);
  run(b, 1.6 - 80 * DT + 2 * DT);
  // The bite began as the channel ended, with the channel's wind-up: its blow lands 1.4 s later.
  EXPECT_EQ(b.channel_left(), 0.0);
  EXPECT_LT(b.since_bite(), 0.1);
  EXPECT_FLOAT_EQ(b.aura_rings()[0]->scale().x, 1.0f);
  // Refused while the blow and its return are under way.
  b.channel(3.0);
  EXPECT_EQ(b.channel_left(), 0.0);
  run(b, 1.4 + 0.6 + 0.05);
  b.channel(1.0);  // at once, with a 1.0 s wind-up
  EXPECT_EQ(b.channel_left(), 0.0);
  EXPECT_EQ(b.since_bite(), 0.0);
  EXPECT_TRUE(b.channelling());
  b.lunge(0.5);
  EXPECT_FALSE(b.channelling());
}

TEST(BossBody, AttackMotionFollowsEachStyle) {
  SceneTree tree;
  // The empress makes one whole turn over the wind-up: half of it halfway.
  Beast& empress = boss(tree, "frost_lotus_empress");
  empress.lunge(1.1);
  run(empress, 0.55);
  const glm::vec3 fwd = glm::vec3(empress.boss_model()->transform()[2]);
  EXPECT_NEAR(fwd.z, -1.0, 0.05);  // facing backwards halfway through the turn
  // The general at scale 2.4 surges 0.7 m in the world at the blow, channelling never dashes.
  Beast& general = boss(tree, "ironclad_demon_general", 2.4f);
  general.lunge(1.0);
  run(general, 1.0);
  const glm::vec3 at = general.boss_model()->position();
  EXPECT_NEAR(at.z * 2.4, 0.7, 0.05);
  run(general, 0.7);
  EXPECT_EQ(general.boss_model()->position(), glm::vec3(0.0f));
  // The monk hops in its own units at the top of the arc.
  Beast& monk = boss(tree, "thunderous_oni_monk", 2.4f);
  monk.lunge(1.0);
  run(monk, 0.875);
  EXPECT_NEAR(monk.boss_model()->position().y, 0.7, 0.05);
  // The trail draws from 0.3 s before the blow to 0.15 s after it.
  EXPECT_EQ(monk.trail_state(), 1);
  run(monk, 0.3);
  EXPECT_EQ(monk.trail_state(), 0);
  // A style-less boss stays on its rest place.
  Beast& tortoise = boss(tree, "colossal_jade_tortoise_spirit");
  tortoise.lunge(1.0);
  run(tortoise, 0.9);
  EXPECT_EQ(tortoise.boss_model()->position(), glm::vec3(0.0f));
}

TEST(BossBody, RageRedsTheAuraAndTheBodyAndComesBack) {
  SceneTree tree;
  Beast& b = boss(tree, "underworld_blood_lotus_king");
  const glm::vec4 own = ring_tint(*b.aura_rings()[1]);
  EXPECT_TRUE(b.rage(true));
  EXPECT_FALSE(b.rage(true));
  const glm::vec4 red = ring_tint(*b.aura_rings()[1]);
  EXPECT_NEAR(red.a, 0.49, 1e-5);
  EXPECT_NEAR(red.r, 1.0, 1e-5);
  EXPECT_FLOAT_EQ(b.aura_rings()[1]->scale().x, 1.3f);
  EXPECT_EQ(b.aura_smoke()->amount(), 32);
  const auto& params = b.figure()->instance_parameters();
  ASSERT_TRUE(params.contains("albedo_tint"));
  EXPECT_FALSE(b.rage(false));
  EXPECT_EQ(ring_tint(*b.aura_rings()[1]), own);
  EXPECT_FLOAT_EQ(b.aura_rings()[1]->scale().x, 1.0f);
  EXPECT_EQ(b.aura_smoke()->amount(), 16);
  EXPECT_EQ(std::get<glm::vec3>(b.figure()->instance_parameters().at("albedo_tint")),
            glm::vec3(1.0f));
}

TEST(BossWeapons, PartsOfThreeLooksBecomeOneMeshOfThreeSurfaces) {
  Node3D weapon("Arma");
  auto red = Kit::material("ff0000");
  auto blue = Kit::material("0000ff");
  auto red_copy = red->duplicate();  // another object of the same look
  Kit::part(weapon, Kit::box({0.1, 0.1, 1.0}), red, {0, 0, 0.5f});
  auto& grip = Kit::part(weapon, Kit::box({0.1, 0.1, 0.2}), blue, {0, 0, -0.1f});
  Kit::part(grip, Kit::sphere(0.05), red_copy, {0, 0, -0.1f});
  Kit::part(weapon, Kit::cylinder(0.02, 0.02, 0.3), Kit::material("00ff00", 1.0), {0, 0, 1.1f});
  EXPECT_EQ(BossWeapons::merge(weapon), 4);
  auto* joined = weapon.find_as<render::MeshInstance3D>("ArmaJunta");
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->mesh->surfaces.size(), 3u);
  // The grip had a child: it keeps its node and loses its mesh; the rest went.
  EXPECT_EQ(grip.mesh, nullptr);
  EXPECT_EQ(weapon.child_count(), 2u);
  // The tip landed at its place.
  EXPECT_NEAR(joined->mesh->aabb().max.z, 1.12, 1e-4);
  Node3D empty("Vacio");
  EXPECT_EQ(BossWeapons::merge(empty), 0);
  EXPECT_EQ(empty.child_count(), 0u);
}
