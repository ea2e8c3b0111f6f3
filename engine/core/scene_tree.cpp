/*
 * Runs the frames of a node tree: step() advances the clock, ends timed pauses, runs the fixed
 * physics ticks that are due, then per-frame processing, timers, tweens, deferred calls and queued
 * frees, in that order. Callbacks may add or remove nodes, so a list being walked is not shrunk
 * under the walk: entries are nulled, or new work goes to a second list. Processing lists and
 * groups hold plain pointers, so a node must be unregistered before it dies; queued work holds
 * handles or a shared life record instead.
 */
#include "engine/core/scene_tree.hpp"

#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {
// Frame deltas are summed in doubles; this absorbs their rounding when a due time is reached.
constexpr double TIME_EPS = 1e-9;
// Bounds the flushes of deferred calls and frees that keep queueing more of themselves.
constexpr int MAX_FLUSH_ROUNDS = 64;
}  // namespace

namespace detail {

// Owned by the timer heap and only watched by TimerHandle. The bound flag tells a timer made
// without an owner from one whose owner has died, where owner->node is null.
struct TimerRec {
  double due = 0.0;
  uint64_t seq = 0;
  std::function<void()> fn;
  std::shared_ptr<NodeLife> owner;
  SceneTree* tree = nullptr;
  bool bound = false;
  bool needs_in_tree = false;
  bool cancelled = false;
  bool fired = false;

  bool active() const { return !cancelled && !fired && (!bound || owner->node); }
};

}  // namespace detail

// --- TimerHandle ----------------------------------------------------------------------------

void TimerHandle::cancel() {
  // The record stays in the heap and is thrown away when it reaches the front, since taking it
  // from the middle would break the heap order.
  if (auto r = rec_.lock()) {
    r->cancelled = true;
    r->fn = nullptr;  // release what the callback holds now
  }
}

bool TimerHandle::active() const {
  auto r = rec_.lock();
  return r && r->active();
}

double TimerHandle::time_left() const {
  auto r = rec_.lock();
  if (!r || !r->active()) return 0.0;
  return std::max(0.0, r->due - r->tree->time());
}

// --- Processing lists -----------------------------------------------------------------------

void SceneTree::ProcessList::add(Node& n) {
  n.*slot = static_cast<uint32_t>(nodes.size());
  nodes.push_back(&n);
  dirty = true;
}

void SceneTree::ProcessList::remove(Node& n) {
  // Leaves a hole instead of erasing, so the indexes of a running pass and the slots of the other
  // nodes stay right until prepare().
  const uint32_t i = n.*slot;
  if (i < nodes.size() && nodes[i] == &n) nodes[i] = nullptr;
  n.*slot = UINT32_MAX;
  dirty = true;
}

void SceneTree::ProcessList::prepare() {
  if (!dirty) return;
  // Holes go first because the comparison dereferences both pointers. Lower priority_ runs first,
  // and enter_seq_ settles ties, so nodes of equal priority run in the order they entered the
  // tree.
  std::erase(nodes, nullptr);
  std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
    if (a->priority_ != b->priority_) return a->priority_ < b->priority_;
    return a->enter_seq_ < b->enter_seq_;
  });
  // remove() finds a node by its slot, so the slots must follow the sorted positions.
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->*slot = static_cast<uint32_t>(i);
  dirty = false;
}

// --- Tree -----------------------------------------------------------------------------------

SceneTree::SceneTree() {
  // Set before the root enters, since the lists write each node's index through these member
  // pointers.
  process_list_.slot = &Node::process_slot_;
  physics_list_.slot = &Node::physics_slot_;
  root_ = std::make_unique<Node>("root");
  begin_propagation();
  root_->propagate_enter(this);
  root_->propagate_ready();
  end_propagation();
}

SceneTree::~SceneTree() {
  shutting_down_ = true;
  // No end_propagation() follows, so frees deferred during the exit are not carried out; the list
  // is dropped instead.
  begin_propagation();
  root_->propagate_exit();
  // Whatever the exit handlers asked for dies with the tree.
  pending_frees_.clear();
  // Callbacks go before root_, so that whatever they hold is released while the root still exists.
  timers_.clear();
  tweens_.clear();
  new_tweens_.clear();
  deferred_.clear();
  deferred_running_.clear();
  free_queue_.clear();
  root_.reset();
}

void SceneTree::register_node(Node& n) {
  n.enter_seq_ = ++enter_seq_;
  for (const std::string& g : n.groups_) group_add(g, n);
  update_processing(n);
}

void SceneTree::unregister_node(Node& n) {
  for (const std::string& g : n.groups_) group_remove(g, n);
  if (n.process_slot_ != UINT32_MAX) process_list_.remove(n);
  if (n.physics_slot_ != UINT32_MAX) physics_list_.remove(n);
}

// Brings both lists in line with what the node wants now. The slot doubles as the membership mark,
// with UINT32_MAX for absent, so repeated calls change nothing.
void SceneTree::update_processing(Node& n) {
  const bool in = n.tree_ == this;
  const bool want_process = in && n.wants_process();
  if (want_process && n.process_slot_ == UINT32_MAX) process_list_.add(n);
  if (!want_process && n.process_slot_ != UINT32_MAX) process_list_.remove(n);
  const bool want_physics = in && n.wants_physics();
  if (want_physics && n.physics_slot_ == UINT32_MAX) physics_list_.add(n);
  if (!want_physics && n.physics_slot_ != UINT32_MAX) physics_list_.remove(n);
}

void SceneTree::end_propagation() {
  // Calls nest, and only the outermost one frees; doing it sooner could destroy nodes that a walk
  // further up is still visiting.
  if (--propagating_ > 0 || pending_frees_.empty() || shutting_down_) return;
  std::vector<NodeHandle> batch;
  batch.swap(pending_frees_);
  for (NodeHandle& h : batch) {
    Node* n = h.get();
    // A node taken out of the tree meanwhile belongs to whoever took it.
    if (n && n->parent_) n->free();
  }
}

void SceneTree::defer_free(Node& n) {
  pending_frees_.emplace_back(n);
}

void SceneTree::queue_free(Node& n) {
  free_queue_.emplace_back(n);
}

void SceneTree::track_timed_pause(Node& n) {
  timed_pauses_.emplace_back(n);
}

// --- Groups ---------------------------------------------------------------------------------

SceneTree::Group* SceneTree::find_group(std::string_view name) {
  auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : &it->second;
}

const SceneTree::Group* SceneTree::find_group(std::string_view name) const {
  auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : &it->second;
}

void SceneTree::group_add(std::string_view name, Node& n) {
  Group* g = find_group(name);
  if (!g) g = &groups_.emplace(std::string(name), Group{}).first->second;
  g->members.push_back(&n);
  ++g->live;
}

void SceneTree::group_remove(std::string_view name, Node& n) {
  Group* g = find_group(name);
  if (!g) return;
  auto it = std::find(g->members.begin(), g->members.end(), &n);
  if (it == g->members.end()) return;
  if (g->iterating > 0) {
    *it = nullptr;
    g->dirty = true;
  } else {
    g->members.erase(it);
  }
  --g->live;
}

void SceneTree::compact_group(Group& g) {
  if (!g.dirty) return;
  std::erase(g.members, nullptr);
  g.dirty = false;
}

size_t SceneTree::group_count(std::string_view group) const {
  const Group* g = find_group(group);
  return g ? g->live : 0;
}

std::vector<Node*> SceneTree::group_members(std::string_view group) const {
  std::vector<Node*> out;
  if (const Group* g = find_group(group)) {
    for (Node* m : g->members) {
      if (m) out.push_back(m);
    }
  }
  return out;
}

Node* SceneTree::first_in_group(std::string_view group) const {
  if (const Group* g = find_group(group)) {
    for (Node* m : g->members) {
      if (m) return m;
    }
  }
  return nullptr;
}

// --- Deferred calls, timers, tweens ---------------------------------------------------------

void SceneTree::call_deferred(std::function<void()> fn) {
  if (fn) deferred_.push_back(Deferred{std::move(fn), {}, false});
}

void SceneTree::call_deferred(Node& owner, std::function<void()> fn) {
  if (fn) deferred_.push_back(Deferred{std::move(fn), NodeHandle(owner), true});
}

TimerHandle SceneTree::create_timer(double seconds, std::function<void()> fn) {
  return add_timer(seconds, std::move(fn), nullptr, false, false);
}

TimerHandle SceneTree::create_timer(double seconds, Node& owner, std::function<void()> fn,
                                    bool needs_in_tree) {
  return add_timer(seconds, std::move(fn), detail::life_of(owner), true, needs_in_tree);
}

// The standard heap keeps its greatest element in front, so the order is reversed to bring up the
// earliest due time, and the older timer among equals.
static bool timer_later(const std::shared_ptr<detail::TimerRec>& a,
                        const std::shared_ptr<detail::TimerRec>& b) {
  if (a->due != b->due) return a->due > b->due;
  return a->seq > b->seq;
}

TimerHandle SceneTree::add_timer(double seconds, std::function<void()> fn,
                                 std::shared_ptr<detail::NodeLife> owner, bool bound,
                                 bool needs_in_tree) {
  if (!fn) return {};
  // An infinite time is treated like a negative or NaN one: the timer is due at once, not put off
  // forever.
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  auto rec = std::make_shared<detail::TimerRec>();
  rec->due = time_ + seconds;
  rec->seq = timer_seq_++;
  rec->fn = std::move(fn);
  rec->owner = std::move(owner);
  rec->tree = this;
  rec->bound = bound;
  rec->needs_in_tree = needs_in_tree;
  TimerHandle handle{std::weak_ptr<detail::TimerRec>(rec)};
  timers_.push_back(std::move(rec));
  std::push_heap(timers_.begin(), timers_.end(), timer_later);
  return handle;
}

size_t SceneTree::timer_count() const {
  size_t n = 0;
  for (const auto& t : timers_) n += t->active() ? 1 : 0;
  return n;
}

Tween& SceneTree::create_tween() {
  return add_tween(nullptr);
}

Tween& SceneTree::add_tween(Node* bound) {
  auto t = std::make_shared<Tween>();
  t->self_ = t;
  if (bound) {
    t->bound_ = detail::life_of(*bound);
    t->has_bound_ = true;
  }
  Tween& ref = *t;
  (in_tween_pass_ ? new_tweens_ : tweens_).push_back(std::move(t));
  return ref;
}

// --- Main loop ------------------------------------------------------------------------------

void SceneTree::step(double frame_delta) {
  if (in_step_) {
    log::error("step: llamado desde dentro de un cuadro; se ignora");
    return;
  }
  in_step_ = true;
  if (!std::isfinite(frame_delta) || frame_delta < 0.0) frame_delta = 0.0;
  frame_delta_ = frame_delta;
  // The clock and the pauses move first, so a node whose timed pause ends this frame can already
  // run in it, and timers made by callbacks count from the new time.
  time_ += frame_delta;
  expire_pauses();

  accumulator_ += frame_delta;
  ticks_this_frame_ = 0;
  // A frame of 2.5 FIXED_DELTA on an empty accumulator runs two ticks, if max_ticks_ allows, and
  // leaves half a tick, so tick_fraction_ becomes 0.5.
  while (accumulator_ + TIME_EPS >= FIXED_DELTA) {
    if (ticks_this_frame_ >= max_ticks_) {
      // Too far behind (a long frame, a stall): drop the whole ticks still owed.
      const double owed = std::floor((accumulator_ + TIME_EPS) / FIXED_DELTA);
      accumulator_ = std::max(0.0, accumulator_ - owed * FIXED_DELTA);
      break;
    }
    run_physics(FIXED_DELTA);
    accumulator_ -= FIXED_DELTA;
    ++ticks_this_frame_;
    ++ticks_run_;
  }
  // TIME_EPS can start a tick slightly early and leave the accumulator just below 0.
  accumulator_ = std::clamp(accumulator_, 0.0, FIXED_DELTA);
  tick_fraction_ = std::clamp(accumulator_ / FIXED_DELTA, 0.0, 1.0);
  if (tick_fraction_ >= 1.0) tick_fraction_ = 0.0;

  run_process(frame_delta);
  run_timers();
  run_tweens(frame_delta);
  // Deferred calls go before the frees, so they still find nodes that are queued for freeing.
  flush_deferred();
  flush_free_queue();

  in_step_ = false;
  ++frame_count_;
  ++fps_frames_;
  fps_window_ += frame_delta;
  if (fps_window_ >= 1.0) {
    fps_ = fps_frames_ / fps_window_;
    fps_frames_ = 0;
    fps_window_ = 0.0;
  }
}

void SceneTree::expire_pauses() {
  for (size_t i = 0; i < timed_pauses_.size();) {
    Node* n = timed_pauses_[i].get();
    // The flag is checked as well as the node, so an entry for a pause already ended, or a second
    // entry for the same node, is dropped without effect.
    const bool gone = !n || !(n->flags_ & Node::PAUSE_TIMED);
    if (!gone && n->pause_until_ > time_ + TIME_EPS) {
      ++i;
      continue;
    }
    if (!gone) {
      n->flags_ &= ~Node::PAUSE_TIMED;
      n->update_pause_effective();
    }
    // The last entry takes this place and i stays, so that entry is examined next.
    timed_pauses_[i] = std::move(timed_pauses_.back());
    timed_pauses_.pop_back();
  }
}

void SceneTree::run_physics(double delta) {
  in_physics_ = true;
  physics_list_.prepare();
  // Nodes added during the pass are appended and wait for the next tick.
  const size_t n = physics_list_.nodes.size();
  // Goes by index because an addition may reallocate the vector; a node removed during the pass
  // shows up as null.
  for (size_t i = 0; i < n; ++i) {
    Node* node = physics_list_.nodes[i];
    if (node && !node->is_paused()) node->physics_process(delta);
  }
  in_physics_ = false;
}

void SceneTree::run_process(double delta) {
  process_list_.prepare();
  const size_t n = process_list_.nodes.size();
  for (size_t i = 0; i < n; ++i) {
    Node* node = process_list_.nodes[i];
    if (node && !node->is_paused()) node->process(delta);
  }
}

void SceneTree::run_timers() {
  // Timers made by a callback of this pass wait for the next frame, even at 0 s.
  const uint64_t seq_limit = timer_seq_;
  while (!timers_.empty()) {
    const std::shared_ptr<detail::TimerRec>& top = timers_.front();
    // Worked out before pop_heap, which moves the entries that top refers to.
    const bool dead = !top->active();
    if (!dead && (top->due > time_ + TIME_EPS || top->seq >= seq_limit)) break;
    std::pop_heap(timers_.begin(), timers_.end(), timer_later);
    std::shared_ptr<detail::TimerRec> rec = std::move(timers_.back());
    timers_.pop_back();
    if (dead) continue;
    // Set before the callback, so the timer's handle reads as inactive inside it. If the owner
    // must be in the tree and is not, the timer is spent, not postponed.
    rec->fired = true;
    if (rec->needs_in_tree && !rec->owner->node->is_inside_tree()) continue;
    // Moved out so that cancel() called from within the callback does not destroy the function
    // being run.
    std::function<void()> fn = std::move(rec->fn);
    fn();
  }
}

void SceneTree::run_tweens(double delta) {
  in_tween_pass_ = true;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    if (t.stopped() || t.finished_) continue;
    if (t.has_bound_) {
      const Node* n = t.bound_->node;
      // A bound tween holds its progress while the node is outside the tree or paused, and goes on
      // later.
      if (!n->is_inside_tree() || n->is_paused()) continue;
    }
    t.advance(delta);
  }
  std::erase_if(tweens_,
                [](const std::shared_ptr<Tween>& t) { return t->stopped() || t->finished_; });
  in_tween_pass_ = false;
  for (auto& t : new_tweens_) tweens_.push_back(std::move(t));
  new_tweens_.clear();
}

void SceneTree::flush_deferred() {
  for (int round = 0; round < MAX_FLUSH_ROUNDS && !deferred_.empty(); ++round) {
    deferred_running_.swap(deferred_);
    for (Deferred& d : deferred_running_) {
      // Checked right before each call, as an earlier one may have freed the owner.
      if (d.bound && !d.owner.valid()) continue;
      d.fn();
    }
    deferred_running_.clear();
  }
  if (!deferred_.empty()) {
    log::warn(
        "las llamadas diferidas piden más llamadas diferidas; quedan {} para el próximo cuadro",
        deferred_.size());
  }
}

void SceneTree::flush_free_queue() {
  for (int round = 0; round < MAX_FLUSH_ROUNDS && !free_queue_.empty(); ++round) {
    std::vector<NodeHandle> batch;
    batch.swap(free_queue_);
    for (NodeHandle& h : batch) {
      Node* n = h.get();
      // An earlier free in the batch can take this node with it, as when a parent and its child
      // are both queued.
      if (!n) continue;
      if (!n->parent_) {
        // Taken out of the tree since: its new owner decides.
        n->flags_ &= ~Node::QUEUED_FREE;
        continue;
      }
      n->free();
    }
  }
}

}  // namespace zerav
