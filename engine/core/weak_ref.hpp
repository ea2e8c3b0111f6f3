// Weak handles to nodes: they tell whether a node still exists without keeping it alive.
#pragma once

#include <memory>
#include <type_traits>

namespace zerav {

class Node;

namespace detail {

// Shared between a node and every handle to it; the node clears `node` when it is destroyed.
struct NodeLife {
  Node* node = nullptr;
};

// The life block of a node, made on first use (defined in node.cpp).
std::shared_ptr<NodeLife> life_of(Node& node);

}  // namespace detail

// A weak reference to a node of type T (or derived). Copyable and cheap to test; `get()` is null
// once the node has been freed.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  WeakRef(U& node) : life_(detail::life_of(node)) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  WeakRef(U* node) : life_(node ? detail::life_of(*node) : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  WeakRef(const WeakRef<U>& other) : life_(other.life_) {}

  T* get() const { return life_ && life_->node ? static_cast<T*>(life_->node) : nullptr; }
  bool valid() const { return get() != nullptr; }
  explicit operator bool() const { return valid(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() { life_.reset(); }

  // Two handles are equal when they were taken from the same node (even after it is freed).
  template <class U>
  bool operator==(const WeakRef<U>& other) const {
    return life_ == other.life_;
  }

 private:
  template <class U>
  friend class WeakRef;
  std::shared_ptr<detail::NodeLife> life_;
};

using NodeHandle = WeakRef<Node>;

}  // namespace zerav
