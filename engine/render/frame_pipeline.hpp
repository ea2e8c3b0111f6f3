// The main view's frames in flight: the targets they take turns drawing into and, once the
// finishing thread runs, the frames handed to it (at most FRAMES_IN_FLIGHT at once, cleared
// ones too), the fences of those finished and the names let go while they may still draw them.
// Internal to engine/render; needs a current context.
#pragma once

#include "engine/render/finisher.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/renderer.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zerav::render {

class FramePipeline {
 public:
  FramePipeline() = default;
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;
  // Every frame handed over is finished and its fences deleted before the thread stops.
  ~FramePipeline();

  // From here on frames are finished on a thread of their own in `ctx`; false (logged) when
  // the context cannot be used.
  bool start(FinishContext ctx, GLuint white, GLuint black);
  bool running() const { return finisher_ != nullptr; }

  // The targets of a frame drawn and finished here.
  gl::Targets& own() { return slots_[0]; }
  // The slot the next frame to be handed over draws into, once the frame that last drew into
  // it is finished. Names let go since the last frame wait for the frames that may draw them.
  gl::Targets& next_slot();
  // Hands over the frame drawn into the slot given last. With `timed`, waits until it is
  // finished and copies the times of its passes there.
  void hand_frame(std::unique_ptr<FinishJob> job, FrameStats* timed);
  // Stops the thread once every frame handed over is finished (before the context's images
  // go), and lets go of the slots' targets.
  void stop();
  // The output cleared to black, in order with the frames.
  void hand_cleared(glm::ivec2 size, GLuint output_tex);
  void hand_call(std::function<void()> fn);
  bool add_overlay(std::function<void(const OverlayTarget&)>& draw);
  void seal(bool present);
  // Until every frame handed over is finished; then no frame can draw a name let go before.
  void wait_idle();
  // Whether a frame handed over is still being finished or drawn.
  bool busy();
  size_t frames_in_flight();
  GLsync last_done() const { return last_done_; }  // the newest finished frame's fence
  int last_post_calls() const { return last_post_calls_; }
  // The texture a framebuffer of this context draws its colour into (0: none, or the window).
  static GLuint output_texture(GLuint fbo);

 private:
  void take_finished();
  void hold_deletes();
  void wait_job(uint64_t number);

  // The main view's targets: with a finishing thread, frames take turns, so that one is drawn
  // while the others are finished.
  std::array<gl::Targets, FRAMES_IN_FLIGHT> slots_;
  size_t slot_ = 0;
  std::unique_ptr<Finisher> finisher_;
  // The job number of the frame handed over last from each slot.
  std::array<uint64_t, FRAMES_IN_FLIGHT> slot_job_{};
  GLsync last_done_ = nullptr;
  // Names let go while jobs up to `first` were handed over: deleted once those are finished.
  std::deque<std::pair<uint64_t, gl::Names>> held_deletes_;
  int last_post_calls_ = 0;
};

}  // namespace zerav::render
