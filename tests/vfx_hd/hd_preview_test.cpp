// The preview stage (dummies, camera, replays, profile keys, the effect node as the scene's
// root) and the frame strip (its size, late times, a failed save).
#include "vfx_hd/preview/stage.hpp"
#include "vfx_hd/preview/strip.hpp"

#include "tests/engine/app/gl_fixture.hpp"
#include "tests/vfx_hd/hd_scene.hpp"
#include "vfx_hd/hd_effect.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace zerav;
using namespace zerav::test;
using HdFx::EffectLayer;

namespace {

// Installs a book for the length of one test: two ids play a single flash and any other id gives
// an empty recipe. The book is global, so the destructor puts an empty one back and later tests
// don't meet these lambdas.
struct Book {
  Book() {
    HdFx::RecipeBook b;
    b.layers = [](std::string_view id) -> HdFx::Recipe {
      if (id == "heroes/x/attack" || id == "mundo/x") return {EffectLayer{{"fx", "flash"}}};
      return {};
    };
    // Only the attack has a reach. It decides whether the stage sets up a Target, and the 2.0
    // comes back as the target's z below.
    b.reach = [](std::string_view id) { return id == "heroes/x/attack" ? 2.0 : 0.0; };
    HdFx::install_book(std::move(b));
  }
  ~Book() { HdFx::install_book({}); }
};

TEST(HdStage, DummiesAndCameraFollowTheReach) {
  HdScene s;
  Book book;
  Node3D& world_event = HdStage::build(s.world, "mundo/x", "");
  EXPECT_NE(world_event.find_child("Caster"), nullptr);
  EXPECT_EQ(world_event.find_child("Target"), nullptr);
  auto* cam = world_event.find_as<render::Camera3D>("Camara");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->position(), glm::vec3(3.6f, 4.0f, -2.6f));
  EXPECT_TRUE(cam->is_current());

  auto& other = s.tree.root().make_child<Node3D>("Otra");
  Node3D& strike = HdStage::build(other, "heroes/x/attack", "equilibrado");
  auto* target = strike.find_child("Target")->as_node3d();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->position(), glm::vec3(0.0f, 0.9f, 2.0f));
  EXPECT_EQ(HdFx::profile(), "equilibrado");
  EXPECT_EQ(strike.get_meta("etiqueta").as_text(),
            "heroes/x/attack  ·  perfil Equilibrado  (1 Alto · 2 Equilibrado · 3 Rendimiento)");
}

TEST(HdStage, ReplaysReadTheKeysAndLogUnknownIdsEachTime) {
  HdScene s;
  Book book;
  HdStage::Hooks keys;
  // Digits 1 and 3 are held together, so the test can tell which of two keys decides the profile.
  keys.held = [](int digit) { return digit == 1 || digit == 3; };
  Node3D& stage = HdStage::build(s.world, "mundo/x", "", keys);
  EXPECT_EQ(HdFx::profile(), "rendimiento");  // the last held wins
  // Lead 0 plus tail 0.3 plus the gap: the next replay 1.1 s later.
  const size_t first = stage.child_count();
  // At 1.0 s the 0.3 s flash is over and the replay at 1.1 s hasn't come, so the stage is one
  // child short. The further 0.12 s reaches 1.12 s, just past the replay.
  s.run(1.0);
  EXPECT_EQ(stage.child_count(), first - 1);  // the flash has gone
  s.run(0.12);
  EXPECT_EQ(stage.child_count(), first);

  LogCatcher logs;
  auto& other = s.tree.root().make_child<Node3D>("Otra");
  (void)HdStage::build(other, "heroes/nadie/x", "");
  // An unknown id has an empty recipe, so lead and tail add nothing and only the 0.8 s gap is left
  // between tries: one message at the start and one at 0.8 s, both within 0.85 s.
  s.run(0.85);
  EXPECT_EQ(logs.count("Efecto HD desconocido: heroes/nadie/x"), 2u);  // every 0.8 s
}

TEST(HdStage, TheEffectNodeAsTheScenesRootBuildsTheStage) {
  HdScene s;
  Book book;
  // The hook is global, like the book, and is emptied at the end of the test. It turns the node's
  // "auto" into the empty profile name that the stage takes.
  HdEffect::install_stage([](HdEffect::EffectNode& root) {
    (void)HdStage::build(root, root.effect_id, root.profile == "auto" ? "" : root.profile);
  });
  auto node = std::make_unique<HdEffect::EffectNode>();
  node->effect_id = "mundo/x";
  node->autoplay = false;  // the stage does not ask
  LogCatcher logs;
  auto& root = s.tree.root().add_child(std::move(node));
  s.tree.step(0.01);
  EXPECT_TRUE(logged().empty());
  EXPECT_NE(root.find_child("Stage"), nullptr);
  HdEffect::install_stage({});
}

class GlStrip : public GlRender {};

TEST_F(GlStrip, AStripHasAFrameForEachTimeAndAFailedSaveIsReported) {
  Book book;
  app::App& app = *app_;
  auto& stage_root = app.tree().root().make_child<Node3D>("Tira");
  (void)HdStage::build(stage_root, "heroes/x/attack", "alto");
  // Three times give three pictures side by side, 1200 / 3 = 400 pixels wide each and 225 high.
  const HdStrip::Strip strip = HdStrip::capture(app, {0.1, 0.5, 1.0});
  EXPECT_EQ(strip.image.width, 1200);
  EXPECT_EQ(strip.image.height, 225);
  EXPECT_GT(strip.draw_calls, 0u);
  // A time already past: one frame, no draw calls noted.
  const HdStrip::Strip late = HdStrip::capture(app, {0.0});
  EXPECT_EQ(late.draw_calls, 0u);
  EXPECT_TRUE(HdStrip::save(strip.image, file("tira.png")));
  LogCatcher logs;
  EXPECT_FALSE(HdStrip::save(strip.image, "/nonexistent/dir/tira.png"));
  EXPECT_EQ(logs.count("No se pudo guardar la tira en /nonexistent/dir/tira.png"), 1u);
  EXPECT_GT(HdStrip::baseline(app), 0u);
  // The stage leaves the tree before the effects shut down, because its nodes are still playing
  // them.
  stage_root.free();
  HdFx::shutdown();
}

TEST_F(GlStrip, FramesLeftUndrawnStepTheTreeAloneAndPicturesKeepTheirSize) {
  Book book;
  app::App& app = *app_;
  auto& stage_root = app.tree().root().make_child<Node3D>("Tira");
  (void)HdStage::build(stage_root, "heroes/x/attack", "alto");
  HdStrip::Frames frames;
  frames.size = app.size();
  // Returning false leaves each waited frame undrawn, so the tree moves on by itself and the draw
  // call count stays at zero. The pictures are drawn all the same, as the true entries in seen
  // show.
  frames.draw = [] { return false; };
  std::vector<bool> seen;
  frames.after = [&](bool drawn) { seen.push_back(drawn); };
  const double start = app.tree().time();
  const HdStrip::Strip strip = HdStrip::capture(app, {0.05, 0.1}, frames);
  EXPECT_EQ(strip.image.width, 2 * app.size().x);
  EXPECT_EQ(strip.image.height, app.size().y);
  EXPECT_EQ(strip.draw_calls, 0u);  // none of the frames waited through was drawn
  // 0.05 s: three frames waited through, the picture's; 0.1 s: two more and the picture's.
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, false, false, true}));
  // The picture's frame steps the tree too. That is why the second time needs only two waited
  // frames after the first picture, and why all seven entries count towards the clock.
  EXPECT_NEAR(app.tree().time() - start, 7 * HdStrip::STEP, 1e-9);
  // The picture is the frame as drawn, not a scaled copy.
  const render::Image shot = app.read_frame();
  // The last frame drawn is the second picture, so its pixels are looked up one app width to the
  // right. Both corners and a point between them would show a shift or a scaling.
  for (const glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(80, 60), glm::ivec2(159, 119)}) {
    glm::u8vec4 c = shot.at(p.x, p.y);
    // The strip's pixels are expected opaque, so the frame's own alpha is replaced and only the
    // colour is compared.
    c.a = 255;
    EXPECT_EQ(strip.image.at(app.size().x + p.x, p.y), c);
  }
  stage_root.free();
  HdFx::shutdown();
}

}  // namespace
