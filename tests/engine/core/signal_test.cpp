/*
 * Checks who gets called when a signal emits while connections, receivers or the signal itself
 * come and go. A connection can be cut by hand, by a scope ending, by its receiver node being
 * freed, or by the signal's destruction. Several cases make the change from inside a running
 * handler, where emit must not call what has just been cut or touch what has just been destroyed.
 * Most cases end on connection_count(), which shows that dead connections are removed and not
 * merely skipped.
 */
#include "engine/core/signal.hpp"

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zerav {
namespace {

TEST(Signal, ConnectEmitDisconnect) {
  Signal<int> s;
  std::vector<int> got;
  Connection c = s.connect([&](int v) { got.push_back(v); });
  s.emit(1);
  EXPECT_TRUE(c.connected());
  c.disconnect();
  s.emit(2);
  EXPECT_EQ(got, std::vector<int>({1}));
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, HandlerToFreedNodeIsNotCalled) {
  SceneTree tree;
  Signal<int> s;
  Node& receiver = tree.root().make_child<Node>("Receptor");
  int calls = 0;
  // The handler touches only the local counter; passing receiver is what ties the connection to
  // the node's life.
  Connection c = s.connect(receiver, [&](int) { ++calls; });
  s.emit(1);
  receiver.free();
  s.emit(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(s.connection_count(), 0u);
}

struct Counter : Node {
  int total = 0;
  void add(int v) { total += v; }
};

TEST(Signal, MemberHandlerDiesWithQueuedFreeReceiver) {
  SceneTree tree;
  Signal<int> s;
  Counter& c = tree.root().make_child<Counter>();
  NodeHandle h = c;
  s.connect(c, &Counter::add);
  s.emit(3);
  EXPECT_EQ(c.total, 3);
  // The free waits for the next tree.step, so emit(4) still reaches the node and total becomes 3 +
  // 4 = 7.
  c.queue_free();
  s.emit(4);  // still valid during the frame
  EXPECT_EQ(c.total, 7);
  // A step of zero seconds is enough to carry out the queued free. From here c dangles, and only
  // the handle h may be asked about the node.
  tree.step(0.0);
  EXPECT_FALSE(h.valid());
  s.emit(5);  // no crash, nothing called
  EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, ReceiverFreedByAnEarlierHandlerOfTheSameEmitIsSkipped) {
  SceneTree tree;
  Signal<const std::string&> s;
  Node& a = tree.root().make_child<Node>("A");
  Node& b = tree.root().make_child<Node>("B");
  NodeHandle hb = b;
  std::vector<std::string> got;
  s.connect(a, [&](const std::string& v) {
    got.push_back("a:" + v);
    // The handle turns false once b is freed, so the second emit does not free it again.
    if (hb) hb->free();
  });
  s.connect(b, [&](const std::string& v) { got.push_back("b:" + v); });
  s.emit("golpe");
  s.emit("otro");
  EXPECT_EQ(got, (std::vector<std::string>{"a:golpe", "a:otro"}));
  EXPECT_EQ(s.connection_count(), 1u);
}

TEST(Signal, ReentrantConnectDisconnectDuringEmit) {
  Signal<> s;
  std::vector<int> order;
  // Declared before the first handler, which captures it by reference, and assigned only after
  // that handler is connected.
  Connection second;
  Connection first = s.connect([&] {
    order.push_back(1);
    second.disconnect();                     // not called in this emit
    s.connect([&] { order.push_back(3); });  // first called by the next emit
    first.disconnect();                      // disconnecting itself while running
  });
  second = s.connect([&] { order.push_back(2); });
  s.emit();
  EXPECT_EQ(order, std::vector<int>({1}));
  s.emit();
  EXPECT_EQ(order, std::vector<int>({1, 3}));
  // The one left is the handler that pushes 3. The first handler cut itself, so the second emit
  // did not add another copy.
  EXPECT_EQ(s.connection_count(), 1u);
}

TEST(Signal, EmitterFreedByItsOwnHandler) {
  int later_calls = 0;
  auto owner = std::make_unique<Signal<>>();
  // The raw pointer makes the call because owner is already null by the time emit returns.
  Signal<>* raw = owner.get();
  raw->connect([&] { owner.reset(); });  // destroys the signal mid-emit
  raw->connect([&] { ++later_calls; });
  raw->emit();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(later_calls, 0);
}

TEST(Signal, ScopedConnectionDisconnectsOnScopeExit) {
  Signal<int> s;
  int calls = 0;
  {
    ScopedConnection sc = s.connect([&](int) { ++calls; });
    s.emit(1);
  }
  s.emit(1);
  EXPECT_EQ(calls, 1);
}

TEST(Signal, ConnectionOutlivesSignal) {
  Connection c;
  {
    Signal<> s;
    c = s.connect([] {});
  }
  EXPECT_FALSE(c.connected());
  c.disconnect();  // harmless
}

}  // namespace
}  // namespace zerav
