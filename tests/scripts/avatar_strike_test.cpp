// A player's strikes and mining: impact times from the prediction, the weapon draw and the
// projectile flight; slashes and thrusts, arrow rain, the mining knock and the extraction burst.
#include "scripts/avatar_strike.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/physics/collision_world.hpp"
#include "scripts/avatar.hpp"
#include "vfx_hd/hd_bridge.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

constexpr double DT = 1.0 / 60.0;

class Strikes : public ::testing::Test {
 protected:
  void SetUp() override {
    floor_.add_height_field(-30.0, -30.0, 61, std::vector<double>(61 * 61, 0.0));
    floor_.finish();
  }
  AvatarView& make(std::string hero, bool local, glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
    auto v = std::make_unique<AvatarView>();
    v->hero = std::move(hero);
    v->is_local = local;
    v->collision = &floor_;
    v->set_position(at);
    v->server_position = at;
    AvatarView& view = world_.add_child(std::move(v));
    AvatarStrike& s = AvatarStrike::of(view);
    s.hooks.sound = [this](std::string_view id, const glm::vec3&, double db, std::string_view,
                           double) { sounds_.emplace_back(std::string(id), db); };
    return view;
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) tree_.step(DT);
  }
  int count(std::string_view name) const {
    int n = 0;
    world_.for_each_descendant([&](const Node& node) { n += node.name() == name; });
    return n;
  }
  bool heard(std::string_view id) const {
    for (const auto& [s, db] : sounds_)
      if (s == id) return true;
    return false;
  }

  physics::CollisionWorld floor_;
  SceneTree tree_;
  Node3D& world_ = tree_.root().make_child<Node3D>("Mundo");
  std::vector<std::pair<std::string, double>> sounds_;
};

TEST_F(Strikes, ImpactTimesCountFromThePredictionAndAddTheFlightOfRangedHeroes) {
  AvatarView& kaelen = make("kaelen", true);
  int64_t now = 5000;
  kaelen.now_ms = [&now] { return now; };
  kaelen.predict("attack", std::nullopt);
  now += 100;
  AvatarStrike& s = AvatarStrike::of(kaelen);
  s.strike("attack", std::nullopt);
  const auto times = s.impact_times("attack", std::nullopt);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_LT(times[0], 0.24 - 0.09);  // the prediction already played 0.1 s of it
  EXPECT_NEAR(times[0], 0.24 - 0.1, 1e-9);
  EXPECT_GT(times[0], 0.0);
  EXPECT_TRUE(heard("atk_kaelen"));

  AvatarView& remote = make("kaelen", false);  // no prediction: the animation starts now
  AvatarStrike::of(remote).strike("whirl", std::nullopt);
  EXPECT_EQ(AvatarStrike::of(remote).impact_times("whirl", std::nullopt),
            (std::vector<double>{0.6, 0.74, 0.89}));
  EXPECT_TRUE(heard("whirl"));

  AvatarView& lyra = make("lyra", false);
  const glm::vec3 target(19.0f, 0.0f, 0.0f);
  AvatarStrike::of(lyra).strike("attack", target);
  const auto shot = AvatarStrike::of(lyra).impact_times("attack", target);
  ASSERT_EQ(shot.size(), 1u);  // one time only: the first blow plus the flight
  EXPECT_NEAR(shot[0], 0.21 + AvatarStrike::flight({0, 1.35f, 0}, {19, 0.9f, 0}), 1e-6);
  EXPECT_NEAR(AvatarStrike::flight({0, 0, 0}, {0, 0, 1}), 0.08, 1e-9);  // the shortest flight
}

TEST_F(Strikes, EveryThirdMeleeAttackIsAThrustAndSkillsAddAWave) {
  AvatarView& thorne = make("thorne", false);
  AvatarStrike& s = AvatarStrike::of(thorne);
  s.hooks.layered = {};  // the older visuals, for a hero the layered effects leave out
  std::vector<int> thrusts;
  for (int i = 1; i <= 6; ++i) {
    s.strike("attack", glm::vec3(0, 0, 3));
    run(0.15);                                      // thorne's first attack blow lands at 0.07 s
    if (count("Grieta") > 0) thrusts.push_back(i);  // a thrust's streaks; a crescent has none
    run(1.0);
  }
  EXPECT_EQ(s.counter(), 6);
  EXPECT_EQ(thrusts, (std::vector<int>{3, 6}));
  sounds_.clear();
  s.strike("skill", glm::vec3(0, 0, 3));
  run(0.3);  // thorne's first skill blow lands at 0.22 s
  EXPECT_EQ(count("Onda frontal"), 1);
  EXPECT_TRUE(heard("slash_fire"));
  run(1.5);
  EXPECT_EQ(count("Onda frontal"), 0);
}

TEST_F(Strikes, ABowWhirlRainsArrowsWithoutLayeredEffects) {
  AvatarView& vael = make("vael", false);
  AvatarStrike& s = AvatarStrike::of(vael);
  s.hooks.layered = {};
  s.strike("whirl", std::nullopt);
  EXPECT_EQ(s.impact_times("whirl", std::nullopt), std::vector<double>{0.23});  // the skill action
  run(0.25);
  EXPECT_EQ(count("Flecha"), AvatarStrike::RAIN_ARROWS);
  run(1.0);
  EXPECT_EQ(count("Flecha"), 0);

  // By default every hero's strike is a layered effect, fired under the view's world.
  HdBridge::install();
  AvatarView& other = make("vael", false);
  AvatarStrike& layered = AvatarStrike::of(other);
  sounds_.clear();
  layered.strike("whirl", std::nullopt);
  EXPECT_EQ(layered.counter(), 1);
  run(0.3);
  EXPECT_EQ(count("Flecha"), 0);  // the layered effects draw it
  EXPECT_GT(count("CapaHD") + count("ParticulasHD"), 0) << "its layers play";
  EXPECT_EQ(sounds_.size(), 1u);  // the strike's own sound only
  run(3.0);
  HdFx::shutdown();
  HdFx::install_book({});
}

TEST_F(Strikes, AnExtractionBurstsAtTheNearestVein) {
  AvatarView& miner = make("mei", true, {1.0f, 0.0f, -26.0f});
  EXPECT_EQ(AvatarStrike::nearest_vein(miner.position()), 0u);
  EXPECT_EQ(AvatarStrike::nearest_vein({26.0f, 0.0f, 9.0f}), 1u);
  AvatarStrike::of(miner).mined();
  EXPECT_TRUE(heard("crystal_break"));
  EXPECT_EQ(count("Onda"), 1);
  EXPECT_EQ(count("Chispas"), 1);
  // Not mining: the knock waits half a beat.
  run(0.2);
  EXPECT_DOUBLE_EQ(AvatarStrike::of(miner).mining_clock(), AvatarStrike::MINE_BEAT / 2);
}

}  // namespace
