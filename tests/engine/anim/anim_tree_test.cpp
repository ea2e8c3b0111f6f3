// The clip player and the animation tree on a synthetic rig: cross-fade weights, filtered
// one-shot layers, stretched timelines, manual advance, synchronous evaluation and hit-stop.
#include "engine/anim/anim_tree.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "tests/engine/anim/rig_fixture.hpp"

#include <memory>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::anim;
using namespace zerav::anim::testing;

namespace {

constexpr float EPS = 1e-4f;

class AnimTree : public ::testing::Test {
 protected:
  SceneTree world;
  Rig rig{world.root()};
  AnimationTree* tree = nullptr;

  void SetUp() override {
    rig.add(hold_clip("idle", 1.0f, {{"LeftArm", 0.0f}, {"LeftUpLeg", 0.0f}}));
    rig.add(hold_clip("run", 0.8f, {{"LeftArm", 1.0f}, {"LeftUpLeg", 0.6f}}));
    rig.add(hold_clip("attack", 1.2f, {{"LeftArm", 1.4f}, {"LeftUpLeg", -0.9f}, {"Hips", 0.3f}},
                      LoopMode::NONE));
  }

  StateMachine& machine(float fade) {
    auto m = std::make_unique<StateMachine>();
    m->add_state("idle", std::make_unique<ClipNode>("zerav/idle"));
    m->add_state("run", std::make_unique<ClipNode>("zerav/run"));
    m->add_state("attack", std::make_unique<ClipNode>("zerav/attack", 0.6f));
    for (const char* a : {"idle", "run", "attack"}) {
      for (const char* b : {"idle", "run", "attack"}) m->add_transition(a, b, fade);
    }
    // The upper body of the attack only: its tracks whose bone is no leg bone.
    auto chain = std::make_unique<BlendChain>("estados", std::move(m));
    chain->add_layer("torso_attack", std::make_unique<ClipNode>("zerav/attack", 0.6f), 0.08f, 0.2f,
                     {"LeftArm"});
    tree = &rig.model->make_child<AnimationTree>("Estados");
    tree->set_player(rig.player);
    tree->set_root(std::move(chain));
    return *tree->playback();
  }
};

TEST_F(AnimTree, CrossFadeWeightsAcrossATransition) {
  StateMachine& m = machine(0.2f);
  m.start_state("idle");
  tree->advance(0.0f);
  EXPECT_NEAR(rig.angle("LeftArm"), 0.0f, EPS);
  ASSERT_TRUE(m.travel("run"));
  EXPECT_EQ(m.current_state(), "run");
  struct Row {
    float step, run_weight;
  };
  // Each row: after `step` more seconds run has this share, and the arm this share of 1 rad.
  for (const Row& r : std::vector<Row>{
           {0.05f, 0.25f}, {0.05f, 0.5f}, {0.05f, 0.75f}, {0.05f, 1.0f}, {0.3f, 1.0f}}) {
    tree->advance(r.step);
    EXPECT_NEAR(m.state_weight("run"), r.run_weight, EPS);
    EXPECT_NEAR(m.state_weight("idle"), 1.0f - r.run_weight, EPS);
    EXPECT_NEAR(rig.angle("LeftArm"), r.run_weight * 1.0f, 1e-3f);
    EXPECT_NEAR(rig.angle("LeftUpLeg"), r.run_weight * 0.6f, 1e-3f);
  }
  EXPECT_FALSE(m.fading());
  // A pair without a transition cuts at once; travelling to the current state changes nothing.
  m.add_state("land", std::make_unique<ClipNode>("zerav/idle"));
  EXPECT_LT(m.transition("run", "land"), 0.0f);
  m.travel("land");
  EXPECT_FALSE(m.fading());
  EXPECT_FLOAT_EQ(m.state_weight("land"), 1.0f);
  EXPECT_TRUE(m.travel("land"));
  EXPECT_FALSE(m.travel("nadie"));
}

TEST_F(AnimTree, FilteredLayerMovesTheArmsAndKeepsTheLegs) {
  StateMachine& m = machine(0.1f);
  m.start_state("run");
  tree->advance(0.0f);
  BlendChain& chain = *tree->chain();
  chain.fire("torso_attack");
  tree->advance(0.04f);  // half the fade in
  EXPECT_NEAR(chain.layer_weight("torso_attack"), 0.5f, EPS);
  EXPECT_NEAR(rig.angle("LeftArm"), 1.0f + 0.5f * 0.4f, 1e-3f);
  tree->advance(0.16f);
  EXPECT_NEAR(chain.layer_weight("torso_attack"), 1.0f, EPS);
  EXPECT_NEAR(rig.angle("LeftArm"), 1.4f, 1e-3f);    // the layer's arm
  EXPECT_NEAR(rig.angle("LeftUpLeg"), 0.6f, 1e-3f);  // the running legs
  EXPECT_NEAR(rig.angle("Hips"), 0.0f, 1e-3f);       // filtered out as well
  // The last 0.2 s of the 0.6 s layer fade it out; then it stops on its own.
  tree->advance(0.3f);  // 0.5 s in: 0.1 s left
  EXPECT_NEAR(chain.layer_weight("torso_attack"), 0.5f, EPS);
  tree->advance(0.2f);
  EXPECT_FALSE(chain.layer_active("torso_attack"));
  EXPECT_NEAR(rig.angle("LeftArm"), 1.0f, 1e-3f);
  // A fade-out request fades from the present weight over the fade-out time.
  chain.fire("torso_attack");
  tree->advance(0.1f);
  chain.fade_out("torso_attack");
  tree->advance(0.1f);
  EXPECT_NEAR(chain.layer_weight("torso_attack"), 0.5f, EPS);
  tree->advance(0.1f);
  EXPECT_FALSE(chain.layer_active("torso_attack"));
  // Unknown layers are ignored.
  chain.fire("desenfunde");
  EXPECT_FALSE(chain.has_layer("desenfunde"));
}

TEST_F(AnimTree, StretchedClipsLastTheirTimeline) {
  rig.add(ramp_clip("swing", 1.2f, {{"RightArm", 1.2f}}));
  rig.add(ramp_clip("stride", 0.8f, {{"RightUpLeg", 0.8f}}, LoopMode::LINEAR));
  struct Row {
    const char* clip;
    float stretch;
    bool loop;
    float node_time, clip_time, remaining;
  };
  const float inf = AnimNode::FOREVER;
  for (const Row& r : std::vector<Row>{
           {"zerav/swing", 0.6f, false, 0.3f, 0.6f, 0.3f},               // half-way through 0.6 s
           {"zerav/swing", 0.6f, false, 0.9f, 1.2f, 0.0f},               // holds the last frame
           {"zerav/swing", 0.0f, false, 0.3f, 0.3f, 0.9f},               // its own speed
           {"zerav/stride", 0.8f / 1.5f, true, 0.8f / 1.5f, 0.0f, inf},  // one run cycle
           {"zerav/stride", 0.8f / 1.5f, true, 0.4f / 1.5f, 0.4f, inf},
           {"zerav/stride", 0.0f, false, 1.0f, 0.2f, inf},  // the clip's own loop
       }) {
    SCOPED_TRACE(std::string(r.clip) + " " + std::to_string(r.node_time));
    ClipNode node(r.clip, r.stretch, r.loop);
    std::deque<PoseBuffer> scratch;
    EvalContext ctx{rig.player, rig.skeleton, rig.player->libraries_version(), &scratch, 0};
    PoseBuffer pose;
    pose.reset_to_rest(*rig.skeleton);
    node.evaluate(ctx, pose);  // finds the clip
    node.start();
    node.advance(r.node_time);
    EXPECT_NEAR(node.clip_time(), r.clip_time, EPS);
    if (std::isinf(r.remaining)) {
      EXPECT_TRUE(std::isinf(node.remaining()));
    } else {
      EXPECT_NEAR(node.remaining(), r.remaining, EPS);
    }
  }
}

TEST_F(AnimTree, ManualAdvanceAndTheTreeFrame) {
  StateMachine& m = machine(0.0f);
  m.start_state("attack");  // 1.2 s of clip in 0.6 s
  tree->update = AnimationTree::Update::MANUAL;
  world.step(0.3);
  EXPECT_EQ(tree->updates(), 0u);
  // Synchronous: the pose is there right after the call, global poses included.
  tree->advance(0.3f);
  EXPECT_NEAR(rig.angle("LeftArm"), 1.4f, 1e-3f);
  const glm::mat4& hips = rig.skeleton->bone_global_pose(rig.skeleton->find_bone("Hips"));
  EXPECT_NEAR(angle_x(glm::quat_cast(glm::mat3(hips))), 0.3f, 1e-3f);
  tree->update = AnimationTree::Update::EVERY_FRAME;
  world.step(0.1);
  EXPECT_EQ(tree->updates(), 2u);
  tree->active = false;
  world.step(0.1);
  tree->advance(0.1f);
  EXPECT_EQ(tree->updates(), 2u);
}

TEST_F(AnimTree, HitStopHoldsTheAnimation) {
  rig.add(ramp_clip("swing", 1.0f, {{"RightArm", 1.0f}}));
  auto m = std::make_unique<StateMachine>();
  m->add_state("swing", std::make_unique<ClipNode>("zerav/swing"));
  tree = &rig.model->make_child<AnimationTree>("Estados");
  tree->set_player(rig.player);
  tree->set_root(std::move(m));
  tree->playback()->start_state("swing");
  world.step(0.25);
  EXPECT_NEAR(rig.angle("RightArm"), 0.25f, 1e-3f);
  rig.model->pause_for(0.25);  // the frames ending at 0.35 s and 0.45 s stand still
  world.step(0.1);
  EXPECT_NEAR(rig.angle("RightArm"), 0.25f, 1e-3f);
  world.step(0.1);
  EXPECT_NEAR(rig.angle("RightArm"), 0.25f, 1e-3f);
  world.step(0.1);
  world.step(0.1);
  EXPECT_GT(rig.angle("RightArm"), 0.3f);
}

TEST_F(AnimTree, PlayerPlaysSeeksAndLists) {
  AnimationPlayer& p = *rig.player;
  rig.add(ramp_clip("swing", 1.0f, {{"RightUpLeg", 1.0f}}));
  rig.add(hold_clip("RESET", 1.0f, {{"RightArm", 0.0f}}));
  EXPECT_EQ(p.clip_list(),
            (std::vector<std::string>{"zerav/attack", "zerav/idle", "zerav/run", "zerav/swing"}));
  EXPECT_FALSE(p.play("zerav/nada"));
  ASSERT_TRUE(p.play("zerav/swing"));
  EXPECT_EQ(p.current(), "zerav/swing");
  EXPECT_FLOAT_EQ(p.length(), 1.0f);
  // Seek applies the pose at once: the stride measurement of creatures reads it right away.
  p.seek(0.5f);
  EXPECT_NEAR(rig.angle("RightUpLeg"), 0.5f, 1e-3f);
  const int foot = rig.skeleton->find_bone("RightFoot");
  const glm::vec3 foot_at = glm::vec3(rig.skeleton->bone_global_pose(foot)[3]);
  EXPECT_NEAR(foot_at.z, -0.9f * std::sin(0.5f), 1e-3f);
  // Speed scale and pause.
  p.speed_scale = 2.0f;
  world.step(0.1);
  EXPECT_NEAR(p.position(), 0.7f, 1e-4f);
  p.pause();
  world.step(0.1);
  EXPECT_NEAR(p.position(), 0.7f, 1e-4f);
  EXPECT_FALSE(p.is_playing());
  std::vector<std::string> done;
  p.finished.connect([&done](const std::string& n) { done.push_back(n); });
  p.play("zerav/swing");  // the same clip goes on from where it stood
  world.step(0.2);
  EXPECT_FALSE(p.is_playing());
  EXPECT_EQ(done, std::vector<std::string>{"zerav/swing"});
  // Played again after its end, a clip that plays once starts over.
  p.play("zerav/swing");
  EXPECT_FLOAT_EQ(p.position(), 0.0f);
  EXPECT_TRUE(p.is_playing());
  // A blend mixes the clip that played into the new one.
  p.speed_scale = 1.0f;
  p.play("zerav/run", 0.2f);
  world.step(0.1);
  EXPECT_NEAR(rig.angle("LeftArm"), 0.5f, 1e-3f);  // halfway from the rest to run's 1.0
}

}  // namespace
