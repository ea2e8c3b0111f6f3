/*
 * Builds each weapon under a bare node and inspects the resulting tree: its materials, glowing
 * parts, blade outlines, spinning rings and particle aura. The helpers walk the tree and pick
 * nodes out by their dynamic type, so the tests do not depend on child names. A builder adds its
 * parts to the node it is given, and that node must outlive the references and pointers taken from
 * it.
 */
#include "art/weapons.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/aura.hpp"
#include "art/kit.hpp"
#include "art/spin.hpp"
#include "engine/render/particles.hpp"

namespace zerav {
namespace {

using render::MeshInstance3D;
using render::StandardMaterial;

// Depth first, with a mesh listed before the meshes below it. The starting node itself is not
// included, and the pointers still belong to the tree.
std::vector<const MeshInstance3D*> parts(const Node& n) {
  std::vector<const MeshInstance3D*> out;
  for (const Node& c : n.children()) {
    if (const auto* m = dynamic_cast<const MeshInstance3D*>(&c)) out.push_back(m);
    for (const MeshInstance3D* m : parts(c)) out.push_back(m);
  }
  return out;
}

// Gives null both when there is no override and when the override is another kind of material, so
// callers check before use.
const StandardMaterial* standard(const MeshInstance3D& m) {
  return dynamic_cast<const StandardMaterial*>(m.material_override.get());
}

bool has_aura(const Node& n) {
  for (const Node& c : n.children()) {
    if (dynamic_cast<const render::CPUParticles3D*>(&c) || has_aura(c)) return true;
  }
  return false;
}

// The glowing parts' colours, as hex-comparable vectors.
std::vector<glm::vec3> glow_colours(const Node& n) {
  // The threshold of 2.0 separates strongly glowing parts from faintly lit ones, and the copy to
  // three components drops alpha so that colours compare exactly.
  std::vector<glm::vec3> out;
  for (const MeshInstance3D* m : parts(n)) {
    const StandardMaterial* s = standard(*m);
    if (s && s->emission_enabled && s->emission_energy > 2.0f) out.emplace_back(s->albedo_color);
  }
  return out;
}

TEST(Weapons, BasicSkinHasNoCrestNorAuraAndTakesTheCallersTone) {
  Node3D at("arma");
  MeshInstance3D& blade = Weapons::sword(at, Kit::material("7a1f26"), "7fd8ff");
  EXPECT_FALSE(has_aura(at));
  const StandardMaterial* s = standard(blade);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state.cull, render::CullMode::DISABLED) << "blades show both faces";
  EXPECT_EQ(glm::vec3(s->albedo_color), glm::vec3(Kit::color(Weapons::STEEL)));
  // The blade needs culling off, but the same steel request must still return a culled material.
  // If the builder edited the shared one instead of a copy, other steel parts would turn
  // double-sided.
  EXPECT_EQ(Kit::material(Weapons::STEEL, 0.18, 0.85)->state.cull, render::CullMode::BACK)
      << "the shared material is never changed";
  const auto chi = glow_colours(at);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(chi.empty());
  for (const glm::vec3& c : chi) EXPECT_EQ(c, glm::vec3(Kit::color("7fd8ff")));
}

TEST(Weapons, ChiSkinRecoloursEveryChiPartAndAddsItsAura) {
  // The unary plus turns each lambda into a plain function pointer; without it the five would have
  // different types and could not share one list. The callers' tones differ on purpose, since the
  // skin's colour must replace each of them.
  for (auto build : {+[](Node3D& n) { Weapons::sword(n, nullptr, "7fd8ff", "dragon"); },
                     +[](Node3D& n) { Weapons::dagger(n, nullptr, "c45cff", "dragon"); },
                     +[](Node3D& n) { Weapons::spear(n, nullptr, "ff7a45", "dragon"); },
                     +[](Node3D& n) { Weapons::staff(n, nullptr, "7fd4ff", "dragon"); },
                     +[](Node3D& n) { Weapons::orb(n, "8a5ad8", "dragon"); }}) {
    Node3D at("arma");
    build(at);
    EXPECT_TRUE(has_aura(at));
    const auto chi = glow_colours(at);
    ASSERT_FALSE(chi.empty());
    for (const glm::vec3& c : chi) EXPECT_EQ(c, glm::vec3(Kit::color("ff6a1a")));
  }
  Node3D outside("arma");
  Weapons::sword(outside, nullptr, "7fd8ff", "no-existe");
  EXPECT_FALSE(has_aura(outside)) << "an unknown skin is the basic one";
}

TEST(Weapons, BladeShapes) {
  Node3D at("arma");
  // Blades point along +z, so the tip is the vertex with the greatest z; on a tie the first one
  // wins.
  const auto tip_of = [](const MeshInstance3D& m) {
    glm::vec3 tip(0.0f, 0.0f, -1e9f);
    for (const glm::vec3& p : m.mesh->surfaces[0].positions)
      if (p.z > tip.z) tip = p;
    return tip;
  };
  const glm::vec3 dagger_tip = tip_of(Weapons::dagger(at, nullptr, "c45cff"));
  // The dagger's tip lies off the centre line, so its blade curves, while the sword's tip stays on
  // the axis.
  EXPECT_NEAR(dagger_tip.x, 0.045f, 1e-5f);
  EXPECT_NEAR(dagger_tip.z, 0.46f, 1e-5f);
  const glm::vec3 sword_tip = tip_of(Weapons::sword(at, nullptr, "7fd8ff"));
  EXPECT_NEAR(sword_tip.x, 0.0f, 1e-6f);
  EXPECT_NEAR(sword_tip.y, 0.0f, 1e-6f) << "a zero-width station has no ridge";
  EXPECT_NEAR(sword_tip.z, 1.08f, 1e-5f);

  Node3D runes("runas");
  Weapons::_runes(runes, 0.3f, 0.9f, 1, 0.01f, Kit::material("ffffff"));
  ASSERT_EQ(runes.child_count(), 4u);  // a bar and a stroke on each face
  // With a single mark requested, it sits at the start of the given range rather than in its
  // middle.
  EXPECT_FLOAT_EQ(static_cast<const Node3D&>(*runes.children().begin()).position().z, 0.3f);
}

TEST(Weapons, FanWithTheBasicSkinHasADullLeafAndNoRibGems) {
  Node3D at("abanico");
  MeshInstance3D& leaf = Weapons::fan(at, "3f9a76");
  EXPECT_FALSE(standard(leaf)->emission_enabled);
  EXPECT_FALSE(has_aura(at));
  // Only the pivot's and the cord's chi gems glow, in the caller's tone.
  const auto chi = glow_colours(at);
  EXPECT_EQ(chi.size(), 2u);
  for (const glm::vec3& c : chi) EXPECT_EQ(c, glm::vec3(Kit::color("3f9a76")));
  Node3D jade("abanico");
  EXPECT_TRUE(standard(Weapons::fan(jade, "3f9a76", "jade"))->emission_enabled);
  // The 10 extra glows are the rib gems that the jade skin adds. The fan was built into this node
  // by the check above, so the two lines must stay in this order.
  EXPECT_EQ(glow_colours(jade).size(), 2u + 10u);
}

TEST(Weapons, OrbRingsSpinAtTheirOwnSpeeds) {
  Node3D at("orbe");
  Weapons::orb(at, "8a5ad8");
  std::vector<Spin*> spins;
  // Looks exactly two levels down, because each ring hangs in a frame of its own. The order found
  // is the build order, which the speeds below rely on.
  for (Node& frame : at.children())
    for (Node& c : frame.children())
      if (auto* s = dynamic_cast<Spin*>(&c)) spins.push_back(s);
  ASSERT_EQ(spins.size(), 3u);
  EXPECT_DOUBLE_EQ(spins[0]->speed, 1.3);
  EXPECT_DOUBLE_EQ(spins[1]->speed, -2.0);
  EXPECT_DOUBLE_EQ(spins[2]->speed, 2.7);
  spins[1]->advance(0.5);
  // Half a second at -2 radians per second is -1 radian; the negative speed turns the middle ring
  // against the other two.
  EXPECT_NEAR(spins[1]->rotation().z, -1.0f, 1e-6f);
}

TEST(Weapons, AuraKindsAndAMissingModelFile) {
  render::CPUParticles3D smoke, sparks;
  Aura::setup(smoke, "smoke", "9a34f0", 0.2f, 1.0f);
  // The emitter sits at the middle of the stretch from 0.2 to 1.0, and its box reaches half that
  // length to each side: (0.2 + 1.0) / 2 = 0.6 and (1.0 - 0.2) / 2 = 0.4.
  EXPECT_NEAR(smoke.position().z, 0.6f, 1e-6f);
  EXPECT_NEAR(smoke.box_extents.z, 0.4f, 1e-6f);
  EXPECT_EQ(smoke.amount(), 20);
  EXPECT_NEAR(smoke.color.a, 0.45f, 1e-6f);
  EXPECT_NEAR(smoke.color.r, Kit::color("9a34f0").r * 0.3f, 1e-6f);
  // Smoke is darkened to 0.3 of its tone and so needs alpha blending; additive blending can only
  // brighten what lies behind.
  EXPECT_EQ(smoke.material_override->render_state().blend, render::BlendMode::ALPHA);
  Aura::setup(sparks, "sparks", "58b8ff", 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(sparks.spread, 180.0f);
  EXPECT_EQ(sparks.material_override->render_state().blend, render::BlendMode::ADD);
  EXPECT_FALSE(sparks.local_coords) << "particles stay behind a moving weapon";

  Node3D at("arma");
  EXPECT_FALSE(Weapons::custom(at, "kaelen", "basica", "sword"));
  EXPECT_FALSE(Weapons::custom(at, "kaelen", "basica", "martillo"));
  // When no model is loaded, false must come with an untouched node, so that a caller can still
  // build another weapon into it.
  EXPECT_EQ(at.child_count(), 0u);
}

}  // namespace
}  // namespace zerav
