// The target ring: made once on the body's holder, retinted and rescaled for an elite, taken
// away by clear (a mark in the same frame makes a fresh one), and nothing for a gone body.
#include "art/target_outline.hpp"

#include "art/kit.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

using namespace zerav;

namespace {

struct Stage {
  SceneTree tree;
  Node3D& view = tree.root().make_child<Node3D>("Vista");
  Node3D& body = view.make_child<Node3D>("Cuerpo");
  int rings() const {
    int n = 0;
    for (Node& c : view.children()) n += c.name().rfind(Outline::NODE, 0) == 0;
    return n;
  }
};

glm::vec4 tint(const render::MeshInstance3D& ring) {
  auto* m = dynamic_cast<render::ShaderMaterial*>(ring.material_override.get());
  return m ? std::get<glm::vec4>(*m->get_shader_parameter("tint")) : glm::vec4(-1.0f);
}

TEST(Outline, MarkingNormalThenEliteKeepsOneRingRetintedAndLarger) {
  Stage s;
  s.body.set_scale(glm::vec3(1.9f));
  render::MeshInstance3D& ring = Outline::mark(s.body, false);
  EXPECT_EQ(ring.parent(), &s.view);  // on the view, not the scaled and animated body
  EXPECT_EQ(ring.name(), Outline::NODE);
  EXPECT_EQ(ring.position(), glm::vec3(0.0f, 0.04f, 0.0f));
  EXPECT_NEAR(ring.local_aabb().size().x, 2.2f, 1e-5f);
  EXPECT_FALSE(ring.cast_shadow);
  EXPECT_EQ(tint(ring), Kit::color("ff5a3c"));
  EXPECT_EQ(ring.scale(), glm::vec3(1.0f));
  ASSERT_NE(dynamic_cast<render::ShaderMaterial*>(ring.material_override.get())->shader, nullptr);

  EXPECT_EQ(&Outline::mark(s.body, true), &ring);
  EXPECT_EQ(s.rings(), 1);
  EXPECT_EQ(tint(ring), Kit::color("ffc24a"));
  EXPECT_EQ(ring.scale(), glm::vec3(1.5f));
  EXPECT_TRUE(Outline::is_marked(s.body));
}

TEST(Outline, ClearThenMarkInOneFrameLeavesExactlyOneFreshRing) {
  Stage s;
  render::MeshInstance3D* first = &Outline::mark(s.body, false);
  Outline::clear(&s.body);
  EXPECT_FALSE(Outline::is_marked(s.body));
  EXPECT_EQ(s.rings(), 0) << "taken off its holder at once, not left for the end of the frame";
  render::MeshInstance3D* second = &Outline::mark(s.body, true);
  EXPECT_NE(second, first);
  s.tree.step(0.016);
  EXPECT_EQ(s.rings(), 1);
  EXPECT_EQ(s.view.find_child(Outline::NODE), second);
  EXPECT_EQ(tint(*second), Kit::color("ffc24a"));
}

TEST(Outline, ABodyWithoutAHolderCarriesItAndClearingNothingIsHarmless) {
  SceneTree tree;
  Node3D& lone = tree.root().make_child<Node3D>("Solo");  // its parent is no 3D node
  Outline::clear(&lone);                                  // no ring yet
  Outline::clear(nullptr);
  EXPECT_EQ(Outline::mark(lone, false).parent(), &lone);
  Outline::clear(&lone);
  tree.step(0.016);
  EXPECT_EQ(lone.child_count(), 0u);
}

}  // namespace
