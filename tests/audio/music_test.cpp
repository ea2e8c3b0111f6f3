// The music director with tracks of chosen lengths in place of files: zones by market, region
// and domain, following at the snapshot rate without restarts, the boss loop, whole plays of an
// entry, the playlist's advance and wrap, missing tracks, and the level on the "Music" bus that
// start-up builds.
#include "audio/music.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include "audio/sfx.hpp"
#include "audio/volumes.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// A square wave of `seconds` at a quarter of full scale.
Music::StreamPtr wave(double seconds) {
  // The sign flips every 50 samples, so one period is 100 samples, or 441 Hz. The peak is 8000
  // throughout, which the level test at the end relies on for its expected value.
  const int frames = static_cast<int>(seconds * 44100);
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) pcm[static_cast<size_t>(i)] = (i / 50) % 2 ? 8000 : -8000;
  return audio::pcm_stream(std::move(pcm), 1);
}

class MusicTest : public test::UserDirTest {
 protected:
  // The shared mixer, volumes and sound player are cleared first, so that no bus or level from an
  // earlier test is left when the director is made.
  void SetUp() override {
    UserDirTest::SetUp();
    audio::mixer().reset();
    Volumes::reset();
    Sfx::reset();
    director_ = &tree_.root().make_child<MusicDirector>();
    // A track without a set length counts as a missing file. The request is noted before the
    // lookup, so `loaded_` also shows attempts that found nothing.
    director_->loader = [this](const std::string& rel) -> Music::StreamPtr {
      loaded_.push_back(rel);
      auto it = lengths_.find(rel);
      return it == lengths_.end() ? nullptr : wave(it->second);
    };
  }
  void TearDown() override {
    Sfx::reset();
    audio::mixer().reset();
    Volumes::reset();
    UserDirTest::TearDown();
  }
  // Keyed by the path that the director will ask for, so tests can use the bare track name. Call
  // it before the `follow` that needs the track.
  void track(const std::string& name, double seconds) { lengths_[Music::path_of(name)] = seconds; }
  void step(double seconds) {
    // 441 frames are 10 ms of sound, the same as one tree step, so playback and fades advance
    // together. The mixer goes first, so a track that ends in this block is seen as finished by
    // the tree step after it.
    for (double t = 0.0; t < seconds - 1e-9; t += 0.01) {
      audio::mixer().render(441);
      tree_.step(0.01);
    }
  }
  // Lets the sounding track reach its end: its voice jumps to just before it.
  void finish_play() {
    // Asks for the player afresh, as a new playlist entry brings a new one. It starts 2 ms before
    // the end, about 88 frames, and the two steps of 10 ms carry it past. A failed ASSERT here
    // leaves only this helper, and the test goes on.
    audio::AudioPlayer* p = director_->player();
    ASSERT_NE(p, nullptr);
    p->play(p->settings.stream->length() - 0.002);
    step(0.02);
  }
  // Counts the tracks that still fade out as well as the current one.
  int players() const {
    int n = 0;
    for (const auto& child : director_->children()) n += child.name() == "Pista";
    return n;
  }

  SceneTree tree_;
  MusicDirector* director_ = nullptr;
  std::map<std::string, double> lengths_;
  std::vector<std::string> loaded_;
};

TEST_F(MusicTest, ZonesByMarketRegionAndDomain) {
  struct Case {
    glm::vec3 at;
    std::string zone;
  };
  const std::vector<Case> cases = {
      {{7, 0, 6}, "mercado"},     // 2.5 m from the market's centre
      {{10, 0, 4.5f}, "paz"},     // exactly 5 m: outside, the refuge's region
      {{0, 0, -38}, "cristal"},   // the crystal path
      {{400, 0, 14}, "bruma"},    // the bamboo forest
      {{430, 0, 30}, "bruma"},    // a region without music of its own in domain 1
      {{800, 0, 0}, "cristal"},   // domain 2
      {{1200, 0, 0}, "cristal"},  // domain 3, whose region has no music of its own
  };
  for (const auto& c : cases) EXPECT_EQ(Music::track_for(c.at), c.zone) << c.at.x << "," << c.at.z;

  // The zone's own track comes first in its list. `next_of` takes the current index and wraps:
  // after index 3, the last of "paz", comes "paz" again, and a list of one follows itself.
  EXPECT_EQ(Music::playlist("mercado"),
            (std::vector<std::string>{"mercado", "folk_flautista", "folk_gaita_tambores"}));
  EXPECT_EQ(Music::playlist("jefe"), std::vector<std::string>{"jefe"});
  EXPECT_EQ(Music::next_of("paz", 0), "folk_flauta_cuerdas");
  EXPECT_EQ(Music::next_of("paz", 3), "paz");
  EXPECT_EQ(Music::next_of("jefe", 0), "jefe");
  EXPECT_EQ(Music::path_of("bruma"), "assets/audio/music/bruma.ogg");
  // An entry is played as many whole times as it takes to fill 90 s: 40 s needs three plays (120
  // s), 45 s needs two and 89.9 s still needs two. Very short tracks are held at 90 plays, and so
  // is a length of 0.
  const std::vector<std::pair<double, int>> plays = {{40, 3},   {100, 1},  {90, 1}, {45, 2},
                                                     {89.9, 2}, {0.5, 90}, {0, 90}};
  for (const auto& [seconds, n] : plays) EXPECT_EQ(Music::plays_of(seconds), n) << seconds;
}

TEST_F(MusicTest, FollowingAtTheSnapshotRateNeverRestarts) {
  track("paz", 40.0);
  // 60 calls, 0.05 s apart, make 3 s of play. The player moves a little each time but stays in one
  // zone, so a restart on every call would show in `loaded_` and in the playback position.
  for (int i = 0; i < 60; ++i) {
    director_->follow({1.0f + 0.01f * i, 0, 12}, false);
    step(0.05);
  }
  EXPECT_EQ(loaded_.size(), 1u);
  EXPECT_EQ(players(), 1);
  ASSERT_NE(director_->player(), nullptr);
  EXPECT_GT(director_->player()->playback_position(), 2.9) << "it played on from its start";
  EXPECT_NEAR(director_->player()->volume_db(), Music::VOLUME_DB, 1e-4) << "faded in by 2.5 s";
}

TEST_F(MusicTest, BossFightLoopsItsTrackUntilTheFlagClears) {
  track("paz", 40.0);
  track("jefe", 20.0);
  director_->follow({0, 0, 12}, false);
  // Kept only to compare addresses. The player is freed once its fade ends, so it is not read
  // after that.
  audio::AudioPlayer* calm = director_->player();
  step(1.0);
  director_->follow({0, 0, 12}, true);
  EXPECT_EQ(director_->zone(), "jefe");
  ASSERT_NE(director_->player(), nullptr);
  EXPECT_NE(director_->player(), calm);
  EXPECT_TRUE(director_->player()->settings.stream->loop) << "a one-track zone loops";
  EXPECT_FLOAT_EQ(director_->player()->volume_db(), Music::SILENT_DB);
  step(1.6);
  EXPECT_EQ(players(), 1) << "the calm track faded out in 1.5 s and was freed";
  audio::AudioPlayer* boss = director_->player();
  // 10 ms before the end of the 20 s track, so the 0.1 s step has to cross the loop point.
  boss->play(19.99);
  step(0.1);
  EXPECT_EQ(director_->player(), boss) << "a looped track never ends";
  EXPECT_TRUE(boss->is_playing());
  EXPECT_LT(boss->playback_position(), 1.0) << "it went round";
  // The zone's list has more than one entry, so its stream must not loop; a looped one would never
  // finish and the playlist would stand still.
  director_->follow({0, 0, 12}, false);
  EXPECT_EQ(director_->zone(), "paz");
  EXPECT_FALSE(director_->player()->settings.stream->loop);
  EXPECT_EQ(loaded_.back(), "assets/audio/music/paz.ogg") << "back at the playlist's start";
}

TEST_F(MusicTest, EachEntryPlaysWholeTimesThenThePlaylistAdvancesAndWraps) {
  // The lengths set the number of plays: 40 s gives 3, 100 s gives 1, 30 s gives 3 and 95 s gives
  // 1.
  track("paz", 40.0);
  track("folk_flauta_cuerdas", 100.0);
  track("folk_bardo", 30.0);
  track("folk_erhu", 95.0);
  director_->follow({0, 0, 12}, false);
  audio::AudioPlayer* first = director_->player();
  EXPECT_EQ(director_->plays_left(), 3);
  // Lets the 2.5 s fade-in finish. Only then does the full level after a replay prove that no new
  // fade began.
  step(2.6);
  // Two finished plays bring the count from 3 to 1 on the same player; the third one below moves
  // on to the next entry.
  finish_play();
  finish_play();
  EXPECT_EQ(director_->player(), first) << "played again, without a new player";
  EXPECT_EQ(director_->plays_left(), 1);
  EXPECT_FLOAT_EQ(first->volume_db(), Music::VOLUME_DB) << "the replay has no fade";
  finish_play();
  EXPECT_EQ(director_->index(), 1);
  EXPECT_EQ(loaded_.back(), "assets/audio/music/folk_flauta_cuerdas.ogg");
  EXPECT_EQ(director_->plays_left(), 1);
  EXPECT_LT(director_->player()->volume_db(), Music::SILENT_DB + 1.0) << "a new entry fades in";
  finish_play();
  EXPECT_EQ(director_->plays_left(), 3);
  for (int i = 0; i < 3; ++i) finish_play();
  EXPECT_EQ(loaded_.back(), "assets/audio/music/folk_erhu.ogg");
  finish_play();
  EXPECT_EQ(director_->index(), 0) << "wrapped to the zone's own track";
  EXPECT_EQ(loaded_.back(), "assets/audio/music/paz.ogg");
  EXPECT_EQ(players(), 1) << "every finished entry was freed";
}

TEST_F(MusicTest, AMissingTrackLeavesSilenceUntilTheZoneChanges) {
  track("bruma", 60.0);
  director_->follow({1200, 0, 0}, false);
  EXPECT_EQ(director_->zone(), "cristal");
  EXPECT_EQ(director_->player(), nullptr);
  // Still inside the same zone. A director that took "no player" as "nothing chosen" would ask for
  // the file again on every call.
  for (int i = 0; i < 10; ++i) director_->follow({1200, 0, 1}, false);
  EXPECT_EQ(loaded_.size(), 1u) << "the zone counts as chosen";
  director_->follow({400, 0, 14}, false);
  ASSERT_NE(director_->player(), nullptr);
  EXPECT_EQ(director_->player()->settings.bus, "Music");
}

TEST_F(MusicTest, TheFirstTrackPlaysAtTheMusicLevelOnTheBusBuiltAtStartUp) {
  // Must be written before `start_up`, which reads the saved levels.
  write("audio.cfg", "[volume]\nmusic=50\n");
  Sfx::start_up(Sfx::Output::NONE);  // before any sound, as the client does
  track("paz", 40.0);
  director_->follow({0, 0, 12}, false);
  step(3.0);
  audio::Mixer& m = audio::mixer();
  const int music = m.bus_index("Music");
  ASSERT_GE(music, 0);
  // The wave's peak, 8000 of 32768, is about -12.2 dB; the track's own level and the bus level for
  // 50 are added to it. The master shows the same value because nothing else plays and the peak
  // stays below the limiter.
  const float expected = 20.0f * std::log10(8000.0f / 32768.0f) +
                         static_cast<float>(Music::VOLUME_DB + Volumes::db_for(50));
  EXPECT_NEAR(m.bus_peak_db(music), expected, 0.5f);
  EXPECT_NEAR(m.bus_peak_db(audio::Mixer::MASTER), expected, 0.5f);
}

}  // namespace
