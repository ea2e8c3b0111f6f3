// Status overlays: which notices draw, refreshes that never shorten, the profile's cap, the
// pool, heights in the target's own space and targets that go away.
#include "vfx_hd/status_fx.hpp"

#include "engine/render/mesh.hpp"
#include "tests/vfx_hd/hd_scene.hpp"

#include <gtest/gtest.h>

using namespace zerav;
using namespace zerav::test;

namespace {

// The effect node hangs from the tree's root beside `world`, so run() ticks it along with the
// targets.
struct Fixture : HdScene {
  StatusFx::StatusFx& fx = tree.root().make_child<StatusFx::StatusFx>();
  Node3D& target(const std::string& name, float top = 1.8f) {
    auto& t = world.make_child<Node3D>(name);
    auto& body = t.make_child<render::MeshInstance3D>(
        "Cuerpo", render::mesh_of(render::box_surface({0.5f, top, 0.5f})));
    // Lifts the box by half its height so the feet stand at 0 and the head at `top`: for 1.8 the
    // centre is at 0.9.
    body.set_position({0.0f, top / 2.0f, 0.0f});
    return t;
  }
};

TEST(StatusFx, NoticesPickTheirTargetAndDrawOnlyKnownStatusesWithTimeLeft) {
  Fixture f;
  Node3D& wolf = f.target("Lobo");
  Node3D& hero = f.target("Heroe");
  const std::map<int64_t, Node3D*> monsters{{12, &wolf}};
  const std::map<int64_t, Node3D*> players{{3, &hero}};
  // Four notices that must draw nothing: no time left, a status without an overlay, a monster id
  // that is not in the map, and no id at all.
  f.fx.on_effect({{"fx", "stun"}, {"monster", 12}, {"left", 0.0}}, monsters, players);
  f.fx.on_effect({{"fx", "slow"}, {"monster", 12}, {"left", 5.0}}, monsters, players);
  f.fx.on_effect({{"fx", "stun"}, {"monster", 99}, {"left", 5.0}}, monsters, players);
  f.fx.on_effect({{"fx", "stun"}, {"left", 5.0}}, monsters, players);
  EXPECT_EQ(f.fx.live_count(), 0u);
  // Both ids: the monster wins.
  f.fx.on_effect({{"fx", "burn"}, {"monster", 12}, {"player", 3}, {"left", 2.0}}, monsters,
                 players);
  EXPECT_EQ(f.fx.live_count(), 1u);
  EXPECT_NE(wolf.find_child(StatusFx::PIVOT), nullptr);
  EXPECT_EQ(hero.find_child(StatusFx::PIVOT), nullptr);
}

TEST(StatusFx, ARefreshAddsNoNodeAndNeverShortens) {
  Fixture f;
  Node3D& wolf = f.target("Lobo");
  // Times are seconds from a clock in milliseconds: this one ends at 1000 + 2000 = 3000, the next
  // moves the end to 6000, and the third would end at 2000, so 6000 stands.
  Node3D* a = f.fx.show_on(&wolf, "m:1", "poison", 2.0, 1000);
  EXPECT_EQ(f.fx.show_on(&wolf, "m:1", "poison", 5.0, 1000), a);  // ends at 6000
  EXPECT_EQ(f.fx.show_on(&wolf, "m:1", "poison", 1.0, 1000), a);  // earlier: no change
  // The body and a single overlay, although show_on ran three times.
  EXPECT_EQ(wolf.child_count(), 2u);
  // The end is exclusive: the overlay still lives at 5999 and is gone at exactly 6000. It then
  // leaves the target for the pool, so only the body remains as a child.
  f.fx.tick(5999);
  EXPECT_EQ(f.fx.live_count(), 1u);
  f.fx.tick(6000);
  EXPECT_EQ(f.fx.live_count(), 0u);
  EXPECT_EQ(f.fx.pooled("poison"), 1u);
  EXPECT_EQ(wolf.child_count(), 1u);
}

// This profile allows four overlays. The fifth target gets null, while a repeat on the first
// target takes no new slot and so passes with the cap full.
TEST(StatusFx, TheProfileCapsLiveOverlaysButRefreshesPass) {
  Fixture f;
  HdFx::set_profile("rendimiento");
  std::vector<Node3D*> t;
  for (int i = 0; i < 5; ++i) t.push_back(&f.target("M" + std::to_string(i)));
  for (int i = 0; i < 4; ++i)
    ASSERT_NE(f.fx.show_on(t[i], "m:" + std::to_string(i), "stun", 3, 0), nullptr);
  EXPECT_EQ(f.fx.show_on(t[4], "m:4", "stun", 3, 0), nullptr);
  EXPECT_NE(f.fx.show_on(t[0], "m:0", "stun", 9, 0), nullptr);
  EXPECT_EQ(f.fx.live_count(), 4u);
  EXPECT_EQ(StatusFx::cap("alto"), 16u);
  EXPECT_EQ(StatusFx::cap("equilibrado"), 8u);
  // An unknown profile name gets the same cap as "alto".
  EXPECT_EQ(StatusFx::cap("otro"), 16u);
  // Counts follow the profile's factor: stun 5 gives 2 here.
  auto* e = dynamic_cast<render::CPUParticles3D*>(
      t[0]->find_child(StatusFx::PIVOT)->as_node3d()->child(0));
  EXPECT_EQ(e->amount(), 2);
}

TEST(StatusFx, RingsStandInTheTargetsOwnSpace) {
  Fixture f;
  Node3D& big = f.target("Grande", 1.8f);
  big.set_scale(glm::vec3(2.0f));
  Node3D* stun = f.fx.show_on(&big, "m:1", "stun", 3, 0);
  Node3D* root = f.fx.show_on(&big, "m:1", "root", 3, 0);
  // The overlay is a child of a target scaled by 2, so it takes 0.5 to keep its own size in the
  // world.
  EXPECT_NEAR(stun->scale().x, 0.5f, 1e-6f);
  // A step of zero seconds updates the tree without advancing time before the world positions are
  // read.
  f.tree.step(0.0);
  // In the world: 0.25 m over the 3.6 m head, 0.1 m over the feet.
  EXPECT_NEAR(stun->global_position().y, 3.6f + 0.25f, 1e-4f);
  EXPECT_NEAR(root->global_position().y, 0.1f, 1e-4f);
  // The stored head height is in the target's own units, before its scale: 1.8 here, which the
  // scale of 2 turns into the 3.6 checked above.
  EXPECT_NEAR(big.get_meta(StatusFx::HEAD_META).as_float(), 1.8, 1e-5);

  // Too low to measure: 2.0 m, stored nowhere, measured again next time.
  Node3D& flat = f.target("Plano", 0.1f);
  Node3D* b = f.fx.show_on(&flat, "m:2", "bleed", 3, 0);
  // Bleed sits at 0.55 of the head height plus 0.2 m; with the fallback height of 2.0 that is 1.3
  // m. This target is unscaled, so local and world lengths agree.
  EXPECT_NEAR(b->position().y, 0.55f * 2.0f + 0.2f, 1e-5f);
  EXPECT_FALSE(flat.has_meta(StatusFx::HEAD_META));
}

TEST(StatusFx, FreedTargetsTakeTheirOverlaysAndClearFillsThePools) {
  Fixture f;
  Node3D& wolf = f.target("Lobo");
  (void)f.fx.show_on(&wolf, "m:1", "shield", 3, 0);
  // Only the target is freed; its overlay goes with it as a child, so the effect must drop its own
  // record without touching the node.
  wolf.queue_free();
  f.run(0.02);
  EXPECT_EQ(f.fx.live_count(), 0u);  // dropped at the next tick

  std::vector<Node3D*> t;
  // Nine live overlays give clear() at least as many as the pool holds, so the count below shows
  // that the pool stops at POOL.
  for (int i = 0; i < 9; ++i) {
    t.push_back(&f.target("T" + std::to_string(i)));
    (void)f.fx.show_on(t.back(), "m:" + std::to_string(i), "sleep", 30, 0);
  }
  EXPECT_EQ(f.fx.live_count(), 9u);
  f.fx.clear();
  EXPECT_EQ(f.fx.live_count(), 0u);
  EXPECT_EQ(f.fx.pooled("sleep"), StatusFx::POOL);
  // A pooled overlay is reused, not rebuilt, and emits again.
  Node3D* again = f.fx.show_on(t[0], "m:0", "sleep", 3, 0);
  // One fewer in the pool shows that the overlay came from there.
  EXPECT_EQ(f.fx.pooled("sleep"), StatusFx::POOL - 1);
  EXPECT_TRUE(dynamic_cast<render::CPUParticles3D*>(again->child(0))->is_emitting());
}

TEST(StatusFx, LiveRingsTurnEachFrame) {
  Fixture f;
  Node3D& wolf = f.target("Lobo");
  Node3D* stun = f.fx.show_on(&wolf, "m:1", "stun", 30, -1);
  f.run(0.5);
  // 0.7 turns a second for 0.5 s is 0.35 of a turn, about 2.2 radians. The tolerance leaves room
  // for the rounding of 50 added steps.
  EXPECT_NEAR(stun->rotation().y, glm::two_pi<float>() * 0.7f * 0.5f, 1e-3f);
}

}  // namespace
