// The refuge's landmarks and the portals: waterfall ribbons draped over the ground with their
// mist, the arched bridge of see-through stone with its piers, pavilions and their lights,
// the sky lanterns, the lantern lights only for a world built at high detail, and the portal
// veils on the water shader in the destination's tone.
#include "art/scenery.hpp"

#include "art/kit.hpp"
#include "art/ruins.hpp"
#include "art/see_through.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/particles.hpp"
#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/terrain.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;

namespace {

// Collects the descendants whose dynamic type is exactly T: the cast alone would let subclasses
// in, so typeid narrows it and the counts stay exact. An empty name matches every node. The
// pointers are borrowed from the tree and last only as long as root keeps its nodes, and they come
// in walk order, which the tests rely on when they index the result.
template <typename T>
std::vector<T*> all_of(Node& root, std::string_view name = {}) {
  std::vector<T*> out;
  root.for_each_descendant([&](Node& n) {
    auto* t = dynamic_cast<T*>(&n);
    if (t && typeid(*t) == typeid(T) && (name.empty() || n.name() == name)) out.push_back(t);
  });
  return out;
}

TEST(Scenery, WaterfallsAreRibbonsOverTheGroundWithMistAtTheirFeet) {
  Node3D world("Mundo");
  Scenery::build(world, false);
  const auto falls = all_of<render::MeshInstance3D>(world, "Cascada");
  ASSERT_EQ(falls.size(), Scenery::FALLS.size());
  // Fall i is checked against row i of the table, so build has to add the ribbons in table order.
  for (size_t i = 0; i < falls.size(); ++i) {
    const render::Surface& s = falls[i]->mesh->surfaces[0];
    // The counts fit 25 rows of two vertices: 50 in all, with 24 gaps of two triangles each making
    // 48. Vertices 0 and 1 are the top row used below.
    EXPECT_EQ(s.vertex_count(), 50u);
    EXPECT_EQ(s.triangle_count(), 48u);
    EXPECT_FALSE(falls[i]->cast_shadow);
    const auto* water = dynamic_cast<render::ShaderMaterial*>(falls[i]->material_override.get());
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->get_shader_parameter("noise").has_value());
    // The top row: 0.6 of the width apart, 52 m out less the half metre toward the centre.
    const Scenery::Fall& f = Scenery::FALLS[i];
    EXPECT_NEAR(glm::distance(glm::vec2(s.positions[0].x, s.positions[0].z),
                              glm::vec2(s.positions[1].x, s.positions[1].z)),
                0.6 * f.width, 1e-3);
    const glm::vec3 mid = (s.positions[0] + s.positions[1]) * 0.5f;
    EXPECT_NEAR(std::hypot(mid.x, mid.z), 51.5, 1e-3);
    // Adding half a metre along the fall's angle undoes the shift toward the centre, which gives
    // back the two points where the ground was sampled. The ribbon's top is the mean of those two
    // heights plus 0.45 m.
    EXPECT_NEAR(mid.y,
                Terrain::height(s.positions[0].x + 0.5 * std::cos(f.angle),
                                s.positions[0].z + 0.5 * std::sin(f.angle)) *
                        0.5 +
                    Terrain::height(s.positions[1].x + 0.5 * std::cos(f.angle),
                                    s.positions[1].z + 0.5 * std::sin(f.angle)) *
                        0.5 +
                    0.45,
                1e-3);
    EXPECT_EQ(s.uvs.back(), glm::vec2(1.0f, 1.0f));
  }
  const auto mists = all_of<render::CPUParticles3D>(world, "Bruma");
  ASSERT_EQ(mists.size(), Scenery::FALLS.size());
  EXPECT_EQ(mists[0]->amount(), 14);
  EXPECT_FLOAT_EQ(mists[0]->preprocess, 2.6f);
  // The mist's box widens with its fall, so a change to the width in the table carries over to the
  // particles.
  EXPECT_FLOAT_EQ(mists[0]->box_extents.x, float(0.6 * Scenery::FALLS[0].width));
}

TEST(Scenery, TheBridgeIsSeeThroughStoneOnPiersReachingFiveMetresUnderground) {
  Node3D world("Mundo");
  Scenery::build(world, false);
  // Materials are compared by pointer below, so asking twice for one tone must hand back the same
  // shared object. A fresh copy per call would bring these counts to zero.
  const auto deck = SeeThrough::stone("8b93a6"), dark = SeeThrough::stone("596074");
  int deck_parts = 0, dark_parts = 0, lamps = 0;
  for (auto* m : all_of<render::MeshInstance3D>(world, "part")) {
    deck_parts += m->material_override == deck;
    dark_parts += m->material_override == dark;
    lamps += m->material_override == Kit::material("ffb45e", 2.4);
  }
  EXPECT_EQ(deck_parts, 23 * 3);      // slab and two rails per step
  EXPECT_EQ(dark_parts, 23 * 3 + 2);  // underside and two posts per step, two piers
  EXPECT_EQ(lamps, 5 * 2);
  // A pier under a deck less than a metre above the ground is 6 m tall, centred as always.
  const Scenery::Pier low = Scenery::pier(3.5, 3.0);
  // The gap of 0.5 m plus 5 m underground would give 5.5 m, which is raised to the least height of
  // 6 m. The centre stays at 0.75, so the pier runs from -2.25 to 3.75, a quarter metre past both
  // ends.
  EXPECT_DOUBLE_EQ(low.height, 6.0);
  EXPECT_DOUBLE_EQ(low.centre, (3.5 + 3.0 - 5.0) / 2.0);
  const Scenery::Pier high = Scenery::pier(10.8, 2.0);
  // Here the gap is 8.8 m, so the height is 13.8 m and no minimum applies: the pier runs exactly
  // from -3 up to the deck at 10.8.
  EXPECT_DOUBLE_EQ(high.height, 8.8 + 5.0);
  EXPECT_DOUBLE_EQ(high.centre - high.height / 2.0, 2.0 - 5.0);
  EXPECT_DOUBLE_EQ(high.centre + high.height / 2.0, 10.8);
}

TEST(Scenery, LanternLightsOnlyAtHighDetailPavilionLightsAlways) {
  int lanterns = 0;
  for (const Layout::Prop& p : Layout::props()) lanterns += p.kind == "lantern";
  // Without a lantern in the layout both detail levels would expect the same count, and the loop
  // would prove nothing.
  ASSERT_GT(lanterns, 0);
  for (bool high : {false, true}) {
    Node3D world("Mundo");
    Scenery::build(world, high);
    const auto lights = all_of<render::OmniLight3D>(world);
    EXPECT_EQ(lights.size(), Scenery::PAVILIONS.size() + (high ? size_t(lanterns) : 0u)) << high;
    // The first pavilion's light stands 3.5 k toward the centre, 2.5 m up.
    const Scenery::Pavilion& pv = Scenery::PAVILIONS[0];
    const glm::vec3 foot = Terrain::on_ground(pv.at.x, pv.at.y);
    // A pavilion's place is a 2D point whose y is the world's z. Negating its direction points at
    // the origin, so a pavilion standing exactly there would have no direction to normalize.
    const glm::vec2 in = -glm::normalize(pv.at) * float(3.5 * pv.size);
    // Index 0 holds at both detail levels only while the pavilion lights come before the lantern
    // lights in walk order.
    EXPECT_LT(glm::distance(lights[0]->position(), foot + glm::vec3(in.x, 2.5f, in.y)), 1e-4f);
    EXPECT_FLOAT_EQ(lights[0]->range, 9.0f);
  }
  Node3D world("Mundo");
  Scenery::build(world, false);
  const auto clouds = all_of<render::MultiMeshInstance3D>(world, "Farolillos");
  ASSERT_EQ(clouds.size(), 1u);
  const render::MultiMesh& mm = *clouds[0]->multimesh;
  ASSERT_EQ(mm.instance_count(), 56u);
  for (const glm::mat4& t : mm.transforms()) {
    const double d = std::hypot(t[3].x, t[3].z);
    // Column 3 of each transform is the lantern's place: 24 to 68 m out from the middle and 7 to
    // 27 m up.
    EXPECT_TRUE(d >= 24.0 && d <= 68.0 && t[3].y >= 7.0f && t[3].y <= 27.0f);
  }
  EXPECT_FALSE(clouds[0]->cast_shadow);
}

TEST(Ruins, PortalVeilsAreWaterInTheDestinationsTone) {
  struct Case {
    int to;
    std::string_view tone;
    std::string_view name;
  };
  for (const Case& c :
       {Case{1, "e0559a", "Ruinas del Loto"}, Case{0, "5ee8c0", "Valle de Cristal Zerav"},
        Case{3, "5ee8c0", "Valle de Cristal Zerav"}}) {
    Node3D world("Mundo");
    Domains::Portal p{};
    p.at = {10.0f, 0.0f, 20.0f};
    p.to = c.to;
    Ruins::portal(world, p);
    const glm::vec3 tone(Kit::color(c.tone));
    render::ShaderMaterial* veil = nullptr;
    world.for_each_descendant([&](Node& n) {
      auto* m = dynamic_cast<render::MeshInstance3D*>(&n);
      // Meshes with a standard material cast to null and the walk goes on, so this keeps the first
      // shader material it meets.
      if (m && !veil) veil = dynamic_cast<render::ShaderMaterial*>(m->material_override.get());
    });
    ASSERT_NE(veil, nullptr) << c.to;
    // Exact equality on floats: the portal must derive both colours by the same arithmetic as
    // here. Foam goes 45% of the way from the tone to white, so a channel of 0.4 becomes 0.67.
    EXPECT_EQ(std::get<glm::vec3>(*veil->get_shader_parameter("deep")), tone * 0.55f);
    EXPECT_EQ(std::get<glm::vec3>(*veil->get_shader_parameter("foam")),
              tone + (glm::vec3(1.0f) - tone) * 0.45f);
    const auto lights = all_of<render::OmniLight3D>(world);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->color, tone);
  }
}

}  // namespace
