// Handles to one-shot timers of the scene tree (SceneTree::create_timer, Node::create_timer).
#pragma once

#include <memory>

namespace zerav {

namespace detail {
struct TimerRec;
}

// A one-shot timer; cancel() stops it before it fires. Empty handles are inert.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::weak_ptr<detail::TimerRec> rec) : rec_(std::move(rec)) {}
  void cancel();
  // True until the timer fired, was cancelled or lost its node.
  bool active() const;
  // Seconds until it fires; 0 when not active.
  double time_left() const;

 private:
  std::weak_ptr<detail::TimerRec> rec_;
};

}  // namespace zerav
