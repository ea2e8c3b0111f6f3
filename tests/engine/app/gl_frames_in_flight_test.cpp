// The frames handed to the finishing thread stay a fixed few however cheap a frame is, and a
// screen held over the world lets go of what it no longer draws.
#include "tests/engine/app/gl_fixture.hpp"

#include "engine/render/finisher.hpp"
#include "engine/render/gl_objects.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

using namespace zerav;
using namespace zerav::render;

namespace {

using test::GlRender;

// The finishing thread is held back while the main thread clears frame after frame (a menu's
// frame costs next to nothing): the main thread waits for a free place instead of lapping it.
TEST_F(GlRender, ClearedFramesWaitForAPlaceAmongTheFramesInFlight) {
  Renderer& r = *app_->renderer();
  if (!r.finishing()) GTEST_SKIP() << "frames are finished on the main thread";
  const glm::ivec2 size(160, 120);
  r.draw_cleared(size, 0);
  r.end_output(false);
  r.wait_idle();
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  // Let go after a while whatever happens: a main thread that waits cannot let it go itself.
  r.run_finishing([&] {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return go; });
  });
  size_t most = 0;
  std::vector<uint8_t> ballast(1 << 16, 7);
  for (int i = 0; i < 40; ++i) {
    r.draw_cleared(size, 0);
    // An overlay that holds memory, as the interface's do.
    r.overlay(0, size, [copy = ballast](const OverlayTarget&) { (void)copy; });
    r.end_output(false);
    most = std::max(most, r.frames_in_flight());
  }
  {
    std::lock_guard lock(m);
    go = true;
  }
  cv.notify_all();
  r.wait_idle();
  EXPECT_LE(most, FRAMES_IN_FLIGHT);
  EXPECT_GE(most, 1u);
  EXPECT_EQ(r.frames_in_flight(), 0u);
}

// Names let go while the world stays covered (a screen's text and images as they change) are
// deleted with later cleared frames, not kept for a drawn frame that may never come.
TEST_F(GlRender, NamesLetGoUnderACoveredWorldAreDeleted) {
  Renderer& r = *app_->renderer();
  const glm::ivec2 size(160, 120);
  r.draw_cleared(size, 0);
  r.end_output(false);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  const uint32_t red = 0xff0000ff;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &red);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl::queue_delete(gl::g_generation, gl::GlKind::TEXTURE, tex);
  for (int i = 0; i < 3; ++i) {
    r.draw_cleared(size, 0);
    r.end_output(false);
  }
  r.wait_idle();
  r.draw_cleared(size, 0);
  r.end_output(false);
  r.wait_idle();
  EXPECT_FALSE(glIsTexture(tex));
}

}  // namespace
