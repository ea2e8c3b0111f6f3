#include "engine/app/app.hpp"

#include "engine/audio/players.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zerav::app {

namespace {

// The software rasterizer allocates and frees several megabytes every frame. By default the C
// library hands freed memory at the top of the heap back to the system and the next frame
// faults it back in, page by page, on the thread that submits the frame. Keep it instead; the
// fixed mmap threshold keeps blocks up to 32 MB in the heap too (setting either stops the
// library from tuning the threshold itself).
void keep_freed_memory() {
#ifdef __GLIBC__
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    return true;
  }();
  (void)once;
#endif
}

}  // namespace

void FramePacer::set_period(double seconds) {
  period_ =
      seconds > 0.0
          ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
          : Clock::duration{0};
  started_ = false;
}

FramePacer::Clock::time_point FramePacer::next(Clock::time_point now) {
  if (period_ <= Clock::duration{0}) return now;
  if (!started_ || now - deadline_ > period_) {
    deadline_ = now;
    started_ = true;
  }
  deadline_ += period_;
  return deadline_;
}

void FramePacer::wait() {
  if (period_ <= Clock::duration{0}) return;
  std::this_thread::sleep_until(next(Clock::now()));
}

DisplayMode display_mode_from_env(DisplayMode fallback) {
  if (const char* h = std::getenv("ZERAV_HEADLESS"); h && std::strcmp(h, "1") == 0) {
    return DisplayMode::HEADLESS;
  }
  if (const char* d = std::getenv("SDL_VIDEODRIVER"); d && std::strcmp(d, "offscreen") == 0) {
    return DisplayMode::OFFSCREEN;
  }
  return fallback;
}

App::App(AppConfig config)
    : config_(std::move(config)), viewport_(tree_.root(), config_.size), size_(config_.size) {
  update_frame_period();
}

App::~App() {
  if (renderer_) renderer_->wait_idle();
  renderer_.reset();  // the finishing thread deletes its own context
  target_.reset();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (own_surface_) SDL_DestroyWindow(static_cast<SDL_Window*>(own_surface_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (sdl_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool App::open() {
  keep_freed_memory();
  // The world's see-through focus point is read by several shaders; it must exist before any
  // program is built.
  if (!render::globals::get("zerav_focus"))
    render::globals::declare("zerav_focus", glm::vec3(0.0f));
  if (config_.mode == DisplayMode::HEADLESS) return true;
  if (config_.mode == DisplayMode::OFFSCREEN) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  // Touches come to us as touches; we emulate the mouse from the first finger ourselves.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error("no se pudo iniciar el vídeo: {}", SDL_GetError());
    config_.mode = DisplayMode::HEADLESS;
    return false;
  }
  sdl_video_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own targets
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config_.mode == DisplayMode::OFFSCREEN) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* w = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, config_.size.x, config_.size.y, flags);
  if (!w) {
    log::error("no se pudo crear la ventana: {}", SDL_GetError());
    config_.mode = DisplayMode::HEADLESS;
    return false;
  }
  window_ = w;
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    log::error("no se pudo crear el contexto OpenGL 3.3: {}", SDL_GetError());
    config_.mode = DisplayMode::HEADLESS;
    return false;
  }
  context_ = ctx;
  SDL_GL_MakeCurrent(w, ctx);
  renderer_ = render::Renderer::create();
  if (!renderer_) {
    config_.mode = DisplayMode::HEADLESS;
    return false;
  }
  start_finishing();
  set_vsync(config_.vsync);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  size_ = glm::ivec2(dw > 0 ? dw : config_.size.x, dh > 0 ? dh : config_.size.y);
  viewport_.set_size(size_);
  int lw = 0, lh = 0;
  SDL_GetWindowSize(w, &lw, &lh);
  input_.set_window_size(glm::ivec2(lw, lh));
  log::info("GL: {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            renderer_->gl_renderer_name());
  return true;
}

// A second context on the window for the thread that finishes frames, and a hidden surface of
// its own for the main context. ZERAV_PIPELINE=0 keeps every pass on the main thread.
void App::start_finishing() {
  if (const char* p = std::getenv("ZERAV_PIPELINE"); p && std::strcmp(p, "0") == 0) return;
  auto* w = static_cast<SDL_Window*>(window_);
  auto* main_ctx = static_cast<SDL_GLContext>(context_);
  SDL_Window* own = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!own) {
    log::warn("sin superficie propia para el hilo principal: {}", SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext fin = SDL_GL_CreateContext(w);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!fin || SDL_GL_MakeCurrent(own, main_ctx) != 0) {
    log::warn("sin segundo contexto para acabar los fotogramas: {}", SDL_GetError());
    if (fin) SDL_GL_DeleteContext(fin);
    SDL_GL_MakeCurrent(w, main_ctx);
    SDL_DestroyWindow(own);
    return;
  }
  const bool window = config_.mode != DisplayMode::OFFSCREEN;
  render::FinishContext fc;
  fc.make_current = [w, fin] { return SDL_GL_MakeCurrent(w, fin) == 0; };
  // The context goes with its thread, before the main context deletes the images it read.
  fc.done_current = [w, fin] {
    SDL_GL_MakeCurrent(w, nullptr);
    SDL_GL_DeleteContext(fin);
  };
  if (window) fc.present = [w] { SDL_GL_SwapWindow(w); };
  if (!renderer_->start_finisher(std::move(fc))) {  // its context is gone with its thread
    SDL_GL_MakeCurrent(w, main_ctx);
    SDL_DestroyWindow(own);
    return;
  }
  own_surface_ = own;
}

void App::set_vsync(bool on) {
  config_.vsync = on;
  if (!context_) return;
  // Adaptive first, then plain; offscreen surfaces may refuse both, which is harmless. The swap
  // belongs to the context that presents.
  auto apply = [on] {
    if (on) {
      if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
      SDL_GL_SetSwapInterval(0);
    }
  };
  if (renderer_) {
    renderer_->run_finishing(apply);
  } else {
    apply();
  }
  update_frame_period();
}

void App::update_frame_period() {
  constexpr int FALLBACK_HZ = 60;
  if (!renderer_) {
    pacer_.set_period(config_.headless_fps > 0.0 ? 1.0 / config_.headless_fps : 0.0);
    return;
  }
  if (!config_.vsync) {
    pacer_.set_period(0.0);
    return;
  }
  SDL_DisplayMode mode{};
  int hz = FALLBACK_HZ;
  if (window_ && SDL_GetWindowDisplayMode(static_cast<SDL_Window*>(window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  pacer_.set_period(1.0 / hz);
}

void App::handle_window_event(const void* ev) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
  if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    int lw = 0, lh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &lw, &lh);
    input_.set_window_size(glm::ivec2(lw, lh));
    glm::ivec2 s(std::max(dw, 1), std::max(dh, 1));
    covered_shown_ = false;
    if (s != size_) {
      size_ = s;
      viewport_.set_size(s);
      resized.emit(s);
    }
  } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    input_.release_all();
  } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
    covered_shown_ = false;  // what the window showed may be gone
  }
}

bool App::pump_events() {
  if (!sdl_video_) return !quit_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      quit();
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      handle_window_event(&e);
      continue;
    }
    auto events = input_.translate(e);
    for (const auto& ie : events) input_.apply(ie);
    router_.dispatch_all(events);
  }
  return !quit_;
}

void App::step(double delta) {
  tree_.step(delta);
  // Sounds are heard from wherever the current camera ended this frame.
  if (const render::Camera3D* cam = viewport_.camera())
    audio::set_listener(cam->global_transform());
  draw();
}

void App::draw() {
  if (!renderer_) return;
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(own_surface_ ? own_surface_ : window_),
                     static_cast<SDL_GLContext>(context_));
  viewport_.set_size(size_);
  viewport_.quality = renderer_->settings();
  // Sub-views and rect targets first: the main frame may draw their textures.
  const size_t targets = renderer_->draw_targets(tree_.root(), tree_.time());
  if (config_.mode == DisplayMode::OFFSCREEN) {
    if (!target_) target_ = std::make_unique<render::RenderTarget>();
    // A frame still being finished draws into it.
    if (target_->size() != size_) {
      renderer_->wait_idle();
      covered_shown_ = false;
    }
    target_->ensure(size_);
  }
  const bool covered = world_covered_ && world_covered_();
  skipped_ =
      covered && covered_shown_ && targets == 0 && overlay_unchanged_ && overlay_unchanged_();
  if (skipped_) return;
  if (covered) {
    renderer_->draw_cleared(size_, output_fbo());
  } else {
    renderer_->draw(viewport_.build_frame(tree_.time()), size_, output_fbo());
  }
  covered_shown_ = covered;
  drawing_overlay.emit(size_, output_fbo());
}

void App::present() {
  if (skipped_) return;  // the window still shows the frame
  if (renderer_ && renderer_->finishing()) {
    renderer_->end_output(config_.mode != DisplayMode::OFFSCREEN);
    return;
  }
  if (window_ && config_.mode != DisplayMode::OFFSCREEN) {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  }
}

render::Image App::read_frame() const {
  return renderer_ ? renderer_->read_frame() : render::Image{};
}

int App::run() {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (pump_events()) {
    auto now = Clock::now();
    double delta = std::chrono::duration<double>(now - last).count();
    last = now;
    step(delta);
    if (quit_) break;
    if (renderer_) present();
    pacer_.wait();
  }
  return exit_code_;
}

void App::quit(int code) {
  quit_ = true;
  exit_code_ = code;
}

}  // namespace zerav::app
