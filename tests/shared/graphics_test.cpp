// Graphics profiles: ids, render scales, the view settings, graficos.cfg and the broadcast to
// the nodes of the profile group.
#include "shared/graphics.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;
namespace G = Graphics;

// The current and saved profiles are process-wide, so they are reset on both sides of every test;
// otherwise one test's choice would show up in the next.
class GraphicsTest : public test::UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    G::reset();
  }
  void TearDown() override {
    G::reset();
    UserDirTest::TearDown();
  }
  // A failed ASSERT here leaves only this helper. The calling test is marked as failed but goes
  // on.
  void write(std::string_view text) {
    ASSERT_TRUE(files::write_atomic(dir_ / "graficos.cfg", text));
  }
};

// A presentation node of the test's own that records every profile it is told.
class Listener : public Node, public G::ProfileListener {
 public:
  // Joins the group on construction, so a listener can be a member before it has a place in any
  // tree.
  explicit Listener(std::string name) : Node(std::move(name)) { add_to_group(G::PROFILE_GROUP); }
  void set_profile(std::string_view profile) override {
    told.emplace_back(profile);
    // Runs after the profile is recorded and lets a test change the tree in the middle of a
    // broadcast.
    if (on_told) on_told();
  }
  std::vector<std::string> told;
  std::function<void()> on_told;
};

// Ids are matched without regard to case, and an unknown one falls back to the platform's default.
// The cycle goes alto, equilibrado, rendimiento and back to alto.
TEST_F(GraphicsTest, Ids) {
  EXPECT_EQ(G::sanitize("rendimiento"), "rendimiento");
  EXPECT_EQ(G::sanitize("Alto"), "alto");
  EXPECT_EQ(G::sanitize("ultra"), "alto");
  EXPECT_EQ(G::next("ultra"), "equilibrado");  // reads as "alto" on a desktop
  EXPECT_EQ(G::next("alto"), "equilibrado");
  EXPECT_EQ(G::next("equilibrado"), "rendimiento");
  EXPECT_EQ(G::next("rendimiento"), "alto");
  EXPECT_EQ(G::display_name("equilibrado"), "Equilibrado");
  EXPECT_TRUE(G::valley_high("alto"));
  EXPECT_FALSE(G::valley_high("equilibrado"));
  EXPECT_EQ(G::world_quality("rendimiento").shadow_splits, 1);
  EXPECT_FALSE(G::world_quality("rendimiento").lamps);
  EXPECT_DOUBLE_EQ(G::world_quality("nope").bush_range, 55.0);
}

// Two profiles aim at a fixed number of lines, 1080 or 720, divided by the view's height and held
// between 0.5 and a ceiling of 1.0 or 0.8. So 1080 / 4320 = 0.25 becomes 0.5, and 720 / 720
// becomes 0.8. Heights of zero or less take the ceiling, while alto stays at 1.0.
TEST_F(GraphicsTest, RenderScaleTable) {
  struct Case {
    std::string_view profile;
    int height;
    double scale;
  };
  const Case cases[] = {
      {"alto", 720, 1.0},
      {"alto", 4320, 1.0},
      {"equilibrado", 1080, 1.0},
      {"equilibrado", 720, 1.0},
      {"equilibrado", 1620, 1080.0 / 1620.0},  // 1.5 × 1080: the formula gives 0.667
      {"equilibrado", 2160, 0.5},
      {"equilibrado", 4320, 0.5},
      {"rendimiento", 720, 0.8},
      {"rendimiento", 600, 0.8},
      {"rendimiento", 1080, 720.0 / 1080.0},
      {"rendimiento", 2160, 0.5},  // the floor, not 0.333
      {"rendimiento", 0, 0.8},
      {"rendimiento", -5, 0.8},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(G::render_scale(c.profile, c.height), c.scale) << c.profile << " " << c.height;
  }
}

TEST_F(GraphicsTest, ApplySetsTheView) {
  // Before any profile is applied, the state already reads as alto.
  EXPECT_EQ(G::fx_quality(), 0);
  EXPECT_TRUE(G::fx_lights());
  EXPECT_EQ(G::current(), "alto");

  G::View window{G::ViewKind::WINDOW, 0, 1620, false, nullptr, {}};
  G::apply(window, "equilibrado");
  EXPECT_EQ(window.quality,
            (G::ViewQuality{2, 4, G::ScreenAA::NONE, 1080.0 / 1620.0, G::Scaler::FSR, 0.2, 2.5}));
  EXPECT_EQ(G::fx_quality(), 1);
  EXPECT_FALSE(G::fx_lights());

  // At 1080 lines nothing is left to upscale, so the scaler changes from FSR to BILINEAR along
  // with the scale.
  window.size_height = 1080;
  G::apply(window, "equilibrado");
  EXPECT_EQ(window.quality.render_scale, 1.0);
  EXPECT_EQ(window.quality.scaler, G::Scaler::BILINEAR);

  G::apply(window, "alto");  // not the high-end renderer: multisampling, no SMAA
  EXPECT_EQ(window.quality.msaa, 4);
  EXPECT_EQ(window.quality.anisotropy, 16);
  EXPECT_EQ(window.quality.screen_aa, G::ScreenAA::NONE);
  // The renderer flag is the only difference from the call before, so SMAA depends on it.
  window.high_end_renderer = true;
  G::apply(window, "alto");
  EXPECT_EQ(window.quality.screen_aa, G::ScreenAA::SMAA);

  G::apply(window, "rendimiento");
  EXPECT_EQ(window.quality.msaa, 0);
  EXPECT_EQ(window.quality.screen_aa, G::ScreenAA::FXAA);
  EXPECT_DOUBLE_EQ(window.quality.render_scale, 720.0 / 1080.0);
  EXPECT_DOUBLE_EQ(window.quality.lod_threshold, 4.0);
  EXPECT_EQ(G::fx_quality(), 2);

  // An embedded view scales for its visible rectangle.
  G::View embedded{G::ViewKind::EMBEDDED, 720, 2160, false, nullptr, {}};
  // The visible 720 lines give the ceiling of 0.8; the full 2160 would give the floor of 0.5.
  G::apply(embedded, "rendimiento");
  EXPECT_DOUBLE_EQ(embedded.quality.render_scale, 0.8);
  // An unknown id is applied as the default and becomes the current profile under that name.
  G::apply(embedded, "junk");
  EXPECT_EQ(G::current(), "alto");
}

// The view's node only leads to its tree. The broadcast covers the group in the whole tree, which
// is why the listener beside world is told as well.
TEST_F(GraphicsTest, BroadcastReachesEveryNodeOfTheGroupOnce) {
  SceneTree tree;
  Node& world = tree.root().make_child<Node>("Mundo");
  auto& valley = world.make_child<Listener>("Valle");
  auto& figures = world.make_child<Node>("Pueblo").make_child<Listener>("Figuras");
  auto& governor = tree.root().make_child<Listener>("Sombras");
  auto& outsider = world.make_child<Node>("Otro");
  outsider.add_to_group(G::PROFILE_GROUP);  // a member that does not listen is skipped
  auto& deaf = world.make_child<Listener>("Sordo");
  deaf.remove_from_group(G::PROFILE_GROUP);
  Listener loose("Suelto");  // in the group but outside the tree

  // A listener that brings a new member while the broadcast runs: that one waits for the next.
  Listener* late = nullptr;
  valley.on_told = [&] {
    // The guard adds the node once, since valley is told again by the second broadcast.
    if (!late) late = &world.make_child<Listener>("Tarde");
  };

  G::View view{G::ViewKind::WINDOW, 0, 1080, false, &world, {}};
  G::apply(view, "ultra");
  for (Listener* l : {&valley, &figures, &governor}) {
    // Listeners receive the cleaned id and not the "ultra" that was passed in.
    EXPECT_EQ(l->told, (std::vector<std::string>{"alto"})) << l->name();
  }
  EXPECT_TRUE(deaf.told.empty());
  EXPECT_TRUE(loose.told.empty());
  // Proves that the callback ran, and stops before a null pointer is read below.
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->told.empty());

  G::apply(view, "rendimiento");
  EXPECT_EQ(valley.told, (std::vector<std::string>{"alto", "rendimiento"}));
  EXPECT_EQ(late->told, (std::vector<std::string>{"rendimiento"}));

  // A view whose node is outside a tree sets its settings and tells nobody.
  Node detached("Vista");
  G::View off{G::ViewKind::OFFSCREEN, 0, 512, false, &detached, {}};
  G::apply(off, "equilibrado");
  // Still the two entries from before, although the current profile has changed.
  EXPECT_EQ(valley.told.size(), 2u);
  EXPECT_EQ(G::current(), "equilibrado");
}

TEST_F(GraphicsTest, SavedProfile) {
  EXPECT_EQ(G::saved(), "alto");  // no file: the platform's default
  write("[imagen]\nperfil=\"rendimiento\"\n");
  EXPECT_EQ(G::saved(), "alto");  // read once per process
  // Drops the remembered profile so that the next call reads the file again.
  G::reset();
  EXPECT_EQ(G::saved(), "rendimiento");

  // An unknown id, a number, the wrong section and unreadable text all fall back to the default.
  // The last entry shows that the loop does read each file.
  const std::pair<std::string_view, std::string_view> files_read[] = {
      {"[imagen]\nperfil=\"ultra\"\n", "alto"},
      {"[imagen]\nperfil=3\n", "alto"},
      {"[otra]\nperfil=\"rendimiento\"\n", "alto"},
      {"\x01garbage", "alto"},
      {"[imagen]\nperfil=\"equilibrado\"\n", "equilibrado"},
  };
  for (const auto& [text, profile] : files_read) {
    write(text);
    G::reset();
    EXPECT_EQ(G::saved(), profile) << text;
  }

  write("[imagen]\nperfil=\"alto\"\nbrillo=7\n");
  G::save("rendimiento");
  EXPECT_EQ(G::saved(), "rendimiento");
  // Loads the file directly, so the check does not rest on the profile remembered by the process.
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(dir_ / "graficos.cfg"));
  EXPECT_EQ(cfg.get("imagen", "perfil"), Value("rendimiento"));
  EXPECT_EQ(cfg.sections(), std::vector<std::string>{"imagen"});
  EXPECT_EQ(cfg.keys("imagen"), std::vector<std::string>{"perfil"});  // brillo is gone
  G::save("nope");
  G::reset();
  EXPECT_EQ(G::saved(), "alto");

  // A failed save still holds for the process.
  files::set_user_dir_override(dir_ / "graficos.cfg" / "sub");
  // The user directory now lies beneath a regular file, where no directory can exist, so the write
  // cannot succeed.
  G::save("equilibrado");
  EXPECT_EQ(G::saved(), "equilibrado");
}

}  // namespace
}  // namespace zerav
