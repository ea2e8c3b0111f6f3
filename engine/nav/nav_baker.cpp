/*
 * Runs at most one bake at a time through std::async: start replaces whatever is under way, the
 * worker watches a shared flag, and collect hands the result over on the caller's thread.
 */
#include "engine/nav/nav_baker.hpp"

#include <chrono>
#include <utility>

namespace zerav::nav {

Baker::~Baker() {
  cancel();
}

void Baker::cancel() {
  if (!job_.valid()) return;
  cancel_->store(true);
  job_.wait();
  job_ = {};
  done_ = {};
}

void Baker::start(Source source, BakeSettings settings, Done done) {
  start([source = std::move(source)]() mutable { return std::move(source); }, settings,
        std::move(done));
}

void Baker::start(std::function<Source()> make, BakeSettings settings, Done done) {
  cancel();
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  done_ = std::move(done);
  job_ = std::async(std::launch::async, [make = std::move(make), settings, flag = cancel_]() {
    return bake(make(), settings, flag.get());
  });
}

bool Baker::collect() {
  if (!job_.valid() || job_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return false;
  }
  BakeResult result = job_.get();
  job_ = {};
  // Taken out before the call, so the callback may call start() without its new job and callback
  // being overwritten.
  Done done = std::exchange(done_, {});
  if (done) done(std::move(result));
  return true;
}

void Baker::wait() {
  if (!job_.valid()) return;
  job_.wait();
  collect();
}

}  // namespace zerav::nav
