/*
 * Implements ownership, tree membership, inherited pause and freeing for nodes. A child added
 * under a node inside a tree goes through two passes: the whole subtree enters, parents first, and
 * then becomes ready, children first. Removal runs the exit pass before the parent link is cut.
 * Handlers may change the tree during these passes, so the code checks membership again after each
 * callback, and the tree's propagation counter makes free() wait. Timers hold a shared life record
 * instead of relying on a raw node pointer.
 */
#include "engine/core/node.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"

#include <algorithm>

namespace zerav {

namespace detail {

// The record is made on first request, so a node nobody tracks allocates none. The destructor
// nulls its node pointer, which is how holders learn that the node is gone.
std::shared_ptr<NodeLife> life_of(Node& node) {
  if (!node.life_) {
    node.life_ = std::make_shared<NodeLife>();
    node.life_->node = &node;
  }
  return node.life_;
}

}  // namespace detail

Node::Node() = default;

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  if (life_) life_->node = nullptr;
  // Normally a node leaves its tree before it is destroyed; if not, drop its registrations
  // without notifications so the tree keeps no dangling pointer.
  if (tree_) tree_->unregister_node(*this);
  tree_ = nullptr;
  // Destroys the children now, while this node's remaining members still exist.
  children_.clear();
}

Node3D* Node::as_node3d() {
  // The cast is unchecked and trusts the flag, so only classes derived from Node3D may call
  // mark_node3d().
  return is_node3d() ? static_cast<Node3D*>(this) : nullptr;
}
const Node3D* Node::as_node3d() const {
  return is_node3d() ? static_cast<const Node3D*>(this) : nullptr;
}

// --- Children -------------------------------------------------------------------------------

void Node::attach(std::unique_ptr<Node> child, size_t index) {
  if (!child) {
    log::error("add_child: no se dio ningún nodo a '{}'", name_);
    return;
  }
  Node& c = *child;
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  c.parent_ = this;
  c.parent_changed();
  c.update_pause_effective();
  SceneTree* t = tree_;
  // A node that is leaving still has its tree pointer. A child added at that point is attached
  // without entering, or it would join a tree its parent is about to leave.
  if (t && !(flags_ & EXITING)) {
    t->begin_propagation();
    c.propagate_enter(t);
    // An enter handler may already have taken the child out again; it then gets no ready call.
    if (c.tree_ == t) c.propagate_ready();
    t->end_propagation();
  }
}

std::unique_ptr<Node> Node::detach(Node& child) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() != &child) continue;
    std::unique_ptr<Node> owned = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    child.parent_ = nullptr;
    child.parent_changed();
    // The child no longer inherits a pause from its old parent.
    child.update_pause_effective();
    return owned;
  }
  return nullptr;
}

std::unique_ptr<Node> Node::remove_child(Node& child) {
  if (child.parent_ != this) {
    log::error("remove_child: '{}' no es hijo de '{}'", child.name_, name_);
    return nullptr;
  }
  SceneTree* t = child.tree_;
  if (t) {
    t->begin_propagation();
    // The exit pass runs while the child is still linked, so its handlers can reach its parent.
    child.propagate_exit();
  }
  // A handler may have moved the child meanwhile; only take it back if it is still ours.
  std::unique_ptr<Node> owned = child.parent_ == this ? detach(child) : nullptr;
  if (t) t->end_propagation();
  return owned;
}

bool Node::reparent(Node& new_parent, bool keep_global_pose) {
  // Already in place: succeeds without changing the sibling order or sending notifications.
  if (&new_parent == parent_) return true;
  if (&new_parent == this || is_ancestor_of(new_parent)) {
    log::error("reparent: '{}' no puede ir bajo su propio descendiente '{}'", name_,
               new_parent.name_);
    return false;
  }
  if (!parent_) {
    log::error("reparent: '{}' no tiene padre; debe agregarlo su dueño", name_);
    return false;
  }
  Node3D* self3 = keep_global_pose ? as_node3d() : nullptr;
  glm::mat4 global(1.0f);
  // The world transform depends on the current ancestors, so it is read before the node is
  // detached.
  if (self3) global = self3->global_transform();
  std::unique_ptr<Node> owned = parent_->remove_child(*this);
  // Null here means that an exit handler moved the node elsewhere during removal.
  if (!owned) return false;
  // The pose is set before attaching, so enter handlers under the new parent already see the final
  // transform.
  if (self3) self3->set_global_transform_under(&new_parent, global);
  new_parent.attach(std::move(owned), new_parent.children_.size());
  return true;
}

void Node::move_child(Node& child, size_t index) {
  if (child.parent_ != this) return;
  const size_t from = child.index_in_parent();
  // The index is the final position: moving A to 2 in A B C D erases it, leaving B C D, and then
  // inserts it to give B C A D. The node stays in the tree and gets no notifications.
  index = std::min(index, children_.size() - 1);
  if (from == index) return;
  std::unique_ptr<Node> owned = std::move(children_[from]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(from));
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

size_t Node::index_in_parent() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i) {
    if (sib[i].get() == this) return i;
  }
  return 0;
}

// --- Search ---------------------------------------------------------------------------------

Node* Node::find_child(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

Node* Node::find(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* found = c->find(name)) return found;
  }
  return nullptr;
}

// A node doesn't count as its own ancestor, so reparent() tests for that case separately.
bool Node::is_ancestor_of(const Node& other) const {
  for (const Node* p = other.parent_; p; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

std::vector<Node*> Node::descendants() const {
  std::vector<Node*> out;
  for_each_descendant([&out](Node& n) { out.push_back(&n); });
  return out;
}

// --- Tree notifications -------------------------------------------------------------------------
// Handlers may add, remove or free nodes while these run. The child loops re-check their index
// after each call, and free() waits until the outermost notification has returned.

void Node::propagate_enter(SceneTree* t) {
  tree_ = t;
  update_pause_effective();
  t->register_node(*this);
  enter_tree();
  // The handler may have removed this node; the remaining steps belong only to a node still in
  // this tree.
  if (tree_ != t) return;
  tree_entered.emit();
  if (tree_ != t) return;
  t->node_added.emit(*this);
  for (size_t i = 0; i < children_.size() && tree_ == t;) {
    Node* c = children_[i].get();
    // Children added by a handler have already entered through attach(), so they are skipped here.
    if (c->tree_ != t) c->propagate_enter(t);
    // Advances only if the slot still holds the same child. If A in A B removes itself, B slides
    // into slot 0 and is visited next.
    if (i < children_.size() && children_[i].get() == c) ++i;
  }
}

void Node::propagate_ready() {
  SceneTree* t = tree_;
  for (size_t i = 0; i < children_.size() && tree_ == t;) {
    Node* c = children_[i].get();
    if (c->tree_ == t) c->propagate_ready();
    if (i < children_.size() && children_[i].get() == c) ++i;
  }
  if (tree_ != t || (flags_ & READY_DONE)) return;
  // Set before the call, so leaving and re-entering a tree, even from inside ready(), can't run it
  // twice.
  flags_ |= READY_DONE;
  ready();
  if (tree_ == t) became_ready.emit();
}

void Node::propagate_exit() {
  SceneTree* t = tree_;
  flags_ |= EXITING;
  for (size_t i = children_.size(); i > 0;) {
    --i;
    // Handlers may have removed several children, so the walk resumes from the new end. With three
    // children cut to one after the first visit, i is 1, is reset to 1 and then visits slot 0.
    // Children that have already left are skipped by the tree check.
    if (i >= children_.size()) {
      i = children_.size();
      continue;
    }
    Node* c = children_[i].get();
    if (c->tree_ == t) c->propagate_exit();
  }
  exit_tree();
  tree_exiting.emit();
  t->unregister_node(*this);
  // Still counted inside while the hook runs, so that a free() from it is put off too.
  t->node_removed.emit(*this);
  tree_ = nullptr;
  flags_ &= ~EXITING;
}

// --- Groups ---------------------------------------------------------------------------------

void Node::add_to_group(std::string_view group) {
  if (is_in_group(group)) return;
  groups_.emplace_back(group);
  if (tree_) tree_->group_add(group, *this);
}

void Node::remove_from_group(std::string_view group) {
  auto it = std::find(groups_.begin(), groups_.end(), group);
  if (it == groups_.end()) return;
  groups_.erase(it);
  if (tree_) tree_->group_remove(group, *this);
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

// --- Processing -----------------------------------------------------------------------------

void Node::process(double) {
  // Reached only when a class has no override. The flag makes wants_process() false even while
  // PROCESS_ON stays set, so is_processing() still reports true.
  flags_ |= PROCESS_DEFAULT;
  if (tree_) tree_->update_processing(*this);
}

void Node::physics_process(double) {
  flags_ |= PHYSICS_DEFAULT;
  if (tree_) tree_->update_processing(*this);
}

void Node::set_process(bool on) {
  set_flag(PROCESS_ON, on);
  if (tree_) tree_->update_processing(*this);
}

void Node::set_physics_process(bool on) {
  set_flag(PHYSICS_ON, on);
  if (tree_) tree_->update_processing(*this);
}

void Node::set_process_priority(int priority) {
  if (priority == priority_) return;
  priority_ = priority;
  if (tree_) {
    // UINT32_MAX means the node has no slot in that list, so only lists that hold it are marked
    // dirty.
    if (process_slot_ != UINT32_MAX) tree_->process_list_.dirty = true;
    if (physics_slot_ != UINT32_MAX) tree_->physics_list_.dirty = true;
  }
}

// --- Pause ----------------------------------------------------------------------------------

void Node::update_pause_effective() {
  const bool eff = (flags_ & (PAUSE_SELF | PAUSE_TIMED)) || (parent_ && parent_->is_paused());
  // Descendants depend on this node only through its effective flag, so an unchanged value ends
  // the walk. This relies on each change of a pause flag or parent being followed by this call.
  if (eff == is_paused()) return;
  set_flag(PAUSE_EFFECTIVE, eff);
  for (const auto& c : children_) c->update_pause_effective();
}

void Node::set_paused(bool paused) {
  set_flag(PAUSE_SELF, paused);
  if (!paused) set_flag(PAUSE_TIMED, false);  // an explicit resume also ends a timed pause
  update_pause_effective();
}

void Node::pause_for(double seconds) {
  // Written as a negated comparison so that NaN is refused too.
  if (!tree_ || !(seconds > 0.0)) return;
  const double until = tree_->time() + seconds;
  if (flags_ & PAUSE_TIMED) {
    // With a pause running until 10.0, a call at 9.5 for 0.2 s leaves 10.0, while one for 1 s
    // moves it to 10.5.
    pause_until_ = std::max(pause_until_, until);
    return;
  }
  pause_until_ = until;
  flags_ |= PAUSE_TIMED;
  tree_->track_timed_pause(*this);
  update_pause_effective();
}

// --- Freeing --------------------------------------------------------------------------------

void Node::queue_free() {
  if (!tree_) {
    log::warn("queue_free: '{}' no está en un árbol", name_);
    return;
  }
  if (flags_ & QUEUED_FREE) return;
  flags_ |= QUEUED_FREE;
  tree_->queue_free(*this);
}

void Node::free() {
  // Notifications may still be running on this node or its relatives, so destroying it now could
  // leave their loops with dangling pointers.
  if (tree_ && tree_->propagating_ > 0) {
    tree_->defer_free(*this);
    return;
  }
  if (!parent_) {
    log::error("free: '{}' no tiene padre; lo libera su dueño", name_);
    return;
  }
  std::unique_ptr<Node> self = parent_->remove_child(*this);
  // This object is gone after the reset, so no member may be touched below it. If a handler moved
  // the node, the pointer is null and nothing is destroyed.
  self.reset();
}

// --- Timers, deferred calls, tweens ---------------------------------------------------------

void Node::later(double seconds, std::function<void()> fn) {
  if (!fn) return;
  if (!(seconds > 0.0)) {
    // Runs synchronously, before later() returns, and needs no tree. A positive delay outside a
    // tree is dropped without a log line.
    fn();
    return;
  }
  if (!tree_) return;
  tree_->add_timer(seconds, std::move(fn), detail::life_of(*this), true, true);
}

TimerHandle Node::create_timer(double seconds, std::function<void()> fn) {
  if (!tree_) {
    log::warn("create_timer: '{}' no está en un árbol", name_);
    return {};
  }
  return tree_->add_timer(seconds, std::move(fn), detail::life_of(*this), true, false);
}

void Node::call_deferred(std::function<void()> fn) {
  if (!tree_) {
    log::warn("call_deferred: '{}' no está en un árbol", name_);
    return;
  }
  tree_->call_deferred(*this, std::move(fn));
}

Tween& Node::create_tween() {
  if (!tree_) {
    log::warn("create_tween: '{}' no está en un árbol", name_);
    // Still returns a valid reference, so callers can chain tween calls without checking for a
    // tree.
    return Tween::inert();
  }
  return tree_->add_tween(this);
}

}  // namespace zerav
