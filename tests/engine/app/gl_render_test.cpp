// Pixel checks of the GL back end under SDL's offscreen driver (real GL, no display).
#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/shader_source.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace zerav;
using namespace zerav::render;

namespace {

using test::GlRender;

// The standard material's world program for a draw's and a frame's features.
GLuint standard_program(uint32_t features, uint32_t frame, const char* name) {
  using namespace glsl;
  return gl::link_program(vertex_source(features, frame, standard_common(), ""),
                          fragment_source(features, frame, standard_common(), standard_fragment()),
                          name);
}

TEST_F(GlRender, LitBoxIsBrightOnSunSideAndBackgroundShowsElsewhere) {
  add_camera({2.2f, 1.6f, 2.6f}, {0, 0, 0});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  // Light travels towards -x: the +x face is lit, the +z face (also in view) is not.
  sun.look_at({-1, 0, 0});
  sun.energy = 1.0f;
  StandardMaterial look;
  look.albedo_color = {0.8f, 0.8f, 0.8f, 1.0f};
  world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()), shared_material(look));
  Image img = draw();
  save_png(img, file("lit_box.png"));
  const auto cam = world_->root().find_as<Camera3D>("Cam");
  const glm::vec2 px_face = cam->unproject_position({0.5f, 0.0f, 0.1f}, {160, 120});
  const glm::vec2 pz_face = cam->unproject_position({0.1f, 0.0f, 0.5f}, {160, 120});
  const glm::vec4 lit = img.average(int(px_face.x) - 2, int(px_face.y) - 2, 5, 5);
  const glm::vec4 dark = img.average(int(pz_face.x) - 2, int(pz_face.y) - 2, 5, 5);
  EXPECT_GT(lit.r, 0.5f);
  EXPECT_LT(dark.r, 0.15f);
  // A corner shows the background colour untouched (linear tonemap).
  const glm::vec4 bg = img.color(2, 2);
  EXPECT_NEAR(bg.r, 0.1f, 0.02f);
  EXPECT_NEAR(bg.g, 0.2f, 0.02f);
  EXPECT_NEAR(bg.b, 0.6f, 0.02f);
  EXPECT_GT(app_->renderer()->stats().draw_calls, 0u);
  EXPECT_EQ(app_->renderer()->stats().triangles, 12u);
}

// Mean absolute difference of two images of one size, 0..1.
float difference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 1.0f;
  double sum = 0.0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  }
  return static_cast<float>(sum / (255.0 * static_cast<double>(a.pixels.size())));
}

std::shared_ptr<StandardMaterial> flat_colour(glm::vec3 c) {
  StandardMaterial m;
  m.albedo_color = glm::vec4(c, 1.0f);
  m.state.unshaded = true;
  return shared_material(m);
}

TEST_F(GlRender, FillLightLightsAnotherFace) {
  add_camera({2.2f, 1.6f, 2.6f}, {0, 0, 0});
  world_->root().make_child<DirectionalLight3D>("Sun").look_at({-1, 0, 0});
  auto& fill = world_->root().make_child<DirectionalLight3D>("Fill");
  fill.look_at({0, 0, -1});
  fill.energy = 0.5f;
  StandardMaterial look;
  look.albedo_color = {0.8f, 0.8f, 0.8f, 1.0f};
  world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()), shared_material(look));
  const auto& cam = *world_->root().find_as<Camera3D>("Cam");
  const glm::vec2 px_face = cam.unproject_position({0.5f, 0.0f, 0.1f}, {160, 120});
  const glm::vec2 pz_face = cam.unproject_position({0.1f, 0.0f, 0.5f}, {160, 120});
  const glm::vec2 top = cam.unproject_position({0.0f, 0.5f, 0.0f}, {160, 120});
  Image img = draw();
  const float lit = img.average(int(px_face.x) - 2, int(px_face.y) - 2, 5, 5).r;
  const float filled = img.average(int(pz_face.x) - 2, int(pz_face.y) - 2, 5, 5).r;
  EXPECT_GT(filled, 0.3f);
  EXPECT_LT(filled, lit);
  EXPECT_LT(img.average(int(top.x) - 2, int(top.y) - 2, 5, 5).r, 0.1f);  // neither reaches it
}

// What a frame or a draw does not show is compiled out of its program, not skipped at run
// time (the software rasterizer pays for every branch): its samplers and uniforms go unused.
TEST_F(GlRender, ProgramsLeaveOutWhatTheFrameDoesNotShow) {
  using namespace glsl;
  const uint32_t two_suns = 2;
  const uint32_t soft_two = two_suns | SHADOW_SOFT | SHADOW_BLEND | (1u << CASCADES_SHIFT);
  struct Case {
    const char* name;
    uint32_t features, frame;
    const char* uniform;
    bool used;
  };
  const Case cases[] = {
      {"no shadow: no shadow map", 0, two_suns, "zerav_shadow_map", false},
      {"soft shadows read it", 0, soft_two, "zerav_shadow_map", true},
      {"hard shadows read it", 0, two_suns | SHADOW_HARD, "zerav_shadow_map", true},
      {"shadows need a sun", DEPTH_PASS, soft_two, "zerav_shadow_map", false},
      {"no reflections: no sky map", 0, two_suns | FOG | FOG_SKY, "zerav_sky_map", false},
      {"reflections read the sky map", 0, two_suns | SKY_REFLECTIONS, "zerav_sky_map", true},
      {"rough materials reflect the cube alone", ROUGH, two_suns | SKY_REFLECTIONS, "zerav_sky_map",
       false},
      {"unlit draws reflect nothing", UNSHADED, two_suns | SKY_REFLECTIONS, "zerav_sky_map", false},
      {"a draw without point lights has no light list", 0, soft_two, "zerav_lights", false},
      {"a draw with point lights reads its slots", point_light_features(3), soft_two,
       "zerav_lights[3]", true},
      {"two lights take two slots", point_light_features(2), soft_two, "zerav_lights[4]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLuint id = standard_program(c.features, c.frame, c.name);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(glGetUniformLocation(id, c.uniform) >= 0, c.used);
    glDeleteProgram(id);
  }
}

// A multisampled frame on the software rasterizer tests depth after shading: its world
// programs, lit or not, hold the never-taken buffer store that asks for it; the sun's depth
// programs and other frames do not.
TEST_F(GlRender, OnlyLateDepthFramesHoldTheBufferStore) {
  using namespace glsl;
  struct Case {
    const char* name;
    uint32_t features, frame;
    bool store;
  };
  const Case cases[] = {
      {"lit, late depth", 0, 1u | LATE_DEPTH_TEST, true},
      {"unlit, late depth", UNSHADED, 1u | LATE_DEPTH_TEST, true},
      {"depth pass", DEPTH_PASS, 1u | LATE_DEPTH_TEST, false},
      {"early depth", 0, 1u | FOG, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLuint id = standard_program(c.features, c.frame, c.name);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(
        glGetProgramResourceIndex(id, GL_SHADER_STORAGE_BLOCK, "ZeravNever") != GL_INVALID_INDEX,
        c.store);
    glDeleteProgram(id);
  }
}

// Two grey quads side by side at x -1 and +1, facing a camera at z 3 under a dim sun: the
// scene of the lamp tests. Gives where the quads' centres fall in the 160 x 120 picture.
std::pair<glm::vec2, glm::vec2> two_grey_quads(Node& root) {
  auto& sun = root.make_child<DirectionalLight3D>("Sun");
  sun.look_at({0, 0, -1});
  sun.energy = 0.3f;
  StandardMaterial grey;
  grey.albedo_color = {0.8f, 0.8f, 0.8f, 1.0f};
  auto look = shared_material(grey);
  root.make_child<MeshInstance3D>("Left", mesh_of(quad_surface({1, 1})), look)
      .set_position({-1.0f, 0, 0});
  root.make_child<MeshInstance3D>("Right", mesh_of(quad_surface({1, 1})), look)
      .set_position({1.0f, 0, 0});
  const auto& cam = *root.find_as<Camera3D>("Cam");
  return {cam.unproject_position({-1.0f, 0, 0}, {160, 120}),
          cam.unproject_position({1.0f, 0, 0}, {160, 120})};
}

// One material drawn beside a lamp and out of its reach in the same frame: the draws take
// different programs, and each shows its own light.
TEST_F(GlRender, DrawsWithAndWithoutPointLightsShareAFrame) {
  add_camera({0, 0, 3}, {0, 0, 0});
  const auto [a, b] = two_grey_quads(world_->root());
  auto& lamp = world_->root().make_child<OmniLight3D>("Lamp");
  lamp.set_position({-1.0f, 0, 0.4f});
  lamp.range = 0.9f;
  lamp.color = {1.0f, 0.0f, 0.0f};
  lamp.energy = 2.0f;
  Image img = draw();
  const glm::vec4 lit = img.average(int(a.x) - 2, int(a.y) - 2, 5, 5);
  const glm::vec4 plain = img.average(int(b.x) - 2, int(b.y) - 2, 5, 5);
  EXPECT_GT(lit.r, lit.g + 0.2f);        // the lamp's red
  EXPECT_GT(plain.g, 0.2f);              // the sun alone
  EXPECT_NEAR(plain.r, plain.g, 0.02f);  // and nothing of the lamp
  EXPECT_NEAR(lit.g, plain.g, 0.05f);    // the sun on both
}

TEST_F(GlRender, ADrawTakesEveryLampThatReachesIt) {
  // Red, green and blue lamps at one spot reach the left quad (three lights in four slots);
  // a white one, first or last in the frame's list, reaches only the right quad. Then the
  // three again at half energy beside three more alike (six lights in eight slots).
  add_camera({0, 0, 3}, {0, 0, 0});
  const auto [a, b] = two_grey_quads(world_->root());
  std::vector<OmniLight3D*> coloured;
  const auto lamp = [&](const std::string& name, glm::vec3 at, glm::vec3 color) {
    auto& l = world_->root().make_child<OmniLight3D>(name);
    l.set_position(at);
    l.range = 0.9f;
    l.color = color;
    l.energy = 2.0f;
    if (color != glm::vec3(1, 1, 1)) coloured.push_back(&l);
  };
  const auto rgb = [&](const std::string& suffix) {
    lamp("Red" + suffix, {-1.0f, 0, 0.4f}, {1, 0, 0});
    lamp("Green" + suffix, {-1.0f, 0, 0.4f}, {0, 1, 0});
    lamp("Blue" + suffix, {-1.0f, 0, 0.4f}, {0, 0, 1});
  };
  rgb("");
  lamp("White", {1.0f, 0, 0.4f}, {1, 1, 1});
  for (int sets = 1; sets <= 2; ++sets) {
    SCOPED_TRACE(sets);
    if (sets == 2) {
      rgb("2");
      for (OmniLight3D* l : coloured) l->energy = 1.0f;
    }
    Image img = draw();
    const glm::vec4 left = img.average(int(a.x) - 2, int(a.y) - 2, 5, 5);
    const glm::vec4 right = img.average(int(b.x) - 2, int(b.y) - 2, 5, 5);
    // Every lamp counted once: the colours add up to the white lamp's light.
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(c);
      EXPECT_NEAR(left[c], right[c], 0.04f);
      EXPECT_GT(left[c], 0.5f);
    }
  }
}

TEST_F(GlRender, EachPixelTakesTheLampsThatReachIt) {
  // A red and a green lamp on one draw: the left quad's left end is reached by the red alone,
  // its middle by both, its right end by the green alone, the right quad by neither. Each
  // pixel shows what each lamp alone gives it, whatever its neighbours take.
  add_camera({0, 0, 3}, {0, 0, 0});
  const auto [a, b] = two_grey_quads(world_->root());
  const auto lamp = [&](const char* name, float x, glm::vec3 color) -> OmniLight3D& {
    auto& l = world_->root().make_child<OmniLight3D>(name);
    l.set_position({x, 0, 0.3f});
    l.range = 0.6f;
    l.color = color;
    l.energy = 2.0f;
    return l;
  };
  OmniLight3D& red = lamp("Red", -1.4f, {1, 0, 0});
  OmniLight3D& green = lamp("Green", -0.6f, {0, 1, 0});
  const Image both = draw();
  red.energy = 0.0f;
  const Image green_alone = draw();
  red.energy = 2.0f;
  green.energy = 0.0f;
  const Image red_alone = draw();
  int worst = 0;
  for (int y = 0; y < both.height; ++y) {
    for (int x = 0; x < both.width; ++x) {
      worst = std::max(worst, std::abs(int(both.at(x, y).r) - int(red_alone.at(x, y).r)));
      worst = std::max(worst, std::abs(int(both.at(x, y).g) - int(green_alone.at(x, y).g)));
    }
  }
  EXPECT_LE(worst, 3);
  // Both lamps do show where they meet.
  const glm::vec4 mid = both.average(int(a.x) - 1, int(a.y) - 1, 3, 3);
  const glm::vec4 plain = both.average(int(b.x) - 2, int(b.y) - 2, 5, 5);
  EXPECT_GT(mid.r, plain.r + 0.1f);
  EXPECT_GT(mid.g, plain.g + 0.1f);
}

TEST_F(GlRender, MirroredInstanceKeepsItsOutsideAndLighting) {
  add_camera({2.2f, 1.6f, 2.6f}, {0, 0, 0});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({-1, 0, 0});
  StandardMaterial look;
  look.albedo_color = {0.8f, 0.8f, 0.8f, 1.0f};
  auto& box = world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()),
                                                        shared_material(look));
  const auto& cam = *world_->root().find_as<Camera3D>("Cam");
  const glm::vec2 px_face = cam.unproject_position({0.5f, 0.0f, 0.1f}, {160, 120});
  const glm::vec2 pz_face = cam.unproject_position({0.1f, 0.0f, 0.5f}, {160, 120});
  Image plain = draw();
  box.set_scale({-1, 1, 1});
  Image mirrored = draw();
  // A mirrored box looks the same: outer faces drawn, +x lit, +z dark.
  EXPECT_LT(difference(plain, mirrored), 0.01f);
  EXPECT_GT(mirrored.average(int(px_face.x) - 2, int(px_face.y) - 2, 5, 5).r, 0.5f);
  EXPECT_LT(mirrored.average(int(pz_face.x) - 2, int(pz_face.y) - 2, 5, 5).r, 0.15f);
}

TEST_F(GlRender, InstanceOutsideTheCullMaskIsNotDrawn) {
  add_camera({0, 0, 4}, {0, 0, 0});
  auto& left = world_->root().make_child<MeshInstance3D>("Left", mesh_of(box_surface()),
                                                         flat_colour({1, 0, 0}));
  left.set_position({-1, 0, 0});
  auto& right = world_->root().make_child<MeshInstance3D>("Right", mesh_of(box_surface()),
                                                          flat_colour({0, 1, 0}));
  right.set_position({1, 0, 0});
  right.layers = 1u << 19;
  auto& cam = *world_->root().find_as<Camera3D>("Cam");
  cam.cull_mask = ALL_LAYERS & ~(1u << 19);
  const glm::vec2 lp = cam.unproject_position({-1, 0, 0}, {160, 120});
  const glm::vec2 rp = cam.unproject_position({1, 0, 0}, {160, 120});
  Image img = draw();
  EXPECT_GT(img.color(int(lp.x), int(lp.y)).r, 0.9f);
  const glm::vec4 hole = img.color(int(rp.x), int(rp.y));
  EXPECT_NEAR(hole.b, 0.6f, 0.02f) << "background expected where the masked box is";
  EXPECT_LT(hole.g, 0.3f);
  cam.cull_mask = ALL_LAYERS;
  img = draw();
  EXPECT_GT(img.color(int(rp.x), int(rp.y)).g, 0.9f);
}

TEST_F(GlRender, ShaderReadsTheGlobalFocusAndInstanceParameters) {
  add_camera({0, 0, 3}, {0, 0, 0});
  auto shader = Shader::from_source(R"(
#pragma zerav unshaded cull_disabled
uniform float gain = 1.0;
#[fragment]
void fragment() { ALBEDO = zerav_focus * gain; }
)",
                                    "focus_test");
  auto mat = std::make_shared<ShaderMaterial>(shader);
  auto& a = world_->root().make_child<MeshInstance3D>("A", mesh_of(quad_surface({1, 1})), mat);
  a.set_position({-0.6f, 0, 0});
  auto& b = world_->root().make_child<MeshInstance3D>("B", mesh_of(quad_surface({1, 1})), mat);
  b.set_position({0.6f, 0, 0});
  b.set_instance_shader_parameter("gain", 0.5f);
  ASSERT_TRUE(globals::set("zerav_focus", glm::vec3(0.25f, 1.0f, 0.0f)));
  const auto& cam = *world_->root().find_as<Camera3D>("Cam");
  const glm::vec2 pa = cam.unproject_position({-0.6f, 0, 0}, {160, 120});
  const glm::vec2 pb = cam.unproject_position({0.6f, 0, 0}, {160, 120});
  Image img = draw();
  save_png(img, file("focus.png"));
  // Output is sRGB-encoded linear light: 0.25 -> 0.533.
  glm::vec4 ca = img.color(int(pa.x), int(pa.y));
  EXPECT_NEAR(ca.r, std::pow(0.25f, 1.0f / 2.2f), 0.02f);
  EXPECT_NEAR(ca.g, 1.0f, 0.01f);
  EXPECT_NEAR(ca.b, 0.0f, 0.01f);
  glm::vec4 cb = img.color(int(pb.x), int(pb.y));
  EXPECT_NEAR(cb.g, std::pow(0.5f, 1.0f / 2.2f), 0.02f);
  // A new value shows in the next frame.
  globals::set("zerav_focus", glm::vec3(0.0f, 0.0f, 1.0f));
  img = draw();
  EXPECT_NEAR(img.color(int(pa.x), int(pa.y)).b, 1.0f, 0.01f);
  EXPECT_NEAR(img.color(int(pa.x), int(pa.y)).g, 0.0f, 0.01f);
  globals::set("zerav_focus", glm::vec3(0.0f));
}

TEST_F(GlRender, ShaderFileWithTextureUniform) {
  const auto dir = dir_;
  std::filesystem::create_directories(dir / "shaders");
  std::ofstream(dir / "shaders" / "tex.glsl") << R"(
#pragma zerav unshaded
uniform sampler2D pattern;
uniform vec4 tint = vec4(1.0, 1.0, 1.0, 1.0);
#[fragment]
void fragment() { ALBEDO = texture(pattern, UV).rgb * tint.rgb; }
)";
  const auto old_root = files::resource_root();
  files::set_resource_root(dir);
  auto shader = Shader::load("shaders/tex.glsl");
  files::set_resource_root(old_root);
  ASSERT_NE(shader, nullptr);
  Image pattern(2, 1);
  pattern.set(0, 0, {255, 0, 0, 255});
  pattern.set(1, 0, {0, 0, 255, 255});
  auto tex = Texture::from_image(pattern);
  tex->filter = TextureFilter::NEAREST;
  tex->mipmaps = false;
  auto mat = std::make_shared<ShaderMaterial>(shader);
  mat->set_shader_parameter("pattern", tex);
  add_camera({0, 0, 1.2f}, {0, 0, 0});
  world_->root().make_child<MeshInstance3D>("Q", mesh_of(quad_surface({1, 1})), mat);
  const auto& cam = *world_->root().find_as<Camera3D>("Cam");
  const glm::vec2 l = cam.unproject_position({-0.25f, 0, 0}, {160, 120});
  const glm::vec2 r = cam.unproject_position({0.25f, 0, 0}, {160, 120});
  Image img = draw();
  EXPECT_GT(img.color(int(l.x), int(l.y)).r, 0.9f);
  EXPECT_GT(img.color(int(r.x), int(r.y)).b, 0.9f);
  EXPECT_LT(img.color(int(r.x), int(r.y)).r, 0.1f);
}

// The output is the scene's linear light encoded for the display: flat colours given in display
// terms come out as given, to within a level, dark ones included.
TEST_F(GlRender, FlatColoursComeOutAsGivenWithinALevel) {
  add_camera({0, 0, 3}, {0, 0, 0});
  const float values[] = {0.03f, 0.1f, 0.22f, 0.37f, 0.5f, 0.66f, 0.83f, 1.0f};
  const auto& cam = *world_->root().find_as<Camera3D>("Cam");
  std::vector<glm::vec2> centres;
  for (size_t i = 0; i < std::size(values); ++i) {
    const float v = values[i];
    const glm::vec3 at(-2.1f + 0.6f * static_cast<float>(i), 0, 0);
    auto& q = world_->root().make_child<MeshInstance3D>("Q" + std::to_string(i),
                                                        mesh_of(quad_surface({0.5f, 0.5f})),
                                                        flat_colour({v, v * 0.5f, 0}));
    q.set_position(at);
    centres.push_back(cam.unproject_position(at, {160, 120}));
  }
  const Image img = draw();
  save_png(img, file("flat_levels.png"));
  for (size_t i = 0; i < std::size(values); ++i) {
    const glm::vec4 c = img.color(int(centres[i].x), int(centres[i].y));
    EXPECT_NEAR(c.r * 255.0f, values[i] * 255.0f, 1.0f) << values[i];
    EXPECT_NEAR(c.g * 255.0f, values[i] * 0.5f * 255.0f, 1.0f) << values[i];
  }
}

// Material switches, each checked at the centre of a quad one metre in front of the camera
// over the blue background (linear 0.1, 0.2, 0.6 in sRGB terms).
TEST_F(GlRender, MaterialSwitchesShowInTheCentrePixel) {
  struct Case {
    const char* name;
    std::function<void(Node& root, StandardMaterial& m, MeshInstance3D& quad)> setup;
    glm::vec3 expect;
    float tolerance;
  };
  const float half = std::pow(0.5f, 1.0f / 2.2f);
  const std::vector<Case> cases = {
      {"unshaded",
       [](Node&, StandardMaterial& m, MeshInstance3D&) {
         m.state.unshaded = true;
         m.albedo_color = {0.5f, 0.5f, 0.5f, 1.0f};
       },
       {0.5f, 0.5f, 0.5f},
       0.02f},
      {"lit without lights is black",
       [](Node&, StandardMaterial&, MeshInstance3D&) {},
       {0, 0, 0},
       0.02f},
      {"emission with energy",
       [](Node&, StandardMaterial& m, MeshInstance3D&) {
         m.albedo_color = {0.1f, 0.1f, 0.1f, 1.0f};
         m.emission_enabled = true;
         m.emission = {1.0f, 0.0f, 0.0f};
         m.emission_energy = 0.5f;
       },
       {half, 0, 0},
       0.03f},
      {"vertex colour as albedo",
       [](Node&, StandardMaterial& m, MeshInstance3D& q) {
         m.state.unshaded = true;
         m.vertex_color_use_as_albedo = true;
         auto mesh = std::make_shared<Mesh>(*q.mesh);
         mesh->surfaces[0].colors.assign(4, glm::vec4(0, 1, 0, 1));
         q.mesh = mesh;
       },
       {0, 1, 0},
       0.02f},
      {"additive adds to the background",
       [](Node&, StandardMaterial& m, MeshInstance3D&) {
         m.state.unshaded = true;
         m.state.blend = BlendMode::ADD;
         m.albedo_color = {1.0f, 0.0f, 0.0f, 1.0f};
       },
       {1.0f, 0.2f, 0.6f},
       0.02f},
      {"alpha blend mixes",
       [](Node&, StandardMaterial& m, MeshInstance3D&) {
         m.state.unshaded = true;
         m.state.blend = BlendMode::ALPHA;
         m.albedo_color = {1.0f, 1.0f, 1.0f, 0.5f};
       },
       {std::pow((std::pow(0.1f, 2.2f) + 1.0f) * 0.5f, 1 / 2.2f),
        std::pow((std::pow(0.2f, 2.2f) + 1.0f) * 0.5f, 1 / 2.2f),
        std::pow((std::pow(0.6f, 2.2f) + 1.0f) * 0.5f, 1 / 2.2f)},
       0.03f},
      {"seen from behind is culled",
       [](Node&, StandardMaterial& m, MeshInstance3D& q) {
         m.state.unshaded = true;
         q.set_rotation({0, glm::pi<float>(), 0});
       },
       {0.1f, 0.2f, 0.6f},
       0.02f},
      {"cull off shows the back",
       [](Node&, StandardMaterial& m, MeshInstance3D& q) {
         m.state.unshaded = true;
         m.state.cull = CullMode::DISABLED;
         q.set_rotation({0, glm::pi<float>(), 0});
       },
       {1, 1, 1},
       0.02f},
      {"edge-on quad is invisible",
       [](Node&, StandardMaterial& m, MeshInstance3D& q) {
         m.state.unshaded = true;
         q.set_rotation({0, glm::half_pi<float>(), 0});
       },
       {0.1f, 0.2f, 0.6f},
       0.02f},
      {"billboard faces the camera",
       [](Node&, StandardMaterial& m, MeshInstance3D& q) {
         m.state.unshaded = true;
         m.billboard = BillboardMode::ENABLED;
         q.set_rotation({0, glm::half_pi<float>(), 0});
       },
       {1, 1, 1},
       0.02f},
      {"fixed-y billboard faces the camera",
       [](Node&, StandardMaterial& m, MeshInstance3D& q) {
         m.state.unshaded = true;
         m.billboard = BillboardMode::FIXED_Y;
         q.set_rotation({0, glm::half_pi<float>(), 0});
       },
       {1, 1, 1},
       0.02f},
      {"near fade hides what is close",
       [](Node&, StandardMaterial& m, MeshInstance3D&) {
         m.state.unshaded = true;
         m.distance_fade = true;
         m.distance_fade_min = 5.0f;
         m.distance_fade_max = 8.0f;
       },
       {0.1f, 0.2f, 0.6f},
       0.02f},
      {"no depth test draws over a nearer wall",
       [](Node& root, StandardMaterial& m, MeshInstance3D&) {
         m.state.unshaded = true;
         m.state.depth_test = false;
         m.state.render_priority = 1;
         auto& wall = root.make_child<MeshInstance3D>("Wall", mesh_of(quad_surface({3, 3})),
                                                      flat_colour({0, 1, 0}));
         wall.set_position({0, 0, 0.5f});
       },
       {1, 1, 1},
       0.02f},
      {"point light in front lights it",
       [](Node& root, StandardMaterial&, MeshInstance3D&) {
         auto& lamp = root.make_child<OmniLight3D>("Lamp");
         lamp.set_position({0, 0, 0.5f});
         lamp.range = 2.0f;
         lamp.energy = 1.0f;
         lamp.color = {1.0f, 0.0f, 0.0f};
       },
       {0.7f, 0, 0},
       0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(160, 120));
    viewport_->environment.background_color = {0.1f, 0.2f, 0.6f};
    add_camera({0, 0, 1}, {0, 0, 0});
    auto& quad = world_->root().make_child<MeshInstance3D>("Quad", mesh_of(quad_surface({1, 1})));
    StandardMaterial m;
    c.setup(world_->root(), m, quad);
    quad.material_override = m.duplicate();
    const glm::vec4 px = draw().average(78, 58, 4, 4);
    EXPECT_NEAR(px.r, c.expect.r, c.tolerance);
    EXPECT_NEAR(px.g, c.expect.g, c.tolerance);
    EXPECT_NEAR(px.b, c.expect.b, c.tolerance);
  }
}

TEST_F(GlRender, MeshChangedAfterUploadDrawsItsNewShape) {
  add_camera({0, 0, 2}, {0, 0, 0});
  auto mesh = mesh_of(quad_surface({0.4f, 0.4f}));
  world_->root().make_child<MeshInstance3D>("Ribbon", mesh, flat_colour({1, 1, 0}));
  Image small = draw();
  EXPECT_LT(small.color(10, 60).r, 0.2f);
  // Rebuilt as a wide strip without indices, then as an empty surface: each frame shows it.
  Surface strip;
  strip.primitive = PrimitiveType::TRIANGLE_STRIP;
  strip.positions = {{-3, 0.2f, 0}, {-3, -0.2f, 0}, {3, 0.2f, 0}, {3, -0.2f, 0}};
  strip.normals.assign(4, {0, 0, 1});
  mesh->surfaces[0] = strip;
  mesh->changed();
  const auto& cam = *world_->root().find_as<Camera3D>("Cam");
  const glm::vec2 left = cam.unproject_position({-1.2f, 0, 0}, {160, 120});
  Image wide = draw();
  EXPECT_GT(wide.color(int(left.x), int(left.y)).r, 0.9f);
  EXPECT_EQ(app_->renderer()->stats().triangles, 2u);
  mesh->surfaces[0] = Surface{};
  mesh->changed();
  Image none = draw();
  EXPECT_LT(none.color(80, 60).r, 0.2f);
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 0u);
  mesh->surfaces[0] = quad_surface({0.4f, 0.4f});
  mesh->changed();
  EXPECT_GT(draw().color(80, 60).r, 0.9f);
}

TEST_F(GlRender, BrokenShaderDrawsNothingAndLogs) {
  add_camera({0, 0, 1}, {0, 0, 0});
  auto bad = Shader::from_source("#[fragment]\nvoid fragment() { ALBEDO = undefined_name; }\n");
  world_->root().make_child<MeshInstance3D>("Q", mesh_of(quad_surface({1, 1})),
                                            std::make_shared<ShaderMaterial>(bad));
  log::set_quiet(true);
  const glm::vec4 px = draw().color(80, 60);
  log::set_quiet(false);
  EXPECT_NEAR(px.b, 0.6f, 0.02f);
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 0u);
}

// A small lit scene used by the quality checks.
void build_lit_scene(Node& root) {
  auto& sun = root.make_child<DirectionalLight3D>("Sun");
  sun.look_at({-1, -2, -1.5f});
  auto& env = root.make_child<WorldEnvironment>("Env");
  env.environment.background = BackgroundMode::SKY;
  env.environment.ambient_color = {0.3f, 0.3f, 0.35f};
  env.environment.tonemap = Tonemap::ACES;
  env.environment.fog_enabled = true;
  env.environment.fog_density = 0.02f;
  StandardMaterial ground;
  ground.albedo_color = {0.4f, 0.6f, 0.3f, 1.0f};
  root.make_child<MeshInstance3D>("Ground", mesh_of(plane_surface({20, 20}, 8, 8)),
                                  shared_material(ground));
  StandardMaterial red;
  red.albedo_color = {0.9f, 0.2f, 0.1f, 1.0f};
  red.roughness = 0.4f;
  auto& ball = root.make_child<MeshInstance3D>("Ball", mesh_of(sphere_surface(0.8f, 32, 16)),
                                               shared_material(red));
  ball.set_position({-1.2f, 0.8f, 0});
  StandardMaterial gold;
  gold.albedo_color = {0.9f, 0.75f, 0.3f, 1.0f};
  gold.metallic = 1.0f;
  gold.roughness = 0.35f;
  gold.rim_enabled = true;
  gold.rim = 0.4f;
  auto& ring = root.make_child<MeshInstance3D>("Ring", mesh_of(torus_surface(0.5f, 0.9f, 28, 8)),
                                               shared_material(gold));
  ring.set_position({1.2f, 0.9f, 0});
  ring.set_rotation({1.2f, 0, 0});
  auto& lamp = root.make_child<OmniLight3D>("Lamp");
  lamp.set_position({0, 1.0f, 1.5f});
  lamp.color = {1.0f, 0.6f, 0.2f};
  lamp.energy = 2.0f;
  lamp.range = 3.0f;
}

TEST_F(GlRender, HalfRenderScaleGivesTheSamePictureAtLowerDetail) {
  add_camera({0, 2.5f, 5}, {0, 0.6f, 0});
  build_lit_scene(world_->root());
  Image full = draw();
  save_png(full, file("scene_full.png"));
  EXPECT_EQ(app_->renderer()->internal_size(), glm::ivec2(160, 120));
  RenderSettings half;
  half.render_scale = 0.5f;
  app_->renderer()->set_settings(half);
  Image low = draw();
  save_png(low, file("scene_half.png"));
  EXPECT_EQ(app_->renderer()->internal_size(), glm::ivec2(80, 60));
  ASSERT_EQ(low.width, 160);
  // Alike once detail is taken out of both, but not identical.
  const float coarse = difference(full.resized(40, 30), low.resized(40, 30));
  EXPECT_LT(coarse, 0.03f);
  EXPECT_GT(difference(full, low), 0.0f);
}

TEST_F(GlRender, MsaaAndFxaaKeepThePicture) {
  add_camera({0, 2.5f, 5}, {0, 0.6f, 0});
  build_lit_scene(world_->root());
  Image plain = draw();
  RenderSettings aa;
  aa.msaa = 4;
  aa.fxaa = true;
  aa.anisotropy = 16;
  app_->renderer()->set_settings(aa);
  Image smooth = draw();
  save_png(smooth, file("scene_aa.png"));
  EXPECT_LT(difference(plain.resized(40, 30), smooth.resized(40, 30)), 0.02f);
  EXPECT_GT(difference(plain, smooth), 0.0f);  // edges did change
}

// Below full scale FXAA also scales the picture up, filtering the texels it reads itself: away
// from the edges it must give what the plain scaler gives, and smooth the edges.
TEST_F(GlRender, FxaaBelowFullScaleMovesOnlyTheEdges) {
  add_camera({0, 2.5f, 5}, {0, 0.6f, 0});
  build_lit_scene(world_->root());
  RenderSettings scaled;
  scaled.render_scale = 0.7f;  // texels and pixels out of step, as at 0.8
  app_->renderer()->set_settings(scaled);
  Image plain = draw();
  scaled.fxaa = true;
  app_->renderer()->set_settings(scaled);
  Image smooth = draw();
  save_png(smooth, file("scene_scaled_fxaa.png"));
  size_t moved = 0, far = 0;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      const glm::ivec4 d = glm::abs(glm::ivec4(plain.at(x, y)) - glm::ivec4(smooth.at(x, y)));
      const int most = std::max({d.r, d.g, d.b});
      moved += most > 2;
      far += most > 40;
    }
  }
  const double pixels = double(plain.width) * plain.height;
  EXPECT_GT(moved, 0u) << "the edges were smoothed";
  // Here ~4 % of the pixels lie on edges, and the upscaler after FXAA carries an edge's change
  // a pixel further (~5.5 %); reads one texel or half a texel off move twice as many and ten
  // times as many by far.
  EXPECT_LT(double(moved) / pixels, 0.07);
  EXPECT_LT(double(far) / pixels, 0.005);
  EXPECT_LT(difference(plain, smooth), 0.01f);
}

// Below full scale the scene is upscaled edge-adaptively and sharpened. Against the same scene
// drawn at the lower size and scaled up bilinearly, its edges are steeper and its flat areas
// the same (with FXAA before the upscaler too, as the profiles below full scale have it).
TEST_F(GlRender, UpscalingSharpensEdgesAndKeepsFlatAreas) {
  add_camera({0.3f, 0.4f, 3}, {0, 0, 0});
  auto& box = world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()),
                                                        flat_colour({0.9f, 0.8f, 0.2f}));
  box.set_rotation({0.3f, 0.5f, 0.2f});
  // Squared steps between neighbours: the same rise over fewer pixels weighs more.
  auto steepness = [](const Image& img) {
    double sum = 0.0;
    for (int y = 0; y + 1 < img.height; ++y) {
      for (int x = 0; x + 1 < img.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const double dx = int(img.at(x + 1, y)[c]) - int(img.at(x, y)[c]);
          const double dy = int(img.at(x, y + 1)[c]) - int(img.at(x, y)[c]);
          sum += dx * dx + dy * dy;
        }
      }
    }
    return sum;
  };
  for (const bool fxaa : {false, true}) {
    RenderSettings low;
    low.fxaa = fxaa;
    app_->renderer()->set_settings(low);
    const Image reference = draw_offscreen({128, 96}).resized(160, 120);
    RenderSettings scaled = low;
    scaled.render_scale = 0.8f;
    app_->renderer()->set_settings(scaled);
    const Image up = draw();
    ASSERT_EQ(app_->renderer()->internal_size(), glm::ivec2(128, 96));
    ASSERT_EQ(up.width, 160);
    save_png(up, file(fxaa ? "upscaled_fxaa.png" : "upscaled.png"));
    save_png(reference, file(fxaa ? "bilinear_fxaa.png" : "bilinear.png"));
    // Flat: the reference is one colour within a level over the upscaler's reach (its taps
    // span two texels either side, the sharpening one pixel more).
    int flat = 0, off = 0;
    constexpr int REACH = 4;
    for (int y = REACH; y < up.height - REACH; ++y) {
      for (int x = REACH; x < up.width - REACH; ++x) {
        const glm::ivec4 centre(reference.at(x, y));
        bool same = true;
        for (int j = -REACH; j <= REACH && same; ++j) {
          for (int i = -REACH; i <= REACH && same; ++i) {
            const glm::ivec4 d = glm::abs(glm::ivec4(reference.at(x + i, y + j)) - centre);
            same = std::max({d.r, d.g, d.b}) <= 1;
          }
        }
        if (!same) continue;
        ++flat;
        const glm::ivec4 d = glm::abs(glm::ivec4(up.at(x, y)) - centre);
        off += std::max({d.r, d.g, d.b}) > 1;
      }
    }
    EXPECT_GT(flat, 4000) << "fxaa " << fxaa;
    EXPECT_EQ(off, 0) << "fxaa " << fxaa << ": flat areas keep their colour";
    EXPECT_GT(steepness(up), steepness(reference) * 1.15) << "fxaa " << fxaa;
    EXPECT_LT(difference(up, reference), 0.02f) << "fxaa " << fxaa << ": the same picture";
  }
}

// The post passes read the multisampled scene themselves: an edge's pixels take the mean of
// their samples, in-between values that a single sample per pixel never gives.
TEST_F(GlRender, MultisampledEdgesTakeTheMeanOfTheirSamples) {
  add_camera({0.3f, 0.4f, 3}, {0, 0, 0});
  viewport_->environment.background_color = {0, 0, 0};
  StandardMaterial white;
  white.albedo_color = {1, 1, 1, 1};
  white.state.unshaded = true;
  auto& box = world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()),
                                                        shared_material(white));
  box.set_rotation({0.0f, 0.5f, 0.3f});
  auto between = [](const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const float v = img.color(x, y).r;
        n += v > 0.15f && v < 0.85f ? 1 : 0;
      }
    }
    return n;
  };
  // How many samples the driver really gives when asked for `n` (llvmpipe: 4 for 2).
  auto given = [](int n) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, tex);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, n, GL_RGBA16F, 8, 8, GL_TRUE);
    GLint real = n;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &real);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glDeleteTextures(1, &tex);
    return real;
  };
  // In-between pixels other than half lit (white on black, as the tonemap shows a half).
  const float half = std::pow(0.5f, 1.0f / 2.2f);
  auto not_half = [&](const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const float v = img.color(x, y).r;
        n += v > 0.1f && v < 0.95f && std::abs(v - half) > 0.04f ? 1 : 0;
      }
    }
    return n;
  };
  const Image single = draw();
  Image four;
  for (const int samples : {4, 2}) {
    RenderSettings aa;
    aa.msaa = samples;
    app_->renderer()->set_settings(aa);
    const Image smooth = draw();
    save_png(smooth, file("edges_msaa" + std::to_string(samples) + ".png"));
    EXPECT_GT(between(smooth), between(single) + 20) << samples << " samples";
    EXPECT_LT(difference(single.resized(40, 30), smooth.resized(40, 30)), 0.02f);
    if (samples == 4) four = smooth;
    // Given four for two, two of them count, as two would: an edge pixel is lit half or not
    // at all in between, where four also give quarters. The two lie about the pixel's centre,
    // apart both across and down, so edges of every slope are smoothed.
    if (samples == 2 && given(2) == 4) {
      EXPECT_EQ(not_half(smooth), 0);
      EXPECT_GT(not_half(four), 20);
      std::array<glm::vec2, 4> at{};
      GLuint tex = 0, fbo = 0;
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, tex);
      glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA16F, 8, 8, GL_TRUE);
      glGenFramebuffers(1, &fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, tex,
                             0);
      for (GLuint i = 0; i < 4; ++i) glGetMultisamplefv(GL_SAMPLE_POSITION, i, &at[i].x);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &tex);
      EXPECT_NEAR(at[0].x + at[3].x, 1.0f, 1e-3f);
      EXPECT_NEAR(at[0].y + at[3].y, 1.0f, 1e-3f);
      EXPECT_GT(std::abs(at[0].x - at[3].x), 0.2f);
      EXPECT_GT(std::abs(at[0].y - at[3].y), 0.2f);
    }
  }
}

TEST_F(GlRender, MultiMeshDrawsLikeSeparateInstancesInOneCall) {
  add_camera({0, 6, 10}, {0, 0, 0});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({-1, -2, -1});
  StandardMaterial look;
  look.albedo_color = {0.7f, 0.7f, 0.7f, 1.0f};
  auto mat = shared_material(look);
  auto box = mesh_of(box_surface({0.8f, 0.8f, 0.8f}));
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = box;
  mm->use_colors = true;
  mm->set_instance_count(25);
  auto& separate = world_->root().make_child<Node3D>("Separate");
  for (int i = 0; i < 25; ++i) {
    glm::vec3 p(float(i % 5) * 1.5f - 3.0f, 0.0f, float(i / 5) * 1.5f - 3.0f);
    glm::vec4 c(1.0f, float(i) / 24.0f, 0.5f, 1.0f);
    mm->set_instance_transform(i, glm::translate(glm::mat4(1.0f), p));
    mm->set_instance_color(i, c);
    StandardMaterial tinted = look;
    tinted.albedo_color = look.albedo_color * c;
    auto& mi = separate.make_child<MeshInstance3D>("B", box, shared_material(tinted));
    mi.set_position(p);
  }
  Image one_by_one = draw();
  const auto calls_separate = app_->renderer()->stats().draw_calls;
  separate.hide();
  auto& multi = world_->root().make_child<MultiMeshInstance3D>("Multi");
  multi.multimesh = mm;
  multi.material_override = mat;
  Image instanced = draw();
  save_png(instanced, file("multimesh.png"));
  EXPECT_EQ(calls_separate, 25u);
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 1u);
  EXPECT_EQ(app_->renderer()->stats().triangles, 25u * 12u);
  EXPECT_LT(difference(one_by_one, instanced), 0.01f);
  mm->set_visible_instance_count(5);
  draw();
  EXPECT_EQ(app_->renderer()->stats().triangles, 5u * 12u);

  // Separate instances sharing mesh and material are batched into one instanced call too.
  multi.hide();
  mm->set_visible_instance_count(-1);
  mm->use_colors = false;
  mm->changed();
  auto& same = world_->root().make_child<Node3D>("Same");
  for (int i = 0; i < 25; ++i) {
    auto& mi = same.make_child<MeshInstance3D>("S", box, mat);
    mi.set_position(glm::vec3(mm->instance_transform(size_t(i))[3]));
  }
  Image batched = draw();
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 1u);
  same.hide();
  multi.show();
  EXPECT_LT(difference(batched, draw()), 0.005f);
}

// Plates of a crowd drawn as one mesh turned to the camera look as they do drawn one by one:
// cells of one texture, half transparent and overlapping without a depth test, one scaled.
TEST_F(GlRender, MergedBillboardsLookAsDrawnApart) {
  add_camera({1.5f, 2.0f, 6.0f}, {0, 0.5f, 0});
  Image cells(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      cells.set(x, y, {uint8_t(x < 8 ? 255 : 40), uint8_t(y < 8 ? 220 : 60), 90, 160});
    }
  }
  StandardMaterial look;
  look.albedo_texture = Texture::from_image(cells);
  look.state.unshaded = true;
  look.state.blend = BlendMode::ALPHA;
  look.state.depth_test = false;
  look.state.cull = CullMode::DISABLED;
  look.billboard = BillboardMode::ENABLED;
  look.billboard_keep_scale = true;
  auto mat = shared_material(look);
  for (int i = 0; i < 6; ++i) {
    Surface q = quad_surface({1.2f, 0.5f});
    const glm::vec2 cell(float(i % 2) * 0.5f, float(i / 2 % 2) * 0.5f);
    for (glm::vec2& uv : q.uvs) uv = cell + uv * 0.5f;
    auto& mi = world_->root().make_child<MeshInstance3D>("Plate", mesh_of(std::move(q)), mat);
    mi.set_position({float(i % 3) * 0.5f - 0.5f, float(i) * 0.2f, -float(i) * 0.6f});
    if (i == 2) mi.set_scale({1.5f, 2.0f, 1.0f});
  }
  viewport_->merge_billboards = false;
  const Image apart = draw();
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 6u);
  viewport_->merge_billboards = true;
  const Image merged = draw();
  save_png(merged, file("merged_billboards.png"));
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 1u);
  EXPECT_LT(difference(apart, merged), 0.0005f);
  // Drawn again after the plates moved, the merged mesh follows them.
  world_->root().find_as<MeshInstance3D>("Plate")->set_position({0.8f, -0.4f, 0.5f});
  viewport_->merge_billboards = false;
  const Image moved_apart = draw();
  viewport_->merge_billboards = true;
  EXPECT_GT(difference(apart, moved_apart), 0.001f);
  EXPECT_LT(difference(moved_apart, draw()), 0.0005f);
}

// A ground kept in parts, seen from on it, draws only the parts in view and looks as it does
// drawn whole; so does a one-instance multimesh of it (a baked cluster).
TEST_F(GlRender, SurfacesInPartsLookAsDrawnWhole) {
  add_camera({0.0f, 1.5f, 0.0f}, {8.0f, 0.0f, 2.0f});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({-1, -2, -1});
  Surface whole = plane_surface({60.0f, 60.0f}, 29, 29);
  whole.colors.resize(whole.positions.size());
  for (size_t i = 0; i < whole.positions.size(); ++i) {
    const glm::vec3 p = whole.positions[i];
    whole.colors[i] =
        glm::vec4(0.5f + 0.5f * std::sin(p.x * 0.7f), 0.5f + 0.5f * std::cos(p.z), 0.3f, 1.0f);
  }
  Surface parted = whole;
  parted.split_into_parts(11.0f);
  StandardMaterial look;
  look.vertex_color_use_as_albedo = true;
  auto mat = shared_material(look);
  auto& ground = world_->root().make_child<MeshInstance3D>("Ground", mesh_of(whole), mat);
  const Image reference = draw();
  const auto all = app_->renderer()->stats().triangles;
  ground.mesh = mesh_of(parted);
  const Image in_parts = draw();
  EXPECT_LT(app_->renderer()->stats().triangles, all * 2 / 3);
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 1u);
  EXPECT_LT(difference(reference, in_parts), 0.002f);

  ground.hide();
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = mesh_of(parted);
  mm->set_instances({glm::scale(glm::mat4(1.0f), glm::vec3(2.0f))}, {}, {});
  auto& baked = world_->root().make_child<MultiMeshInstance3D>("Baked");
  baked.multimesh = mm;
  baked.material_override = mat;
  const Image cluster = draw();
  EXPECT_LT(app_->renderer()->stats().triangles, all * 2 / 3);
  baked.hide();
  ground.show();
  ground.mesh = mesh_of(whole);
  ground.set_scale(glm::vec3(2.0f));
  EXPECT_LT(difference(draw(), cluster), 0.002f);
}

// Seen from among them, a multimesh draws only its instances in view, each with its own
// colour and place, and looks like the same boxes drawn one by one.
TEST_F(GlRender, MultiMeshInstancesOutOfViewAreLeftOut) {
  add_camera({-1.5f, 1.5f, -1.5f}, {-1.5f, 0.0f, 3.0f});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({-1, -2, -1});
  auto mat = shared_material(StandardMaterial{});
  auto box = mesh_of(box_surface({0.8f, 0.8f, 0.8f}));
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = box;
  mm->use_colors = true;
  mm->set_instance_count(25);
  auto& separate = world_->root().make_child<Node3D>("Separate");
  for (int i = 0; i < 25; ++i) {
    const glm::vec3 p(float(i % 5) * 1.5f - 3.0f, 0.0f, float(i / 5) * 1.5f - 3.0f);
    const glm::vec4 c(float(i % 3) * 0.5f, float(i) / 24.0f, float(i % 2), 1.0f);
    mm->set_instance_transform(i, glm::translate(glm::mat4(1.0f), p));
    mm->set_instance_color(i, c);
    StandardMaterial tinted;
    tinted.albedo_color = c;
    separate.make_child<MeshInstance3D>("B", box, shared_material(tinted)).set_position(p);
  }
  const Image one_by_one = draw();
  const auto seen = app_->renderer()->stats().draw_calls;
  separate.hide();
  auto& multi = world_->root().make_child<MultiMeshInstance3D>("Multi");
  multi.multimesh = mm;
  multi.material_override = mat;
  const Image instanced = draw();
  save_png(instanced, file("multimesh_part.png"));
  ASSERT_GT(seen, 3u);
  ASSERT_LT(seen, 25u);
  EXPECT_EQ(app_->renderer()->stats().draw_calls, 1u);
  // Pieces within a sway's reach of the view's edge draw too.
  EXPECT_GE(app_->renderer()->stats().triangles, seen * 12u);
  EXPECT_LT(app_->renderer()->stats().triangles, 25u * 12u);
  EXPECT_LT(difference(one_by_one, instanced), 0.01f);
}

// A multimesh's node places its instances: turned and scaled, moved after it was drawn, and
// with some instances out of view, it looks like the same boxes under a node placed alike.
TEST_F(GlRender, MultiMeshInstancesFollowTheirNode) {
  add_camera({0, 6, 10}, {0, 0, 0});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({-1, -2, -1});
  auto mat = shared_material(StandardMaterial{});
  auto box = mesh_of(box_surface({0.8f, 0.6f, 0.4f}));
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = box;
  mm->use_colors = true;
  mm->set_instance_count(25);
  auto& separate = world_->root().make_child<Node3D>("Separate");
  for (int i = 0; i < 25; ++i) {
    const glm::vec3 p(float(i % 5) * 1.5f - 3.0f, 0.0f, float(i / 5) * 1.5f - 3.0f);
    const glm::vec4 c(float(i % 3) * 0.5f, float(i) / 24.0f, float(i % 2), 1.0f);
    mm->set_instance_transform(
        i, glm::rotate(glm::translate(glm::mat4(1.0f), p), 0.3f * float(i), glm::vec3(0, 1, 0)));
    mm->set_instance_color(i, c);
    StandardMaterial tinted;
    tinted.albedo_color = c;
    separate.make_child<MeshInstance3D>("B", box, shared_material(tinted))
        .set_transform(mm->instance_transform(size_t(i)));
  }
  auto& multi = world_->root().make_child<MultiMeshInstance3D>("Multi");
  multi.multimesh = mm;
  multi.material_override = mat;
  struct Place {
    glm::vec3 position, rotation, scale;
    bool all_in_view;
  };
  const Place places[] = {
      {{0.5f, 0.2f, -0.5f}, {0.0f, 0.6f, 0.0f}, {1.2f, 1.0f, 0.8f}, true},
      {{-1.0f, 0.0f, 0.0f}, {0.2f, -0.4f, 0.1f}, {0.9f, 0.9f, 0.9f}, true},
      {{10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, false},
  };
  for (const Place& at : places) {
    SCOPED_TRACE(at.position.x);
    for (Node3D* n : {&separate, static_cast<Node3D*>(&multi)}) {
      n->set_position(at.position);
      n->set_rotation(at.rotation);
      n->set_scale(at.scale);
    }
    multi.hide();
    separate.show();
    const Image one_by_one = draw();
    separate.hide();
    multi.show();
    const Image instanced = draw();
    EXPECT_EQ(app_->renderer()->stats().draw_calls, 1u);
    if (at.all_in_view) {
      EXPECT_EQ(app_->renderer()->stats().triangles, 25u * 12u);
    } else {
      EXPECT_LT(app_->renderer()->stats().triangles, 25u * 12u);
    }
    EXPECT_LT(difference(one_by_one, instanced), 0.002f);
  }
}

}  // namespace
