/*
 * Drives Movement::step at 60 ticks a second on a character body in a small collision world and
 * checks the velocity, position and state that come out. Actions such as jump, dash, root and
 * toggle_flight change the state or the vertical speed at once, and the next step turns them into
 * motion. The body holds position and velocity while the state holds timers, the air gauge and the
 * click target, so the two must be passed as a pair. The last tests replay one input sequence on
 * two worlds and take the state through its Dict form.
 */
#include "shared/movement.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <random>

#include "tests/engine/physics/test_world.hpp"

namespace zerav {
namespace {

using glm::dvec2;
using glm::dvec3;
constexpr double TICK = 1.0 / 60.0;

// Leaves out the vertical part, so gravity and jumps do not disturb checks on running speed.
double flat_speed(const physics::CharacterBody& body) {
  return std::hypot(body.velocity.x, body.velocity.z);
}

// The body is built from *world, and members are initialised in the order they are declared, so
// `world` must stay above `body`.
class MovementTest : public ::testing::Test {
 protected:
  std::unique_ptr<physics::CollisionWorld> world = physics::testing::make_test_world();
  physics::CharacterBody body{*world};
  Movement::State state = Movement::new_state();

  void SetUp() override { stand_at(0.0, 0.0); }
  // Places the body 0.3 above the ground and gives it 30 ticks, half a second, to land. Only the
  // body is reset: the movement state keeps its target, timers and yaw from earlier steps in the
  // same test.
  void stand_at(double x, double z) {
    Movement::setup_body(body);
    body.position = dvec3(x, physics::testing::test_ground(x, z) + 0.3, z);
    body.velocity = dvec3(0.0);
    for (int i = 0; i < 30; ++i) Movement::step(body, state, {0.0, 0.0}, TICK);
    ASSERT_TRUE(body.is_on_floor());
  }
  // The defaults mean no stick input and a released jump key, so a plain ticks(n) also ends a
  // flight that was started by holding the key.
  void ticks(int n, dvec2 move = {0.0, 0.0}, bool jump_held = false) {
    for (int i = 0; i < n; ++i) Movement::step(body, state, move, TICK, jump_held);
  }
};

TEST_F(MovementTest, NewStateAndBodySetUp) {
  const Movement::State s = Movement::new_state();
  EXPECT_FALSE(s.target);
  EXPECT_EQ(s.air, Rules::MAX_AIR);
  EXPECT_EQ(s.jumps, 0);
  EXPECT_FALSE(s.flying);
  EXPECT_FALSE(s.held);
  EXPECT_EQ(s.speed_mult, 1.0);
  EXPECT_EQ(body.radius, 0.4);
  EXPECT_EQ(body.height, 1.8);
  EXPECT_EQ(body.collision_layer, 2u);
  EXPECT_EQ(body.collision_mask, 1u);
  EXPECT_EQ(body.floor_snap, 0.6);
}

TEST_F(MovementTest, RunsAtFullSpeedAtOnceOnTheFloorAndSteersSlowlyInTheAir) {
  ticks(1, {1.0, 0.0});
  EXPECT_NEAR(flat_speed(body), Rules::RUN_SPEED, 1e-12);
  // Yaw is 0 when facing +z and grows toward +x, so running along +x gives a quarter turn.
  EXPECT_NEAR(state.yaw, M_PI / 2.0, 1e-12);
  // Longer input is shortened to 1; speed_mult scales the run.
  state.speed_mult = 0.5;
  ticks(1, {0.0, 3.0});
  EXPECT_NEAR(body.velocity.z, Rules::RUN_SPEED * 0.5, 1e-12);
  EXPECT_NEAR(body.velocity.x, 0.0, 1e-12);
  state.speed_mult = 1.0;

  ASSERT_EQ(Movement::jump(body, state), "jump");
  // jump only sets the vertical speed; the body leaves the floor in the step that follows.
  ticks(1, {0.0, 1.0});
  ASSERT_FALSE(body.is_on_floor());
  dvec2 before(body.velocity.x, body.velocity.z);
  for (int i = 0; i < 15; ++i) {
    ticks(1, {0.0, -1.0});
    const dvec2 now(body.velocity.x, body.velocity.z);
    EXPECT_LE(glm::length(now - before), Rules::AIR_CONTROL * TICK + 1e-12);
    // In the air each tick moves the velocity by a fixed 0.75 toward the wanted one. Fifteen ticks
    // make 11.25, less than the full reversal from +z to -z, so no step is cut short.
    EXPECT_NEAR(glm::length(now - before), 0.75, 1e-9) << i;
    before = now;
  }
}

TEST_F(MovementTest, JumpThenDoubleJumpThenNothing) {
  EXPECT_EQ(Movement::jump(body, state), "jump");
  EXPECT_EQ(body.velocity.y, Rules::JUMP_VELOCITY);
  ticks(10);
  EXPECT_EQ(Movement::jump(body, state), "double_jump");
  EXPECT_EQ(body.velocity.y, Rules::DOUBLE_JUMP_VELOCITY);
  ticks(10);
  // The refused third jump must leave the vertical speed as it was, not only return an empty name.
  const double vy = body.velocity.y;
  EXPECT_EQ(Movement::jump(body, state), "");
  EXPECT_EQ(body.velocity.y, vy);
  EXPECT_EQ(state.jumps, 2);
  // Landing gives the jumps back.
  ticks(120);
  EXPECT_TRUE(body.is_on_floor());
  EXPECT_EQ(state.jumps, 0);
  EXPECT_EQ(Movement::jump(body, state), "jump");
}

// Shortly after leaving the floor a first jump still counts as a ground jump: 0.05 s is within
// that time, 0.12 s is past it. Once a jump has been used, the short time no longer helps and the
// next one is a double jump.
TEST_F(MovementTest, CoyoteTimeDecidesWhatAFallingCharacterGets) {
  struct Case {
    double airborne;
    int jumps;
    const char* result;
  };
  const Case cases[] = {{0.05, 0, "jump"}, {0.12, 0, "double_jump"}, {0.05, 1, "double_jump"}};
  for (const Case& c : cases) {
    // A fresh body that has never been stepped is not on the floor, so the result depends on
    // `airborne` and `jumps` alone.
    physics::CharacterBody falling(*world);
    Movement::setup_body(falling);
    falling.position = dvec3(0.0, 5.0, 0.0);
    Movement::State s = Movement::new_state();
    s.airborne = c.airborne;
    s.jumps = c.jumps;
    EXPECT_EQ(Movement::jump(falling, s), c.result) << c.airborne << " " << c.jumps;
  }
}

TEST_F(MovementTest, HoldingJumpTakesOffOnceTheRiseSlowsAndLettingGoEndsIt) {
  ASSERT_EQ(Movement::jump(body, state), "jump");
  double when = -1.0;
  double rise_before = 0.0;
  for (int i = 1; i <= 60 && when < 0.0; ++i) {
    // Read before the step, so it is the rise speed from which the deciding tick started. The
    // take-off must come within one tick of gravity around 1.5.
    rise_before = body.velocity.y;
    ticks(1, {0.0, 0.0}, true);
    if (state.flying) when = i * TICK;
  }
  ASSERT_GT(when, Rules::HOLD_TO_FLY);
  EXPECT_LT(rise_before, 1.5 + Rules::GRAVITY * TICK);
  EXPECT_GE(rise_before, 1.5 - Rules::GRAVITY * TICK);
  EXPECT_TRUE(state.by_hold);
  // The take-off tick may already have pulled the speed toward the sink rate, by at most one tick
  // of lift.
  EXPECT_GE(body.velocity.y, Rules::FLY_TAKEOFF - Rules::FLY_LIFT * TICK - 1e-9);
  ticks(30, {1.0, 0.0}, true);
  EXPECT_TRUE(state.flying);
  EXPECT_NEAR(flat_speed(body), Rules::FLY_SPEED, 1e-9);
  // Flying without a climb settles into a slow, steady descent.
  EXPECT_NEAR(body.velocity.y, -Rules::FLY_SINK, 1e-9);
  EXPECT_LT(state.air, Rules::MAX_AIR);
  ticks(1, {1.0, 0.0}, false);
  EXPECT_FALSE(state.flying);

  // No jump before, or an almost empty gauge: holding does nothing.
  Movement::State s = Movement::new_state();
  physics::CharacterBody dropped(*world);
  Movement::setup_body(dropped);
  dropped.position = dvec3(3.0, 30.0, 3.0);
  for (int i = 0; i < 40; ++i) Movement::step(dropped, s, {0.0, 0.0}, TICK, true);
  EXPECT_FALSE(s.flying);
  s.jumps = 1;
  s.air = 9.0;
  for (int i = 0; i < 20; ++i) Movement::step(dropped, s, {0.0, 0.0}, TICK, true);
  EXPECT_FALSE(s.flying);
}

TEST_F(MovementTest, AToggledFlightLastsTheGaugeAndIgnoresTheJumpKey) {
  Movement::toggle_flight(body, state);
  EXPECT_FALSE(state.flying);  // not from the floor
  body.position.y = 20.0;      // high enough not to land while the gauge lasts
  // Moving the body by hand does not update its floor contact; a step is needed before
  // toggle_flight sees it in the air.
  ticks(1);
  Movement::toggle_flight(body, state);
  ASSERT_TRUE(state.flying);
  EXPECT_FALSE(state.by_hold);
  EXPECT_EQ(body.velocity.y, Rules::FLY_TAKEOFF);
  int flown = 0;
  // The limit of 600 ticks makes a flight that never ends fail the checks below instead of hanging
  // the test.
  while (state.flying && flown < 600) {
    ticks(1, {0.0, 0.0}, false);
    ++flown;
  }
  EXPECT_NEAR(flown * TICK, Rules::MAX_AIR / Rules::AIR_DRAIN, 2.0 * TICK);  // about 4.17 s
  EXPECT_FALSE(body.is_on_floor());
  // The gauge stops at exactly 0, even when the last tick would drain more than is left.
  EXPECT_EQ(state.air, 0.0);
  Movement::toggle_flight(body, state);
  EXPECT_FALSE(state.flying);  // an empty gauge does not take off

  // A double jump and a second toggle both end a flight.
  Movement::State s = Movement::new_state();
  physics::CharacterBody flyer(*world);
  Movement::setup_body(flyer);
  flyer.position = dvec3(3.0, 20.0, 3.0);
  s.jumps = 1;
  Movement::toggle_flight(flyer, s);
  ASSERT_TRUE(s.flying);
  EXPECT_EQ(Movement::jump(flyer, s), "double_jump");
  EXPECT_FALSE(s.flying);
  Movement::toggle_flight(flyer, s);
  Movement::toggle_flight(flyer, s);
  EXPECT_FALSE(s.flying);
}

TEST_F(MovementTest, LandingEndsFlightAndRefillsTheGauge) {
  ASSERT_EQ(Movement::jump(body, state), "jump");
  ticks(2);
  Movement::toggle_flight(body, state);
  ticks(60);
  ASSERT_TRUE(state.flying);
  int fell = 0;
  while (!body.is_on_floor() && fell < 600) {
    ticks(1);
    ++fell;
  }
  // Read on the tick that touched the floor. The next tick ends the flight and adds one tick of
  // refill.
  const double air = state.air;
  ticks(1);
  EXPECT_FALSE(state.flying);
  EXPECT_NEAR(state.air, air + Rules::AIR_REGEN * TICK, 1e-9);
  // Five seconds on the ground fill the gauge, which stops at its maximum.
  ticks(300);
  EXPECT_EQ(state.air, Rules::MAX_AIR);
}

TEST_F(MovementTest, ADashBreaksARootAndFliesAlongTheFacing) {
  ticks(1, {1.0, 0.0});
  Movement::root(state, "attack");
  EXPECT_EQ(state.rooted, 0.3);
  ticks(1, {0.0, 1.0});
  EXPECT_NEAR(flat_speed(body), 0.0, 1e-12);  // rooted: no run
  EXPECT_NEAR(state.yaw, M_PI / 2.0, 1e-12);  // and no turn
  Movement::dash(state);
  EXPECT_EQ(state.rooted, 0.0);
  const double x0 = body.position.x;
  ticks(1, {0.0, 0.0});
  // The ground response takes two ticks to reach dash speed from a standstill.
  EXPECT_NEAR(body.velocity.x, Movement::GROUND_RESPONSE * TICK, 1e-9);
  ticks(1, {0.0, 0.0});
  EXPECT_NEAR(body.velocity.x, Rules::DASH_SPEED, 1e-9);
  // Each step sets the velocity first and then moves by it, so the distance is the sum of the two
  // new velocities, each times one tick.
  EXPECT_NEAR(body.position.x - x0, (Movement::GROUND_RESPONSE * TICK + Rules::DASH_SPEED) * TICK,
              1e-6);
  // A second dash waits for the cooldown.
  const double cooldown = state.dash_cooldown;
  Movement::dash(state);
  // A refused dash must not restart the cooldown, or pressing the key again and again would keep
  // it from ever running out.
  EXPECT_EQ(state.dash_cooldown, cooldown);
  ticks(11);  // the dash is over, and the run stops
  EXPECT_EQ(state.dash_left, 0.0);
  EXPECT_NEAR(flat_speed(body), 0.0, 1e-12);
}

TEST_F(MovementTest, ARootStartedDuringADashActsWithWhatIsLeft) {
  Movement::dash(state);
  ticks(3);
  Movement::root(state, "skill");  // 0.45 s
  ticks(8);                        // the dash carries on through it
  EXPECT_GT(flat_speed(body), 10.0);
  // The dash is over; the root runs out 0.45 s after it began, not after the dash.
  ticks(16, {1.0, 0.0});
  EXPECT_NEAR(flat_speed(body), 0.0, 1e-12);
  ticks(5, {1.0, 0.0});
  EXPECT_NEAR(flat_speed(body), Rules::RUN_SPEED, 1e-12);
}

TEST_F(MovementTest, RootTimesAndLongerRootsWin) {
  EXPECT_EQ(Movement::root_time("attack"), 0.3);
  for (const char* kind : {"skill", "whirl", "bolt"}) EXPECT_EQ(Movement::root_time(kind), 0.45);
  // Kinds without an entry give 0, and the match is case-sensitive.
  for (const char* kind : {"dash", "jump", "", "ATTACK"}) EXPECT_EQ(Movement::root_time(kind), 0.0);
  ASSERT_EQ(Movement::ROOT.size(), 4u);
  for (const Movement::RootTime& r : Movement::ROOT) {
    EXPECT_EQ(Movement::root_time(r.kind), r.seconds) << r.kind;
  }
  Movement::State s = Movement::new_state();
  Movement::root(s, "whirl");
  Movement::root(s, "attack");
  // The shorter root of 0.3 s must not cut the 0.45 s one that is already running.
  EXPECT_EQ(s.rooted, 0.45);
}

TEST_F(MovementTest, AHoldPinsTheCharacterAndCancelsItsDash) {
  ticks(1, {1.0, 0.0});
  state.held = true;
  ticks(1, {1.0, 0.0});
  EXPECT_NEAR(flat_speed(body), 0.0, 1e-12);  // at once on the floor
  state.held = false;
  Movement::dash(state);
  state.held = true;
  ticks(1);
  // The hold drops the dash itself, not just its speed, so the dash cannot resume after release.
  EXPECT_EQ(state.dash_left, 0.0);
  EXPECT_NEAR(flat_speed(body), 0.0, 1e-12);
  // In the air the speed bleeds off at the air rate while gravity still pulls.
  state.held = false;
  ticks(2, {1.0, 0.0});
  ASSERT_EQ(Movement::jump(body, state), "jump");
  ticks(1, {1.0, 0.0});
  state.held = true;
  const double speed = flat_speed(body);
  const double vy = body.velocity.y;
  ticks(1, {1.0, 0.0});
  // The hold takes off one tick of air control and no more, unlike the immediate stop on the
  // floor.
  EXPECT_NEAR(flat_speed(body), speed - Rules::AIR_CONTROL * TICK, 1e-9);
  EXPECT_NEAR(body.velocity.y, vy - Rules::GRAVITY * TICK, 1e-9);
}

TEST_F(MovementTest, ClickTargetsAreFollowedReachedAndOverridden) {
  // 0.25 m away: cleared without moving.
  state.target = body.position + dvec3(0.25, 0.0, 0.0);
  const dvec3 start = body.position;
  ticks(1);
  EXPECT_FALSE(state.target);
  EXPECT_NEAR(glm::length(body.position - start), 0.0, 1e-9);
  // 3 m away: walked to, then dropped.
  state.target = dvec3(start.x, 0.0, start.z + 3.0);
  ticks(1);
  EXPECT_NEAR(body.velocity.z, Rules::RUN_SPEED, 1e-9);
  EXPECT_NEAR(state.yaw, 0.0, 1e-12);
  ticks(60);
  EXPECT_FALSE(state.target);
  EXPECT_NEAR(body.position.z, start.z + 3.0, 0.3);
  EXPECT_NEAR(flat_speed(body), 0.0, 1e-12);
  // Stick input above 0.1 clears a target; small input does not.
  state.target = dvec3(10.0, 0.0, 10.0);
  // Input of 0.05 is below the limit, so the target stays and keeps steering.
  ticks(1, {0.05, 0.0});
  EXPECT_TRUE(state.target);
  ticks(1, {0.2, 0.0});
  EXPECT_FALSE(state.target);
  EXPECT_NEAR(body.velocity.x, 0.2 * Rules::RUN_SPEED, 1e-9);
  // A goal that is no point is dropped; it must not stop a jump or a run.
  stand_at(0.0, 0.0);
  // Every ordered comparison with NaN is false, so a plain distance check would never count this
  // goal as reached.
  state.target = dvec3(NAN, 0.0, 2.0);
  ASSERT_EQ(Movement::jump(body, state), "jump");
  ticks(1, {0.05, 0.0});
  EXPECT_FALSE(state.target);
  EXPECT_NEAR(body.velocity.x, 0.05 * Rules::RUN_SPEED, 1e-9);
  // The take-off tick keeps the whole jump speed; gravity starts with the tick after it.
  EXPECT_NEAR(body.velocity.y, Rules::JUMP_VELOCITY, 1e-9);
}

TEST_F(MovementTest, DodgingIsTheFirstPartOfADash) {
  EXPECT_FALSE(Movement::dodging(state));
  Movement::dash(state);
  struct Case {
    int ticks;
    bool plain;
    bool vael;
  };
  // 0.2 s in: both dodge; 0.25 s: only vael; 0.35 s: neither, with the cooldown still running.
  const Case cases[] = {{12, true, true}, {3, false, true}, {6, false, false}};
  for (const Case& c : cases) {
    ticks(c.ticks);
    EXPECT_EQ(Movement::dodging(state), c.plain) << state.dash_cooldown;
    EXPECT_EQ(Movement::dodging(state, "kaelen"), c.plain);
    EXPECT_EQ(Movement::dodging(state, "vael"), c.vael) << state.dash_cooldown;
  }
  EXPECT_GT(state.dash_cooldown, 0.0);
}

TEST_F(MovementTest, RunningIntoAWallStopsAtItAndUpASlopeStaysOnTheFloor) {
  stand_at(0.0, 24.0);
  ticks(90, {0.0, 1.0});
  // The body stops with its centre one radius, 0.4, short of the wall.
  EXPECT_NEAR(body.position.z, physics::testing::WALL_FACE - 0.4, 0.006);
  EXPECT_TRUE(body.is_on_floor());

  stand_at(6.0, 0.0);
  for (int i = 0; i < 120; ++i) {
    ticks(1, {1.0, 0.0});
    ASSERT_TRUE(body.is_on_floor()) << i;
    // A count that stays at 0 shows that climbing never uses up a jump.
    ASSERT_EQ(state.jumps, 0);
  }
  EXPECT_GT(body.position.y, 1.7);
  // The slope does not slow the run: in 120 ticks, 2 s, the horizontal distance is twice the run
  // speed.
  EXPECT_NEAR(body.position.x, 6.0 + 120 * TICK * Rules::RUN_SPEED, 0.05);
}

// The same inputs on two separately built worlds give bit-identical positions.
TEST(MovementDeterminism, SeparatelyBuiltWorldsGiveIdenticalPositions) {
  // Builds its own world, body, state and generator, so two runs share nothing but the seed.
  auto play = [](unsigned seed) {
    auto world = physics::testing::make_test_world();
    physics::CharacterBody body(*world);
    Movement::setup_body(body);
    body.position = dvec3(0.0, 1.0, 0.0);
    Movement::State state = Movement::new_state();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<dvec3> path;
    dvec2 move(0.0);
    bool held = false;
    for (int i = 0; i < 1800; ++i) {
      // New input every 15 ticks gives 120 choices over 30 s. The factor 1.3 also produces sticks
      // longer than 1, which step has to shorten.
      if (i % 15 == 0) {
        move = dvec2(u(rng), u(rng)) * 1.3;
        held = u(rng) > 0.3;
        // One draw picks the action. The ranges do not overlap, so at most one action happens per
        // choice, and in many cases none.
        const double pick = u(rng);
        if (pick > 0.7) Movement::jump(body, state);
        if (pick < -0.8) Movement::dash(state);
        if (pick > -0.1 && pick < 0.0) Movement::toggle_flight(body, state);
        if (pick > 0.2 && pick < 0.3) Movement::root(state, "attack");
        if (pick > 0.4 && pick < 0.45) state.target = dvec3(u(rng) * 20.0, 0.0, u(rng) * 20.0);
      }
      Movement::step(body, state, move, 1.0 / 60.0, held);
      path.push_back(body.position);
    }
    return std::make_pair(path, state);
  };
  const auto [a, sa] = play(21);
  const auto [b, sb] = play(21);
  ASSERT_EQ(a.size(), b.size());
  // Compares the bytes, which is stricter than ==: even 0.0 against -0.0 would fail.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(dvec3)), 0);
  EXPECT_EQ(sa, sb);
}

TEST(MovementRecord, RoundTripsAndSanitizes) {
  Movement::State s = Movement::new_state();
  // Values with no exact binary form come back exactly.
  s.target = dvec3(1000.3, 0.1, -2.25);
  s.dash_left = 0.1;
  s.yaw = 1.25;
  s.jumps = 2;
  s.air = 42.5;
  s.flying = true;
  s.by_hold = true;
  s.rooted = 0.3;
  s.speed_mult = 1.5;
  const Dict d = Movement::to_dict(s);
  EXPECT_TRUE(d.get("target").is_vec3());
  EXPECT_EQ(Movement::from_dict(d), s);
  EXPECT_TRUE(Movement::to_dict(Movement::new_state()).get("target").is_nil());
  // Missing keys take the values of a new state.
  EXPECT_EQ(Movement::from_dict(Dict{}), Movement::new_state());

  // Numbers out of range are cut to the nearest limit: air 500 to the maximum, 7 jumps to 2, a
  // root of -3 to 0. A negative speed multiplier instead goes back to 1, since a limit of 0 would
  // freeze the character.
  Dict bad;
  bad.set("target", "aquí");
  bad.set("air", 500.0);
  bad.set("jumps", 7);
  bad.set("rooted", -3.0);
  bad.set("yaw", NAN);
  bad.set("speed_mult", -2.0);
  const Movement::State clean = Movement::from_dict(bad);
  EXPECT_FALSE(clean.target);
  EXPECT_EQ(clean.air, Rules::MAX_AIR);
  EXPECT_EQ(clean.jumps, 2);
  EXPECT_EQ(clean.rooted, 0.0);
  EXPECT_EQ(clean.yaw, 0.0);
  EXPECT_EQ(clean.speed_mult, 1.0);
}

}  // namespace
}  // namespace zerav
