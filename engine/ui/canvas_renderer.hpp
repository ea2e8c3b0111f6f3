// Draws a canvas with GL 3.3 over a framebuffer: one streamed vertex and index buffer, one
// draw per batch, scissor for clips, mixed or additive blending. Textures come from the
// renderer's uploads, so the glyph atlas is shared with the 3D labels. Needs the GL context.
#pragma once

#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace zerav::ui {

class CanvasRenderer {
 public:
  // Null (with a log line) when the program does not build.
  static std::unique_ptr<CanvasRenderer> create();
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // Draws `canvas` (in pixels, top-left origin) over framebuffer `fbo` of `size` pixels.
  void draw(const Canvas& canvas, render::Renderer& renderer, glm::ivec2 size, unsigned fbo);
  // Draw calls of the last draw.
  uint64_t draw_calls() const { return draw_calls_; }

 private:
  CanvasRenderer() = default;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  int screen_loc_ = -1, tex_loc_ = -1;
  uint64_t draw_calls_ = 0;
};

// Reads back `size` pixels of framebuffer `fbo` as RGBA rows top to bottom.
render::Image read_pixels(unsigned fbo, glm::ivec2 size);

}  // namespace zerav::ui
