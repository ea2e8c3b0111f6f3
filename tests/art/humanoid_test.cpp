/*
 * Builds procedural humanoid bodies for the playable heroes and checks their joints, sockets,
 * materials, meshes, actions and cloth. Poses depend on time: an action or a state is set first,
 * then fixed steps are run, and only then are joint angles or counters read. Tests of the pose and
 * the combo hang the body under a bare node, while tests of drawing put it in a scene tree with a
 * camera and a sun and inspect the built frame. Nothing is rasterised, so these tests compare draw
 * items and pointers, not pixels.
 */
#include "art/humanoid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "shared/classes.hpp"

namespace zerav {
namespace {

constexpr double FRAME = 1.0 / 60.0;

// Hero and skin are set before build() runs. The unique_ptr is moved into the root, so the
// returned reference is good only while that root lives.
Humanoid& body_of(Node3D& root, std::string_view hero, std::string_view skin = "basica") {
  auto b = std::make_unique<Humanoid>();
  b->hero = std::string(hero);
  b->skin = std::string(skin);
  Humanoid& body = root.add_child(std::move(b));
  body.build();
  return body;
}

void run_frames(Humanoid& b, int frames, double dt = FRAME) {
  for (int i = 0; i < frames; ++i) b.step(dt);
}

TEST(ProceduralBody, StandsAtItsHeightWithSocketsOnItsJoints) {
  for (const Classes::HeroEntry& e : Classes::HEROES) {
    Node3D root("raiz");
    Humanoid& b = body_of(root, e.id);
    EXPECT_NEAR(b.joints().hips->position().y, 0.95f, 1e-6f);
    // The head joint itself sits at 1.715 - 0.095 = 1.62; the root has no transform of its own, so
    // the global height is the body's own.
    EXPECT_NEAR(b.joints().head->global_position().y + 0.095f, 1.715f, 1e-4f) << e.id;
    ASSERT_TRUE(b.socket("TrailSocket")) << e.id;
    EXPECT_EQ(b.socket("TrailSocket")->parent(), b.joints().hips);
    for (const Classes::Socket& s : e.sockets()) {
      Node3D* point = b.socket(s.name);
      ASSERT_TRUE(point) << e.id << " " << s.name;
      // Index 0 is the left arm and 1 the right. A bone name outside the three listed is expected
      // to hang from the hips.
      const Node* joint = s.bone == "RightHand"  ? b.joints().elbow[1]
                          : s.bone == "LeftHand" ? b.joints().elbow[0]
                          : s.bone == "Spine2"   ? b.joints().torso
                                                 : b.joints().hips;
      EXPECT_EQ(point->parent(), joint) << e.id << " " << s.name;
    }
    EXPECT_EQ(b.cloth().size(), 10u) << "six tabards, tail, tip and two ribbons";
  }
}

TEST(ProceduralBody, WeaponsInTheRightHands) {
  Node3D root("raiz");
  Humanoid& sora = body_of(root, "sora");
  EXPECT_EQ(sora.weapon_node()->parent(), sora.joints().elbow[1]) << "a single sword, right hand";
  Humanoid& vael = body_of(root, "vael");
  EXPECT_EQ(vael.weapon_node()->parent(), vael.joints().elbow[0]) << "the bow in the left hand";
  Humanoid& lyra = body_of(root, "lyra");
  EXPECT_EQ(lyra.cast_point(), nullptr) << "not in a tree";
  Humanoid& kaelen = body_of(root, "kaelen");
  EXPECT_EQ(kaelen.cast_point(), nullptr);
}

TEST(ProceduralBody, RarityAndMiningGlowOnTheBlade) {
  Node3D root("raiz");
  Humanoid& b = body_of(root, "kaelen");
  // Kept before the first set_weapon call, because a later return to rarity 0 is compared with the
  // Kit's material instead. Comparing pointers works since equal Kit arguments give the same
  // object.
  const auto built = b.blade_material();
  b.set_weapon(0);
  EXPECT_EQ(b.blade_material(), built) << "rarity 0 is the starting rarity";
  b.set_weapon(2);
  b.set_weapon(0);
  EXPECT_EQ(b.blade_material(), Kit::material("dfe6f5", 0.15, 0.9));
  b.set_weapon(3);
  EXPECT_EQ(b.blade_material(), Kit::material("ffc24a", 1.2, 0.9));
  b.state = BodyState::MINE;
  // The state is a plain field, so the blade is looked at after a step has run. Leaving MINE must
  // bring back the rarity 3 material set above, not the one the body was built with.
  b.step(FRAME);
  EXPECT_EQ(b.blade_material(), Kit::material("b790ff", 3.0));
  b.state = BodyState::IDLE;
  b.step(FRAME);
  EXPECT_EQ(b.blade_material(), Kit::material("ffc24a", 1.2, 0.9));
  // This body has had no look set, so its current one is still the default and an unchanged value
  // proves the fallback.
  const std::string before = b.look;
  b.set_look("no es un código");
  EXPECT_EQ(b.look, before) << "a bad code is the default look";
}

// Every hero's figure, weapon included, reaches the renderer as one mesh with one material
// (the orb's see-through shell apart), in the view and in the sun's shadow alike, and poses.
TEST(ProceduralBody, DrawsAsOneMeshInOneMaterial) {
  for (const Classes::HeroEntry& e : Classes::HEROES) {
    for (const char* skin : {"basica", "jade"}) {
      // A fresh tree for each hero and skin keeps earlier bodies out of the frame, otherwise the
      // counts of one below would not hold.
      SceneTree tree;
      auto& cam = tree.root().make_child<render::Camera3D>("Cam");
      cam.set_position({0.0f, 1.2f, 4.0f});
      cam.look_at({0.0f, 1.0f, 0.0f});
      cam.make_current();
      auto& sun = tree.root().make_child<render::DirectionalLight3D>("Sol");
      sun.look_at({-0.5f, -1.0f, -0.7f});
      sun.shadow_enabled = true;
      Humanoid& b = body_of(tree.root().make_child<Node3D>("Mundo"), e.id, skin);
      ASSERT_TRUE(b.figure()) << e.id;
      const render::Viewport view(tree.root());
      const render::Frame f = view.build_frame();
      ASSERT_EQ(f.opaque.size(), 1u) << e.id << " " << skin;
      EXPECT_EQ(f.opaque[0].owner, reinterpret_cast<uintptr_t>(b.figure()));
      EXPECT_EQ(f.opaque[0].skin, b.figure()->skin_palette.get());
      EXPECT_EQ(f.transparent.size(), e.weapon == std::string_view("orb") ? 1u : 0u) << e.id;
      ASSERT_FALSE(f.shadow.cascades.empty());
      EXPECT_EQ(f.shadow.cascades[0].casters.size(), 1u) << e.id;
      // The palette moves with the joints.
      const glm::mat4 before = b.figure()->skin_palette->matrices.back();
      b.play_action("attack");
      run_frames(b, 6);
      EXPECT_NE(b.figure()->skin_palette->matrices.back(), before) << e.id;
    }
  }
  // Bodies of one hero in one skin share the merged mesh.
  Node3D root("raiz");
  // Each body stays alive under the root, so equal pointers mean a shared mesh and not a reused
  // address.
  EXPECT_EQ(body_of(root, "kaelen").figure()->mesh, body_of(root, "kaelen").figure()->mesh);
  EXPECT_NE(body_of(root, "kaelen").figure()->mesh, body_of(root, "kaelen", "jade").figure()->mesh);
}

TEST(ProceduralBody, FarBodiesDrawACoarserLevelThatStillPoses) {
  SceneTree tree;
  auto& cam = tree.root().make_child<render::Camera3D>("Cam");
  cam.make_current();
  auto& sun = tree.root().make_child<render::DirectionalLight3D>("Sol");
  sun.look_at({-0.5f, -1.0f, -0.7f});
  sun.shadow_enabled = true;
  Humanoid& b = body_of(tree.root().make_child<Node3D>("Mundo"), "kaelen");
  FigureMesh* f = b.figure();
  ASSERT_TRUE(f);
  const render::Mesh& full = *f->mesh;
  ASSERT_EQ(full.lods.size(), 2u);
  const render::Mesh& near = *full.lods[0].mesh;
  const render::Mesh& far = *full.lods[1].mesh;
  // Integer limits: with 4000 triangles in the full mesh the near level must stay under 1000, and
  // with 800 in the near level the far one must stay under 600.
  EXPECT_LT(near.triangle_count(), full.triangle_count() / 4);
  EXPECT_LT(far.triangle_count(), near.triangle_count() * 3 / 4);
  // Every kept vertex follows the joint it followed in the full mesh.
  std::map<std::tuple<float, float, float>, std::set<uint16_t>> joints_at;
  // Vertices at one position may follow different joints, hence a set for each position. Keys are
  // exact floats, so a coarser level must reuse the full mesh's positions; an averaged one would
  // find an empty set and fail.
  const render::Surface& src = full.surfaces[0];
  for (size_t v = 0; v < src.positions.size(); ++v)
    joints_at[{src.positions[v].x, src.positions[v].y, src.positions[v].z}].insert(
        src.skin->joints[v].x);
  for (const render::MeshLod& lod : full.lods) {
    const render::Surface& s = lod.mesh->surfaces[0];
    ASSERT_TRUE(s.valid());
    ASSERT_TRUE(s.skin);
    // The joint indices have to fit the figure's bone count, because all levels are posed by the
    // one palette.
    ASSERT_TRUE(s.skin->valid(s.vertex_count(), f->bone_count()));
    for (size_t v = 0; v < s.positions.size(); ++v) {
      const auto& at = joints_at[{s.positions[v].x, s.positions[v].y, s.positions[v].z}];
      EXPECT_TRUE(at.count(s.skin->joints[v].x)) << v;
    }
  }
  // Near keeps the full mesh; farther the coarser levels, posed by the same palette. The shadow
  // is cast from the far level, posed by that palette too, until the body is too far to cast.
  struct Case {
    float distance;
    const render::Mesh* mesh;
    bool casts;
  };
  // Cases sit 2 units to either side of a limit. They rely on LOD_DISTANCE being over 9 and on the
  // order LOD, SHADOW, FAR, with more than 2 units between the first two; changing those constants
  // can break the table without any fault in the mesh choice.
  for (const Case& c : {Case{4.0f, &full, true}, Case{9.0f, &full, true},
                        Case{FigureMesh::LOD_DISTANCE + 2.0f, &near, true},
                        Case{FigureMesh::SHADOW_DISTANCE - 2.0f, &near, true},
                        Case{FigureMesh::SHADOW_DISTANCE + 2.0f, &near, false},
                        Case{FigureMesh::FAR_DISTANCE + 2.0f, &far, false}}) {
    cam.set_position({0.0f, 1.0f, c.distance});
    cam.look_at({0.0f, 1.0f, 0.0f});
    const render::Frame frame = render::Viewport(tree.root()).build_frame();
    ASSERT_EQ(frame.opaque.size(), 1u) << c.distance;
    EXPECT_EQ(frame.opaque[0].mesh, c.mesh) << c.distance;
    EXPECT_EQ(frame.opaque[0].skin, f->skin_palette.get()) << c.distance;
    ASSERT_FALSE(frame.shadow.cascades.empty());
    // A body may fall in several cascades, so one caster in any of them counts. Its mesh is the
    // far level even where the view draws the full one.
    bool cast = false;
    for (const render::ShadowCascade& sc : frame.shadow.cascades) {
      for (const render::DrawItem& item : sc.casters) {
        EXPECT_EQ(item.mesh, &far) << c.distance;
        EXPECT_EQ(item.skin, f->skin_palette.get()) << c.distance;
        cast = true;
      }
    }
    EXPECT_EQ(cast, c.casts) << c.distance;
  }
}

TEST(ProceduralBody, FlipAndWhirlTurnTheHipsOnceAndReset) {
  Node3D root("raiz");
  Humanoid& b = body_of(root, "kaelen");
  b.play_action("flip");
  EXPECT_DOUBLE_EQ(b.action_time(), 0.5);
  // 0.5 / 30 is a thirtieth of the flip, so 15 steps reach 0.25 s. There 1 - 0.5^(1/0.6) is about
  // 0.685 of a turn, or 4.30 radians, well past the half turn an even speed would give.
  run_frames(b, 15, 0.5 / 30.0);
  // Half-way in time the fast start has carried it 1 - 0.5^(1/0.6) of the turn.
  EXPECT_NEAR(b.joints().hips->rotation().x,
              2.0 * std::numbers::pi * (1.0 - std::pow(0.5, 1.0 / 0.6)), 1e-3);
  run_frames(b, 15, 0.5 / 30.0);
  EXPECT_NEAR(b.action_time(), 0.0, 1e-9);
  // The time left has only just run down to about zero; one more step is run before the hips are
  // expected back at rest.
  b.step(FRAME);
  EXPECT_NEAR(b.joints().hips->rotation().x, 0.0f, 1e-6f);
  b.play_action("whirl");
  run_frames(b, 10, 0.5 / 30.0);
  EXPECT_GT(b.joints().hips->rotation().y, 3.0f);
  // 35 steps in all, about 0.58 s, by which the whirl's turn must be over and the hips back at
  // zero.
  run_frames(b, 25, 0.5 / 30.0);
  EXPECT_NEAR(b.joints().hips->rotation().y, 0.0f, 1e-6f);
}

TEST(ProceduralBody, AttacksChainThroughTheComboAndALandingBreaksIt) {
  Node3D root("raiz");
  Humanoid& b = body_of(root, "kaelen");
  // Kaelen's attack hits at 0.24 s (the strike timing table): attacks 0.5 s apart chain until
  // the last hit + 0.4 s.
  EXPECT_EQ(b.hits_of("attack"), (std::vector<double>{0.24}));
  EXPECT_EQ(b.hits_of("whirl"), (std::vector<double>{0.6, 0.74, 0.89}));
  std::vector<int> steps;
  for (int i = 0; i < 5; ++i) {
    b.play_action("attack");
    // Read straight after play_action, which is where the combo moves on. The window of 0.24 + 0.4
    // = 0.64 s is longer than the 0.5 s between attacks, so the count goes 0, 1, 2 and wraps.
    steps.push_back(b.combo());
    run_frames(b, 30);  // 0.5 s
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 0, 1}));
  // The combo stands at 1 here, so without the landing the next attack would be 2.
  b.play_action("land");
  b.play_action("attack");
  EXPECT_EQ(b.combo(), 0);
  run_frames(b, 42);  // 0.7 s
  b.play_action("attack");
  EXPECT_EQ(b.combo(), 0) << "too late to chain";
  // The owner's own hit times win: with a hit at 0.05 s, 0.5 s apart no longer chains, 0.4 s
  // apart does.
  b.attack_hits = {0.05};
  // The new hit time also governs the attack already begun: its window is now 0.05 + 0.4 = 0.45 s,
  // so 0.5 s misses it, while the 24 frames (0.4 s) further down fall inside.
  run_frames(b, 30);
  b.play_action("attack");
  EXPECT_EQ(b.combo(), 0);
  run_frames(b, 24);
  b.play_action("attack");
  EXPECT_EQ(b.combo(), 1);
}

TEST(ProceduralBody, BowDrawPullsTheStringHand) {
  Node3D root("raiz");
  Humanoid& b = body_of(root, "vael");
  b.play_action("attack");
  // The bow is in hand 0, so elbow 1 belongs to the string hand. It is read at 0.05 s and again at
  // 0.3 s, when it should have eased to between -1.35 and -1.05.
  run_frames(b, 3);
  EXPECT_LT(b.joints().elbow[1]->rotation().x, -1.3f) << "the string hand starts drawn back";
  run_frames(b, 15);
  EXPECT_NEAR(b.joints().elbow[1]->rotation().x, -1.2f, 0.15f);
  EXPECT_LT(b.joints().shoulder[0]->rotation().x, -1.2f) << "the bow arm held out";
}

TEST(ProceduralBody, ClothStreamsWithSpeedAndRunCycleFollowsIt) {
  Node3D root("raiz");
  Humanoid& b = body_of(root, "mei");
  b.state = BodyState::RUN;
  b.speed = 0.6;
  run_frames(b, 600);
  EXPECT_NEAR(b.drag(), 0.75, 1e-3);
  // Ten seconds give 8.7 radians, more than 2π, so the clock is expected to run on without
  // wrapping. The long run also lets the drag settle before it is compared.
  EXPECT_NEAR(b.clock(), 10.0 * 0.6 * 1.45, 1e-6) << "one leg cycle in 2π / (0.6 × 1.45) s";
  b.state = BodyState::DASH;
  run_frames(b, 120);
  EXPECT_NEAR(b.drag(), 1.3, 1e-3);
  b.state = BodyState::IDLE;
  run_frames(b, 600);
  EXPECT_LT(b.drag(), 1e-6);
  for (const Humanoid::ClothPivot& p : b.cloth()) {
    const float lean = b.joints().torso->rotation().x;
    // With the drag gone, each pivot hangs at its rest angle less 0.7 of the torso's lean: a lean
    // of 0.1 moves it by -0.07. The tolerance of 0.055 leaves room for a small idle sway.
    EXPECT_NEAR(p.node->rotation().x, p.rest - 0.7f * lean, 0.035f + 0.02f);
  }
}

}  // namespace
}  // namespace zerav
