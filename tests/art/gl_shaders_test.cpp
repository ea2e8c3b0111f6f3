// The body recolour and weapon-aura shader files, compiled and drawn offscreen.
#include "art/weapons.hpp"

#include <gtest/gtest.h>

#include "engine/render/material.hpp"
#include "tests/engine/app/gl_fixture.hpp"

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

using GlShaders = GlRender;

TEST_F(GlShaders, RecolourTurnsTheRobeAndKeepsSkinAndAlpha) {
  // Left half a red robe, right half a skin tone; the bottom row transparent.
  Image src(4, 2);
  for (int x = 0; x < 4; ++x) {
    src.set(x, 0, x < 2 ? glm::u8vec4(200, 40, 40, 255) : glm::u8vec4(224, 176, 140, 255));
    src.set(x, 1, glm::u8vec4(200, 40, 40, 0));
  }
  auto shader = Shader::load("assets/shaders/body_recolor.glsl");
  ASSERT_TRUE(shader);
  ASSERT_TRUE(shader->error.empty()) << shader->error;
  auto& rect = world_->root().make_child<ShaderRectTarget>("Repintado", glm::ivec2(4, 2));
  rect.material = std::make_shared<ShaderMaterial>(shader);
  rect.material->set_shader_parameter("source", Texture::from_image(src));
  rect.material->set_shader_parameter("hue", 1.0f / 3.0f);
  rect.material->set_shader_parameter("sat", 1.0f);
  rect.material->set_shader_parameter("val", 1.0f);
  rect.material->set_shader_parameter("skin", 0.0f);
  rect.material->set_shader_parameter("hair", glm::vec4(0.0f));
  app_->renderer()->draw_targets(world_->root(), 0.0);
  const Image out = app_->renderer()->read_texture(*rect.texture());
  ASSERT_EQ(out.width, 4);
  const glm::vec4 robe = out.color(0, 0), skin = out.color(3, 0);
  EXPECT_GT(robe.g, robe.r) << "a third of a turn brings red to green";
  EXPECT_GT(skin.r, skin.b) << "skin stays warm";
  EXPECT_LT(out.color(0, 1).a, 0.05f);
}

TEST_F(GlShaders, AuraOverlayLightsTheBladeInItsTone) {
  add_camera({0, 0, 2}, {0, 0, 0});
  viewport_->environment.background_color = {0.0f, 0.0f, 0.0f};
  viewport_->environment.ambient_color = {0.3f, 0.3f, 0.3f};
  auto& blade =
      world_->root().make_child<MeshInstance3D>("Hoja", mesh_of(sphere_surface(0.6f, 24, 12)));
  auto steel = std::make_shared<StandardMaterial>();
  steel->albedo_color = {0.3f, 0.3f, 0.3f, 1.0f};
  blade.material_override = steel;
  const Image plain = draw();
  auto overlay = Weapons::aura_overlay("ff2000");
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(overlay->shader->error.empty()) << overlay->shader->error;
  blade.material_overlay = overlay;
  const Image lit = draw();
  save_png(lit, file("aura.png"));
  // The rim of the sphere, where the overlay is strongest, turns toward the tone.
  const glm::vec4 a = plain.color(80 + 21, 60), b = lit.color(80 + 21, 60);
  EXPECT_GT(b.r - a.r, 0.05f);
  EXPECT_LT(b.b - a.b, 0.05f);
}

}  // namespace
