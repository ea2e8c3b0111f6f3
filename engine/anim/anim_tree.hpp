// The animation tree: a graph of animation nodes evaluated into one pose each update and written
// to the skeleton of a clip player. Nodes: clip nodes (optionally on a stretched timeline of
// an exact length, looping or not), a state machine of named states with a cross-fade per
// transition pair, and a blend chain that puts one-shot layers (fade in and out, per-bone
// filter) over a base node. The tree updates itself every frame, or only when told (manual
// advance, for far bodies), and every update applies the pose at once.
//
// Sections: AnimNode, ClipNode, StateMachine, BlendChain, AnimationTree.
//
// Typical set-up (the names are the caller's):
//   auto machine = std::make_unique<StateMachine>();
//   machine->add_state("idle", std::make_unique<ClipNode>("zerav/idle"));
//   machine->add_state("run", std::make_unique<ClipNode>("zerav/run", 0.5f, true));
//   machine->add_transition("idle", "run", 0.12f);
//   auto chain = std::make_unique<BlendChain>("estados", std::move(machine));
//   chain->add_layer("torso_attack", std::make_unique<ClipNode>("zerav/attack", 0.6f),
//                    0.08f, 0.22f, {"Spine", "LeftArm", ...});
//   auto& tree = model.make_child<AnimationTree>("Estados");
//   tree.set_player(&player);
//   tree.set_root(std::move(chain));
//   tree.playback()->start("idle");
#pragma once

#include "engine/anim/clip.hpp"
#include "engine/anim/player.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/node.hpp"
#include "engine/core/weak_ref.hpp"

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::anim {

class AnimationTree;

// What nodes need while they evaluate: clips by name and the skeleton posed.
struct EvalContext {
  const AnimationPlayer* player = nullptr;
  const Skeleton* skeleton = nullptr;
  uint64_t libraries_version = 0;
  // Scratch buffers, one per nesting level, kept between updates (a deque: growing it keeps
  // the buffers of the outer levels in place).
  std::deque<PoseBuffer>* scratch = nullptr;
  size_t depth = 0;
  PoseBuffer& scratch_at(size_t level);
};

// --- AnimNode -----------------------------------------------------------------------------------

class AnimNode {
 public:
  static constexpr float FOREVER = std::numeric_limits<float>::infinity();
  virtual ~AnimNode() = default;
  // Back to the start of its timeline.
  virtual void start() = 0;
  virtual void advance(float delta) = 0;
  // Writes the bones it drives into `out` (which holds the pose below it).
  virtual void evaluate(EvalContext& ctx, PoseBuffer& out) = 0;
  // Seconds until a one-shot node ends; FOREVER for looping ones.
  virtual float remaining() const = 0;
  virtual std::unique_ptr<AnimNode> clone() const = 0;
};

// --- ClipNode -----------------------------------------------------------------------------------

// Plays one clip of the player by full name. With `stretch` > 0 the clip runs on a timeline of
// its own so that one play-through lasts exactly `stretch` seconds; `loop` repeats it (else the
// clip's own loop mode holds when stretch is 0 and the node holds the last frame at its end).
class ClipNode : public AnimNode {
 public:
  explicit ClipNode(std::string clip_name, float stretch = 0.0f, bool loop = false);

  const std::string& clip_name() const { return clip_name_; }
  float stretch() const { return stretch_; }
  bool loops() const;
  // Seconds since start on the node's timeline, and the clip time they map to.
  float time() const { return time_; }
  float clip_time() const;
  // One play-through in node seconds (the stretch, or the clip length); 0 before the clip is
  // found.
  float play_length() const;

  void start() override { time_ = 0.0f; }
  void advance(float delta) override { time_ += delta; }
  void evaluate(EvalContext& ctx, PoseBuffer& out) override;
  float remaining() const override;
  std::unique_ptr<AnimNode> clone() const override;

 private:
  void resolve(const EvalContext& ctx);
  std::string clip_name_;
  float stretch_ = 0.0f;
  bool loop_ = false;
  float time_ = 0.0f;
  std::shared_ptr<Clip> clip_;
  ClipBinding binding_;
  const Skeleton* bound_to_ = nullptr;
  size_t bound_bones_ = 0;
  uint64_t seen_version_ = UINT64_MAX;
  const AnimationPlayer* seen_player_ = nullptr;
};

// --- StateMachine -------------------------------------------------------------------------------

// Named states, each an animation node, and a cross-fade time per ordered pair. Travel to a
// state without a transition from the current one cuts straight to it.
class StateMachine : public AnimNode {
 public:
  // Returns false (and keeps the old one) when the name is taken.
  bool add_state(std::string name, std::unique_ptr<AnimNode> node);
  void add_transition(std::string_view from, std::string_view to, float fade);
  bool has_state(std::string_view name) const { return index_of(name) >= 0; }
  AnimNode* state_node(std::string_view name) const;
  std::vector<std::string> state_names() const;
  // Fade seconds of a pair; negative when there is no transition.
  float transition(std::string_view from, std::string_view to) const;
  size_t transition_count() const { return transitions_.size(); }

  // --- Playback ---
  // Enters `state` at once, from its start. False for an unknown state.
  bool start_state(std::string_view state);
  // Cross-fades to `state` with the pair's fade (restarting the state); starts it when nothing
  // plays; nothing when it is already the current state.
  bool travel(std::string_view state);
  void stop() { playing_ = false; }
  bool is_playing() const { return playing_; }
  // "" when none.
  const std::string& current_state() const;
  // The share of the pose a state has now (1 for the current state after its fade, 0 for
  // states not playing).
  float state_weight(std::string_view state) const;
  bool fading() const { return from_ >= 0; }

  void start() override;
  void advance(float delta) override;
  void evaluate(EvalContext& ctx, PoseBuffer& out) override;
  float remaining() const override;
  std::unique_ptr<AnimNode> clone() const override;

 private:
  int index_of(std::string_view name) const;
  struct State {
    std::string name;
    std::unique_ptr<AnimNode> node;
  };
  struct Transition {
    int from, to;
    float fade;
  };
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  int current_ = -1;
  int from_ = -1;  // fading out, or -1
  float fade_ = 0.0f, fade_elapsed_ = 0.0f;
  bool playing_ = false;
};

// --- BlendChain ---------------------------------------------------------------------------------

// A base node with one-shot layers over it, in order: each layer takes the pose so far and
// blends its own node over the bones its filter lets through (all bones when the filter is
// empty). A fired layer fades in over `fade_in`, plays its node to the end and fades out over
// the last `fade_out` seconds (or from a fade-out request on).
class BlendChain : public AnimNode {
 public:
  BlendChain(std::string base_name, std::unique_ptr<AnimNode> base);

  const std::string& base_name() const { return base_name_; }
  AnimNode& base() const { return *base_; }
  // Adds a layer at the end. A filter lists bone names; it is matched to the skeleton on first
  // use. False when the name is taken.
  bool add_layer(std::string name, std::unique_ptr<AnimNode> shot, float fade_in, float fade_out,
                 std::vector<std::string> filter = {});
  bool has_layer(std::string_view name) const { return layer_index(name) >= 0; }
  std::vector<std::string> layer_names() const;
  AnimNode* layer_node(std::string_view name) const;
  const std::vector<std::string>* layer_filter(std::string_view name) const;
  // Restarts the layer's node and fades it in; nothing for an unknown layer.
  void fire(std::string_view name);
  // Fades a playing layer out from its present weight.
  void fade_out(std::string_view name);
  bool layer_active(std::string_view name) const;
  float layer_weight(std::string_view name) const;

  void start() override;
  void advance(float delta) override;
  void evaluate(EvalContext& ctx, PoseBuffer& out) override;
  float remaining() const override { return base_->remaining(); }
  std::unique_ptr<AnimNode> clone() const override;

 private:
  struct Layer {
    std::string name;
    std::unique_ptr<AnimNode> shot;
    float fade_in = 0.0f, fade_out = 0.0f;
    std::vector<std::string> filter;
    std::vector<uint8_t> mask;  // per bone, for `mask_of`
    const Skeleton* mask_of = nullptr;
    size_t mask_bones = 0;
    bool active = false;
    bool leaving = false;
    float elapsed = 0.0f;
    float leave_from = 0.0f, leave_elapsed = 0.0f;
    float weight() const;
  };
  int layer_index(std::string_view name) const;
  std::string base_name_;
  std::unique_ptr<AnimNode> base_;
  std::vector<Layer> layers_;
};

// --- AnimationTree ------------------------------------------------------------------------------

class AnimationTree : public Node {
 public:
  enum class Update : uint8_t { EVERY_FRAME, MANUAL };

  AnimationTree();
  explicit AnimationTree(std::string name);

  // The player whose clips the nodes play and whose skeleton the tree poses.
  void set_player(AnimationPlayer* player) { player_ = WeakRef<AnimationPlayer>(player); }
  AnimationPlayer* player() const { return player_.get(); }
  void set_root(std::unique_ptr<AnimNode> root) { root_ = std::move(root); }
  AnimNode* root() const { return root_.get(); }
  // The root as a blend chain, or null.
  BlendChain* chain() const { return dynamic_cast<BlendChain*>(root_.get()); }
  // The state machine: the root, or the base of a root blend chain; null otherwise.
  StateMachine* playback() const;

  // An inactive tree neither moves on nor poses.
  bool active = true;
  Update update = Update::EVERY_FRAME;

  // Moves every node on by `delta` and poses the skeleton now (global poses can be read right
  // after). Works in both update modes; does nothing while inactive.
  void advance(float delta);
  uint64_t updates() const { return updates_; }

 private:
  void process(double delta) override;
  WeakRef<AnimationPlayer> player_;
  std::unique_ptr<AnimNode> root_;
  std::deque<PoseBuffer> scratch_;
  PoseBuffer pose_;
  uint64_t updates_ = 0;
};

}  // namespace zerav::anim
