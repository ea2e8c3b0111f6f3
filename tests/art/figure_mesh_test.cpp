/*
 * Checks that a jointed figure's separate parts can be merged into one skinned mesh that still
 * looks and moves like the parts did. The rig gives a small tree of joints and parts; merging
 * bakes the plain parts into their rest positions, packs each look into vertex colours and UVs,
 * and ties each vertex to one joint. After that the joints drive the mesh through a matrix
 * palette, which follows a pose only once `update()` has run. Merging takes the parts out of the
 * tree, so anything needed from them is read beforehand.
 */
#include "art/figure_mesh.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "art/kit.hpp"
#include "art/weapons.hpp"

namespace zerav {
namespace {

using render::MeshInstance3D;

// A root with one joint carrying parts of several kinds.
struct Rig {
  Node3D root{"raiz"};
  Node3D* joint = nullptr;
  Node3D* hand = nullptr;
  // The tree owns these parts. Merging removes `box`, `sheet` and `ball` from it, so those
  // pointers are not for use afterwards; `glass` stays under the hand.
  MeshInstance3D* box = nullptr;
  MeshInstance3D* sheet = nullptr;
  MeshInstance3D* ball = nullptr;
  MeshInstance3D* glass = nullptr;

  Rig() {
    joint = &root.make_child<Node3D>("Codo");
    joint->set_position({0.0f, 1.0f, 0.0f});
    box = &Kit::part(*joint, Kit::box({0.1f, 0.2f, 0.1f}), Kit::material("8d93a6", 0.0, 0.8),
                     {0.0f, 0.1f, 0.0f});
    hand = &joint->make_child<Node3D>("Mano");
    // Joint at 1.0 and hand 0.3 below it put the hand at y = 0.7 at rest, the height the merge
    // test expects.
    hand->set_position({0.0f, -0.3f, 0.0f});
    // An open sheet drawn from both sides, and a closed ball in a two-sided material.
    auto cloth = Kit::material("a8231f")->duplicate();
    cloth->state.cull = render::CullMode::DISABLED;
    cloth->rim_enabled = true;
    cloth->rim = FigureMesh::RIM_AMOUNT;
    cloth->rim_tint = FigureMesh::RIM_TINT;
    sheet = &Kit::part(*hand, render::mesh_of(render::quad_surface({0.2f, 0.2f})), cloth);
    // Shares the sheet's two-sided material on purpose: whether a part needs a reversed copy must
    // come from its shape being open or closed, not from its material.
    ball = &Kit::part(*hand, Kit::sphere(0.05, 8), cloth, {0.0f, -0.1f, 0.0f});
    auto clear = Kit::material("ffffff")->duplicate();
    // Blending is what keeps this part out of the merge.
    clear->state.blend = render::BlendMode::ALPHA;
    glass = &Kit::part(*hand, Kit::sphere(0.05, 8), clear);
  }
};

TEST(FigureMesh, MergesThePlainPartsIntoOneSkinnedMeshWithTheirLooksPerVertex) {
  Rig r;
  // The sizes are read before the merge, which takes these parts away.
  const size_t box_v = r.box->mesh->surfaces[0].vertex_count();
  const size_t sheet_v = r.sheet->mesh->surfaces[0].vertex_count();
  const size_t ball_v = r.ball->mesh->surfaces[0].vertex_count();
  const float sheet_y = r.sheet->mesh->surfaces[0].positions[0].y;
  FigureMesh* f = FigureMesh::merge(r.root, {});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->parent(), &r.root);
  // The order here is the palette order: vertices on the joint use matrix 0, those on the hand
  // matrix 1. The root carries no part of its own and gets no entry.
  EXPECT_EQ(f->bones(), (std::vector<Node3D*>{r.joint, r.hand}));
  // The merged parts left the tree; the see-through one stays a part of its own.
  EXPECT_EQ(r.joint->child_count(), 1u) << "only the hand joint";
  EXPECT_EQ(r.hand->child_count(), 1u);
  EXPECT_EQ(r.hand->child(0), r.glass);
  ASSERT_EQ(f->mesh->surface_count(), 1u);
  const render::Surface& s = f->mesh->surfaces[0];
  ASSERT_TRUE(s.skin && s.skin->rigid());
  EXPECT_TRUE(s.valid());
  // The open sheet gets a copy facing the other way; the closed ball does not.
  EXPECT_EQ(s.vertex_count(), box_v + 2 * sheet_v + ball_v);
  EXPECT_EQ(f->skin_palette->matrices.size(), 2u);

  // The box's look: steel colour, no glow, metallic 0.8, no flags.
  const glm::vec4 steel = Kit::color("8d93a6");
  EXPECT_NEAR(s.colors[0].r, steel.r, 1e-6f);
  EXPECT_EQ(s.colors[0].a, 0.0f);
  // One UV coordinate holds two values: the flags are its whole part, and the fraction is 0.5 plus
  // a quarter of the metallic value. For 0.8 the fraction is 0.7, and (0.7 - 0.5) x 4 gives 0.8
  // back. Metallic from 0 to 1 stays between 0.5 and 0.75, clear of the next whole number.
  const float whole = std::floor(s.uvs[0].x);
  EXPECT_EQ(whole, 0.0f);
  EXPECT_NEAR((s.uvs[0].x - whole - 0.5f) * 4.0f, 0.8f, 1e-5f);
  EXPECT_NEAR(s.uvs[0].y, 0.35f, 1e-6f);
  EXPECT_EQ(s.skin->joints[0].x, 0);
  // The sheet's: the rim flag, joint 1, and in rest position under the hand (y = 0.7).
  const size_t sh = box_v;
  EXPECT_EQ(std::floor(s.uvs[sh].x), static_cast<float>(FigureMesh::RIM));
  EXPECT_EQ(s.skin->joints[sh].x, 1);
  EXPECT_NEAR(s.positions[sh].y, 0.7f + sheet_y, 1e-5f);
  // Its copy faces the other way with the other winding.
  EXPECT_NEAR(glm::dot(s.normals[sh], s.normals[sh + sheet_v]), -1.0f, 1e-5f);
  // Every triangle faces the way its normals point.
  for (size_t i = 0; i < s.indices.size(); i += 3) {
    const glm::vec3 a = s.positions[s.indices[i]], b = s.positions[s.indices[i + 1]],
                    c = s.positions[s.indices[i + 2]];
    const glm::vec3 face = glm::cross(b - a, c - a);
    // A triangle with no area, such as one at a sphere's pole, has no facing to compare.
    if (glm::length(face) < 1e-9f) continue;
    // The three normals are summed because on a curved part each corner has its own.
    EXPECT_GE(glm::dot(face, s.normals[s.indices[i]] + s.normals[s.indices[i + 1]] +
                                 s.normals[s.indices[i + 2]]),
              0.0f)
        << "triangle " << i / 3;
  }
}

TEST(FigureMesh, ThePaletteFollowsTheJointsAndFoldsHiddenOnes) {
  Rig r;
  FigureMesh* f = FigureMesh::merge(r.root, {});
  ASSERT_TRUE(f);
  // The ball is merged last, so the final vertex is one of its own and belongs to the hand, matrix
  // 1.
  const glm::vec3 rest = f->mesh->surfaces[0].positions.back();  // a vertex of the ball
  const glm::vec3 before = glm::vec3(r.root.transform() * glm::vec4(rest, 1.0f));
  r.joint->set_rotation({0.0f, 0.0f, 1.2f});
  r.hand->set_rotation({0.7f, 0.0f, 0.0f});
  // Turning the nodes alone leaves the palette as it was.
  f->update();
  // Where the ball's vertex is now: through the joints' new transforms.
  const glm::mat4 hand_now = r.joint->transform() * r.hand->transform();
  // The rest pose is rebuilt from the rig's offsets because the nodes have already turned. Its
  // inverse takes the vertex back into the hand's space, and the current transforms then carry it
  // out again.
  const glm::mat4 hand_rest = glm::translate(glm::mat4(1.0f), {0.0f, 1.0f, 0.0f}) *
                              glm::translate(glm::mat4(1.0f), {0.0f, -0.3f, 0.0f});
  const glm::vec3 expected = glm::vec3(hand_now * glm::inverse(hand_rest) * glm::vec4(rest, 1.0f));
  const glm::vec3 moved = glm::vec3(f->skin_palette->matrices[1] * glm::vec4(rest, 1.0f));
  EXPECT_LT(glm::distance(moved, expected), 1e-5f);
  // Without this, a palette and an expectation that both stayed still would pass.
  EXPECT_GT(glm::distance(moved, before), 0.05f);
  const uint64_t version = f->skin_palette->version;
  r.hand->set_visible(false);
  f->update();
  EXPECT_GT(f->skin_palette->version, version);
  // A zero matrix sends the hand's vertices to a single point, so their triangles have no area to
  // draw.
  EXPECT_EQ(f->skin_palette->matrices[1], glm::mat4(0.0f)) << "a hidden joint folds away";
  EXPECT_NE(f->skin_palette->matrices[0], glm::mat4(0.0f));
  // The culling box holds the vertex in any pose of the chain.
  EXPECT_TRUE(f->custom_aabb->contains(moved));
}

// Swapping two indices per triangle and negating the normals gives a box that is consistently
// inside out. Under the `solid` node it must be turned outward and kept as one copy, though its
// material is two-sided.
TEST(FigureMesh, AClosedShapeWoundInsideOutIsTurnedOutUnderTheSolidNode) {
  Node3D root("raiz");
  auto& weapon = root.make_child<Node3D>("Arma");
  render::Surface box = render::box_surface({0.2f, 0.2f, 0.2f});
  for (size_t i = 0; i < box.indices.size(); i += 3)
    std::swap(box.indices[i + 1], box.indices[i + 2]);
  for (glm::vec3& n : box.normals) n = -n;
  Kit::part(weapon, render::mesh_of(box), Weapons::two_sided(Kit::material("dfe6f5")),
            {0.0f, 0.5f, 0.0f});
  FigureMesh::Options o;
  o.solid = &weapon;
  FigureMesh* f = FigureMesh::merge(root, o);
  ASSERT_TRUE(f);
  const render::Surface& s = f->mesh->surfaces[0];
  EXPECT_EQ(s.vertex_count(), box.vertex_count()) << "drawn from outside alone";
  // Measured from the box's centre, an outward normal gives a positive product at each corner.
  for (size_t v = 0; v < s.vertex_count(); ++v)
    EXPECT_GT(glm::dot(s.normals[v], s.positions[v] - glm::vec3(0.0f, 0.5f, 0.0f)), 0.0f);
}

TEST(FigureMesh, BladeLookAndSharingAndWhatStaysApart) {
  Rig a, b, c;
  FigureMesh::Options o;
  o.share_key = "prueba";
  o.blade = a.box;
  FigureMesh* fa = FigureMesh::merge(a.root, o);
  // The blade is named by pointer, so it must be set to the part of the rig about to be merged,
  // even with a shared key.
  o.blade = b.box;
  FigureMesh* fb = FigureMesh::merge(b.root, o);
  FigureMesh* fc = FigureMesh::merge(c.root, {});
  ASSERT_TRUE(fa && fb && fc);
  EXPECT_EQ(fa->mesh, fb->mesh) << "same key, same parts: one mesh";
  EXPECT_NE(fa->mesh, fc->mesh);
  EXPECT_TRUE(fa->has_blade());
  EXPECT_FALSE(fc->has_blade());
  EXPECT_EQ(std::floor(fa->mesh->surfaces[0].uvs[0].x), static_cast<float>(FigureMesh::BLADE));
  // The blade's look is set on the instance, because the mesh is shared with `fb`. The glow of 3
  // arrives in the look's alpha.
  fa->set_blade(Kit::material("b790ff", 3.0).get());
  const auto look = fa->instance_shader_parameter("blade_look");
  ASSERT_TRUE(look);
  EXPECT_NEAR(std::get<glm::vec4>(*look).a, 3.0f, 1e-6f);
  // The z component is the switch: 1 while a blade material is set, 0 after it is cleared.
  EXPECT_EQ(std::get<glm::vec4>(*fa->instance_shader_parameter("blade_surface")).z, 1.0f);
  fa->set_blade(nullptr);
  EXPECT_EQ(std::get<glm::vec4>(*fa->instance_shader_parameter("blade_surface")).z, 0.0f);

  // What cannot join: another kind of view, an overlay, a texture, a glow of another colour.
  MeshInstance3D plain("p", Kit::box(glm::vec3(0.1f)), Kit::material("ffffff"));
  EXPECT_TRUE(FigureMesh::mergeable(plain));
  MeshInstance3D overlaid("o", Kit::box(glm::vec3(0.1f)), Kit::material("ffffff"));
  overlaid.material_overlay = Kit::material("ff0000");
  EXPECT_FALSE(FigureMesh::mergeable(overlaid));
  auto textured = Kit::material("ffffff")->duplicate();
  textured->albedo_texture = Kit::grain_normal();
  EXPECT_FALSE(FigureMesh::mergeable(MeshInstance3D("t", Kit::box(glm::vec3(0.1f)), textured)));
  auto odd_glow = Kit::material("ffffff")->duplicate();
  odd_glow->emission_enabled = true;
  odd_glow->emission = {1.0f, 0.0f, 0.0f};
  EXPECT_FALSE(FigureMesh::mergeable(MeshInstance3D("g", Kit::box(glm::vec3(0.1f)), odd_glow)));
  // The same part passed a moment ago, so the shadow setting alone is what rules it out.
  plain.cast_shadow = false;
  EXPECT_FALSE(FigureMesh::mergeable(plain));
}

}  // namespace
}  // namespace zerav
