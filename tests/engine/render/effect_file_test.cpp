// Effect files: a good file reads whole, each malformed or out-of-range case is refused with a
// reason, and paths are held inside the data folder.
#include "engine/render/effect_file.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/render/effect_library.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::render;
namespace fs = std::filesystem;

namespace {

// Shared good input: the parse test checks its values and the folder tests write it to disk, so an
// edit here can move expectations in both. The first emitter sets most of the particle fields; the
// second leaves many out, one_shot among them, to show that defaults fill the gaps.
constexpr const char* GOOD = R"({
  "version": 1,
  "emitters": [
    {"name": "Chispas", "amount": 24, "lifetime": 0.5, "one_shot": true, "explosiveness": 1,
     "shape": "sphere", "radius": 0.3, "direction": [0, 1, 0], "spread": 60,
     "velocity_min": 2, "velocity_max": 4, "gravity": [0, -9.8, 0],
     "color": [1, 0.8, 0.3, 1], "scale_curve": [[0, 1], [1, 0]],
     "color_ramp": [[0, 1, 1, 1, 1], [1, 1, 0.4, 0, 0]]},
    {"name": "Humo", "amount": 6, "lifetime": 1.2, "delay": 0.1, "shape": "box",
     "extents": [0.2, 0.1, 0.2]}
  ]
})";

TEST(EffectFile, GoodFileReadsWhole) {
  const EffectParse r = parse_effect_text(GOOD);
  // ASSERT rather than EXPECT, because the lines below dereference the effect; a refused file
  // stops here and prints the parser's reason.
  ASSERT_TRUE(r.effect) << r.error;
  ASSERT_EQ(r.effect->emitters.size(), 2u);
  const EffectEmitterSpec& sparks = r.effect->emitters[0];
  EXPECT_EQ(sparks.name, "Chispas");
  EXPECT_EQ(sparks.amount, 24);
  EXPECT_EQ(sparks.shape, CPUParticles3D::Shape::SPHERE);
  EXPECT_FLOAT_EQ(sparks.velocity_max, 4.0f);
  EXPECT_FLOAT_EQ(sparks.color.g, 0.8f);
  ASSERT_EQ(sparks.color_ramp.stops.size(), 2u);
  // A ramp stop is its time followed by red, green, blue and alpha, so [1, 1, 0.4, 0, 0] is a stop
  // at time 1 whose last number, the alpha, is 0.
  EXPECT_FLOAT_EQ(sparks.color_ramp.stops[1].color.a, 0.0f);
  // The curve runs from 1 at time 0 to 0 at time 1, so halfway along it interpolates to 0.5.
  EXPECT_FLOAT_EQ(sparks.scale_curve.sample(0.5f), 0.5f);
  const EffectEmitterSpec& smoke = r.effect->emitters[1];
  EXPECT_FLOAT_EQ(smoke.delay, 0.1f);
  EXPECT_EQ(smoke.shape, CPUParticles3D::Shape::BOX);
  EXPECT_TRUE(smoke.one_shot);  // one-shot unless a file says otherwise
}

// One emitter made from `fields`, in an otherwise good file.
std::string with_emitter(const std::string& fields) {
  // The text goes between the braces unchanged, so callers pass whole JSON members with their own
  // quotes and commas. That lets them write wrong types as easily as wrong values.
  return R"({"version": 1, "emitters": [{)" + fields + "}]}";
}

// Each case is meant to break one rule, so that a refusal points at that rule. Only the presence
// of a reason is checked here; the wording of a few is checked in the folder test further down.
TEST(EffectFile, MalformedOrOutOfRangeFilesAreRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", "{\"version\": 1, "},
      {"not an object", "[1, 2]"},
      {"no version", R"({"emitters": [{}]})"},
      {"a version from the future", R"({"version": 2, "emitters": [{}]})"},
      {"a version as text", R"({"version": "1", "emitters": [{}]})"},
      {"no emitters", R"({"version": 1})"},
      {"an empty list of emitters", R"({"version": 1, "emitters": []})"},
      {"an emitter that is not an object", R"({"version": 1, "emitters": [3]})"},
      {"no particles", with_emitter(R"("amount": 0)")},
      {"too many particles", with_emitter(R"("amount": 100000)")},
      {"a fractional amount", with_emitter(R"("amount": 2.5)")},
      {"a lifetime of zero", with_emitter(R"("lifetime": 0)")},
      {"a negative delay", with_emitter(R"("delay": -1)")},
      {"explosiveness above one", with_emitter(R"("explosiveness": 1.5)")},
      {"an unknown shape", with_emitter(R"("shape": "cone")")},
      {"a direction of two numbers", with_emitter(R"("direction": [0, 1])")},
      {"a colour with text", with_emitter(R"("color": [1, "a", 1, 1])")},
      {"a flag as a number", with_emitter(R"("one_shot": 1)")},
      {"velocities the wrong way round", with_emitter(R"("velocity_min": 5, "velocity_max": 1)")},
      {"a huge gravity", with_emitter(R"("gravity": [0, -1e9, 0])")},
      {"curve times going back", with_emitter(R"("scale_curve": [[0.5, 1], [0.2, 0]])")},
      {"a curve time past one", with_emitter(R"("scale_curve": [[1.5, 1]])")},
      {"an empty ramp", with_emitter(R"("color_ramp": [])")},
      {"a ramp stop too short", with_emitter(R"("color_ramp": [[0, 1, 1]])")},
      {"a long name", with_emitter("\"name\": \"" + std::string(100, 'x') + "\"")},
      {"an unknown kind", with_emitter(R"("kind": "smoke")")},
      {"a trigger past the last", with_emitter(R"("trigger": 4)")},
      {"an input past the last", with_emitter(R"("inputs": [{"input": 4, "target": "alpha"}])")},
      {"an input without a target", with_emitter(R"("inputs": [{"input": 0}])")},
      {"an input driving nothing known",
       with_emitter(R"("inputs": [{"input": 0, "target": "hue"}])")},
      {"a sprite without its sheet", with_emitter(R"("kind": "sprite")")},
      {"a sheet outside the data folder",
       with_emitter(R"("kind": "sprite", "texture": "data/../secreto.png")")},
      {"a ribbon of no segments", with_emitter(R"("kind": "ribbon", "segments": 0)")},
  };
  for (const auto& [what, text] : cases) {
    const EffectParse r = parse_effect_text(text);
    EXPECT_FALSE(r.effect) << what;
    EXPECT_FALSE(r.error.empty()) << what;
  }
  std::string many = R"({"version": 1, "emitters": [)";
  // The <= is deliberate: it writes MAX_EMITTERS + 1 empty emitters, one past the limit. With a
  // limit of 2 the list would be {},{},{}.
  for (int i = 0; i <= EffectFile::MAX_EMITTERS; ++i) many += i ? ",{}" : "{}";
  EXPECT_FALSE(parse_effect_text(many + "]}").effect) << "too many emitters";

  // The accepted counterpart of the refusals above: the same wrapper with valid fields must parse,
  // so the wrapper itself is not what gets the bad cases refused.
  const EffectParse beam = parse_effect_text(with_emitter(
      R"("kind": "ribbon", "trigger": 1, "inputs": [{"input": 0, "target": "length"}])"));
  ASSERT_TRUE(beam.effect) << beam.error;
  const EffectEmitterSpec& e = beam.effect->emitters[0];
  EXPECT_EQ(e.kind, EffectEmitterSpec::Kind::RIBBON);
  EXPECT_EQ(e.trigger, 1);
  ASSERT_EQ(e.inputs.size(), 1u);
  EXPECT_EQ(e.inputs[0].target, InputTarget::LENGTH);
  // The file gives no factor for this input, so this is the default.
  EXPECT_EQ(e.inputs[0].factor, 1.0f);
}

TEST(EffectFile, PathsStayInsideTheDataFolder) {
  // The path is judged as written: ./data/chispas.json is refused although it would lead into the
  // folder, and data/../settings.cfg is refused although it starts with data/.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"data/vfx/chispas.json", true},
      {"data/chispas.json", true},
      {"", false},
      {"data", false},
      {"/etc/passwd", false},
      {"../data/chispas.json", false},
      {"data/../settings.cfg", false},
      {"data/vfx/../../x.json", false},
      {"assets/chispas.json", false},
      {"data\\..\\x.json", false},
      {"./data/chispas.json", false},
  };
  for (const auto& [path, ok] : cases) EXPECT_EQ(is_effect_path(path), ok) << path;
}

// The log sink is a free function with no object to write into, so the lines live in one static
// list shared by the tests; SetUp empties it.
std::vector<std::string>& captured() {
  static std::vector<std::string> lines;
  return lines;
}
// Copies the line into a string, since the view need not outlive the call. There is no lock, so
// logging must stay on the test's own thread.
void capture(log::Level, std::string_view line) {
  captured().emplace_back(line);
}

class EffectFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs side by side, and tests within a run, out of each
    // other's folders.
    root_ = fs::temp_directory_path() /
            ("zerav_effects_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "data/vfx");
    files::set_resource_root(root_);
    captured().clear();
    log::set_sink(capture);
  }
  // The sink and the resource root are global to the process, so both are reset here, before the
  // folder they refer to is deleted.
  void TearDown() override {
    log::set_sink(nullptr);
    files::set_resource_root({});
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a load
  // can follow. It creates no folders: rel must lie in one that SetUp made.
  void put(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  fs::path root_;
};

TEST_F(EffectFolder, LoadsAGoodFileAndLogsOneSpanishLinePerRefusal) {
  put("data/vfx/bueno.json", GOOD);
  put("data/vfx/malo.json", with_emitter(R"("amount": -3)"));
  // A good file that really exists, outside data/, so only its path can be the reason for the
  // refusal.
  put("secreto.json", GOOD);
  // One byte over the limit. Blank text is not valid JSON either, so the expected reason also
  // shows that size is checked before parsing.
  put("data/vfx/grande.json", std::string(EffectFile::MAX_BYTES + 1, ' '));

  ASSERT_TRUE(load_effect("data/vfx/bueno.json"));
  EXPECT_TRUE(captured().empty());

  // The reasons are fragments of the Spanish log lines, so rewording a message means changing it
  // here too. The file falta.json is never written.
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"data/vfx/malo.json", "«amount» fuera de rango"},
      {"data/vfx/falta.json", "Efecto no encontrado"},
      {"data/../secreto.json", "sale de la carpeta de datos"},
      {"data/vfx/grande.json", "demasiado grande"},
  };
  for (const auto& [path, reason] : refused) {
    captured().clear();
    EXPECT_FALSE(load_effect(path)) << path;
    ASSERT_EQ(captured().size(), 1u) << path;
    EXPECT_NE(captured()[0].find(reason), std::string::npos) << captured()[0];
  }
}

TEST_F(EffectFolder, TheLibraryLoadsOnWorkersAndLogsOnCollect) {
  put("data/vfx/bueno.json", GOOD);
  put("data/vfx/malo.json", "{");
  EffectLibrary lib;
  for (const char* p : {"data/vfx/bueno.json", "data/vfx/malo.json", "data/vfx/bueno.json"})
    lib.request(p);
  EXPECT_EQ(lib.pending(), 2u);  // asked twice, loaded once
  // Nothing is handed out before wait() collects the results, even if a worker has already
  // finished reading.
  EXPECT_FALSE(lib.get("data/vfx/bueno.json"));
  lib.wait();
  EXPECT_EQ(lib.pending(), 0u);
  ASSERT_TRUE(lib.get("data/vfx/bueno.json"));
  EXPECT_EQ(lib.get("data/vfx/bueno.json")->emitters.size(), 2u);
  EXPECT_FALSE(lib.get("data/vfx/malo.json"));
  // The good file logs nothing, so the single line belongs to the malformed one.
  ASSERT_EQ(captured().size(), 1u);
  EXPECT_NE(captured()[0].find("JSON mal formado"), std::string::npos) << captured()[0];
  lib.request("data/vfx/malo.json");  // a refused file is not asked for again
  EXPECT_EQ(lib.pending(), 0u);
}

TEST_F(EffectFolder, TheLibraryLooksAgainForAMissingFileAndLoadsAtOnceWhenAsked) {
  EffectLibrary lib;
  lib.request("data/vfx/tarde.json");
  lib.wait();
  EXPECT_FALSE(lib.get("data/vfx/tarde.json"));
  lib.request("data/vfx/tarde.json");  // missing a moment ago: left alone for now
  EXPECT_EQ(lib.pending(), 0u);
  put("data/vfx/tarde.json", GOOD);
  // With no delay between tries, the next request counts as due at once and the test needs no
  // sleep.
  lib.retry_ms = 0;
  lib.request("data/vfx/tarde.json");
  EXPECT_EQ(lib.pending(), 1u);
  ASSERT_TRUE(lib.load_now("data/vfx/tarde.json"));  // waits for the load on its way
  EXPECT_EQ(lib.pending(), 0u);
  put("data/vfx/otro.json", GOOD);
  EXPECT_TRUE(lib.load_now("data/vfx/otro.json"));  // never asked for: read right here
  EXPECT_FALSE(lib.load_now("data/../fuera.json"));
  // The early repeat request and the good loads add no lines of their own.
  EXPECT_EQ(captured().size(), 2u);  // the first miss and the path outside data/
}

}  // namespace
