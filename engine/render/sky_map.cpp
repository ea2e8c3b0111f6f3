/*
 * Draws the sky into one of two small panoramas, builds its mip levels and reduces one level to
 * twelve colours on the CPU. In a frame, update decides whether a map is due: changed settings
 * redraw the front map and read its colours at once, while the periodic redraw goes to the back
 * map, swaps the two and leaves the reading to a fence. That fence is made by end_frame and asked
 * by poll in later frames, so until then cubes still gives the colours of the earlier map.
 */
#include "engine/render/sky_map.hpp"

#include "engine/render/shader_source.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace zerav::render {

std::array<glm::vec4, 12> sky_cubes(const std::vector<float>& rgba, int w, int h) {
  std::array<glm::vec4, 12> out{};
  // An empty or short image gives twelve black colours.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w * h * 4)) return out;
  auto texel = [&](int x, int y) {
    // Columns wrap, since the panorama closes on itself, and the double modulo also brings
    // negative ones back: with w = 16, x = -1 gives 15. Rows stop at the poles.
    x = ((x % w) + w) % w;
    y = std::clamp(y, 0, h - 1);
    const float* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
    return glm::vec3(p[0], p[1], p[2]);
  };
  const std::array<glm::vec3, 6> axes = {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                         glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                                         glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)};
  // Around a normal: the sky over its hemisphere, weighted by the cosine and the solid angle.
  std::array<glm::vec3, 6> sum{};
  std::array<float, 6> weight{};
  constexpr float PI = std::numbers::pi_v<float>;
  for (int y = 0; y < h; ++y) {
    const float theta = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * PI;
    const float st = std::sin(theta);
    for (int x = 0; x < w; ++x) {
      // The middle column looks along -z (phi = 0), three quarters across is +x, one quarter is
      // -x, and the left and right edges meet at +z. The fixed samples further down depend on this
      // layout.
      const float phi = ((static_cast<float>(x) + 0.5f) / static_cast<float>(w) - 0.5f) * 2.0f * PI;
      const glm::vec3 d(std::sin(phi) * st, std::cos(theta), -std::cos(phi) * st);
      const glm::vec3 c = texel(x, y);
      for (size_t a = 0; a < 6; ++a) {
        // The factor st makes up for rows near the poles covering less of the sphere. Dividing by
        // the summed weights afterwards means that a sky of one colour gives back that colour.
        const float k = std::max(glm::dot(d, axes[a]), 0.0f) * st;
        sum[a] += c * k;
        weight[a] += k;
      }
    }
  }
  for (size_t a = 0; a < 6; ++a) {
    out[a] = glm::vec4(weight[a] > 0.0f ? sum[a] / weight[a] : glm::vec3(0.0f), 0.0f);
  }
  // Behind a point: the map itself along each axis (bilinear; the poles are whole rows).
  auto sample = [&](float u, float v) {
    // Texel centres lie at half steps, so u = 0 with w = 16 gives fx = -0.5: an even mix of
    // columns -1 and 0, where -1 wraps to 15.
    const float fx = u * static_cast<float>(w) - 0.5f, fy = v * static_cast<float>(h) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    return glm::mix(glm::mix(texel(x0, y0), texel(x0 + 1, y0), tx),
                    glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), tx), ty);
  };
  auto row = [&](int y) {
    glm::vec3 c(0.0f);
    for (int x = 0; x < w; ++x) c += texel(x, y);
    return c / static_cast<float>(w);
  };
  // Same axis order as the first six: +x, -x, +y, -y, +z, -z.
  out[6] = glm::vec4(sample(0.75f, 0.5f), 0.0f);
  out[7] = glm::vec4(sample(0.25f, 0.5f), 0.0f);
  out[8] = glm::vec4(row(0), 0.0f);
  out[9] = glm::vec4(row(h - 1), 0.0f);
  out[10] = glm::vec4(sample(0.0f, 0.5f), 0.0f);
  out[11] = glm::vec4(sample(0.5f, 0.5f), 0.0f);
  return out;
}

SkyKey sky_key(const Environment& env) {
  SkyKey k;
  // With a shader material only its address and parameters count. The colours, energy and curve
  // keep their defaults, so changing them then does not force a redraw.
  if (env.sky_material && env.sky_material->shader) {
    k.material = env.sky_material.get();
    k.params = env.sky_material->parameters();
  } else {
    k.colors = {env.sky_top_color, env.sky_horizon_color, env.ground_horizon_color,
                env.ground_bottom_color};
    k.energy = env.background_energy;
    k.curve = env.sky_curve;
  }
  return k;
}

void SkyMap::make() {
  constexpr int H = WIDTH / 2;
  for (size_t i = 0; i < 2; ++i) {
    gl::make_texture(tex_[i], {WIDTH, H}, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    // Gives the texture storage for all its levels, which levels later attaches one by one as
    // render targets.
    glGenerateMipmap(GL_TEXTURE_2D);
    fbo_[i] = gl::color_fbo(tex_[i]);
  }
  gl::make_texture(scratch_tex_, {WIDTH, H}, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
  scratch_fbo_ = gl::color_fbo(scratch_tex_);
  halve_.id = gl::link_program(glsl::FULLSCREEN_VS, glsl::HALVE_FS, "halve");
  halve_.failed = halve_.id == 0;
}

void SkyMap::release() {
  if (fence_) glDeleteSync(fence_);
  fence_ = nullptr;
  fence_pending_ = fence_wanted_ = false;
  for (size_t i = 0; i < 2; ++i) {
    gl::delete_fbo(fbo_[i]);
    gl::delete_tex(tex_[i]);
    // The level framebuffers are attached to the texture just deleted, so they must go with it;
    // levels makes them again on demand.
    for (GLuint& f : level_fbo_[i]) gl::delete_fbo(f);
    level_fbo_[i].clear();
  }
  gl::delete_fbo(scratch_fbo_);
  gl::delete_tex(scratch_tex_);
  if (halve_.id) glDeleteProgram(halve_.id);
  halve_ = gl::Program{};
  // Makes the next update draw a whole map, whatever the settings.
  ready_ = false;
}

// The whole back map every BANDS frames, the whole front map when the sky's settings changed.
// (A software rasterizer pays a pass's fixed cost for the smallest band: the map drawn whole
// once costs about what one band did.)
bool SkyMap::update(const Environment& env, GLuint empty_vao,
                    const std::function<void()>& draw_sky) {
  if (!fbo_[0]) make();
  SkyKey key = sky_key(env);
  const bool whole = !ready_ || !(key == drawn_);
  if (whole) {
    band_ = 0;
  } else {
    // After a whole draw the counter goes from 1 to 7 without drawing, and the eighth frame wraps
    // it to 0 and draws the back map.
    band_ = (band_ + 1) % BANDS;
    if (band_ != 0) return false;
  }
  const int target = whole ? front_ : 1 - front_;
  const auto at = static_cast<size_t>(target);
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  // Takes any map off the sky's unit before drawing: a texture must not be sampled while it is the
  // render target.
  glBindTexture(GL_TEXTURE_2D, black_);
  // Without the halving program the sky goes straight into the map and the GL makes the mipmaps;
  // with it, levels fills the map from the scratch image, level 0 included.
  glBindFramebuffer(GL_FRAMEBUFFER, halve_.failed ? fbo_[at] : scratch_fbo_);
  glViewport(0, 0, WIDTH, WIDTH / 2);
  draw_sky();
  if (halve_.failed) {
    glBindTexture(GL_TEXTURE_2D, tex_[at]);
    glGenerateMipmap(GL_TEXTURE_2D);
  } else {
    levels(at, empty_vao);
  }
  front_ = target;
  drawn_ = std::move(key);
  ready_ = true;
  if (whole) {
    // Read at once: this frame's ambient light and fog need it.
    read_cubes();
    return true;
  }
  // Only asks for a fence: reading now would make the CPU wait for the draw just issued.
  fence_wanted_ = true;
  return false;
}

void SkyMap::levels(size_t map, GLuint empty_vao) {
  const GLuint tex = tex_[map];
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  glBindTexture(GL_TEXTURE_2D, scratch_tex_);
  glUseProgram(halve_.id);
  glUniform1i(halve_.location("image"), glsl::SKY_UNIT);
  const GLint span_at = halve_.location("span");
  glBindVertexArray(empty_vao);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  auto& fbos = level_fbo_[map];
  const glm::ivec2 full(WIDTH, WIDTH / 2);
  glm::ivec2 size = full;
  // Runs over 128x64, 64x32 and so on to 2x1 and 1x1, eight levels in all. The height reaches 1
  // first and is held there until the width does too.
  for (GLint level = 0;; ++level) {
    if (fbos.size() <= static_cast<size_t>(level)) fbos.push_back(gl::color_fbo(tex, level));
    glBindFramebuffer(GL_FRAMEBUFFER, fbos[static_cast<size_t>(level)]);
    glViewport(0, 0, size.x, size.y);
    // Half the number of scratch texels that one texel of this level covers on each axis: 1x1 at
    // level 1, 32x32 at level 6 (2x1) and 64x32 at the last.
    const glm::ivec2 span = level == 0 ? glm::ivec2(0) : full / size / 2;
    glUniform2i(span_at, span.x, span.y);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (size == glm::ivec2(1)) break;
    size = glm::max(size / 2, glm::ivec2(1));
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

void SkyMap::poll() {
  // A zero timeout only asks for the fence's state. The sync object is kept after the reading,
  // until end_frame replaces it or release deletes it.
  if (fence_pending_ && glClientWaitSync(fence_, 0, 0) != GL_TIMEOUT_EXPIRED) {
    // The map turned front a few frames ago and the GPU is done with it: no wait.
    fence_pending_ = false;
    read_cubes();
  }
}

void SkyMap::end_frame() {
  if (!fence_wanted_) return;
  fence_wanted_ = false;
  if (fence_) glDeleteSync(fence_);
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  fence_pending_ = true;
}

void SkyMap::read_cubes() {
  // Level 3 of a 128x64 map is 16x8 texels, so 512 floats are read. The call returns only when the
  // GPU has finished the map, which is why poll asks the fence first.
  constexpr int W = WIDTH >> CUBE_LEVEL, H = (WIDTH / 2) >> CUBE_LEVEL;
  readback_.resize(static_cast<size_t>(W * H * 4));
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  glBindTexture(GL_TEXTURE_2D, front());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, CUBE_LEVEL, GL_RGBA, GL_FLOAT, readback_.data());
  glBindTexture(GL_TEXTURE_2D, black_);
  glActiveTexture(GL_TEXTURE0);
  // Row 0 of the texture is the panorama's top (direction +y), as sky_cubes takes it.
  cube_ = sky_cubes(readback_, W, H);
}

}  // namespace zerav::render
