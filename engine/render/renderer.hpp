// The GL 3.3 back end: uploads resources on first use, draws a Frame into an HDR target at the
// render scale (with MSAA), tonemaps, applies FXAA and scales up into the output, and reads
// frames back. Needs a current GL context (see engine/app).
#pragma once

#include "engine/render/frame.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zerav {
class Node;
}

namespace zerav::render {

// The passes of a frame, in drawing order.
enum class Pass : uint8_t {
  SHADOW,
  SKY_MAP,
  BACKGROUND,
  OPAQUE,
  SKY,
  SCREEN_COPY,
  TRANSPARENT,
  RESOLVE,
  SSAO,
  GLOW,
  TONEMAP,
  FXAA,
  UPSCALE,
  COUNT
};
constexpr size_t PASS_COUNT = static_cast<size_t>(Pass::COUNT);
const char* pass_name(Pass pass);

struct FrameStats {
  uint64_t draw_calls = 0;  // every pass
  uint64_t triangles = 0;   // every pass
  uint64_t frames = 0;
  uint64_t shadow_draw_calls = 0;  // of those, the shadow pass
  uint64_t shadow_triangles = 0;
  // Wall time of each pass in milliseconds, when pass timing is on (benchmarks).
  std::array<double, PASS_COUNT> pass_ms{};
  // CPU time of the whole process (the software rasterizer's threads too) in each pass: on a
  // shared machine a steadier measure of a pass's work than its wall time.
  std::array<double, PASS_COUNT> pass_cpu_ms{};
};

// A colour target of its own size that frames can be drawn into and read back from: the
// frame of the offscreen application (whose window surface cannot change size). Needs the GL
// context current while it lives.
class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  // (Re)creates the storage when the size changes.
  void ensure(glm::ivec2 size);
  unsigned fbo() const { return fbo_; }
  unsigned texture() const { return tex_; }
  glm::ivec2 size() const { return size_; }

 private:
  unsigned fbo_ = 0, tex_ = 0;
  glm::ivec2 size_{0};
};

// A second GL context that shares the renderer's objects, for the thread that finishes the main
// view's frames (see Renderer::start_finisher). Each runs on that thread.
struct FinishContext {
  std::function<bool()> make_current;  // false: it cannot be used
  std::function<void()> done_current;  // when the thread stops, whether it started or not
  std::function<void()> present;       // after a presented frame's last pass (a window's swap)
};

// Where an overlay over a frame's output draws, in the context it runs in: the framebuffer and
// its size, and an empty vertex array of that context for it to use.
struct OverlayTarget {
  unsigned fbo = 0;
  glm::ivec2 size{1};
  unsigned vertex_array = 0;
};

class Renderer {
 public:
  // Null (with a log line) when no GL 3.3 context is current.
  static std::unique_ptr<Renderer> create();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void set_settings(const RenderSettings& s) { settings_ = s; }
  // Times each pass of the main frame, waiting for the GPU around each (benchmarks only).
  void set_pass_timing(bool on);
  const RenderSettings& settings() const { return settings_; }

  // Draws `frame` into framebuffer `output_fbo` (0: the window) of `output_size` pixels.
  // With a finishing thread this draws the scene and hands the rest of the frame over; it waits
  // first while two frames are still being finished.
  void draw(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo = 0);

  // From here on the main view's post passes, overlays and presentation run on a thread of
  // their own in `ctx`, one frame behind the main thread (which then needs a surface of its own:
  // the window belongs to the finishing thread). False (logged) when the context cannot be
  // used; frames are then finished here as before.
  bool start_finisher(FinishContext ctx);
  bool finishing() const;
  // Runs `draw` over framebuffer `fbo` of `size` pixels: when that is the output of the frame
  // drawn last and the frame is still open on the finishing thread (until end_output), there
  // after its last pass; else here and now.
  void overlay(unsigned fbo, glm::ivec2 size, std::function<void(const OverlayTarget&)> draw);
  // The frame drawn last is whole (its overlays given): it is finished, and presented when
  // asked. Without a finishing thread this does nothing (the caller presents).
  void end_output(bool present);
  // Frames handed to the finishing thread and not finished yet (cleared ones too): never more
  // than a fixed few, the main thread waits for one to finish first.
  size_t frames_in_flight() const;
  // Waits until every frame handed over is finished (before reading or resizing the output).
  void wait_idle();
  // Runs `fn` on the finishing thread, in its context, after the frames handed so far (swap
  // settings belong to that context); here and now without one.
  void run_finishing(std::function<void()> fn);
  // Draws every sub-view and rect target below `root` that wants drawing this frame, inner
  // views first (an outer view may show an inner one's texture).
  // How many were drawn.
  size_t draw_targets(Node& root, double time);
  // The output cleared to black with no 3D drawn (a window covered by the interface); the frame
  // statistics read zero and read_frame() reads this output.
  void draw_cleared(glm::ivec2 output_size, unsigned output_fbo = 0);
  // Draws a sub-view's frame into `target` (its size is the frame's), keeping the frame's
  // alpha; the texture then draws like any other (its top row first).
  void draw_to_texture(const Frame& frame, const Texture& target, int msaa = 0);
  // Fills `target` once with a shader material's rect (transparent where ALPHA is 0).
  void draw_shader_rect(const ShaderMaterial& material, const Texture& target, glm::ivec2 size);
  // A texture's pixels: read back for drawn targets, else the CPU image.
  Image read_texture(const Texture& tex);
  // The last frame drawn, as RGBA8 rows top to bottom (once it is finished).
  Image read_frame() const;
  // Counts of the last frame drawn.
  const FrameStats& stats() const { return stats_; }
  std::string gl_renderer_name() const;
  // The size the 3D scene was drawn at in the last frame (output times render scale).
  glm::ivec2 internal_size() const { return internal_size_; }
  // The GL name of `tex`, uploaded now if it is new or changed since; other drawers (the 2D
  // canvas) share the uploads this way. A 1x1 white texture for null or empty images; a
  // sub-view's or rect target's texture gives what was drawn into it.
  unsigned texture_name(const Texture* tex);

 private:
  struct Impl;
  Renderer();
  std::unique_ptr<Impl> impl_;
  RenderSettings settings_;
  FrameStats stats_;
  glm::ivec2 internal_size_{0};
  glm::ivec2 output_size_{0};
  unsigned output_fbo_ = 0;
};

}  // namespace zerav::render
