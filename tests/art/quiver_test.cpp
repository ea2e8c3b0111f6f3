/*
 * Builds a quiver under a body node and checks its position, lean and parts. The spine and body
 * pointers are set before build makes the pieces and place puts them on the back.
 */
#include "art/quiver.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/scene.hpp"

namespace zerav {
namespace {

TEST(Quiver, HangsOnTheBackTiltedTowardTheRightShoulder) {
  Node3D root("raiz");
  auto& body = root.make_child<Node3D>("cuerpo");
  auto& spine = body.make_child<Node3D>("QuiverSocket");
  spine.set_position({0, 1.4f, 0});
  auto& quiver = body.make_child<Quiver>();
  quiver.spine = &spine;
  quiver.body = &body;
  quiver.build();
  quiver.place();
  const glm::vec3 at = quiver.global_position();
  // The socket stands at (0, 1.4, 0), so the quiver sits 0.06 to the side, 0.02 below and 0.17
  // behind it.
  EXPECT_NEAR(at.x, -0.06f, 1e-4f);
  EXPECT_NEAR(at.y, 1.38f, 1e-4f);
  EXPECT_NEAR(at.z, -0.17f, 1e-4f);
  const glm::vec3 up = glm::vec3(quiver.global_transform()[1]);
  EXPECT_LT(up.x, 0.0f) << "the mouth leans toward the body's right";
  // Column 1 is the quiver's own +y; at unit length its height is the cosine of the tilt from
  // vertical.
  EXPECT_NEAR(up.y, std::cos(Quiver::TILT), 1e-5f);
  // A tube, two rims, and a shaft and a feather per arrow, none casting a shadow.
  int parts = 0;
  for (const Node& n : quiver.children()) {
    const auto* m = dynamic_cast<const render::MeshInstance3D*>(&n);
    ASSERT_NE(m, nullptr) << n.name();
    EXPECT_FALSE(m->cast_shadow) << n.name();
    ++parts;
  }
  EXPECT_EQ(parts, 3 + 2 * Quiver::ARROWS);
}

}  // namespace
}  // namespace zerav
