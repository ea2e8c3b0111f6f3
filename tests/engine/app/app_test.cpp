// The application headless (no GL) and under the offscreen driver: frames, events, resizing.
#include "engine/app/app.hpp"
#include "engine/render/gl_objects.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

using namespace zerav;

// SDL talks to D-Bus when a display is set and libdbus keeps a buffer for the whole process;
// that is not ours to free.
// The software GL driver keeps a few blocks only its own threads and generated code point at
// (now and then one looks unreferenced at exit); those are not ours to free either.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace {

// Counts its frames and asks the app to quit after a few.
class Counter : public Node {
 public:
  Counter(app::App& a, int stop_after) : Node("Counter"), app_(a), stop_after_(stop_after) {}
  int frames = 0;

 private:
  void process(double) override {
    if (++frames >= stop_after_) app_.quit(3);
  }
  app::App& app_;
  int stop_after_;
};

TEST(App, HeadlessRunsTheLoopWithoutGl) {
  app::AppConfig cfg;
  cfg.mode = app::DisplayMode::HEADLESS;
  cfg.headless_fps = 0.0;  // no pacing in tests
  app::App a(cfg);
  ASSERT_TRUE(a.open());
  EXPECT_FALSE(a.has_gl());
  EXPECT_EQ(a.renderer(), nullptr);
  auto& counter = a.tree().root().make_child<Counter>(a, 5);
  EXPECT_EQ(a.run(), 3);
  EXPECT_EQ(counter.frames, 5);
  EXPECT_TRUE(a.read_frame().empty());
  EXPECT_TRUE(render::globals::get("zerav_focus").has_value());
  // The scene still builds and can be inspected without GL.
  a.tree().root().make_child<render::Camera3D>("Cam").make_current();
  EXPECT_NE(a.viewport().camera(), nullptr);
}

TEST(App, ModeFromEnvironment) {
  setenv("ZERAV_HEADLESS", "1", 1);
  EXPECT_EQ(app::display_mode_from_env(), app::DisplayMode::HEADLESS);
  unsetenv("ZERAV_HEADLESS");
  const char* old = std::getenv("SDL_VIDEODRIVER");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_EQ(app::display_mode_from_env(), app::DisplayMode::OFFSCREEN);
  if (old) {
    setenv("SDL_VIDEODRIVER", old, 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  EXPECT_EQ(app::display_mode_from_env(app::DisplayMode::WINDOWED), app::DisplayMode::WINDOWED);
}

// Deadlines follow one another a period apart whatever each frame cost; a frame later than a
// whole period starts a new count from its end instead of leaving a debt of short frames.
TEST(FramePacer, DeadlinesStepByThePeriodAndRestartWhenLate) {
  using Clock = app::FramePacer::Clock;
  using std::chrono::milliseconds;
  const Clock::time_point t0{};
  app::FramePacer p(0.010);
  struct Case {
    int frame_ends_at_ms;
    int deadline_ms;
  };
  const Case cases[] = {
      {0, 10},   // the first frame gets one period from its end
      {3, 20},   // a cheap frame waits out the rest of its period
      {19, 30},  // so does a dear one that still made it
      {34, 40},  // a few ms late: the next deadline keeps the beat
      {55, 65},  // over a period late: counted again from now
      {65, 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.next(t0 + milliseconds(c.frame_ends_at_ms)), t0 + milliseconds(c.deadline_ms))
        << "frame ending at " << c.frame_ends_at_ms << " ms";
  }
  app::FramePacer unpaced(0.0);
  EXPECT_EQ(unpaced.next(t0 + milliseconds(7)), t0 + milliseconds(7));
}

// Kept for the life of the program: the GL driver then stays loaded and its allocations stay
// reachable for the leak checker.
app::App* offscreen_app() {
  static app::App* a = [] {
    app::AppConfig cfg;
    cfg.mode = app::DisplayMode::OFFSCREEN;
    cfg.size = {64, 48};
    auto p = new app::App(cfg);
    if (!p->open()) {
      delete p;
      return static_cast<app::App*>(nullptr);
    }
    return p;
  }();
  return a;
}

// The offscreen driver accepts a swap interval and paces nothing: the loop itself keeps to the
// display's refresh (60 Hz where it gives none). Without vsync, as fast as it can.
TEST(App, OffscreenLoopIsPacedToTheRefresh) {
  app::App* a = offscreen_app();
  if (!a) GTEST_SKIP() << "no offscreen GL";
  EXPECT_GT(a->frame_period(), 0.0);
  EXPECT_LE(a->frame_period(), 1.0 / 30.0);
  a->set_vsync(false);
  EXPECT_EQ(a->frame_period(), 0.0);
  a->set_vsync(true);
  EXPECT_GT(a->frame_period(), 0.0);
}

TEST(App, OffscreenEventsReachTheRouterAndHeldState) {
  app::App* a = offscreen_app();
  if (!a) GTEST_SKIP() << "no GL context under the offscreen driver";
  EXPECT_TRUE(a->has_gl());
  EXPECT_EQ(a->size(), glm::ivec2(64, 48));
  int seen = 0;
  a->router().add_unhandled_handler([&](input::InputEvent& e) {
    if (e.is_key_press(SDL_SCANCODE_SPACE)) ++seen;
  });
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_SPACE;
  SDL_PushEvent(&e);
  EXPECT_TRUE(a->pump_events());
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(a->input().is_key_pressed(SDL_SCANCODE_SPACE));
  // A frame draws the background and reads back at the window size.
  a->viewport().environment.background_color = {1, 0, 0};
  a->step(1.0 / 60.0);
  render::Image img = a->read_frame();
  ASSERT_EQ(img.width, 64);
  EXPECT_GT(img.color(10, 10).r, 0.95f);
  a->present();
}

// Frames are finished on a thread of their own one behind the main thread: frames drawn without
// a read between them still come out whole and in order, each with the overlay given after it.
TEST(App, FramesFinishedApartKeepTheirOrderAndTheirOverlay) {
  app::App* a = offscreen_app();
  if (!a) GTEST_SKIP() << "no GL context under the offscreen driver";
  const char* pipe = std::getenv("ZERAV_PIPELINE");
  if (!pipe || std::string(pipe) != "0") {
    EXPECT_TRUE(a->renderer()->finishing());
  }
  std::atomic<int> drawn{0};
  glm::vec3 corner(0.0f);
  auto c = a->drawing_overlay.connect([&](glm::ivec2 size, unsigned fbo) {
    // A square in the top left corner, of this frame's colour turned round.
    a->renderer()->overlay(fbo, size, [&drawn, corner](const render::OverlayTarget& t) {
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, t.size.y - 8, 8, 8);
      glClearColor(corner.r, corner.g, corner.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      ++drawn;
    });
  });
  const glm::vec3 colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  for (const glm::vec3& colour : colours) {
    drawn = 0;
    for (int k = 0; k < 3; ++k) {
      const glm::vec3 other = colours[(&colour - colours + k + 1) % 4];
      a->viewport().environment.background_color = k == 2 ? colour : other;
      corner = glm::vec3(1.0f) - (k == 2 ? colour : other);
      a->step(1.0 / 60.0);
      a->present();
    }
    const render::Image img = a->read_frame();
    ASSERT_EQ(img.width, 64);
    EXPECT_EQ(drawn.load(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(img.color(32, 30)[i], colour[i], 0.02f) << "the last frame's colour";
      EXPECT_NEAR(img.color(3, 3)[i], 1.0f - colour[i], 0.02f) << "its own overlay";
    }
  }
  c.disconnect();
}

// A name let go on the main thread lives on while a frame still being finished may draw it:
// here the finishing thread is held back two frames behind.
TEST(App, NamesLetGoLiveUntilTheFramesThatMayDrawThemAreFinished) {
  app::App* a = offscreen_app();
  if (!a) GTEST_SKIP() << "no GL context under the offscreen driver";
  if (!a->renderer()->finishing()) GTEST_SKIP() << "frames are finished on the main thread";
  // A first frame makes the output (the app waits for the frames in flight to do that).
  a->step(1.0 / 60.0);
  a->present();
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  const uint32_t red = 0xff0000ff;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &red);
  glBindTexture(GL_TEXTURE_2D, 0);
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  a->renderer()->run_finishing([&] {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return go; });
  });
  std::atomic<int> looked{0};
  std::atomic<bool> alive{false};
  bool first = true;
  auto c = a->drawing_overlay.connect([&](glm::ivec2 size, unsigned fbo) {
    if (!std::exchange(first, false)) return;
    a->renderer()->overlay(fbo, size, [&](const render::OverlayTarget&) {
      alive = glIsTexture(tex) == GL_TRUE;
      ++looked;
    });
  });
  a->step(1.0 / 60.0);
  a->present();
  // Let go the way a mesh's or an image's texture is, then two more frames while the first
  // still waits to be finished.
  render::gl::queue_delete(render::gl::g_generation, render::gl::GlKind::TEXTURE, tex);
  for (int i = 0; i < 2; ++i) {
    a->step(1.0 / 60.0);
    a->present();
  }
  {
    std::lock_guard lock(m);
    go = true;
  }
  cv.notify_all();
  a->renderer()->wait_idle();
  c.disconnect();
  EXPECT_EQ(looked.load(), 1);
  EXPECT_TRUE(alive.load()) << "the first frame's overlay found its texture";
  // Once those frames are finished it goes with a later frame.
  for (int i = 0; i < 2; ++i) {
    a->step(1.0 / 60.0);
    a->present();
  }
  a->renderer()->wait_idle();
  EXPECT_FALSE(glIsTexture(tex));
}

TEST(App, ResizeIsNotified) {
  app::App* a = offscreen_app();
  if (!a) GTEST_SKIP() << "no GL context under the offscreen driver";
  glm::ivec2 got{0};
  auto c = a->resized.connect([&](glm::ivec2 s) { got = s; });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  auto* w = static_cast<SDL_Window*>(a->window());
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, 96, 64);
  e.window.windowID = SDL_GetWindowID(w);
  SDL_PushEvent(&e);
  a->pump_events();
  EXPECT_EQ(got, glm::ivec2(96, 64));
  EXPECT_EQ(a->viewport().size(), glm::ivec2(96, 64));
  a->viewport().environment.background_color = {0, 1, 0};
  a->step(0.0);
  render::Image img = a->read_frame();
  EXPECT_EQ(img.width, 96);
  EXPECT_GT(img.color(90, 60).g, 0.95f);  // the far corner is drawn too
  c.disconnect();
}

}  // namespace
