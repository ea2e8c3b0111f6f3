/*
 * Turns the rendered scene into the final picture through a chain of full-screen passes. ssao()
 * and glow() prepare textures that tonemap() combines with the scene. tonemap() writes straight to
 * the output, or into an intermediate image when FXAA or upscaling follows; fxaa() and upscale()
 * then carry that image on, in this order. Programs live in the chain: fixed ones are linked in
 * create(), variants on first request and kept by key. Each pass sets its own framebuffer,
 * viewport and textures, and everything here needs a current GL context.
 */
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
  // A failed link is recorded and the loop goes on, so one create() tries every program and
  // returns false if one of them failed.
  auto pass = [&](gl::Program& p, const std::string& fs, const char* name) {
    p.id = gl::link_program(glsl::FULLSCREEN_VS, fs, name);
    p.failed = p.id == 0;
    ok = ok && !p.failed;
  };
  pass(final_, glsl::FINAL_FS, "final");
  pass(down_, glsl::GLOW_DOWN_FS, "glow_down");
  // Bit 1 of the index stands for a level with a weight of its own, bit 0 for a wider level to
  // add. glow() builds its index the same way, so the two must change together.
  for (size_t i = 0; i < up_.size(); ++i)
    pass(up_[i], glsl::glow_up_source(i & 2, i & 1), "glow_up");
  pass(ssao_, glsl::SSAO_FS, "ssao");
  pass(final_luma_, glsl::final_source(true), "final_luma");
  pass(upscale_, glsl::UPSCALE_FS, "upscale");
  pass(sharpen_, glsl::SHARPEN_FS, "sharpen");
  // The variants are compiled as frames ask for them; these check the sources.
  ok = tonemap_program(glsl::TONEMAP_ACES | glsl::TONEMAP_GLOW) != nullptr && ok;
  // The call stands before `&& ok` so that it runs even after an earlier failure. The other way
  // round, short-circuiting would skip the check.
  ok = prefilter_program(true, 0) != nullptr && ok;
  return ok;
}

gl::Program* PostChain::prefilter_program(bool coarser, int samples) {
  const auto n = static_cast<uint32_t>(std::max(samples, 0));
  // The key packs both choices: 4 samples with coarser set give 4 * 2 + 1 = 9. A negative sample
  // count is treated as 0.
  auto [it, fresh] = prefilter_.try_emplace((n << 1) | (coarser ? 1u : 0u));
  gl::Program& p = it->second;
  if (fresh) {
    p.id = gl::link_program(glsl::FULLSCREEN_VS, glsl::glow_prefilter_source(coarser, n),
                            "glow_prefilter");
    // The failure stays in the map, so a variant that does not link is tried once and not again on
    // each frame.
    p.failed = p.id == 0;
  }
  return p.failed ? nullptr : &p;
}

gl::Program* PostChain::baked_program(uint32_t features, const glsl::TonemapValues& values) {
  const std::string constants = glsl::tonemap_constants(features, values);
  // Null here is no error for the caller: tonemap() then falls back to the program that reads the
  // same values from uniforms. That holds for missing constants, a refused set and a failed link
  // alike.
  if (constants.empty()) return nullptr;
  const int set = baked_sets_.use(std::to_string(features) + "\n" + constants);
  if (set < 0) return nullptr;
  auto [it, fresh] = baked_.try_emplace({features, set});
  gl::Program& p = it->second;
  if (fresh) {
    p.id =
        gl::link_program(glsl::FULLSCREEN_VS, glsl::tonemap_source(features, constants), "tonemap");
    p.failed = p.id == 0;
  }
  return p.failed ? nullptr : &p;
}

gl::Program* PostChain::tonemap_program(uint32_t features) {
  // The feature bits are the whole key, so whatever changes the source must be among them. Values
  // such as exposure stay out and are set as uniforms at each draw.
  auto [it, fresh] = tonemap_.try_emplace(features);
  gl::Program& p = it->second;
  if (fresh) {
    p.id = gl::link_program(glsl::FULLSCREEN_VS, glsl::tonemap_source(features), "tonemap");
    p.failed = p.id == 0;
  }
  return p.failed ? nullptr : &p;
}

void PostChain::release() {
  // Entries that failed to link have the id 0, which glDeleteProgram ignores. Clearing the map
  // makes the next request link afresh, while the fixed programs below come back only through
  // create().
  for (auto& [key, p] : tonemap_) glDeleteProgram(p.id);
  tonemap_.clear();
  for (auto& [key, p] : baked_) glDeleteProgram(p.id);
  baked_.clear();
  for (auto& [key, p] : prefilter_) glDeleteProgram(p.id);
  prefilter_.clear();
  for (gl::Program& p : up_) {
    glDeleteProgram(p.id);
    p = gl::Program{};
  }
  for (gl::Program* p : {&final_, &down_, &ssao_, &final_luma_, &upscale_, &sharpen_}) {
    glDeleteProgram(p->id);
    p->id = 0;
  }
  gl::delete_tex(grade_tex_);
  aa_image_.release();
  upscaled_.release();
}

void PostChain::Image::ensure(glm::ivec2 s) {
  // Same size and a live framebuffer mean nothing to do, so this can be called every frame.
  if (s == size && fbo) return;
  release();
  size = s;
  make_texture(tex, s, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
  fbo = gl::color_fbo(tex);
  // Leaves the default framebuffer bound, so callers must bind their target after ensure() and not
  // before.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostChain::Image::release() {
  gl::delete_fbo(fbo);
  gl::delete_tex(tex);
  // The size goes back to zero with the image, so it never describes a texture that is gone.
  size = glm::ivec2(0);
}

// The scene on unit 0: its multisample image when it has samples, else the plain one.
void PostChain::bind_scene(const gl::Targets& t) {
  // A texture unit holds one binding per target, so binding one kind leaves the other in place
  // unless it is cleared. Unit 0 is left active.
  glActiveTexture(GL_TEXTURE0);
  if (t.samples > 1) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, t.scene_color_ms);
  } else {
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glBindTexture(GL_TEXTURE_2D, t.resolve_tex);
  }
}

void PostChain::fullscreen(gl::Program& p, GLuint empty_vao) {
  // Callers have already made the program current, because glUniform calls act on the current
  // program. The framebuffer, viewport and textures must be set by now too.
  glUseProgram(p.id);
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

int PostChain::ssao(const PostInputs& in) {
  in.t.ensure_ao();
  // Occlusion is drawn at half the scene's size, rounded down, and at least one pixel each way: a
  // scene one pixel wide would otherwise halve to 0.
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
  // The texel is that of the full-size depth texture being read, not of the half-size target.
  glUniform2f(ssao_.location("texel"), 1.0f / static_cast<float>(in.t.size.x),
              1.0f / static_cast<float>(in.t.size.y));
  glUniform2f(ssao_.location("params"), std::max(in.env.ssao_radius, 0.05f),
              std::max(in.env.ssao_intensity, 0.0f));
  fullscreen(ssao_, in.empty_vao);
  // The number of draws made, as in glow().
  return 1;
}

namespace {

// The glow's first level drawn: the one before the first that adds to the sum (levels of weight
// 0 under it would only carry the wider ones back up to a finer size).
size_t first_glow_level(const Environment& env, size_t levels) {
  // With weights 0, 0, 0, 1 the search stops at level 3 and the result is 2. A weight on level 0
  // or 1 gives 0. Weights that are not above zero, negative ones included, count as absent. If
  // none counts, the search ends at the last level.
  size_t first = 0;
  while (first + 1 < levels && !(env.glow_levels[first] > 0.0f)) ++first;
  return first > 0 ? first - 1 : 0;
}

}  // namespace

// Down the levels from an image of what shines, then back up adding each level by its weight:
// the result at the first level's size is every wanted level blurred and summed.
int PostChain::glow(const PostInputs& in) {
  const Environment& env = in.env;
  const size_t glow_levels = in.glow_levels;
  in.t.ensure_glow(glow_levels);
  // tonemap() works out the same level again to find the result, so both must pass the same
  // environment and level count. The count must be at least 1, since the widest level is taken as
  // count - 1.
  const size_t start = first_glow_level(env, glow_levels);
  gl::Program* filter = prefilter_program(start > 0, in.t.samples);
  // Without the first image there is nothing to blur, so no pass is drawn and the count is 0.
  if (!filter) return 0;
  gl::Program& prefilter = *filter;
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, in.t.glow[start].down_fbo);
  glViewport(0, 0, in.t.glow[start].size.x, in.t.glow[start].size.y);
  glUseProgram(prefilter.id);
  bind_scene(in.t);
  glUniform1i(prefilter.location("scene"), 0);
  // Taps a quarter of the level's pixel from its centre: each covers its quarter of the pixel.
  const glm::vec2 spread =
      glm::vec2(in.t.size) / glm::vec2(in.t.glow[start].size) * 0.5f / glm::vec2(in.t.size);
  glUniform2f(prefilter.location("texel"), spread.x, spread.y);
  glUniform3f(prefilter.location("params"), std::max(env.glow_hdr_threshold, 0.0f),
              std::max(env.glow_hdr_luminance_cap, 1e-3f), std::max(env.glow_bloom, 0.0f));
  fullscreen(prefilter, in.empty_vao);
  int calls = 1;
  // Each level reads the one just written, so the order must run from fine to wide. The texel size
  // is the source's, as that is the image being sampled.
  for (size_t i = start + 1; i < glow_levels; ++i) {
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
    ++calls;
  }
  // The widest level has nothing wider to add: its sum is itself times its weight, which the
  // next finer level reads straight from the way down (one pass less).
  const size_t widest = glow_levels - 1;
  // False when the first level drawn is also the widest. It must then go through the up pass
  // itself, because the result is read from its up texture.
  const bool widest_direct = widest > start;
  // The test comes before the decrement, so k starts one below the initial value and ends at
  // start. With 5 levels and start 1 it runs 3, 2, 1: three passes up after the prefilter and
  // three down, 7 draws in all.
  for (size_t k = widest_direct ? widest : widest + 1; k-- > start;) {
    const auto& lvl = in.t.glow[k];
    const float weight = std::max(env.glow_levels[k], 0.0f);
    const bool wider = k + 1 < glow_levels;
    const bool wider_direct = wider && k + 1 == widest;
    gl::Program& up = up_[(weight > 0.0f ? 2u : 0u) + (wider ? 1u : 0u)];
    glBindFramebuffer(GL_FRAMEBUFFER, lvl.up_fbo);
    glViewport(0, 0, lvl.size.x, lvl.size.y);
    glUseProgram(up.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, lvl.down_tex);
    glUniform1i(up.location("level"), 0);
    glActiveTexture(GL_TEXTURE1);
    // The widest level gets no up pass when it is read directly, so its up texture holds nothing
    // from this frame and the down texture is taken instead.
    const GLuint wider_tex = !wider         ? in.black_tex
                             : wider_direct ? in.t.glow[k + 1].down_tex
                                            : in.t.glow[k + 1].up_tex;
    glBindTexture(GL_TEXTURE_2D, wider_tex);
    glUniform1i(up.location("wider"), 1);
    const glm::vec2 wt = wider ? 1.0f / glm::vec2(in.t.glow[k + 1].size) : glm::vec2(0.0f);
    glUniform2f(up.location("wider_texel"), wt.x * 0.5f, wt.y * 0.5f);
    // A directly read level has not been weighted yet, so its weight is applied here. Other wider
    // sums already contain their weights and pass at 1.
    glUniform1f(up.location("wider_weight"),
                wider_direct ? std::max(env.glow_levels[k + 1], 0.0f) : 1.0f);
    glUniform1f(up.location("weight"), weight);
    fullscreen(up, in.empty_vao);
    // Unit 1 was active for the wider level. The caller gets unit 0 back.
    glActiveTexture(GL_TEXTURE0);
    ++calls;
  }
  return calls;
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
  // Both conditions matter: after release() the stops may still match while the texture has to be
  // built again.
  if (grade_tex_ && same()) return;
  grade_stops_ = g.stops;
  std::vector<uint8_t> px(256 * 4);
  for (int i = 0; i < 256; ++i) {
    // Dividing by 255 puts the first texel at position 0 and the last at 1, so both ends of the
    // gradient are reached.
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

namespace {

// Per step: the change of colour and where it starts, and how fast (a step of no width jumps
// at once).
glsl::GradeSteps grade_steps(const Gradient& grade) {
  glsl::GradeSteps g;
  if (grade.stops.empty()) return g;
  // Clamped as in update_grade(), so the steps and the texture start from the same range of
  // colours.
  auto colour = [&](size_t i) { return glm::clamp(grade.stops[i].color, 0.0f, 1.0f); };
  for (size_t i = 0; i + 1 < grade.stops.size(); ++i) {
    const float span = grade.stops[i + 1].position - grade.stops[i].position;
    g.delta.push_back(colour(i + 1) - colour(i));
    // Position * inv + offset runs from 0 to 1 across the step. For stops at 0.2 and 0.6, inv is
    // 2.5 and the offset -0.5, which gives 0 at 0.2 and 1 at 0.6. N stops make N - 1 steps, so a
    // single stop leaves just the base colour.
    const float inv = span > 1e-6f ? 1.0f / span : 1e6f;
    g.range.push_back({inv, -grade.stops[i].position * inv});
  }
  g.base = colour(0);
  return g;
}

glm::vec3 aces(glm::vec3 x) {
  constexpr float a = 2.51f, b = 0.03f, c = 2.43f, d = 0.59f, e = 0.14f;
  // Black stays 0 and an input of 1 gives about 0.804. For large inputs the ratio tends to 2.51 /
  // 2.43, a little over 1, which the clamp cuts off.
  return glm::clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0f, 1.0f);
}

}  // namespace

// Into the LDR image for FXAA, else straight into the output (scaling up on the way: one
// full-screen pass less, which is most of a frame's fixed cost on software GL).
void PostChain::tonemap(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo) {
  const Environment& env = in.env;
  const Gradient& grade = env.color_grade;
  // Gradients with few stops are worked out as steps in the shader and their count goes into the
  // feature bits. Longer ones are read from the 256-texel texture.
  const bool grade_lut = grade.stops.size() > glsl::TONEMAP_GRADE_STOPS_MAX;
  uint32_t features =
      (in.ao ? glsl::TONEMAP_AO : 0u) | (env.tonemap == Tonemap::ACES ? glsl::TONEMAP_ACES : 0u) |
      (env.adjustments_enabled ? glsl::TONEMAP_ADJUST : 0u) |
      (grade_lut ? glsl::TONEMAP_GRADE_LUT : 0u) | (in.keep_alpha ? glsl::TONEMAP_KEEP_ALPHA : 0u) |
      (in.fxaa || in.upscale || output_size == in.t.size ? glsl::TONEMAP_ONE_TO_ONE : 0u);
  if (in.glow) {
    features |=
        glsl::TONEMAP_GLOW | (env.glow_blend == GlowBlend::SCREEN ? glsl::TONEMAP_GLOW_SCREEN : 0u);
  }
  if (!grade_lut)
    features |= static_cast<uint32_t>(grade.stops.size()) << glsl::TONEMAP_GRADE_SHIFT;
  if (in.t.samples > 1)
    features |= static_cast<uint32_t>(in.t.samples) << glsl::TONEMAP_SAMPLES_SHIFT;
  // Asked for two and given four (llvmpipe): two well-placed samples give the edges asked for,
  // at two fetches a pixel less.
  if (in.t.samples == 4 && in.t.asked_samples == 2) features |= glsl::TONEMAP_SAMPLE_PAIR;
  // The values are compiled into the program as constants once they have stayed the same for
  // a while; else read from uniforms.
  glsl::TonemapValues values;
  values.exposure = env.exposure;
  // Scales the curve so that the white value itself comes out as 1: for white = 1 the factor is 1
  // / 0.804, about 1.244. The lower bound of 1 keeps the divisor well away from zero.
  values.white_scale = 1.0f / aces(glm::vec3(std::max(env.white, 1.0f))).x;
  values.glow_intensity = env.glow_intensity;
  values.adjust = {env.brightness, env.contrast, env.saturation};
  if (!grade_lut) values.grade = grade_steps(grade);
  const glsl::GradeSteps& steps = values.grade;
  gl::Program* prog = baked_program(features, values);
  const bool baked = prog != nullptr;
  // The uniform version steps in whenever no baked program is ready. If that fails as well,
  // nothing is drawn and the target keeps what it held.
  if (!prog) prog = tonemap_program(features);
  if (!prog) return;
  // Done before the inputs are bound, because it binds its own texture on whichever unit is
  // active.
  if (grade_lut) update_grade(grade);
  // A later pass does the scaling in this case, so the image is drawn at the scene's size.
  if (in.fxaa || in.upscale) {
    glBindFramebuffer(GL_FRAMEBUFFER, in.t.ldr_fbo);
    glViewport(0, 0, in.t.size.x, in.t.size.y);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
    glViewport(0, 0, output_size.x, output_size.y);
  }
  glDisable(GL_BLEND);
  glUseProgram(prog->id);
  const std::pair<GLuint, const char*> inputs[] = {
      {0, "scene"},
      {in.glow ? in.t.glow[first_glow_level(env, in.glow_levels)].up_tex : in.black_tex, "glow"},
      {in.ao ? in.t.ao_tex : in.white_tex, "ao"},
      {grade_lut ? grade_tex_ : in.white_tex, "grade"}};
  // Starts at 1: the first entry only holds the place of unit 0, which bind_scene() fills because
  // the scene may be a multisample texture. Inputs that are off get a stand-by texture, so units 1
  // to 3 do not keep one from an earlier pass.
  for (int i = 1; i < 4; ++i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, inputs[i].first);
    glUniform1i(prog->location(inputs[i].second), i);
  }
  glActiveTexture(GL_TEXTURE0);
  bind_scene(in.t);
  glUniform1i(prog->location("scene"), 0);
  // A baked program has these values compiled in. They are part of its key, so a change selects
  // another program.
  if (!baked) {
    glUniform1f(prog->location("exposure"), values.exposure);
    glUniform1f(prog->location("white_scale"), values.white_scale);
    glUniform1f(prog->location("glow_intensity"), values.glow_intensity);
    glUniform3fv(prog->location("adjust"), 1, glm::value_ptr(values.adjust));
  }
  if (!baked && !grade_lut && !grade.stops.empty()) {
    glUniform3f(prog->location("grade_base"), steps.base.r, steps.base.g, steps.base.b);
    // A single stop has a base colour but no steps, and delta[0] would then read past an empty
    // vector.
    if (!steps.delta.empty()) {
      glUniform3fv(prog->location("grade_delta"), static_cast<GLsizei>(steps.delta.size()),
                   glm::value_ptr(steps.delta[0]));
      glUniform2fv(prog->location("grade_range"), static_cast<GLsizei>(steps.range.size()),
                   glm::value_ptr(steps.range[0]));
    }
  }
  // Images read as textures start at their top row: a view's output is drawn upside down.
  glUniform1f(prog->location("zerav_flip"), in.keep_alpha ? 1.0f : 0.0f);
  fullscreen(*prog, in.empty_vao);
}

// FXAA and scaling to the output.
void PostChain::fxaa(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo) {
  if (!in.fxaa) return;
  // The upscaler wants its input anti-aliased: FXAA at the scene's size first.
  gl::Program& p = in.upscale ? final_luma_ : final_;
  if (in.upscale) {
    // upscale() reads this image next, so fxaa() must run before it in the same frame.
    aa_image_.ensure(in.t.size);
    glBindFramebuffer(GL_FRAMEBUFFER, aa_image_.fbo);
    glViewport(0, 0, in.t.size.x, in.t.size.y);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
    glViewport(0, 0, output_size.x, output_size.y);
  }
  glUseProgram(p.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, in.t.ldr_tex);
  glUniform1i(p.location("image"), 0);
  // tonemap() has already flipped the picture where that was wanted. A second flip would undo it.
  glUniform1f(p.location("zerav_flip"), 0.0f);
  fullscreen(p, in.empty_vao);
}

// Edge-adaptive upscaling into an image of the output's size, then sharpening into the output.
void PostChain::upscale(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo) {
  if (!in.upscale) return;
  glDisable(GL_BLEND);
  // Comes before the framebuffer is bound, since ensure() may leave the default one bound.
  upscaled_.ensure(output_size);
  glBindFramebuffer(GL_FRAMEBUFFER, upscaled_.fbo);
  glViewport(0, 0, output_size.x, output_size.y);
  glUseProgram(upscale_.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, in.fxaa ? aa_image_.tex : in.t.ldr_tex);
  glUniform1i(upscale_.location("image"), 0);
  glUniform2f(upscale_.location("input_size"), static_cast<float>(in.t.size.x),
              static_cast<float>(in.t.size.y));
  glUniform1f(upscale_.location("zerav_flip"), 0.0f);
  fullscreen(upscale_, in.empty_vao);
  // Changing the target first means the upscaled image is no longer being drawn to when it is
  // read. The viewport stays, as both passes cover the output's size.
  glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
  glUseProgram(sharpen_.id);
  glBindTexture(GL_TEXTURE_2D, upscaled_.tex);
  glUniform1i(sharpen_.location("image"), 0);
  // The setting counts in halvings: 0 gives 1, 1 gives 0.5 and 2 gives 0.25. Negative settings are
  // treated as 0.
  glUniform1f(sharpen_.location("sharpness"), std::exp2(-std::max(in.sharpness, 0.0f)));
  glUniform1f(sharpen_.location("zerav_flip"), 0.0f);
  fullscreen(sharpen_, in.empty_vao);
}

}  // namespace zerav::render
