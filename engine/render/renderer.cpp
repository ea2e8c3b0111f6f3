#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/render/renderer_impl.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/shader_source.hpp"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The renderer's frame: its passes in order over the program cache, the shadow maps, the sky
// map and the frame pipeline. Items are drawn in item_draw.cpp, sub-views and read-back are in
// views.cpp.

namespace zerav::render {

using gl::delete_tex;
using gl::flush_deletes;
using gl::g_context_alive;
using gl::g_generation;
using gl::Program;
using gl::set_uniform;
using gl::to_linear;

namespace {

// std140 mirror of the ZeravFrame block.
struct FrameBlock {
  glm::mat4 view, projection, inv_view;
  glm::vec4 camera_time;
  glm::vec4 light_direction[Frame::MAX_DIRECTIONAL_LIGHTS];
  glm::vec4 light_color[Frame::MAX_DIRECTIONAL_LIGHTS];
  glm::vec4 ambient;
  glm::vec4 fog_color;
  glm::vec4 fog_params;
  glm::ivec4 counts;
  glm::vec4 point_pos_range[Frame::MAX_POINT_LIGHTS];
  glm::vec4 point_color_att[Frame::MAX_POINT_LIGHTS];
  glm::mat4 shadow_matrix[4];
  glm::vec4 shadow_splits;
  glm::vec4 shadow_texel;
  glm::vec4 shadow_params;
  glm::vec4 shadow_params2;
  glm::vec4 viewport;
  glm::vec4 fog_height;
  glm::vec4 vol_fog;
  glm::vec4 vol_params;
  // The sky seen from the scene as two cubes of six axis colours (+x, -x, +y, -y, +z, -z):
  // the light around a normal, then the sky behind a point.
  glm::vec4 sky_cube[12];
};

}  // namespace

// ---- Renderer ------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

namespace {

GLuint pixel_texture(GLint internal, GLenum format, GLenum type, const void* data) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, 1, 1, 0, format, type, data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return tex;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::create() {
  if (epoxy_gl_version() < 33) {
    log::error("se necesita OpenGL 3.3 (hay {})", epoxy_gl_version());
    return nullptr;
  }
  ++g_generation;
  g_context_alive = true;
  gl::drop_deletes();
  std::unique_ptr<Renderer> r(new Renderer());
  Impl& im = *r->impl_;
  glGenBuffers(1, &im.frame_ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, im.frame_ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  glGenVertexArrays(1, &im.empty_vao);
  glGenBuffers(1, &im.stream_buffer);
  const uint8_t white[4] = {255, 255, 255, 255};
  const uint8_t black[4] = {0, 0, 0, 255};
  const uint32_t far_depth = 0xFFFFFFFFu;
  im.white_tex = pixel_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, white);
  im.black_tex = pixel_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, black);
  im.dummy_depth_tex =
      pixel_texture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far_depth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  bool anisotropy = epoxy_gl_version() >= 46 ||
                    epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                    epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  float max_anisotropy = 1.0f;
  if (anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_anisotropy);
  // The software rasterizer filters anisotropically at a cost of seconds per frame on ground
  // seen at grazing angles; there plain trilinear filtering is used.
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      name && std::string_view(name).find("llvmpipe") != std::string_view::npos) {
    anisotropy = false;
    im.late_depth =
        epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_shader_storage_buffer_object");
  }
  im.uploads.init(im.stream_buffer, im.white_tex, anisotropy, max_anisotropy);
  im.sky.set_black(im.black_tex);
  im.t = &im.pipeline.own();
  glGetIntegerv(GL_MAX_SAMPLES, &im.max_samples);
  const bool ok = im.post.create();
  im.gradient_sky = std::make_shared<ShaderMaterial>(
      Shader::from_source(glsl::GRADIENT_SKY, "<cielo degradado>"));
  if (!ok || !im.programs.sky(*im.gradient_sky->shader, false)) return nullptr;
  return r;
}

Renderer::~Renderer() {
  Impl& im = *impl_;
  // The finishing thread stops before the images it reads go.
  im.pipeline.stop();
  im.programs.release();
  im.post.release();
  im.gradient_sky.reset();
  flush_deletes();
  glDeleteBuffers(1, &im.frame_ubo);
  glDeleteVertexArrays(1, &im.empty_vao);
  glDeleteBuffers(1, &im.stream_buffer);
  for (GLuint* tex : {&im.white_tex, &im.black_tex, &im.dummy_depth_tex}) delete_tex(*tex);
  im.shadows.release();
  im.sky.release();
  if (im.piece_fence) glDeleteSync(im.piece_fence);
  g_context_alive = false;
}

unsigned Renderer::texture_name(const Texture* tex) {
  return impl_->uploads.texture(tex, settings_.anisotropy);
}

std::string Renderer::gl_renderer_name() const {
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return s ? s : "";
}

// ---- Passes --------------------------------------------------------------------------------

void Renderer::draw(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  Impl& im = *impl_;
  output_size = glm::max(output_size, glm::ivec2(1));
  output_size_ = output_size;
  output_fbo_ = output_fbo;
  const float scale = std::clamp(settings_.render_scale, 0.1f, 2.0f);
  internal_size_ = glm::max(glm::ivec2(glm::round(glm::vec2(output_size) * scale)), glm::ivec2(1));
  stats_ = FrameStats{0, 0, stats_.frames + 1, 0, 0};
  im.settings = settings_;
  im.stats = &stats_;
  im.keep_alpha = false;
  GLuint output_tex = 0;
  const bool handed = im.pipeline.running() &&
                      (output_fbo == 0 || (output_tex = FramePipeline::output_texture(output_fbo)));
  if (!handed) {
    wait_idle();
    im.t = &im.pipeline.own();
    im.draw_frame(frame, internal_size_, output_size, output_fbo);
    return;
  }
  im.t = &im.pipeline.next_slot();
  im.draw_scene(frame, internal_size_);
  auto job = std::make_unique<FinishJob>();
  job->env = frame.environment;
  job->camera = frame.camera;
  job->ao = im.ao_on;
  job->glow = im.glow_on;
  job->glow_levels = im.glow_levels;
  job->fxaa = im.settings.fxaa;
  job->upscale = im.upscaled();
  job->sharpness = im.settings.sharpness;
  job->timing = im.timing;
  job->output_size = output_size;
  job->output_tex = output_tex;
  job->scene_done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  im.end_frame();
  glFlush();
  im.pipeline.hand_frame(std::move(job), im.timing ? &stats_ : nullptr);
  stats_.draw_calls += static_cast<uint64_t>(im.pipeline.last_post_calls());
}

void Renderer::draw_cleared(glm::ivec2 output_size, unsigned output_fbo) {
  stats_ = FrameStats{0, 0, stats_.frames + 1, 0, 0};
  output_size_ = output_size;
  output_fbo_ = output_fbo;
  Impl& im = *impl_;
  GLuint output_tex = 0;
  if (im.pipeline.running() &&
      (output_fbo == 0 || (output_tex = FramePipeline::output_texture(output_fbo)))) {
    im.pipeline.hand_cleared(output_size, output_tex);
    return;
  }
  wait_idle();
  flush_deletes();
  glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
  glViewport(0, 0, output_size.x, output_size.y);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

bool Renderer::start_finisher(FinishContext ctx) {
  Impl& im = *impl_;
  return im.pipeline.start(std::move(ctx), im.white_tex, im.black_tex);
}

bool Renderer::finishing() const {
  return impl_->pipeline.running();
}

size_t Renderer::frames_in_flight() const {
  return impl_->pipeline.frames_in_flight();
}

void Renderer::overlay(unsigned fbo, glm::ivec2 size,
                       std::function<void(const OverlayTarget&)> draw) {
  Impl& im = *impl_;
  if (fbo == output_fbo_ && size == output_size_ && im.pipeline.add_overlay(draw)) return;
  wait_idle();
  draw(OverlayTarget{fbo, size, im.empty_vao});
  glBindVertexArray(0);
  im.state.reset();
}

void Renderer::end_output(bool present) {
  impl_->pipeline.seal(present);
}

void Renderer::wait_idle() {
  impl_->pipeline.wait_idle();
}

void Renderer::run_finishing(std::function<void()> fn) {
  Impl& im = *impl_;
  if (!im.pipeline.running()) {
    fn();
    return;
  }
  im.pipeline.hand_call(std::move(fn));
}

const char* pass_name(Pass pass) {
  static constexpr std::array<const char*, PASS_COUNT> NAMES = {
      "shadow",  "sky_map", "background", "opaque",  "sky",  "screen_copy", "transparent",
      "resolve", "ssao",    "glow",       "tonemap", "fxaa", "upscale"};
  const auto i = static_cast<size_t>(pass);
  return i < PASS_COUNT ? NAMES[i] : "?";
}

void Renderer::set_pass_timing(bool on) {
  impl_->timing = on;
}

void Renderer::Impl::draw_frame(const Frame& frame, glm::ivec2 internal, glm::ivec2 output_size,
                                unsigned output_fbo) {
  draw_scene(frame, internal);
  draw_post(frame, output_size, output_fbo);
  end_frame();
}

void Renderer::Impl::draw_scene(const Frame& frame, glm::ivec2 internal) {
  begin_frame(frame, internal);
  upload_frame_block(frame);
  time_pass(Pass::SHADOW, [&] { shadow_pass(frame); });
  time_pass(Pass::SKY_MAP, [&] { sky_map_pass(frame); });
  bind_frame_textures();
  time_pass(Pass::BACKGROUND, [&] { background_pass(frame); });
  time_pass(Pass::OPAQUE, [&] { opaque_pass(frame); });
  time_pass(Pass::SKY, [&] { sky_pass(frame); });
  time_pass(Pass::SCREEN_COPY, [&] { screen_copy_pass(frame); });
  time_pass(Pass::TRANSPARENT, [&] { transparent_pass(frame); });
  time_pass(Pass::RESOLVE, [&] { resolve_pass(); });
}

void Renderer::Impl::draw_post(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  time_pass(Pass::SSAO, [&] { ssao_pass(frame); });
  time_pass(Pass::GLOW, [&] { glow_pass(frame); });
  time_pass(Pass::TONEMAP, [&] { tonemap_pass(frame, output_size, output_fbo); });
  time_pass(Pass::FXAA, [&] { fxaa_pass(frame, output_size, output_fbo); });
  time_pass(Pass::UPSCALE, [&] { upscale_pass(frame, output_size, output_fbo); });
}

void Renderer::Impl::begin_frame(const Frame& frame, glm::ivec2 internal) {
  flush_deletes();
  globals::freeze();
  ++frame_number;
  t->ensure(internal, settings.msaa, max_samples);
  state.reset();
  pass = PassState{};
  const Environment& env = frame.environment;
  shadows_on = settings.shadows && !frame.shadow.cascades.empty();
  sky_on = env.background == BackgroundMode::SKY;
  ao_on = env.ssao_enabled && settings.ssao && !frame.camera.orthographic;
  glow_levels = 0;
  if (env.glow_enabled && settings.glow) {
    for (size_t i = 0; i < env.glow_levels.size(); ++i) {
      if (env.glow_levels[i] > 0.0f) glow_levels = i + 1;
    }
  }
  glow_on = glow_levels > 0;
}

void Renderer::Impl::end_frame() {
  sky.end_frame();
  glBindVertexArray(0);
  glUseProgram(0);
  stats = nullptr;
}

namespace {

// Atlas coordinates and 0..1 depth of a cascade from its clip space.
glm::mat4 atlas_matrix(const ShadowCascade& c, int atlas) {
  const float inv = 1.0f / static_cast<float>(std::max(atlas, 1));
  const glm::vec2 scale = glm::vec2(c.tile.z, c.tile.w) * 0.5f * inv;
  const glm::vec2 offset =
      (glm::vec2(c.tile.x, c.tile.y) + glm::vec2(c.tile.z, c.tile.w) * 0.5f) * inv;
  glm::mat4 m(1.0f);
  m[0][0] = scale.x;
  m[1][1] = scale.y;
  m[2][2] = 0.5f;
  m[3] = glm::vec4(offset, 0.5f, 1.0f);
  return m * c.view_projection;
}

}  // namespace

void Renderer::Impl::upload_frame_block(const Frame& frame) {
  const Environment& env = frame.environment;
  FrameBlock fb{};
  fb.view = frame.camera.view;
  fb.projection = frame.camera.projection;
  fb.inv_view = glm::inverse(frame.camera.view);
  fb.camera_time = glm::vec4(frame.camera.position, static_cast<float>(frame.time));
  const size_t suns = std::min(frame.directional_lights.size(), Frame::MAX_DIRECTIONAL_LIGHTS);
  for (size_t i = 0; i < suns; ++i) {
    const auto& l = frame.directional_lights[i];
    const float len = glm::length(l.direction);
    fb.light_direction[i] = glm::vec4(len > 0.0f ? l.direction / len : glm::vec3(0, -1, 0), 0.0f);
    fb.light_color[i] = glm::vec4(to_linear(l.color) * l.energy, std::max(l.specular, 0.0f));
  }
  fb.ambient = glm::vec4(to_linear(env.ambient_color) * env.ambient_energy, env.ambient_energy);
  fb.fog_color = glm::vec4(to_linear(env.fog_color), env.fog_density);
  fb.fog_params = glm::vec4(env.fog_enabled ? 1.0f : 0.0f, env.fog_sky_affect, 0, 0);
  const size_t lights = std::min(frame.point_lights.size(), Frame::MAX_POINT_LIGHTS);
  point_light_count = static_cast<uint32_t>(lights);
  fb.counts = glm::ivec4(static_cast<int>(lights), static_cast<int>(suns), 0, 0);
  for (size_t i = 0; i < lights; ++i) {
    const auto& l = frame.point_lights[i];
    fb.point_pos_range[i] = glm::vec4(l.position, std::max(l.range, 1e-3f));
    fb.point_color_att[i] =
        glm::vec4(to_linear(l.color) * l.energy, std::max(l.attenuation, 0.01f));
    point_light_data[2 * i] = fb.point_pos_range[i];
    point_light_data[2 * i + 1] = fb.point_color_att[i];
  }
  uint32_t ff = static_cast<uint32_t>(suns);
  shadow_cascades = 0;
  if (shadows_on) {
    const SunShadow& sh = frame.shadow;
    ff |= sh.blur > 0.0f ? glsl::SHADOW_SOFT : glsl::SHADOW_HARD;
    if (sh.blend_splits) ff |= glsl::SHADOW_BLEND;
    ff |= static_cast<uint32_t>(std::min<size_t>(sh.cascades.size(), 4) - 1)
          << glsl::CASCADES_SHIFT;
    const size_t n = std::min<size_t>(sh.cascades.size(), 4);
    shadow_cascades = n;
    shadow_blend = sh.blend_splits;
    shadow_reach = sh.max_distance;
    shadow_view = frame.camera.view;
    for (size_t c = 0; c < n; ++c) {
      shadow_ends[c] = sh.cascades[c].split_far;
      fb.shadow_matrix[c] = atlas_matrix(sh.cascades[c], sh.atlas_size);
      fb.shadow_splits[static_cast<int>(c)] = sh.cascades[c].split_far;
      fb.shadow_texel[static_cast<int>(c)] = sh.cascades[c].texel;
    }
    fb.shadow_params = glm::vec4(static_cast<float>(n), sh.normal_bias, sh.bias, sh.blur);
    fb.shadow_params2 = glm::vec4(sh.max_distance, sh.blend_splits ? 1.0f : 0.0f,
                                  1.0f / static_cast<float>(std::max(sh.atlas_size, 1)), 0.0f);
  }
  const glm::vec2 vs(t->size);
  fb.viewport = glm::vec4(vs, 1.0f / vs.x, 1.0f / vs.y);
  fb.fog_height = glm::vec4(env.fog_height, std::max(env.fog_height_density, 0.0f),
                            std::max(env.fog_sun_scatter, 0.0f),
                            sky_on ? std::clamp(env.fog_aerial_perspective, 0.0f, 1.0f) : 0.0f);
  const bool vol = env.volumetric_fog_enabled && settings.volumetric_fog;
  fb.vol_fog =
      glm::vec4(to_linear(env.volumetric_fog_albedo), std::max(env.volumetric_fog_density, 0.0f));
  fb.vol_params = glm::vec4(std::max(env.volumetric_fog_length, 0.0f), vol ? 1.0f : 0.0f,
                            sky_on ? std::clamp(env.ambient_sky_contribution, 0.0f, 1.0f) : 0.0f,
                            sky_on && env.reflections_from_sky ? 1.0f : 0.0f);
  sky.poll();
  std::copy(sky.cubes().begin(), sky.cubes().end(), fb.sky_cube);
  // The same tests the shaders made on the block, now made once for the frame's programs.
  if (fb.vol_params.z > 0.0f) ff |= glsl::SKY_AMBIENT;
  if (fb.vol_params.w > 0.5f) ff |= glsl::SKY_REFLECTIONS;
  if (env.fog_enabled) {
    ff |= glsl::FOG;
    if (suns > 0 && fb.fog_height.z > 0.0f) ff |= glsl::FOG_SUN;
    if (fb.fog_height.w > 0.0f) ff |= glsl::FOG_SKY;
    if (fb.fog_height.y > 0.0f) ff |= glsl::FOG_HEIGHT;
  }
  if (vol) ff |= glsl::HAZE;
  if (late_depth && t->samples > 1) ff |= glsl::LATE_DEPTH_TEST;
  if (t->samples > 1 && (ff & (glsl::FOG | glsl::HAZE))) ff |= glsl::FOG_VERTEX;
  if (t->samples > 1 && (ff & glsl::SKY_REFLECTIONS)) ff |= glsl::SKY_VERTEX;
  programs.use_frame_features(ff, frame_number);
  glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof fb, &fb);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, frame_ubo);
}

// Each cascade's casters in its tile of the atlas, depth only. Still casters come from their
// own atlas while the cascade and they are as they were drawn.
void Renderer::Impl::shadow_pass(const Frame& frame) {
  if (!shadows_on) return;
  const SunShadow& sh = frame.shadow;
  shadows.prepare(sh.atlas_size);
  // Never sample the atlas while drawing into it.
  glActiveTexture(GL_TEXTURE0 + glsl::SHADOW_UNIT);
  glBindTexture(GL_TEXTURE_2D, dummy_depth_tex);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glEnable(GL_SCISSOR_TEST);
  // Casters between the light and the cascade box flatten onto its near plane.
  glEnable(GL_DEPTH_CLAMP);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  state.reset();
  pass = PassState{};
  pass.depth = true;
  const uint64_t draws = stats->draw_calls, tris = stats->triangles;
  shadows.draw(
      sh,
      [&](const ShadowCascade& c) {
        pass.cascade = ++cascade_counter;
        pass.cascade_vp = c.view_projection;
      },
      [&](const std::vector<DrawItem>& casters) { draw_items(casters, true); });
  stats->shadow_draw_calls += stats->draw_calls - draws;
  stats->shadow_triangles += stats->triangles - tris;
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_POLYGON_OFFSET_FILL);
  state.reset();
  pass = PassState{};
}

// The sky into its map when due; a map drawn whole gives this frame's cubes at once.
void Renderer::Impl::sky_map_pass(const Frame& frame) {
  if (!sky_on) return;
  const bool cubes = sky.update(frame.environment, empty_vao, [&] { draw_sky(frame, true, 0.0f); });
  pass.program = nullptr;
  pass.material = nullptr;
  state.reset();
  if (cubes) {
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, offsetof(FrameBlock, sky_cube), sizeof(FrameBlock::sky_cube),
                    sky.cubes().data());
  }
}

void Renderer::Impl::bind_frame_textures() {
  glActiveTexture(GL_TEXTURE0 + glsl::SHADOW_UNIT);
  glBindTexture(GL_TEXTURE_2D, shadows_on ? shadows.atlas() : dummy_depth_tex);
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  glBindTexture(GL_TEXTURE_2D, sky_on && sky.ready() ? sky.front() : black_tex);
  glActiveTexture(GL_TEXTURE0 + glsl::SCREEN_UNIT);
  glBindTexture(GL_TEXTURE_2D, black_tex);
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::draw_sky(const Frame& frame, bool equirect, float fog_amount, bool behind) {
  const Environment& env = frame.environment;
  ShaderMaterial* mat =
      env.sky_material && env.sky_material->shader ? env.sky_material.get() : gradient_sky.get();
  if (mat == gradient_sky.get()) {
    const float e = env.background_energy;
    mat->set_shader_parameter("sky_top", to_linear(env.sky_top_color) * e);
    mat->set_shader_parameter("sky_horizon", to_linear(env.sky_horizon_color) * e);
    mat->set_shader_parameter("ground_horizon", to_linear(env.ground_horizon_color) * e);
    mat->set_shader_parameter("ground_bottom", to_linear(env.ground_bottom_color) * e);
    mat->set_shader_parameter("curve", env.sky_curve);
  }
  const glm::mat3 basis(glm::inverse(frame.camera.view));
  const glm::mat4& proj = frame.camera.projection;
  const glm::vec2 tangents(1.0f / proj[0][0], 1.0f / proj[1][1]);
  // The view's ray before normalizing rises by `rise` per pixel across the screen (it is
  // linear in screen position), so the horizon is a straight line. A multisampled target
  // shades every pixel the sky covers, hidden or not; below the horizon a sky may need much
  // less work, so that part is drawn on its own, clipped to 2 pixels under the line (the part
  // above reaches 3 pixels under it: no pixel is left out).
  const glm::vec2 rise(basis[0].y * tangents.x * 2.0f / static_cast<float>(t->size.x),
                       basis[1].y * tangents.y * 2.0f / static_cast<float>(t->size.y));
  const float per_pixel = glm::length(rise);
  const bool split =
      behind && t->samples > 1 && !equirect && !frame.camera.orthographic && per_pixel > 1e-6f;
  if (behind) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  state.reset();
  pass.program = nullptr;
  glBindVertexArray(empty_vao);
  if (split) glEnable(GL_CLIP_DISTANCE0);
  // The material's values and the fog as constants, once they have stayed the same a while.
  const glm::vec4 fog(to_linear(env.fog_color), fog_amount);
  glsl::Constants constants{{"zerav_sky_fog", glsl::constant_literal(fog)}};
  std::string key;
  for (const UniformInfo& u : mat->shader->uniforms) {
    const std::optional<UniformValue> v = mat->get_shader_parameter(u.name);
    if (u.type == UniformType::SAMPLER2D || !v || v->index() != static_cast<size_t>(u.type))
      continue;
    constants.emplace_back(u.name, glsl::constant_literal(*v));
  }
  for (const auto& [name, literal] : constants) key += name + "=" + literal + ";";
  const int set = sky_sets.use(key);
  auto draw = [&](bool below, glm::vec2 clip) {
    Program* prog = programs.sky(*mat->shader, equirect, below, &constants, set);
    if (!prog) prog = programs.sky(*mat->shader, equirect, below);
    if (!prog) prog = programs.sky(*gradient_sky->shader, equirect, below);
    if (!prog) return false;
    glUseProgram(prog->id);
    if (prog->globals_frame != frame_number) {
      prog->globals_frame = frame_number;
      for (const auto& [name, value] : globals::all()) set_uniform(prog->location(name), value);
    }
    bind_material(*prog, *mat);
    glUniformMatrix3fv(prog->location("zerav_sky_basis"), 1, GL_FALSE, glm::value_ptr(basis));
    glUniform4f(prog->location("zerav_sky_frustum"), tangents.x, tangents.y,
                frame.camera.orthographic ? 1.0f : 0.0f, behind ? 1.0f : 0.0f);
    glUniform2f(prog->location("zerav_sky_clip"), clip.x, clip.y);
    glUniform4fv(prog->location("zerav_sky_fog"), 1, glm::value_ptr(fog));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
  };
  bool drawn = false;
  if (split) {
    // Clip distance in pixels above the horizon, shifted by the margins.
    drawn = draw(false, {1.0f / per_pixel, 3.0f});
    if (drawn) draw(true, {-1.0f / per_pixel, -2.0f});
    glDisable(GL_CLIP_DISTANCE0);
  } else {
    drawn = draw(false, {0.0f, 1.0f});
  }
  if (drawn) ++stats->draw_calls;
  glDepthMask(GL_TRUE);
  if (behind) {
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    state.reset();
  }
}

// Clears to the background colour; the sky comes after the opaque pass.
void Renderer::Impl::background_pass(const Frame& frame) {
  const Environment& env = frame.environment;
  glBindFramebuffer(GL_FRAMEBUFFER, t->scene_fbo);
  glViewport(0, 0, t->size.x, t->size.y);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  const glm::vec3 bg = to_linear(env.background_color) * env.background_energy;
  glClearColor(bg.r, bg.g, bg.b, keep_alpha ? frame.clear_alpha : 1.0f);
  glClearDepth(1.0);
  // The sky is drawn wherever no surface is, so every pixel is written: clearing the colour
  // would be one more full write of the (multisampled, half float) image.
  const bool sky_covers = sky_on && !keep_alpha;
  // Stencil is cleared with depth although nothing reads it: a depth-only clear of the combined
  // image would keep each texel's stencil byte, a read and a write instead of a plain fill.
  glStencilMask(0xFF);
  glClearStencil(0);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (sky_covers ? 0u : GL_COLOR_BUFFER_BIT));
}

// The sky where no opaque surface was drawn: the pixels the world covers are never shaded.
void Renderer::Impl::sky_pass(const Frame& frame) {
  if (!sky_on) return;
  const Environment& env = frame.environment;
  // Fog at the far plane, weighted by how much the sky takes it.
  const float far_fog =
      env.fog_enabled ? (1.0f - std::exp(-env.fog_density * frame.camera.far)) * env.fog_sky_affect
                      : 0.0f;
  draw_sky(frame, false, far_fog, true);
}

void Renderer::Impl::opaque_pass(const Frame& frame) {
  // A software rasterizer bins a whole pass before its threads start on it, and each piece
  // handed over costs a pass over every tile (and every sample) of the target, and a wait at its
  // end for the slowest tile. So the pass is handed over in pieces only when the rasterizer has
  // run out of work (the earlier frames, the passes being finished): it shades the first draws
  // while the rest are still being submitted instead of standing idle.
  draw_items(frame.opaque, true, t->samples <= 1 ? OPAQUE_PIECE : OPAQUE_PIECE_MS);
}

// What lies behind the transparent surfaces, for those that sample it.
void Renderer::Impl::screen_copy_pass(const Frame& frame) {
  if (!frame.needs_screen_texture) return;
  t->ensure_screen();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->scene_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->screen_fbo);
  glBlitFramebuffer(0, 0, t->size.x, t->size.y, 0, 0, t->size.x, t->size.y, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, t->scene_fbo);
  glActiveTexture(GL_TEXTURE0 + glsl::SCREEN_UNIT);
  glBindTexture(GL_TEXTURE_2D, t->screen_tex);
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::transparent_pass(const Frame& frame) {
  draw_items(frame.transparent, true);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  state.reset();
}

// The post passes read the colour's samples themselves; occlusion reads depth, resolved here
// (nearest sample).
void Renderer::Impl::resolve_pass() {
  if (t->samples <= 1 || !ao_on) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->scene_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->resolve_fbo);
  const glm::ivec2 sz = t->size;
  glBlitFramebuffer(0, 0, sz.x, sz.y, 0, 0, sz.x, sz.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void Renderer::Impl::ssao_pass(const Frame& frame) {
  if (ao_on) stats->draw_calls += post.ssao(post_inputs(frame));
}

void Renderer::Impl::glow_pass(const Frame& frame) {
  if (glow_on) stats->draw_calls += post.glow(post_inputs(frame));
}

void Renderer::Impl::tonemap_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  post.tonemap(post_inputs(frame), output_size, output_fbo);
}

void Renderer::Impl::fxaa_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  post.fxaa(post_inputs(frame), output_size, output_fbo);
}

void Renderer::Impl::upscale_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  post.upscale(post_inputs(frame), output_size, output_fbo);
}

PostInputs Renderer::Impl::post_inputs(const Frame& frame) const {
  return PostInputs{*t,
                    frame.environment,
                    frame.camera,
                    ao_on,
                    glow_on,
                    glow_levels,
                    settings.fxaa && !keep_alpha,
                    keep_alpha,
                    white_tex,
                    black_tex,
                    empty_vao,
                    upscaled(),
                    settings.sharpness};
}

}  // namespace zerav::render
