// Reconciliation thresholds and ease rates, the attack buffer and the cooldown estimate.
#include "scripts/local_control.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;
using namespace zerav::LocalControl;

namespace {

struct Case {
  const char* name;
  double error;
  bool moving, target, floor;
  Fix fix;
  double rate;  // expected ease rate when EASE
};

}  // namespace

TEST(Reconcile, ThresholdsAndRates) {
  const Case cases[] = {
      {"resting 0.1 m is left alone", 0.1, false, false, true, Fix::NONE, 0},
      {"resting 0.2 m eases fast", 0.2, false, false, true, Fix::EASE, 6.0},
      {"running 0.7 m on the floor is left alone", 0.7, true, false, true, Fix::NONE, 0},
      {"running 1.0 m on the floor eases slowly", 1.0, true, false, true, Fix::EASE, 3.0},
      {"following a target 1.0 m eases slowly", 1.0, false, true, true, Fix::EASE, 3.0},
      {"airborne 1.5 m is left alone", 1.5, false, false, false, Fix::NONE, 0},
      {"airborne 2.0 m eases slowly", 2.0, false, false, false, Fix::EASE, 3.0},
      {"exactly 5 m still eases", 5.0, true, false, true, Fix::EASE, 3.0},
      {"past 5 m snaps", 5.01, false, false, true, Fix::SNAP, 0},
      {"past 5 m snaps while running", 7.0, true, false, false, Fix::SNAP, 0},
  };
  const glm::dvec3 local{10.0, 0.0, 10.0};
  const double delta = 1.0 / 60.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::dvec3 server = local + glm::dvec3(c.error, 0.0, 0.0);
    const auto out = reconcile(local, server, c.moving, c.target, c.floor, delta);
    EXPECT_EQ(out.fix, c.fix);
    if (c.fix == Fix::NONE) {
      EXPECT_EQ(out.position, local);
    }
    if (c.fix == Fix::SNAP) {
      EXPECT_EQ(out.position, server);
    }
    if (c.fix == Fix::EASE) {
      const double f = 1.0 - std::exp(-c.rate * delta);
      EXPECT_NEAR(out.position.x, local.x + c.error * f, 1e-12);
      EXPECT_EQ(out.position.z, local.z);
    }
  }
}

TEST(Reconcile, AnotherDomainArrivesWhateverTheError) {
  // Domain 0 at the origin, domain 1 around x = 400; a short hop across the border still
  // counts as an arrival.
  const auto far = reconcile({0, 0, 0}, {400, 0, 0}, true, false, true, 0.016);
  EXPECT_EQ(far.fix, Fix::ARRIVE);
  EXPECT_EQ(far.domain, 1);
  EXPECT_EQ(far.position, glm::dvec3(400, 0, 0));
  const auto near = reconcile({199.9, 0, 0}, {200.1, 0, 0}, false, false, true, 0.016);
  EXPECT_EQ(near.fix, Fix::ARRIVE);
  EXPECT_EQ(near.domain, 1);
}

TEST(Reconcile, BadServerPositionIsIgnoredInsteadOfPoisoning) {
  // Every axis, NaN and both infinities, at rest, moving and in the air: the body stays put.
  const glm::dvec3 local{1, 0, 1};
  for (int axis = 0; axis < 3; ++axis) {
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
      for (bool moving : {false, true}) {
        glm::dvec3 server{1.5, 0, 1};
        server[axis] = bad;
        const auto out = reconcile(local, server, moving, false, !moving, 0.016);
        EXPECT_NE(out.fix, Fix::EASE);
        EXPECT_EQ(out.fix, Fix::REFUSED) << axis << " " << bad;
        EXPECT_EQ(out.position, local) << axis << " " << bad;
      }
    }
  }
}

TEST(AttackBuffer, EarlyPressFiresOnTheFirstReadyTickLatePressDrops) {
  Attacks s;
  auto first = press(s, "attack", 1000);
  ASSERT_EQ(first.press, Press::READY);
  EXPECT_EQ(first.state.sent_ms.at("attack"), 1000);
  // Table cooldown 0.6 s: ready at 1600.
  auto early = press(first.state, "attack", 1400);  // 0.2 s before
  EXPECT_EQ(early.press, Press::BUFFERED);
  EXPECT_EQ(early.state.queued, "attack");
  EXPECT_EQ(early.state.queued_until, 1650);
  EXPECT_EQ(flush(early.state, 1599).fire, "");
  const auto fired = flush(early.state, 1600);
  EXPECT_EQ(fired.fire, "attack");
  EXPECT_TRUE(fired.state.queued.empty());
  EXPECT_EQ(press(fired.state, "attack", 1600).press, Press::READY);

  const auto too_early = press(first.state, "attack", 1300);  // 0.3 s before
  EXPECT_EQ(too_early.press, Press::DROPPED);
  EXPECT_TRUE(too_early.state.queued.empty());
  // A dropped press leaves an earlier buffer untouched; an expired buffer is dropped.
  Attacks both = early.state;
  both.sent_ms["skill"] = 1400;  // skill has 3 s left
  const auto dropped = press(both, "skill", 1400);
  EXPECT_EQ(dropped.press, Press::DROPPED);
  EXPECT_EQ(dropped.state.queued, "attack");
  const auto expired = flush(early.state, 1651);
  EXPECT_EQ(expired.fire, "");
  EXPECT_TRUE(expired.state.queued.empty());
}

TEST(CooldownEstimate, TableUntilANewerSelfRecordThenServerAgedByItsOwnArrival) {
  Attacks s = press(Attacks{}, "skill", 10'000).state;
  s.data_ms = 9'990;
  // Within a tick of the send, before any new record: the table's 3 s since the send.
  EXPECT_NEAR(cooldown_left(s, "skill", 10'016), 3.0 - 0.016, 1e-9);
  // The self record arrives at 10'050 saying 2.9 s are left.
  s = on_self(s, Dict{{"cooldowns", Dict{{"skill", 2.9}}}}, 10'050);
  EXPECT_NEAR(cooldown_left(s, "skill", 10'050), 2.9, 1e-9);
  // A later snapshot row must not make the server's value look fresher than it is: it ages
  // from the self record's own arrival.
  s.data_ms = 11'000;
  EXPECT_NEAR(cooldown_left(s, "skill", 11'050), 1.9, 1e-9);
  // Missing kinds in the record count as ready.
  EXPECT_LE(cooldown_left(s, "whirl", 11'050), 0.0);
}

TEST(CooldownEstimate, NeverSentKindIsReady) {
  EXPECT_LE(cooldown_left(Attacks{}, "bolt", 0), 0.0);
  EXPECT_EQ(press(Attacks{}, "bolt", 0).press, Press::READY);
  EXPECT_TRUE(is_attack("whirl"));
  EXPECT_FALSE(is_attack("potion_hp"));
}
