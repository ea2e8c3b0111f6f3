// The thread that finishes the main view's frames in a second GL context: the post passes, the
// overlays and the presentation of frame N run there while the main thread gathers and submits
// frame N+1. On the software rasterizer both contexts' scenes go to the same rasterizer threads
// in the order they are flushed, and the two threads' vertex work and binning overlap.
// Internal to engine/render (renderer.cpp).
#pragma once

#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/post.hpp"
#include "engine/render/renderer.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zerav::render {

// CPU time of the whole process in milliseconds (the software rasterizer's threads too).
double process_cpu_ms();

// Runs `pass` with the GL waited for before and after, so that its wall time and the process's
// CPU time over it are its own (benchmarks).
template <class F>
void time_gl_pass(double& wall_ms, double& cpu_ms, F&& pass) {
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = process_cpu_ms();
  pass();
  glFinish();
  wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  cpu_ms = process_cpu_ms() - cpu_start;
}

// Main-view frames drawn or being finished at once: the main thread may start a frame while the
// two before it are still being finished. (With two, the software rasterizer ran dry whenever
// one side was late; the third costs a set of scene images and, when the rasterizer is the
// slower side, a frame more between a frame's start and its presentation.)
inline constexpr size_t FRAMES_IN_FLIGHT = 3;

// One frame (or one plain call) handed to the finishing thread.
struct FinishJob {
  uint64_t number = 0;
  // A call to run on the thread, in order with the frames; no frame then.
  std::function<void()> call;
  // The frame: the scene's passes are drawn once `scene_done` signals.
  GLsync scene_done = nullptr;
  size_t slot = 0;
  const gl::Targets* scene = nullptr;
  Environment env;
  CameraData camera;
  bool ao = false, glow = false, fxaa = false, upscale = false;
  float sharpness = 0.0f;
  size_t glow_levels = 0;
  bool clear_only = false;  // the output cleared to black, no scene
  bool timing = false;      // time each pass, waiting for the rasterizer around it
  glm::ivec2 output_size{1};
  GLuint output_tex = 0;  // 0: the window's own surface
  // Given by the main thread until the job is sealed.
  std::vector<std::function<void(const OverlayTarget&)>> overlays;
  bool sealed = false, present = false;
  // Set by the finishing thread.
  bool finished = false;
  GLsync done = nullptr;  // every pass of the job is drawn once it signals
  int post_calls = 0;
  std::array<double, PASS_COUNT> pass_ms{}, pass_cpu_ms{};
};

class Finisher {
 public:
  // Starts the thread; false (logged) when its context cannot be made current or the passes do
  // not compile. `white` and `black` are the renderer's 1x1 textures. `in_order`: the GL runs
  // both contexts' work in the order it is handed over (the software rasterizer), so neither
  // side needs to wait for the other's fences.
  bool start(FinishContext ctx, GLuint white, GLuint black, bool in_order);
  bool in_order() const { return in_order_; }
  // Stops the thread after the jobs handed so far.
  ~Finisher();

  // A frame waits here until fewer than FRAMES_IN_FLIGHT frames are unfinished; a call never
  // waits.
  void push(std::unique_ptr<FinishJob> job);
  // The frames handed over and not finished yet.
  size_t frames_in_flight();
  // Adds an overlay to the newest job while it is open; false when none is.
  bool add_overlay(std::function<void(const OverlayTarget&)>& draw);
  // Closes the newest job; it is presented when asked.
  void seal(bool present);
  // Waits until job `number` (and every one before it) is finished.
  void wait(uint64_t number);
  void wait_all();
  // The finished jobs at the front, handed back (their fences to delete), oldest first.
  std::vector<std::unique_ptr<FinishJob>> take_finished();
  // Whether a frame handed over is still being finished or drawn.
  bool drawing();
  // The number of the newest job that is finished with every one before it.
  uint64_t finished_through();
  // The number of the job handed over last.
  uint64_t last_pushed() const { return pushed_; }

 private:
  void run();
  void finish(FinishJob& job);
  size_t frames_unfinished() const;  // with the lock held
  GLuint output_fbo(GLuint tex);
  gl::Targets& adopt(size_t slot, const gl::Targets& scene);
  void release_own(gl::Targets& t);

  FinishContext ctx_;
  GLuint white_ = 0, black_ = 0;
  bool in_order_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<FinishJob>> jobs_;  // handed, oldest first (finished ones too)
  bool stop_ = false;
  bool started_ = false;
  uint64_t pushed_ = 0;
  // Owned by the thread.
  PostChain post_;
  GLuint empty_vao_ = 0;
  std::array<gl::Targets, FRAMES_IN_FLIGHT> own_{};
  GLuint out_fbo_ = 0;
};

}  // namespace zerav::render
