// Volume levels: dB conversion, loading old and new files, applying to buses, saving.
#include "audio/volumes.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include "engine/audio/mixer.hpp"
#include "engine/core/config.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

// Global because the log sink is a plain function with nowhere else to keep its lines. SetUp
// empties it, so a test sees just its own output. The sink copies each view into a string that can
// outlive the call.
std::vector<std::string> g_lines;
void capture(log::Level, std::string_view line) {
  g_lines.emplace_back(line);
}

// The mixer, the volume levels and the log sink are shared by the whole process. Both ends of a
// test reset them, so buses or levels set by one test do not reach the next.
class VolumesTest : public test::UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    audio::mixer().reset();
    Volumes::reset();
    g_lines.clear();
    log::set_sink(capture);
  }
  void TearDown() override {
    log::set_sink(nullptr);
    audio::mixer().reset();
    Volumes::reset();
    UserDirTest::TearDown();
  }
  // Opening the stream truncates the file, so each call replaces the previous settings. The
  // temporary closes at the end of the statement, and the text is on disk before the next load.
  void write(const std::string& text) { std::ofstream(Volumes::SETTINGS()) << text; }
};

// The curve is 20 · log10(percent / 100): 50 gives -6.02 and 1 gives -40. Zero has no logarithm
// and takes the floor of -80 instead; 150 and -3 are treated as 100 and 0.
TEST_F(VolumesTest, DbForPercent) {
  struct Case {
    double percent, db;
  };
  for (const Case& c : {Case{100, 0.0}, Case{80, -1.94}, Case{50, -6.02}, Case{5, -26.02},
                        Case{1, -40.0}, Case{0, -80.0}, Case{150, 0.0}, Case{-3, -80.0}}) {
    EXPECT_NEAR(Volumes::db_for(c.percent), c.db, 0.005) << c.percent;
  }
}

TEST_F(VolumesTest, LoadsLegacyAndCurrentFiles) {
  struct Case {
    const char* text;
    int music, ambient, sfx;
    const char* what;
  };
  // The old switch matters only when it is off and no music level is saved: false alone gives 0,
  // but false beside music=40 gives 40. Fractions are cut, not rounded, so 55.7 loads as 55.
  const Case cases[] = {
      {"", 80, 80, 100, "an empty file gives the defaults"},
      {"[audio]\nmusic=false\n", 0, 80, 100, "the old switch turns music off"},
      {"[audio]\nmusic=true\n", 80, 80, 100, "the old switch on changes nothing"},
      {"[audio]\nmusic=false\n[volume]\nmusic=40\n", 40, 80, 100, "a saved level wins"},
      {"[volume]\nmusic=150\nambient=-5\nsfx=55.7\n", 100, 0, 55, "clamped and cut to whole"},
      {"[volume]\nmusic=\"alto\"\nsfx=[1]\n", 80, 80, 100, "values of the wrong kind are ignored"},
      {"\x01\x02garbage\n[[[\n", 80, 80, 100, "garbage gives the defaults"},
  };
  for (const Case& c : cases) {
    write(c.text);
    const Volumes::Levels l = Volumes::load_levels();
    EXPECT_EQ(l.at("music"), c.music) << c.what;
    EXPECT_EQ(l.at("ambient"), c.ambient) << c.what;
    EXPECT_EQ(l.at("sfx"), c.sfx) << c.what;
  }
  fs::remove(Volumes::SETTINGS());
  EXPECT_EQ(Volumes::load_levels().at("music"), 80) << "a missing file gives the defaults";
}

// level() answers from memory and load_levels() from disk. The 10 in the file stays unseen until
// something applies it, and an unknown channel reads as 0.
TEST_F(VolumesTest, LevelsStayDefaultUntilApplied) {
  write("[volume]\nmusic=10\n");
  EXPECT_EQ(Volumes::level("music"), 80);
  EXPECT_EQ(Volumes::level("ambient"), 80);
  EXPECT_EQ(Volumes::level("sfx"), 100);
  EXPECT_EQ(Volumes::level("otro"), 0);
}

TEST_F(VolumesTest, SetLevelMutesAndUnmutesEveryBusOfTheChannelAndSaves) {
  audio::Mixer& m = audio::mixer();
  // SetUp left the mixer without these buses, so they have to exist before a level can reach them.
  for (const char* b : {"SFX", "Combat_Heavy", "Ambient", "Music", "Alert", "UI"}) m.add_bus(b);
  Volumes::set_level("sfx", 0);
  for (const char* b : {"SFX", "Combat_Heavy", "Alert", "UI"}) {
    EXPECT_TRUE(m.is_bus_mute(m.bus_index(b))) << b;
  }
  EXPECT_FALSE(m.is_bus_mute(m.bus_index("Music")));
  EXPECT_EQ(Volumes::load_levels().at("sfx"), 0);

  // Leaving zero takes two changes on each bus, lifting the mute and setting the gain: 20 ·
  // log10(0.05) = -26.02 dB.
  Volumes::set_level("sfx", 5);
  for (const char* b : {"SFX", "Combat_Heavy", "Alert", "UI"}) {
    EXPECT_FALSE(m.is_bus_mute(m.bus_index(b))) << b;
    EXPECT_NEAR(m.bus_volume_db(m.bus_index(b)), -26.02, 0.005) << b;
  }
  Volumes::set_level("music", 250);
  EXPECT_EQ(Volumes::level("music"), 100);
  EXPECT_EQ(Volumes::load_levels().at("music"), 100);
  // The ambient channel still rests at its default of 80, which is -1.94 dB; changing the other
  // two has not moved it.
  EXPECT_NEAR(Volumes::ambient_rest_db(), -1.94, 0.005);
}

// Saving merges into the existing file. The old music switch survives beside the new level, which
// wins on the next load.
TEST_F(VolumesTest, SavingKeepsOtherSectionsAndKeys) {
  write("[audio]\nmusic=false\n[otra]\nclave=3\n[volume]\nextra=1\n");
  Volumes::save_levels({{"music", 30}, {"sfx", 70}});
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(Volumes::SETTINGS()));
  EXPECT_FALSE(cfg.get("audio", "music").as_bool(true));
  EXPECT_EQ(cfg.get("otra", "clave").as_int(), 3);
  EXPECT_EQ(cfg.get("volume", "extra").as_int(), 1);
  EXPECT_EQ(cfg.get("volume", "music").as_int(), 30);
  EXPECT_EQ(cfg.get("volume", "ambient").as_int(), 80) << "a missing channel saves its default";
  EXPECT_EQ(cfg.get("volume", "sfx").as_int(), 70);
}

TEST_F(VolumesTest, AFailedSaveLogsAWarningAndKeepsTheLevels) {
  const fs::path blocked = dir_ / "bloqueado";
  std::ofstream(blocked) << "x";  // a file where a folder should be
  Volumes::save_levels({{"music", 30}}, blocked / "audio.cfg");
  bool warned = false;
  for (const auto& l : g_lines) {
    // Searching backwards from position 0 makes this a prefix test, so the rest of the message may
    // vary.
    warned = warned || l.rfind("No se pudieron guardar los volúmenes: ", 0) == 0;
  }
  EXPECT_TRUE(warned);
  Volumes::apply({{"music", 30}});
  EXPECT_EQ(Volumes::level("music"), 30);
}

}  // namespace
