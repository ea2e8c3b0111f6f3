/*
 * Renders views and shader rects into textures held in their Texture's GPU slot, and copies pixels
 * back to CPU images. draw_targets finds the nodes that want a render and sends them to
 * draw_to_texture or draw_shader_rect, which both take their framebuffer from view_target.
 * read_texture later reads that same slot. All of it works through the renderer's one shared Impl,
 * so the order in which settings, targets and stats are swapped around a draw matters. read_frame
 * reads the main output instead and, while the pipeline runs, has to synchronise with it first.
 */
#include "engine/render/renderer_impl.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"

#include <glm/common.hpp>

#include <cstring>
#include <vector>

// Sub-views and rect targets drawn into textures of their own, and reading frames back.

namespace zerav::render {

using gl::color_fbo;
using gl::g_generation;
using gl::GpuViewTarget;
using gl::make_texture;
using gl::set_uniform;
using gl::slot_of;

namespace {

// The texture a view or rect target ends in, made or resized on use.
GpuViewTarget& view_target(const Texture& tex, glm::ivec2 size) {
  auto* slot = slot_of<GpuViewTarget>(tex);
  if (!slot) {
    tex.gpu = std::make_unique<GpuViewTarget>();
    slot = static_cast<GpuViewTarget*>(tex.gpu.get());
  }
  // The framebuffer refers to the texture, so a size change replaces both together. An unchanged
  // size keeps them, and with them the last picture.
  if (slot->size != size || !slot->fbo) {
    if (slot->tex) glDeleteTextures(1, &slot->tex);
    if (slot->fbo) glDeleteFramebuffers(1, &slot->fbo);
    slot->tex = slot->fbo = 0;
    slot->size = size;
    make_texture(slot->tex, size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    slot->fbo = color_fbo(slot->tex);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  return *slot;
}

}  // namespace

void Renderer::draw_to_texture(const Frame& frame, const Texture& target, int msaa) {
  Impl& im = *impl_;
  // A frame of 0x240 is drawn at 1x240, so the texture always has storage to attach.
  const glm::ivec2 size = glm::max(frame.size, glm::ivec2(1));
  GpuViewTarget& vt = view_target(target, size);
  const FrameStats before = stats_;
  FrameStats view_stats;
  im.settings = settings_;
  im.settings.msaa = msaa;
  im.settings.fxaa = false;
  im.stats = &view_stats;
  im.keep_alpha = true;
  im.t = &vt.targets;
  im.draw_frame(frame, size, size, vt.fbo);
  im.t = &im.pipeline.own();
  // Stats return to their value before the view, then gain just its draw calls and triangles; its
  // other counters are left out of the main frame's.
  stats_ = before;
  stats_.draw_calls += view_stats.draw_calls;
  stats_.triangles += view_stats.triangles;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw_shader_rect(const ShaderMaterial& material, const Texture& target,
                                glm::ivec2 size) {
  Impl& im = *impl_;
  size = glm::max(size, glm::ivec2(1));
  // The target is made before the shader check, so a material without a shader still leaves a
  // texture of the right size.
  GpuViewTarget& vt = view_target(target, size);
  if (!material.shader) return;
  gl::Program* prog = im.programs.rect(*material.shader);
  glBindFramebuffer(GL_FRAMEBUFFER, vt.fbo);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Without a program the target stays as cleared above, fully transparent.
  if (prog) {
    ++im.frame_number;
    glUseProgram(prog->id);
    im.pass = Impl::PassState{};
    im.settings = settings_;
    for (const auto& [name, value] : globals::all()) set_uniform(prog->location(name), value);
    im.bind_material(*prog, material);
    glUniform1f(prog->location("zerav_flip"), 1.0f);
    glBindVertexArray(im.empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The calls above set GL state directly, so whatever im.state held before them is discarded.
  im.state.reset();
}

size_t Renderer::draw_targets(Node& root, double time) {
  std::vector<Node*> nodes;
  auto collect = [&](Node& n) {
    if (dynamic_cast<SubViewport*>(&n) || dynamic_cast<ShaderRectTarget*>(&n)) nodes.push_back(&n);
  };
  // The root is collected by hand because the walk below covers its descendants alone.
  collect(root);
  root.for_each_descendant(collect);
  // Parents come before children in the walk: draw from the end so inner views go first.
  size_t drawn = 0;
  // With view A holding view B the list is A, B; B is drawn first and A can show its new picture
  // in the same pass.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (auto* view = dynamic_cast<SubViewport*>(*it)) {
      if (!view->take_render()) continue;
      Frame f = view->build_frame(time, settings_);
      draw_to_texture(f, *view->texture(), view->msaa);
      ++drawn;
    } else if (auto* rect = dynamic_cast<ShaderRectTarget*>(*it)) {
      // The material is tested first, so a rect without one does not use up its take_render().
      if (!rect->material || !rect->take_render()) continue;
      draw_shader_rect(*rect->material, *rect->texture(), rect->size);
      ++drawn;
    }
  }
  return drawn;
}

Image Renderer::read_texture(const Texture& tex) {
  auto* slot = dynamic_cast<GpuViewTarget*>(tex.gpu.get());
  // With no view framebuffer of the current generation, the CPU image is the answer.
  if (!slot || slot->generation != g_generation || !slot->fbo) return tex.image;
  Image img(slot->size.x, slot->size.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, slot->fbo);
  // Rows are packed tightly to match the image; an alignment of 8 would pad a 3 pixel row from 12
  // bytes to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Row 0 of the texture is the image's top row already.
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return img;
}

RenderTarget::~RenderTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (tex_) glDeleteTextures(1, &tex_);
}

void RenderTarget::ensure(glm::ivec2 size) {
  size = glm::max(size, glm::ivec2(1));
  // A resize keeps the same GL names and replaces the storage alone, so a texture name handed out
  // earlier stays valid.
  if (size == size_ && fbo_) return;
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  if (!tex_) glGenTextures(1, &tex_);
  size_ = size;
  glBindTexture(GL_TEXTURE_2D, tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // There is one mip level; GL's default minifying filter expects mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image Renderer::read_frame() const {
  if (output_size_.x <= 0 || output_size_.y <= 0) return {};
  Image img(output_size_.x, output_size_.y);
  std::vector<uint8_t> rows(img.pixels.size());
  auto read = [&](GLuint fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  };
  if (Impl& im = *impl_; im.pipeline.running()) {
    auto& self = const_cast<Renderer&>(*this);
    if (output_fbo_ == 0) {
      // The window's surface is the finishing thread's: read there, after the frame.
      self.run_finishing([&] { read(0); });
      // The queued lambda writes to locals of this function by reference, so it must have finished
      // before they are used or go away.
      self.wait_idle();
    } else {
      self.wait_idle();
      // The fence wait lasts at most 10 seconds (in nanoseconds); the flush bit makes sure the
      // fence gets submitted.
      if (GLsync done = im.pipeline.last_done())
        glClientWaitSync(done, GL_SYNC_FLUSH_COMMANDS_BIT, 10'000'000'000ull);
      read(output_fbo_);
    }
  } else {
    read(output_fbo_);
  }
  const size_t stride = static_cast<size_t>(img.width) * 4;
  // GL returns the bottom row first: at height 3, image row 0 comes from read row 2.
  for (int y = 0; y < img.height; ++y) {
    std::memcpy(&img.pixels[static_cast<size_t>(y) * stride],
                &rows[static_cast<size_t>(img.height - 1 - y) * stride], stride);
  }
  // Alpha of the output is not meaningful for a window; report opaque pixels.
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

}  // namespace zerav::render
