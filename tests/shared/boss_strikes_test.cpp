/*
 * Checks how a boss goes from its health to strikes on the ground, and the separate slam cycle of
 * a lair. Health gives a phase, the phase and a turn count choose the special, the third or both,
 * and plan() turns that choice into timed strikes, which hits() tests against a point and
 * message() describes to clients. Strikes are plain Dicts whose "left" holds the seconds until
 * they land. LairSlam::step() returns the next state instead of changing the one it is given, so
 * the caller must store it and pass it back.
 */
#include "shared/boss_strikes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/lair_slam.hpp"

namespace zerav {
namespace {

TEST(BossStrikes, PhasesRageAndTurns) {
  struct Case {
    double hp, max;
    int phase;
    bool enraged;
  };
  // Phase 2 begins at exactly 60% health, while phase 3 and rage need less than 30%, so 30 is
  // still phase 2 and 29.9 is not. No health left, or a maximum of 0, reads as a calm phase 1.
  const Case cases[] = {{60, 100, 2, false},  {61, 100, 1, false}, {30, 100, 2, false},
                        {29.9, 100, 3, true}, {29, 100, 3, true},  {0, 100, 1, false},
                        {50, 0, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(BossStrikes::phase(c.hp, c.max), c.phase) << c.hp << "/" << c.max;
    EXPECT_EQ(BossStrikes::enraged(c.hp, c.max), c.enraged) << c.hp << "/" << c.max;
  }
  using V = std::vector<std::string>;
  // Phase 2 alternates by turn count, phase 1 uses the special even on an odd turn, and phase 3
  // uses both. A negative count gives the special.
  EXPECT_EQ(BossStrikes::turn(2, 0), V{"special"});
  EXPECT_EQ(BossStrikes::turn(2, 1), V{"third"});
  EXPECT_EQ(BossStrikes::turn(1, 1), V{"special"});
  EXPECT_EQ(BossStrikes::turn(2, -1), V{"special"});
  EXPECT_EQ(BossStrikes::turn(3, 0), (V{"special", "third"}));
}

TEST(BossStrikes, BuildingStrikes) {
  const Dict ring = BossStrikes::from_pattern(
      Dict{{"shape", "ring"}, {"radius", 5.0}, {"delay", 1.2}}, {1, 0, 2}, 40);
  // A ring pattern becomes a donut and gets an inner radius although the pattern names none.
  // Strikes made from patterns carry no yaw.
  EXPECT_EQ(ring.get_text("shape"), "donut");
  EXPECT_DOUBLE_EQ(ring.get_float("inner"), 2.0);
  EXPECT_FALSE(ring.has("yaw"));

  const Dict third = BossStrikes::cast("frost_lotus_empress", "third", {0, 3, 0}, {10, 0, 4}, 100);
  // The strike takes x and z from the target but keeps the boss's height, 3. Its damage is 1.5
  // times the attack of 100.
  EXPECT_EQ(third.get_vec3("at"), glm::dvec3(10, 3, 4));
  EXPECT_EQ(third.get_text("shape"), "circle");
  EXPECT_DOUBLE_EQ(third.get_float("radius"), 5.5);
  EXPECT_DOUBLE_EQ(third.get_float("left"), 1.6);
  EXPECT_DOUBLE_EQ(third.get_float("damage"), 150);
  EXPECT_TRUE(BossStrikes::special("nobody", {}, {}, 1).empty());

  const Dict combo =
      BossStrikes::plan("colossal_jade_tortoise_spirit", 3, 0, {0, 0, 0}, {0, 0, 5}, 10);
  const List strikes = combo.get_list("strikes");
  ASSERT_EQ(strikes.size(), 2u);
  EXPECT_EQ(strikes[0].dict().get_text("name"), "Temblor de Jade");
  EXPECT_DOUBLE_EQ(strikes[0].dict().get_float("left"), 2.2);
  EXPECT_EQ(strikes[1].dict().get_text("which"), "third");
  EXPECT_DOUBLE_EQ(strikes[1].dict().get_float("left"), 4.5);
  // The boss is held until 0.8 s after the last strike lands: 4.5 + 0.8 = 5.3. An unknown boss has
  // no strikes and so is not held at all.
  EXPECT_DOUBLE_EQ(combo.get_float("hold"), 5.3);
  EXPECT_DOUBLE_EQ(BossStrikes::facing(strikes, -1.0), strikes[1].dict().get_float("yaw"));
  const Dict none = BossStrikes::plan("nobody", 3, 0, {}, {}, 10);
  EXPECT_TRUE(none.get_list("strikes").empty());
  EXPECT_EQ(none.get_float("hold"), 0.0);

  const List moves =
      BossStrikes::attacks("colossal_jade_tortoise_spirit", Dict{{"windup_ms", 600}});
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].dict().get_text("name"), "Golpe");
  // The wind-up is the special's 2.2 s delay in milliseconds, and the lock lasts just as long.
  EXPECT_EQ(moves[1].dict(), (Dict{{"name", "Temblor de Jade"},
                                   {"shape", "donut"},
                                   {"windup_ms", 2200},
                                   {"lock_ms", 2200},
                                   {"active_ms", 150},
                                   {"recovery_ms", 1000}}));
}

TEST(BossStrikes, ShapeTests) {
  const Dict donut{
      {"at", glm::dvec3(0, 0, 0)}, {"shape", "donut"}, {"radius", 6.0}, {"inner", 2.0}};
  const Dict cone{{"at", glm::dvec3(0, 0, 0)}, {"shape", "cone"}, {"radius", 6.0}, {"yaw", 0.0}};
  const Dict line{{"at", glm::dvec3(0, 0, 0)}, {"shape", "line"}, {"radius", 10.0}, {"yaw", 0.0}};
  // No shape is given here, so this also checks that a strike without one counts as a circle.
  const Dict circle{{"at", glm::dvec3(0, 0, 0)}, {"radius", 3.0}};
  struct Case {
    const char* what;
    const Dict& strike;
    glm::dvec3 point;
    bool hit;
  };
  // Yaw 0 faces +z. The cone opens 45 degrees to each side (0.767 rad is about 44, 0.803 about 46)
  // and the default line reaches 1.5 m to each side. Height is one-sided: more than 2 m above the
  // strike is clear, but 5 m below is still hit.
  const Case cases[] = {
      {"donut at the inner radius", donut, {2.0, 0, 0}, true},
      {"donut just inside it", donut, {1.99, 0, 0}, false},
      {"cone at 44 degrees", cone, {std::sin(0.767), 0, std::cos(0.767)}, true},
      {"cone at 46 degrees", cone, {std::sin(0.803), 0, std::cos(0.803)}, false},
      {"line edge of the default width", line, {1.5, 0, 5}, true},
      {"line past its width", line, {1.6, 0, 5}, false},
      {"just behind the line's origin", line, {0, 0, -0.01}, false},
      {"2 m above is still hit", circle, {0, 2.0, 0}, true},
      {"2.01 m above is clear", circle, {0, 2.01, 0}, false},
      {"far below is hit", circle, {0, -5, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(BossStrikes::hits(c.strike, c.point), c.hit) << c.what;
}

TEST(BossStrikes, TelegraphMessages) {
  const Dict s = BossStrikes::special("colossal_jade_tortoise_spirit", {0, 0, 0}, {3, 0, 4}, 10);
  const Dict m = BossStrikes::message(s, 77);
  EXPECT_EQ(m.get_int("id"), 77);
  EXPECT_EQ(m.get_text("name"), "Temblor de Jade");
  EXPECT_TRUE(m.has("yaw"));
  EXPECT_DOUBLE_EQ(m.get_float("inner"), 4.0);
  // A strike built from a pattern has no name or yaw, and the message leaves those keys out
  // instead of sending empty values.
  const Dict plain = BossStrikes::message(
      BossStrikes::from_pattern(Dict{{"radius", 3.0}, {"delay", 1.0}}, {0, 0, 0}, 5), 1);
  EXPECT_FALSE(plain.has("name"));
  EXPECT_FALSE(plain.has("yaw"));
  EXPECT_EQ(plain.get_text("shape"), "circle");
}

TEST(LairSlam, TheCycleAlternatesAndLandsLate) {
  Dict state = LairSlam::fresh();
  const glm::dvec3 boss{0, 0, 0}, prey{5, 0, 5};
  int begun_on = 0, landed_on = 0;
  for (int call = 1; call <= 8; ++call) {
    const LairSlam::Step s = LairSlam::step(state, 1.0, true, boss, prey);
    if (!s.warn.empty()) {
      begun_on = call;
      EXPECT_EQ(s.warn[0].dict().get_vec3("at"), prey);
      EXPECT_DOUBLE_EQ(s.warn[0].dict().get_float("radius"), 4.0);
    }
    if (!s.land.empty()) {
      landed_on = call;
      // The slam begins with 1.4 s left on call 6 and is not counted down in that same call. Call
      // 7 leaves 0.4 and call 8 leaves -0.6, so with steps of one second it lands 0.6 s late.
      EXPECT_NEAR(s.land[0].dict().get_float("left"), -0.6, 1e-12);
    }
    state = s.state;
  }
  EXPECT_EQ(begun_on, 6);
  EXPECT_EQ(landed_on, 8);
  // Three quiet calls and then a fourth make call 12, six after the first warning. This second
  // slam is centred on the boss, not on the prey.
  for (int call = 0; call < 3; ++call) state = LairSlam::step(state, 1.0, true, boss, prey).state;
  const LairSlam::Step second = LairSlam::step(state, 1.0, true, boss, prey);
  ASSERT_EQ(second.warn.size(), 1u);
  EXPECT_EQ(second.warn[0].dict().get_vec3("at"), boss);
  // The second slam is still pending here. Turning the cycle off drops it without landing and
  // returns the state to its start.
  const LairSlam::Step stop = LairSlam::step(second.state, 1.0, false, boss, prey);
  EXPECT_EQ(stop.state, LairSlam::fresh());
  EXPECT_TRUE(stop.land.empty());
  EXPECT_TRUE(LairSlam::hits(second.warn[0].dict(), {6.5, 2.0, 0}));
  EXPECT_FALSE(LairSlam::hits(second.warn[0].dict(), {6.5, 2.1, 0}));

  // A stored count at its top still alternates: the odd slam, then the even one.
  Dict top = LairSlam::fresh();
  top.set("wait", 0.0);
  // The largest int64 is odd, so this slam falls on the boss. The count must then move on to an
  // even value without overflowing, which puts the next slam on the prey.
  top.set("index", std::numeric_limits<int64_t>::max());
  const LairSlam::Step last = LairSlam::step(top, 0.0, true, boss, prey);
  ASSERT_EQ(last.warn.size(), 1u);
  EXPECT_EQ(last.warn[0].dict().get_vec3("at"), boss);
  Dict after = last.state;
  after.set("wait", 0.0);
  const LairSlam::Step wrapped = LairSlam::step(after, 0.0, true, boss, prey);
  ASSERT_EQ(wrapped.warn.size(), 1u);
  EXPECT_EQ(wrapped.warn[0].dict().get_vec3("at"), prey);
}

}  // namespace
}  // namespace zerav
