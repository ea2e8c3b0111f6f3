// The layer scheduler: the budget per profile, the particle rule, waits bound to the world
// node, the own strike's shortening, anchors, sizes, colours, the meshes and their keys, the
// decal cap, the clear-out, unknown kinds, missing shaders and the shutdown.
#include "vfx_hd/hd_fx.hpp"

#include "engine/core/files.hpp"
#include "tests/vfx_hd/hd_scene.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include <filesystem>
#include <fstream>

using namespace zerav;
using namespace zerav::test;
using HdFx::EffectLayer;
using HdFx::Recipe;

namespace {

// Builds a layer with nothing but its kind, time and priority, so every other key falls back to
// the default of the code that reads it.
EffectLayer L(std::string_view fx, double at = 0.0, int prio = 1) {
  return EffectLayer{{"fx", fx}, {"at", at}, {"prio", prio}};
}

// Reduces a recipe to its kind names, which lets one comparison check both what was kept and in
// which order.
std::vector<std::string> kinds(const Recipe& r) {
  std::vector<std::string> out;
  for (const EffectLayer& l : r) out.push_back(l.get_text("fx"));
  return out;
}

using Kinds = std::vector<std::string>;

TEST(HdFx, PickTrimsEachProfileToItsBudgetKeepingRecipeOrder) {
  // All six share priority 1 and the smallest budget is 4. Flash and shock are taken first as
  // impact kinds, then slash and beam as the earliest of the rest; the result is put back in
  // recipe order.
  const Recipe six{L("slash"), L("beam"), L("flash"), L("particles"), L("shock"), L("decal")};
  EXPECT_EQ(kinds(HdFx::pick(six, HdFx::quality("rendimiento"))),
            (Kinds{"slash", "beam", "flash", "shock"}));
  EXPECT_EQ(kinds(HdFx::pick(six, HdFx::quality("alto"))).size(), 6u);  // under the budget

  // A lower priority always wins; within one, the impact kinds beat earlier layers.
  const Recipe mixed{L("slash", 0, 2), L("beam", 0, 1),   L("particles", 0, 1),
                     L("decal", 0, 1), L("column", 0, 1), L("flash", 0, 1)};
  // Slash stands first but has priority 2, so it loses to the five layers of priority 1. Flash
  // then takes a place ahead of its turn, beam, particles and decal fill the other three, and
  // column is left over.
  EXPECT_EQ(kinds(HdFx::pick(mixed, HdFx::quality("rendimiento"))),
            (Kinds{"beam", "particles", "decal", "flash"}));

  // "equilibrado" drops priority 3, lights and distortion before counting its 8.
  Recipe many{L("light"), L("distort"), L("slash", 0, 3)};
  for (int i = 0; i < 9; ++i) many.push_back(L("particles", 0, 2));
  const Recipe kept = HdFx::pick(many, HdFx::quality("equilibrado"));
  // Of the 12 layers, three are filtered out and nine particles remain, of which eight fit.
  // Counting before filtering would let the light and the distortion, both of priority 1, use up
  // two places.
  EXPECT_EQ(kept.size(), 8u);
  for (const EffectLayer& l : kept) EXPECT_EQ(l.get_text("fx"), "particles");
  EXPECT_EQ(kinds(HdFx::pick(many, HdFx::quality("alto")))[0], "light");
  // An unknown profile name yields the default profile's settings instead of failing.
  EXPECT_EQ(HdFx::quality("nada"), HdFx::quality(Graphics::default_profile()));
}

TEST(HdFx, ParticleCountScalesRoundsAndNeverFallsBelowTwo) {
  struct Row {
    double base;
    int alto, equilibrado, rendimiento;
  };
  // The profiles multiply by 1, 0.5 and 0.25, and halves round up: 5 x 0.5 = 2.5 gives 3, and 10 x
  // 0.25 = 2.5 gives 3. The floor of 2 comes last, so 5 x 0.25 = 1.25 rounds to 1 and ends as 2,
  // and a base of 0 still emits 2.
  for (const Row& r : {Row{24, 24, 12, 6}, Row{5, 5, 3, 2}, Row{6, 6, 3, 2}, Row{0, 2, 2, 2},
                       Row{1, 2, 2, 2}, Row{3, 3, 2, 2}, Row{10, 10, 5, 3}}) {
    EXPECT_EQ(HdFx::particle_count(r.base, HdFx::quality("alto")), r.alto) << r.base;
    EXPECT_EQ(HdFx::particle_count(r.base, HdFx::quality("equilibrado")), r.equilibrado) << r.base;
    EXPECT_EQ(HdFx::particle_count(r.base, HdFx::quality("rendimiento")), r.rendimiento) << r.base;
  }
}

TEST(HdFx, ProfileFollowsTheGameUntilOverridden) {
  HdScene s;
  EXPECT_EQ(HdFx::profile(), Graphics::current());
  HdFx::set_profile("rendimiento");
  EXPECT_EQ(HdFx::profile(), "rendimiento");
  EXPECT_EQ(HdFx::quality().layers, 4);
  // An unknown override counts as an override: it selects the default profile, not the one the
  // game is using.
  HdFx::set_profile("otro");
  EXPECT_EQ(HdFx::profile(), Graphics::default_profile());
  // The shutdown also drops the override, so a profile forced in one test does not leak into the
  // next.
  HdFx::shutdown();
  EXPECT_EQ(HdFx::profile(), Graphics::current());
}

TEST(HdFx, LayersWaitForTheirTimeAndDieWithTheWorldNode) {
  HdScene s;
  const Recipe r{L("flash", -0.3), L("flash", 0.0)};
  const auto alto = HdFx::quality("alto");
  // Delay 0.1: the early layer would have started in the past, so it starts at once.
  auto made = HdFx::run(s.world, r, {}, 0.1, alto);
  // A layer starts at delay + at, and no earlier than now: 0.1 - 0.3 = -0.2 becomes 0. The
  // returned list holds the layers started during the call, so the second flash, due at 0.1 s, is
  // missing from it.
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(s.world.child_count(), 1u);
  s.run(0.11);
  EXPECT_EQ(s.world.child_count(), 2u);

  // Delay 0.45: the early layer waits 0.15 s.
  auto& w2 = s.tree.root().make_child<Node3D>("Otro");
  EXPECT_TRUE(HdFx::run(w2, r, {}, 0.45, alto).empty());
  // The two runs bracket the due time of 0.45 - 0.3 = 0.15 s: nothing at 0.14 s, one layer at 0.16
  // s.
  s.run(0.14);
  EXPECT_EQ(w2.child_count(), 0u);
  s.run(0.02);
  EXPECT_EQ(w2.child_count(), 1u);

  // The world freed 0.1 s in: the layer due at 0.5 s is never drawn.
  auto& w3 = s.tree.root().make_child<Node3D>("Tercero");
  const Recipe late{L("flash", 0.0), L("beam", 0.5)};
  (void)HdFx::run(w3, late, {}, 0.0, alto);
  s.run(0.1);
  // The pending beam belongs to this node's life. Running to 0.7 s passes its due time, and the
  // root is then searched to see that it was not hung there instead.
  w3.queue_free();
  s.run(0.6);
  EXPECT_EQ(s.tree.root().find("Tercero"), nullptr);
  EXPECT_EQ(s.tree.root().find_child("CapaHD"), nullptr);
}

TEST(HdFx, OwnStrikesShortenCasterLayersOnly) {
  HdFx::EffectContext own;
  own.own = true;
  EffectLayer sl = L("slash");
  sl.set("anchor", "caster");
  sl.set("hold", 0.1);
  sl.set("fade", 0.4);
  // The shortened layer is the return value; sl serves again below as the starting point for other
  // cases.
  const EffectLayer got = HdFx::own_layer(sl, own);
  EXPECT_DOUBLE_EQ(got.get_float("hold"), 0.06);
  EXPECT_DOUBLE_EQ(got.get_float("fade"), 0.22);
  for (std::string_view at : {"front", "target"}) {
    EffectLayer other = sl;
    other.set("anchor", at);
    // Comparing whole layers also catches a key added with its default value, which a check of
    // hold and fade alone would miss.
    EXPECT_EQ(HdFx::own_layer(other, own), other) << at;
  }
  EffectLayer shock = L("shock");
  shock.set("anchor", "feet");
  // The anchor is not enough to be shortened: a shock at the caster's feet comes back unchanged
  // because of its kind.
  EXPECT_EQ(HdFx::own_layer(shock, own), shock);
  EXPECT_EQ(HdFx::own_layer(sl, {}), sl);  // not own

  // Without hold or fade of its own: holds 0 s and fades 0.28 s; particles live 0.448 s at most.
  EffectLayer bare = L("particles");
  bare.set("anchor", "feet");
  const EffectLayer b = HdFx::own_layer(bare, own);
  // The fallback of -1 tells a stored 0 from a missing key, so this shows that the hold is really
  // written into the layer.
  EXPECT_DOUBLE_EQ(b.get_float("hold", -1), 0.0);
  EXPECT_DOUBLE_EQ(b.get_float("fade", -1), 0.28);
  EXPECT_NEAR(b.get_float("life", -1), 0.448, 1e-12);
}

TEST(HdFx, AnchorsFollowTheContextDefaultsOffsetsAndScale) {
  const HdFx::EffectContext empty;
  auto at = [](const HdFx::EffectContext& c, EffectLayer l) { return HdFx::anchor(c, l); };
  EffectLayer l;
  l.set("anchor", "ground");
  // Ground points are raised 0.04 m above the floor. With an empty context the target is the
  // origin, and the caster stands 2 m along +z.
  EXPECT_EQ(at(empty, l), glm::vec3(0.0f, 0.04f, 0.0f));
  l.set("anchor", "caster");
  EXPECT_EQ(at(empty, l), glm::vec3(0.0f, 1.1f, 2.0f));
  l.set("anchor", "feet");
  EXPECT_EQ(at(empty, l), glm::vec3(0.0f, 0.04f, 2.0f));
  l.set("anchor", "lo que sea");
  // An unknown anchor name is treated as the target, 1 m above its ground point.
  EXPECT_EQ(at(empty, l), glm::vec3(0.0f, 1.0f, 0.0f));

  HdFx::EffectContext c;
  // A quarter turn faces +x. The offset is in the facing's own axes, so its +x turns to -z, and
  // the scale doubles it: (1, 0, 0) becomes (0, 0, -2).
  c.yaw = glm::half_pi<float>();
  c.scale = 2.0f;
  c.base = glm::vec3(0.0f);
  l.set("anchor", "ground");
  l.set("offset", glm::vec3(1.0f, 0.0f, 0.0f));
  const glm::vec3 moved = at(c, l) - glm::vec3(0.0f, 0.04f, 0.0f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
  EXPECT_NEAR(moved.z, -2.0f, 1e-5f);
  // "front": ahead along the facing, scaled; the 0.04 m is not.
  EffectLayer front{{"anchor", "front"}, {"ahead", 3.0}, {"lift", 0.5}};
  const glm::vec3 f = at(c, front);
  // The distance ahead is 3 x 2 = 6, and the height is 0.5 x 2 + 0.04 = 1.04.
  EXPECT_NEAR(f.x, 6.0f, 1e-5f);
  EXPECT_NEAR(f.y, 1.04f, 1e-5f);
  EXPECT_NEAR(glm::length(HdFx::forward(c) - glm::vec3(1, 0, 0)), 0.0f, 1e-6f);
}

TEST(HdFx, SizesAndColoursFallBackByTheirRules) {
  HdFx::EffectContext c;
  c.radius = 3.6f;
  c.scale = 2.0f;
  const EffectLayer l{{"radius", "radius"}, {"radius_k", 0.5}, {"width", 1.5}};
  // The text "radius" as a value takes the context's radius, which is not scaled again: 3.6 x 0.5
  // = 1.8, not 3.6. A plain number is scaled: 1.5 x 2 = 3.
  EXPECT_FLOAT_EQ(HdFx::size_of(c, l, "radius", 9.0f), 1.8f);
  EXPECT_FLOAT_EQ(HdFx::size_of(c, l, "width", 9.0f), 3.0f);
  EXPECT_FLOAT_EQ(HdFx::size_of(c, l, "size", 0.5f), 1.0f);  // the fallback is scaled too
  HdFx::EffectContext no_radius;
  // With no radius in the context the fallback stands in for it and still goes through radius_k: 2
  // x 0.5 = 1.
  EXPECT_FLOAT_EQ(HdFx::size_of(no_radius, l, "radius", 2.0f), 1.0f);

  HdFx::EffectPalette pal;
  pal.colors["trail"] = {0.1f, 0.2f, 0.3f};
  pal.colors["main"] = {0.9f, 0.8f, 0.7f};
  c.pal = pal;
  auto col = [&](std::string_view name) {
    // A colour value is tried as a palette name, then as hex digits with or without the hash, and
    // last gives way to the named fallback.
    return HdFx::color(c, EffectLayer{{"color", name}}, "color", "main");
  };
  EXPECT_EQ(col("trail"), glm::vec3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(col("ff3a2a"), glm::vec3(1.0f, 0x3a / 255.0f, 0x2a / 255.0f));
  EXPECT_EQ(col("#fff"), glm::vec3(1.0f));
  // Four and eight digits carry an alpha at the end, which is dropped here.
  EXPECT_EQ(col("f00c"), glm::vec3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(col("00ff0080"), glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(col("no-es-nada"), glm::vec3(0.9f, 0.8f, 0.7f));
  // Without a palette even the fallback name finds nothing, and the colour is white.
  EXPECT_EQ(HdFx::color({}, EffectLayer{}, "color", "main"), glm::vec3(1.0f));
}

TEST(HdFx, MeshesAreBuiltOncePerKeyFromTheirFormulas) {
  HdScene s;
  // Sizes are written with two decimals, so requests that agree to the centimetre share a key and
  // therefore a mesh.
  EXPECT_EQ(HdFx::crescent_key(1.65f, 0.55f, 150.0f, 25), "c1.65_0.55_150_25");
  EXPECT_EQ(HdFx::helix_key(2.0f, 0.35f, 0.22f), "h2.00_0.35_0.22");
  const auto c = HdFx::crescent_mesh(1.6f, 0.55f, 180.0f, 20);
  // This compares the handles, not the vertices: the second request must return the very same
  // mesh.
  EXPECT_EQ(c, HdFx::crescent_mesh(1.6f, 0.55f, 180.0f, 20));
  const render::Surface& cs = c->surfaces[0];
  EXPECT_EQ(cs.primitive, render::PrimitiveType::TRIANGLE_STRIP);
  // Twenty segments need 21 cross-sections of two vertices each, the inner one at the even index
  // and the outer at the odd.
  ASSERT_EQ(cs.positions.size(), 42u);
  EXPECT_TRUE(cs.normals.empty());
  // u = 0 at the -x end; the middle points along +z, its inner vertex cut by the full width.
  EXPECT_NEAR(cs.positions[1].x, -1.6f, 1e-5f);
  EXPECT_EQ(cs.uvs[41], glm::vec2(1.0f, 1.0f));
  // The taper is about 0.997 at the middle section, which puts the inner vertex at 1.6 - 0.548 =
  // 1.052 while the outer one stays on the full radius.
  const float taper = std::sin(glm::pi<float>() * 0.525f);
  EXPECT_NEAR(cs.positions[20].z, 1.6f - 0.55f * taper, 1e-5f);
  EXPECT_NEAR(cs.positions[21].z, 1.6f, 1e-5f);

  const auto h = HdFx::helix_mesh(2.0f, 0.35f, 0.22f);
  const render::Surface& hs = h->surfaces[0];
  // 49 pairs, so 48 steps along the winding.
  ASSERT_EQ(hs.positions.size(), 98u);
  EXPECT_NEAR(hs.positions[0].x, 0.35f * 0.35f - 0.11f, 1e-5f);  // centre - side at u = 0
  // The mesh is one unit long whatever its turns; the node's z scale gives it its real length.
  EXPECT_NEAR(hs.positions[97].z, 1.0f, 1e-6f);

  const auto b = HdFx::beam_mesh();
  ASSERT_EQ(b->surfaces[0].positions.size(), 50u);
  // The ribbon is a unit shape too, half a unit to each side and one unit long, so one mesh can
  // serve strokes of any size.
  EXPECT_EQ(b->surfaces[0].positions[49], glm::vec3(0.5f, 0.0f, 1.0f));
  EXPECT_EQ(HdFx::plane_mesh()->aabb().size(), glm::vec3(2.0f, 0.0f, 2.0f));
  EXPECT_EQ(HdFx::tube_mesh()->aabb().size(), glm::vec3(2.0f, 1.0f, 2.0f));
  EXPECT_NEAR(HdFx::cone_mesh()->aabb().size().y, 1.0f, 1e-6f);
  (void)HdFx::quad_mesh();
  // Crescent, helix, beam, plane, tube, cone and quad: the repeated crescent request added
  // nothing.
  EXPECT_EQ(HdFx::mesh_count(), 7u);
  HdFx::shutdown();
  EXPECT_EQ(HdFx::mesh_count(), 0u);
}

TEST(HdFx, TheEleventhDecalFreesTheFirstAtOnce) {
  HdScene s;
  const auto q = HdFx::quality("alto");
  // Held weakly because the cap frees this node during a later spawn; a plain pointer would be
  // left dangling.
  WeakRef<Node3D> first(HdFx::spawn(s.world, L("decal"), {}, q));
  ASSERT_TRUE(first);
  for (int i = 0; i < 9; ++i) (void)HdFx::spawn(s.world, L("decal"), {}, q);
  EXPECT_EQ(HdFx::live_decals(), 10u);
  (void)HdFx::spawn(s.world, L("decal"), {}, q);
  // No step has run since the last spawn, so the oldest decal was freed within that call and not
  // queued for the next frame.
  EXPECT_FALSE(first);
  EXPECT_EQ(HdFx::live_decals(), 10u);
  // Longer than a decal's default life of 1.6 s, so the rest free themselves and leave the count
  // as they go.
  s.run(1.7);
  EXPECT_EQ(HdFx::live_decals(), 0u);
  EXPECT_EQ(s.world.child_count(), 0u);
}

TEST(HdFx, UnknownKindsAreLoggedAndTheRestPlays) {
  HdScene s;
  LogCatcher logs;
  const auto made =
      HdFx::run(s.world, {L("flash"), L("arcoiris"), L("shock")}, {}, 0.0, HdFx::quality("alto"));
  // An unknown kind keeps its place in the result as a null entry, so the other indices still
  // match the recipe. Callers must test an entry before using it.
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NE(made[0], nullptr);
  EXPECT_EQ(made[1], nullptr);
  EXPECT_NE(made[2], nullptr);
  EXPECT_EQ(logs.count("Capa HD desconocida: arcoiris"), 1u);
}

TEST(HdFx, ClearOutReachesEveryShaderOfAnOwnStrike) {
  HdScene s;
  HdFx::EffectContext c;
  // The point alone turns the clear-out on; the own flag is not set here.
  c.clear = glm::vec3(1.0f, 0.0f, 2.0f);
  const auto q = HdFx::quality("alto");
  Node3D* column = HdFx::spawn(s.world, L("column"), c, q);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(param(column, "clear_on"), 1.0f);
  // Parent and child carry separate shader parameters, so each has to receive the switch and the
  // point itself.
  EXPECT_EQ(param(column->child(0), "clear_on"), 1.0f);  // the inner tube too
  EXPECT_EQ(vparam(column->child(0), "clear_pos"), glm::vec3(1.0f, 0.0f, 2.0f));
  Node3D* proj = HdFx::spawn(s.world, L("projectile"), c, q);
  EXPECT_EQ(param(proj, "clear_on"), 1.0f);
  EXPECT_EQ(param(proj->child(0), "clear_on"), 1.0f);  // the trail emitter
  Node3D* plain = HdFx::spawn(s.world, L("flash"), {}, q);
  EXPECT_EQ(param(plain, "clear_on"), 0.0f);  // the shader's default
}

TEST(HdFx, AMissingOrBrokenShaderIsLoggedOnceAndItsKindsBuildNothing) {
  HdScene s;
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_hd_shaders_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto real = files::resource_root() / HdFx::SHADER_FOLDER;
  // The real shaders are copied, so the two spoiled ones are the sole difference from a normal
  // load.
  for (std::string_view name : HdFx::SHADER_FILES) {
    if (name == "hd_beam") continue;  // missing
    std::filesystem::copy_file(real / (std::string(name) + ".glsl"),
                               dir / (std::string(name) + ".glsl"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::ofstream(dir / "hd_aura.glsl") << "uniform float alpha = 1.0;\n";  // no fragment stage
  LogCatcher logs;
  HdFx::load_shaders(dir);
  // One entry for the missing file and one for the broken one, both logged while loading.
  EXPECT_EQ(logged().size(), 2u);
  const auto q = HdFx::quality("alto");
  // Between them these four kinds need the two failed shaders. Three rounds give twelve refused
  // layers, enough to expose a message logged per layer.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(HdFx::spawn(s.world, L("beam"), {}, q), nullptr);
    EXPECT_EQ(HdFx::spawn(s.world, L("lightning"), {}, q), nullptr);
    EXPECT_EQ(HdFx::spawn(s.world, L("column"), {}, q), nullptr);
    EXPECT_EQ(HdFx::spawn(s.world, L("cone"), {}, q), nullptr);
  }
  // A failed shader takes down just the kinds that depend on it; slash and light are still built
  // from this same folder.
  EXPECT_NE(HdFx::spawn(s.world, L("slash"), {}, q), nullptr);
  EXPECT_NE(HdFx::spawn(s.world, L("light"), {}, q), nullptr);
  EXPECT_EQ(logged().size(), 2u);  // nothing more per layer
  std::filesystem::remove_all(dir);
}

}  // namespace
