/*
 * Drives tweens by stepping a SceneTree by hand, so each expected value follows from the seconds
 * given to step(). A tween is built by chaining steps, starts at a later tree step, and hands any
 * time left over from one step to the next. The cases cover easing, exact end values, ordering,
 * killing, and binding to a node whose pause and death the tween follows. Setters and callbacks
 * write to locals captured by reference, and starting values outside the tweened range, such as
 * -1, show that a setter has not run yet.
 */
#include "engine/core/tween.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace zerav {
namespace {

TEST(Tween, EaseCurves) {
  struct Case {
    Ease ease;
    double at_quarter;
    double at_half;
  };
  // The expected numbers come from the curve formulas: QUAD_OUT at a quarter is 1 - 0.75^2 =
  // 0.4375, QUAD_IN_OUT is 2 * 0.25^2 = 0.125, and EXPO_OUT at a half is 1 - 2^-5 = 0.96875.
  const Case cases[] = {
      {Ease::LINEAR, 0.25, 0.5},
      {Ease::QUAD_IN, 0.0625, 0.25},
      {Ease::QUAD_OUT, 0.4375, 0.75},
      {Ease::QUAD_IN_OUT, 0.125, 0.5},
      {Ease::QUART_OUT, 1.0 - std::pow(0.75, 4), 0.9375},
      {Ease::EXPO_OUT, 1.0 - std::pow(2.0, -2.5), 0.96875},
      {Ease::SINE_OUT, std::sin(std::numbers::pi / 8), std::sqrt(0.5)},
      {Ease::SINE_IN_OUT, 0.5 - 0.5 * std::cos(std::numbers::pi / 4), 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ease_value(c.ease, 0.25), c.at_quarter, 1e-12) << static_cast<int>(c.ease);
    EXPECT_NEAR(ease_value(c.ease, 0.5), c.at_half, 1e-12) << static_cast<int>(c.ease);
    EXPECT_NEAR(ease_value(c.ease, 0.0), 0.0, 1e-12);
    // The plain EXPO_OUT formula gives 1 - 2^-10, about 0.999, at the end, so reaching exactly 1
    // needs the end to be handled apart.
    EXPECT_DOUBLE_EQ(ease_value(c.ease, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(ease_value(c.ease, 7.0), 1.0);  // clamped
  }
}

TEST(Tween, EndValuesAreExactForEveryValueType) {
  SceneTree tree;
  float f = 0;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 colour{0};
  // set_parallel() puts all four properties in one group, and each ease() applies to the property
  // just before it.
  tree.create_tween()
      .set_parallel()
      .property([&](float v) { f = v; }, 0.1f, 0.3f, 0.25)
      .ease(Ease::QUART_OUT)
      .property([&](glm::vec2 v) { v2 = v; }, glm::vec2(1, 2), glm::vec2(-3, 0.7f), 0.25)
      .ease(Ease::EXPO_OUT)
      .property([&](glm::vec3 v) { v3 = v; }, glm::vec3(0), glm::vec3(0.1f, 0.2f, 0.3f), 0.25)
      .ease(Ease::SINE_IN_OUT)
      .property([&](glm::vec4 v) { colour = v; }, glm::vec4(1), glm::vec4(0.2f, 0.4f, 0.6f, 0),
                0.25)
      .ease(Ease::QUAD_IN);
  tree.step(0.1);
  EXPECT_GT(f, 0.1f);
  EXPECT_LT(f, 0.3f);
  EXPECT_NEAR(colour.a, 1.0f - 0.16f, 1e-6f);  // quad in at 0.4
  // This brings the total to 0.4 s, past the 0.25 s duration. The checks below use exact equality,
  // because interpolating all the way to the end can miss the target by a rounding error.
  for (int i = 0; i < 3; ++i) tree.step(0.1);
  EXPECT_EQ(f, 0.3f);
  EXPECT_EQ(v2, glm::vec2(-3, 0.7f));
  EXPECT_EQ(v3, glm::vec3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(colour, glm::vec4(0.2f, 0.4f, 0.6f, 0));
  EXPECT_EQ(tree.tween_count(), 0u);
}

TEST(Tween, SequenceRunsStepsInOrderWithDelaysAndParallelGroups) {
  SceneTree tree;
  std::vector<std::string> log;
  float a = -1, b = -1, c = -1;
  bool finished = false;
  // parallel() joins the property after it to the group of the one before. The timeline is a from
  // 0 to 0.1, b from 0.1 to 0.2, c from 0.2 to 0.3, then the interval until 0.35.
  tree.create_tween()
      .property([&](float v) { a = v; }, 0.0f, 1.0f, 0.1)
      .callback([&] { log.push_back("after a"); })
      .property([&](float v) { b = v; }, 0.0f, 1.0f, 0.1)
      .parallel()
      .property([&](float v) { c = v; }, 0.0f, 1.0f, 0.1)
      .delay(0.1)  // c runs alongside b, starting 0.1 s later
      .interval(0.05)
      .callback([&] { log.push_back("end"); })
      .on_finished([&] { finished = true; });
  tree.step(0.05);
  EXPECT_FLOAT_EQ(a, 0.5f);
  // A waiting step does not write its start value early, so b still holds -1 and not 0.
  EXPECT_EQ(b, -1.0f);
  EXPECT_TRUE(log.empty());
  tree.step(0.1);  // a ends at 0.1; the left-over 0.05 runs b's group
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(log, std::vector<std::string>{"after a"});
  EXPECT_NEAR(b, 0.5f, 1e-5f);
  EXPECT_EQ(c, -1.0f);  // still in its delay
  tree.step(0.1);       // t = 0.25: b done, c half way
  EXPECT_EQ(b, 1.0f);
  EXPECT_NEAR(c, 0.5f, 1e-5f);
  EXPECT_EQ(log.size(), 1u);
  tree.step(0.1);  // t = 0.35: the group ended at 0.3, then the 0.05 interval
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"after a", "end"}));
  EXPECT_TRUE(finished);
}

TEST(Tween, OneLongFrameRunsTheWholeSequenceInOrder) {
  SceneTree tree;
  std::vector<std::string> log;
  // Builds a setter that logs whether it got the end value. The name is captured by value because
  // the setter outlives the call to record.
  auto record = [&log](const char* name) {
    return [&log, name](float v) { log.push_back(std::string(name) + (v == 1.0f ? "=1" : "<1")); };
  };
  tree.create_tween()
      .property(record("a"), 0.0f, 1.0f, 0.3)
      .callback([&] { log.push_back("mid"); })
      .property(record("b"), 0.0f, 1.0f, 0.3)
      .on_finished([&] { log.push_back("done"); });
  // Five seconds cover the whole 0.6 s. Each property is set once, straight to its end, and a "<1"
  // entry in the log would betray an extra partial write.
  tree.step(5.0);
  EXPECT_EQ(log, (std::vector<std::string>{"a=1", "mid", "b=1", "done"}));
}

TEST(Tween, FromCurrentReadsWhenItsStepBegins) {
  SceneTree tree;
  float value = 0.0f;
  auto set = [&](float v) { value = v; };
  // Both steps share one setter, so the second finds the 10 left by the first. Half of its 0.1 s
  // then gives 10 + (20 - 10) / 2 = 15.
  tree.create_tween()
      .property(set, 0.0f, 10.0f, 0.1)
      .property_from_current([&] { return value; }, set, 20.0f, 0.1);
  tree.step(0.1);
  EXPECT_EQ(value, 10.0f);
  tree.step(0.05);
  EXPECT_NEAR(value, 15.0f, 1e-4f);  // from 10, not from the 0 it held when built
}

TEST(Tween, KillStopsEverything) {
  SceneTree tree;
  int sets = 0;
  bool finished = false;
  Tween& t = tree.create_tween();
  t.property([&](float) { ++sets; }, 0.0f, 1.0f, 1.0).on_finished([&] { finished = true; });
  // The handle can still be asked after the tween is gone, when the reference t may no longer be
  // used.
  TweenHandle h = t.handle();
  tree.step(0.1);
  EXPECT_EQ(sets, 1);
  EXPECT_TRUE(h.is_running());
  h.kill();
  tree.step(0.1);
  // Two seconds exceed the whole 1 s duration, so a tween still alive would have set the value and
  // finished here.
  tree.step(2.0);
  EXPECT_EQ(sets, 1);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(h.is_running());
  EXPECT_EQ(h.get(), nullptr);
  h.kill();  // harmless once gone
}

TEST(Tween, KillFromItsOwnCallback) {
  SceneTree tree;
  int after = 0;
  Tween& t = tree.create_tween();
  // Callbacks take no time, so the second would run in this same step if the kill were noticed
  // only at the next frame.
  t.callback([&t] { t.kill(); }).callback([&] { ++after; });
  tree.step(0.1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(tree.tween_count(), 0u);
}

TEST(Tween, BoundTweenDiesWithItsNodeAndPausesWithItsSubtree) {
  SceneTree tree;
  Node& holder = tree.root().make_child<Node>("Portador");
  Node& fx = holder.make_child<Node>("Efecto");
  float alpha = 0.0f;
  // Creating the tween from fx binds it to that node. Each 0.1 s step adds 0.1 / 0.4 = 0.25 to
  // alpha.
  fx.create_tween().property([&](float v) { alpha = v; }, 0.0f, 1.0f, 0.4);
  tree.step(0.1);
  EXPECT_NEAR(alpha, 0.25f, 1e-5f);
  // The pause is set on the parent, so the tween has to look at the node's ancestors and not just
  // at fx. Paused time is lost, not caught up later: the next running step brings alpha only to
  // 0.5.
  holder.set_paused(true);
  tree.step(0.1);
  EXPECT_NEAR(alpha, 0.25f, 1e-5f);
  holder.set_paused(false);
  tree.step(0.1);
  EXPECT_NEAR(alpha, 0.5f, 1e-5f);
  fx.free();
  tree.step(0.1);
  EXPECT_NEAR(alpha, 0.5f, 1e-5f);  // the setter (which may touch the node) never runs again
  EXPECT_EQ(tree.tween_count(), 0u);

  // A callback that frees the bound node ends the tween there.
  Node& fx2 = holder.make_child<Node>("Efecto2");
  int after = 0;
  // Both callbacks would fall in the same step, so the bound node must be checked again between
  // them.
  fx2.create_tween().callback([&] { fx2.free(); }).callback([&] { ++after; });
  tree.step(0.1);
  EXPECT_EQ(after, 0);
}

TEST(Tween, TweenMadeInATweenCallbackStartsNextFrame) {
  SceneTree tree;
  float v = -1.0f;
  // The inner tween is added while the tree is already stepping its tweens. It gets none of that
  // frame's time, and the next 0.1 s of its 0.2 s gives 0.5.
  tree.create_tween().callback(
      [&] { tree.create_tween().property([&](float x) { v = x; }, 0.0f, 1.0f, 0.2); });
  tree.step(0.1);
  EXPECT_EQ(v, -1.0f);
  tree.step(0.1);
  EXPECT_NEAR(v, 0.5f, 1e-5f);
}

TEST(Tween, MisuseIsHarmless) {
  log::set_quiet(true);
  SceneTree tree;
  // Outside a tree: an inert tween that ignores everything.
  Node loose;
  int calls = 0;
  // create_tween still returns a usable reference outside a tree, so callers can chain steps
  // without checking first.
  Tween& inert = loose.create_tween();
  inert.property([&](float) { ++calls; }, 0.0f, 1.0f, 0.1).callback([&] { ++calls; });
  EXPECT_TRUE(inert.is_inert());
  EXPECT_FALSE(inert.is_running());
  // Steps added once a tween runs are refused.
  Tween& t = tree.create_tween();
  t.interval(0.5);
  // This starts the 0.5 s interval. The later 1.0 s step would run past it and reach the callback,
  // had the late callback been accepted.
  tree.step(0.1);
  t.callback([&] { ++calls; });
  tree.step(1.0);
  EXPECT_EQ(calls, 0);
  // An empty tween just finishes.
  bool done = false;
  tree.create_tween().on_finished([&] { done = true; });
  tree.step(0.0);
  EXPECT_TRUE(done);
  // The checks above are EXPECT, which carry on after a failure, so logging is turned back on even
  // then.
  log::set_quiet(false);
}

}  // namespace
}  // namespace zerav
