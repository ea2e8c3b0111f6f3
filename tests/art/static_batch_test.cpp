#include "art/static_batch.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art/kit.hpp"
#include "art/near_fade.hpp"
#include "art/ruins.hpp"
#include "engine/render/mesh.hpp"

namespace zerav {
namespace {

using render::MeshInstance3D;
using render::MultiMeshInstance3D;

struct World {
  Node3D host{"Valle"};
  Node3D& props = host.make_child<Node3D>("Props");
  std::shared_ptr<render::Mesh> cube = Kit::box({1.0f, 1.0f, 1.0f});
  std::shared_ptr<render::Material> stone = Kit::material("808080");

  MeshInstance3D& piece(glm::vec3 at, Node3D* under = nullptr) {
    return Kit::part(under ? *under : props, cube, stone, at);
  }
  std::vector<Node*> roots() { return {&props}; }
};

size_t count_named(const Node& n, const std::string& name) {
  size_t c = 0;
  for (const Node& ch : n.children()) c += ch.name() == name ? 1 : 0;
  return c;
}

TEST(StaticBatch, AlikePiecesOfOneCellBecomeOneClusterAtTheirCentre) {
  World w;
  w.host.set_position({100.0f, 0.0f, 0.0f});  // pieces are placed relative to the host
  w.piece({2.0f, 0.0f, 2.0f});
  w.piece({6.0f, 0.0f, 2.0f}).set_scale(glm::vec3(2.0f));
  w.piece({4.0f, 3.0f, 8.0f});
  const auto clusters = StaticBatch::merge(w.host, w.roots());
  ASSERT_EQ(clusters.size(), 1u);
  const MultiMeshInstance3D& c = *clusters[0];
  EXPECT_EQ(c.name(), "Lote");
  EXPECT_EQ(c.parent(), &w.host);
  EXPECT_EQ(w.props.child_count(), 0u);  // merged pieces are gone at once
  EXPECT_EQ(c.multimesh->instance_count(), 3u);
  EXPECT_FALSE(c.multimesh->use_colors);
  EXPECT_EQ(c.material_override, w.stone);
  EXPECT_NEAR(glm::distance(c.position(), glm::vec3(4.0f, 1.0f, 4.0f)), 0.0f, 1e-5f);
  glm::vec3 sum(0.0f);
  for (const glm::mat4& t : c.multimesh->transforms()) sum += glm::vec3(t[3]);
  EXPECT_NEAR(glm::length(sum), 0.0f, 1e-4f);
  // piece: the box diagonal (√3) times the mean scale (1, 2, 1 → 4/3).
  EXPECT_NEAR(c.get_meta("piece").as_float(), std::sqrt(3.0) * 4.0 / 3.0, 1e-4);
  const double reach = glm::length(glm::vec3(0.0f, 2.0f, 4.0f));  // the third piece
  EXPECT_NEAR(c.get_meta("reach").as_float(), reach, 1e-4);
}

// Two pieces that differ in one way: whether they share a cluster.
TEST(StaticBatch, GroupKeyTable) {
  struct Case {
    const char* what;
    std::function<void(World&, MeshInstance3D&)> change;
    size_t clusters;
  };
  const std::vector<Case> cases = {
      {"identical", [](World&, MeshInstance3D&) {}, 1},
      {"other cell",
       [](World&, MeshInstance3D& b) {
         b.set_position({70.0f, 0.0f, 1.0f});
       },
       0},
      {"far distance", [](World&, MeshInstance3D& b) { b.visibility_range_end = 80.0f; }, 0},
      {"far distance within a centimetre",
       [](World&, MeshInstance3D& b) { b.visibility_range_end = 0.004f; }, 1},
      {"near distance", [](World&, MeshInstance3D& b) { b.visibility_range_begin = 2.0f; }, 0},
      {"render layer", [](World&, MeshInstance3D& b) { b.set_layer(3, true); }, 0},
      {"shadow", [](World&, MeshInstance3D& b) { b.cast_shadow = false; }, 0},
      {"material identity",
       [](World&, MeshInstance3D& b) {
         b.material_override = Kit::material("808080")->duplicate();
       },
       0},
      {"mesh identity",
       [](World&, MeshInstance3D& b) {
         b.mesh = Kit::box({1.0f, 1.0f, 1.01f});
       },
       0},
      {"hidden", [](World&, MeshInstance3D& b) { b.hide(); }, 0},
      {"transparent", [](World&, MeshInstance3D& b) { b.transparency = 0.2f; }, 0},
      {"overlay", [](World&, MeshInstance3D& b) { b.material_overlay = Kit::material("ffffff"); },
       0},
      {"per-surface material",
       [](World&, MeshInstance3D& b) {
         b.set_surface_override_material(0, Kit::material("ff0000"));
       },
       0},
      {"skinned",
       [](World&, MeshInstance3D& b) { b.skin_palette = std::make_shared<render::SkinPalette>(); },
       0},
      {"has a child", [](World&, MeshInstance3D& b) { b.make_child<Node3D>("hijo"); }, 0},
      {"under a node with behaviour",
       [](World& w, MeshInstance3D& b) {
         auto& logic = w.props.make_child<Node3D>("Logica");
         logic.set_behaviour(true);
         b.reparent(logic);
       },
       0},
      {"under a plain container",
       [](World& w, MeshInstance3D& b) { b.reparent(w.props.make_child<Node3D>("Grupo")); }, 1},
      {"same batch material, other tones",
       [](World& w, MeshInstance3D& b) {
         b.material_override = Kit::material("445566");
         StaticBatch::set_batch_material(b, w.stone);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.piece({1.0f, 0.0f, 1.0f});
    MeshInstance3D& b = w.piece({3.0f, 0.0f, 1.0f});
    c.change(w, b);
    EXPECT_EQ(StaticBatch::merge(w.host, w.roots()).size(), c.clusters);
    if (c.clusters == 0) {
      // A group of one stays exactly as it was.
      EXPECT_EQ(count_named(w.host, "Lote"), 0u);
    }
  }
}

TEST(StaticBatch, HiddenContainerIsSkippedButAShownOneIsSearched) {
  World w;
  auto& hidden = w.props.make_child<Node3D>("Oculto");
  hidden.hide();
  w.piece({1.0f, 0.0f, 1.0f}, &hidden);
  w.piece({2.0f, 0.0f, 1.0f}, &hidden);
  auto& shown = w.props.make_child<Node3D>("Grupo");
  w.piece({1.0f, 0.0f, 1.0f}, &shown);
  w.piece({2.0f, 0.0f, 1.0f}, &shown);
  EXPECT_EQ(StaticBatch::candidates(w.roots()), 2u);
  const auto clusters = StaticBatch::merge(w.host, w.roots());
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(hidden.child_count(), 2u);
  EXPECT_EQ(shown.child_count(), 0u);
}

TEST(StaticBatch, RockTonesBecomeInstanceColours) {
  World w;
  const char* tones[] = {"aa8866", "556677", "223344"};
  float x = 1.0f;
  for (const char* tone : tones) {
    MeshInstance3D& r = w.piece({x, 0.0f, 1.0f});
    r.material_override = Kit::material(tone);
    StaticBatch::set_batch_material(r, w.stone);
    r.set_meta("tint", tone);
    x += 2.0f;
  }
  MeshInstance3D& plain = w.piece({x, 0.0f, 1.0f});  // no tint: white
  StaticBatch::set_batch_material(plain, w.stone);
  const auto clusters = StaticBatch::merge(w.host, w.roots());
  ASSERT_EQ(clusters.size(), 1u);
  const auto& mm = *clusters[0]->multimesh;
  EXPECT_TRUE(mm.use_colors);
  ASSERT_EQ(mm.instance_count(), 4u);
  EXPECT_EQ(mm.instance_color(0), Kit::color("aa8866"));
  EXPECT_EQ(mm.instance_color(2), Kit::color("223344"));
  EXPECT_EQ(mm.instance_color(3), glm::vec4(1.0f));
  EXPECT_EQ(clusters[0]->material_override, w.stone);
}

TEST(StaticBatch, CardSetsAddEveryInstanceAndALimitedOneStays) {
  World w;
  auto cards = std::make_shared<render::MultiMesh>();
  cards->mesh = w.cube;
  cards->set_instance_count(3);
  for (size_t i = 0; i < 3; ++i) {
    cards->set_instance_transform(i,
                                  glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, float(i), 0.0f)));
  }
  for (float x : {1.0f, 5.0f}) {
    auto& set = w.props.make_child<MultiMeshInstance3D>("Copa");
    set.multimesh = cards;
    set.set_position({x, 0.0f, 1.0f});
  }
  auto limited = std::make_shared<render::MultiMesh>();
  limited->mesh = w.cube;
  limited->set_instance_count(3);
  limited->set_visible_instance_count(1);
  for (float x : {2.0f, 3.0f}) {
    auto& set = w.props.make_child<MultiMeshInstance3D>("Limitada");
    set.multimesh = limited;
    set.set_position({x, 0.0f, 1.0f});
  }
  EXPECT_EQ(StaticBatch::candidates(w.roots()), 2u);
  const auto clusters = StaticBatch::merge(w.host, w.roots());
  ASSERT_EQ(clusters.size(), 1u);
  const auto& mm = *clusters[0]->multimesh;
  ASSERT_EQ(mm.instance_count(), 6u);
  EXPECT_TRUE(mm.use_colors);  // card sets always carry colours (white without their own)
  EXPECT_EQ(mm.instance_color(5), glm::vec4(1.0f));
  // Instance transform first, then the piece's: the top card of the second set.
  const glm::vec3 top = clusters[0]->position() + glm::vec3(mm.instance_transform(5)[3]);
  EXPECT_NEAR(glm::distance(top, glm::vec3(5.0f, 2.0f, 1.0f)), 0.0f, 1e-5f);
  EXPECT_EQ(w.props.child_count(), 2u);  // the limited sets
}

TEST(StaticBatch, NothingToMergeOrBake) {
  World w;
  EXPECT_TRUE(StaticBatch::merge(w.host, w.roots()).empty());
  EXPECT_TRUE(StaticBatch::merge(w.host, {}).empty());
  EXPECT_TRUE(StaticBatch::bake(w.host, {}).empty());
  EXPECT_EQ(w.host.child_count(), 1u);
}

TEST(StaticBatch, BakeWeldsOneMeshPerMaterial) {
  World w;
  auto& holder = w.host.make_child<Node3D>("Veta");
  holder.set_position({10.0f, 0.0f, 0.0f});
  auto& inner = holder.make_child<Node3D>("Dentro");
  inner.set_position({0.0f, 2.0f, 0.0f});
  const auto crystal = Kit::material("66ccff", 1.0);
  MeshInstance3D& a = w.piece({1.0f, 0.0f, 0.0f}, &inner);
  MeshInstance3D& b = w.piece({-1.0f, 0.0f, 0.0f}, &inner);
  MeshInstance3D& c = w.piece({0.0f, 0.0f, 0.0f}, &inner);
  c.material_override = crystal;
  c.cast_shadow = false;
  (void)a;
  (void)b;
  const auto baked = StaticBatch::bake(holder, {&a, &b, &c});
  ASSERT_EQ(baked.size(), 2u);
  EXPECT_EQ(inner.child_count(), 0u);
  EXPECT_EQ(baked[0]->material_override, w.stone);
  EXPECT_EQ(baked[1]->material_override, crystal);
  EXPECT_FALSE(baked[1]->cast_shadow);
  EXPECT_EQ(baked[0]->mesh->triangle_count(), 2 * w.cube->triangle_count());
  // Outside a tree the transforms come from the local chain up to the holder.
  const render::Aabb box = baked[0]->mesh->aabb();
  EXPECT_NEAR(box.min.x, -1.5f, 1e-5f);
  EXPECT_NEAR(box.max.x, 1.5f, 1e-5f);
  EXPECT_NEAR(box.min.y, 1.5f, 1e-5f);
}

// Alike holders (two veins) weld to the very same mesh, which the renderer draws as instances of
// one call; a holder whose parts differ by a centimetre gets its own.
TEST(StaticBatch, AlikeHoldersShareTheirWeldedMesh) {
  World w;
  auto bake_at = [&](glm::vec3 at, float shift) {
    auto& holder = w.host.make_child<Node3D>("Veta");
    holder.set_position(at);
    MeshInstance3D& a = w.piece({1.0f + shift, 0.0f, 0.0f}, &holder);
    MeshInstance3D& b = w.piece({-1.0f, 0.5f, 0.0f}, &holder);
    return StaticBatch::bake(holder, {&a, &b}).at(0)->mesh;
  };
  const auto first = bake_at({10.0f, 0.0f, 0.0f}, 0.0f);
  const auto second = bake_at({-30.0f, 4.0f, 12.0f}, 0.0f);
  const auto moved = bake_at({10.0f, 0.0f, 0.0f}, 0.01f);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, moved);
  EXPECT_EQ(moved->triangle_count(), first->triangle_count());
}

// Fused: one view per material and group, every piece in holder space with its colour, its
// parts keeping the piece's box centre, draw distances (followed when they change) and box.
TEST(StaticBatch, FusedPiecesKeepTheirPlaceReachAndBox) {
  World w;
  w.host.set_position({100.0f, 0.0f, 0.0f});
  MeshInstance3D& lone = w.piece({2.0f, 0.0f, 1.0f});
  lone.visibility_range_end = 30.0f;
  auto& cluster = w.props.make_child<MultiMeshInstance3D>("Lote");
  cluster.set_position({0.0f, 0.0f, -20.0f});
  cluster.multimesh = std::make_shared<render::MultiMesh>();
  cluster.multimesh->mesh = w.cube;
  cluster.multimesh->use_colors = true;
  cluster.multimesh->set_instances({glm::translate(glm::mat4(1.0f), {-15.0f, 0.0f, 0.0f}),
                                    glm::translate(glm::mat4(1.0f), {15.0f, 0.0f, 0.0f})},
                                   {glm::vec4(0.5f, 1.0f, 1.0f, 1.0f), glm::vec4(1.0f)}, {});
  cluster.visibility_range_begin = 5.0f;
  cluster.visibility_range_end = 40.0f;
  MeshInstance3D& apart = w.piece({0.0f, 0.0f, 3.0f});  // another group
  MeshInstance3D& other = w.piece({0.0f, 0.0f, 5.0f});  // another material
  other.material_override = Kit::material("aa0000");

  std::vector<StaticBatch::Fused> fused =
      StaticBatch::fuse(w.host, {{&lone, w.stone, 0},
                                 {&cluster, w.stone, 0},
                                 {&apart, w.stone, 1},
                                 {&other, other.material_override, 0},
                                 {nullptr, w.stone, 0}});
  ASSERT_EQ(fused.size(), 3u);
  StaticBatch::Fused& f = fused[0];
  EXPECT_EQ(f.members, (std::vector<render::VisualInstance3D*>{&lone, &cluster}));
  EXPECT_EQ(f.view->parent(), &w.host);
  EXPECT_EQ(f.view->material_override, w.stone);
  EXPECT_FALSE(f.view->cast_shadow);
  const render::Surface& s = f.view->mesh->surfaces[0];
  EXPECT_TRUE(s.reach_parts);
  EXPECT_TRUE(s.has_parts());
  EXPECT_EQ(s.triangle_count(), 3 * w.cube->triangle_count());
  ASSERT_EQ(s.parts.size(), f.part_member.size());
  // The cluster's pieces lie 30 m apart: each is a part of its own.
  ASSERT_EQ(std::count(f.part_member.begin(), f.part_member.end(), 1u), 2);
  glm::vec4 tint(0.0f);
  for (size_t i = 0; i < s.parts.size(); ++i) {
    const render::SurfacePart& part = s.parts[i];
    const render::VisualInstance3D& m = *f.members[f.part_member[i]];
    const glm::vec3 centre = m.world_aabb().center() - w.host.position();
    EXPECT_LT(glm::distance(part.anchor, centre), 1e-4f);
    EXPECT_EQ(part.begin, m.visibility_range_begin);
    EXPECT_EQ(part.end, m.visibility_range_end);
    for (uint32_t k = part.first; k < part.first + part.count; ++k) {
      EXPECT_TRUE(part.box.grown(1e-4f).contains(s.positions[s.indices[k]]));
    }
    if (&m == &cluster && part.box.center().x < 0.0f) tint = s.colors[s.indices[part.first]];
  }
  EXPECT_EQ(tint, glm::vec4(0.5f, 1.0f, 1.0f, 1.0f));  // the first instance's colour
  // Pieces in holder space: the lone cube about (2, 0, 1), the cluster's about (+-15, 0, -20).
  EXPECT_LT(glm::distance(s.parts[0].box.center(), glm::vec3(2.0f, 0.0f, 1.0f)), 1e-4f);
  // The view reaches as far as its farthest piece.
  const float offset = glm::distance(s.parts[0].anchor, f.view->local_aabb().center());
  EXPECT_GE(f.view->visibility_range_end, 30.0f + offset);
  cluster.visibility_range_end = 0.0f;
  StaticBatch::follow_members(f);
  EXPECT_EQ(f.view->visibility_range_end, 0.0f);
  EXPECT_EQ(s.parts.back().end, 0.0f);
  EXPECT_EQ(fused[1].members, (std::vector<render::VisualInstance3D*>{&apart}));
  EXPECT_EQ(fused[2].view->material_override, other.material_override);
}

TEST(NearFade, CopyFadesBetweenStartAndEnd) {
  const auto base = Kit::material("8a6a4a");
  const auto f = NearFade::faded(*base);
  EXPECT_NE(f, base);
  EXPECT_TRUE(f->distance_fade);
  EXPECT_FLOAT_EQ(f->distance_fade_min, 1.5f);
  EXPECT_FLOAT_EQ(f->distance_fade_max, 5.5f);
  EXPECT_EQ(f->albedo_color, base->albedo_color);
  EXPECT_FALSE(base->distance_fade);  // shared kit material untouched
}

// A whole fader fades its materials as one by the camera's distance to the nearest point of its
// box (in its holder's space), blended only while it fades; batching keeps those materials.
TEST(NearFade, WholeFadesItsMaterialsByTheNearestPoint) {
  Node3D holder{"Portal"};
  holder.set_position({10.0f, 0.0f, 0.0f});
  const auto stone = NearFade::fading_whole(*Kit::material("808080"));
  EXPECT_TRUE(NearFade::fades_whole(stone.get()));
  EXPECT_FALSE(NearFade::fades_whole(Kit::material("808080").get()));
  auto& fader = static_cast<NearFade::Whole&>(holder.add_child(std::make_unique<NearFade::Whole>(
      std::vector<std::shared_ptr<render::StandardMaterial>>{stone},
      render::Aabb::of({-2.0f, 0.0f, -0.25f}, {2.0f, 4.0f, 0.25f}))));
  // From (11.9, 3, z) the nearest point is (11.9, 3, 0.25): only z counts.
  struct Case {
    float z, transparency;
  };
  for (const Case& c : {Case{1.0f, 1.0f}, Case{1.75f, 1.0f}, Case{3.75f, 0.5f},
                        Case{2.25f, 0.95703125f}, Case{5.75f, 0.0f}, Case{30.0f, 0.0f}}) {
    fader.fade_from({11.9f, 3.0f, c.z});
    EXPECT_NEAR(fader.transparency(), c.transparency, 1e-5f) << c.z;
    EXPECT_NEAR(stone->albedo_color.a, 1.0f - c.transparency, 1e-5f) << c.z;
    EXPECT_EQ(stone->transparent(), c.transparency > 0.0f) << c.z;
    EXPECT_EQ(stone->state.depth_write, c.transparency <= 0.0f) << c.z;
  }
}

// Each material fades from its own look: a translucent, unlit-through sheet stays as it was
// when whole, and a glow's emission fades with its alpha (blended at a low alpha, a bright glow
// still showed as a solid patch at the bottom of the screen).
TEST(NearFade, WholeFadesEachMaterialFromItsOwnLook) {
  Node3D holder{"Portal"};
  render::StandardMaterial sheet_look;
  sheet_look.albedo_color = glm::vec4(0.4f, 0.1f, 0.3f, 0.45f);
  sheet_look.emission_enabled = true;
  sheet_look.emission_energy = 0.9f;
  sheet_look.state.blend = render::BlendMode::ALPHA;
  sheet_look.state.depth_write = false;
  const auto sheet = NearFade::fading_whole(sheet_look);
  const auto glow = NearFade::fading_whole(*Kit::material("e0559a", 2.6));
  auto& fader = static_cast<NearFade::Whole&>(holder.add_child(std::make_unique<NearFade::Whole>(
      std::vector<std::shared_ptr<render::StandardMaterial>>{sheet, glow},
      render::Aabb::of({-1.0f, 0.0f, -0.25f}, {1.0f, 2.0f, 0.25f}))));
  struct Case {
    float z, opacity;
  };
  // Whole, half way, gone, and whole again.
  for (const Case& c : {Case{30.0f, 1.0f}, Case{3.75f, 0.5f}, Case{1.0f, 0.0f}, Case{8.0f, 1.0f}}) {
    fader.fade_from({0.0f, 1.0f, c.z});
    EXPECT_NEAR(sheet->albedo_color.a, 0.45f * c.opacity, 1e-5f) << c.z;
    EXPECT_NEAR(sheet->emission_energy, 0.9f * c.opacity, 1e-5f) << c.z;
    EXPECT_EQ(sheet->state.blend, render::BlendMode::ALPHA) << c.z;
    EXPECT_FALSE(sheet->state.depth_write) << c.z;
    EXPECT_NEAR(glow->albedo_color.a, c.opacity, 1e-5f) << c.z;
    EXPECT_NEAR(glow->emission_energy, 2.6f * c.opacity, 1e-5f) << c.z;
    EXPECT_EQ(glow->state.blend,
              c.opacity < 1.0f ? render::BlendMode::ALPHA : render::BlendMode::OPAQUE)
        << c.z;
  }
}

// The portal the player arrives beside fades as one: with the camera right at it, none of its
// pieces shows (its veil used to stay drawn whole as a pink band over the bottom of the screen).
TEST(NearFade, PortalShowsNothingWithTheCameraAtIt) {
  Node3D world{"Valle"};
  Ruins::portal(world, Domains::PORTALS[0]);
  auto* portal = world.find_child("Portal")->as<Node3D>();
  ASSERT_NE(portal, nullptr);
  NearFade::Whole* fader = nullptr;
  std::vector<MeshInstance3D*> pieces;
  for (Node* n : portal->descendants()) {
    if (auto* f = n->as<NearFade::Whole>()) fader = f;
    if (auto* mi = n->as<MeshInstance3D>()) pieces.push_back(mi);
  }
  ASSERT_NE(fader, nullptr);
  ASSERT_GE(pieces.size(), 8u);
  fader->fade_from(portal->global_position() + glm::vec3(0.0f, 2.0f, 1.0f));
  for (MeshInstance3D* mi : pieces) {
    for (size_t s = 0; s < mi->mesh->surfaces.size(); ++s) {
      // The veil streams on the water shader and fades by its own parameter.
      if (const auto* veil =
              dynamic_cast<const render::ShaderMaterial*>(mi->active_material(s).get())) {
        EXPECT_EQ(std::get<float>(*veil->get_shader_parameter("fade")), 0.0f);
        continue;
      }
      const auto* m = dynamic_cast<const render::StandardMaterial*>(mi->active_material(s).get());
      ASSERT_NE(m, nullptr) << mi->name();
      EXPECT_TRUE(NearFade::fades_whole(m)) << mi->name();
      EXPECT_EQ(m->albedo_color.a, 0.0f) << mi->name();
      EXPECT_EQ(m->emission_energy, 0.0f) << mi->name();
    }
  }
}

}  // namespace
}  // namespace zerav
