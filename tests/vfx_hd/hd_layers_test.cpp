// The builders of the sixteen layer kinds: where each stands, how it is turned and sized, its
// timeline and when it frees itself; the rage aura per profile and its release.
#include "vfx_hd/hd_fx.hpp"

#include "engine/render/particles.hpp"
#include "tests/vfx_hd/hd_scene.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

using namespace zerav;
using namespace zerav::test;
using HdFx::EffectLayer;

namespace {

const HdFx::QualitySpec ALTO = HdFx::quality("alto");

glm::vec3 axis(const Node3D& n, int i) {
  return glm::vec3(n.global_transform()[i]);
}

render::MeshInstance3D* view(Node3D* n) {
  return dynamic_cast<render::MeshInstance3D*>(n);
}

void near3(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(HdLayers, SlashSizesSegmentsMirrorAndLife) {
  HdScene s;
  auto* a = view(HdFx::slash(s.world, {{"radius", 1.63}, {"width", 0.55}}, {}));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mesh, HdFx::crescent_mesh(1.65f, 0.55f, 150.0f, 25));
  auto* b = view(HdFx::slash(s.world, {{"arc", 90}}, {}));
  EXPECT_EQ(b->mesh->surfaces[0].positions.size(), 42u);  // still 20 segments
  auto* c = view(HdFx::slash(s.world, {{"arc", 340}}, {}));
  EXPECT_EQ(c->mesh->surfaces[0].positions.size(), 114u);  // 56 segments

  // combo_flip: odd combos mirror and negate the tilt; mirror + flip at combo 1 is unmirrored.
  auto mirrored = [&](EffectLayer l, int combo) {
    HdFx::EffectContext ctx;
    ctx.combo = combo;
    Node3D* n = HdFx::slash(s.world, l, ctx);
    return glm::dot(glm::cross(axis(*n, 0), axis(*n, 1)), axis(*n, 2)) < 0.0f;
  };
  const EffectLayer flip{{"combo_flip", true}, {"tilt", 30}};
  EXPECT_TRUE(mirrored(flip, 3));
  EXPECT_FALSE(mirrored(flip, 2));
  EXPECT_FALSE(mirrored({{"combo_flip", true}, {"mirror", true}}, 1));
  {
    HdFx::EffectContext ctx;
    ctx.combo = 3;
    // Mirrored first, then rolled by the negated tilt: the mesh's +x end lands at -x, raised.
    near3(axis(*HdFx::slash(s.world, flip, ctx), 0), {-0.8660254f, 0.5f, 0.0f});
    ctx.combo = 2;
    near3(axis(*HdFx::slash(s.world, flip, ctx), 0), {0.8660254f, 0.5f, 0.0f});
  }

  // A mirrored slash grows by `grow` in its fade and stays mirrored; whole life 0.43 s.
  HdScene t;
  WeakRef<Node3D> m(HdFx::slash(t.world, {{"mirror", true}, {"grow", 1.5}}, {}));
  t.run(0.40);
  ASSERT_TRUE(m);
  EXPECT_GT(glm::length(axis(*m, 1)), 1.3f);
  EXPECT_LT(glm::dot(glm::cross(axis(*m, 0), axis(*m, 1)), axis(*m, 2)), 0.0f);
  EXPECT_GT(param(m.get(), "dissolve"), 0.5f);
  t.run(0.05);
  EXPECT_FALSE(m);
}

TEST(HdLayers, ATravellingSlashHoldsOnlyAfterItsMove) {
  HdScene s;
  HdFx::EffectContext c;
  c.scale = 2.0f;
  c.to = glm::vec3(0.0f);
  WeakRef<Node3D> n(HdFx::slash(s.world, {{"travel", 6.0}}, c));
  const glm::vec3 start = n->global_position();
  // The move lasts 0.1 + 0.05 + 0.6 x 0.28 = 0.318 s, then the hold and the fade.
  s.run(0.32);
  ASSERT_TRUE(n);
  EXPECT_NEAR(n->global_position().z - start.z, 12.0f, 1e-3f);
  EXPECT_NEAR(param(n.get(), "dissolve"), 0.0f, 1e-6f);
  s.run(0.40);
  EXPECT_FALSE(n);
}

TEST(HdLayers, HelixLengthsFollowTheTargetOrTheirOwnKeys) {
  HdScene s;
  auto length = [](Node3D* n) { return glm::length(axis(*n, 2)); };
  EXPECT_NEAR(length(HdFx::helix(s.world, {}, {})), 2.0f, 1e-5f);  // no target: at least 2 m
  HdFx::EffectContext c;
  c.scale = 2.0f;
  Node3D* five = HdFx::helix(s.world, {{"length", 5.0}}, c);
  EXPECT_NEAR(length(five), 10.0f, 1e-4f);
  EXPECT_NEAR(glm::length(axis(*five, 0)), 1.0f, 1e-5f);  // winding unchanged
  HdFx::EffectContext far;
  far.from = glm::vec3(0.0f, 1.1f, 0.0f);
  far.to = glm::vec3(0.0f, 0.0f, 8.0f);
  EXPECT_NEAR(length(HdFx::helix(s.world, {}, far)), glm::length(glm::vec3(0, -0.1f, 8)), 1e-4f);
  Node3D* up = HdFx::helix(s.world, {{"vertical", true}, {"tall", 4.0}}, {});
  near3(axis(*up, 2), {0.0f, 4.0f, 0.0f});
  EXPECT_EQ(param(up, "edge_width"), 0.35f);
  s.run(0.54);
  EXPECT_EQ(s.world.child_count(), 0u);
}

TEST(HdLayers, StrokeEndsFromTheSkyOrAlongTheFacing) {
  HdScene s;
  HdFx::EffectContext c;
  c.scale = 1.5f;
  c.to = glm::vec3(4.0f, 0.0f, 0.0f);
  for (int i = 0; i < 10; ++i) {
    const auto [start, end] = HdFx::_ends(c, {{"from_sky", true}, {"height", 9.0}});
    EXPECT_NEAR(start.y - end.y, 9.0f, 1e-5f);
    EXPECT_LE(std::abs(start.x - end.x), 0.8f);
    EXPECT_LE(std::abs(start.z - end.z), 0.8f);
  }
  c.from = glm::vec3(0.0f, 1.1f, 0.0f);
  const auto [s0, e0] = HdFx::_ends(c, {{"length", 9.0}, {"anchor", "ground"}});
  near3(e0 - s0, {0.0f, 0.0f, 13.5f});

  // The beam ribbon spans start to end and is never culled.
  auto* b = view(HdFx::beam(s.world, {{"length", 9.0}}, c));
  near3(axis(*b, 2), {0.0f, 0.0f, 13.5f});
  ASSERT_TRUE(b->custom_aabb.has_value());
  EXPECT_EQ(param(b, "mode"), 1.0f);
  EXPECT_EQ(param(b, "glow_pow"), -1.0f);
  // A stroke of no length is a 0.01 m upright segment.
  HdFx::EffectContext same;
  same.from = glm::vec3(0.0f, 1.0f, 0.0f);
  same.to = glm::vec3(0.0f);
  auto* z = view(HdFx::beam(s.world, {{"anchor", "target"}}, same));
  near3(axis(*z, 2), {0.0f, 0.01f, 0.0f});
}

TEST(HdLayers, BeamAndLightningTimelines) {
  HdScene s;
  WeakRef<Node3D> b(HdFx::beam(s.world, {}, {}));
  s.run(0.09);
  EXPECT_NEAR(param(b.get(), "head"), 1.05f, 1e-4f);
  s.run(0.06);
  EXPECT_NEAR(param(b.get(), "tail"), 0.0f, 0.05f);
  s.run(0.11);
  EXPECT_GT(param(b.get(), "tail"), 0.1f);
  EXPECT_LT(param(b.get(), "width"), 0.35f);
  s.run(0.12);
  EXPECT_FALSE(b);  // 0.36 s

  // Two flickers over 0.3 s: alpha 1.0 then 0.78, 0.15 s each, then a fade from 0.8.
  WeakRef<Node3D> l(HdFx::lightning(s.world, {{"flickers", 2}, {"life", 0.3}}, {}));
  s.run(0.01);
  EXPECT_FLOAT_EQ(param(l.get(), "alpha"), 1.0f);
  const float seed = param(l.get(), "seed");
  s.run(0.15);
  EXPECT_FLOAT_EQ(param(l.get(), "alpha"), 0.78f);
  EXPECT_NE(param(l.get(), "seed"), seed);
  s.run(0.15);
  EXPECT_LE(param(l.get(), "alpha"), 0.8f);
  s.run(0.1);
  EXPECT_FALSE(l);
}

TEST(HdLayers, GroundFiguresDecalsAndColumns) {
  HdScene s;
  WeakRef<Node3D> shock(HdFx::ground(s.world, {{"hold", 1.0}, {"fade", 1.0}}, {}, 0));
  WeakRef<Node3D> sigil(HdFx::ground(s.world, {}, {}, 2));
  EXPECT_NEAR(sigil->global_position().y, 0.04f + 0.04f, 1e-5f);
  EXPECT_NEAR(shock->scale().x, 2.0f, 1e-6f);
  s.run(0.46);
  EXPECT_FALSE(shock);  // exactly its time, whatever its hold and fade
  ASSERT_TRUE(sigil);
  EXPECT_FLOAT_EQ(param(sigil.get(), "progress"), 1.0f);
  s.run(0.7);
  EXPECT_FALSE(sigil);  // 1.15 s

  // The decal fades only in the last 35 % of its life.
  WeakRef<Node3D> d(HdFx::decal(s.world, {}, {}));
  s.run(1.0);
  EXPECT_FLOAT_EQ(param(d.get(), "alpha"), 1.0f);
  s.run(0.3);
  EXPECT_LT(param(d.get(), "alpha"), 0.6f);
  s.run(0.31);
  EXPECT_FALSE(d);

  // A column stands at its offset point and on the ground whatever its lift.
  HdFx::EffectContext c;
  c.to = glm::vec3(0.0f);
  Node3D* col = HdFx::column(s.world, {{"offset", glm::vec3(1, 0, 0)}, {"lift", 3.0}}, c);
  near3(col->global_position(), {1.0f, 0.04f + 2.0f, 0.0f});
  EXPECT_FLOAT_EQ(param(col->child(0), "tongues"), 3.0f);
  EXPECT_FLOAT_EQ(param(col->child(0), "intensity"), 1.3f * 1.35f);
}

TEST(HdLayers, ConeShootsOutAlongItsBasis) {
  HdScene s;
  HdFx::EffectContext c;
  c.from = glm::vec3(0.0f, 1.1f, 0.0f);
  WeakRef<Node3D> n(HdFx::cone(s.world, {{"length", 16.0}}, c));
  // At 5 %: the centre 0.4 m ahead of the chest; full length after the travel.
  near3(n->global_position(), {0.0f, 1.1f, 0.4f});
  s.run(0.19);
  near3(axis(*n, 1), {0.0f, 0.0f, 16.0f}, 1e-3f);
  EXPECT_NEAR(glm::length(axis(*n, 0)), 1.8f, 1e-4f);
  EXPECT_NEAR(glm::length(axis(*n, 2)), 1.8f, 1e-4f);  // spread_up follows the spread
  // At any scale the wide end stays round without spread_up.
  const HdFx::ConeShape k = HdFx::cone_shape({0, 0, 0}, {0, 0, 5}, 3.6f, 3.6f, 1.0f);
  EXPECT_NEAR(glm::length(k.x), glm::length(k.z), 1e-5f);
  near3(k.centre, {0.0f, 0.0f, 2.5f});
  s.run(0.8);
  EXPECT_FALSE(n);  // 0.98 s
}

TEST(HdLayers, FlashBurstsAndFades) {
  HdScene s;
  WeakRef<Node3D> f(HdFx::flash(s.world, {}, {}));
  EXPECT_NEAR(glm::length(axis(*f, 1)), 0.56f, 1e-4f);
  EXPECT_EQ(param(f.get(), "shape"), 6.0f);  // "star"
  s.run(0.05);
  EXPECT_NEAR(glm::length(axis(*f, 1)), 1.6f, 1e-3f);
  s.run(0.15);
  EXPECT_GT(glm::length(axis(*f, 1)), 1.8f);
  s.run(0.02);
  EXPECT_FALSE(f);  // 0.21 s
  EXPECT_EQ(HdFx::shape_of("nada").name, "glow");
  EXPECT_EQ(HdFx::shape_of("smoke").mix, true);
}

TEST(HdLayers, ParticlesCountsDirectionsAndLifetimes) {
  HdScene s;
  struct Row {
    const char* profile;
    int count24, count3;
  };
  for (const Row& r : {Row{"alto", 24, 3}, Row{"equilibrado", 12, 2}, Row{"rendimiento", 6, 2}}) {
    const auto q = HdFx::quality(r.profile);
    auto* a = dynamic_cast<render::CPUParticles3D*>(HdFx::particles(s.world, {}, {}, q));
    auto* b =
        dynamic_cast<render::CPUParticles3D*>(HdFx::particles(s.world, {{"count", 3}}, {}, q));
    EXPECT_EQ(a->amount(), r.count24) << r.profile;
    EXPECT_EQ(b->amount(), r.count3) << r.profile;
  }
  HdFx::EffectContext c;
  c.yaw = glm::half_pi<float>();
  auto* level = dynamic_cast<render::CPUParticles3D*>(
      HdFx::particles(s.world, {{"dir_forward", true}, {"dir_down", 0.175}}, c, ALTO));
  near3(level->direction, {1.0f, 0.0f, 0.0f}, 1e-5f);
  EXPECT_TRUE(level->align_to_velocity);  // sparks

  // A looping stream with hold 2.5 and life 1.4 stops emitting at 2.5 s and goes at 4.84 s.
  HdScene t;
  WeakRef<render::CPUParticles3D> loop(dynamic_cast<render::CPUParticles3D*>(HdFx::particles(
      t.world, {{"loop", true}, {"hold", 2.5}, {"life", 1.4}, {"shape", "petal"}}, {}, ALTO)));
  EXPECT_FALSE(loop->one_shot);
  EXPECT_FLOAT_EQ(loop->angular_velocity_max, 220.0f);
  t.run(2.49);
  EXPECT_TRUE(loop->is_emitting());
  t.run(0.02);
  EXPECT_FALSE(loop->is_emitting());
  t.run(2.32);
  EXPECT_TRUE(loop);
  t.run(0.03);
  EXPECT_FALSE(loop);
}

TEST(HdLayers, ProjectilesArcRollAndEndAtTheTarget) {
  HdScene s;
  HdFx::EffectContext c;
  c.from = glm::vec3(0.0f, 1.0f, 0.0f);
  c.to = glm::vec3(0.0f, 0.0f, 10.0f);
  WeakRef<Node3D> p(HdFx::projectile(
      s.world, {{"arc", 1.2}, {"flight", 0.4}, {"anchor", "ground"}, {"shape", "talisman"}}, c,
      ALTO));
  s.run(0.2);
  // Mid-flight: 1.2 m over the straight line from the chest to 1 m above the target point.
  near3(p->global_position(), {0.0f, 1.0f + 1.2f, 5.0f}, 1e-3f);
  s.run(0.2);
  near3(p->global_position(), {0.0f, 1.0f, 10.0f}, 1e-3f);  // the anchor plays no part
  // Two whole turns: back where it started.
  near3(glm::normalize(axis(*p, 0)), {1.0f, 0.0f, 0.0f}, 1e-3f);
  auto* trail = dynamic_cast<render::CPUParticles3D*>(p->child(0));
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->amount(), 28);
  s.run(0.01);
  EXPECT_FALSE(trail->is_emitting());
  EXPECT_EQ(param(p.get(), "alpha"), 0.0f);
  s.run(0.36);
  EXPECT_FALSE(p);
}

TEST(HdLayers, LightsAndDistortionOnlyWhereTheProfileAllows) {
  HdScene s;
  for (const char* profile : {"equilibrado", "rendimiento"}) {
    const auto q = HdFx::quality(profile);
    EXPECT_EQ(HdFx::spawn(s.world, {{"fx", "light"}}, {}, q), nullptr) << profile;
    EXPECT_EQ(HdFx::spawn(s.world, {{"fx", "distort"}}, {}, q), nullptr) << profile;
  }
  EXPECT_EQ(s.world.child_count(), 0u);
  HdFx::EffectContext c;
  c.base = glm::vec3(0.0f);
  c.scale = 1.0f;
  WeakRef<Node3D> d(
      HdFx::spawn(s.world, {{"fx", "distort"}, {"anchor", "front"}, {"ahead", 7.0}}, c, ALTO));
  near3(d->global_position(), {0.0f, 0.14f, 7.0f});
  WeakRef<render::OmniLight3D> l(
      dynamic_cast<render::OmniLight3D*>(HdFx::spawn(s.world, {{"fx", "light"}}, c, ALTO)));
  EXPECT_FLOAT_EQ(l->energy, 3.0f);
  s.run(0.2);
  EXPECT_LT(l->energy, 0.3f);
  s.run(0.26);
  EXPECT_FALSE(l);
  EXPECT_FALSE(d);
}

TEST(HdLayers, RageAurasPerProfileAndReleaseTwice) {
  HdScene s;
  HdFx::EffectPalette pal;
  pal.colors["accent"] = {0.2f, 0.4f, 0.9f};
  Node3D& boss = s.world.make_child<Node3D>("Jefe");
  Node3D& weak = HdFx::rage_aura(boss, pal, 2.0f, 4.0f, HdFx::quality("rendimiento"));
  EXPECT_EQ(weak.name(), HdFx::RAGE_NODE);
  EXPECT_EQ(weak.child_count(), 1u);  // the flame alone
  EXPECT_EQ(vparam(weak.child(0), "main_color"), glm::vec3(0.2f, 0.4f, 0.9f));
  EXPECT_EQ(vparam(weak.child(0), "core_color"), glm::vec3(1.0f));  // no "main": white
  Node3D& full = HdFx::rage_aura(boss, pal, 2.0f, 4.0f, HdFx::quality("equilibrado"));
  ASSERT_EQ(full.child_count(), 3u);  // flame, embers and seal
  EXPECT_NE(dynamic_cast<render::CPUParticles3D*>(full.child(1)), nullptr);
  EXPECT_NEAR(full.child(2)->as_node3d()->scale().x, 3.0f, 1e-6f);
  s.run(0.5);
  EXPECT_NEAR(param(full.child(0), "alpha"), 0.45f, 1e-4f);

  WeakRef<Node3D> a(full);
  HdFx::release(a);
  HdFx::release(a);  // nothing more
  s.run(0.52);
  EXPECT_FALSE(a);
  HdFx::release(a);
  WeakRef<Node3D> b(weak);
  boss.queue_free();
  s.run(0.02);
  HdFx::release(b);  // its boss is gone: nothing

  // The rage layer stands its hold, then releases its aura and goes.
  WeakRef<Node3D> holder(HdFx::spawn(s.world, {{"fx", "rage"}, {"hold", 1.0}}, {}, ALTO));
  ASSERT_TRUE(holder);
  s.run(1.45);
  EXPECT_NE(holder->find(HdFx::RAGE_NODE), nullptr);
  s.run(0.07);
  EXPECT_EQ(holder->find(HdFx::RAGE_NODE), nullptr);
  s.run(0.1);
  EXPECT_FALSE(holder);
}

}  // namespace
