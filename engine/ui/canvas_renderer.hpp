// Draws a canvas with GL 3.3 over a framebuffer: one streamed vertex and index buffer, one
// draw per batch, scissor for clips, mixed or additive blending. Textures come from the
// renderer's uploads, so the glyph atlas is shared with the 3D labels. Needs the GL context.
#pragma once

#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace zerav::ui {

class CanvasRenderer {
 public:
  // Null (with a log line) when the program does not build.
  static std::unique_ptr<CanvasRenderer> create();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // Draws `canvas` (in pixels, top-left origin) over framebuffer `fbo` of `size` pixels: the
  // canvas is copied and drawn where the renderer runs its overlays (see Renderer::overlay).
  void draw(const Canvas& canvas, render::Renderer& renderer, glm::ivec2 size, unsigned fbo);
  // Draw calls of the last draw.
  uint64_t draw_calls() const { return draw_calls_; }

 private:
  // What one draw needs of a canvas, with the textures' GL names.
  struct Batch {
    unsigned texture = 0;
    bool add = false;
    bool clipped = false;
    glm::ivec4 scissor{0};  // x, y from the bottom, width, height
    uint32_t first = 0, count = 0;
  };
  struct Copy {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<Batch> batches;
  };
  // The GL objects, kept by every copy still to be drawn (on the renderer's finishing thread a
  // copy may outlive this drawer); shared by both contexts, so either may delete them.
  struct Objects {
    unsigned program = 0, vbo = 0, ebo = 0;
    int screen_loc = -1, tex_loc = -1;
    ~Objects();
  };
  static void execute(const Objects& gl, const Copy& copy, const render::OverlayTarget& target);

  CanvasRenderer() = default;
  std::shared_ptr<Objects> gl_;
  uint64_t draw_calls_ = 0;
};

// Reads back `size` pixels of framebuffer `fbo` as RGBA rows top to bottom.
render::Image read_pixels(unsigned fbo, glm::ivec2 size);

}  // namespace zerav::ui
