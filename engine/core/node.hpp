// The node tree: named nodes that own their children, with groups, metas, per-frame and fixed-rate
// processing, subtree pause (hit-stop), deferred and immediate freeing and weak handles.
//
// Sections: Node (identity, children, search, groups, metas, processing, pause, freeing, timers
// and tweens, notifications).
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zerav {

class SceneTree;
class Node3D;

class Node {
 public:
  Node();
  explicit Node(std::string name);
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- Identity -------------------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  Node* parent() const { return parent_; }
  // The tree this node is in, or null when it is not inside one.
  SceneTree* tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }
  bool is_ready() const { return (flags_ & READY_DONE) != 0; }
  NodeHandle handle() { return NodeHandle(*this); }

  // A node "with behaviour" carries logic of its own, unlike plain containers and drawables
  // (static batching leaves such subtrees alone). Classes with logic set it in their constructor.
  void set_behaviour(bool on) { set_flag(BEHAVIOUR, on); }
  bool has_behaviour() const { return (flags_ & BEHAVIOUR) != 0; }

  // This node as a 3D node, or null; cheaper than a dynamic_cast.
  Node3D* as_node3d();
  const Node3D* as_node3d() const;
  bool is_node3d() const { return (flags_ & IS_NODE3D) != 0; }
  template <class T>
  T* as() {
    return dynamic_cast<T*>(this);
  }
  template <class T>
  const T* as() const {
    return dynamic_cast<const T*>(this);
  }

  // --- Children -------------------------------------------------------------------------------
  // Takes ownership of a (non-null) child; when this node is inside a tree the child and its
  // subtree enter it and get `ready` once. Returns the child.
  template <class T>
  T& add_child(std::unique_ptr<T> child) {
    static_assert(std::is_base_of_v<Node, T>);
    T& ref = *child;
    attach(std::unique_ptr<Node>(std::move(child)), children_.size());
    return ref;
  }
  // Builds a child in place: `auto& body = world.make_child<Node3D>("Cuerpo");`.
  template <class T = Node, class... A>
  T& make_child(A&&... args) {
    return add_child(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Detaches `child` (it leaves the tree first) and hands its ownership back. Null when it is
  // not a child. Not from inside the child's own enter/ready/exit notifications (defer it).
  std::unique_ptr<Node> remove_child(Node& child);
  // Moves this node under `new_parent` (at its end). With `keep_global_pose` a 3D node keeps
  // its world transform. Refused (logged) when `new_parent` lies inside this node.
  bool reparent(Node& new_parent, bool keep_global_pose = true);
  // Moves `child` to `index` among its siblings (clamped).
  void move_child(Node& child, size_t index);

  size_t child_count() const { return children_.size(); }
  Node* child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  // Index among the parent's children; 0 for a node without parent.
  size_t index_in_parent() const;

  // Iteration over the children as Node&.
  class ChildIterator {
   public:
    using Base = std::vector<std::unique_ptr<Node>>::const_iterator;
    explicit ChildIterator(Base it) : it_(it) {}
    Node& operator*() const { return **it_; }
    Node* operator->() const { return it_->get(); }
    ChildIterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const ChildIterator& o) const { return it_ == o.it_; }
    bool operator!=(const ChildIterator& o) const { return it_ != o.it_; }

   private:
    Base it_;
  };
  struct ChildRange {
    const std::vector<std::unique_ptr<Node>>* v;
    ChildIterator begin() const { return ChildIterator(v->begin()); }
    ChildIterator end() const { return ChildIterator(v->end()); }
    size_t size() const { return v->size(); }
  };
  // Do not add or remove children while iterating this range; use descendants() for that.
  ChildRange children() const { return ChildRange{&children_}; }

  // --- Search ---------------------------------------------------------------------------------
  // A direct child by name.
  Node* find_child(std::string_view name) const;
  // The first node named `name` below this one at any depth (depth first, in child order).
  Node* find(std::string_view name) const;
  template <class T>
  T* find_as(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }
  // The nearest ancestor of type T, or null.
  template <class T>
  T* find_ancestor() const {
    for (Node* p = parent_; p; p = p->parent_) {
      if (auto* t = dynamic_cast<T*>(p)) return t;
    }
    return nullptr;
  }
  bool is_ancestor_of(const Node& other) const;

  // Visits every node below this one, parent before children. When `f` returns bool, false
  // skips that node's children. The tree must not change during the walk.
  template <class F>
  void for_each_descendant(F&& f) const {
    for (const auto& c : children_) c->visit(f);
  }
  // Every node below this one, parent before children: a snapshot that stays usable while the
  // tree changes (take handles if nodes may be freed meanwhile).
  std::vector<Node*> descendants() const;

  // --- Groups ---------------------------------------------------------------------------------
  // Membership is kept by the node; the tree lists the members that are inside it.
  void add_to_group(std::string_view group);
  void remove_from_group(std::string_view group);
  bool is_in_group(std::string_view group) const;
  const std::vector<std::string>& groups() const { return groups_; }

  // --- Metas ----------------------------------------------------------------------------------
  void set_meta(std::string_view key, Value value) { metas_.set(key, std::move(value)); }
  // Nil when missing.
  const Value& get_meta(std::string_view key) const { return metas_.get(key); }
  bool has_meta(std::string_view key) const { return metas_.has(key); }
  void remove_meta(std::string_view key) { metas_.erase(key); }
  // Typed reads with defaults: `n.metas().get_float("span", 1.0)`.
  const Dict& metas() const { return metas_; }

  // --- Processing -----------------------------------------------------------------------------
  // Per node, on by default; a class that does not override process()/physics_process() costs
  // nothing after its first frame.
  void set_process(bool on);
  bool is_processing() const { return (flags_ & PROCESS_ON) != 0; }
  void set_physics_process(bool on);
  bool is_physics_processing() const { return (flags_ & PHYSICS_ON) != 0; }
  // Lower runs first, within both the frame and the fixed tick; equal priorities run in the
  // order the nodes entered the tree.
  void set_process_priority(int priority);
  int process_priority() const { return priority_; }

  // --- Pause (hit-stop) -----------------------------------------------------------------------
  // A paused node and everything below it get no process/physics_process and their bound
  // tweens stand still. Timers keep running.
  void set_paused(bool paused);
  // Pauses this subtree for `seconds` of tree time; a later call extends a running pause (the
  // later end wins). Does nothing outside a tree.
  void pause_for(double seconds);
  // True when this node or an ancestor is paused.
  bool is_paused() const { return (flags_ & PAUSE_EFFECTIVE) != 0; }

  // --- Freeing --------------------------------------------------------------------------------
  // Frees this node (and its subtree) at the end of the current frame; it stays valid until
  // then. Outside a tree it logs and does nothing (the owner of the unique_ptr frees it).
  void queue_free();
  bool is_queued_for_deletion() const { return (flags_ & QUEUED_FREE) != 0; }
  // Frees now: the node leaves the tree, is detached and destroyed. Inside an enter/exit
  // notification it is put off until that notification returns. From inside one of its own
  // handlers, touch no member afterwards (prefer queue_free there).
  void free();

  // --- Timers, deferred calls and tweens bound to this node -----------------------------------
  // The delayed-call operation: at 0 s or less calls now; else calls after `seconds` only if
  // this node still exists and is inside the tree then.
  void later(double seconds, std::function<void()> fn);
  // A one-shot timer that is dropped if this node is freed first. Needs a tree.
  TimerHandle create_timer(double seconds, std::function<void()> fn);
  // Calls `fn` at the end of this frame unless this node has been freed by then.
  void call_deferred(std::function<void()> fn);
  // A tween bound to this node: it dies with it and pauses with its subtree. Outside a tree it
  // logs and returns an inert tween that ignores everything.
  Tween& create_tween();

  // --- Notifications --------------------------------------------------------------------------
  Signal<> tree_entered;  // after enter_tree(), before ready
  Signal<> became_ready;  // once, after ready()
  Signal<> tree_exiting;  // while still inside the tree, after exit_tree()

 protected:
  // Called on entering a tree, parent first.
  virtual void enter_tree() {}
  // Called once in the node's life, after its children are ready.
  virtual void ready() {}
  // Called on leaving a tree, children first.
  virtual void exit_tree() {}
  // Called when the parent changes (also to none).
  virtual void parent_changed() {}

  void mark_node3d() { flags_ |= IS_NODE3D; }

 private:
  friend class SceneTree;
  friend std::shared_ptr<detail::NodeLife> detail::life_of(Node& node);

  // Per-frame and fixed-rate work; override (with any access) to get called. They are private
  // here so that overrides never call the base versions, which only mark "not overridden".
  virtual void process(double delta);
  virtual void physics_process(double delta);

  enum Flag : uint32_t {
    READY_DONE = 1u << 0,
    BEHAVIOUR = 1u << 1,
    IS_NODE3D = 1u << 2,
    PROCESS_ON = 1u << 3,
    PHYSICS_ON = 1u << 4,
    PROCESS_DEFAULT = 1u << 5,  // process() found not overridden
    PHYSICS_DEFAULT = 1u << 6,
    PAUSE_SELF = 1u << 7,   // set_paused(true)
    PAUSE_TIMED = 1u << 8,  // pause_for running
    PAUSE_EFFECTIVE = 1u << 9,
    QUEUED_FREE = 1u << 10,
    EXITING = 1u << 11,
  };
  void set_flag(uint32_t f, bool on) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }

  void attach(std::unique_ptr<Node> child, size_t index);
  std::unique_ptr<Node> detach(Node& child);  // assumes child has left the tree
  void propagate_enter(SceneTree* tree);
  void propagate_ready();
  void propagate_exit();
  void update_pause_effective();
  bool wants_process() const { return (flags_ & (PROCESS_ON | PROCESS_DEFAULT)) == PROCESS_ON; }
  bool wants_physics() const { return (flags_ & (PHYSICS_ON | PHYSICS_DEFAULT)) == PHYSICS_ON; }

  template <class F>
  void visit(F& f) {
    if constexpr (std::is_same_v<decltype(f(*this)), bool>) {
      if (!f(*this)) return;
    } else {
      f(*this);
    }
    for (const auto& c : children_) c->visit(f);
  }

  std::string name_;
  Node* parent_ = nullptr;
  SceneTree* tree_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::string> groups_;
  Dict metas_;
  std::shared_ptr<detail::NodeLife> life_;
  uint32_t flags_ = PROCESS_ON | PHYSICS_ON;
  int priority_ = 0;
  // Bookkeeping of the tree's processing lists.
  uint64_t enter_seq_ = 0;
  uint32_t process_slot_ = UINT32_MAX;
  uint32_t physics_slot_ = UINT32_MAX;
  double pause_until_ = 0.0;
};

}  // namespace zerav
