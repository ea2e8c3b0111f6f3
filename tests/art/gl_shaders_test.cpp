// The body recolour and weapon-aura shader files, and the world shaders of the refuge and the
// fitted props, compiled and drawn offscreen.
#include "art/weapons.hpp"

#include "art/nature.hpp"
#include "art/props.hpp"
#include "art/refuge.hpp"

#include <gtest/gtest.h>

#include "engine/render/material.hpp"
#include "tests/engine/app/gl_fixture.hpp"

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

using GlShaders = GlRender;

// Runs a 4 by 2 image through the recolour shader into a target of the same size, so each source
// pixel can be checked by reading back the pixel at its own place.
TEST_F(GlShaders, RecolourTurnsTheRobeAndKeepsSkinAndAlpha) {
  // Left half a red robe, right half a skin tone; the bottom row transparent.
  Image src(4, 2);
  for (int x = 0; x < 4; ++x) {
    src.set(x, 0, x < 2 ? glm::u8vec4(200, 40, 40, 255) : glm::u8vec4(224, 176, 140, 255));
    // The clear row keeps the robe's red, so only its alpha sets it apart: a shader that wrote
    // full alpha for every robe-coloured pixel would fail the last check.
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
  // The target has to be drawn before its texture is read back; no camera is needed for it.
  app_->renderer()->draw_targets(world_->root(), 0.0);
  const Image out = app_->renderer()->read_texture(*rect.texture());
  ASSERT_EQ(out.width, 4);
  // Columns 0 and 3 are the ones farthest from the seam between robe and skin.
  const glm::vec4 robe = out.color(0, 0), skin = out.color(3, 0);
  // A third of a turn in hue takes (200, 40, 40) to about (40, 200, 40), so green overtakes red.
  EXPECT_GT(robe.g, robe.r) << "a third of a turn brings red to green";
  // Had the skin been turned as well, (224, 176, 140) would become about (140, 224, 176), with red
  // below blue.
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
  // Taken before the overlay is attached: the same pixel in both frames then differs only by what
  // the overlay adds.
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
  // The tone ff2000 has no blue, so a white glow, which lifts red and blue alike, would pass the
  // red check but fail here.
  EXPECT_LT(b.b - a.b, 0.05f);
}

// Each draws something where it stands (a shader that fails to build draws nothing).
TEST_F(GlShaders, RefugeAndScanShadersDraw) {
  add_camera({0.0f, 2.5f, 2.5f}, {0.0f, 0.4f, 0.0f});
  viewport_->environment.background_color = {0.0f, 0.0f, 0.0f};
  viewport_->environment.ambient_color = {0.5f, 0.5f, 0.5f};
  auto pond = std::make_shared<ShaderMaterial>(Nature::shader_variant("pond", {}));
  pond->set_shader_parameter("ripples", Nature::noise_texture(0.05));
  pond->set_shader_parameter("center", glm::vec2(0.0f));
  // The 4 by 4 plane reaches about 2.83 from its centre at the corners, so the whole of it lies
  // within this radius.
  pond->set_shader_parameter("radius", 3.0f);
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    glm::vec3 scale;
  };
  const Case cases[] = {
      {"bamboo", Refuge::mesh("stalk"), Refuge::stalk_material(), {1.0f, 1.0f, 1.0f}},
      {"pond", mesh_of(plane_surface({4.0f, 4.0f}, 3, 3)), pond, {1.0f, 1.0f, 1.0f}},
      {"scan", mesh_of(box_surface({1.0f, 1.0f, 1.0f})), Props::scan_material(), {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& view = world_->root().make_child<MeshInstance3D>(c.name, c.mesh, c.material);
    view.set_scale(c.scale);
    const Image img = draw();
    save_png(img, file(std::string(c.name) + ".png"));
    const glm::vec4 mid = img.color(80, 70);
    EXPECT_GT(mid.r + mid.g + mid.b, 0.02f) << "drawn over the black background";
    // Taking the node out, and destroying it as the pass ends, leaves the next case alone in the
    // scene; otherwise an earlier mesh could light the pixel for a shader that draws nothing.
    std::unique_ptr<Node> gone = world_->root().remove_child(view);
  }
}

}  // namespace
