#include "engine/render/frame_pipeline.hpp"

#include <string_view>

namespace zerav::render {

FramePipeline::~FramePipeline() {
  stop();
}

void FramePipeline::stop() {
  wait_idle();
  finisher_.reset();
  if (last_done_) glDeleteSync(last_done_);
  last_done_ = nullptr;
  gl::flush_deletes();
  for (gl::Targets& slot : slots_) slot.release();
}

bool FramePipeline::start(FinishContext ctx, GLuint white, GLuint black) {
  if (finisher_) return true;
  auto f = std::make_unique<Finisher>();
  // The software rasterizer's threads take every context's work in the order it is flushed.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool in_order = name && std::string_view(name).find("llvmpipe") != std::string_view::npos;
  if (!f->start(std::move(ctx), white, black, in_order)) return false;
  finisher_ = std::move(f);
  return true;
}

gl::Targets& FramePipeline::next_slot() {
  slot_ = (slot_ + 1) % slots_.size();
  wait_job(slot_job_[slot_]);
  hold_deletes();
  return slots_[slot_];
}

void FramePipeline::hand_frame(std::unique_ptr<FinishJob> job, FrameStats* timed) {
  job->slot = slot_;
  job->scene = &slots_[slot_];
  const FinishJob* handed = job.get();
  finisher_->push(std::move(job));
  slot_job_[slot_] = finisher_->last_pushed();
  if (timed) {
    // Each pass timed on its own: the frame is finished before the next starts.
    finisher_->seal(false);
    finisher_->wait(slot_job_[slot_]);
    for (size_t p = static_cast<size_t>(Pass::SSAO); p < PASS_COUNT; ++p) {
      timed->pass_ms[p] = handed->pass_ms[p];
      timed->pass_cpu_ms[p] = handed->pass_cpu_ms[p];
    }
  }
  take_finished();
}

void FramePipeline::hand_cleared(glm::ivec2 size, GLuint output_tex) {
  // A screen held over the world for minutes lets go of names too (its text, its images):
  // they go as they would with drawn frames.
  hold_deletes();
  gl::flush_deletes();
  auto job = std::make_unique<FinishJob>();
  job->clear_only = true;
  job->output_size = size;
  job->output_tex = output_tex;
  finisher_->push(std::move(job));
  take_finished();
}

void FramePipeline::hand_call(std::function<void()> fn) {
  auto job = std::make_unique<FinishJob>();
  job->call = std::move(fn);
  job->sealed = true;
  finisher_->push(std::move(job));
}

bool FramePipeline::add_overlay(std::function<void(const OverlayTarget&)>& draw) {
  return finisher_ && finisher_->add_overlay(draw);
}

void FramePipeline::seal(bool present) {
  if (finisher_) finisher_->seal(present);
}

void FramePipeline::wait_idle() {
  if (!finisher_) return;
  finisher_->wait_all();
  take_finished();
  for (const auto& [job, names] : held_deletes_) gl::give_back_deletes(names);
  held_deletes_.clear();
}

bool FramePipeline::busy() {
  if (finisher_ && finisher_->drawing()) return true;
  return last_done_ && glClientWaitSync(last_done_, 0, 0) == GL_TIMEOUT_EXPIRED;
}

size_t FramePipeline::frames_in_flight() {
  return finisher_ ? finisher_->frames_in_flight() : 0;
}

// What was let go since the last frame may still be drawn by the frames being finished (their
// overlays): those names are deleted once every job handed over so far is finished.
void FramePipeline::hold_deletes() {
  held_deletes_.emplace_back(finisher_->last_pushed(), gl::take_deletes());
  const uint64_t finished = finisher_->finished_through();
  while (!held_deletes_.empty() && held_deletes_.front().first <= finished) {
    gl::give_back_deletes(held_deletes_.front().second);
    held_deletes_.pop_front();
  }
}

void FramePipeline::take_finished() {
  for (auto& job : finisher_->take_finished()) {
    if (job->scene_done) glDeleteSync(job->scene_done);
    if (job->call) continue;
    if (last_done_) glDeleteSync(last_done_);
    last_done_ = job->done;
    last_post_calls_ = job->post_calls;
  }
}

// Until the job is handed to the GL, whose work then comes before ours (the next frame draws
// over what it read).
void FramePipeline::wait_job(uint64_t number) {
  if (number == 0) return;
  finisher_->wait(number);
  take_finished();
  if (last_done_ && !finisher_->in_order()) glWaitSync(last_done_, 0, GL_TIMEOUT_IGNORED);
}

GLuint FramePipeline::output_texture(GLuint fbo) {
  GLint type = GL_NONE, name = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_TEXTURE) {
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return type == GL_TEXTURE ? static_cast<GLuint>(name) : 0;
}

}  // namespace zerav::render
