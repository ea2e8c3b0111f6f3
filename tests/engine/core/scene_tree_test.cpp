/*
 * Drives SceneTree.step with chosen frame times and checks what happens within and across frames.
 * Time collects in an accumulator that pays for fixed physics ticks; after them come the frame
 * calls, timers, tweens, deferred calls and finally queued frees. The remaining tests cover who
 * may still be called: a timer or deferred call tied to a node must be dropped when that node is
 * gone. The last one runs exit handlers while the tree itself is being destroyed.
 */
#include "engine/core/scene_tree.hpp"

#include "engine/core/node.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerav {
namespace {

// Counts both kinds of calls and keeps the last tick's delta, so a test can tell fixed steps from
// frame time.
struct TickCounter : Node {
  int ticks = 0;
  int frames = 0;
  double last_tick_delta = 0.0;
  void physics_process(double delta) override {
    ++ticks;
    last_tick_delta = delta;
  }
  void process(double) override { ++frames; }
};

TEST(SceneTree, FixedTicksFollowTheAccumulator) {
  struct Case {
    double frame;
    int frames;
    int ticks_per_frame;  // of the last frame
    uint64_t total;
  };
  const Case cases[] = {
      {1.0 / 30.0, 3, 2, 6},                                 // two ticks per frame
      {1.0 / 60.0, 5, 1, 5},                                 // one per frame
      {1.0 / 120.0, 4, 1, 2},                                // every other frame
      {0.0, 3, 0, 0},                                        // none
      {10.0, 1, SceneTree::DEFAULT_MAX_TICKS_PER_FRAME, 8},  // a stall is capped
  };
  for (const Case& c : cases) {
    // A new tree for each case, so that no leftover time carries over into the next one.
    SceneTree tree;
    TickCounter& n = tree.root().make_child<TickCounter>();
    for (int i = 0; i < c.frames; ++i) tree.step(c.frame);
    EXPECT_EQ(tree.ticks_this_frame(), c.ticks_per_frame) << c.frame;
    EXPECT_EQ(tree.ticks_run(), c.total) << c.frame;
    EXPECT_EQ(n.ticks, static_cast<int>(c.total)) << c.frame;
    EXPECT_EQ(n.frames, c.frames) << c.frame;
    EXPECT_EQ(tree.frame_count(), static_cast<uint64_t>(c.frames));
    // Without a tick the recorded delta is still its initial 0, so there is nothing to compare.
    if (c.total > 0) {
      EXPECT_DOUBLE_EQ(n.last_tick_delta, SceneTree::FIXED_DELTA);
    }
  }
}

TEST(SceneTree, CappedExcessIsDroppedNotOwed) {
  SceneTree tree;
  tree.set_max_ticks_per_frame(3);
  // One second is worth 60 ticks. Three run and the rest is thrown away, or the following frames
  // would hit the cap as well.
  tree.step(1.0);
  EXPECT_EQ(tree.ticks_this_frame(), 3);
  tree.step(1.0 / 60.0);  // back to normal at once, no backlog
  EXPECT_EQ(tree.ticks_this_frame(), 1);
}

TEST(SceneTree, TickFractionIsTheShareOfTheIntervalElapsed) {
  SceneTree tree;
  // A tick lasts 1/60, so this step is a quarter of it. The next adds a half, and the third
  // reaches 1.25: one tick and a quarter over.
  tree.step(1.0 / 240.0);
  EXPECT_NEAR(tree.tick_fraction(), 0.25, 1e-9);
  tree.step(1.0 / 120.0);
  EXPECT_NEAR(tree.tick_fraction(), 0.75, 1e-9);
  tree.step(1.0 / 120.0);  // one tick runs, a quarter is left
  EXPECT_EQ(tree.ticks_this_frame(), 1);
  EXPECT_NEAR(tree.tick_fraction(), 0.25, 1e-9);
}

TEST(SceneTree, BadDeltaCountsAsZero) {
  SceneTree tree;
  tree.step(-1.0);
  // A NaN that got into the clock or the accumulator would stay there, since each later sum would
  // be NaN too.
  tree.step(std::numeric_limits<double>::quiet_NaN());
  tree.step(std::numeric_limits<double>::infinity());
  EXPECT_EQ(tree.ticks_run(), 0u);
  EXPECT_DOUBLE_EQ(tree.time(), 0.0);
}

TEST(SceneTree, FramePhasesRunInOrder) {
  std::vector<std::string> log;
  SceneTree tree;
  struct Phases : Node {
    std::vector<std::string>* log;
    void physics_process(double) override { log->push_back("tick"); }
    void process(double) override {
      log->push_back("process");
      // The frame count is still 0 during the first frame, so the follow-up work is scheduled
      // once.
      if (tree()->frame_count() == 0) {
        // The callbacks copy the log pointer and do not capture the node, so they need nothing
        // from it when they run.
        tree()->call_deferred([l = log] { l->push_back("deferred"); });
        create_timer(0.0, [l = log] { l->push_back("timer"); });
        create_tween().callback([l = log] { l->push_back("tween"); });
        queue_free();
      }
    }
    void exit_tree() override { log->push_back("freed"); }
  };
  auto& p = tree.root().make_child<Phases>();
  // The pointer has no initial value, so it must be set before the first step calls into the node.
  p.log = &log;
  tree.step(1.0 / 60.0);
  EXPECT_EQ(log,
            (std::vector<std::string>{"tick", "process", "timer", "tween", "deferred", "freed"}));
}

TEST(SceneTree, TimersFireOnceWhenDueAndCanBeCancelled) {
  SceneTree tree;
  std::vector<int> fired;
  tree.create_timer(0.05, [&] { fired.push_back(50); });
  tree.create_timer(0.02, [&] { fired.push_back(20); });
  TimerHandle cancelled = tree.create_timer(0.03, [&] { fired.push_back(30); });
  TimerHandle t = tree.create_timer(0.02, [&] { fired.push_back(21); });  // same time: made later
  EXPECT_TRUE(t.active());
  EXPECT_NEAR(t.time_left(), 0.02, 1e-12);
  cancelled.cancel();
  // Four were made and a cancelled one leaves the count at once, not when its time would have
  // come.
  EXPECT_EQ(tree.timer_count(), 3u);
  for (int i = 0; i < 6; ++i) {
    tree.step(0.01);
    if (i == 1) {
      // Both were due at 0.02 and fire in the order they were made.
      EXPECT_EQ(fired, (std::vector<int>{20, 21}));
    }
  }
  EXPECT_EQ(fired, (std::vector<int>{20, 21, 50}));
  EXPECT_FALSE(t.active());
  EXPECT_EQ(tree.timer_count(), 0u);
}

TEST(SceneTree, TimerMadeByATimerWaitsForTheNextFrame) {
  SceneTree tree;
  int inner = 0;
  std::function<void()> rearm;
  rearm = [&] {
    ++inner;
    tree.create_timer(0.0, rearm);  // would loop forever within one pass if run at once
  };
  tree.create_timer(0.0, rearm);
  tree.step(0.01);
  // A delay of zero is due at once, yet the timer made inside the callback is left for the next
  // step.
  EXPECT_EQ(inner, 1);
  tree.step(0.01);
  EXPECT_EQ(inner, 2);
}

TEST(SceneTree, NodeBoundTimerIsDroppedWithItsNode) {
  SceneTree tree;
  Node& view = tree.root().make_child<Node>("Vista");
  int calls = 0;
  TimerHandle h = view.create_timer(0.1, [&] { ++calls; });
  // A timer can be tied to a node through the node itself or by naming it as owner to the tree.
  // Both must be dropped.
  tree.create_timer(0.1, view, [&] { ++calls; });
  view.free();
  EXPECT_FALSE(h.active());
  for (int i = 0; i < 20; ++i) tree.step(0.01);
  EXPECT_EQ(calls, 0);
}

TEST(SceneTree, DelayedCallDoesNothingOnceItsNodeLeftTheTree) {
  SceneTree tree;
  Node& controller = tree.root().make_child<Node>("Controlador");
  std::vector<std::string> calls;
  controller.later(0.0, [&] { calls.push_back("now"); });
  controller.later(-1.0, [&] { calls.push_back("negative"); });
  // Delays of zero or less run inside the call itself, without waiting for a step.
  EXPECT_EQ(calls, (std::vector<std::string>{"now", "negative"}));
  controller.later(0.05, [&] { calls.push_back("in tree"); });
  tree.step(0.06);
  EXPECT_EQ(calls.back(), "in tree");

  controller.later(0.05, [&] { calls.push_back("left the tree"); });
  std::unique_ptr<Node> out = tree.root().remove_child(controller);  // still exists
  tree.step(0.06);
  // Scheduled while outside the tree, this call stays silent even though the node is back before
  // the time is up.
  controller.later(0.05, [&] { calls.push_back("scheduled outside"); });
  tree.root().add_child(std::move(out));
  tree.step(0.06);
  // Still the three from before: "now", "negative" and "in tree".
  EXPECT_EQ(calls.size(), 3u);

  // Back in the tree: delayed calls work again; a freed controller never calls.
  controller.later(0.05, [&] { calls.push_back("again"); });
  tree.step(0.06);
  EXPECT_EQ(calls.back(), "again");
  controller.later(0.05, [&] { calls.push_back("freed"); });
  controller.free();
  tree.step(0.06);
  tree.step(0.06);
  EXPECT_EQ(calls.size(), 4u);
}

TEST(SceneTree, DeferredCallsRunAtEndOfFrameAndSkipFreedOwners) {
  SceneTree tree;
  Node& owner = tree.root().make_child<Node>("Dueño");
  std::vector<int> calls;
  tree.call_deferred([&] {
    calls.push_back(1);
    // Added while the queue is being worked off, this call goes to its end, after the 2 queued
    // below but within the same step.
    tree.call_deferred([&] { calls.push_back(3); });  // same flush
  });
  owner.call_deferred([&] { calls.push_back(2); });
  // The free is queued too, so it runs between the owner's two calls: the first is made and the
  // second is skipped.
  tree.call_deferred([&] { owner.free(); });
  owner.call_deferred([&] { calls.push_back(99); });  // its owner is gone by its turn
  EXPECT_TRUE(calls.empty());
  tree.step(0.0);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

  Node& gone = tree.root().make_child<Node>("Ido");
  gone.call_deferred([&] { calls.push_back(100); });
  // Here the owner is gone before the flush even starts.
  gone.free();
  tree.step(0.0);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST(SceneTree, TimeAndFps) {
  SceneTree tree;
  for (int i = 0; i < 120; ++i) tree.step(1.0 / 60.0);
  EXPECT_NEAR(tree.time(), 2.0, 1e-9);
  EXPECT_NEAR(tree.fps(), 60.0, 0.6);
  EXPECT_DOUBLE_EQ(tree.frame_delta(), 1.0 / 60.0);
}

TEST(SceneTree, ShutdownRunsExitNotificationsSafely) {
  // Declared outside the inner scope, because the handlers write to it while the tree is being
  // destroyed.
  int exits = 0;
  {
    SceneTree tree;
    Node& a = tree.root().make_child<Node>("A");
    a.make_child<Node>("B").tree_exiting.connect([&] { ++exits; });
    a.tree_exiting.connect([&] {
      ++exits;
      // Making a timer and queueing a free during destruction must be harmless: no later frame
      // will come to handle either.
      tree.create_timer(1.0, [] {});
      a.queue_free();
    });
  }
  // One for each node: the queue_free in A's handler must not cause a second exit.
  EXPECT_EQ(exits, 2);
}

}  // namespace
}  // namespace zerav
