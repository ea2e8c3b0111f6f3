// The ambience director with beds in place of files and fixed rolls: beds by room, market, lair
// and region, the echo of caves and the lair (also for a first bed before any other sound),
// cross-fades, the first thunder after 8 s in thunder places, one-shots around the player, and
// the gap and spot functions.
#include "audio/ambience.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include "audio/sfx.hpp"
#include "audio/volumes.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/spot_spawns.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Holds one constant sample value, since these tests check names, levels and timing and never the
// signal itself. 2.0 s gives 88200 samples.
Music::StreamPtr tone(double seconds) {
  std::vector<int16_t> pcm(static_cast<size_t>(seconds * 44100), 3000);
  return audio::pcm_stream(std::move(pcm), 1);
}

const glm::vec3 REFUGE(0, 0, 12);
const glm::vec3 BAMBOO(400, 0, 14);
const glm::vec3 VALLEY(430, 0, 30);

class AmbienceTest : public test::UserDirTest {
 protected:
  // The mixer, the volumes and the sound player outlive a single test, so each is reset before the
  // director exists. The hooks go in after `Sfx::reset()`, and the sound player and the director
  // share `rolls_`, so each draw gives 0.5.
  void SetUp() override {
    UserDirTest::SetUp();
    audio::mixer().reset();
    Volumes::reset();
    Sfx::reset();
    Sfx::Hooks h;
    // Looks into `sounds_` at call time, so a test may fill the set after SetUp. While it is
    // empty, no thunder or one-shot has an asset.
    h.exists = [this](const std::string& rel) { return sounds_.count(rel) > 0; };
    h.load = [](const std::string&) -> Sfx::StreamPtr { return tone(2.0); };
    h.random = &rolls_;
    Sfx::set_hooks(h);
    director_ = &tree_.root().make_child<AmbienceDirector>();
    director_->random = &rolls_;
    // Beds come through this loader and not through the hooks above. Only a path with "/valle." in
    // it returns null, which makes the valley the one place with a bed name but no stream.
    director_->loader = [this](const std::string& rel) -> Music::StreamPtr {
      loaded_.push_back(rel);
      return rel.find("/valle.") == std::string::npos ? tone(4.0) : nullptr;
    };
  }
  // `tree_` is a member, so the director and its players are destroyed only after these resets
  // have run.
  void TearDown() override {
    Sfx::reset();
    audio::mixer().reset();
    Volumes::reset();
    UserDirTest::TearDown();
  }
  // Fixed-rate ticks at a point, with the frames between them.
  void walk(const glm::vec3& at, double seconds) {
    // The 1e-9 keeps rounding in the summed `t` from adding a tick: 0.1 s is 6 ticks, not 7. Each
    // tick tells the director the place first and then lets the tree run its fades and frees.
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) {
      director_->follow(at, 1.0 / 60.0);
      tree_.step(1.0 / 60.0);
    }
  }
  // Beds and thunder players are direct children of the director, so this also counts a bed that
  // is still fading out and is no longer `bed()`.
  int named(std::string_view name) const {
    int n = 0;
    for (const auto& child : director_->children()) n += child.name() == name;
    return n;
  }

  // Declared before `tree_` and so destroyed after it: the director holds a pointer to these
  // rolls.
  FixedRandom rolls_{0.5};
  std::set<std::string> sounds_;
  std::vector<std::string> loaded_;
  SceneTree tree_;
  AmbienceDirector* director_ = nullptr;
};

TEST_F(AmbienceTest, BedsByRoomMarketLairAndRegion) {
  const glm::vec3 lair = SpotSpawns::lair_home();
  struct Case {
    glm::vec3 at;
    std::string bed;
  };
  // Several rows sit close to a border. (5, 4.5) is the market's centre, while (10, 4.5) is
  // exactly 5 m away and already has the refuge's bed. The lair still counts at 31 m.
  const std::vector<Case> cases = {
      {{800, 0, 0}, "cisterna"},
      {{830, 0, -40}, "cisterna"},
      {{1200, 0, 5}, "sanctum"},
      {{5, 0, 4.5f}, "mercado"},
      {{10, 0, 4.5f}, "refugio_atardecer"},
      {{0, 0, -38}, "campanas"},
      {BAMBOO, "bambu"},
      {VALLEY, "valle"},
      {lair + glm::vec3(31, 0, 0), "guarida"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ambience::sound_at(c.at), c.bed) << c.at.x << "," << c.at.z;
  EXPECT_NE(Ambience::sound_at(lair + glm::vec3(32, 0, 0)), "guarida") << "32 m is outside";
  EXPECT_EQ(Ambience::path_of("bambu"), "assets/audio/ambient/bambu.wav") << "no Ogg file";
}

TEST_F(AmbienceTest, GapsAndSpots) {
  // A roll from 0 to 1 spans the gap from its shortest to its longest, and a roll outside is held
  // at the nearer end: 3.0 gives 50 s, and -1.0 gives 2.5 s for crickets.
  EXPECT_DOUBLE_EQ(Ambience::thunder_gap(0.0), 22.0);
  EXPECT_DOUBLE_EQ(Ambience::thunder_gap(1.0), 50.0);
  EXPECT_DOUBLE_EQ(Ambience::thunder_gap(3.0), 50.0);
  EXPECT_DOUBLE_EQ(Ambience::cricket_gap(0.0), 2.5);
  EXPECT_DOUBLE_EQ(Ambience::cricket_gap(1.0), 9.0);
  EXPECT_DOUBLE_EQ(Ambience::cricket_gap(-1.0), 2.5);
  // The first roll is a part of a full turn and the second sets the distance from 5 to 16 m. A
  // quarter turn points along +z, so z = 20 + 16 = 36, and the spot is lifted 0.2 m.
  const glm::vec3 p = Ambience::cricket_spot({10, 1, 20}, 0.25, 1.0);
  EXPECT_NEAR(p.x, 10.0f, 1e-4);
  EXPECT_NEAR(p.y, 1.2f, 1e-5);
  EXPECT_NEAR(p.z, 36.0f, 1e-4) << "16 m along +z";
  const glm::vec3 q = Ambience::cricket_spot({0, 0, 0}, 0.0, -2.0);
  EXPECT_NEAR(q.x, 5.0f, 1e-5) << "the near edge, along +x";
}

TEST_F(AmbienceTest, AFirstBedInACaveHasItsEchoAndLeavingTurnsItOff) {
  ASSERT_EQ(Sfx::echo_index(), -1) << "no sound has built the graph yet";
  walk({800, 0, 0}, 0.1);
  EXPECT_EQ(director_->current(), "cisterna");
  const int echo = Sfx::echo_index();
  ASSERT_GE(echo, 0) << "the bed built the graph";
  audio::Mixer& m = audio::mixer();
  EXPECT_TRUE(m.is_bus_effect_enabled(m.bus_index("SFX"), echo));
  ASSERT_NE(director_->bed(), nullptr);
  EXPECT_EQ(director_->bed()->settings.bus, "Ambient");
  EXPECT_TRUE(director_->bed()->settings.stream->loop);
  // 0.6 s leaves time for the next place check; a place change is not noticed on the very next
  // tick.
  walk(SpotSpawns::lair_home() + glm::vec3(0, 0, 31), 0.6);
  EXPECT_EQ(director_->current(), "guarida");
  EXPECT_TRUE(m.is_bus_effect_enabled(m.bus_index("SFX"), echo));
  walk(REFUGE, 0.6);
  EXPECT_FALSE(m.is_bus_effect_enabled(m.bus_index("SFX"), echo));
  // Stopping also forgets the place. Otherwise the walk below, at the same spot, would see no
  // change and stay silent.
  director_->stop();
  EXPECT_EQ(director_->current(), "");
  EXPECT_EQ(director_->bed(), nullptr);
  walk(REFUGE, 0.6);
  EXPECT_EQ(director_->current(), "refugio_atardecer") << "chosen afresh at the next check";
}

TEST_F(AmbienceTest, CrossingFadesTheBedsAndAMissingBedIsSilence) {
  // Longer than the fade-in, so the bed has reached its full level.
  walk(BAMBOO, 3.0);
  audio::AudioPlayer* bamboo = director_->bed();
  ASSERT_NE(bamboo, nullptr);
  EXPECT_NEAR(bamboo->volume_db(), Ambience::VOLUME_DB, 1e-4);
  walk({410, 0, -20}, 0.3);  // still the bamboo forest: the bed plays on
  EXPECT_EQ(director_->bed(), bamboo);
  // Part of this time passes before the place check and the rest falls within the 1.5 s fade, so
  // the old player is still alive and `bamboo` may be read. After the next walk it is freed and
  // must not be touched.
  walk(VALLEY, 0.75);
  EXPECT_EQ(director_->current(), "valle");
  EXPECT_EQ(director_->bed(), nullptr) << "the valley's bed has no file";
  ASSERT_EQ(named("Lecho"), 1);
  EXPECT_LT(bamboo->volume_db(), Ambience::VOLUME_DB - 5.0) << "fading out";
  walk(VALLEY, 1.5);
  EXPECT_EQ(named("Lecho"), 0) << "freed after its 1.5 s fade";
  walk(BAMBOO, 1.0);
  ASSERT_NE(director_->bed(), nullptr);
  EXPECT_GT(director_->bed()->volume_db(), Ambience::SILENT_DB);
  EXPECT_LT(director_->bed()->volume_db(), Ambience::VOLUME_DB) << "still fading in";
}

TEST_F(AmbienceTest, ThunderComesAfterEightSecondsInThunderPlacesOnly) {
  sounds_ = {"assets/audio/thunder_far.ogg"};
  walk(VALLEY, 5.0);
  EXPECT_DOUBLE_EQ(director_->thunder_wait(), Ambience::FIRST_THUNDER) << "no thunder here";
  walk(BAMBOO, 0.5);  // the next place check finds the forest
  ASSERT_EQ(director_->current(), "bambu");
  // With the 0.5 s above this makes 7.9 s in the forest, just short of the first thunder; the next
  // 0.7 s passes it.
  walk(BAMBOO, 7.4);
  EXPECT_EQ(named("Trueno"), 0);
  walk(BAMBOO, 0.7);
  ASSERT_EQ(named("Trueno"), 1);
  EXPECT_NEAR(director_->thunder_wait(), Ambience::thunder_gap(0.5), 0.8);
  EXPECT_EQ(Sfx::voice_count(), 0) << "thunder is not a counted voice";
  const double left = director_->thunder_wait();
  // The wait may run on for up to about half a second, until the place check notices the valley,
  // but not for the whole 3 s.
  walk(VALLEY, 3.0);
  EXPECT_GE(director_->thunder_wait(), left - 0.51) << "it only runs down in the forest";
}

TEST_F(AmbienceTest, OneShotsAroundThePlayerOnTheAmbientBus) {
  sounds_ = {"assets/audio/amb_bamboo_creak.ogg"};
  walk(VALLEY, 4.0);  // no one-shots in the valley
  EXPECT_DOUBLE_EQ(director_->spot_wait(), Ambience::FIRST_SPOT);
  walk(BAMBOO, 0.5);
  // 2.9 s in the forest is still too early and 3.6 s is enough, which brackets the first wait from
  // both sides.
  walk(BAMBOO, 2.4);
  EXPECT_EQ(Sfx::playing("amb_bamboo_creak"), 0);
  walk(BAMBOO, 0.7);
  EXPECT_EQ(Sfx::playing("amb_bamboo_creak"), 1);
  EXPECT_NEAR(director_->spot_wait(), Ambience::cricket_gap(0.5), 0.8);
  const audio::AudioPlayer3D* spot = nullptr;
  for (const auto& child : director_->children())
    if (auto* p = dynamic_cast<const audio::AudioPlayer3D*>(&child)) spot = p;
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->settings.bus, "Ambient");
  // Only x and z are measured, because the spot is also raised above the player.
  const glm::vec3 off = spot->position() - BAMBOO;
  EXPECT_NEAR(glm::length(glm::vec2(off.x, off.z)), 10.5f, 0.01f) << "5 + 11 x 0.5 m away";
}

}  // namespace
