/*
 * Pins the raid rules by calling them with small Dict records and comparing what comes back: the
 * boss catalogue, phases and health, the arena, who may open a room, runs per day and the strikes
 * of a phase. The tests keep no state between them; what one call returns is at most handed to the
 * next call in the same test. Refusals are compared as exact Spanish text, with an empty string
 * meaning that the room may open, so rewording a message means changing it here too.
 */
#include "shared/raid_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.hpp"
#include "shared/rules.hpp"

namespace zerav {
namespace {

// A party member is alive and idle unless the case says otherwise, so a case names just the fact
// it is about.
Dict member(const char* name, int level, bool dead = false, bool busy = false) {
  return Dict{{"name", name}, {"level", level}, {"dead", dead}, {"busy", busy}};
}

TEST(RaidRules, TheCatalogueOffersItsRoomBosses) {
  const List bosses = RaidRules::bosses();
  // Stops the test here on an empty catalogue, since bosses[0] is read below.
  ASSERT_FALSE(bosses.empty());
  for (const Value& b : bosses) {
    const std::string type = b.dict().get_text("encounter_type");
    EXPECT_TRUE(type == "instance_boss" || type == "raid_boss") << type;
  }
  const std::string id = bosses[0].dict().get_text("id");
  EXPECT_EQ(RaidRules::find(id).get_text("id"), id);
  EXPECT_TRUE(RaidRules::find("nobody").empty());
}

TEST(RaidRules, PhasesHealthAndArena) {
  // A phase starts exactly on its threshold: 0.661 is still phase 0, 0.66 is already phase 1 and
  // 0.33 is phase 2. A ratio above full health stays in phase 0.
  const std::pair<double, int> phases[] = {{1.5, 0}, {1.0, 0},  {0.661, 0}, {0.66, 1},
                                           {0.5, 1}, {0.33, 2}, {0.0, 2}};
  for (const auto& [ratio, phase] : phases) EXPECT_EQ(RaidRules::phase_at(ratio), phase) << ratio;
  const Dict boss{{"max_hp", 1000.0}};
  // Each member past the first adds 60 % of the base: 1000 x (1 + 0.6 x 1) = 1600 for two, 1000 x
  // (1 + 0.6 x 4) = 3400 for five.
  EXPECT_DOUBLE_EQ(RaidRules::max_hp(boss, 2), 1600.0);
  EXPECT_DOUBLE_EQ(RaidRules::max_hp(boss, 5), 3400.0);
  // A party of 0 counts as one member, so just the 0.5 factor acts: 1000 x 0.5 = 500.
  EXPECT_DOUBLE_EQ(RaidRules::max_hp(boss, 0, 0.5), 500.0);
  // Slots 0 and 4 stand 4 units either side of x = 1200, on the same z.
  EXPECT_EQ(RaidRules::entry_point(0), glm::dvec3(1196, 0, -21));
  EXPECT_EQ(RaidRules::entry_point(4), glm::dvec3(1204, 0, -21));
  EXPECT_TRUE(RaidRules::inside({1200, 0, -30}));
  EXPECT_FALSE(RaidRules::inside({800, 0, -30}));
}

TEST(RaidRules, TheArenaStaysOnTheRoomFloor) {
  // Every point of the arena's edge lies before the rim: the floor there is the room's plain.
  for (int deg = 0; deg < 360; deg += 15) {
    // Walks the edge in steps of 15 degrees, 24 points in all, converted to radians for cos and
    // sin.
    const double a = deg * 3.14159265358979 / 180.0;
    const glm::vec3 edge(RaidRules::ARENA.x + RaidRules::ARENA_RADIUS * std::cos(a), 0.0f,
                         RaidRules::ARENA.z + RaidRules::ARENA_RADIUS * std::sin(a));
    EXPECT_LE(Rules::flat_distance(edge, {1200, 0, 0}), Rules::half_of(3) - 6.0 + 1e-6) << deg;
  }
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(RaidRules::inside(RaidRules::entry_point(i))) << i;
}

TEST(RaidRules, OpeningARoom) {
  // With a recommended level of 31 the lowest level let in is 21, ten below: Kai is refused at 20
  // and accepted at 21, unless any_level is set.
  const Dict boss{{"recommended_level", 31}};
  const List two{member("Ana", 40), member("Kai", 40)};
  struct Case {
    const char* what;
    Dict boss;
    // A leader of 0 means no party: that case is refused with the group message even though two
    // members are listed.
    int64_t opener, leader;
    List members;
    int free;
    bool any_level;
    const char* error;
  };
  // Most cases break a single condition. The fallen member case breaks two, Kai down and Mei busy,
  // and expects Kai's message, as he comes first in the list.
  const Case cases[] = {
      {"no boss", Dict{}, 1, 1, two, 1, false, "Esa sala no existe"},
      {"a party of one", boss, 1, 1, List{member("Ana", 40)}, 1, false,
       "Necesitás un grupo de al menos 2 para entrar"},
      {"no party", boss, 1, 0, two, 1, false, "Necesitás un grupo de al menos 2 para entrar"},
      {"not the leader", boss, 2, 1, two, 1, false, "Solo el líder abre la sala"},
      {"no room free", boss, 1, 1, two, 0, false,
       "Todas las salas están ocupadas: probá en un rato"},
      {"a fallen member", boss, 1, 1,
       List{member("Ana", 40), member("Kai", 40, true), member("Mei", 40, false, true)}, 1, false,
       "Kai está caído"},
      {"a busy member", boss, 1, 1, List{member("Ana", 40), member("Mei", 40, false, true)}, 1,
       false, "Mei está en otra sala o viajando"},
      {"a member too low", boss, 1, 1, List{member("Ana", 40), member("Kai", 20)}, 1, false,
       "Kai necesita nivel 21"},
      {"just enough", boss, 1, 1, List{member("Ana", 40), member("Kai", 21)}, 1, false, ""},
      {"any level", boss, 1, 1, List{member("Ana", 1), member("Kai", 1)}, 1, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaidRules::open_error(c.boss, c.opener, c.leader, c.members, c.free, c.any_level),
              c.error)
        << c.what;
  }
}

TEST(RaidRules, RunsADay) {
  const Dict runs{{"a", Dict{{"day", "ayer"}, {"count", 2}}},
                  {"b", Dict{{"day", "ayer"}, {"count", 3}}}};
  // Counting a run on a new day restarts "a" at 1 and drops the old record of "b", so the result
  // holds today's entries alone.
  const Dict after = RaidRules::count_run(runs, "a", "hoy");
  EXPECT_EQ(after, (Dict{{"a", Dict{{"day", "hoy"}, {"count", 1}}}}));
  EXPECT_EQ(RaidRules::runs_today(RaidRules::count_run(after, "a", "hoy"), "a", "hoy"), 2);
  // A count from another day reads as 0 even before anything rewrites it.
  EXPECT_EQ(RaidRules::runs_today(runs, "b", "hoy"), 0);
}

TEST(RaidRules, PhaseStrikes) {
  const Dict boss{{"base_atk", 100.0}};
  const Dict circle{
      {"shape", "circle"}, {"radius", 4.0}, {"delay", 1.5}, {"damage_mult", 2.0}, {"every", 10.0}};
  const std::vector<glm::dvec3> targets = {{1190, 0, -30}, {1200, 0, -25}, {1210, 0, -35}};
  // A fixed draw keeps any random part of the strikes the same on each run.
  FixedRandom rng{0.5};
  const RaidRules::StrikeSet late =
      RaidRules::strikes(boss, 2, circle, {1200, 0, -30}, targets, rng);
  // In phase 2 the full strike comes first and the nova last, with weaker ones between. Damage is
  // 100 x 2 x 1.3 = 260 for the first and 60 % of that, 156, for the second.
  ASSERT_EQ(late.strikes.size(), 5u);
  EXPECT_DOUBLE_EQ(late.strikes[0].damage, 100.0 * 2.0 * 1.3);
  EXPECT_DOUBLE_EQ(late.strikes[1].damage, 100.0 * 2.0 * 1.3 * 0.6);
  EXPECT_DOUBLE_EQ(late.strikes[1].radius, 3.0);
  EXPECT_DOUBLE_EQ(late.strikes[4].radius, 7.0);
  EXPECT_DOUBLE_EQ(late.strikes[4].delay, 2.2);
  // The last phase also shortens the wait between attacks, from 10 to 5.5.
  EXPECT_DOUBLE_EQ(late.every, 5.5);

  const RaidRules::StrikeSet calm =
      RaidRules::strikes(boss, 0, circle, {1200, 0, -30}, targets, rng);
  EXPECT_EQ(calm.strikes.size(), 1u);
  const RaidRules::StrikeSet alone = RaidRules::strikes(boss, 2, circle, {1200, 0, -30}, {}, rng);
  ASSERT_EQ(alone.strikes.size(), 1u) << "without targets only the nova remains";
  EXPECT_DOUBLE_EQ(alone.strikes[0].radius, 7.0);
}

}  // namespace
}  // namespace zerav
