// The scene tree and its main loop: fixed 60 Hz ticks from an accumulator, the per-frame pass in
// priority order, timers, tweens, end-of-frame deferred calls and the free queue. Headless: the
// application polls events before step() and draws after it.
//
// Sections: SceneTree (loop, groups, deferred calls, timers, tweens, hooks).
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/weak_ref.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zerav {

class SceneTree {
 public:
  static constexpr double FIXED_DELTA = 1.0 / 60.0;
  static constexpr int DEFAULT_MAX_TICKS_PER_FRAME = 8;

  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // The root node ("root"); it is inside the tree from the start and cannot be freed.
  Node& root() { return *root_; }

  // --- Main loop ------------------------------------------------------------------------------
  // One frame: the due fixed ticks (at most max_ticks_per_frame; older excess time is dropped),
  // then process(frame_delta) in priority order, then timers, then tweens, then deferred calls,
  // then the free queue. A negative or non-finite delta counts as 0.
  void step(double frame_delta);
  void set_max_ticks_per_frame(int ticks) { max_ticks_ = ticks < 1 ? 1 : ticks; }
  int max_ticks_per_frame() const { return max_ticks_; }

  // Share of the fixed interval elapsed since the last tick, in [0, 1), for tick smoothing.
  double tick_fraction() const { return tick_fraction_; }
  int ticks_this_frame() const { return ticks_this_frame_; }
  uint64_t ticks_run() const { return ticks_run_; }
  uint64_t frame_count() const { return frame_count_; }
  // Seconds of frame time since the tree began (sum of frame deltas).
  double time() const { return time_; }
  double frame_delta() const { return frame_delta_; }
  // Frames per second over the last whole second of frame time (0 before the first second).
  double fps() const { return fps_; }
  bool in_physics_tick() const { return in_physics_; }

  // --- Groups ---------------------------------------------------------------------------------
  size_t group_count(std::string_view group) const;
  // Members inside this tree, in joining order (a snapshot).
  std::vector<Node*> group_members(std::string_view group) const;
  Node* first_in_group(std::string_view group) const;
  // Calls f(Node&) on every member. Members may join, leave or be freed meanwhile: a member
  // freed before its turn is skipped, members joining are left for the next call.
  template <class F>
  void call_group(std::string_view group, F&& f) {
    Group* g = find_group(group);
    if (!g) return;
    ++g->iterating;
    const size_t n = g->members.size();
    for (size_t i = 0; i < n; ++i) {
      if (Node* m = g->members[i]) f(*m);
    }
    if (--g->iterating == 0) compact_group(*g);
  }
  // Calls f(T&) on every member that is a T.
  template <class T, class F>
  void call_group_as(std::string_view group, F&& f) {
    call_group(group, [&f](Node& n) {
      if (auto* t = dynamic_cast<T*>(&n)) f(*t);
    });
  }

  // --- Deferred calls, timers, tweens ---------------------------------------------------------
  // Runs `fn` at the end of this frame (calls deferred meanwhile run in the same flush).
  void call_deferred(std::function<void()> fn);
  // As above, skipped when `owner` has been freed by then.
  void call_deferred(Node& owner, std::function<void()> fn);
  // A one-shot scene timer; fires in the first frame whose time reaches now + seconds.
  TimerHandle create_timer(double seconds, std::function<void()> fn);
  // A timer bound to `owner`'s lifetime; with `needs_in_tree` it also does nothing when the
  // owner is outside the tree when it is due.
  TimerHandle create_timer(double seconds, Node& owner, std::function<void()> fn,
                           bool needs_in_tree = false);
  size_t timer_count() const;
  // A tween not bound to any node; it lives until it finishes or is killed.
  Tween& create_tween();
  size_t tween_count() const { return tweens_.size() + new_tweens_.size(); }

  // --- Freeing --------------------------------------------------------------------------------
  size_t queued_free_count() const { return free_queue_.size(); }

  // --- Interface ------------------------------------------------------------------------------
  // The node holding this tree's interface (engine/ui's Gui sets itself while inside), or null.
  Node* gui_node() const { return gui_node_; }
  void set_gui_node(Node* node) { gui_node_ = node; }

  // --- Hooks ----------------------------------------------------------------------------------
  // Every node entering the tree, after its enter_tree() and before its ready().
  Signal<Node&> node_added;
  // Every node leaving the tree, after its exit notifications (it still counts as inside).
  Signal<Node&> node_removed;

 private:
  friend class Node;

  Node* gui_node_ = nullptr;

  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Group {
    std::vector<Node*> members;  // null while removed during a call_group
    size_t live = 0;
    int iterating = 0;
    bool dirty = false;
  };
  // Nodes that process, sorted by (priority, entry order) before each pass. Nodes leave as a
  // null slot so that a pass can run while the list changes.
  struct ProcessList {
    std::vector<Node*> nodes;
    uint32_t Node::*slot;
    bool dirty = false;
    void add(Node& n);
    void remove(Node& n);
    void prepare();
  };
  struct Deferred {
    std::function<void()> fn;
    NodeHandle owner;
    bool bound;
  };

  Group* find_group(std::string_view name);
  const Group* find_group(std::string_view name) const;
  void compact_group(Group& g);
  void group_add(std::string_view name, Node& n);
  void group_remove(std::string_view name, Node& n);

  void register_node(Node& n);    // on entering
  void unregister_node(Node& n);  // on leaving
  void update_processing(Node& n);
  void begin_propagation() { ++propagating_; }
  void end_propagation();
  void defer_free(Node& n);
  void queue_free(Node& n);
  void track_timed_pause(Node& n);
  TimerHandle add_timer(double seconds, std::function<void()> fn,
                        std::shared_ptr<detail::NodeLife> owner, bool bound, bool needs_in_tree);
  Tween& add_tween(Node* bound);

  void expire_pauses();
  void run_physics(double delta);
  void run_process(double delta);
  void run_timers();
  void run_tweens(double delta);
  void flush_deferred();
  void flush_free_queue();

  std::unique_ptr<Node> root_;
  std::unordered_map<std::string, Group, StringHash, std::equal_to<>> groups_;
  ProcessList process_list_;
  ProcessList physics_list_;
  std::vector<std::shared_ptr<detail::TimerRec>> timers_;  // a min-heap on (due, seq)
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<std::shared_ptr<Tween>> new_tweens_;  // made during the tween pass
  std::vector<Deferred> deferred_;
  std::vector<Deferred> deferred_running_;
  std::vector<NodeHandle> free_queue_;
  std::vector<NodeHandle> pending_frees_;  // free() asked during a notification
  std::vector<NodeHandle> timed_pauses_;

  uint64_t enter_seq_ = 0;
  uint64_t timer_seq_ = 0;
  int propagating_ = 0;
  int max_ticks_ = DEFAULT_MAX_TICKS_PER_FRAME;
  double accumulator_ = 0.0;
  double tick_fraction_ = 0.0;
  int ticks_this_frame_ = 0;
  uint64_t ticks_run_ = 0;
  uint64_t frame_count_ = 0;
  double time_ = 0.0;
  double frame_delta_ = 0.0;
  double fps_ = 0.0;
  double fps_window_ = 0.0;
  int fps_frames_ = 0;
  bool in_physics_ = false;
  bool in_tween_pass_ = false;
  bool in_step_ = false;
  bool shutting_down_ = false;
};

}  // namespace zerav
