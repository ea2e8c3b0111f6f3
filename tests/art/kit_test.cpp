/*
 * Checks the shared builders for materials, meshes and placed parts that the art code draws from.
 * Materials and meshes are looked up by a key made from rounded arguments, so equality here means
 * the same object, and whoever changes one changes it for every holder.
 */
#include "art/kit.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

#include "engine/core/node3d.hpp"

namespace zerav {
namespace {

TEST(Kit, MaterialsAreSharedByTheirFoldedKey) {
  // This call has to come first: the object keeps the values of the call that made it, so the
  // later request with energy 0 gets a material that glows at 0.004. An earlier use of this colour
  // would break the test.
  const auto first = Kit::material("8899aa", 0.004);
  EXPECT_TRUE(first->emission_enabled);
  EXPECT_FLOAT_EQ(first->emission_energy, 0.004f);
  EXPECT_EQ(Kit::material("8899aa"), first) << "0.004 and 0 print alike at two decimals";
  EXPECT_NE(Kit::material("8899AA"), first) << "the colour text is not normalised";

  // The last argument turns on the triplanar grain and raises the roughness of the same metal from
  // 0.35 to 0.75.
  const auto stone = Kit::material("5d5866", 0.0, 0.9, true);
  EXPECT_FLOAT_EQ(stone->roughness, 0.75f);
  EXPECT_FLOAT_EQ(stone->metallic, 0.9f);
  EXPECT_TRUE(stone->uv1_triplanar);
  EXPECT_EQ(stone->normal_texture, Kit::grain_normal());
  EXPECT_FLOAT_EQ(Kit::material("5d5866", 0.0, 0.9)->roughness, 0.35f);
  EXPECT_FLOAT_EQ(Kit::material("5d5866")->roughness, 0.9f);

  const auto hot = Kit::material("ff5a3c", 2.0);
  EXPECT_TRUE(hot->emission_enabled);
  EXPECT_FLOAT_EQ(hot->emission_energy, 2.0f);
  EXPECT_NEAR(hot->emission.r, 1.0f, 1e-6);
  EXPECT_FALSE(Kit::material("ff5a3c")->emission_enabled);
}

TEST(Kit, MeshesAreSharedByFoldedSizes) {
  EXPECT_EQ(Kit::cylinder(0.1, 0.2, 0.5), Kit::cylinder(0.1001, 0.2, 0.5));
  EXPECT_NE(Kit::cylinder(0.1, 0.2, 0.5), Kit::cylinder(0.1, 0.2, 0.5, 6));
  EXPECT_EQ(Kit::box({1, 2, 3}), Kit::box({1, 2, 3}));
  EXPECT_EQ(Kit::sphere(0.3), Kit::sphere(0.3004));
  const auto rock = Kit::rock(1);
  EXPECT_EQ(Kit::rock(1), rock);
  ASSERT_EQ(rock->surfaces.size(), 1u);
  const auto& positions = rock->surfaces[0].positions;
  // 80 triangles with three corners of their own each, which is why the loop below steps by 3
  // without indices.
  EXPECT_EQ(positions.size(), 240u);
  for (const glm::vec3& p : positions) {
    EXPECT_GE(glm::length(p), 0.72f - 1e-4f);
    EXPECT_LE(glm::length(p), 1.22f + 1e-4f);
  }
  // Outward faces: every triangle's normal points away from the centre.
  for (size_t i = 0; i < positions.size(); i += 3) {
    const glm::vec3 n =
        glm::cross(positions[i + 1] - positions[i], positions[i + 2] - positions[i]);
    // The corner sum is three times the triangle's centre, so its sign against the normal tells
    // whether the winding faces out.
    EXPECT_GT(glm::dot(n, positions[i] + positions[i + 1] + positions[i + 2]), 0.0f);
  }
  EXPECT_NE(Kit::rock(2), rock);
}

TEST(Kit, PartsComposeTurnsYThenXThenZ) {
  Node3D root("root");
  // The turn about y is zero, so only z before x is tested. The point goes to (2, 0, 0), then
  // (1.938, 0.495, 0), then (1.938, 0.465, -0.170), and ends at (2.938, 2.465, 2.830). Turning
  // about x first would leave it on its axis and give z = 3.
  render::MeshInstance3D& p = Kit::part(root, Kit::box({1, 1, 1}), Kit::material("ffffff"),
                                        {1, 2, 3}, {-0.35f, 0.0f, 0.25f}, {2, 1, 1});
  EXPECT_EQ(root.child_count(), 1u);
  EXPECT_EQ(p.material_override, Kit::material("ffffff"));
  // A point on +x: scaled to 2, turned about z first, then about x.
  const glm::vec3 got = glm::vec3(p.transform() * glm::vec4(1, 0, 0, 1));
  const float c = std::cos(0.25f), s = std::sin(0.25f);
  const glm::vec3 after_z(2 * c, 2 * s, 0);
  const float cx = std::cos(-0.35f), sx = std::sin(-0.35f);
  const glm::vec3 want = glm::vec3(1, 2, 3) + glm::vec3(after_z.x, after_z.y * cx, after_z.y * sx);
  EXPECT_NEAR(got.x, want.x, 1e-5);
  EXPECT_NEAR(got.y, want.y, 1e-5);
  EXPECT_NEAR(got.z, want.z, 1e-5);
}

TEST(Kit, ModelsWithoutAFileAreNone) {
  // A missing model comes back as null, not as an error, so callers have to test for it.
  EXPECT_EQ(Kit::model("no_such_model"), nullptr);
}

}  // namespace
}  // namespace zerav
