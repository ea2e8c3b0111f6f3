/*
 * Builds a list of steps, each tagged with a group number, and plays the groups in order as frame
 * time comes in. The building calls go through add_step, which decides whether a step shares the
 * group before it; ease and delay then adjust the last step. advance drives playback: it hands the
 * time within the current group to run_group, which starts, applies and completes steps, and moves
 * on once that group is done. Setters and callbacks are foreign code that may kill the tween or
 * lose its node, so stopped() is asked again after they run.
 */
#include "engine/core/tween.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {
// Frame times are summed in doubles: a step this close to its end counts as ended, so that a
// sequence whose lengths add up to the time run is complete.
constexpr double TIME_EPS = 1e-9;
}  // namespace

double ease_value(Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
    case Ease::LINEAR:
      return t;
    case Ease::QUAD_IN:
      return t * t;
    case Ease::QUAD_OUT:
      return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::QUAD_IN_OUT:
      return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    case Ease::QUART_OUT: {
      const double u = 1.0 - t;
      return 1.0 - u * u * u * u;
    }
    case Ease::EXPO_OUT:
      return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::SINE_OUT:
      return std::sin(t * std::numbers::pi / 2.0);
    case Ease::SINE_IN_OUT:
      return 0.5 - 0.5 * std::cos(std::numbers::pi * t);
  }
  return t;
}

Tween::Tween() = default;

Tween& Tween::inert() {
  // One shared object serves every caller, so its state is put back on each call.
  static Tween t;
  t.inert_ = true;
  t.killed_ = true;
  t.steps_.clear();
  t.finish_fns_.clear();
  return t;
}

TweenHandle Tween::handle() {
  return TweenHandle(self_);
}

// Steps can only be added before the tween first runs, so a step never moves while one of its
// callbacks is running.
Tween& Tween::add_step(Step step) {
  if (inert_ || killed_) return *this;
  if (started_) {
    log::error("tween: no se añaden pasos a una interpolación que ya corre");
    return *this;
  }
  // A step joins the group before it only when one exists and chain() was not called. With A,
  // parallel(), B, C the groups are 1, 1, 2; under set_parallel they are 1, 1, 1, and a chain()
  // before C makes it 2 again.
  const bool join = !steps_.empty() && !next_chain_ && (next_parallel_ || all_parallel_);
  if (!join) ++groups_;
  step.group = groups_;
  // Both flags hold for one step only, while all_parallel_ stays until it is changed.
  next_parallel_ = false;
  next_chain_ = false;
  steps_.push_back(std::move(step));
  return *this;
}

Tween& Tween::add_property(AnyProp prop, double seconds) {
  Step s;
  s.prop = std::move(prop);
  // Negative and non-finite lengths become 0, which makes the step end as soon as it starts and
  // keeps NaN out of the group length.
  s.duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
  return add_step(std::move(s));
}

Tween& Tween::interval(double seconds) {
  Step s;
  s.duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
  return add_step(std::move(s));
}

Tween& Tween::callback(std::function<void()> fn) {
  Step s;
  s.call = std::move(fn);
  return add_step(std::move(s));
}

Tween& Tween::ease(Ease e) {
  if (!inert_ && !steps_.empty()) steps_.back().ease = e;
  return *this;
}

Tween& Tween::delay(double seconds) {
  if (!inert_ && !steps_.empty()) {
    steps_.back().delay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
  }
  return *this;
}

Tween& Tween::parallel() {
  if (!inert_) next_parallel_ = true;
  return *this;
}

Tween& Tween::set_parallel(bool on) {
  if (!inert_) all_parallel_ = on;
  return *this;
}

Tween& Tween::chain() {
  // The next step opens a new group; later ones join it while set_parallel holds.
  if (!inert_) {
    next_parallel_ = false;
    next_chain_ = true;
  }
  return *this;
}

Tween& Tween::on_finished(std::function<void()> fn) {
  // Empty functions are dropped here because calling one would throw.
  if (!inert_ && fn) finish_fns_.push_back(std::move(fn));
  return *this;
}

bool Tween::stopped() const {
  return killed_ || (has_bound_ && !bound_->node);
}

void Tween::apply(Step& s, double share) {
  std::visit(
      [&](auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (!std::is_same_v<P, std::monostate>) {
          if (!p.set) return;
          // The end passes the target itself, as from + (to - from) may miss it by a rounding
          // error.
          if (share >= 1.0) {
            p.set(p.to);
          } else {
            const float e = static_cast<float>(ease_value(s.ease, share));
            p.set(p.from + (p.to - p.from) * e);
          }
        }
      },
      s.prop);
}

bool Tween::run_group(double t, double& group_len) {
  const uint32_t group = steps_[group_begin_].group;
  group_len = 0.0;
  bool all_done = true;
  for (size_t i = group_begin_; i < steps_.size() && steps_[i].group == group; ++i) {
    // Finished steps count too, because advance subtracts the full group length. A step with delay
    // 0.2 and duration 0.3 makes the group at least 0.5 long.
    group_len = std::max(group_len, steps_[i].delay + steps_[i].duration);
    if (steps_[i].done) continue;
    double local = t - steps_[i].delay;
    if (local < -TIME_EPS) {
      all_done = false;
      continue;
    }
    // The tolerance above lets a slightly negative time through; it must not reach the easing as a
    // negative share.
    local = std::max(0.0, local);
    if (!steps_[i].started) {
      // Set before any foreign code runs, so the getter and the callback run once per step. The
      // getter is read here, after the delay, and so sees the value of that moment.
      steps_[i].started = true;
      std::visit(
          [](auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (!std::is_same_v<P, std::monostate>) {
              if (p.get) p.from = p.get();
            }
          },
          steps_[i].prop);
      if (steps_[i].call) {
        steps_[i].call();
        if (stopped()) return false;
      }
    }
    Step& s = steps_[i];
    // The zero check comes first and also guards the division below.
    const bool end = s.duration <= 0.0 || local + TIME_EPS >= s.duration;
    apply(s, end ? 1.0 : local / s.duration);
    if (stopped()) return false;
    if (end) {
      steps_[i].done = true;
    } else {
      all_done = false;
    }
  }
  return all_done;
}

bool Tween::advance(double dt) {
  if (stopped() || finished_) return false;
  started_ = true;
  elapsed_ += dt;
  double t = group_time_ + dt;
  // One long frame can finish several groups. With two groups of 0.1 and dt = 0.25, the first
  // leaves 0.15, the second leaves 0.05, and the next pass finds no steps and finishes.
  for (;;) {
    if (group_begin_ >= steps_.size()) {
      // Set before the callbacks, so is_running() is already false inside them; a kill() from one
      // skips the rest.
      finished_ = true;
      for (auto& fn : finish_fns_) {
        fn();
        if (killed_) break;
      }
      return false;
    }
    double group_len = 0.0;
    const bool done = run_group(t, group_len);
    // Must come before the test of done, since run_group also returns false when it was stopped
    // midway.
    if (stopped()) return false;
    if (!done) {
      group_time_ = t;
      return true;
    }
    // Time left over after the group ends runs the next group, so a sequence keeps its timing
    // whatever the frame length.
    t = std::max(0.0, t - group_len);
    const uint32_t group = steps_[group_begin_].group;
    while (group_begin_ < steps_.size() && steps_[group_begin_].group == group) ++group_begin_;
    group_time_ = 0.0;
  }
}

}  // namespace zerav
