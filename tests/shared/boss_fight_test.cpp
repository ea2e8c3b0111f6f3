#include "shared/boss_fight.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

namespace F = BossFight;

F::Boss at(double x, double hp, bool dead = false) {
  return {{static_cast<float>(x), 0.0f, 0.0f}, hp, 1000.0, dead};
}

F::State run(F::State s, const F::Boss& b, double seconds, double delta = 0.25) {
  for (double t = 0.0; t < seconds - 1e-9; t += delta)
    s = F::step(s, {0.0f, 0.0f, 0.0f}, {&b, 1}, delta);
  return s;
}

TEST(BossFight, OnlyAHurtBossInReachStartsAFight) {
  const glm::vec3 me{0.0f, 0.0f, 0.0f};
  struct Case {
    F::Boss boss;
    bool on;
  };
  const Case cases[] = {
      {at(20.0, 999.6), false},  // within 0.5 of full health: unhurt
      {at(20.0, 999.4), true},  {at(24.0, 10.0), true},
      {at(24.01, 10.0), false}, {at(5.0, 0.0, true), false},
  };
  for (const Case& c : cases) {
    const F::State s = F::step(F::fresh(), me, {&c.boss, 1}, 0.1);
    EXPECT_EQ(s.on, c.on) << c.boss.pos.x << " " << c.boss.hp;
    EXPECT_EQ(s, c.on ? (F::State{true, 5.0}) : F::fresh());
  }
  // Height does not count: distances are flat.
  const F::Boss high{{10.0f, 40.0f, 0.0f}, 500.0, 1000.0, false};
  EXPECT_TRUE(F::step(F::fresh(), me, {&high, 1}, 0.1).on);
}

TEST(BossFight, LingersWhileOnAndEndsFiveSecondsAfterTheLastSign) {
  F::State s = F::step(F::fresh(), {0.0f, 0.0f, 0.0f}, {}, 0.1);
  EXPECT_FALSE(s.on);
  const F::Boss near = at(30.0, 500.0);  // beyond 24 but within the 34 m kept while on
  s = F::step({true, 1.0}, {0.0f, 0.0f, 0.0f}, {&near, 1}, 0.5);
  EXPECT_EQ(s, (F::State{true, 5.0}));
  const F::Boss gone = at(35.0, 500.0);
  s = run(s, gone, 4.75);
  EXPECT_TRUE(s.on);
  s = run(s, gone, 0.25);
  EXPECT_FALSE(s.on);
  EXPECT_LE(s.left, 0.0);
  // Once off, the far boss no longer keeps anything going.
  EXPECT_EQ(F::step(s, {0.0f, 0.0f, 0.0f}, {&gone, 1}, 0.1), F::fresh());
}

TEST(BossFight, ADeathInReachEndsTheFightWithinAfterKill) {
  const F::Boss dead = at(10.0, 0.0, true);
  F::State s = run({true, 4.0}, dead, 1.25);
  EXPECT_TRUE(s.on);
  s = run(s, dead, 0.25);
  EXPECT_FALSE(s.on);
  // A hurt boss after a dead one still keeps the fight on at full linger.
  const F::Boss pair[] = {dead, at(12.0, 300.0)};
  EXPECT_EQ(F::step({true, 0.2}, {0.0f, 0.0f, 0.0f}, pair, 0.1), (F::State{true, 5.0}));
}

TEST(BossFight, CameraPullsBackNearALivingBossOrInAFight) {
  const glm::vec3 me{0.0f, 0.0f, 0.0f};
  const F::Boss near[] = {at(16.0, 1000.0)};
  const F::Boss far[] = {at(16.5, 1000.0)};
  const F::Boss dead[] = {at(3.0, 0.0, true)};
  EXPECT_TRUE(F::boss_view(F::fresh(), me, near));  // unhurt, yet near
  EXPECT_FALSE(F::boss_view(F::fresh(), me, far));
  EXPECT_FALSE(F::boss_view(F::fresh(), me, dead));
  EXPECT_TRUE(F::boss_view({true, 1.0}, me, far));
}

}  // namespace
}  // namespace zerav
