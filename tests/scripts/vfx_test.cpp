// The effect player and its handles: the manifest (and its missing ids), the live cap of the
// profile in force, looping by period, screen cues, flights, beams, speed and pause.
#include "scripts/vfx.hpp"

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/graphics.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zerav;
namespace fs = std::filesystem;

namespace {

// One frame at 60 per second. The tests turn times into whole frames with it: 24 steps are 0.4 s,
// 9 are 0.15 s.
constexpr double STEP = 1.0 / 60.0;

// A function-local static, because the log sink is a plain function and cannot reach the fixture.
// It outlives each test, so SetUp has to clear it.
std::vector<std::string>& captured() {
  static std::vector<std::string> lines;
  return lines;
}
// The line arrives as a view, so it is stored as a string of its own; the level is dropped because
// the tests compare text only.
void capture(log::Level, std::string_view line) {
  captured().emplace_back(line);
}

// The short lifetime lets one-shot handles end within a fraction of a second of stepped time.
constexpr const char* SPARK = R"({"version": 1, "emitters": [
  {"amount": 6, "lifetime": 0.3, "explosiveness": 1.0}]})";

// A trail that keeps emitting until it is released, as a projectile's does.
constexpr const char* TRAIL = R"({"version": 1, "emitters": [
  {"amount": 6, "lifetime": 0.2, "one_shot": false}]})";

// Nine entries, most of them there for one case: "Roto" names a file SetUp never writes, "Fuera"
// climbs out with "..", one has no id, and "Chispa" comes twice with different loop and duration
// values.
constexpr const char* MANIFEST = R"([
  {"id": "Chispa", "file": "data/vfx/chispa.json", "loop": true, "duration": 2.0},
  {"id": "Golpe", "file": "data/vfx/chispa.json", "loop": false, "duration": 1.0,
   "inputs": [0.5, 0.25], "screen": {"shake": 0.6}, "peak": 0.3},
  {"id": "Sacudida", "file": "data/vfx/chispa.json", "loop": false, "duration": 1.0,
   "screen": {"shake": 0.2}},
  {"id": "Haz", "file": "data/vfx/estela.json", "loop": false, "duration": 1.0,
   "scale": {"time": 2.0}},
  {"id": "Flecha", "file": "data/vfx/estela.json", "loop": false, "duration": 1.0,
   "flight": 0.8, "arc": 2.0},
  {"id": "Roto", "file": "data/vfx/no_existe.json", "loop": false, "duration": 1.0},
  {"id": "Fuera", "file": "data/../secreto.json", "loop": false, "duration": 1.0},
  {"file": "data/vfx/chispa.json", "loop": false, "duration": 1.0},
  {"id": "Chispa", "file": "data/vfx/chispa.json", "loop": false, "duration": 0.5}
])";

// Each test gets its own resource folder, with a small manifest and two effects, and a player
// reading from it. Resource root, tables, graphics profile and log sink are global, so SetUp sets
// them and TearDown puts them back.
class VfxStage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep the folders of tests running at the same time apart.
    root_ = fs::temp_directory_path() /
            ("zerav_vfx_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "data/vfx");
    std::ofstream(root_ / "data/vfx/chispa.json") << SPARK;
    std::ofstream(root_ / "data/vfx/estela.json") << TRAIL;
    std::ofstream(root_ / "data/vfx_manifest.json") << MANIFEST;
    // The order matters: the files exist before the root points at them, and the tables are
    // reloaded before the player is made, so it does not meet data cached from another root.
    files::set_resource_root(root_);
    data_tables::reload_all();
    Graphics::reset();
    // Cleared before the player exists, so what it logs while reading the manifest is still there
    // for the first test to count.
    captured().clear();
    log::set_sink(capture);
    vfx = &tree.root().make_child<Vfx>();
  }
  void TearDown() override {
    // The player goes while its folder and tables are still in place. The root is then reset and
    // the tables reloaded, so later tests do not see this manifest, and the folder is deleted
    // last.
    vfx->free();
    log::set_sink(nullptr);
    Graphics::reset();
    files::set_resource_root({});
    data_tables::reload_all();
    fs::remove_all(root_);
  }
  void run(double seconds) {
    // The small margin keeps rounding in the running sum from adding a frame: 0.5 s gives 30
    // steps, not 31.
    for (double t = 0; t < seconds - 1e-9; t += STEP) tree.step(STEP);
  }
  void profile(std::string_view p) {
    // The view is thrown away; the tests need only the profile that apply puts in force.
    Graphics::View view;
    Graphics::apply(view, p);
  }

  SceneTree tree;
  // The tree owns the node and this is a plain pointer, so a test that frees the player must set
  // it again before TearDown frees it.
  Vfx* vfx = nullptr;
  fs::path root_;
};

TEST_F(VfxStage, ReadsTheManifestAndLogsOneLinePerMissingIdOrBrokenResource) {
  EXPECT_EQ(vfx->manifest().size(), 8u);  // the entry without an id is left out, logged
  // Reading logs only the entry without an id. The entries with unusable files stay silent until
  // they are played.
  ASSERT_EQ(captured().size(), 1u);
  EXPECT_NE(captured()[0].find("«id»"), std::string::npos) << captured()[0];
  EXPECT_EQ(vfx->entry("Chispa")->duration, 0.5);  // the later entry of an id wins
  EXPECT_EQ(Vfx::find(tree.root()), vfx);
  captured().clear();

  // play, beam and launch all answer an unknown id with null and one log line each, hence three
  // lines.
  EXPECT_EQ(vfx->play("Nada", {}), nullptr);
  EXPECT_EQ(vfx->beam("Nada", {}, {1, 0, 0}), nullptr);
  EXPECT_EQ(vfx->launch("Nada", {}, {1, 0, 0}), nullptr);
  ASSERT_EQ(captured().size(), 3u);
  EXPECT_EQ(captured()[0], "Unknown VFX: Nada");
  captured().clear();
  EXPECT_EQ(vfx->play("Roto", {}), nullptr);
  const size_t after_first = captured().size();  // the missing file, then the play
  EXPECT_EQ(captured().back(), "VFX resource failed to load: Roto");
  // The second play adds just the final message, so the missing file itself is reported once and
  // not at each try.
  EXPECT_EQ(vfx->play("Roto", {}), nullptr);
  EXPECT_EQ(captured().size(), after_first + 1);  // every play says it again, nothing more
  EXPECT_EQ(vfx->play("Fuera", {}), nullptr);
  EXPECT_EQ(captured().back(), "VFX resource failed to load: Fuera");
}

TEST_F(VfxStage, AManifestThatIsNotAListLeavesNoEntries) {
  // The fixture's player has already read the good manifest, so it is replaced after the file is
  // rewritten and the tables reloaded.
  vfx->free();
  // Valid JSON, but an object and not an array. Its "id" must not turn it into an entry.
  std::ofstream(root_ / "data/vfx_manifest.json") << R"({"id": "Golpe"})";
  data_tables::reload_all();
  vfx = &tree.root().make_child<Vfx>();
  EXPECT_TRUE(vfx->manifest().empty());
  EXPECT_EQ(vfx->play("Golpe", {}), nullptr);
}

TEST_F(VfxStage, TheLiveCapFollowsTheProfileInForce) {
  EXPECT_EQ(Vfx::max_active("alto"), 48);
  EXPECT_EQ(Vfx::max_active("equilibrado"), 28);
  EXPECT_EQ(Vfx::max_active("rendimiento"), 16);
  // An unknown profile name gets the same cap as "alto".
  EXPECT_EQ(Vfx::max_active("otro"), 48);
  // The saved choice may say "alto" while "rendimiento" is what is drawn: the drawn one counts.
  Graphics::save("alto");
  profile("rendimiento");
  std::vector<CombatVfxHandle*> made;
  // Sixteen plays fill the cap of "rendimiento" exactly, with nothing pushed out yet.
  for (int i = 0; i < 16; ++i) made.push_back(vfx->play("Golpe", {float(i), 0, 0}));
  EXPECT_EQ(vfx->active().size(), 16u);
  // Taken while the handle is still alive; made[0] is a plain pointer and must not be followed
  // once the handle is freed.
  WeakRef<CombatVfxHandle> first(made[0]);
  // A play at the cap still succeeds: the oldest handle makes room. The list runs from oldest to
  // newest, so made[1] is now in front.
  ASSERT_TRUE(vfx->play("Golpe", {99, 0, 0}));
  EXPECT_EQ(vfx->active().size(), 16u);
  EXPECT_EQ(vfx->active().front(), made[1]);
  tree.step(STEP);
  EXPECT_FALSE(first);  // stopped and freed at the end of the frame
  profile("alto");
  // Sixteen live plus forty new would be 56, so the eight oldest go and 48 stay.
  for (int i = 0; i < 40; ++i) vfx->play("Golpe", {});
  EXPECT_EQ(vfx->active().size(), 48u);
  vfx->stop_all();
  EXPECT_TRUE(vfx->active().empty());
  // stop_all empties the list at once, but the nodes leave the tree only with the next step, so
  // the children are counted after it.
  tree.step(STEP);
  EXPECT_EQ(tree.root().child_count(), 1u);  // only the player is left
}

TEST_F(VfxStage, OneShotHandlesFreeThemselvesAndLoopsRestartByScaledPeriod) {
  // The entry loops, but the option wins.
  WeakRef<CombatVfxHandle> once(vfx->play("Chispa", {}, {}, glm::vec3(1.0f), {false}));
  ASSERT_TRUE(once);
  // Just past the 0.5 s duration of the later "Chispa" entry, which is the one in use.
  run(0.6);
  EXPECT_FALSE(once);

  vfx->set_speed(2.0f);
  // The later "Chispa" entry has loop set to false, so it is the option that makes this handle
  // loop.
  CombatVfxHandle* loop = vfx->play("Chispa", {}, {}, glm::vec3(1.0f), {true});
  loop->duration = 2.0;  // a two-second period at speed 2 restarts every real second
  int restarts = 0;
  // A restart makes new emitters, so a changed address marks one. The old pointer is only
  // compared, never followed.
  const render::CPUParticles3D* last = loop->emitter()->emitters().front();
  for (int frame = 1; frame <= 150; ++frame) {
    tree.step(STEP);
    const render::CPUParticles3D* now = loop->emitter()->emitters().front();
    if (now != last) {
      ++restarts;
      // At speed 2 the period of 2.0 lasts 1 s, so restarts are due near frames 60 and 120 of the
      // 150, give or take one step.
      EXPECT_NEAR(frame * STEP, restarts * 1.0, STEP + 1e-9);
      last = now;
    }
  }
  EXPECT_EQ(restarts, 2);
  // The last half second at speed 2 makes about 1.0 of effect time. Without taking off each
  // finished period, elapsed would stand near 5.0.
  EXPECT_LT(loop->elapsed, 2.0 * 0.5 + 0.1);  // the remainder carried past each period
}

TEST_F(VfxStage, ScreenCuesFireOnceAtTheirPeakWithThePositionThen) {
  std::vector<std::pair<std::string, double>> cues;
  std::vector<double> times;
  double clock = 0.0;
  vfx->screen_cue.connect([&](const std::string& id, const Dict& screen, const glm::vec3& at) {
    cues.emplace_back(id, screen.get_float("shake", 0.0));
    times.push_back(clock);
    EXPECT_NEAR(at.x, 3.0f, 1e-5f);
  });
  CombatVfxHandle* h = vfx->play("Golpe", {3, 0, 0});
  EXPECT_FLOAT_EQ(h->inputs[0], 0.5f);
  EXPECT_FLOAT_EQ(h->inputs[1], 0.25f);
  EXPECT_FLOAT_EQ(h->emitter()->dynamic_input(1), 0.25f);  // pushed at start
  vfx->play("Sacudida", {3, 0, 0});
  // Forty steps are about 0.67 s, well past the 0.3 s peak, so a cue that fired twice would be
  // counted.
  for (int i = 0; i < 40; ++i) {
    // The clock moves before the step, so a cue fired in the first frame is stamped STEP and not
    // 0.
    clock += STEP;
    tree.step(STEP);
  }
  ASSERT_EQ(cues.size(), 2u);
  // "Sacudida" was started second but cues first: the order follows the peaks, not the plays.
  EXPECT_EQ(cues[0].first, "Sacudida");  // without a peak: on the first frame
  EXPECT_NEAR(times[0], STEP, 1e-9);
  EXPECT_EQ(cues[1].first, "Golpe");
  EXPECT_DOUBLE_EQ(cues[1].second, 0.6);
  EXPECT_NEAR(times[1], 0.3, STEP + 1e-9);
}

TEST_F(VfxStage, LaunchesFlyOnTheirArcAndReleaseOnArrival) {
  // The options hold a flight time, then a speed. Ten units at speed 20 take 0.5 s, not the 0.8 s
  // of the entry.
  CombatVfxHandle* fast = vfx->launch("Flecha", {0, 0, 0}, {10, 0, 0}, {{}, 20.0, {}});
  EXPECT_DOUBLE_EQ(fast->flight_time, 0.5);  // the speed wins over the entry's flight
  // A speed that is given wins over a given flight time too, even when it is 0: one unit at 0.01
  // takes 100 s. An empty speed means none was given.
  CombatVfxHandle* still = vfx->launch("Flecha", {0, 0, 0}, {1, 0, 0}, {0.9, 0.0, {}});
  EXPECT_DOUBLE_EQ(still->flight_time, 100.0);  // a speed of 0 counts as 0.01
  // With no speed the flight time is used, and 0 is raised to 0.01.
  CombatVfxHandle* blink = vfx->launch("Flecha", {0, 0, 0}, {1, 0, 0}, {0.0, {}, {}});
  EXPECT_DOUBLE_EQ(blink->flight_time, 0.01);

  CombatVfxHandle* arrow = vfx->launch("Flecha", {0, 0, 0}, {8, 0, 0});
  EXPECT_DOUBLE_EQ(arrow->flight_time, 0.8);
  EXPECT_FLOAT_EQ(arrow->flight_arc, 2.0f);
  std::vector<glm::vec3> arrived;
  arrow->arrived.connect([&](const glm::vec3& at) { arrived.push_back(at); });
  for (int i = 0; i < 24; ++i) tree.step(STEP);  // 0.4 s: half way
  // Half of the 0.8 s flight puts x at 4 of 8, and the height there is the full arc of 2.
  EXPECT_NEAR(arrow->global_position().x, 4.0f, 1e-3f);
  EXPECT_NEAR(arrow->global_position().y, 2.0f, 1e-3f);
  // 24 and 26 steps make about 0.83 s, just past the flight, so arrival must have come exactly
  // once.
  for (int i = 0; i < 26; ++i) tree.step(STEP);
  ASSERT_EQ(arrived.size(), 1u);
  // Compared exactly: the signal reports the target itself, not the last point reached by
  // stepping.
  EXPECT_EQ(arrived[0], glm::vec3(8, 0, 0));
  EXPECT_TRUE(arrow->released);
  WeakRef<CombatVfxHandle> gone(arrow);
  run(0.5);
  EXPECT_FALSE(gone);  // its trail ran out after the release
}

TEST_F(VfxStage, BeamsAimAlongTheirSegmentAndRampTheirPower) {
  // A segment of no length has no direction, so the beam keeps its rotation and reports length 0.
  // Input 0 carries the length and input 1 the power.
  CombatVfxHandle* same = vfx->beam("Haz", {1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(same->inputs[0], 0.0f);
  EXPECT_NEAR(same->global_transform()[1].y, 1.0f, 1e-6f);  // unrotated
  EXPECT_FLOAT_EQ(same->ignite_time, 0.16f);                // 0.08 x the entry's time 2
  // The fade is scaled by the entry's time as well: 0.12 x 2.
  EXPECT_FLOAT_EQ(same->fade_time, 0.24f);

  CombatVfxHandle* up = vfx->beam("Haz", {0, 0, 0}, {0, 5, 0});
  const glm::mat4& m = up->global_transform();
  EXPECT_NEAR(m[1].y, 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(m[0].z), 1.0f, 1e-5f);  // built from world right: right x y is along z
  EXPECT_FLOAT_EQ(up->inputs[0], 5.0f);

  // The options are ignite and fade times. Given ones are used as they are, without the entry's
  // time scale, as the 0.3 s fade below shows.
  CombatVfxHandle* side = vfx->beam("Haz", {0, 0, 0}, {0, 0, 4}, {0.0f, 0.3f});
  // Column 1 of the matrix is the beam's own y axis, the one laid along the segment.
  EXPECT_NEAR(side->global_transform()[1].z, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(side->beam_power, 1.0f);  // no ignite: full power at once
  EXPECT_FLOAT_EQ(side->inputs[1], 1.0f);
  run(0.1);  // something to fade out
  side->release();
  for (int i = 0; i < 9; ++i) tree.step(STEP);  // 0.15 s of a 0.3 s fade
  // Half of the fade has passed, so the power has fallen in a straight line from 1 to 0.5.
  EXPECT_NEAR(side->beam_power, 0.5f, 1e-3f);

  CombatVfxHandle* slow = vfx->beam("Haz", {0, 0, 0}, {3, 0, 0}, {0.1f, {}});
  EXPECT_EQ(slow->beam_power, 0.0f);
  // Three steps are 0.05 s, half of the 0.1 s ignite, so the power has climbed from 0 to 0.5, and
  // the emitter's input follows it.
  for (int i = 0; i < 3; ++i) tree.step(STEP);
  EXPECT_NEAR(slow->beam_power, 0.5f, 1e-3f);
  EXPECT_NEAR(slow->emitter()->dynamic_input(1), 0.5f, 1e-3f);
}

TEST_F(VfxStage, SpeedIsClampedAndPauseHoldsEverything) {
  // Played before the speed changes, to show that set_speed also reaches handles already live.
  // Speeds are held between 0.05 and 4.
  CombatVfxHandle* before = vfx->play("Golpe", {});
  vfx->set_speed(10.0f);
  EXPECT_FLOAT_EQ(vfx->speed(), 4.0f);
  EXPECT_FLOAT_EQ(before->speed(), 4.0f);
  vfx->set_speed(0.0f);
  EXPECT_FLOAT_EQ(vfx->speed(), 0.05f);
  vfx->set_speed(1.0f);
  vfx->set_paused(true);
  // Launched after the pause began: a new handle takes on the paused state of the player.
  CombatVfxHandle* arrow = vfx->launch("Flecha", {0, 0, 0}, {8, 0, 0});
  EXPECT_TRUE(arrow->paused());
  int cues = 0;
  vfx->screen_cue.connect([&](const std::string&, const Dict&, const glm::vec3&) { ++cues; });
  run(0.5);
  // Exactly zero, since no time at all may reach a paused handle, not even one frame.
  EXPECT_EQ(before->elapsed, 0.0);
  EXPECT_EQ(arrow->global_position(), glm::vec3(0.0f));
  EXPECT_EQ(cues, 0);
  vfx->set_paused(false);
  // Half a second takes "Golpe" past its 0.3 s peak, for one cue. "Flecha" has no screen entry, so
  // it adds none, and is still in flight.
  run(0.5);
  EXPECT_EQ(cues, 1);
  EXPECT_GT(arrow->global_position().x, 0.0f);
}

// The shipped manifest: every id the game plays is there and every file loads.
TEST(VfxManifest, EveryShippedEffectLoads) {
  // An empty root goes back to the default resources, and the reload drops any tables read from
  // another folder.
  files::set_resource_root({});
  data_tables::reload_all();
  SceneTree tree;
  auto& vfx = tree.root().make_child<Vfx>();
  for (const char* id : {"VFX_Torbellino_Zerav", "VFX_Rayo_Zerav", "VFX_Palma_Zerav"})
    EXPECT_TRUE(vfx.has(id)) << id;
  // Eight heroes with four kinds each: 32 ids built by joining the two words, so the spelling of
  // both parts matters.
  for (const char* hero : {"Kaelen", "Lyra", "Thorne", "Sora", "Vael", "Bram", "Mei", "Suyin"}) {
    for (const char* kind : {"VFX_Tecnica_", "VFX_Torbellino_", "VFX_Rayo_", "VFX_Definitiva_"})
      EXPECT_TRUE(vfx.has(std::string(kind) + hero)) << kind << hero;
  }
  // has only proves that an entry exists; play returns null when its file does not load, so each
  // entry is really played.
  for (const Vfx::Entry& e : vfx.manifest()) EXPECT_TRUE(vfx.play(e.id, {})) << e.id;
  vfx.free();
}

}  // namespace
