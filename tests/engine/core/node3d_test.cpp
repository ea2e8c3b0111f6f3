/*
 * Checks the Euler-angle helpers in xform first, then Node3D on top of them: global transforms
 * through a parent chain, reparenting, the top-level switch, aiming and visibility. Expected poses
 * are worked out by hand and compared within a tolerance, since the results pass through
 * trigonometry and float matrices. Several tests read a global transform, change an ancestor and
 * read again, so a stale cached value would show up. A SceneTree is built where being inside a
 * tree matters; the other tests work on loose nodes.
 */
#include "engine/core/node3d.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/transform.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <numbers>

namespace zerav {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// glm stores matrices by column, so a[c][r] is column c, row r, and a failure prints the pair in
// that order.
void expect_near(const glm::mat4& a, const glm::mat4& b, float eps = 1e-4f) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], eps) << c << "," << r;
  }
}

TEST(Transform, EulerOrderIsYawThenPitchThenRollOnThePoint) {
  struct Case {
    glm::vec3 euler;
    glm::vec3 point;
    glm::vec3 expected;
  };
  const Case cases[] = {
      // A positive turn about the vertical takes +x toward -z.
      {{0, PI / 2, 0}, {1, 0, 0}, {0, 0, -1}},
      // About z first, then x, then y: (0,0,1) -> x turn -> (0,-1,0) -> y turn leaves it.
      {{PI / 2, PI / 2, 0}, {0, 0, 1}, {0, -1, 0}},
      {{PI / 2, PI / 2, 0}, {1, 0, 0}, {0, 0, -1}},
      // z turn first: (1,0,0) -> (0,1,0), then the y turn leaves it.
      {{0, PI / 2, PI / 2}, {1, 0, 0}, {0, 1, 0}},
      {{PI / 2, 0, PI / 2}, {1, 0, 0}, {0, 0, 1}},
  };
  // Every case is checked twice, against the hand-worked point and against the matrix product, so
  // a wrong expectation and a wrong order cannot hide each other.
  for (const Case& c : cases) {
    expect_near(xform::basis_from_euler(c.euler) * c.point, c.expected);
    // The same as the matrix product Ry·Rx·Rz.
    const glm::mat4 ry = glm::rotate(glm::mat4(1), c.euler.y, glm::vec3(0, 1, 0));
    const glm::mat4 rx = glm::rotate(glm::mat4(1), c.euler.x, glm::vec3(1, 0, 0));
    const glm::mat4 rz = glm::rotate(glm::mat4(1), c.euler.z, glm::vec3(0, 0, 1));
    expect_near(glm::vec3(ry * rx * rz * glm::vec4(c.point, 1)), c.expected);
  }
}

TEST(Transform, EulerRoundTripAndDecompose) {
  const glm::vec3 angles[] = {{0.3f, -1.2f, 2.5f}, {-1.4f, 3.0f, -0.2f}, {0, 0, 0}, {1.0f, 0, -3}};
  // The angles themselves are not compared, because different triples can describe the same
  // rotation. What must survive is the effect on a point, and (1, 2, 3) has three different
  // components so that swapped axes show.
  for (const glm::vec3& e : angles) {
    const glm::vec3 back = xform::euler_from_basis(xform::basis_from_euler(e));
    expect_near(xform::basis_from_euler(back) * glm::vec3(1, 2, 3),
                xform::basis_from_euler(e) * glm::vec3(1, 2, 3));
    glm::vec3 p, r, s;
    const glm::mat4 m = xform::compose({1, 2, 3}, e, {2, 0.5f, 3});
    xform::decompose(m, p, r, s);
    expect_near(p, {1, 2, 3});
    expect_near(s, {2, 0.5f, 3});
    expect_near(xform::compose(p, r, s), m);
  }
  // Straight up: only yaw and roll together are defined, the basis still matches.
  const glm::vec3 up{PI / 2, 0.4f, 0.3f};
  expect_near(xform::basis_from_euler(xform::euler_from_basis(xform::basis_from_euler(up))) *
                  glm::vec3(1, 2, 3),
              xform::basis_from_euler(up) * glm::vec3(1, 2, 3));
  // The two helpers measure from different axes: for the direction (1, 0) the yaw is atan2(1, 0),
  // a quarter turn, while the ground angle is 0.
  EXPECT_NEAR(xform::yaw_of(1, 0), std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(xform::ground_angle_of(1, 0), 0, 1e-9);
}

TEST(Node3D, GlobalTransformComposesParents) {
  Node3D parent("Padre");
  parent.set_position({10, 0, 0});
  parent.set_rotation({0, PI / 2, 0});
  parent.set_scale({2, 2, 2});
  Node3D& child = parent.make_child<Node3D>("Hijo");
  child.set_position({1, 0, 0});
  // Scale, then rotation, then translation: (1,0,0) doubles to (2,0,0), the quarter turn takes it
  // to (0,0,-2), and the parent's position gives (10,0,-2).
  expect_near(child.global_position(), {10, 0, -2});
  expect_near(child.to_global({0, 1, 0}), {10, 2, -2});
  expect_near(child.to_local({10, 2, -2}), {0, 1, 0});

  // The cache follows changes anywhere up the chain.
  Node3D& grandchild = child.make_child<Node3D>("Nieto");
  grandchild.set_position({0, 1, 0});
  expect_near(grandchild.global_position(), {10, 2, -2});
  // The grandchild's global position was read just above, so this change two levels up has to
  // invalidate a value already computed.
  parent.set_position({0, 0, 0});
  expect_near(grandchild.global_position(), {0, 2, -2});
  parent.set_rotation({0, 0, 0});
  expect_near(grandchild.global_position(), {2, 2, 0});
  // The child's scale stretches the grandchild's offset to (0,3,0) but not the child's own
  // position: (1,3,0) doubled by the parent is (2,6,0).
  child.set_scale({1, 3, 1});
  expect_near(grandchild.global_position(), {2, 6, 0});

  // A plain Node in between cuts the chain.
  Node& plain = parent.make_child<Node>("Contenedor");
  Node3D& under_plain = plain.make_child<Node3D>("Suelto");
  under_plain.set_position({1, 1, 1});
  // The parent still has scale 2, so an inherited transform would give (2,2,2) here.
  expect_near(under_plain.global_position(), {1, 1, 1});
}

TEST(Node3D, SetGlobalPositionAndTransformUnderAParent) {
  Node3D parent;
  parent.set_position({5, 0, 0});
  parent.set_rotation({0, PI, 0});
  Node3D& child = parent.make_child<Node3D>();
  child.set_global_position({5, 1, 2});
  expect_near(child.global_position(), {5, 1, 2});
  // The world offset from the parent is (0,1,2); undoing the half turn about y flips z and gives
  // the local (0,1,-2).
  expect_near(child.position(), {0, 1, -2});
  // The parent has no scale, so the uneven scale of this target can be expressed exactly as a
  // local position, rotation and scale.
  const glm::mat4 g = xform::compose({1, 2, 3}, {0.2f, 0.4f, -0.1f}, {1, 2, 1});
  child.set_global_transform(g);
  expect_near(child.global_transform(), g);
}

TEST(Node3D, ReparentKeepsWorldPose) {
  SceneTree tree;
  Node3D& a = tree.root().make_child<Node3D>("A");
  a.set_position({3, 0, 0});
  a.set_rotation({0, 0.7f, 0});
  Node3D& b = tree.root().make_child<Node3D>("B");
  b.set_position({-2, 4, 1});
  b.set_rotation({0.3f, -1.1f, 0.2f});
  // An even scale keeps the pose reachable: the piece takes a local scale of one half. An uneven
  // scale under a rotation could need a shear, which position, rotation and scale cannot hold.
  b.set_scale({2, 2, 2});
  Node3D& piece = a.make_child<Node3D>("Pieza");
  piece.set_position({0, 1, 2});
  piece.set_rotation({0.1f, 0.5f, 0});
  const glm::mat4 before = piece.global_transform();

  ASSERT_TRUE(piece.reparent(b));
  EXPECT_EQ(piece.parent(), &b);
  EXPECT_TRUE(piece.is_inside_tree());
  expect_near(piece.global_transform(), before);

  // Without keeping the pose the local transform is kept instead.
  const glm::vec3 local = piece.position();
  ASSERT_TRUE(piece.reparent(a, false));
  expect_near(piece.position(), local);
  // Column 3 of the matrix is the old world position. The piece must have moved away from it,
  // which shows that the flag had an effect.
  EXPECT_GT(glm::length(piece.global_position() - glm::vec3(before[3])), 0.1f);
}

TEST(Node3D, TopLevelIgnoresItsParent) {
  Node3D parent;
  parent.set_position({10, 0, 0});
  Node3D& trail = parent.make_child<Node3D>("Estela");
  trail.set_position({1, 0, 0});
  trail.set_top_level(true);  // keeps its world pose
  expect_near(trail.global_position(), {11, 0, 0});
  expect_near(trail.position(), {11, 0, 0});
  parent.set_position({-50, 0, 0});
  expect_near(trail.global_position(), {11, 0, 0});
  // Top level cuts the link upward only; the trail's own children still follow it.
  Node3D& under_trail = trail.make_child<Node3D>();
  under_trail.set_position({0, 1, 0});
  expect_near(under_trail.global_position(), {11, 1, 0});
  // Leaving top level keeps the world pose too, so with the parent at -50 the local x becomes 61.
  // That is why moving the parent to 0 puts the trail at 61 below.
  trail.set_top_level(false);
  expect_near(trail.global_position(), {11, 0, 0});
  parent.set_position({0, 0, 0});
  expect_near(trail.global_position(), {61, 0, 0});
}

TEST(Node3D, LookAt) {
  Node3D parent;
  parent.set_position({1, 0, 1});
  parent.set_rotation({0, 0.9f, 0});
  Node3D& cam = parent.make_child<Node3D>();
  cam.set_scale({2, 2, 2});
  // The target is taken relative to the camera's global position, so the wanted world direction is
  // exactly +x although the parent is moved and turned.
  cam.look_at(cam.global_position() + glm::vec3(5, 0, 0));
  const glm::mat4& g = cam.global_transform();
  expect_near(glm::normalize(-glm::vec3(g[2])), {1, 0, 0});  // -z at the target
  expect_near(glm::normalize(glm::vec3(g[1])), {0, 1, 0});
  EXPECT_NEAR(glm::length(glm::vec3(g[0])), 2.0f, 1e-5f);  // scale kept

  // Bodies face +z: then the yaw is atan2(dx, dz).
  Node3D body;
  body.look_at({5, 0, 0}, {0, 1, 0}, true);
  EXPECT_NEAR(body.rotation().y, xform::yaw_of(5, 0), 1e-5);
  // Looking straight up or at itself does not break the basis.
  body.look_at({0, 3, 0});
  // A determinant of 1 means the axes have neither collapsed nor been mirrored, as could happen
  // when the view direction is parallel to the up vector.
  EXPECT_NEAR(glm::determinant(glm::mat3(body.global_transform())), 1.0f, 1e-4f);
  const glm::mat4 kept = body.global_transform();
  // The target equals the body's position, so there is no direction to face and the previous pose
  // has to stay.
  body.look_at({0, 0, 0});
  expect_near(body.global_transform(), kept);
}

TEST(Node3D, VisibleInTree) {
  SceneTree tree;
  Node3D& a = tree.root().make_child<Node3D>();
  Node3D& b = a.make_child<Node3D>();
  EXPECT_TRUE(b.is_visible_in_tree());
  int changes = 0;
  a.visibility_changed.connect([&] { ++changes; });
  a.hide();
  // The second call changes nothing, so the signal must not fire again.
  a.hide();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(b.is_visible());
  // The node's own flag is still on; the hidden parent alone makes the result false.
  EXPECT_FALSE(b.is_visible_in_tree());
  a.show();
  EXPECT_TRUE(b.is_visible_in_tree());
  Node3D off_tree;
  EXPECT_FALSE(off_tree.is_visible_in_tree());
  EXPECT_EQ(static_cast<Node&>(b).as_node3d(), &b);
}

}  // namespace
}  // namespace zerav
