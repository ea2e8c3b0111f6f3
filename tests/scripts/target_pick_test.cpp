// Targeting precedence and stickiness, the player under a click, the monster id bound and the
// once-per-area danger warning.
#include "scripts/target_pick.hpp"

#include "shared/spot_spawns.hpp"

#include <gtest/gtest.h>

using namespace zerav;
using namespace zerav::TargetPick;

namespace {

Value row(int64_t id, double x, double z, bool dead = false, bool returning = false) {
  return Dict{{"id", id}, {"pos", glm::dvec3(x, 7.0, z)}, {"dead", dead}, {"returning", returning}};
}

}  // namespace

TEST(TargetPick, CurrentTargetStaysUpToKeepNewOnesOnlyStrictlyWithinPick) {
  const glm::vec3 here{0.0f, 0.0f, 0.0f};
  const List rows = {row(1, 3, 0), row(2, 12, 0), row(3, 0, 11), row(4, 1, 0, true),
                     row(5, 0.5, 0, false, true)};
  // Nearest living one; the dead and the returning are skipped.
  EXPECT_EQ(choose(-1, here, rows, 11, 11).get_int("id"), 1);
  // Monster 2 at 12 m stays the target with keep 15 although 1 is nearer.
  EXPECT_EQ(choose(2, here, rows, 15, 11).get_int("id"), 2);
  // Beyond keep it is let go for the nearest within pick.
  EXPECT_EQ(choose(2, here, rows, 11.5, 11).get_int("id"), 1);
  // Exactly at pick is not strictly within: nothing.
  EXPECT_TRUE(choose(-1, here, {row(3, 0, 11)}, 11, 11).empty());
  // A current target that died is dropped.
  EXPECT_EQ(choose(4, here, rows, 15, 11).get_int("id"), 1);
  // Height does not count: distances are flat.
  EXPECT_EQ(choose(-1, {0.0f, 50.0f, 0.0f}, {row(9, 10.9, 0)}, 11, 11).get_int("id"), 9);
  EXPECT_TRUE(choose(-1, here, {}, 11, 11).empty());
  EXPECT_GE(keep_radius("kaelen"), TARGET_RADIUS);
}

TEST(TargetPick, PlayerUnderAClickAndKeepingAPlayer) {
  const List players = {row(7, 0, 0), row(8, 1.0, 0), row(9, 0.5, 0, true), row(10, 30, 0)};
  EXPECT_EQ(player_at({0.9f, 0.0f, 0.0f}, players, 7, 1.2), 8) << "not myself, nearest living";
  EXPECT_EQ(player_at({0.2f, 0.0f, 0.0f}, players, 8, 1.2), 7);
  EXPECT_EQ(player_at({5.0f, 0.0f, 0.0f}, players, 7, 1.2), -1);
  EXPECT_EQ(keep_player(10, {6.0f, 0.0f, 0.0f}, players, 25).get_int("id"), 10);
  EXPECT_TRUE(keep_player(10, {0.0f, 0.0f, 0.0f}, players, 25).empty()) << "30 m is too far";
  EXPECT_TRUE(keep_player(9, {0.0f, 0.0f, 0.0f}, players, 25).empty()) << "dead";
  EXPECT_TRUE(keep_player(-1, {0.0f, 0.0f, 0.0f}, players, 25).empty());
}

TEST(TargetPick, MonsterIdBound) {
  const int64_t end = monster_id_end();
  EXPECT_EQ(end, SpotSpawns::fixed_count() + SpotSpawns::count() + SpotSpawns::RAID_SLOTS);
  const List kept = accepted_monsters({row(-1, 0, 0), row(0, 0, 0), row(end - 1, 0, 0),
                                       row(end, 0, 0), row(end + 1, 0, 0), Value(3)});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].dict().get_int("id"), 0);
  EXPECT_EQ(kept[0].dict().get_text("kind"), SpotSpawns::kind_of(0));
  EXPECT_EQ(kept[1].dict().get_int("id"), end - 1);
  EXPECT_FALSE(kept[1].dict().get_text("kind").empty());
}

TEST(TargetPick, DangerWarnsOncePerAreaAndAgainAfterLeaving) {
  const glm::vec3 lair = SpotSpawns::lair_home();
  const auto first = danger("", lair, 1);
  ASSERT_FALSE(first.key.empty()) << "a level 1 player at the lair is in danger";
  EXPECT_FALSE(first.warning.empty());
  const auto again = danger(first.key, lair, 1);
  EXPECT_TRUE(again.warning.empty()) << "same area: no second warning";
  const auto away = danger(again.key, {5000.0f, 0.0f, 5000.0f}, 1);
  EXPECT_TRUE(away.key.empty());
  EXPECT_TRUE(away.warning.empty());
  EXPECT_FALSE(danger(away.key, lair, 1).warning.empty()) << "coming back warns again";
  EXPECT_TRUE(danger("", lair, 200).key.empty()) << "no danger for a high level";
}
