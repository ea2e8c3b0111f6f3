// Strike timing and hit stop: the table's lookups, the hit sequencer's blows (freeze, impact,
// later sounds and flares, shake) for played or drawn weapons, and merged freezes.
#include "art/strike_timing.hpp"

#include "art/hit_stop.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/graphics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

// Drives a small scene tree by hand in fixed frames and compares the tree time of each effect with
// the expected moment. Stage turns the sequencer's callbacks into a time-stamped log, which the
// tests fill with play, advance with run and read with times_of. The lookup test needs no tree,
// and the hit stop tests call HitStop directly on Stage's body. STEP is also the tolerance, since
// an effect can only show at a frame's end.
constexpr double STEP = 0.01;

TEST(StrikeTiming, LookupsFollowTheTableAndItsFallbacks) {
  EXPECT_EQ(StrikeTiming::action_time("lyra", "skill", 0.8), 1.1);
  EXPECT_EQ(StrikeTiming::action_time("lyra", "dance", 0.8), 0.8);
  EXPECT_EQ(StrikeTiming::action_time("nadie", "attack", 0.7), 0.7);
  EXPECT_EQ(StrikeTiming::hits("kaelen", "whirl"), (std::vector<double>{0.6, 0.74, 0.89}));
  EXPECT_TRUE(StrikeTiming::hits("nadie", "attack").empty());
  EXPECT_EQ(StrikeTiming::first_hit("nadie", "attack"), 0.0);
  EXPECT_EQ(StrikeTiming::shake("thorne", "whirl"), 0.5);
  EXPECT_EQ(StrikeTiming::shake("bram", "whirl"), 0.45);
  EXPECT_EQ(StrikeTiming::aim("thorne", "attack"), glm::vec3(0, 0, 1));
  EXPECT_EQ(StrikeTiming::aim("thorne", "skill"), glm::vec3(0.0f));
  for (double t : {0.0, 0.2, 0.46, 0.6}) EXPECT_FALSE(StrikeTiming::trail_on("suyin", "attack", t));
  // The end of the trail's window is inclusive: 0.34 still draws, 0.341 no longer does.
  EXPECT_TRUE(StrikeTiming::trail_on("kaelen", "attack", 0.34));
  EXPECT_FALSE(StrikeTiming::trail_on("kaelen", "attack", 0.341));
  EXPECT_TRUE(StrikeTiming::trail_on("nadie", "attack", 50.0));  // no row: drawn throughout
  EXPECT_TRUE(StrikeTiming::custom_clips("mei"));
  EXPECT_FALSE(StrikeTiming::has_timing("nadie"));
  EXPECT_FALSE(StrikeTiming::trail_style("lyra"));
  EXPECT_EQ(StrikeTiming::trail_style("thorne")->span->at(1), 1.65);
}

// A caster's view with its body, and a record of what each blow did, by tree time.
struct Stage {
  SceneTree tree;
  Node3D* view = nullptr;
  Node3D* body = nullptr;
  std::vector<std::pair<std::string, double>> log;
  std::vector<double> frozen_at;  // when the body was seen frozen, first frame of each freeze
  // State after the previous frame, so a freeze spanning several frames is logged once; two
  // freezes with no thawed frame between them would count as one.
  bool was_frozen = false;
  StrikeTiming::Hooks hooks;

  // The hooks capture this, so a Stage must stay where it was built; a copy would keep logging
  // into the original.
  Stage() {
    view = &tree.root().make_child<Node3D>("Vista");
    body = &view->make_child<Node3D>("Cuerpo");
    hooks.extra_hit_sound = [this](const glm::vec3&) { note("sonido"); };
    hooks.flare = [this](const glm::vec3&, const glm::vec3&, float) { note("destello"); };
    hooks.shake = [this](double) { note("sacudida"); };
  }
  void note(std::string what) { log.emplace_back(std::move(what), tree.time()); }
  // A positive already brings the blows forward by that many seconds and a negative one delays
  // them; an empty at means no target.
  void play(std::string_view hero, std::string_view action, std::optional<glm::vec3> at,
            double already, bool local = true) {
    StrikeTiming::play(
        *view, body, hero, action, at, glm::vec3(1.0f), local, [this] { note("impacto"); }, already,
        hooks);
  }
  void run(double seconds) {
    // The slack absorbs rounding: adding 0.01 ten times can land just under 0.1, which would
    // otherwise run an eleventh frame.
    for (double t = 0; t < seconds - 1e-9; t += STEP) {
      tree.step(STEP);
      // Reads the body after every step, so run must not be used once the body is freed.
      const bool f = HitStop::is_frozen(*body);
      if (f && !was_frozen) frozen_at.push_back(tree.time());
      was_frozen = f;
    }
  }
  std::vector<double> times_of(std::string_view what) const {
    std::vector<double> out;
    for (const auto& [w, t] : log)
      if (w == what) out.push_back(t);
    return out;
  }
};

void expect_times(const std::vector<double>& got, const std::vector<double>& want) {
  // Stops before the loop could index past the shorter list, but leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], STEP + 1e-9) << i;
}

TEST(StrikeTiming, TheSequencerFreezesImpactsSoundsAndShakesOnEachBlow) {
  Graphics::reset();
  Stage s;
  s.play("kaelen", "whirl", glm::vec3(3, 0, 0), 0.0);
  s.run(1.2);
  expect_times(s.frozen_at, {0.6, 0.74, 0.89});
  expect_times(s.times_of("impacto"), {0.6});
  expect_times(s.times_of("sonido"), {0.74, 0.89});
  expect_times(s.times_of("destello"), {0.74, 0.89});
  expect_times(s.times_of("sacudida"), {0.6, 0.74, 0.89});  // the first blow shakes too
  EXPECT_FALSE(HitStop::is_frozen(*s.body));
  EXPECT_FALSE(s.body->is_paused());
}

TEST(StrikeTiming, PlayedOrDrawnWeaponsMoveTheBlows) {
  Stage late;
  // With 0.7 s already gone, the blows at 0.6, 0.74 and 0.89 fall at -0.1, 0.04 and 0.19.
  late.play("kaelen", "whirl", glm::vec3(3, 0, 0), 0.7);
  late.run(0.5);
  expect_times(late.times_of("impacto"), {STEP});  // already past: the next frame
  expect_times(late.times_of("sonido"), {0.04, 0.19});

  Stage drawing;
  drawing.play("sora", "attack", std::nullopt, -0.2, false);
  drawing.run(1.0);
  expect_times(drawing.frozen_at, {0.31, 0.64});
  // Without a target later blows neither sound nor flare; a remote caster does not shake.
  EXPECT_TRUE(drawing.times_of("sonido").empty());
  EXPECT_TRUE(drawing.times_of("destello").empty());
  EXPECT_TRUE(drawing.times_of("sacudida").empty());
  expect_times(drawing.times_of("impacto"), {0.31});
}

TEST(StrikeTiming, NoBlowsImpactsAtOnceAndAGoneCasterDoesNothing) {
  Stage none;
  none.play("nadie", "attack", glm::vec3(1, 0, 0), 0.0);
  // Nothing has stepped the tree yet, so the entry shows that play called the impact itself before
  // returning.
  ASSERT_EQ(none.log.size(), 1u);
  EXPECT_EQ(none.log[0].first, "impacto");
  EXPECT_EQ(none.log[0].second, 0.0);

  Stage gone;
  gone.play("kaelen", "attack", glm::vec3(1, 0, 0), 0.0);
  gone.run(0.1);
  gone.view->free();
  gone.body = nullptr;
  // Steps the tree directly because run would dereference the body, which went with its view.
  for (int i = 0; i < 50; ++i) gone.tree.step(STEP);
  EXPECT_TRUE(gone.log.empty());
}

TEST(StrikeTiming, RendimientoKeepsTheImpactAndSoundButDropsFlaresAndShakes) {
  Graphics::View view;
  Graphics::apply(view, "rendimiento");
  Stage s;
  s.play("kaelen", "skill", glm::vec3(3, 0, 0), 0.0);
  s.run(0.6);
  EXPECT_EQ(s.times_of("impacto").size(), 1u);
  // One later sound proves the skill has a second blow in this span, so the missing flare comes
  // from the profile.
  EXPECT_EQ(s.times_of("sonido").size(), 1u);
  EXPECT_TRUE(s.times_of("destello").empty());
  EXPECT_TRUE(s.times_of("sacudida").empty());
  // The profile is shared by the whole program, so it is put back for the tests that follow.
  Graphics::reset();
}

TEST(HitStop, AnExtendedFreezeHoldsUntilItsOwnRelease) {
  Stage s;
  HitStop::apply(s.tree, {s.body}, 0.5, 0.06);
  // The first freeze would end at 0.56 and this one at 0.52 + 0.14 = 0.66; the earlier release
  // must not thaw the body.
  HitStop::apply(s.tree, {s.body}, 0.52, 0.14);
  double thawed = -1.0;
  for (int i = 0; i < 100 && thawed < 0; ++i) {
    s.tree.step(STEP);
    // Before 0.5 the body is not paused yet, which would otherwise pass for a thaw.
    if (s.tree.time() > 0.5 && !s.body->is_paused()) thawed = s.tree.time();
  }
  EXPECT_NEAR(thawed, 0.66, STEP + 1e-9);
}

TEST(HitStop, AMonsterThatFallsAsleepStaysAsleepAndFreedBodiesAreSkipped) {
  Stage s;
  auto* other = &s.view->make_child<Node3D>("Otro");
  HitStop::apply(s.tree, {s.body, other}, 0.0, 0.1);
  s.run(0.05);
  ASSERT_TRUE(s.body->is_paused());
  s.body->set_visible(false);  // the monster view puts it to sleep
  // Freed while still held by the freeze, so the release at 0.1 meets a body that is gone.
  other->free();
  s.run(0.2);
  EXPECT_FALSE(HitStop::is_frozen(*s.body));
  // Being paused outlives the freeze here: the release leaves a hidden body paused.
  EXPECT_TRUE(s.body->is_paused());
}

}  // namespace
