/*
 * Exercises the life of a node: entering and leaving the tree, lookup, groups, metadata, freeing,
 * process order and pausing. Most tests build a small SceneTree, trigger one change or step it by
 * a chosen time, and compare what the nodes wrote to a shared log or what handles and counters
 * report. Much of the weight lies on changes made in the middle of a callback, such as a node
 * freeing itself, a group member or its own parent. Logs are declared before the tree, because
 * nodes may still write to them while the tree is destroyed.
 */
#include "engine/core/node.hpp"

#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerav {
namespace {

// Records its notifications into a shared log as "<name>:<event>".
struct Probe : Node {
  // Borrowed, not owned: the vector must live at least as long as the node, including its exit
  // notification.
  std::vector<std::string>* log;
  Probe(std::string n, std::vector<std::string>* l) : Node(std::move(n)), log(l) {}
  void enter_tree() override { log->push_back(name() + ":enter"); }
  void ready() override { log->push_back(name() + ":ready"); }
  void exit_tree() override { log->push_back(name() + ":exit"); }
};

TEST(Node, EnterParentFirstReadyChildrenFirstExitChildrenFirst) {
  std::vector<std::string> log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  auto a = std::make_unique<Probe>("A", &log);
  // make_child returns the new child, so the chained call puts C under B, while D goes under A.
  a->make_child<Probe>("B", &log).make_child<Probe>("C", &log);
  a->make_child<Probe>("D", &log);
  EXPECT_TRUE(log.empty());  // nothing happens outside a tree
  Probe& ra = tree.root().add_child(std::move(a));
  // Enter runs from the parent down, so a node can rely on its ancestors being in the tree. Ready
  // runs from the leaves up, so a node finds its children ready.
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "B:enter", "C:enter", "D:enter", "C:ready",
                                           "B:ready", "D:ready", "A:ready"}));
  log.clear();
  // remove_child hands the ownership to the caller. The reference ra stays usable because back
  // keeps the node alive.
  std::unique_ptr<Node> back = tree.root().remove_child(ra);
  // Exit is the exact reverse of the enter order, last sibling first.
  EXPECT_EQ(log, (std::vector<std::string>{"D:exit", "C:exit", "B:exit", "A:exit"}));
  EXPECT_FALSE(ra.is_inside_tree());
  // Ready comes once in a node's life.
  log.clear();
  tree.root().add_child(std::move(back));
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "B:enter", "C:enter", "D:enter"}));
}

TEST(Node, ChildAddedDuringReadyEntersOnce) {
  SceneTree tree;
  struct Builder : Node {
    // The child is made while its parent is already inside the tree, so it could be entered once
    // by make_child and again by the walk that is bringing the parent in. The counter below must
    // end at 1.
    void ready() override { make_child<Node>("Hecho"); }
  };
  int added = 0;
  tree.node_added.connect([&](Node& n) { added += n.name() == "Hecho" ? 1 : 0; });
  // Ready has already run when make_child returns, so the built child can be looked up without a
  // step.
  Builder& b = tree.root().make_child<Builder>();
  ASSERT_NE(b.find_child("Hecho"), nullptr);
  EXPECT_TRUE(b.find_child("Hecho")->is_inside_tree());
  EXPECT_TRUE(b.find_child("Hecho")->is_ready());
  EXPECT_EQ(added, 1);
}

TEST(Node, FindAtAnyDepthAndDescendants) {
  Node root("raiz");
  Node& body = root.make_child<Node>("Cuerpo");
  Node& leg = body.make_child<Node>("Piernas").make_child<Node>("LegL");
  root.make_child<Node>("Orbit");
  EXPECT_EQ(root.find("LegL"), &leg);
  EXPECT_EQ(root.find("Nada"), nullptr);
  // find searches the whole subtree, find_child just the direct children, so LegL three levels
  // down is out of its reach.
  EXPECT_EQ(root.find_child("LegL"), nullptr);
  EXPECT_EQ(root.find_child("Orbit"), root.child(1));
  std::vector<std::string> names;
  for (Node* n : root.descendants()) names.push_back(n->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Cuerpo", "Piernas", "LegL", "Orbit"}));
  // Returning false skips a subtree.
  names.clear();
  root.for_each_descendant([&](Node& n) {
    names.push_back(n.name());
    // The node that returns false has itself been visited; its descendants are skipped and the
    // walk goes on with its sibling Orbit.
    return n.name() != "Cuerpo";
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Cuerpo", "Orbit"}));
  EXPECT_TRUE(body.is_ancestor_of(leg));
  EXPECT_FALSE(leg.is_ancestor_of(body));
}

TEST(Node, ReparentRefusesCycles) {
  SceneTree tree;
  Node& a = tree.root().make_child<Node>("A");
  Node& b = a.make_child<Node>("B");
  // B is below A, so moving A under it would cut both off in a loop. The call returns false and
  // leaves the parents as they were.
  EXPECT_FALSE(a.reparent(b));
  EXPECT_EQ(b.parent(), &a);
  EXPECT_TRUE(b.reparent(tree.root()));
  EXPECT_EQ(b.parent(), &tree.root());
  EXPECT_EQ(a.child_count(), 0u);
}

TEST(Node, GroupsCallEveryMemberEvenWhenOneLeavesDuringTheCall) {
  SceneTree tree;
  std::vector<Node*> nodes;
  for (int i = 0; i < 4; ++i) {
    Node& n = tree.root().make_child<Node>("n" + std::to_string(i));
    n.add_to_group("perfil_grafico");
    nodes.push_back(&n);
  }
  // Off-tree nodes remember their groups and join the tree's list when they enter.
  auto later = std::make_unique<Node>("tarde");
  later->add_to_group("perfil_grafico");
  EXPECT_EQ(tree.group_count("perfil_grafico"), 4u);
  Node& late = tree.root().add_child(std::move(later));
  EXPECT_EQ(tree.group_count("perfil_grafico"), 5u);

  std::vector<std::string> called;
  tree.call_group("perfil_grafico", [&](Node& n) {
    called.push_back(n.name());
    // n2 is freed while the call is still going through the group, so the loop must not touch its
    // pointer when its turn comes. The members after it are still reached.
    if (n.name() == "n1") nodes[2]->free();  // a member freed before its turn is skipped
  });
  EXPECT_EQ(called, (std::vector<std::string>{"n0", "n1", "n3", "tarde"}));
  // Five members less the freed n2. Freeing a node also takes it out of its groups.
  EXPECT_EQ(tree.group_count("perfil_grafico"), 4u);
  late.remove_from_group("perfil_grafico");
  EXPECT_EQ(tree.group_count("perfil_grafico"), 3u);
  EXPECT_FALSE(late.is_in_group("perfil_grafico"));
  // A group that nobody joined counts as empty and is not an error.
  EXPECT_EQ(tree.group_count("otro"), 0u);
}

TEST(Node, CallGroupAsReachesOnlyThatType) {
  SceneTree tree;
  struct Profiled : Node {
    std::string profile;
  };
  // Same group but another type: this node must be passed over, which is why the count ends at 1.
  tree.root().make_child<Node>("plain").add_to_group("perfil_grafico");
  Profiled& p = tree.root().make_child<Profiled>();
  p.add_to_group("perfil_grafico");
  int calls = 0;
  tree.call_group_as<Profiled>("perfil_grafico", [&](Profiled& m) {
    m.profile = "alto";
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p.profile, "alto");
}

TEST(Node, Metas) {
  Node n;
  // A missing key gives a nil value instead of failing.
  EXPECT_TRUE(n.get_meta("tint").is_nil());
  n.set_meta("tint", "ff8800");
  n.set_meta("reach", 2.5);
  EXPECT_EQ(n.get_meta("tint").as_text(), "ff8800");
  EXPECT_DOUBLE_EQ(n.metas().get_float("reach", 0.0), 2.5);
  n.remove_meta("tint");
  EXPECT_FALSE(n.has_meta("tint"));
}

TEST(Node, QueueFreeFreesAtEndOfFrame) {
  SceneTree tree;
  struct SelfFreeing : Node {
    bool* still_valid;
    NodeHandle* other;
    void process(double) override {
      queue_free();
      *still_valid = other->valid();  // a queued node stays valid during the frame
    }
  };
  bool valid_in_frame = false;
  Node& sibling = tree.root().make_child<Node>("Hermano");
  NodeHandle sibling_h = sibling;
  sibling.queue_free();
  auto& s = tree.root().make_child<SelfFreeing>();
  s.still_valid = &valid_in_frame;
  s.other = &sibling_h;
  NodeHandle h = s;
  EXPECT_TRUE(s.is_queued_for_deletion() == false);
  tree.step(1.0 / 60.0);
  EXPECT_TRUE(valid_in_frame);
  EXPECT_FALSE(h.valid());
  EXPECT_FALSE(sibling_h.valid());
  EXPECT_EQ(tree.root().child_count(), 0u);
}

TEST(Node, ImmediateFreeOfASubtreeInvalidatesEveryHandle) {
  SceneTree tree;
  Node& a = tree.root().make_child<Node>("A");
  Node& b = a.make_child<Node>("B");
  // Both handle types are tried, one on the freed node and one on its child, since freeing A also
  // destroys B.
  WeakRef<Node> hb = b;
  NodeHandle ha = a;
  int exiting = 0;
  b.tree_exiting.connect([&] { ++exiting; });
  a.free();
  EXPECT_FALSE(ha.valid());
  EXPECT_FALSE(hb.valid());
  EXPECT_EQ(exiting, 1);
}

TEST(Node, FreeInsideExitNotificationIsPutOff) {
  SceneTree tree;
  Node& a = tree.root().make_child<Node>("A");
  Node& b = a.make_child<Node>("B");
  NodeHandle ha = a;
  // B frees its own parent while that parent is leaving: it must wait until the removal ends.
  b.tree_exiting.connect([&] { a.free(); });
  std::unique_ptr<Node> owned = tree.root().remove_child(a);
  ASSERT_TRUE(ha.valid());
  // The pending free must not destroy a node that now has a unique_ptr as its owner, or the reset
  // below would delete it twice.
  EXPECT_EQ(owned.get(), &a);  // taken out meanwhile: the owner now decides
  owned.reset();
  EXPECT_FALSE(ha.valid());

  Node& c = tree.root().make_child<Node>("C");
  Node& d = c.make_child<Node>("D");
  NodeHandle hc = c;
  d.tree_exiting.connect([&] { c.free(); });
  d.free();  // C's free waits until D's exit returns, then runs
  EXPECT_FALSE(hc.valid());
}

TEST(Node, FreeFromTheTreeHooksIsSafe) {
  SceneTree tree;
  Node& a = tree.root().make_child<Node>("A");
  Node& b = a.make_child<Node>("B");
  NodeHandle hb = b;
  tree.node_removed.connect([&](Node& n) {
    // B is already being destroyed as part of A, so this second free must not destroy it again.
    if (n.name() == "B") n.free();  // freeing the node the hook reports
  });
  a.free();
  EXPECT_FALSE(hb.valid());
  EXPECT_EQ(tree.root().child_count(), 0u);
  // A node freeing itself as it enters.
  tree.node_added.connect([](Node& n) {
    if (n.name() == "Efímero") n.free();
  });
  // The hook frees the node before make_child returns, so the result must not be used.
  tree.root().make_child<Node>("Efímero");  // the returned reference is stale here
  EXPECT_EQ(tree.root().child_count(), 0u);
}

// Logs its plain name for a frame call and the name with a star for a physics tick, so one log
// shows how the two kinds interleave.
struct Order : Node {
  std::vector<std::string>* log;
  Order(std::string n, std::vector<std::string>* l, int priority) : Node(std::move(n)), log(l) {
    set_process_priority(priority);
  }
  void process(double) override { log->push_back(name()); }
  void physics_process(double) override { log->push_back(name() + "*"); }
};

TEST(Node, PrioritiesOrderProcessCalls) {
  std::vector<std::string> log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  tree.root().make_child<Order>("avatar", &log, 100);
  tree.root().make_child<Order>("controller", &log, 0);
  Node& holder = tree.root().make_child<Node>("holder");
  // This node sits one level deeper than the others. It still lands between priorities 0 and 10,
  // so the order is set across the whole tree and not among siblings.
  holder.make_child<Order>("bow", &log, 5);
  tree.root().make_child<Order>("carrier", &log, 10);
  tree.root().make_child<Order>("second_controller", &log, 0);
  tree.step(1.0 / 60.0);
  // Lower priorities go first, and the two nodes at 0 keep their order in the tree. All physics
  // calls come before the first frame call.
  EXPECT_EQ(log, (std::vector<std::string>{"controller*", "second_controller*", "bow*", "carrier*",
                                           "avatar*", "controller", "second_controller", "bow",
                                           "carrier", "avatar"}));
  log.clear();
  tree.root().find("avatar")->set_process_priority(-1);
  // A step of zero time runs no physics tick, so the log holds frame calls alone. The avatar,
  // changed from 100 to -1 while in the tree, now goes first.
  tree.step(0.0);
  EXPECT_EQ(log, (std::vector<std::string>{"avatar", "controller", "second_controller", "bow",
                                           "carrier"}));
}

TEST(Node, ProcessingSwitchesPerNode) {
  std::vector<std::string> log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  Order& a = tree.root().make_child<Order>("a", &log, 0);
  a.set_process(false);
  a.set_physics_process(false);
  tree.step(1.0 / 60.0);
  EXPECT_TRUE(log.empty());
  // The two switches are independent: frame calls come back while physics stays off.
  a.set_process(true);
  tree.step(0.0);
  EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST(Node, PauseOfASubtreeForADuration) {
  std::vector<std::string> log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  Node& body = tree.root().make_child<Node>("body");
  body.make_child<Order>("anim", &log, 0);
  tree.root().make_child<Order>("view", &log, 1);  // outside the paused subtree
  const double dt = 0.01;
  // With frames of 0.01 the pause of 0.035 covers three whole frames and ends within the fourth,
  // so frames four to six run.
  body.pause_for(0.035);
  body.pause_for(0.02);  // a shorter later pause does not cut the running one
  EXPECT_TRUE(body.find("anim")->is_paused());
  int anim_frames = 0;
  int view_frames = 0;
  for (int frame = 0; frame < 6; ++frame) {
    log.clear();
    tree.step(dt);
    for (const std::string& s : log) {
      // The exact comparison leaves out the starred entries that physics ticks add to the same
      // log.
      anim_frames += s == "anim" ? 1 : 0;
      view_frames += s == "view" ? 1 : 0;
    }
    if (frame == 1) {
      EXPECT_EQ(anim_frames, 0);
    }
  }
  // Paused over the frames ending at 0.01, 0.02 and 0.03; running from 0.04 on.
  EXPECT_EQ(anim_frames, 3);
  EXPECT_EQ(view_frames, 6);
  EXPECT_FALSE(body.is_paused());

  // A later, longer pause extends a running one; an explicit resume ends it at once.
  body.pause_for(0.015);
  tree.step(dt);
  // The first pause has 0.005 left. The new one runs for 0.05 from now, so after a step of 0.02
  // the node is still paused, which the first pause alone would not explain.
  body.pause_for(0.05);
  tree.step(0.02);
  EXPECT_TRUE(body.is_paused());
  // About 0.03 of the timed pause is left here; the explicit call discards it.
  body.set_paused(false);
  EXPECT_FALSE(body.find("anim")->is_paused());
}

TEST(Node, PausedParentPausesNodesAddedLater) {
  std::vector<std::string> log;  // outlives the tree, whose nodes write to it
  SceneTree tree;
  Node& body = tree.root().make_child<Node>("body");
  body.set_paused(true);
  Order& late = body.make_child<Order>("late", &log, 0);
  // The late node was never paused itself. It takes the state from its parent, so moving it under
  // the root is enough to make it run again.
  EXPECT_TRUE(late.is_paused());
  tree.step(1.0 / 60.0);
  EXPECT_TRUE(log.empty());
  late.reparent(tree.root());
  EXPECT_FALSE(late.is_paused());
  tree.step(0.0);
  EXPECT_EQ(log, std::vector<std::string>{"late"});
}

TEST(Node, BehaviourMarkerAndKind) {
  struct Spinner : Node {
    // The marker is set by the type's own constructor, so a plain Node does not carry it.
    Spinner() { set_behaviour(true); }
  };
  Node plain;
  Spinner spinner;
  EXPECT_FALSE(plain.has_behaviour());
  EXPECT_TRUE(spinner.has_behaviour());
  EXPECT_EQ(plain.as_node3d(), nullptr);
  EXPECT_NE(spinner.as<Spinner>(), nullptr);
}

TEST(Node, NodeAddedHookSeesEveryLaterNode) {
  SceneTree tree;
  struct Button : Node {
    using Node::Node;
  };
  std::vector<std::string> buttons;
  tree.node_added.connect([&](Node& n) {
    if (n.as<Button>()) buttons.push_back(n.name());
  });
  auto screen = std::make_unique<Node>("Pantalla");
  // The screen is still outside the tree, so the hook sees this button when the whole screen is
  // added below. The screen itself is reported too and filtered out by type.
  screen->make_child<Button>("Cerrar");
  tree.root().add_child(std::move(screen));
  tree.root().make_child<Button>("Salir");
  EXPECT_EQ(buttons, (std::vector<std::string>{"Cerrar", "Salir"}));
}

}  // namespace
}  // namespace zerav
