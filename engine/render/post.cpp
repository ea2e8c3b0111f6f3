#include "engine/render/post.hpp"

#include "engine/render/shader_source.hpp"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace zerav::render {

using gl::make_texture;

bool PostChain::create() {
  bool ok = true;
  auto pass = [&](gl::Program& p, const char* fs, const char* name) {
    p.id = gl::link_program(glsl::FULLSCREEN_VS, fs, name);
    p.failed = p.id == 0;
    ok = ok && !p.failed;
  };
  pass(tonemap_, glsl::TONEMAP_FS, "tonemap");
  pass(final_, glsl::FINAL_FS, "final");
  pass(prefilter_, glsl::GLOW_PREFILTER_FS, "glow_prefilter");
  pass(down_, glsl::GLOW_DOWN_FS, "glow_down");
  pass(up_, glsl::GLOW_UP_FS, "glow_up");
  pass(ssao_, glsl::SSAO_FS, "ssao");
  return ok;
}

void PostChain::release() {
  for (gl::Program* p : {&tonemap_, &final_, &prefilter_, &down_, &up_, &ssao_}) {
    glDeleteProgram(p->id);
    p->id = 0;
  }
  gl::delete_tex(grade_tex_);
}

void PostChain::fullscreen(gl::Program& p, GLuint empty_vao) {
  glUseProgram(p.id);
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

int PostChain::ssao(const PostInputs& in) {
  in.t.ensure_ao();
  const glm::ivec2 half = glm::max(in.t.size / 2, glm::ivec2(1));
  glBindFramebuffer(GL_FRAMEBUFFER, in.t.ao_fbo);
  glViewport(0, 0, half.x, half.y);
  glUseProgram(ssao_.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, in.t.depth_tex);
  glUniform1i(ssao_.location("depth"), 0);
  const glm::mat4& proj = in.camera.projection;
  const glm::mat4 inv = glm::inverse(proj);
  glUniformMatrix4fv(ssao_.location("projection"), 1, GL_FALSE, glm::value_ptr(proj));
  glUniformMatrix4fv(ssao_.location("inv_projection"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform2f(ssao_.location("texel"), 1.0f / static_cast<float>(in.t.size.x),
              1.0f / static_cast<float>(in.t.size.y));
  glUniform2f(ssao_.location("params"), std::max(in.env.ssao_radius, 0.05f),
              std::max(in.env.ssao_intensity, 0.0f));
  fullscreen(ssao_, in.empty_vao);
  return 1;
}

// Down the levels from a half-size image of what shines, then back up adding each level by
// its weight: the result at half size is every wanted level blurred and summed.
int PostChain::glow(const PostInputs& in) {
  const Environment& env = in.env;
  const size_t glow_levels = in.glow_levels;
  in.t.ensure_glow(glow_levels);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, in.t.glow[0].down_fbo);
  glViewport(0, 0, in.t.glow[0].size.x, in.t.glow[0].size.y);
  glUseProgram(prefilter_.id);
  glBindTexture(GL_TEXTURE_2D, in.t.resolve_tex);
  glUniform1i(prefilter_.location("image"), 0);
  glUniform2f(prefilter_.location("texel"), 1.0f / static_cast<float>(in.t.size.x),
              1.0f / static_cast<float>(in.t.size.y));
  glUniform3f(prefilter_.location("params"), std::max(env.glow_hdr_threshold, 0.0f),
              std::max(env.glow_hdr_luminance_cap, 1e-3f), std::max(env.glow_bloom, 0.0f));
  fullscreen(prefilter_, in.empty_vao);
  for (size_t i = 1; i < glow_levels; ++i) {
    const auto& from = in.t.glow[i - 1];
    const auto& to = in.t.glow[i];
    glBindFramebuffer(GL_FRAMEBUFFER, to.down_fbo);
    glViewport(0, 0, to.size.x, to.size.y);
    glUseProgram(down_.id);
    glBindTexture(GL_TEXTURE_2D, from.down_tex);
    glUniform1i(down_.location("image"), 0);
    glUniform2f(down_.location("texel"), 1.0f / static_cast<float>(from.size.x),
                1.0f / static_cast<float>(from.size.y));
    fullscreen(down_, in.empty_vao);
  }
  for (size_t k = glow_levels; k-- > 0;) {
    const auto& lvl = in.t.glow[k];
    glBindFramebuffer(GL_FRAMEBUFFER, lvl.up_fbo);
    glViewport(0, 0, lvl.size.x, lvl.size.y);
    glUseProgram(up_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, lvl.down_tex);
    glUniform1i(up_.location("level"), 0);
    const bool wider = k + 1 < glow_levels;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, wider ? in.t.glow[k + 1].up_tex : in.black_tex);
    glUniform1i(up_.location("wider"), 1);
    const glm::vec2 wt = wider ? 1.0f / glm::vec2(in.t.glow[k + 1].size) : glm::vec2(0.0f);
    glUniform2f(up_.location("wider_texel"), wt.x * 0.5f, wt.y * 0.5f);
    glUniform1f(up_.location("weight"), std::max(env.glow_levels[k], 0.0f));
    glUniform1i(up_.location("has_wider"), wider ? 1 : 0);
    fullscreen(up_, in.empty_vao);
    glActiveTexture(GL_TEXTURE0);
  }
  return static_cast<int>(glow_levels * 2);
}

void PostChain::update_grade(const Gradient& g) {
  auto same = [&] {
    if (g.stops.size() != grade_stops_.size()) return false;
    for (size_t i = 0; i < g.stops.size(); ++i) {
      if (g.stops[i].position != grade_stops_[i].position ||
          g.stops[i].color != grade_stops_[i].color) {
        return false;
      }
    }
    return true;
  };
  if (grade_tex_ && same()) return;
  grade_stops_ = g.stops;
  std::vector<uint8_t> px(256 * 4);
  for (int i = 0; i < 256; ++i) {
    const glm::vec3 c = glm::clamp(g.sample(static_cast<float>(i) / 255.0f), 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k)
      px[static_cast<size_t>(i * 4 + k)] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
    px[static_cast<size_t>(i * 4 + 3)] = 255;
  }
  if (!grade_tex_) make_texture(grade_tex_, {256, 1}, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
  glBindTexture(GL_TEXTURE_2D, grade_tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
}

// Into the LDR image for FXAA, else straight into the output (scaling up on the way: one
// full-screen pass less, which is most of a frame's fixed cost on software GL).
void PostChain::tonemap(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo) {
  const Environment& env = in.env;
  const bool fxaa = in.fxaa;
  const bool grade = !env.color_grade.empty();
  if (grade) update_grade(env.color_grade);
  if (fxaa) {
    glBindFramebuffer(GL_FRAMEBUFFER, in.t.ldr_fbo);
    glViewport(0, 0, in.t.size.x, in.t.size.y);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
    glViewport(0, 0, output_size.x, output_size.y);
  }
  glDisable(GL_BLEND);
  glUseProgram(tonemap_.id);
  const std::pair<GLuint, const char*> inputs[] = {
      {in.t.resolve_tex, "scene"},
      {in.glow ? in.t.glow[0].up_tex : in.black_tex, "glow"},
      {in.ao ? in.t.ao_tex : in.white_tex, "ao"},
      {grade ? grade_tex_ : in.white_tex, "grade"}};
  for (int i = 0; i < 4; ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, inputs[i].first);
    glUniform1i(tonemap_.location(inputs[i].second), i);
  }
  glActiveTexture(GL_TEXTURE0);
  glUniform1f(tonemap_.location("exposure"), env.exposure);
  glUniform1f(tonemap_.location("white"), env.white);
  glUniform1i(tonemap_.location("mode"), env.tonemap == Tonemap::ACES ? 1 : 0);
  glUniform4f(tonemap_.location("glow_params"), in.glow ? 1.0f : 0.0f, env.glow_intensity,
              env.glow_blend == GlowBlend::SCREEN ? 1.0f : 0.0f, 0.0f);
  glUniform1f(tonemap_.location("ao_on"), in.ao ? 1.0f : 0.0f);
  glUniform4f(tonemap_.location("adjust"), env.adjustments_enabled ? 1.0f : 0.0f, env.brightness,
              env.contrast, env.saturation);
  glUniform1f(tonemap_.location("grade_on"), grade ? 1.0f : 0.0f);
  glUniform1i(tonemap_.location("keep_alpha"), in.keep_alpha ? 1 : 0);
  // Images read as textures start at their top row: a view's output is drawn upside down.
  glUniform1f(tonemap_.location("zerav_flip"), in.keep_alpha ? 1.0f : 0.0f);
  fullscreen(tonemap_, in.empty_vao);
}

// FXAA and scaling to the output.
void PostChain::fxaa(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo) {
  if (!in.fxaa) return;
  glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
  glViewport(0, 0, output_size.x, output_size.y);
  glUseProgram(final_.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, in.t.ldr_tex);
  glUniform1i(final_.location("image"), 0);
  glUniform2f(final_.location("texel"), 1.0f / static_cast<float>(in.t.size.x),
              1.0f / static_cast<float>(in.t.size.y));
  glUniform1i(final_.location("fxaa"), 1);
  glUniform1f(final_.location("zerav_flip"), 0.0f);
  fullscreen(final_, in.empty_vao);
}

}  // namespace zerav::render
