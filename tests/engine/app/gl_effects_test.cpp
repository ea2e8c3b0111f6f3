// Pixel checks of shadows, glow, fog, occlusion, sub-views and rect targets under SDL's
// offscreen driver.
#include "tests/engine/app/gl_fixture.hpp"

#include "engine/render/constant_sets.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/shader_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::render;

namespace {

using test::GlRender;

std::shared_ptr<StandardMaterial> lit(glm::vec3 c) {
  StandardMaterial m;
  m.albedo_color = glm::vec4(c, 1.0f);
  return shared_material(m);
}

std::shared_ptr<StandardMaterial> unshaded(glm::vec3 c) {
  StandardMaterial m;
  m.albedo_color = glm::vec4(c, 1.0f);
  m.state.unshaded = true;
  return shared_material(m);
}

float brightness(const Image& img, glm::vec2 p, int r = 2) {
  const glm::vec4 c = img.average(int(p.x) - r, int(p.y) - r, 2 * r + 1, 2 * r + 1);
  return (c.r + c.g + c.b) / 3.0f;
}

class GlEffects : public GlRender {
 protected:
  // A grey ground, a box on it and a sun travelling along (-1, -1, 0): the box's shadow covers
  // x from -1.5 to -0.5 on the ground beside it.
  DirectionalLight3D& shadow_scene(int splits) {
    add_camera({0.0f, 6.0f, 4.0f}, {0, 0, 0});
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
    sun.look_at({-1, -1, 0});
    sun.shadow_enabled = true;
    sun.shadow_splits = splits;
    sun.shadow_max_distance = 20.0f;
    viewport_->environment.ambient_color = {0.3f, 0.3f, 0.3f};
    world_->root().make_child<MeshInstance3D>("Ground", mesh_of(plane_surface({20, 20})),
                                              lit({0.8f, 0.8f, 0.8f}));
    auto& box = world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()),
                                                          lit({0.8f, 0.8f, 0.8f}));
    box.set_position({0, 0.5f, 0});
    return sun;
  }
  glm::vec2 screen(glm::vec3 p) const {
    return world_->root().find_as<Camera3D>("Cam")->unproject_position(p, {160, 120});
  }
  // The renderer set to draw with `msaa` samples (0: one) and nothing else asked.
  void use_samples(int msaa) {
    RenderSettings s;
    s.msaa = msaa;
    viewport_->quality = s;
    app_->renderer()->set_settings(s);
  }
};

TEST_F(GlEffects, BoxShadowFallsWhereTheSunSaysWithEachCascadeCount) {
  for (int splits : {1, 2, 4, 0}) {  // 0: two cascades, hard (the low quality)
    SCOPED_TRACE(splits);
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(160, 120));
    viewport_->environment.background_color = {0.1f, 0.2f, 0.6f};
    viewport_->quality.soft_shadows = splits != 0;
    shadow_scene(splits == 0 ? 2 : splits);
    const Image img = draw();
    save_png(img, file("shadow_" + std::to_string(splits) + ".png"));
    const float shaded = brightness(img, screen({-1.0f, 0.0f, 0.0f}));
    const float beside = brightness(img, screen({-1.0f, 0.0f, 1.4f}));
    const float sunny_side = brightness(img, screen({1.2f, 0.0f, 0.0f}));
    const float far_side = brightness(img, screen({-2.3f, 0.0f, 0.0f}));
    EXPECT_LT(shaded, 0.5f * beside);
    EXPECT_NEAR(beside, sunny_side, 0.05f);
    EXPECT_NEAR(beside, far_side, 0.05f);
    EXPECT_GT(app_->renderer()->stats().shadow_draw_calls, 0u);
  }
}

TEST_F(GlEffects, NoShadowWhenTheSunOrTheQualityOrTheCasterSaysNo) {
  auto& sun = shadow_scene(2);
  const glm::vec2 p = screen({-1.0f, 0.0f, 0.0f});
  const glm::vec2 q = screen({-1.0f, 0.0f, 1.4f});
  auto no_shadow = [&] {
    const Image img = draw();
    EXPECT_NEAR(brightness(img, p), brightness(img, q), 0.05f);
  };
  sun.shadow_enabled = false;
  no_shadow();
  sun.shadow_enabled = true;
  RenderSettings s;
  s.shadows = false;
  viewport_->quality = s;
  no_shadow();
  viewport_->quality = {};
  world_->root().find_as<MeshInstance3D>("Box")->cast_shadow = false;
  no_shadow();
}

// Still casters are drawn once and kept while nothing moves; a caster that moves takes its
// shadow along.
TEST_F(GlEffects, KeptShadowOfStillCastersFollowsThemWhenTheyMove) {
  shadow_scene(2);
  const glm::vec2 old_spot = screen({-1.0f, 0.0f, 0.0f});
  const glm::vec2 new_spot = screen({-1.0f, 0.0f, 1.5f});
  const glm::vec2 lit = screen({-1.0f, 0.0f, -1.4f});
  const Image first = draw();
  EXPECT_LT(brightness(first, old_spot), 0.5f * brightness(first, lit));
  EXPECT_GT(app_->renderer()->stats().shadow_draw_calls, 0u);
  const Image kept = draw();
  EXPECT_EQ(app_->renderer()->stats().shadow_draw_calls, 0u);  // nothing drawn again
  EXPECT_NEAR(brightness(kept, old_spot), brightness(first, old_spot), 0.02f);
  world_->root().find_as<MeshInstance3D>("Box")->set_position({0, 0.5f, 1.5f});
  const Image moved = draw();
  save_png(moved, file("shadow_moved.png"));
  EXPECT_GT(app_->renderer()->stats().shadow_draw_calls, 0u);
  EXPECT_NEAR(brightness(moved, old_spot), brightness(moved, lit), 0.05f);
  EXPECT_LT(brightness(moved, new_spot), 0.5f * brightness(moved, lit));
}

// Ground drawn as many pieces, some wholly within one cascade and some past the shadow
// distance, is shaded as the one plane that spans them all.
TEST_F(GlEffects, ShadowsOnPiecesWithinOneCascadeMatchOneWholeGround) {
  const auto scene = [&](bool pieces) {
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(160, 120));
    viewport_->environment.ambient_color = {0.3f, 0.3f, 0.3f};
    add_camera({0.0f, 3.0f, 4.0f}, {0.0f, 0.0f, -12.0f});
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
    sun.look_at({-1, -1, 0});
    sun.shadow_enabled = true;
    sun.shadow_splits = 2;  // the split at 10 m, the shadow out at 40 m
    sun.shadow_max_distance = 40.0f;
    for (float z : {1.0f, -3.0f, -7.0f, -11.0f, -15.0f, -25.0f, -45.0f}) {
      auto& box = world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()),
                                                            lit({0.8f, 0.8f, 0.8f}));
      box.set_scale(glm::vec3(2.0f));
      box.set_position({1.0f, 1.0f, z});
    }
    const auto ground = lit({0.8f, 0.8f, 0.8f});
    if (!pieces) {
      world_->root()
          .make_child<MeshInstance3D>("Ground", mesh_of(plane_surface({32, 64})), ground)
          .set_position({0.0f, 0.0f, -24.0f});
      return;
    }
    // Pieces of 2 x 2 m, each a mesh of its own so that none are drawn as one.
    for (int x = -8; x < 8; ++x) {
      for (int z = -28; z < 4; ++z) {
        world_->root()
            .make_child<MeshInstance3D>("Piece", mesh_of(plane_surface({2, 2})), ground)
            .set_position({2.0f * x + 1.0f, 0.0f, 2.0f * z + 1.0f});
      }
    }
  };
  scene(false);
  const Image whole = draw();
  scene(true);
  const Image pieces = draw();
  save_png(pieces, file("shadow_pieces.png"));
  int worst = 0;
  for (size_t i = 0; i < whole.pixels.size(); ++i) {
    worst = std::max(worst, std::abs(int(whole.pixels[i]) - int(pieces.pixels[i])));
  }
  EXPECT_LE(worst, 3);
  // The shadows do show, near and far.
  const glm::vec2 near_shade = screen({-1.0f, 0.0f, 1.0f}), near_lit = screen({-1.0f, 0.0f, -1.0f});
  const glm::vec2 far_shade = screen({-1.0f, 0.0f, -7.0f}), far_lit = screen({-3.0f, 0.0f, -7.0f});
  EXPECT_LT(brightness(pieces, near_shade, 1), 0.7f * brightness(pieces, near_lit, 1));
  EXPECT_LT(brightness(pieces, far_shade, 1), 0.7f * brightness(pieces, far_lit, 1));
}

TEST_F(GlEffects, GlowBrightensAroundTheEmissiveSphereOnly) {
  add_camera({0, 0, 6}, {0, 0, 0});
  viewport_->environment.background_color = {0.05f, 0.05f, 0.05f};
  StandardMaterial hot;
  hot.albedo_color = {0, 0, 0, 1};
  hot.emission_enabled = true;
  hot.emission = {1.0f, 0.6f, 0.2f};
  hot.emission_energy = 6.0f;
  auto& a = world_->root().make_child<MeshInstance3D>("Hot", mesh_of(sphere_surface(0.5f, 24, 12)),
                                                      shared_material(hot));
  a.set_position({-1.5f, 0, 0});
  auto& b = world_->root().make_child<MeshInstance3D>(
      "Plain", mesh_of(sphere_surface(0.5f, 24, 12)), unshaded({0.7f, 0.7f, 0.7f}));
  b.set_position({1.5f, 0, 0});
  const Image off = draw();
  viewport_->environment.glow_enabled = true;
  viewport_->environment.glow_intensity = 1.0f;
  // The narrow levels: on a 160-pixel frame the wide ones cover it whole.
  viewport_->environment.glow_levels = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const Image on = draw();
  save_png(on, file("glow.png"));
  // Just outside each sphere's rim.
  const glm::vec2 near_hot = screen({-1.5f, 0.75f, 0});
  const glm::vec2 near_plain = screen({1.5f, 0.75f, 0});
  EXPECT_GT(brightness(on, near_hot), brightness(off, near_hot) + 0.08f);
  EXPECT_NEAR(brightness(on, near_plain), brightness(off, near_plain), 0.02f);
  EXPECT_NEAR(brightness(on, {3, 3}), brightness(off, {3, 3}), 0.02f);
  // Only a wider level: the chain starts at a coarser size and still lays the glow around the
  // hot sphere, not beside it.
  viewport_->environment.glow_levels = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const Image wide = draw();
  save_png(wide, file("glow_wide.png"));
  const glm::vec2 under_hot = screen({-1.5f, -0.75f, 0});
  for (const glm::vec2 at : {near_hot, under_hot}) {
    EXPECT_GT(brightness(wide, at), brightness(off, at) + 0.05f);
  }
  EXPECT_NEAR(brightness(wide, near_plain), brightness(off, near_plain), 0.02f);
  // The widest level's weight counts, also when it is read straight from the way down.
  viewport_->environment.glow_levels = {0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f};
  const Image faint = draw();
  const float gain = brightness(wide, near_hot) - brightness(off, near_hot);
  const float faint_gain = brightness(faint, near_hot) - brightness(off, near_hot);
  EXPECT_GT(faint_gain, 0.3f * gain);
  EXPECT_LT(faint_gain, 0.8f * gain);
}

// A pixel that comes out of shading as NaN (a zero-length normal, say) must stay one pixel: the
// glow's wide levels would otherwise spread it into a black block across the frame.
TEST_F(GlEffects, ANanPixelDoesNotSpreadThroughTheGlow) {
  add_camera({0, 0, 6}, {0, 0, 0});
  viewport_->environment.background_color = {0.5f, 0.5f, 0.5f};
  auto shader = Shader::from_source(R"(
#pragma zerav unshaded
uniform float zero = 0.0;
#[fragment]
void fragment() { ALBEDO = vec3(zero / zero, 1.0 / zero, 0.5); }
)",
                                    "nan_test");
  world_->root().make_child<MeshInstance3D>("Bad", mesh_of(quad_surface({0.3f, 0.3f})),
                                            std::make_shared<ShaderMaterial>(shader));
  const Image off = draw();
  auto& env = viewport_->environment;
  env.glow_enabled = true;
  env.glow_intensity = 1.0f;
  env.glow_levels = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  const Image on = draw();
  save_png(on, file("glow_nan.png"));
  for (const glm::vec2 p : {screen({-1.2f, 0, 0}), screen({0, 1.0f, 0}), glm::vec2{3, 3}}) {
    EXPECT_GT(brightness(on, p), brightness(off, p) - 0.05f) << p.x << ", " << p.y;
  }
}

TEST_F(GlEffects, FogThickensWithDistance) {
  add_camera({0, 1, 0}, {0, 1, -10});
  auto& env = viewport_->environment;
  env.background_color = {1, 0, 0};
  env.fog_enabled = true;
  env.fog_color = {1, 0, 0};
  env.fog_density = 0.03f;
  const float xs[] = {-1.2f, 0.0f, 1.2f};
  const float zs[] = {-4.0f, -20.0f, -60.0f};
  for (int i = 0; i < 3; ++i) {
    auto& box = world_->root().make_child<MeshInstance3D>(
        "B" + std::to_string(i), mesh_of(box_surface()), unshaded({0, 0, 1}));
    box.set_position({xs[i] * -zs[i] / 4.0f, 1, zs[i]});
  }
  const Image img = draw();
  save_png(img, file("fog.png"));
  float last_red = -1.0f, last_blue = 2.0f;
  for (int i = 0; i < 3; ++i) {
    const glm::vec2 p = screen({xs[i] * -zs[i] / 4.0f, 1, zs[i]});
    const glm::vec4 c = img.average(int(p.x) - 1, int(p.y) - 1, 3, 3);
    EXPECT_GT(c.r, last_red + 0.1f) << i;
    EXPECT_LT(c.b, last_blue - 0.1f) << i;
    last_red = c.r;
    last_blue = c.b;
  }
}

TEST_F(GlEffects, OcclusionDarkensTheCreaseNotTheOpenGround) {
  add_camera({0, 2.5f, 4}, {0, 0.3f, 0});
  viewport_->environment.ambient_color = {0.8f, 0.8f, 0.8f};
  world_->root().make_child<MeshInstance3D>("Ground", mesh_of(plane_surface({20, 20})),
                                            lit({0.8f, 0.8f, 0.8f}));
  auto& box = world_->root().make_child<MeshInstance3D>("Box", mesh_of(box_surface()),
                                                        lit({0.8f, 0.8f, 0.8f}));
  box.set_position({0, 0.5f, 0});
  const Image off = draw();
  viewport_->environment.ssao_enabled = true;
  viewport_->environment.ssao_radius = 0.6f;
  const Image on = draw();
  save_png(on, file("ssao.png"));
  const glm::vec2 crease = screen({0.0f, 0.05f, 0.55f});
  const glm::vec2 open = screen({2.5f, 0.0f, 1.5f});
  EXPECT_LT(brightness(on, crease, 1), brightness(off, crease, 1) - 0.05f);
  EXPECT_NEAR(brightness(on, open), brightness(off, open), 0.05f);
}

TEST_F(GlEffects, SubViewDrawsItsOwnWorldIntoATextureTheMainFrameShows) {
  add_camera({0, 0, 3}, {0, 0, 0});
  auto& view = world_->root().make_child<SubViewport>("Portrait", glm::ivec2(64, 64));
  view.clear_color = {0, 0, 0, 0};
  auto& cam = view.make_child<Camera3D>("ViewCam");
  cam.set_position({0, 0, 3});
  cam.look_at({0, 0, 0});
  cam.make_current();
  view.make_child<MeshInstance3D>("Red", mesh_of(box_surface()), unshaded({1, 0, 0}));
  // The main camera stays current: each view has its own.
  EXPECT_TRUE(world_->root().find_as<Camera3D>("Cam")->is_current());
  EXPECT_EQ(viewport_->camera(), world_->root().find_as<Camera3D>("Cam"));
  // What the UI does with the texture: draw it on a rect (here a card facing the camera).
  StandardMaterial card;
  card.albedo_texture = view.texture();
  card.state.unshaded = true;
  world_->root().make_child<MeshInstance3D>("Card", mesh_of(quad_surface({2, 2})),
                                            shared_material(card));
  app_->renderer()->draw_targets(world_->root(), 0.0);
  const Image tex = app_->renderer()->read_texture(*view.texture());
  ASSERT_EQ(tex.width, 64);
  save_png(tex, file("view.png"));
  EXPECT_GT(tex.color(32, 32).r, 0.9f);
  EXPECT_LT(tex.color(32, 32).g, 0.1f);
  EXPECT_LT(tex.color(1, 1).a, 0.05f);  // transparent background
  EXPECT_GT(tex.color(32, 32).a, 0.95f);
  const Image img = draw();
  save_png(img, file("main.png"));
  EXPECT_GT(img.color(80, 60).r, 0.9f);
  EXPECT_LT(img.color(80, 60).b, 0.1f);
  // A view updated once draws no more until asked.
  view.update = SubViewport::Update::ONCE;
  EXPECT_TRUE(view.take_render() || true);
  EXPECT_FALSE(view.take_render());
  view.request_render();
  EXPECT_TRUE(view.take_render());
}

TEST_F(GlEffects, RectTargetDrawsItsShaderOverTheWholeImageOnce) {
  auto& rect = world_->root().make_child<ShaderRectTarget>("Recolour", glm::ivec2(32, 16));
  rect.material = std::make_shared<ShaderMaterial>(Shader::from_source(R"(
#[fragment]
void fragment() {
  ALBEDO = vec3(UV.x, UV.y, 0.0);
  ALPHA = UV.x;
}
)"));
  app_->renderer()->draw_targets(world_->root(), 0.0);
  const Image img = app_->renderer()->read_texture(*rect.texture());
  ASSERT_EQ(img.width, 32);
  EXPECT_LT(img.color(0, 0).r, 0.05f);
  EXPECT_LT(img.color(0, 0).g, 0.05f);
  EXPECT_LT(img.color(0, 0).a, 0.05f);  // transparent on the left
  EXPECT_GT(img.color(31, 0).r, 0.9f);
  EXPECT_GT(img.color(31, 0).a, 0.9f);
  EXPECT_GT(img.color(0, 15).g, 0.9f);  // UV starts at the top
  EXPECT_FALSE(rect.take_render());
}

TEST_F(GlEffects, TransparentSurfaceSamplesTheScreenBehindIt) {
  add_camera({0, 0, 3}, {0, 0, 0});
  viewport_->environment.background_color = {0.0f, 0.0f, 1.0f};
  auto shader = Shader::from_source(R"(
#pragma zerav unshaded blend_alpha
#[fragment]
void fragment() {
  ALBEDO = texture(SCREEN_TEXTURE, SCREEN_UV).bgr;
}
)");
  ASSERT_TRUE(shader->reads_screen);
  auto mat = std::make_shared<ShaderMaterial>(shader);
  world_->root().make_child<MeshInstance3D>("Glass", mesh_of(quad_surface({1, 1})), mat);
  const Image img = draw();
  EXPECT_GT(img.color(80, 60).r, 0.9f);  // the blue behind, swapped
  EXPECT_LT(img.color(80, 60).b, 0.1f);
  EXPECT_GT(img.color(2, 2).b, 0.9f);
}

TEST_F(GlEffects, GradeAndAdjustmentsMapTheFinalColours) {
  add_camera({0, 0, 3}, {0, 0, 0});
  viewport_->environment.background_color = {0.5f, 0.5f, 0.5f};
  auto& env = viewport_->environment;
  env.color_grade.stops = {{0.0f, {0, 0, 0}}, {1.0f, {1.0f, 0.0f, 0.0f}}};
  Image img = draw();
  EXPECT_NEAR(img.color(2, 2).r, 0.5f, 0.03f);
  EXPECT_LT(img.color(2, 2).g, 0.02f);
  env.color_grade.stops.clear();
  env.adjustments_enabled = true;
  env.saturation = 0.0f;
  env.background_color = {1.0f, 0.0f, 0.0f};
  img = draw();
  EXPECT_NEAR(img.color(2, 2).r, img.color(2, 2).g, 0.02f);
}

// The grade maps each channel through its stops: a few stops are worked out in the tonemap
// (compiled in for the first few grades seen, then from uniforms), many are read from an image;
// all must land where the gradient says.
TEST_F(GlEffects, GradeWithFewOrManyStopsFollowsTheGradient) {
  add_camera({0, 0, 3}, {0, 0, 0});
  auto& env = viewport_->environment;
  env.background_color = {0.6f, 0.3f, 0.45f};
  const Image plain = draw();
  std::vector<Gradient> grades;
  for (int k = 0; k < 9; ++k) {  // more than are compiled in
    const float s = 1.0f - 0.08f * static_cast<float>(k);
    grades.push_back(
        {{{0.0f, {0, 0, 0}}, {0.4f, {0.9f * s, 0.1f, 0.2f}}, {1.0f, {0.2f, s, 0.6f}}}});
  }
  Gradient& many = grades.emplace_back();
  for (int i = 0; i <= 11; ++i) {
    const float t = static_cast<float>(i) / 11.0f;
    many.stops.push_back({t, {t * t, 1.0f - t, i % 2 ? 0.8f : 0.1f}});
  }
  const Gradient first = grades[0];
  grades.push_back(first);  // seen before: its own program again
  // Each grade is read from uniforms at first, then (while there is room) compiled in once it
  // has stayed a while: both must follow it.
  for (const Gradient& grade : grades) {
    env.color_grade = grade;
    for (int frame = 0; frame <= ConstantSets::STEADY_USES; ++frame) {
      const Image img = draw();
      if (frame != 0 && frame != ConstantSets::STEADY_USES) continue;
      const glm::vec4 in = plain.color(2, 2), out = img.color(2, 2);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(out[c], grade.sample(in[c])[c], 0.03f)
            << grade.stops.size() << " stops, channel " << c << ", frame " << frame;
      }
    }
  }
}

// The tonemap's values are compiled in once they stay the same a while: a change after that is
// drawn at once (from uniforms), and the same once it is compiled in in turn.
TEST_F(GlEffects, TonemapValuesCompiledInFollowTheirChanges) {
  add_camera({0, 0, 3}, {0, 0, 0});
  auto& env = viewport_->environment;
  env.background_color = {0.6f, 0.3f, 0.45f};
  auto steady = [&] {
    glm::vec4 c{0.0f};
    for (int frame = 0; frame <= ConstantSets::STEADY_USES; ++frame) c = draw().color(2, 2);
    return c;
  };
  const glm::vec4 bright = steady();
  env.exposure = 0.5f;
  const glm::vec4 changed = draw().color(2, 2);
  EXPECT_LT(changed.r, bright.r - 0.1f);
  const glm::vec4 compiled = steady();
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(compiled[c], changed[c], 1.5f / 255.0f) << c;
}

// What a frame does not use is not in the post programs at all (a software rasterizer pays
// for a branch it skips as if it ran): the uniforms only a feature reads are gone without it.
TEST_F(GlEffects, PostProgramsHoldOnlyTheFeaturesTheyAreGiven) {
  auto has_uniform = [](const std::string& fs, const char* name) {
    const GLuint p = gl::link_program(glsl::FULLSCREEN_VS, fs, "test");
    EXPECT_NE(p, 0u);
    const bool found = glGetUniformLocation(p, name) >= 0;
    glDeleteProgram(p);
    return found;
  };
  const struct {
    uint32_t feature;
    const char* uniform;
  } cases[] = {{glsl::TONEMAP_AO, "ao"},
               {glsl::TONEMAP_GLOW, "glow"},
               {glsl::TONEMAP_ACES, "white_scale"},
               {glsl::TONEMAP_ADJUST, "adjust"},
               {glsl::TONEMAP_GRADE_LUT, "grade"},
               {3u << glsl::TONEMAP_GRADE_SHIFT, "grade_delta"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(has_uniform(glsl::tonemap_source(0), c.uniform)) << c.uniform;
    EXPECT_TRUE(has_uniform(glsl::tonemap_source(c.feature), c.uniform)) << c.uniform;
  }
  // The glow's doubling reads a level only when it adds it, a wider one only when there is one.
  EXPECT_FALSE(has_uniform(glsl::glow_up_source(false, true), "level"));
  EXPECT_TRUE(has_uniform(glsl::glow_up_source(false, true), "wider"));
  EXPECT_TRUE(has_uniform(glsl::glow_up_source(true, false), "level"));
  EXPECT_FALSE(has_uniform(glsl::glow_up_source(true, false), "wider"));
}

TEST_F(GlEffects, NormalMapTiltsTheLight) {
  add_camera({0, 0, 3}, {0, 0, 0});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({-1, 0, -1});  // from +x, grazing the card
  auto card_with = [&](glm::u8vec4 normal) {
    Image map(4, 4, normal);
    StandardMaterial m;
    m.albedo_color = {0.8f, 0.8f, 0.8f, 1};
    m.normal_enabled = true;
    m.normal_texture = Texture::from_image(map);
    return shared_material(m);
  };
  auto& card = world_->root().make_child<MeshInstance3D>("Card", mesh_of(quad_surface({2, 2})),
                                                         card_with({128, 128, 255, 255}));
  const float flat = brightness(draw(), {80, 60});
  card.material_override = card_with({230, 128, 180, 255});  // leaning toward +x
  const float toward = brightness(draw(), {80, 60});
  card.material_override = card_with({26, 128, 180, 255});  // leaning away
  const float away = brightness(draw(), {80, 60});
  EXPECT_GT(toward, flat + 0.05f);
  EXPECT_LT(away, flat - 0.05f);
}

TEST_F(GlEffects, TriplanarTexturesFacesWithoutUvs) {
  add_camera({2, 2, 2}, {0, 0, 0});
  Image checker(2, 2, {255, 0, 0, 255});
  checker.set(1, 0, {0, 255, 0, 255});
  checker.set(0, 1, {0, 255, 0, 255});
  StandardMaterial m;
  m.albedo_texture = Texture::from_image(checker);
  m.albedo_texture->filter = TextureFilter::NEAREST;
  m.albedo_texture->mipmaps = false;
  m.uv1_triplanar = true;
  m.uv1_scale = glm::vec3(2.0f);
  m.state.unshaded = true;
  Surface s = box_surface();
  s.uvs.assign(s.positions.size(), glm::vec2(0.0f));  // every UV the same: a single colour
  world_->root().make_child<MeshInstance3D>("Box", mesh_of(s), shared_material(m));
  const Image img = draw();
  save_png(img, file("triplanar.png"));
  // Both checker colours show on the top face.
  bool red = false, green = false;
  const glm::vec2 top = screen({0.0f, 0.5f, 0.0f});
  for (int dy = -8; dy <= 8; dy += 2) {
    for (int dx = -8; dx <= 8; dx += 2) {
      const glm::vec4 c = img.color(int(top.x) + dx, int(top.y) + dy);
      red = red || (c.r > 0.8f && c.g < 0.2f);
      green = green || (c.g > 0.8f && c.r < 0.2f);
    }
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(green);
}

TEST_F(GlEffects, SkyShaderDrawsTheBackgroundAndLightsTheWorld) {
  add_camera({0, 0, 4}, {0, 0, 0});
  auto& env = viewport_->environment;
  env.background = BackgroundMode::SKY;
  env.sky_material = std::make_shared<ShaderMaterial>(Shader::from_source(R"(
uniform vec3 above = vec3(1.0, 0.0, 0.0);
uniform vec3 below = vec3(0.0, 0.0, 1.0);
#[fragment]
void fragment() { ALBEDO = EYEDIR.y > 0.0 ? above : below; }
)"));
  env.ambient_color = {0, 0, 0};
  env.ambient_sky_contribution = 1.0f;  // all ambient from the sky around the normal
  world_->root().make_child<MeshInstance3D>("Ball", mesh_of(sphere_surface(0.8f, 32, 16)),
                                            lit({0.8f, 0.8f, 0.8f}));
  const Image img = draw();
  save_png(img, file("sky.png"));
  EXPECT_GT(img.color(2, 2).r, 0.9f);  // above the horizon
  EXPECT_GT(img.color(2, 117).b, 0.9f);
  const glm::vec4 top = img.color(int(screen({0, 0.6f, 0.5f}).x), int(screen({0, 0.6f, 0.5f}).y));
  const glm::vec4 bottom =
      img.color(int(screen({0, -0.6f, 0.5f}).x), int(screen({0, -0.6f, 0.5f}).y));
  EXPECT_GT(top.r, top.b + 0.1f);  // lit by the red sky above
  EXPECT_GT(bottom.b, bottom.r + 0.1f);
}

// A sky's values are compiled into its program once they stay the same a while: what it shows
// follows every change, before and after.
TEST_F(GlEffects, SkyValuesCompiledInFollowTheirChanges) {
  add_camera({0, 0, 4}, {0, 0, 0});
  auto& env = viewport_->environment;
  env.background = BackgroundMode::SKY;
  auto sky = std::make_shared<ShaderMaterial>(Shader::from_source(R"(
uniform vec3 tint = vec3(1.0, 0.0, 0.0);
uniform float gain;
#[fragment]
void fragment() { ALBEDO = tint * gain; }
)"));
  sky->set_shader_parameter("gain", 1.0f);
  env.sky_material = sky;
  auto colour = [&] { return draw().color(2, 2); };
  auto red = [](glm::vec4 c) { return c.r > 0.8f && c.g < 0.1f && c.b < 0.1f; };
  auto blue = [](glm::vec4 c) { return c.b > 0.8f && c.r < 0.1f && c.g < 0.1f; };
  for (int frame = 0; frame <= ConstantSets::STEADY_USES; ++frame) EXPECT_TRUE(red(colour()));
  sky->set_shader_parameter("tint", glm::vec3(0.0f, 0.0f, 1.0f));
  for (int frame = 0; frame <= ConstantSets::STEADY_USES; ++frame) EXPECT_TRUE(blue(colour()));
  // Changing every frame: never compiled in, never a frame behind.
  for (int frame = 0; frame < 6; ++frame) {
    sky->set_shader_parameter("tint", frame % 2 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1));
    const glm::vec4 c = colour();
    EXPECT_TRUE(frame % 2 ? red(c) : blue(c)) << frame;
  }
  sky->set_shader_parameter("gain", 0.0f);
  EXPECT_LT(colour().r, 0.05f);
}

// With samples the sky below the horizon is a draw of its own, with ZERAV_SKY_BELOW_HORIZON
// defined: under a rolled camera every pixel is drawn once more (none left from the frame
// before), by that program only where the direction points down.
TEST_F(GlEffects, MultisampledSkyBelowTheHorizonIsDrawnApartWithoutAGap) {
  auto& cam = add_camera({0, 0, 0}, {0, 0, -1});
  cam.look_at({0.0f, 0.15f, -1.0f}, glm::normalize(glm::vec3(0.5f, 1.0f, 0.0f)));
  auto& env = viewport_->environment;
  env.background = BackgroundMode::SKY;
  auto sky = [](const char* code) {
    return std::make_shared<ShaderMaterial>(Shader::from_source(code));
  };
  const auto blue = sky("#[fragment]\nvoid fragment() { ALBEDO = vec3(0.0, 0.0, 1.0); }\n");
  const auto split = sky(R"(
#[fragment]
void fragment() {
#ifdef ZERAV_SKY_BELOW_HORIZON
  ALBEDO = vec3(0.0, 0.5, 0.0);
#else
  ALBEDO = EYEDIR.y >= 0.0 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
#endif
}
)");
  auto frame_at = [&](int msaa) {
    use_samples(msaa);
    env.sky_material = blue;
    draw();
    env.sky_material = split;
    return draw();
  };
  const Image whole = frame_at(0);  // one draw
  const Image parts = frame_at(4);
  save_png(parts, file("sky_split.png"));
  int below = 0, above = 0, wrong = 0;
  for (int y = 0; y < parts.height; ++y) {
    for (int x = 0; x < parts.width; ++x) {
      const glm::vec4 w = whole.color(x, y), p = parts.color(x, y);
      if (w.r > 0.5f) {
        ++above;
        wrong += p.r < 0.5f || p.b > 0.1f;  // drawn green, or not drawn (blue)
      } else {
        const bool marked = p.g > 0.2f && p.g < w.g - 0.1f;
        below += marked;
        wrong += p.b > 0.1f || p.r > 0.1f || (!marked && std::abs(p.g - w.g) > 0.02f);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(above, 2000);
  EXPECT_GT(below, 2000);
}

TEST_F(GlEffects, VolumetricFogTintsTheNearHazeAndTheQualityCanDropIt) {
  add_camera({0, 1, 0}, {0, 1, -10});
  auto& env = viewport_->environment;
  env.background_color = {0, 0, 0};
  env.ambient_color = {1, 1, 1};
  env.volumetric_fog_enabled = true;
  env.volumetric_fog_albedo = {0, 1, 0};
  env.volumetric_fog_density = 0.05f;
  env.volumetric_fog_length = 30.0f;
  auto& box = world_->root().make_child<MeshInstance3D>("B", mesh_of(box_surface({4, 4, 1})),
                                                        unshaded({0, 0, 0}));
  box.set_position({0, 1, -20});
  const float haze = draw().color(80, 60).g;
  EXPECT_GT(haze, 0.3f);
  RenderSettings s;
  s.volumetric_fog = false;
  viewport_->quality = s;
  app_->renderer()->set_settings(s);
  EXPECT_LT(draw().color(80, 60).g, 0.02f);
}

// Multisampled frames work the fog and the haze out per vertex, single-sampled ones per pixel:
// on small boxes the two agree, lit, unlit and additive, near and far, toward the sun.
TEST_F(GlEffects, FogAndHazePerVertexMatchThemPerPixel) {
  add_camera({0, 1, 0}, {0, 1, -10});
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({0.0f, -0.3f, 1.0f});  // shining from ahead: the fog glows toward it
  auto& env = viewport_->environment;
  env.background_color = {0, 0, 0};
  env.ambient_color = {0.4f, 0.4f, 0.4f};
  env.fog_enabled = true;
  env.fog_color = {0.2f, 0.3f, 0.6f};
  env.fog_density = 0.04f;
  env.fog_sun_scatter = 0.5f;
  env.fog_height = 1.2f;
  env.fog_height_density = 0.3f;
  env.volumetric_fog_enabled = true;
  env.volumetric_fog_albedo = {1.0f, 0.6f, 0.2f};
  env.volumetric_fog_density = 0.03f;
  env.volumetric_fog_length = 15.0f;
  StandardMaterial glow;
  glow.albedo_color = {0.1f, 0.8f, 0.3f, 1.0f};
  glow.state.unshaded = true;
  glow.state.blend = BlendMode::ADD;
  const std::shared_ptr<StandardMaterial> mats[] = {
      lit({0.9f, 0.9f, 0.9f}), unshaded({0.9f, 0.1f, 0.1f}), shared_material(glow)};
  // A column per material, a row per distance, each box about as big on screen.
  std::vector<glm::vec3> at;
  for (int m = 0; m < 3; ++m) {
    for (int d = 0; d < 3; ++d) {
      const float z = std::array{-4.0f, -12.0f, -30.0f}[d];
      at.push_back({(static_cast<float>(m) - 1.0f) * 0.3f * -z,
                    1.0f + (static_cast<float>(d) - 1.0f) * 0.2f * -z, z});
      auto& box = world_->root().make_child<MeshInstance3D>(
          "B" + std::to_string(at.size()), mesh_of(box_surface(glm::vec3(-z * 0.12f))), mats[m]);
      box.set_position(at.back());
    }
  }
  auto frame_at = [&](int msaa) {
    use_samples(msaa);
    return draw();
  };
  const Image per_pixel = frame_at(0);
  const Image per_vertex = frame_at(4);
  env.fog_enabled = false;
  env.volumetric_fog_enabled = false;
  const Image clear = frame_at(4);
  save_png(per_vertex, file("fog_per_vertex.png"));
  for (size_t i = 0; i < at.size(); ++i) {
    const glm::vec2 p = screen(at[i]);
    const glm::vec4 a = per_pixel.average(int(p.x) - 1, int(p.y) - 1, 3, 3);
    const glm::vec4 b = per_vertex.average(int(p.x) - 1, int(p.y) - 1, 3, 3);
    const glm::vec4 c = clear.average(int(p.x) - 1, int(p.y) - 1, 3, 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 0.02f) << "box " << i << " channel " << k;
    EXPECT_GT(glm::length(glm::vec3(b - c)), 0.08f) << "box " << i << " shows the fog";
  }
}

// Multisampled, the sky in the mirror direction comes from the vertex stage for programs whose
// pixels keep the vertex normal; a shader that sets NORMAL keeps it per pixel. Both look as
// they do per pixel: a metal ball, and a box whose shader makes every face reflect as if it
// faced up.
TEST_F(GlEffects, SkyReflectionPerVertexMatchesItPerPixel) {
  add_camera({0, 1, 4}, {0, 0, 0});
  auto& env = viewport_->environment;
  env.background = BackgroundMode::SKY;
  // A colour for every direction, smooth, and unlike in each.
  env.sky_material = std::make_shared<ShaderMaterial>(Shader::from_source(
      "#[fragment]\nvoid fragment() { ALBEDO = vec3(0.5) + 0.5 * EYEDIR * vec3(1.0, 0.8, -1.0); "
      "}\n"));
  env.ambient_color = {0, 0, 0};
  StandardMaterial metal;
  metal.metallic = 1.0f;
  metal.roughness = 0.7f;  // the cube alone
  world_->root()
      .make_child<MeshInstance3D>("Ball", mesh_of(sphere_surface(0.7f, 32, 16)),
                                  shared_material(metal))
      .set_position({-0.8f, 0.0f, 0.0f});
  auto facing_up = std::make_shared<ShaderMaterial>(Shader::from_source(R"(
#[fragment]
void fragment() {
  NORMAL = vec3(0.0, 1.0, 0.0);
  ALBEDO = vec3(1.0);
  METALLIC = 1.0;
  ROUGHNESS = 0.8;
}
)"));
  world_->root()
      .make_child<MeshInstance3D>("Box", mesh_of(box_surface({1.0f, 1.0f, 1.0f})), facing_up)
      .set_position({0.9f, 0.0f, 0.0f});
  auto frame_at = [&](int msaa) {
    use_samples(msaa);
    return draw();
  };
  const Image per_pixel = frame_at(0);
  const Image per_vertex = frame_at(4);
  save_png(per_vertex, file("sky_reflection_per_vertex.png"));
  const glm::vec3 spots[] = {{-0.8f, 0.0f, 0.7f},  {-0.8f, 0.5f, 0.45f}, {-1.3f, 0.0f, 0.45f},
                             {-0.8f, -0.4f, 0.5f}, {0.9f, 0.0f, 0.5f},   {0.9f, 0.5f, 0.0f},
                             {1.3f, 0.0f, 0.5f}};
  for (const glm::vec3& at : spots) {
    const glm::vec2 p = screen(at);
    const glm::vec4 a = per_pixel.average(int(p.x) - 1, int(p.y) - 1, 3, 3);
    const glm::vec4 b = per_vertex.average(int(p.x) - 1, int(p.y) - 1, 3, 3);
    EXPECT_GT(a.r + a.g + a.b, 0.3f) << "the sky shows at " << at.x << " " << at.y;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(a[k], b[k], 0.02f) << "at " << at.x << " " << at.y << " channel " << k;
    }
  }
}

TEST_F(GlEffects, ParticlesDrawAsBillboardsInTheirRampColour) {
  add_camera({0, 0, 3}, {0, 0, 0});
  viewport_->environment.background_color = {0, 0, 0};
  auto& p = world_->root().make_child<CPUParticles3D>("Puff");
  p.set_amount(40);
  p.explosiveness = 1.0f;
  p.lifetime = 10.0f;
  p.gravity = glm::vec3(0.0f);
  p.shape = CPUParticles3D::Shape::SPHERE;
  p.sphere_radius = 0.3f;
  p.scale_min = p.scale_max = 0.3f;
  p.color_ramp.stops = {{0.0f, {1, 0.5f, 0, 1}}, {1.0f, {1, 0.5f, 0, 1}}};
  StandardMaterial m;
  m.state.unshaded = true;
  m.billboard = BillboardMode::PARTICLES;
  m.state.cull = CullMode::DISABLED;
  p.material_override = shared_material(m);
  p.restart();
  p.process(1.0 / 60.0);
  const Image img = draw();
  save_png(img, file("particles.png"));
  const glm::vec4 c = img.color(80, 60);
  EXPECT_GT(c.r, 0.9f);
  EXPECT_NEAR(c.g, 0.5f, 0.1f);
  EXPECT_LT(img.color(2, 2).r, 0.05f);
}

}  // namespace
