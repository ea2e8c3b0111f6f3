// Meshes built in code: primitives, surfaces, normals, welding, appending and bounds.
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using namespace zerav::render;

namespace {

void expect_vec(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every triangle of a closed convex shape centred at the origin faces away from the centre,
// and every stored normal points outwards too.
void expect_faces_outward(const Surface& s) {
  ASSERT_TRUE(s.valid());
  for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
    const glm::vec3 a = s.positions[s.indices[t]], b = s.positions[s.indices[t + 1]],
                    c = s.positions[s.indices[t + 2]];
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-6f) continue;  // degenerate triangles at the poles
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3;
  }
  for (size_t i = 0; i < s.positions.size(); ++i) {
    if (glm::length(s.positions[i]) < 1e-6f) continue;
    EXPECT_GE(glm::dot(s.normals[i], s.positions[i]), -1e-5f) << "vertex " << i;
  }
}

TEST(Primitives, ClosedShapesFaceOutwardWithExpectedBounds) {
  struct Case {
    const char* name;
    Surface s;
    glm::vec3 min, max;
  };
  const Case cases[] = {
      {"box", box_surface({2, 1, 4}), {-1, -0.5f, -2}, {1, 0.5f, 2}},
      {"cylinder", cylinder_surface(0.5f, 0.5f, 2.0f, 16, 1), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", cylinder_surface(0.0f, 1.0f, 1.0f, 20, 4), {-1, -0.5f, -1}, {1, 0.5f, 1}},
      {"sphere", sphere_surface(1.0f, 16, 8), {-1, -1, -1}, {1, 1, 1}},
      {"capsule", capsule_surface(0.5f, 3.0f, 12, 4), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_faces_outward(c.s);
    const Aabb box = c.s.aabb();
    expect_vec(box.min, c.min, 1e-3f);
    expect_vec(box.max, c.max, 1e-3f);
    EXPECT_EQ(c.s.uvs.size(), c.s.positions.size());
  }
}

TEST(Primitives, CountsFollowSidesRingsAndCaps) {
  // 12 sides, one ring between the ends: 2 rows of quads, plus two capped fans.
  const Surface capped = cylinder_surface(0.5f, 0.5f, 1.0f, 12, 1, true, true);
  EXPECT_EQ(capped.triangle_count(), 12u * 2 * 2 + 12u * 2);
  const Surface open = cylinder_surface(0.5f, 0.5f, 1.0f, 24, 1, false, false);
  EXPECT_EQ(open.triangle_count(), 24u * 2 * 2);
  // Torus 28x8 as the world uses it.
  const Surface torus = torus_surface(0.8f, 1.2f, 28, 8);
  EXPECT_EQ(torus.triangle_count(), 28u * 8 * 2);
  const Aabb tb = torus.aabb();
  EXPECT_NEAR(tb.max.x, 1.2f, 1e-3f);
  EXPECT_NEAR(tb.max.y, 0.2f, 1e-3f);
  // Subdivided plane 8x8: 9x9 quads facing up.
  const Surface plane = plane_surface({4, 4}, 8, 8);
  EXPECT_EQ(plane.triangle_count(), 9u * 9 * 2);
  for (size_t t = 0; t + 2 < plane.indices.size(); t += 3) {
    const glm::vec3 n =
        glm::cross(plane.positions[plane.indices[t + 1]] - plane.positions[plane.indices[t]],
                   plane.positions[plane.indices[t + 2]] - plane.positions[plane.indices[t]]);
    ASSERT_GT(n.y, 0.0f);
  }
  const Surface quad = quad_surface({2, 1});
  EXPECT_EQ(quad.triangle_count(), 2u);
  expect_vec(quad.normals[0], {0, 0, 1});
}

TEST(Surfaces, SmoothAndFlatNormals) {
  // Two triangles folded at right angles along the x axis, both facing up.
  std::vector<glm::vec3> pos = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 1, -1}};
  std::vector<uint32_t> idx = {0, 2, 1, 1, 3, 0};
  auto smooth = make_surface_mesh(pos, idx, {}, {}, {}, true);
  const Surface& s = smooth->surfaces[0];
  EXPECT_EQ(s.positions.size(), 4u);
  // The shared ridge vertices average both faces: straight up.
  expect_vec(s.normals[0], {0, 1, 0});
  auto flat = make_surface_mesh(pos, idx, {}, {}, {}, false);
  const Surface& f = flat->surfaces[0];
  ASSERT_EQ(f.positions.size(), 6u);
  expect_vec(f.normals[0], glm::normalize(glm::vec3(0, 1, -1)));
  expect_vec(f.normals[3], glm::normalize(glm::vec3(0, 1, 1)));
  EXPECT_NEAR(glm::dot(f.normals[0], f.normals[3]), 0.0f, 1e-4f);
}

TEST(Surfaces, ColoursAboveOneAndBadArraysAreKeptSafe) {
  auto m = make_surface_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {},
                             {{4, 2, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  EXPECT_FLOAT_EQ(m->surfaces[0].colors[0].r, 4.0f);
  EXPECT_TRUE(m->surfaces[0].valid());
  // An index past the end or a short colour array gives an empty surface, never a bad read.
  auto bad = make_surface_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7});
  EXPECT_EQ(bad->surfaces[0].vertex_count(), 0u);
  auto bad2 = make_surface_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {{1, 1, 1, 1}});
  EXPECT_EQ(bad2->surfaces[0].vertex_count(), 0u);
}

TEST(Surfaces, WeldMergesOnlyMatchingVertices) {
  Surface s = box_surface();
  // A box's 24 vertices share 8 corners but their normals differ: nothing merges.
  s.weld();
  EXPECT_EQ(s.positions.size(), 24u);
  s.normals.clear();
  s.uvs.clear();
  s.weld();
  EXPECT_EQ(s.positions.size(), 8u);
  EXPECT_EQ(s.triangle_count(), 12u);
}

TEST(Surfaces, StripsBecomeTrianglesWithOneFacing) {
  Surface s;
  s.primitive = PrimitiveType::TRIANGLE_STRIP;
  s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(s.triangle_count(), 2u);
  s.generate_normals();
  EXPECT_EQ(s.primitive, PrimitiveType::TRIANGLES);
  ASSERT_EQ(s.indices.size(), 6u);
  for (const auto& n : s.normals) expect_vec(n, {0, 0, 1});
}

// Split into squares, a surface keeps every triangle (with its winding); each part holds the
// triangles whose centres lie in one square, inside its box. Indices changed afterwards (here
// one more triangle) leave the parts unusable.
TEST(Surfaces, PartsTileTheIndexListBySquare) {
  Surface s = plane_surface({30.0f, 30.0f}, 9, 9);  // 10 x 10 cells of 3 m, centred
  auto triangles = [](const Surface& x) {
    std::multiset<std::array<uint32_t, 3>> out;
    for (size_t t = 0; t + 2 < x.indices.size(); t += 3) {
      std::array<uint32_t, 3> tri{x.indices[t], x.indices[t + 1], x.indices[t + 2]};
      std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
      out.insert(tri);
    }
    return out;
  };
  const auto before = triangles(s);
  s.split_into_parts(11.0f);
  EXPECT_EQ(triangles(s), before);
  ASSERT_TRUE(s.has_parts());
  EXPECT_EQ(s.parts.size(), 16u);  // -15..15 m spans four squares of 11 m each way
  std::set<std::pair<int, int>> squares;
  for (const SurfacePart& part : s.parts) {
    std::set<std::pair<int, int>> in;
    for (uint32_t i = part.first; i < part.first + part.count; i += 3) {
      const glm::vec3 c = (s.positions[s.indices[i]] + s.positions[s.indices[i + 1]] +
                           s.positions[s.indices[i + 2]]) /
                          3.0f;
      in.insert({int(std::floor(c.x / 11.0f)), int(std::floor(c.z / 11.0f))});
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(part.box.contains(s.positions[s.indices[i + k]]));
    }
    ASSERT_EQ(in.size(), 1u);
    EXPECT_TRUE(squares.insert(*in.begin()).second);
  }
  s.indices.insert(s.indices.end(), {0, 1, 2});
  EXPECT_FALSE(s.has_parts());
}

TEST(Meshes, AppendWithTransformMergesByMaterial) {
  Mesh base;
  base.add_surface(box_surface());
  Mesh other;
  other.add_surface(box_surface());
  const uint64_t before = base.version();
  base.append(other, glm::translate(glm::mat4(1.0f), glm::vec3(3, 0, 0)) *
                         glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1)));
  EXPECT_GT(base.version(), before);
  ASSERT_EQ(base.surface_count(), 1u);  // same (null) material: one surface
  EXPECT_EQ(base.surfaces[0].vertex_count(), 48u);
  EXPECT_EQ(base.triangle_count(), 24u);
  const Aabb box = base.aabb();
  expect_vec(box.min, {-0.5f, -0.5f, -0.5f});
  expect_vec(box.max, {4.0f, 0.5f, 0.5f});
  // Normals stay unit length after a non-uniform scale.
  for (const auto& n : base.surfaces[0].normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
  // Without merging each appended surface stays its own.
  Mesh separate;
  separate.add_surface(box_surface());
  separate.append(other, glm::mat4(1.0f), false);
  EXPECT_EQ(separate.surface_count(), 2u);
}

TEST(Bounds, TransformedBoxCoversRotation) {
  const Aabb unit = Aabb::of({-1, -1, -1}, {1, 1, 1});
  const Aabb rotated =
      unit.transformed(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), {0, 1, 0}));
  EXPECT_NEAR(rotated.max.x, std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(rotated.max.y, 1.0f, 1e-4f);
  EXPECT_TRUE(Aabb{}.empty());
  EXPECT_TRUE(Aabb{}.transformed(glm::mat4(2.0f)).empty());
}

}  // namespace
