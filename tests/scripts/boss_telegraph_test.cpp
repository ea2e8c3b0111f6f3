// Boss telegraphs: what each shape's payload draws and where it erupts (defaults filled in, a
// boss special in place of eruptions), the shakes' fall-off, the phase banners and colours, and
// the show in a tree: the mark at once, the body's wind-up, and at the end the eruption's shake on
// the rig (nothing when the world left the scene first).
#include "scripts/boss_telegraph.hpp"

#include "art/beast.hpp"
#include "art/boss_looks.hpp"
#include "engine/core/scene_tree.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/monster.hpp"
#include "shared/rules.hpp"
#include "vfx/pack_scene.hpp"
#include "vfx_hd/hd_recipes.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>

using namespace zerav;

namespace {

// An empty shape leaves the "shape" key out altogether, which is how the tests reach the plan's
// default; yaw and inner are absent until a test sets them on the returned Dict.
Dict payload(std::string shape, glm::vec3 at, double radius, double seconds) {
  Dict d{{"pos", at}, {"radius", radius}, {"seconds", seconds}};
  if (!shape.empty()) d.set("shape", shape);
  return d;
}

// One bound on the distance covers all three axes, loose enough for the rounding that a sine or
// cosine of a float yaw brings.
void expect_near(glm::vec3 got, glm::vec3 want, const std::string& what) {
  EXPECT_LT(glm::distance(got, want), 1e-4f)
      << what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
}

TEST(BossTelegraph, EachShapeErruptsWhereItsStrikeLands) {
  {
    const auto p = BossTelegraph::plan(payload("circle", {2, 0, 3}, 6.0, 2.0));
    ASSERT_EQ(p.eruptions.size(), 1u);
    expect_near(p.eruptions[0].at, {2, 0, 3}, "circle centre");
    EXPECT_DOUBLE_EQ(p.eruptions[0].radius, 4.5) << "capped, not 6";
  }
  {
    const auto p = BossTelegraph::plan(payload("line", {0, 0, 0}, 16.0, 1.6));
    // With no yaw given the line runs along +z, so the middle of its 16 m lies at z = 8.
    expect_near(p.blast, {0, 0, 8}, "line middle");
    ASSERT_EQ(p.eruptions.size(), 1u);
    EXPECT_DOUBLE_EQ(p.eruptions[0].radius, 4.5) << "16 x 0.3 = 4.8, capped";
  }
  {
    Dict d = payload("cone", {1, 0, 1}, 10.0, 1.4);
    // A quarter turn swings the cone from +z to +x: half of its 10 m from (1, 0, 1) gives (6, 0,
    // 1). Its eruption radius of 3.0 stays under the 4.5 cap seen above.
    d.set("yaw", M_PI / 2);
    const auto p = BossTelegraph::plan(d);
    expect_near(p.blast, {6, 0, 1}, "cone middle along its yaw");
    EXPECT_DOUBLE_EQ(p.eruptions[0].radius, 3.0);
  }
  {
    Dict d = payload("donut", {0, 0, 0}, 10.0, 2.2);
    d.set("inner", 4.0);
    const auto p = BossTelegraph::plan(d);
    ASSERT_EQ(p.eruptions.size(), 4u);
    // The blasts stand midway between the inner and outer edges, (4 + 10) / 2 = 7 m out, a quarter
    // turn apart from +z through +x. The order is part of the check, since they are compared by
    // index.
    const glm::vec3 want[4] = {{0, 0, 7}, {7, 0, 0}, {0, 0, -7}, {-7, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      expect_near(p.eruptions[i].at, want[i], "ring blast " + std::to_string(i));
      EXPECT_DOUBLE_EQ(p.eruptions[i].radius, 3.0);
    }
    expect_near(p.blast, {0, 0, 0}, "the boom at the centre");
  }
}

TEST(BossTelegraph, MissingFieldsTakeTheirDefaultsAndASpecialLandsInsteadOfRocks) {
  const auto p = BossTelegraph::plan(payload("", {0, 0, 0}, 5.0, 1.0));
  EXPECT_EQ(p.shape, "circle");
  EXPECT_DOUBLE_EQ(p.yaw, 0.0);
  EXPECT_DOUBLE_EQ(p.inner, 0.0);
  EXPECT_DOUBLE_EQ(p.angle, 90.0);
  EXPECT_DOUBLE_EQ(p.width, 3.0);
  // The second argument says that a boss special will land, which empties the eruptions for a cone
  // and a donut alike.
  EXPECT_TRUE(BossTelegraph::plan(payload("cone", {}, 9.0, 1.4), true).eruptions.empty());
  EXPECT_TRUE(BossTelegraph::plan(payload("donut", {}, 9.0, 1.4), true).eruptions.empty());
  EXPECT_EQ(BossTelegraph::special_of(nullptr, "cone"), "");
}

TEST(BossTelegraph, ShakesFallOffWithDistanceAndAPhaseChangeAlwaysShakes) {
  struct Case {
    double d, blast, phase;
  };
  // The blast values fit 0.55 x (1 - d / 28), so 14 m gives half, 0.275, and 28 m or more gives
  // none. The phase values start from 0.7 on the same slope but stop at a floor of 0.14. A
  // negative distance counts as 0 instead of raising the shake above its peak.
  for (const Case c : {Case{0, 0.55, 0.7}, Case{14, 0.275, 0.35}, Case{28, 0.0, 0.14},
                       Case{40, 0.0, 0.14}, Case{-3, 0.55, 0.7}}) {
    EXPECT_NEAR(BossTelegraph::shake_at(c.d), c.blast, 1e-9) << c.d << " m";
    EXPECT_NEAR(BossTelegraph::phase_shake(c.d), c.phase, 1e-9) << c.d << " m";
  }
}

TEST(BossTelegraph, PhaseBannersNameTheBossStrikesInThePhaseColour) {
  // An id with no known strikes, like an empty one, falls back to the generic "un golpe nuevo".
  // The final wording holds for phase 4 as well as 3, whereas the colour for phase 7 below is the
  // same as for phase 2.
  EXPECT_EQ(BossTelegraph::phase_text("nadie", 3),
            "¡Fase final! Encadena su especial y un golpe nuevo");
  EXPECT_EQ(BossTelegraph::phase_text("", 2), "Fase 2: ahora también usa un golpe nuevo");
  EXPECT_EQ(BossTelegraph::phase_text("ancient_stone_golem_guardian", 2),
            "Fase 2: ahora también usa Pisotón de Roca");
  EXPECT_EQ(BossTelegraph::phase_text("ancient_stone_golem_guardian", 4),
            "¡Fase final! Encadena Puño de la Tierra y Pisotón de Roca");
  EXPECT_EQ(BossTelegraph::phase_color(3), "ff2a2a");
  EXPECT_EQ(BossTelegraph::phase_color(2), "ffb347");
  EXPECT_EQ(BossTelegraph::phase_color(7), "ffb347");
}

// The tree must stay declared before world, which is a reference to a node the tree owns.
struct Stage {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  CameraRig rig;  // outside the tree: its shake is only read, never settled
  void run(double seconds) {
    // Rounding to whole frames keeps a product that lands a hair under an integer from losing a
    // frame: 0.55 s is 33 steps.
    for (int i = 0; i < int(std::lround(seconds * 60.0)); ++i) tree.step(1.0 / 60.0);
  }
  int marks() const {
    int n = 0;
    world.for_each_descendant([&](const Node& node) { n += node.name() == "Aviso"; });
    return n;
  }
  // The effect pack's scenes of a kind, by where they stand.
  std::vector<glm::vec3> scenes(PackKind kind) const {
    std::vector<glm::vec3> at;
    world.for_each_descendant([&](const Node& node) {
      if (const auto* s = dynamic_cast<const PackScene*>(&node); s && s->kind() == kind)
        at.push_back(s->global_position());
    });
    return at;
  }
};

TEST(BossTelegraph, AMarkShowsAtOnceAndTheBlastErruptsAndShakesTheRigAtTheEnd) {
  // The loop variable is a std::string so that the comparisons below test the text and not the
  // literals' addresses.
  for (const std::string shape : {"circle", "donut", "cone", "line"}) {
    Stage s;
    // At 14 m the rig sits halfway down the fall-off, where a wrong distance changes the shake; at
    // 28 m or beyond every blast would read 0.
    s.rig.set_position({0, 0, 14});
    Dict d = payload(shape, {0, 0, 0}, 6.0, 1.0);
    if (shape == "donut") d.set("inner", 2.0);
    BossTelegraph::show(s.world, d, nullptr, &s.rig);
    // The circle is the pack's area warning; the others are drawn marks.
    const bool circle = shape == "circle";
    EXPECT_EQ(s.marks(), circle ? 0 : 1) << shape;
    EXPECT_EQ(s.scenes(PackKind::AREA_WARNING).size(), circle ? 1u : 0u) << shape;
    s.run(0.5);
    EXPECT_EQ(s.rig.pending_shake(), 0.0f) << shape << ": nothing lands before its time";
    EXPECT_TRUE(s.scenes(PackKind::ERUPTION).empty());
    // This brings the total to 63 frames, 1.05 s: just past the 1 s warning, with the eruption
    // scenes still there to be counted.
    s.run(0.55);
    EXPECT_EQ(s.marks(), 0) << shape;
    const auto rocks = s.scenes(PackKind::ERUPTION);
    // No boss was passed to show, so the plan without a special is the right one to compare with.
    // The distance is flat, leaving height out of it.
    const auto want = BossTelegraph::plan(d).eruptions;
    ASSERT_EQ(rocks.size(), want.size()) << shape;
    for (size_t i = 0; i < rocks.size(); ++i)
      EXPECT_LT(Rules::flat_distance(rocks[i], want[i].at), 1e-3) << shape << " rock " << i;
    // A cone or line of 6 m has its middle at z = 3, which is 11 m from the rig; the circle and
    // donut boom at the centre, 14 m away.
    const double d_blast = shape == "cone" || shape == "line" ? 11.0 : 14.0;
    EXPECT_NEAR(s.rig.pending_shake(), BossTelegraph::shake_at(d_blast), 1e-4) << shape;
  }
}

TEST(BossTelegraph, TheCasterWindsUpForTheWholeWarningAndAFarPhaseChangeStillShakes) {
  Stage s;
  auto view = std::make_unique<MonsterView>();
  view->kind = "boss";
  // Ownership moves into the tree here, so the test keeps a reference that is good only while the
  // stage lives.
  MonsterView& boss = s.world.add_child(std::move(view));
  ASSERT_NE(boss.model, nullptr);
  BossTelegraph::show(s.world, payload("circle", {0, 0, 0}, 4.0, 2.0), &boss, &s.rig);
  EXPECT_TRUE(boss.model->channelling());
  // The blow lands at the end of the channel, its own wind-up included.
  EXPECT_NEAR(boss.model->channel_left() + BossLooks::CHANNEL_STRIKE, 2.0, 1e-9);
  // No frame has been stepped, so the 2 s warning has not landed and the shake read below is the
  // phase change's alone, at its 0.14 floor.
  s.rig.set_position({40, 0, 0});
  BossTelegraph::phase(s.world, Dict{{"phase", 3}}, &boss, &s.rig, nullptr);
  EXPECT_NEAR(s.rig.pending_shake(), 0.14, 1e-4);
}

TEST(BossTelegraph, ABossWithALiveSpecialFiresItInPlaceOfTheEruption) {
  // Boss id, shape and expected kind all come from the same table row, so they agree with each
  // other if the row is edited. The mark count below still relies on the shape not being a circle,
  // which draws no "Aviso" node.
  const HdRecipes::Special& s = HdRecipes::BOSS_EXTRA[0];  // the swordsman's cone
  Stage s_;
  auto view = std::make_unique<MonsterView>();
  view->kind = "boss";
  view->boss_def = Dict{{"id", std::string(s.boss)}};
  MonsterView& boss = s_.world.add_child(std::move(view));
  ASSERT_EQ(BossTelegraph::special_of(&boss, s.shape), s.kind);
  EXPECT_EQ(BossTelegraph::special_of(&boss, "no-such-shape"), "");
  Dict d = payload(std::string(s.shape), {0, 0, 0}, 9.0, 1.0);
  BossTelegraph::show(s_.world, d, &boss, &s_.rig);
  EXPECT_EQ(s_.marks(), 1) << "the ground mark is still drawn";
  // The rig moves after the show has begun, so the distance has to be taken when the blow lands.
  // The cone's middle is at z = 4.5, half of 9 m, hence 0.5 m from the rig.
  s_.rig.set_position({0, 0, 4});
  s_.run(1.05);
  EXPECT_TRUE(s_.scenes(PackKind::ERUPTION).empty()) << "the special lands instead";
  EXPECT_NEAR(s_.rig.pending_shake(), BossTelegraph::shake_at(0.5), 1e-4) << "the shake still";
}

TEST(BossTelegraph, NothingLandsOnceTheWorldHasLeftTheScene) {
  Stage s;
  BossTelegraph::show(s.world, payload("circle", {0, 0, 0}, 4.0, 0.5), nullptr, &s.rig);
  s.world.queue_free();
  // The run lasts twice the 0.5 s warning, so a strike still pending would have landed. Afterwards
  // only the rig is read, because world was queued for deletion and its reference may dangle.
  s.run(1.0);
  EXPECT_EQ(s.rig.pending_shake(), 0.0f);
}

}  // namespace
