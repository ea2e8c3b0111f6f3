// Pose evaluation and skinning of 32 bodies of 60 bones: each body's tree cross-fades between
// two states under two filtered one-shot layers, a two-bone IK chain reaches for a moving
// target, and the skeleton writes the bone palette its skinned body draws with. Goal: under
// 1 ms of CPU for all 32 together.
#include "engine/anim/anim_tree.hpp"
#include "engine/anim/model.hpp"
#include "engine/anim/two_bone_ik.hpp"
#include "engine/core/scene_tree.hpp"

#include <benchmark/benchmark.h>

#include "tests/engine/anim/figure_fixture.hpp"

#include <memory>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::anim;

namespace {

constexpr int BODIES = 32;

// The arm tracks of the run clip, renamed: an upper-body clip for a layer.
std::shared_ptr<Clip> arms_of(const Clip& run, const char* name, float speed) {
  auto c = std::make_shared<Clip>();
  c->name = name;
  c->length = run.length / speed;
  c->loop = LoopMode::LINEAR;
  for (const auto& t : run.tracks) {
    if (t.bone.find("Arm") == std::string::npos) continue;
    Track copy = t;
    for (auto& k : copy.times) k /= speed;
    c->tracks.push_back(std::move(copy));
  }
  return c;
}

struct Body {
  Node3D* root = nullptr;
  AnimationTree* tree = nullptr;
  TwoBoneIK* ik = nullptr;
  Skeleton* skeleton = nullptr;
};

class Crowd {
 public:
  Crowd() {
    Model m = testing::make_figure({.fingers = true});
    const auto& run = *m.clips[1];
    m.clips.push_back(arms_of(run, "attack", 1.7f));
    m.clips.push_back(arms_of(run, "wave", 0.6f));
    for (int i = 0; i < BODIES; ++i) {
      auto node = instance(m);
      node->set_position({static_cast<float>(i % 8) * 1.5f, 0.0f, static_cast<float>(i / 8) * 2});
      Body b;
      b.root = &world.root().add_child(std::move(node));
      b.skeleton = first_skeleton(*b.root);
      auto* player = first_player(*b.root);
      auto machine = std::make_unique<StateMachine>();
      machine->add_state("idle", std::make_unique<ClipNode>("idle"));
      machine->add_state("run", std::make_unique<ClipNode>("run", 0.8f / 1.5f, true));
      machine->add_transition("idle", "run", 0.12f);
      machine->add_transition("run", "idle", 0.12f);
      std::vector<std::string> upper;
      for (size_t k = 0; k < b.skeleton->bone_count(); ++k) {
        const std::string& n = b.skeleton->bone_name(static_cast<int>(k));
        if (n.find("Leg") == std::string::npos && n.find("Foot") == std::string::npos &&
            n.find("Toe") == std::string::npos && n != "Hips") {
          upper.push_back(n);
        }
      }
      auto chain = std::make_unique<BlendChain>("estados", std::move(machine));
      chain->add_layer("torso_attack", std::make_unique<ClipNode>("attack", 0.6f, true), 0.08f,
                       0.22f, upper);
      chain->add_layer("desenfunde", std::make_unique<ClipNode>("wave", 0.0f, true), 0.08f, 0.15f,
                       upper);
      b.tree = &b.root->make_child<AnimationTree>("Estados");
      b.tree->set_player(player);
      b.tree->set_root(std::move(chain));
      b.tree->playback()->start_state(i % 2 ? "run" : "idle");
      b.tree->chain()->fire("torso_attack");
      b.tree->chain()->fire("desenfunde");
      b.ik = &b.skeleton->make_child<TwoBoneIK>("Tiro");
      b.ik->add_chain("LeftArm", "LeftForeArm", "LeftHand");
      bodies.push_back(b);
    }
  }

  // One frame for every body: fades start now and then, targets move, poses are evaluated,
  // modified and turned into palettes.
  void frame(float dt) {
    ++frames;
    for (size_t i = 0; i < bodies.size(); ++i) {
      Body& b = bodies[i];
      if ((frames + i) % 20 == 0) {
        StateMachine& m = *b.tree->playback();
        m.travel(m.current_state() == "run" ? "idle" : "run");
      }
      const glm::vec3 shoulder = b.root->global_position() + glm::vec3(0.19f, 1.5f, 0.0f);
      const float a = 0.05f * static_cast<float>(frames + i);
      b.ik->set_target(0, shoulder + glm::vec3(0.1f, -0.2f + 0.1f * std::sin(a), 0.35f));
      b.ik->set_pole(0, shoulder + glm::vec3(0.3f, -0.5f, 0.0f));
      b.tree->advance(dt);
    }
  }

  SceneTree world;
  std::vector<Body> bodies;
  uint64_t frames = 0;
};

void BM_Bodies32(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) {
    crowd.frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(crowd.bodies.back().skeleton->bone_global_pose(0));
  }
  state.counters["bodies"] = BODIES;
  state.counters["bones"] = static_cast<double>(crowd.bodies[0].skeleton->bone_count());
}
BENCHMARK(BM_Bodies32)->Unit(benchmark::kMicrosecond);

// The same through the scene tree's frame, as the game runs it (the trees update themselves).
void BM_Bodies32_SceneFrame(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) crowd.world.step(1.0 / 60.0);
}
BENCHMARK(BM_Bodies32_SceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
