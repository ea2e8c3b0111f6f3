/*
 * Steps PathFollower by hand through follow(seconds) against a fake game, so no scene or mesh is
 * needed. Starting a trip asks the fake for a route; each follow call then reads the fake's
 * position and target and may order a move, replan or end the trip. The fake never walks by
 * itself: a test moves it by writing its position, and a stall is just repeated follow calls
 * without such a write. The fake's records and the follower's own state are then compared.
 */
#include "scripts/traveler.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zerav {
namespace {

// A character that stands where the test puts it.
struct FakeGame : PathFollower::Game {
  // Reset to empty, this means there is no avatar.
  std::optional<glm::vec3> at{glm::vec3(0.0f)};
  // Written by move_to and read back through target(), which lets the follower see that its order
  // already stands and not repeat it.
  std::optional<glm::vec3> goal_target;
  bool is_dead = false;
  // Left empty, it plays the missing mesh, and the path becomes the goal alone.
  std::vector<glm::vec3> next_route;
  std::vector<std::string> notices;
  std::vector<glm::vec3> moves;
  int routes = 0;

  std::optional<glm::vec3> position() const override { return at; }
  std::optional<glm::vec3> target() const override { return goal_target; }
  bool dead() const override { return is_dead; }
  std::vector<glm::vec3> route(const glm::vec3&, const glm::vec3&) override {
    ++routes;
    return next_route;
  }
  void notify(std::string_view text) override { notices.emplace_back(text); }
  void move_to(const glm::vec3& p) override {
    moves.push_back(p);
    goal_target = p;
  }
};

struct Fixture {
  PathFollower follower;
  // Not owning: the follower holds the object, so the pointer is taken before the move empties g.
  FakeGame* game;
  int arrivals = 0;
  Fixture() {
    auto g = std::make_unique<FakeGame>();
    game = g.get();
    follower.game = std::move(g);
    follower.arrived.connect(follower, [this] { ++arrivals; });
  }
};

TEST(PathFollower, WithoutAMeshTheStraightLineIsWalked) {
  Fixture f;
  f.follower.start({10.0f, 3.0f, 0.0f});
  ASSERT_EQ(f.follower.path().size(), 1u);
  EXPECT_EQ(f.follower.path()[0], glm::vec3(10.0f, 3.0f, 0.0f));
  f.follower.follow(0.016);
  ASSERT_EQ(f.game->moves.size(), 1u);
  EXPECT_EQ(f.game->moves[0], glm::vec3(10.0f, 0.0f, 0.0f));  // height 0
  f.follower.follow(0.016);
  EXPECT_EQ(f.game->moves.size(), 1u);  // the target already stands there
}

TEST(PathFollower, PassedWaypointsCollapseAndTheTripEndsOnlyNearTheLast) {
  Fixture f;
  // Distances from the origin are 0, 1.0, 1.1, 1.1 and 5 m: start drops the first, one follow call
  // passes the next three.
  f.game->next_route = {{0, 0, 0}, {1.0f, 0, 0}, {0, 0, 1.1f}, {-1.1f, 0, 0}, {5.0f, 0, 0}};
  f.follower.start({5.0f, 0.0f, 0.0f});
  EXPECT_EQ(f.follower.path().size(), 4u);  // the start dropped
  f.follower.follow(0.016);
  ASSERT_EQ(f.follower.path().size(), 1u);  // all but the last within 1.2 m, in one frame
  EXPECT_EQ(f.game->moves.back(), glm::vec3(5.0f, 0.0f, 0.0f));
  f.game->at = glm::vec3(4.35f, 0.0f, 0.0f);  // 0.65 m short
  f.follower.follow(0.016);
  EXPECT_TRUE(f.follower.active());
  // 0.55 m short on the flat, so the arrival radius lies between this and the 0.65 m above; the 7
  // m of height must not count.
  f.game->at = glm::vec3(4.45f, 7.0f, 0.0f);  // flat distance only
  f.follower.follow(0.016);
  EXPECT_FALSE(f.follower.active());
  EXPECT_EQ(f.game->notices, std::vector<std::string>{"Llegaste"});
  EXPECT_EQ(f.arrivals, 1);
}

TEST(PathFollower, StallsReplanAndTheFourthGivesUp) {
  for (bool quiet : {false, true}) {
    Fixture f;
    if (quiet) {
      f.follower.walk({20.0f, 0.0f, 0.0f});
    } else {
      f.follower.start({20.0f, 0.0f, 0.0f});
    }
    int routes = f.game->routes;
    for (int stall = 1; stall <= 3; ++stall) {
      for (int i = 0; i < 10; ++i) f.follower.follow(0.1);  // exactly 1 s: not yet
      EXPECT_EQ(f.game->routes, routes) << stall;
      // Brings the stall to 1.01 s. The replan restarts the timer, so each round needs the full
      // time again.
      f.follower.follow(0.01);
      EXPECT_EQ(f.game->routes, ++routes) << stall;
      EXPECT_EQ(f.follower.replans(), stall);
      EXPECT_TRUE(f.follower.active());
    }
    // 1.1 s more, but the fourth stall ends the trip without asking for another route, and only a
    // start reports it.
    for (int i = 0; i < 11; ++i) f.follower.follow(0.1);
    EXPECT_FALSE(f.follower.active());
    EXPECT_EQ(f.game->routes, routes);
    EXPECT_EQ(f.game->notices, quiet ? std::vector<std::string>{}
                                     : std::vector<std::string>{"No se puede llegar hasta ahí"});
    EXPECT_EQ(f.arrivals, 0);
  }
}

TEST(PathFollower, OnlyProgressBeyondHalfAMetreResetsTheStuckTimer) {
  Fixture f;
  f.follower.start({20.0f, 0.0f, 0.0f});
  f.follower.follow(0.9);
  f.game->at = glm::vec3(0.5f, 0.0f, 0.0f);  // exactly 0.5 m
  f.follower.follow(0.2);
  EXPECT_EQ(f.follower.replans(), 1);
  f.follower.follow(0.9);
  // The replan moved the mark to 0.5, so 1.01 counts as progress. Without the reset, 0.9 + 0.2 =
  // 1.1 s would replan here.
  f.game->at = glm::vec3(1.01f, 0.0f, 0.0f);  // 0.51 m from the mark
  f.follower.follow(0.2);
  EXPECT_EQ(f.follower.replans(), 1);
  f.follower.follow(0.9);
  EXPECT_EQ(f.follower.replans(), 1);
}

TEST(PathFollower, NoAvatarNoTripAndDeathEndsOne) {
  Fixture f;
  f.game->at.reset();
  f.follower.start({5.0f, 0.0f, 0.0f});
  EXPECT_FALSE(f.follower.active());
  EXPECT_EQ(f.game->routes, 0);

  f.game->at = glm::vec3(0.0f);
  f.follower.start({5.0f, 0.0f, 0.0f});
  EXPECT_TRUE(f.follower.active());
  f.game->is_dead = true;
  f.follower.follow(0.016);
  EXPECT_FALSE(f.follower.active());
  EXPECT_TRUE(f.game->notices.empty());
}

TEST(PathFollower, AWalkNeverAnnouncesArrival) {
  Fixture f;
  // 0.3 m is already within the arrival radius, so the first follow call ends the trip.
  f.follower.walk({0.3f, 0.0f, 0.0f});
  EXPECT_TRUE(f.follower.quiet());
  f.follower.follow(0.016);
  EXPECT_FALSE(f.follower.active());
  EXPECT_EQ(f.arrivals, 0);
  EXPECT_TRUE(f.game->notices.empty());
  f.follower.start({0.3f, 0.0f, 0.0f});  // a start clears the quiet flag
  EXPECT_FALSE(f.follower.quiet());
  f.follower.follow(0.016);
  EXPECT_EQ(f.arrivals, 1);
}

}  // namespace
}  // namespace zerav
