// The application: an SDL2 window with an OpenGL 3.3 core context (through libepoxy), or the
// same over SDL's offscreen driver (real GL, no display: tests and CI), or fully headless with
// no GL at all (the server and rule tests); and the main loop that polls events, routes input,
// steps the scene tree and draws.
#pragma once

#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec2.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zerav::app {

enum class DisplayMode { WINDOWED, OFFSCREEN, HEADLESS };

struct AppConfig {
  std::string title = "Zerav";
  glm::ivec2 size{1280, 720};
  DisplayMode mode = DisplayMode::WINDOWED;
  bool vsync = true;
  bool resizable = true;
  // Headless loops pace themselves to this rate (0: as fast as possible).
  double headless_fps = 60.0;
};

// Keeps a loop to one frame per period on the steady clock: each frame's deadline is one period
// after the last one's, so the wait absorbs the frame's own cost instead of adding to it. A loop
// that fell more than a period behind starts counting again from now rather than racing to
// catch up.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FramePacer(double period_seconds = 0.0) { set_period(period_seconds); }
  // Zero or less: no pacing.
  void set_period(double seconds);
  double period() const { return std::chrono::duration<double>(period_).count(); }
  // The time to wait until before the next frame, given that this one ends at `now`.
  Clock::time_point next(Clock::time_point now);
  // Waits until then (returns at once when unpaced or late).
  void wait();

 private:
  Clock::duration period_{0};
  Clock::time_point deadline_{};
  bool started_ = false;
};

class App {
 public:
  explicit App(AppConfig config = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Creates the window, the GL context and the renderer (nothing but the tree when headless).
  // False, with a log line, when that fails; the app then stays headless.
  bool open();
  bool has_gl() const { return renderer_ != nullptr; }
  // The SDL window (SDL_Window*), null when headless.
  void* window() const { return window_; }
  DisplayMode mode() const { return config_.mode; }

  SceneTree& tree() { return tree_; }
  input::Input& input() { return input_; }
  input::InputRouter& router() { return router_; }
  render::Renderer* renderer() { return renderer_.get(); }
  render::Viewport& viewport() { return viewport_; }
  // Drawable size in pixels.
  glm::ivec2 size() const { return size_; }
  Signal<glm::ivec2> resized;
  // After the 3D frame is drawn, with the output size and framebuffer: the interface draws
  // over the frame from here.
  Signal<glm::ivec2, unsigned> drawing_overlay;
  // Asked before each frame: true while the interface covers the whole window opaquely, and
  // the 3D frame is then not drawn (sub-views and targets still are). Null: always drawn.
  void set_world_cover(std::function<bool()> covered) { world_covered_ = std::move(covered); }
  // Asked, while the world is covered, whether the interface would draw just what it drew last
  // frame; the frame is then neither drawn nor presented, so an idle menu costs next to nothing.
  void set_overlay_unchanged(std::function<bool()> same) { overlay_unchanged_ = std::move(same); }
  // Whether the last step() left the frame as it was (nothing drawn, nothing to present).
  bool frame_skipped() const { return skipped_; }
  // The framebuffer frames are drawn into (0: the window).
  unsigned output_fbo() const { return target_ ? target_->fbo() : 0; }

  // Polls and routes pending events; false once quitting.
  bool pump_events();
  // Steps the tree by `delta` seconds and draws a frame (without presenting it).
  void step(double delta);
  // Draws the current state of the tree into the window's back buffer.
  void draw();
  // Shows the frame drawn last (with frames finished on their own thread, once it is done).
  void present();
  // The loop: events, step, draw, present, until quit(). Returns the exit code.
  int run();
  void quit(int code = 0);
  bool quitting() const { return quit_; }

  // Swap interval 1 where the window has it. The loop waits out the rest of the display's
  // frame (1/60 s where its refresh is unknown) whatever the swap did: some drivers accept the
  // interval and pace nothing.
  void set_vsync(bool on);
  // Seconds run() gives each frame at least (0: unpaced).
  double frame_period() const { return pacer_.period(); }
  // Reads back the frame drawn last; empty when there is no GL.
  render::Image read_frame() const;

 private:
  void handle_window_event(const void* sdl_event);

  AppConfig config_;
  SceneTree tree_;
  input::Input input_;
  input::InputRouter router_;
  render::Viewport viewport_;
  std::unique_ptr<render::Renderer> renderer_;
  // Offscreen frames go here: the offscreen window's surface keeps its first size.
  std::unique_ptr<render::RenderTarget> target_;
  std::function<bool()> world_covered_;
  std::function<bool()> overlay_unchanged_;
  bool skipped_ = false;
  // The last frame drawn was a covered one, and nothing since asks for a full redraw (a size
  // change, the window exposed again).
  bool covered_shown_ = false;
  FramePacer pacer_;
  void update_frame_period();
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  // With frames finished on a thread of their own, the window's surface is that thread's: the
  // main context then draws on a hidden surface of its own.
  void* own_surface_ = nullptr;  // SDL_Window
  void start_finishing();
  bool sdl_video_ = false;
  glm::ivec2 size_;
  bool quit_ = false;
  int exit_code_ = 0;
};

// Picks the display mode from the environment: SDL_VIDEODRIVER=offscreen gives OFFSCREEN,
// ZERAV_HEADLESS=1 gives HEADLESS, else `fallback`.
DisplayMode display_mode_from_env(DisplayMode fallback = DisplayMode::WINDOWED);

}  // namespace zerav::app
