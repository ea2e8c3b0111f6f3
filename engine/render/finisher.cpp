#include "engine/render/finisher.hpp"

#include "engine/core/log.hpp"

#include <chrono>
#include <future>
#include <utility>

#include <ctime>

namespace zerav::render {

double process_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

bool Finisher::start(FinishContext ctx, GLuint white, GLuint black, bool in_order) {
  ctx_ = std::move(ctx);
  in_order_ = in_order;
  white_ = white;
  black_ = black;
  std::promise<bool> ready;
  auto started = ready.get_future();
  thread_ = std::thread([this, &ready] {
    if (!ctx_.make_current || !ctx_.make_current()) {
      log::error("no se pudo activar el contexto de acabado de los fotogramas");
      if (ctx_.done_current) ctx_.done_current();
      ready.set_value(false);
      return;
    }
    const bool ok = post_.create();
    if (!ok) {
      post_.release();
      if (ctx_.done_current) ctx_.done_current();
      ready.set_value(false);
      return;
    }
    glGenVertexArrays(1, &empty_vao_);
    ready.set_value(true);
    run();
  });
  started_ = started.get();
  if (!started_) thread_.join();
  return started_;
}

Finisher::~Finisher() {
  if (!started_) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& j : jobs_) j->sealed = true;
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void Finisher::push(std::unique_ptr<FinishJob> job) {
  {
    std::unique_lock lock(mutex_);
    if (!job->call) {
      // An open frame ends when the next one comes, unpresented; the next waits for a free
      // place among the frames in flight, or a cheap frame (a cleared one) laps the thread
      // and the frames waiting pile up with their overlays.
      for (auto& j : jobs_) j->sealed = true;
      cv_.notify_all();
      cv_.wait(lock, [&] { return frames_unfinished() < FRAMES_IN_FLIGHT; });
    }
    job->number = ++pushed_;
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

size_t Finisher::frames_unfinished() const {
  size_t n = 0;
  for (const auto& j : jobs_) n += !j->call && !j->finished;
  return n;
}

size_t Finisher::frames_in_flight() {
  std::lock_guard lock(mutex_);
  return frames_unfinished();
}

bool Finisher::add_overlay(std::function<void(const OverlayTarget&)>& draw) {
  std::lock_guard lock(mutex_);
  for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
    if ((*it)->call) continue;
    if ((*it)->sealed) return false;
    (*it)->overlays.push_back(std::move(draw));
    return true;
  }
  return false;
}

void Finisher::seal(bool present) {
  {
    std::lock_guard lock(mutex_);
    for (auto& j : jobs_) {
      if (j->sealed) continue;
      j->sealed = true;
      j->present = present;
    }
  }
  cv_.notify_all();
}

void Finisher::wait(uint64_t number) {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] {
    for (const auto& j : jobs_) {
      if (j->number <= number && !j->finished) return false;
    }
    return true;
  });
}

void Finisher::wait_all() {
  seal(false);
  wait(pushed_);
}

uint64_t Finisher::finished_through() {
  std::lock_guard lock(mutex_);
  for (const auto& j : jobs_) {
    if (!j->finished) return j->number - 1;
  }
  return pushed_;
}

bool Finisher::drawing() {
  std::lock_guard lock(mutex_);
  for (const auto& j : jobs_) {
    if (!j->call && !j->finished) return true;
  }
  // Finished jobs keep their fences until the main thread takes them back: the newest tells.
  for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
    if ((*it)->call || !(*it)->done) continue;
    return glClientWaitSync((*it)->done, 0, 0) == GL_TIMEOUT_EXPIRED;
  }
  return false;
}

std::vector<std::unique_ptr<FinishJob>> Finisher::take_finished() {
  std::vector<std::unique_ptr<FinishJob>> out;
  std::lock_guard lock(mutex_);
  while (!jobs_.empty() && jobs_.front()->finished) {
    out.push_back(std::move(jobs_.front()));
    jobs_.pop_front();
  }
  return out;
}

void Finisher::run() {
  for (;;) {
    FinishJob* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] {
        if (stop_) return true;
        for (auto& j : jobs_) {
          if (!j->finished) return true;
        }
        return false;
      });
      for (auto& j : jobs_) {
        if (!j->finished) {
          job = j.get();
          break;
        }
      }
      if (!job && stop_) break;
    }
    if (!job) continue;
    finish(*job);
    {
      std::lock_guard lock(mutex_);
      job->finished = true;
    }
    cv_.notify_all();
  }
  post_.release();
  for (auto& t : own_) release_own(t);
  gl::delete_fbo(out_fbo_);
  if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
  empty_vao_ = 0;
  glFinish();
  if (ctx_.done_current) ctx_.done_current();
}

void Finisher::finish(FinishJob& job) {
  if (job.call) {
    job.call();
    return;
  }
  const GLuint fbo = output_fbo(job.output_tex);
  if (job.clear_only) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, job.output_size.x, job.output_size.y);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (job.scene) {
    // The scene's passes come first: the GL waits for them before what follows (no wait is
    // needed where the GL keeps the order anyway; there the wait would hold this thread).
    if (!in_order_ && job.scene_done) glWaitSync(job.scene_done, 0, GL_TIMEOUT_IGNORED);
    gl::Targets& t = adopt(job.slot, *job.scene);
    const PostInputs in{
        t,     job.env, job.camera, job.ao,     job.glow,    job.glow_levels, job.fxaa,
        false, white_,  black_,     empty_vao_, job.upscale, job.sharpness};
    auto timed = [&](Pass p, auto&& pass) {
      if (job.timing) {
        time_gl_pass(job.pass_ms[static_cast<size_t>(p)], job.pass_cpu_ms[static_cast<size_t>(p)],
                     pass);
      } else {
        pass();
      }
    };
    if (job.ao) timed(Pass::SSAO, [&] { job.post_calls += post_.ssao(in); });
    if (job.glow) timed(Pass::GLOW, [&] { job.post_calls += post_.glow(in); });
    timed(Pass::TONEMAP, [&] { post_.tonemap(in, job.output_size, fbo); });
    timed(Pass::FXAA, [&] { post_.fxaa(in, job.output_size, fbo); });
    timed(Pass::UPSCALE, [&] { post_.upscale(in, job.output_size, fbo); });
  }
  // The overlays come once the main thread has given them all.
  std::vector<std::function<void(const OverlayTarget&)>> overlays;
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return job.sealed; });
    overlays.swap(job.overlays);
  }
  const OverlayTarget target{fbo, job.output_size, empty_vao_};
  for (auto& draw : overlays) draw(target);
  overlays.clear();
  glBindVertexArray(0);
  glUseProgram(0);
  job.done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (job.present && ctx_.present) ctx_.present();
}

// The output as this context sees it: its own surface, or a framebuffer of its own on the
// texture the main thread's output framebuffer draws into. Made for each frame: a texture of the
// main thread's may be deleted and its name given to a new one in between.
GLuint Finisher::output_fbo(GLuint tex) {
  gl::delete_fbo(out_fbo_);
  if (!tex) return 0;
  out_fbo_ = gl::color_fbo(tex);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return out_fbo_;
}

// The slot's scene images with this context's own images for the passes (framebuffers belong to
// one context): made again when the scene's change.
gl::Targets& Finisher::adopt(size_t slot, const gl::Targets& scene) {
  gl::Targets& t = own_[slot % own_.size()];
  if (t.size == scene.size && t.samples == scene.samples &&
      t.scene_color_ms == scene.scene_color_ms && t.resolve_tex == scene.resolve_tex &&
      t.depth_tex == scene.depth_tex && t.ldr_fbo) {
    return t;
  }
  release_own(t);
  t.size = scene.size;
  t.samples = scene.samples;
  t.asked_samples = scene.asked_samples;
  t.scene_color_ms = scene.scene_color_ms;
  t.resolve_tex = scene.resolve_tex;
  t.depth_tex = scene.depth_tex;
  gl::make_texture(t.ldr_tex, t.size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
  t.ldr_fbo = gl::color_fbo(t.ldr_tex);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return t;
}

// Only what this context made: the scene's images stay the main thread's.
void Finisher::release_own(gl::Targets& t) {
  gl::delete_fbo(t.ldr_fbo);
  gl::delete_tex(t.ldr_tex);
  gl::delete_fbo(t.ao_fbo);
  gl::delete_tex(t.ao_tex);
  for (auto& l : t.glow) {
    gl::delete_fbo(l.down_fbo);
    gl::delete_tex(l.down_tex);
    gl::delete_fbo(l.up_fbo);
    gl::delete_tex(l.up_tex);
  }
  t.glow.clear();
  t.scene_color_ms = t.resolve_tex = t.depth_tex = 0;
  t.size = glm::ivec2(0);
  t.samples = t.asked_samples = -1;
}

}  // namespace zerav::render
