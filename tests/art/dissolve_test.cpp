// Dissolve: the copy stands at the body's pose with a dissolve material per surface made from
// the surface's colour and texture, burns from whole to gone over 1.1 s with a quadratic ease
// in and out and goes; at most ten at once; frozen bodies still dissolve; the body is untouched.
#include "art/dissolve.hpp"

#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zerav;

namespace {

constexpr double DT = 0.005;

struct Stage {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) tree.step(DT);
  }
  // A creature-like body: a view carrying a body of two parts, one hidden, and a light.
  Node3D& body(glm::vec3 at = {3.0f, 0.0f, -2.0f}) {
    auto& view = world.make_child<Node3D>("Vista");
    view.set_position(at);
    view.set_rotation({0.0f, 0.7f, 0.0f});
    auto& b = view.make_child<Node3D>("Cuerpo");
    b.set_scale(glm::vec3(1.4f));
    Kit::part(b, Kit::box({0.5f, 0.4f, 1.0f}), Kit::material("6b6f7a"), {0.0f, 0.6f, 0.0f});
    Kit::part(b, Kit::box({0.3f, 0.3f, 0.3f}), Kit::material("c0392b"), {0.0f, 0.9f, 0.6f});
    auto& hidden = b.make_child<render::MeshInstance3D>("Oculto", Kit::box({1, 1, 1}));
    hidden.hide();
    b.make_child<render::OmniLight3D>("Luz");
    return b;
  }
  size_t running() const { return tree.group_count(Dissolve::GROUP); }
};

std::vector<render::MeshInstance3D*> meshes(const Node3D& n) {
  std::vector<render::MeshInstance3D*> out;
  n.for_each_descendant([&](Node& c) {
    if (auto* m = dynamic_cast<render::MeshInstance3D*>(&c)) out.push_back(m);
  });
  return out;
}

float progress(const render::MeshInstance3D& m) {
  auto* mat = dynamic_cast<render::ShaderMaterial*>(m.surface_override_material(0).get());
  return mat ? std::get<float>(*mat->get_shader_parameter("progress")) : -1.0f;
}

TEST(Dissolve, ACopyAtTheBodysPoseBurnsAwayOverItsTimeAndGoes) {
  Stage s;
  Node3D& b = s.body();
  const auto body_meshes = meshes(b);
  Node3D* copy = Dissolve::play(&s.world, b);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), &s.world);
  EXPECT_EQ(s.running(), 1u);
  // Only the two shown parts, each where it stands in the world, casting no shadow.
  const auto parts = meshes(*copy);
  ASSERT_EQ(parts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const glm::vec3 want = body_meshes[i]->global_position();
    EXPECT_NEAR(glm::distance(parts[i]->global_position(), want), 0.0f, 1e-4f);
    EXPECT_FALSE(parts[i]->cast_shadow);
    EXPECT_EQ(parts[i]->mesh, body_meshes[i]->mesh);
  }
  EXPECT_EQ(copy->find("Luz"), nullptr);
  // The colour comes from the part's own material; the body keeps its materials.
  auto* mat = dynamic_cast<render::ShaderMaterial*>(parts[1]->surface_override_material(0).get());
  ASSERT_NE(mat, nullptr);
  ASSERT_NE(mat->shader, nullptr);
  EXPECT_TRUE(render::same_uniform(*mat->get_shader_parameter("albedo"), Kit::color("c0392b")));
  EXPECT_EQ(body_meshes[1]->material_override, Kit::material("c0392b"));

  // Quadratic ease in and out: 2t^2 before the middle, 1 - 2(1 - t)^2 after.
  struct Case {
    double at;
    float want;
  };
  double t = 0.0;
  for (const Case& c : std::vector<Case>{{0.275, 0.125f}, {0.55, 0.5f}, {0.825, 0.875f}}) {
    s.run(c.at - t);
    t = c.at;
    EXPECT_NEAR(progress(*parts[0]), c.want, 0.01f) << c.at;
    EXPECT_FLOAT_EQ(progress(*parts[0]), progress(*parts[1]));
  }
  s.run(Dissolve::SECONDS - t + 0.01);
  EXPECT_EQ(s.running(), 0u);
  EXPECT_EQ(s.world.find_child(Dissolve::NODE), nullptr);
  EXPECT_EQ(meshes(b).size(), body_meshes.size());  // the body itself is unchanged
}

TEST(Dissolve, TheEleventhAtOnceAndAWorldOutsideTheTreeMakeNoCopy) {
  Stage s;
  Node3D& b = s.body();
  for (int i = 0; i < Dissolve::MAX_AT_ONCE; ++i) ASSERT_NE(Dissolve::play(&s.world, b), nullptr);
  EXPECT_EQ(Dissolve::play(&s.world, b), nullptr);
  EXPECT_EQ(s.running(), size_t(Dissolve::MAX_AT_ONCE));
  s.run(Dissolve::SECONDS + 0.01);
  EXPECT_NE(Dissolve::play(&s.world, b), nullptr);  // room again once they have gone

  Node3D loose("Suelto");
  EXPECT_EQ(Dissolve::play(&loose, b), nullptr);
  EXPECT_EQ(Dissolve::play(nullptr, b), nullptr);
}

TEST(Dissolve, ACustomShaderKeepsTheDefaultsAndAFrozenBodyStillDissolves) {
  Stage s;
  Node3D& b = s.body();
  auto custom = std::make_shared<render::ShaderMaterial>();
  static_cast<render::MeshInstance3D*>(meshes(b)[0])->material_override = custom;
  b.pause_for(5.0);  // a hit stop caught it as it died
  Node3D* copy = Dissolve::play(&s.world, b);
  ASSERT_NE(copy, nullptr);
  const auto parts = meshes(*copy);
  auto* mat = dynamic_cast<render::ShaderMaterial*>(parts[0]->surface_override_material(0).get());
  ASSERT_NE(mat, nullptr);
  EXPECT_FALSE(mat->parameters().count("albedo"));  // the shader's own default colour
  s.run(0.55);
  EXPECT_GT(progress(*parts[0]), 0.4f);
  s.run(0.6);
  EXPECT_EQ(s.running(), 0u);
}

// A body merged into one figure carries its parts' colours in its vertices: its copy, posed
// as the figure stands, takes them from there; a plain part's copy does not.
TEST(Dissolve, AMergedFigureBurnsInItsPartsColours) {
  Stage s;
  Node3D& b = s.body();
  auto& loose = b.make_child<render::MeshInstance3D>("Suelta", Kit::box({0.2f, 0.2f, 0.2f}));
  loose.material_override = Kit::material("ffffff");
  loose.cast_shadow = false;  // stays out of the figure
  const FigureMesh* figure = FigureMesh::merge(b, {});
  ASSERT_NE(figure, nullptr);
  Node3D* copy = Dissolve::play(&s.world, b);
  ASSERT_NE(copy, nullptr);
  int figures = 0, plain = 0;
  for (const render::MeshInstance3D* m : meshes(*copy)) {
    auto* mat = dynamic_cast<render::ShaderMaterial*>(m->surface_override_material(0).get());
    ASSERT_NE(mat, nullptr);
    if (m->mesh == figure->mesh) {
      ++figures;
      ASSERT_TRUE(mat->parameters().count("vertex_albedo"));
      EXPECT_EQ(std::get<float>(*mat->get_shader_parameter("vertex_albedo")), 1.0f);
      ASSERT_NE(m->skin_palette, nullptr);
      EXPECT_EQ(m->skin_palette->matrices, figure->skin_palette->matrices);
    } else {
      ++plain;
      EXPECT_FALSE(mat->parameters().count("vertex_albedo"));
    }
  }
  EXPECT_EQ(figures, 1);
  EXPECT_EQ(plain, 1);
}

}  // namespace
