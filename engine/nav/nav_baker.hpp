// One navigation bake in the background: the bake runs on its own thread and the main loop
// collects the finished mesh, so that nothing but the source and the result crosses threads.
#pragma once

#include "engine/nav/nav_mesh.hpp"

#include <atomic>
#include <functional>
#include <future>
#include <memory>

namespace zerav::nav {

class Baker {
 public:
  using Done = std::function<void(BakeResult)>;

  Baker() = default;
  Baker(const Baker&) = delete;
  Baker& operator=(const Baker&) = delete;
  // Stops a bake under way between tiles and waits for it.
  ~Baker();

  // Starts baking `source`; a bake already under way is cancelled first (its result dropped).
  // `done` runs later on the thread that calls collect().
  void start(Source source, BakeSettings settings, Done done);
  // As above, with the source itself made on the bake's thread (large sources take a while).
  void start(std::function<Source()> make, BakeSettings settings, Done done);
  // Main loop: once the bake has finished, hands its result to `done`; true when it did.
  bool collect();
  // Blocks until the bake under way finishes, then collects it.
  void wait();
  bool busy() const { return job_.valid(); }

 private:
  void cancel();
  std::future<BakeResult> job_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  Done done_;
};

}  // namespace zerav::nav
