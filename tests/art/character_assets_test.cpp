// The rig path on a figure the tests generate: states gathered and filled from fallbacks,
// stretched action timelines, cross-fades, upper-body layers, retargeting by bone key, sockets
// and clip markers.
#include "art/character_assets.hpp"

#include <gtest/gtest.h>

#include "art/clip_markers.hpp"
#include "engine/anim/model.hpp"
#include "engine/anim/player.hpp"
#include "tests/engine/anim/figure_fixture.hpp"

namespace zerav {
namespace {

using anim::ClipNode;

std::unique_ptr<Node3D> figure() {
  // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
  // returns a value; a failed build is recorded and the test runs on.
  auto node = anim::instance(anim::testing::make_figure());
  EXPECT_TRUE(node);
  return node;
}

// Gives null when the state's node is missing or is not a plain clip player, so callers assert the
// result before reading it.
const ClipNode* clip_node(anim::StateMachine& m, std::string_view state) {
  return dynamic_cast<const ClipNode*>(m.state_node(state));
}

// The figure's run and idle clips fill the states it has no clip for. The table checks eleven of
// the twelve states for clip name, stretch, looping and source.
TEST(CharacterAssets, FigureGetsEveryStateFromItsOwnClipsAndFallbacks) {
  auto model = figure();
  anim::AnimationTree* tree = Assets::animate(*model, {}, "kaelen", {{"attack", 0.6}});
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->name(), "Estados");
  anim::StateMachine* m = Assets::playback(tree);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->state_names().size(), 12u);
  // One transition for each ordered pair of different states: 12 * 11 = 132.
  EXPECT_EQ(m->transition_count(), 132u);
  auto* lib = anim::first_player(*model)->library(Assets::LIBRARY).get();
  ASSERT_TRUE(lib);
  const float run_length = lib->get("run")->length;
  struct Case {
    std::string_view state, clip;
    float stretch;
    bool loops;
  };
  // Only attack was given a duration: its 0.6 reaches attack and attack_b, while whirl, flip and
  // land take theirs without one. Flip ends on idle although jump plays run, so a filled-in state
  // does not serve as the source for another.
  for (const Case& c :
       std::vector<Case>{{"idle", "idle", 0.0f, true},
                         {"run", "run", run_length / 1.5f, true},
                         {"jump", "run", 0.0f, true},
                         {"fly", "run", 0.0f, true},
                         {"dash", "run", 0.0f, true},
                         {"attack", "idle", 0.6f, false},
                         {"attack_b", "idle", 0.6f, false},
                         {"whirl", "idle", 0.8f, false},
                         {"flip", "idle", 0.6f, false},  // its fallback "jump" was itself filled in
                         {"land", "idle", 0.2f, false},
                         {"mine", "idle", 0.0f, true}}) {
    const ClipNode* n = clip_node(*m, c.state);
    ASSERT_TRUE(n) << c.state;
    EXPECT_NEAR(n->stretch(), c.stretch, 1e-5f) << c.state;
    // attack_b has no library entry of its own here: its node plays attack's clip, so both the
    // name and the lookup below use "attack".
    const std::string_view own = c.state == "attack_b" ? "attack" : c.state;
    EXPECT_EQ(n->clip_name(), std::string("zerav/") + std::string(own));
    const auto clip = lib->get(own);
    EXPECT_EQ(clip->loop == anim::LoopMode::LINEAR, c.loops) << c.state;
    const auto source = anim::first_player(*model)->find_clip(c.clip);
    ASSERT_TRUE(source);
    // The track count stands in for the identity of the source, since the library copy carries the
    // state's name and not the name of the clip it came from.
    EXPECT_EQ(clip->tracks.size(), source->tracks.size()) << c.state << " plays " << c.clip;
  }
  EXPECT_FALSE(Assets::has_torso(tree, "draw"));
  EXPECT_TRUE(Assets::has_torso(tree, "attack"));
  // No draw clip was gathered, so there is no such layer; the call passes by returning without
  // harm.
  Assets::torso(tree, "draw", true);  // nothing to fire
  const auto* filter = tree->chain()->layer_filter("torso_attack");
  ASSERT_TRUE(filter);
  for (const std::string& bone : *filter) EXPECT_FALSE(Assets::is_leg_bone(bone)) << bone;
  // The loop above would pass on an empty filter without checking a single bone, so the filter
  // must also hold some.
  EXPECT_FALSE(filter->empty());
  // Travel between any two states is direct, with the fade of its pair.
  m->start_state("idle");
  EXPECT_TRUE(m->travel("attack"));
  EXPECT_EQ(m->current_state(), "attack");
  // Fades depend on the ordered pair: entering an attack takes 0.08 from run or from another
  // attack, while leaving one for idle takes 0.22.
  EXPECT_FLOAT_EQ(m->transition("attack", "attack_b"), 0.08f);
  EXPECT_FLOAT_EQ(m->transition("attack", "idle"), 0.22f);
  EXPECT_FLOAT_EQ(m->transition("idle", "run"), 0.12f);
  EXPECT_FLOAT_EQ(m->transition("run", "attack"), 0.08f);
  // A hero name without an entry gets the neutral factor 1.0.
  EXPECT_DOUBLE_EQ(Assets::run_pace("nadie"), 1.0);
}

TEST(CharacterAssets, GivenClipsWinAndAModelWithoutClipsGetsNoTree) {
  auto model = figure();
  auto dash = std::make_shared<anim::Clip>();
  dash->name = "dash";
  dash->length = 0.5f;
  dash->add_track(anim::TrackKind::ROTATION, "Spine").insert_key(0.0f, glm::quat(1, 0, 0, 0));
  anim::AnimationTree* tree = Assets::animate(*model, {{"dash", dash}}, "mei");
  ASSERT_TRUE(tree);
  auto lib = anim::first_player(*model)->library(Assets::LIBRARY);
  // Without a given clip dash is filled from run, as in the test above; the single track shows
  // that the clip passed in took its place.
  EXPECT_EQ(lib->get("dash")->tracks.size(), 1u);
  Node3D empty("vacio");
  EXPECT_EQ(Assets::animate(empty), nullptr);
  EXPECT_EQ(Assets::load_model("kaelen"), nullptr) << "no rig files ship";
}

// Bones are matched by the key left after the prefix, so Rig_Hips drives Hips. The hips' positions
// are scaled by the ratio of rest heights, 0.9 / 1.0, and their x and z stay at the first key's
// values so that the clip does not carry the body away.
TEST(CharacterAssets, RetargetByBoneKeyPinsAndScalesTheHips) {
  anim::Skeleton source("fuente"), target("destino");
  source.add_bone("Rig_Hips", -1, {{0, 1.0f, 0}});
  source.add_bone("Rig_Spine", 0, {{0, 0.1f, 0}});
  source.add_bone("Rig_Tail", 0, {{0, 0.1f, 0}});
  target.add_bone("Hips", -1, {{0, 0.9f, 0}});
  target.add_bone("Spine", 0, {{0, 0.1f, 0}});
  anim::Clip clip;
  clip.name = "run";
  clip.length = 1.0f;
  auto& hips = clip.add_track(anim::TrackKind::POSITION, "Rig_Hips");
  hips.insert_key(0.0f, glm::vec3(0.1f, 1.0f, 0.2f));
  hips.insert_key(0.5f, glm::vec3(0.4f, 1.1f, 0.9f));
  clip.add_track(anim::TrackKind::ROTATION, "Rig_Spine").insert_key(0.0f, glm::quat(1, 0, 0, 0));
  clip.add_track(anim::TrackKind::POSITION, "Rig_Spine").insert_key(0.0f, glm::vec3(0.0f));
  clip.add_track(anim::TrackKind::ROTATION, "Rig_Tail").insert_key(0.0f, glm::quat(1, 0, 0, 0));
  const auto out = Assets::retarget(clip, &source, &target);
  ASSERT_EQ(out->tracks.size(), 2u) << "the tail has no bone, the spine no position track";
  const int h = out->find_track("Hips", anim::TrackKind::POSITION);
  ASSERT_GE(h, 0);
  const auto& keys = out->tracks[static_cast<size_t>(h)].vec;
  // The second key moves to x 0.4 and z 0.9, but the first key's 0.1 and 0.2 are kept, giving 0.09
  // and 0.18; only the height follows the clip, 1.1 * 0.9 = 0.99.
  EXPECT_NEAR(keys[1].x, 0.1f * 0.9f, 1e-6f);
  EXPECT_NEAR(keys[1].y, 1.1f * 0.9f, 1e-6f);
  EXPECT_NEAR(keys[1].z, 0.2f * 0.9f, 1e-6f);
  EXPECT_GE(out->find_track("Spine", anim::TrackKind::ROTATION), 0);
  EXPECT_EQ(clip.tracks.size(), 4u) << "the source clip is not changed";
  EXPECT_EQ(Assets::bone_key("Armature_Rig_LeftArm"), "LeftArm");
  // A colon does not end a prefix, so this name comes back whole.
  EXPECT_EQ(Assets::bone_key("Rig:RightHand"), "Rig:RightHand");
  // Without a skeleton the pinned copy is the result.
  EXPECT_EQ(Assets::retarget(clip, nullptr, &target)->tracks.size(), 4u);
}

TEST(CharacterAssets, SocketsOnBonesBySuffix) {
  auto model = figure();
  // A socket whose suffix matches no bone is left out and the others keep the order they were
  // asked for, so BackSocket moves up to index 1.
  const auto sockets = Assets::bone_sockets(
      *model,
      {{"WeaponSocket_Right", "RightHand"}, {"Nada", "Tentacle"}, {"BackSocket", "Spine2"}});
  ASSERT_EQ(sockets.size(), 2u);
  EXPECT_EQ(sockets[0].first, "WeaponSocket_Right");
  EXPECT_EQ(sockets[1].first, "BackSocket");
  Node3D bare("sin");
  EXPECT_TRUE(Assets::bone_sockets(bare, {{"A", "Hips"}}).empty());
}

// Entries are keyed by their "accion", not by clip name. One whose action is not a string is
// skipped, which leaves attack and skill out of four, and values that are not numbers are dropped
// one by one.
TEST(ClipMarkers, ReadsActionsAndNumbersOnly) {
  const auto m = ClipMarkers::parse(R"({"clips": {
      "attack_basic": {"accion": "attack", "en_juego": {"cancel_open": 0, "otro": "x"}},
      "skill_1": {"accion": "skill", "en_juego": {"cancel_open": 0.5}},
      "skill_1b": {"accion": "skill", "en_juego": {"cancel_open": 0.7}},
      "roto": {"accion": 3, "en_juego": {}}}, "extra": 1})");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_DOUBLE_EQ(m.at("attack").at("cancel_open"), 0.0);
  EXPECT_FALSE(m.at("attack").count("otro"));
  EXPECT_DOUBLE_EQ(m.at("skill").at("cancel_open"), 0.7) << "a later entry replaces";
  // Broken JSON, or "clips" as an array instead of an object, gives an empty map rather than an
  // error.
  EXPECT_TRUE(ClipMarkers::parse("{no es json").empty());
  EXPECT_TRUE(ClipMarkers::parse(R"({"clips": []})").empty());
  // An absent marker reads as -1 because 0 is a real time, as attack's cancel_open above shows.
  EXPECT_DOUBLE_EQ(ClipMarkers::time("kaelen", "attack", "cancel_open"), -1.0);
}

}  // namespace
}  // namespace zerav
