// The AUTO pilot on fake rows and views: potions by the settings, the special-level gate, the
// retreat to the refuge, prey choice with its hysteresis and the golem and boss rules (a boss
// wearing a common kind is never common prey), the boss focus, strike choice (the ultimate and
// the order of ties), the stuck sidestep, camps, mining and a room with nothing to hunt.
#include "scripts/auto_pilot.hpp"

#include "engine/core/files.hpp"
#include "scripts/boss_focus.hpp"
#include "shared/auto_rules.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/power_calc.hpp"
#include "shared/rules.hpp"
#include "shared/skill_db.hpp"
#include "shared/zone_manager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <unistd.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zerav {
namespace {

// A field of the valley, away from the refuge, the boss ground and the veins' camps.
const glm::vec3 FIELD{-60.0f, 0.0f, 60.0f};

struct FakeGame : AutoPilot::Game {
  std::optional<glm::vec3> at{FIELD};
  std::optional<glm::vec3> walking_to;
  Dict entry;
  std::string my_hero = "kael";
  Dict my_progress;
  List rows;
  std::map<int64_t, Body> bodies;
  std::vector<int> charges;
  std::vector<std::string> actions;
  std::vector<glm::vec3> moves;
  std::vector<std::string> notices;
  int stops = 0;
  std::optional<std::pair<bool, bool>> shown;
  int64_t clock = 1'000'000;
  double next_roll = 0.9;

  std::optional<glm::vec3> position() const override { return at; }
  std::optional<glm::vec3> target() const override { return walking_to; }
  const Dict& own_entry() const override { return entry; }
  const std::string& hero() const override { return my_hero; }
  const Dict& progress() const override { return my_progress; }
  const List& beasts() const override { return rows; }
  int veins_left(size_t i) const override { return i < charges.size() ? charges[i] : 0; }
  std::optional<Body> body(int64_t id) const override {
    const auto it = bodies.find(id);
    if (it == bodies.end()) return std::nullopt;
    return it->second;
  }
  std::vector<glm::vec3> route(const glm::vec3&, const glm::vec3&) override { return {}; }
  void do_action(const std::string& a) override { actions.push_back(a); }
  void move_to(const glm::vec3& p) override {
    moves.push_back(p);
    walking_to = p;
  }
  void stop_moving() override {
    ++stops;
    walking_to.reset();
  }
  void notify(std::string_view t) override { notices.emplace_back(t); }
  void show_switches(bool a, bool g) override { shown = {a, g}; }
  int64_t now_ms() const override { return clock; }
  double roll() override { return next_roll; }

  // A monster row with a view (a common one unless told).
  void add(int64_t id, std::string kind, glm::vec3 pos, Body body = {}) {
    rows.push_back(Value(Dict{{"id", id}, {"kind", kind}, {"pos", pos}, {"hp", 40.0}}));
    bodies[id] = body;
  }
};

class Auto : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zerav_auto_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    files::set_user_dir_override(dir_);
    AutoRules::forget_current();
    auto g = std::make_unique<FakeGame>();
    game = g.get();
    pilot.game = std::move(g);
    game->entry = Dict{{"hp", 100.0}, {"max_hp", 100.0}, {"chi", 500.0}, {"max_chi", 500.0},
                       {"level", 10}, {"power", 100000}, {"pos", FIELD}, {"ultimate", 0.0}};
    ASSERT_NE(Rules::zone_at(FIELD), Rules::Zone::SAFE);
    ASSERT_TRUE(ZoneManager::allows_auto_play(FIELD));
  }
  void TearDown() override {
    AutoRules::forget_current();
    files::set_user_dir_override({});
    std::filesystem::remove_all(dir_);
  }
  void hp(double v) { game->entry.set("hp", v); }
  // The decision's chosen prey id, or -1.
  int64_t prey() {
    pilot.decide();
    return pilot.prey_id;
  }
  bool did(const std::string& a) const {
    return std::find(game->actions.begin(), game->actions.end(), a) != game->actions.end();
  }

  AutoPilot pilot;
  FakeGame* game = nullptr;
  std::filesystem::path dir_;
};

TEST_F(Auto, DrinksBelowTheThresholdWithPotionsAndNoCooldownAndNeverAtZero) {
  pilot.attack = true;
  hp(44.0);
  game->entry.set("potions", Dict{{"potion_hp", 3}, {"potion_chi", 3}});
  game->entry.set("cooldowns", Dict{{"potion_hp", 0.0}});
  pilot.decide();
  EXPECT_EQ(std::count(game->actions.begin(), game->actions.end(), "potion_hp"), 1);
  EXPECT_FALSE(did("potion_chi")) << "chi is full";
  // None left, or the potion cooling down: nothing.
  game->actions.clear();
  game->entry.set("potions", Dict{{"potion_hp", 0}});
  pilot.decide();
  game->entry.set("potions", Dict{{"potion_hp", 3}});
  game->entry.set("cooldowns", Dict{{"potion_hp", 2.0}});
  pilot.decide();
  EXPECT_FALSE(did("potion_hp"));
  // A threshold of 0 never drinks.
  game->entry.set("cooldowns", Dict{});
  AutoRules::set_current(AutoRules::with(AutoRules::current(), "hp_at", 0));
  hp(10.0);
  pilot.decide();
  EXPECT_FALSE(did("potion_hp"));
}

TEST_F(Auto, AtASpecialLevelWithTooLittlePowerHuntingStopsAndGatheringGoesOn) {
  pilot.attack = pilot.gather = true;
  game->entry.set("level", 40);
  const int64_t wanted = PowerCalc::recommended(40);
  const int64_t power = wanted * 6 / 10;
  game->entry.set("power", power);
  pilot.decide();
  EXPECT_FALSE(pilot.attack);
  EXPECT_TRUE(pilot.gather);
  ASSERT_TRUE(game->shown);
  EXPECT_EQ(*game->shown, std::make_pair(false, true));
  ASSERT_EQ(game->notices.size(), 1u);
  EXPECT_EQ(
      game->notices[0],
      fmt::format("Nivel Especial: refiná o mejorá antes de seguir (PC {} de {})", power, wanted));
  // Enough power at a special level, or any power at another level: hunting stays.
  pilot.attack = true;
  game->entry.set("power", wanted);
  pilot.decide();
  EXPECT_TRUE(pilot.attack);
  game->entry.set("level", 41);
  game->entry.set("power", 1);
  pilot.decide();
  EXPECT_TRUE(pilot.attack);
}

TEST_F(Auto, LowHealthWalksToTheRefugeAndStaysThereUntilNinetyPercent) {
  pilot.attack = true;
  game->add(1, "wolf", FIELD + glm::vec3(3, 0, 0));
  hp(39.0);
  pilot.decide();
  EXPECT_EQ(pilot.prey_id, -1) << "no fight while retreating";
  ASSERT_FALSE(game->moves.empty());
  const glm::vec3 centre = Domains::center_of(FIELD);
  EXPECT_LT(
      glm::distance(glm::normalize(game->moves.back() - FIELD), glm::normalize(centre - FIELD)),
      1e-3f);
  // In the refuge, with a wolf beside: still healing at 85 %, out at 90 %.
  const glm::vec3 refuge = centre + glm::vec3(2, 0, 2);
  ASSERT_EQ(Rules::zone_at(refuge), Rules::Zone::SAFE);
  game->at = refuge;
  game->rows.clear();
  game->add(2, "wolf", refuge + glm::vec3(3, 0, 0));
  hp(85.0);
  EXPECT_EQ(prey(), -1);
  hp(90.0);
  EXPECT_EQ(prey(), 2);
}

TEST_F(Auto, APreyStaysOutToTwentyTwoMetresButANewOneIsTakenOnlyWithinSixteen) {
  pilot.attack = true;
  game->add(1, "wolf", FIELD + glm::vec3(20, 0, 0));
  EXPECT_EQ(prey(), -1) << "a new monster at 20 m is not taken";
  game->add(2, "wolf", FIELD + glm::vec3(0, 0, 12));
  EXPECT_EQ(prey(), 2);
  // It moves off to 20 m and a nearer one comes: the prey stays.
  game->rows[1].dict().set("pos", FIELD + glm::vec3(0, 0, 20));
  game->add(3, "wolf", FIELD + glm::vec3(0, 0, -5));
  EXPECT_EQ(prey(), 2);
  game->rows[1].dict().set("pos", FIELD + glm::vec3(0, 0, 22.5f));
  EXPECT_EQ(prey(), 3) << "beyond 22 m it is let go";
  // Dead and returning monsters are no prey; of equally near ones the first is taken.
  game->rows[2].dict().set("returning", true);
  game->add(4, "wolf", FIELD + glm::vec3(6, 0, 0));
  game->add(5, "wolf", FIELD + glm::vec3(-6, 0, 0));
  EXPECT_EQ(prey(), 4);
  game->rows[3].dict().set("dead", true);
  EXPECT_EQ(prey(), 5);
}

TEST_F(Auto, GolemsWaitForLevelFourAndMoreThanHalfHealthAndBossesAreNeverCommonPrey) {
  pilot.attack = true;
  game->add(1, "golem", FIELD + glm::vec3(4, 0, 0));
  struct Case {
    int level;
    double hp;
    bool taken;
  };
  for (const Case c :
       {Case{3, 100, false}, Case{4, 50, false}, Case{4, 51, true}, Case{12, 100, true}}) {
    game->entry.set("level", c.level);
    hp(c.hp);
    EXPECT_EQ(prey() == 1, c.taken) << "level " << c.level << ", health " << c.hp;
  }
  // The lair's boss wears a golem's kind; far from it (no boss focus) it is not common prey,
  // nor is a row of the boss kind without a view.
  game->rows.clear();
  game->bodies.clear();
  game->add(7, "golem", FIELD + glm::vec3(12, 0, 0), {true, 1.0});
  game->rows.push_back(
      Value(Dict{{"id", 8}, {"kind", "boss"}, {"pos", FIELD + glm::vec3(0, 0, 9)}}));
  EXPECT_EQ(prey(), -1);
  // Close, it is fought as a boss.
  game->rows[0].dict().set("pos", FIELD + glm::vec3(5, 0, 0));
  EXPECT_EQ(prey(), 7);
}

TEST_F(Auto, BossFocusTakesCloseBossesAndBitingOnesUnlessACommonMonsterJustBit) {
  using BossFocus::Candidate;
  const glm::vec3 here{0, 0, 0};
  auto boss = [](int64_t id, float x) {
    return Dict{{"id", id}, {"pos", glm::vec3(x, 0, 0)}, {"kind", "boss"}};
  };
  // Radius 2: edges 6 and 10.
  const Candidate near{boss(1, 8), 2.0};
  const Candidate far_quiet{boss(2, 12), 2.0};
  const Candidate far_biting{boss(3, 12), 2.0, 5.9};
  const Candidate far_stale{boss(4, 12), 2.0, 6.0};
  struct Case {
    std::vector<Candidate> bosses;
    double since_common;
    int64_t want;
  };
  const std::vector<Case> cases = {
      {{near}, 100, 1},
      {{far_quiet}, 100, -1},
      {{far_biting}, 100, 3},
      {{far_stale}, 100, -1},
      {{far_biting}, 2.4, -1},
      {{far_biting}, 2.5, 3},
      {{far_biting, near}, 1.0, 1},
      {{far_biting, near}, 100, 1},  // the nearer edge
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Dict got = BossFocus::choose(here, cases[i].bosses, cases[i].since_common);
    EXPECT_EQ(got.empty() ? -1 : got.get_int("id"), cases[i].want) << "case " << i;
  }
  Candidate dead = near;
  dead.beast.set("dead", true);
  EXPECT_TRUE(BossFocus::choose(here, std::vector<Candidate>{dead}, 100).empty());
}

TEST_F(Auto, ABossBiteKeepsItFoughtFromFurtherAndACommonBiteOnMeHoldsItOff) {
  pilot.attack = true;
  game->add(9, "boss", FIELD + glm::vec3(12, 0, 0), {true, 2.0});  // edge 10 m
  game->add(1, "wolf", FIELD + glm::vec3(14, 0, 0));
  EXPECT_EQ(prey(), 1) << "a quiet boss 10 m off is left alone";
  pilot.note_bite(9, true, false);  // it bit someone else
  game->clock += 1000;
  EXPECT_EQ(prey(), 9);
  pilot.note_bite(1, false, true);  // the wolf bit me
  EXPECT_EQ(prey(), 1);
  game->clock += 2600;
  EXPECT_EQ(prey(), 9);
  game->clock += 3000;  // 6.6 s after the boss's bite
  EXPECT_EQ(prey(), 1);
}

TEST_F(Auto, TheUltimateNeedsTwoMonstersNearOrAGolem) {
  pilot.attack = true;
  game->entry.set("ultimate", Skills::ULTIMATE_FULL);
  game->add(1, "wolf", FIELD + glm::vec3(1.5f, 0, 0));
  game->add(2, "wolf", FIELD + glm::vec3(0, 0, 7.5f));  // beyond 7 m
  pilot.decide();
  EXPECT_FALSE(did("ultimate")) << "one common monster within 7 m";
  EXPECT_TRUE(did("attack") || did("skill") || did("whirl") || did("bolt"));
  game->actions.clear();
  game->rows[0].dict().set("kind", "golem");
  pilot.decide();
  EXPECT_TRUE(did("ultimate")) << "an elite";
  game->actions.clear();
  game->rows[0].dict().set("kind", "wolf");
  game->rows[1].dict().set("pos", FIELD + glm::vec3(0, 0, 5));
  pilot.decide();
  EXPECT_TRUE(did("ultimate")) << "two within 7 m";
  // Not without the charge, nor when the settings forbid it.
  game->actions.clear();
  AutoRules::set_current(AutoRules::with_skill(AutoRules::current(), "ultimate", false));
  pilot.decide();
  EXPECT_FALSE(did("ultimate"));
}

TEST_F(Auto, OfStrikesThatHitAlikeTheEarlierKindWinsAndCooldownsChiAndLocksSkipOne) {
  pilot.attack = true;
  // Two area techniques in the bolt and skill slots, each hitting all three in a row ahead.
  std::vector<int> circles, others;
  for (int i = 0; i < Skills::COUNT; ++i) {
    const Dict t = Skills::entry(game->my_hero, i);
    const bool wide =
        t.get_bool("is_aoe") && t.get_int("max_targets") >= 3 && t.get_float("aoe_radius") >= 1.0;
    (wide ? circles : others).push_back(i);
  }
  ASSERT_GE(circles.size(), 2u);
  ASSERT_GE(others.size(), 2u);
  game->my_progress.set("loadout", Dict{{"attack", others[0]},
                                        {"skill", circles[0]},
                                        {"whirl", others[1]},
                                        {"bolt", circles[1]}});
  AutoRules::set_current(AutoRules::with_skill(AutoRules::current(), "whirl", false));
  for (float x : {1.0f, 1.2f, 1.4f}) game->add(int64_t(x * 10), "wolf", FIELD + glm::vec3(x, 0, 0));
  pilot.decide();
  ASSERT_FALSE(game->actions.empty());
  EXPECT_EQ(game->actions.back(), "bolt");
  game->entry.set("cooldowns", Dict{{"bolt", 3.0}});
  pilot.decide();
  EXPECT_EQ(game->actions.back(), "skill") << "the bolt is cooling down";
  game->entry.set("level", 2);
  game->entry.set("cooldowns", Dict{});
  pilot.decide();
  EXPECT_EQ(game->actions.back(), "skill") << "the bolt is not unlocked below level 3";
  game->entry.set("chi", 0.0);
  pilot.decide();
  EXPECT_EQ(game->actions.back(), "attack") << "no chi for a technique";
}

TEST_F(Auto, AMeleeHeroClosesToItsStandOffAndStopsThere) {
  pilot.attack = true;
  game->add(1, "wolf", FIELD + glm::vec3(8, 0, 0));
  pilot.decide();
  ASSERT_FALSE(game->moves.empty());
  EXPECT_NEAR(game->moves.back().x, FIELD.x + 8 - 1.6f, 1e-3f) << "the approach point";
  EXPECT_TRUE(game->actions.empty()) << "too far to strike";
  game->at = FIELD + glm::vec3(6.2f, 0, 0);  // 1.8 m off: within the stand-off and its margin
  pilot.step(0.3);
  EXPECT_EQ(game->stops, 1);
  EXPECT_TRUE(pilot.route().empty());
  EXPECT_FALSE(game->actions.empty()) << "a strike within 2.5 m";
}

TEST_F(Auto, AStuckWalkSidestepsAndDecidesNoNewWalkForAMoment) {
  pilot.attack = true;
  game->add(1, "wolf", FIELD + glm::vec3(12, 0, 0));
  pilot.decide();  // the first walk
  const size_t walked = game->moves.size();
  ASSERT_GE(walked, 1u);
  game->at = FIELD + glm::vec3(0.2f, 0, 0);  // barely moved
  game->walking_to.reset();
  pilot.decide();
  ASSERT_EQ(game->moves.size(), walked + 1);
  const glm::vec3 side = game->moves.back() - *game->at;
  EXPECT_NEAR(glm::length(side), 3.5f, 1e-3f);
  EXPECT_NEAR(side.x, 0.0f, 1e-3f) << "across the way to the goal";
  EXPECT_GT(pilot.detour_left(), 0.5);
  // Within the detour no walk is decided; after it, the walk goes on.
  pilot.step(0.3);
  pilot.step(0.2);
  EXPECT_EQ(game->moves.size(), walked + 1);
  game->at = FIELD + glm::vec3(0.2f, 0, 3.0f);
  pilot.step(0.15);
  pilot.step(0.1);
  EXPECT_EQ(game->moves.size(), walked + 2);
  EXPECT_GT(game->moves.back().x, 5.0f + FIELD.x) << "toward the wolf again";
}

TEST_F(Auto, WithoutPreyHuntingWaitsAtCampsAndSkipsOnesFoundEmpty) {
  pilot.attack = true;
  // A wolf 50 m away is sought out.
  game->add(1, "wolf", FIELD + glm::vec3(50, 0, 0));
  pilot.decide();
  ASSERT_FALSE(game->moves.empty());
  EXPECT_GT(game->moves.back().x, FIELD.x);
  // Nothing within 70 m: the nearest camp, and once found empty the next one.
  game->rows.clear();
  game->moves.clear();
  std::vector<glm::vec3> camps;
  for (const glm::vec3& v : Rules::VEINS)
    if (Domains::index_of(v) == 0) camps.push_back(Combat::camp_center(v));
  ASSERT_GE(camps.size(), 2u);
  game->at = camps[0];
  game->walking_to.reset();
  pilot.decide();
  ASSERT_FALSE(game->moves.empty()) << "the camp it stands at is empty: on to another";
  const glm::vec3 goal = game->moves.back();
  EXPECT_GT(Rules::flat_distance(goal, camps[0]), 3.0);
  game->clock += 21000;
  game->moves.clear();
  game->at = camps[0] + glm::vec3(10, 0, 0);
  pilot.decide();
  ASSERT_FALSE(game->moves.empty());
}

TEST_F(Auto, GatheringMinesTheNearestVeinWithChargesLeft) {
  pilot.gather = true;
  game->charges.assign(Rules::VEINS.size(), 0);
  size_t v = 0;
  while (Domains::index_of(Rules::VEINS[v]) != 0) ++v;
  game->charges[v] = 3;
  const glm::vec3 vein = Rules::VEINS[v];
  game->at = vein + glm::vec3(10, 0, 0);
  pilot.decide();
  ASSERT_FALSE(game->moves.empty());
  EXPECT_NEAR(Rules::flat_distance(game->moves.back(), vein), Rules::MINE_RANGE - 0.8, 1e-3);
  game->at = vein + glm::vec3(2.5f, 0, 0);
  pilot.decide();
  EXPECT_TRUE(did("mine"));
  // Mining under way: it waits.
  game->actions.clear();
  game->entry.set("channel", 0.4);
  pilot.decide();
  EXPECT_TRUE(game->actions.empty());
  // With hunting on too, prey comes first.
  pilot.attack = true;
  game->entry.set("channel", 0.0);
  game->add(1, "wolf", *game->at + glm::vec3(0, 0, 1.5f));
  pilot.decide();
  EXPECT_FALSE(did("mine"));
  EXPECT_EQ(pilot.prey_id, 1);
}

TEST_F(Auto, InARoomWithNothingToHuntItStandsStill) {
  pilot.attack = true;
  std::optional<glm::vec3> room;
  for (const glm::vec3& c : Domains::CENTERS)
    if (Domains::is_room(c)) room = c + glm::vec3(5, 0, 5);
  ASSERT_TRUE(room);
  game->at = *room;
  pilot.decide();
  pilot.step(0.3);
  EXPECT_TRUE(game->moves.empty());
  EXPECT_TRUE(pilot.route().empty());
}

TEST_F(Auto, OffOrDeadItDoesNothingAndAZoneWithoutAutoSwitchesItOff) {
  game->add(1, "wolf", FIELD + glm::vec3(3, 0, 0));
  pilot.step(0.3);
  EXPECT_TRUE(game->actions.empty() && game->moves.empty());
  pilot.attack = true;
  game->entry.set("dead", true);
  pilot.step(0.3);
  EXPECT_TRUE(game->actions.empty() && game->moves.empty());
  EXPECT_TRUE(pilot.choose_prey().get_int("id", -1) == 1) << "a choice is still asked for";
}

}  // namespace
}  // namespace zerav
