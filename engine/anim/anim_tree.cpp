/*
 * Poses a skeleton each update by walking a tree of nodes: clips are the leaves, a state machine
 * cross-fades between its children, and a blend chain lays one-shot layers over a base. Each
 * update has two passes. The first moves clocks and fades forward by delta; the second evaluates
 * the tree into one pose buffer that starts at the rest pose, every node writing over what the
 * nodes below it left there. Nodes that mix two poses borrow scratch buffers by nesting depth from
 * the context. The tree then copies the finished pose to the skeleton.
 */
#include "engine/anim/anim_tree.hpp"

#include "engine/core/log.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::anim {

// Buffers are indexed by nesting depth and the pool grows on first use of a level, so a mixing
// node inside another never writes into its parent's buffer.
PoseBuffer& EvalContext::scratch_at(size_t level) {
  if (scratch->size() <= level) scratch->resize(level + 1);
  return (*scratch)[level];
}

// --- ClipNode -----------------------------------------------------------------------------------

ClipNode::ClipNode(std::string clip_name, float stretch, bool loop)
    : clip_name_(std::move(clip_name)), stretch_(std::max(stretch, 0.0f)), loop_(loop) {}

// A stretched clip follows only the node's own flag; an unstretched one also loops when the clip
// itself is marked LINEAR.
bool ClipNode::loops() const {
  if (stretch_ > 0.0f) return loop_;
  return loop_ || (clip_ && clip_->loop == LoopMode::LINEAR);
}

float ClipNode::play_length() const {
  if (stretch_ > 0.0f) return stretch_;
  return clip_ ? clip_->length : 0.0f;
}

// Maps the node's clock to a time inside the clip. With a clip of 2 s stretched to 0.5 s, a clock
// of 0.25 gives 0.25 * 2 / 0.5 = 1.0, the clip's middle. A clip with no length stays at 0, which
// also keeps the division and the modulo away from empty clips.
float ClipNode::clip_time() const {
  if (!clip_ || clip_->length <= 0.0f) return 0.0f;
  const float len = play_length();
  float t = time_;
  if (loops() && len > 0.0f) {
    t = std::fmod(t, len);
    // fmod keeps the sign of its first argument, so a negative clock has to be lifted back into
    // the range.
    if (t < 0.0f) t += len;
  } else {
    t = std::clamp(t, 0.0f, len);
  }
  return stretch_ > 0.0f ? t * clip_->length / stretch_ : t;
}

// A looping clip never ends by itself, so a layer playing one lasts until it is faded out.
float ClipNode::remaining() const {
  if (loops()) return FOREVER;
  return std::max(play_length() - time_, 0.0f);
}

// Caches two lookups: the clip by name, redone when the player or its library version changes, and
// the clip's binding to bones, redone when the skeleton or its bone count changes.
void ClipNode::resolve(const EvalContext& ctx) {
  if (ctx.player != seen_player_ || ctx.libraries_version != seen_version_) {
    seen_player_ = ctx.player;
    seen_version_ = ctx.libraries_version;
    clip_ = ctx.player ? ctx.player->find_clip(clip_name_) : nullptr;
    // A newly found clip needs its own binding even on the same skeleton, so the old one is
    // dropped here.
    bound_to_ = nullptr;
  }
  if (clip_ && ctx.skeleton &&
      (bound_to_ != ctx.skeleton || bound_bones_ != ctx.skeleton->bone_count())) {
    binding_ = ClipBinding::of(*clip_, *ctx.skeleton);
    bound_to_ = ctx.skeleton;
    bound_bones_ = ctx.skeleton->bone_count();
  }
}

// With no clip found, the buffer is left as it came, so the pose below shows through.
void ClipNode::evaluate(EvalContext& ctx, PoseBuffer& out) {
  resolve(ctx);
  if (clip_) clip_->sample(clip_time(), binding_, out);
}

std::unique_ptr<AnimNode> ClipNode::clone() const {
  auto c = std::make_unique<ClipNode>(clip_name_, stretch_, loop_);
  return c;
}

// --- StateMachine -------------------------------------------------------------------------------

int StateMachine::index_of(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool StateMachine::add_state(std::string name, std::unique_ptr<AnimNode> node) {
  if (!node || index_of(name) >= 0) return false;
  states_.push_back({std::move(name), std::move(node)});
  return true;
}

// Transitions are one-way and unique per pair: adding a pair again only replaces its fade. Unknown
// states and a state to itself are ignored.
void StateMachine::add_transition(std::string_view from, std::string_view to, float fade) {
  const int a = index_of(from), b = index_of(to);
  if (a < 0 || b < 0 || a == b) return;
  for (auto& t : transitions_) {
    if (t.from == a && t.to == b) {
      t.fade = std::max(fade, 0.0f);
      return;
    }
  }
  transitions_.push_back({a, b, std::max(fade, 0.0f)});
}

AnimNode* StateMachine::state_node(std::string_view name) const {
  const int i = index_of(name);
  return i < 0 ? nullptr : states_[static_cast<size_t>(i)].node.get();
}

std::vector<std::string> StateMachine::state_names() const {
  std::vector<std::string> out;
  for (const auto& s : states_) out.push_back(s.name);
  return out;
}

// Returns -1 when the pair has no transition, which keeps it apart from a declared fade of 0.
float StateMachine::transition(std::string_view from, std::string_view to) const {
  const int a = index_of(from), b = index_of(to);
  for (const auto& t : transitions_) {
    if (t.from == a && t.to == b) return t.fade;
  }
  return -1.0f;
}

bool StateMachine::start_state(std::string_view state) {
  const int i = index_of(state);
  if (i < 0) return false;
  current_ = i;
  from_ = -1;
  states_[static_cast<size_t>(i)].node->start();
  playing_ = true;
  return true;
}

// Goes straight to the state, with no search for a path through others. Without a declared fade it
// cuts at once; travelling to the current state succeeds without restarting it.
bool StateMachine::travel(std::string_view state) {
  const int i = index_of(state);
  if (i < 0) return false;
  if (!playing_ || current_ < 0) return start_state(state);
  if (i == current_) return true;
  const float fade = transition(states_[static_cast<size_t>(current_)].name, state);
  // The leaving state is kept only for a fade above 0, so dividing by fade_ is valid whenever
  // from_ is set. A travel in the middle of a fade replaces the old leaving state with the current
  // one.
  from_ = fade > 0.0f ? current_ : -1;
  fade_ = std::max(fade, 0.0f);
  fade_elapsed_ = 0.0f;
  current_ = i;
  states_[static_cast<size_t>(i)].node->start();
  return true;
}

const std::string& StateMachine::current_state() const {
  static const std::string NONE;
  return current_ >= 0 ? states_[static_cast<size_t>(current_)].name : NONE;
}

float StateMachine::state_weight(std::string_view state) const {
  const int i = index_of(state);
  if (i < 0 || !playing_) return 0.0f;
  const float w = from_ >= 0 ? std::clamp(fade_elapsed_ / fade_, 0.0f, 1.0f) : 1.0f;
  if (i == current_) return w;
  if (i == from_) return 1.0f - w;
  return 0.0f;
}

void StateMachine::start() {
  if (current_ >= 0) states_[static_cast<size_t>(current_)].node->start();
  from_ = -1;
}

void StateMachine::advance(float delta) {
  if (!playing_ || current_ < 0) return;
  states_[static_cast<size_t>(current_)].node->advance(delta);
  if (from_ >= 0) {
    // The leaving state keeps moving while it fades, rather than freezing on its last pose.
    states_[static_cast<size_t>(from_)].node->advance(delta);
    fade_elapsed_ += delta;
    if (fade_elapsed_ >= fade_) from_ = -1;
  }
}

void StateMachine::evaluate(EvalContext& ctx, PoseBuffer& out) {
  if (!playing_ || current_ < 0) return;
  if (from_ < 0) {
    states_[static_cast<size_t>(current_)].node->evaluate(ctx, out);
    return;
  }
  // Both states start from the pose below; the fade mixes them bone by bone.
  const size_t level = ctx.depth++;
  PoseBuffer& old = ctx.scratch_at(level);
  old.bones = out.bones;
  states_[static_cast<size_t>(from_)].node->evaluate(ctx, old);
  states_[static_cast<size_t>(current_)].node->evaluate(ctx, out);
  --ctx.depth;
  // The weight of the new state: 0.05 s into a fade of 0.2 s it is 0.25, so three quarters of the
  // old pose remain.
  const float w = std::clamp(fade_elapsed_ / fade_, 0.0f, 1.0f);
  for (size_t b = 0; b < out.bones.size() && b < old.bones.size(); ++b) {
    out.bones[b] = BoneTransform::mix(old.bones[b], out.bones[b], w);
  }
}

float StateMachine::remaining() const {
  return current_ >= 0 ? states_[static_cast<size_t>(current_)].node->remaining() : 0.0f;
}

// Copies states and transitions but not the playback position; the copy needs its own start_state
// or travel.
std::unique_ptr<AnimNode> StateMachine::clone() const {
  auto m = std::make_unique<StateMachine>();
  for (const auto& s : states_) m->states_.push_back({s.name, s.node->clone()});
  m->transitions_ = transitions_;
  return m;
}

// --- BlendChain ---------------------------------------------------------------------------------

BlendChain::BlendChain(std::string base_name, std::unique_ptr<AnimNode> base)
    : base_name_(std::move(base_name)), base_(std::move(base)) {
  // The other methods use base_ without a check, so a null base becomes an empty machine, which
  // leaves the pose untouched.
  if (!base_) base_ = std::make_unique<StateMachine>();
}

int BlendChain::layer_index(std::string_view name) const {
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Layer names must be unique and differ from the base's name. Layers are applied in the order they
// are added.
bool BlendChain::add_layer(std::string name, std::unique_ptr<AnimNode> shot, float fade_in,
                           float fade_out, std::vector<std::string> filter) {
  if (!shot || layer_index(name) >= 0 || name == base_name_) return false;
  Layer l;
  l.name = std::move(name);
  l.shot = std::move(shot);
  l.fade_in = std::max(fade_in, 0.0f);
  l.fade_out = std::max(fade_out, 0.0f);
  l.filter = std::move(filter);
  layers_.push_back(std::move(l));
  return true;
}

std::vector<std::string> BlendChain::layer_names() const {
  std::vector<std::string> out;
  for (const auto& l : layers_) out.push_back(l.name);
  return out;
}

AnimNode* BlendChain::layer_node(std::string_view name) const {
  const int i = layer_index(name);
  return i < 0 ? nullptr : layers_[static_cast<size_t>(i)].shot.get();
}

const std::vector<std::string>* BlendChain::layer_filter(std::string_view name) const {
  const int i = layer_index(name);
  return i < 0 ? nullptr : &layers_[static_cast<size_t>(i)].filter;
}

// Firing an active layer restarts it: the fade-in begins again from zero and any early fade-out is
// cancelled.
void BlendChain::fire(std::string_view name) {
  const int i = layer_index(name);
  if (i < 0) return;
  Layer& l = layers_[static_cast<size_t>(i)];
  l.shot->start();
  l.active = true;
  l.leaving = false;
  l.elapsed = 0.0f;
}

void BlendChain::fade_out(std::string_view name) {
  const int i = layer_index(name);
  if (i < 0) return;
  Layer& l = layers_[static_cast<size_t>(i)];
  if (!l.active || l.leaving) return;
  // The weight is read before leaving is set, since weight() would otherwise apply leave_from
  // before it holds this value.
  l.leave_from = l.weight();
  l.leaving = true;
  l.leave_elapsed = 0.0f;
  if (l.fade_out <= 0.0f) l.active = false;
}

bool BlendChain::layer_active(std::string_view name) const {
  const int i = layer_index(name);
  return i >= 0 && layers_[static_cast<size_t>(i)].active;
}

float BlendChain::layer_weight(std::string_view name) const {
  const int i = layer_index(name);
  return i < 0 ? 0.0f : layers_[static_cast<size_t>(i)].weight();
}

float BlendChain::Layer::weight() const {
  if (!active) return 0.0f;
  float w = fade_in > 0.0f ? std::min(elapsed / fade_in, 1.0f) : 1.0f;
  const float left = shot->remaining();
  if (fade_out > 0.0f && left < fade_out) w = std::min(w, left / fade_out);
  if (leaving) {
    const float k = fade_out > 0.0f ? 1.0f - leave_elapsed / fade_out : 0.0f;
    // Scales down from the weight held when leaving began, so there is no jump: from 0.8, 0.05 s
    // into a fade of 0.2 s, the cap is 0.8 * 0.75 = 0.6.
    w = std::min(w, leave_from * std::max(k, 0.0f));
  }
  return std::clamp(w, 0.0f, 1.0f);
}

void BlendChain::start() {
  base_->start();
  for (auto& l : layers_) l.active = false;
}

void BlendChain::advance(float delta) {
  base_->advance(delta);
  for (auto& l : layers_) {
    if (!l.active) continue;
    l.shot->advance(delta);
    l.elapsed += delta;
    if (l.leaving) l.leave_elapsed += delta;
    const bool faded = l.leaving && (l.fade_out <= 0.0f || l.leave_elapsed >= l.fade_out);
    // A shot that has run out ends its layer even if nobody called fade_out.
    if (faded || l.shot->remaining() <= 0.0f) l.active = false;
  }
}

void BlendChain::evaluate(EvalContext& ctx, PoseBuffer& out) {
  base_->evaluate(ctx, out);
  for (auto& l : layers_) {
    const float w = l.weight();
    if (w <= 0.0f) continue;
    const size_t n = out.bones.size();
    // The filter's bone names are resolved into a per-bone mask, rebuilt only when the skeleton or
    // bone count changes. An empty filter takes in the whole body, and names the skeleton lacks
    // are skipped.
    if (ctx.skeleton && (l.mask_of != ctx.skeleton || l.mask_bones != n)) {
      l.mask.assign(n, l.filter.empty() ? 1 : 0);
      for (const auto& bone : l.filter) {
        const int b = ctx.skeleton->find_bone(bone);
        if (b >= 0 && static_cast<size_t>(b) < n) l.mask[static_cast<size_t>(b)] = 1;
      }
      l.mask_of = ctx.skeleton;
      l.mask_bones = n;
    }
    const size_t level = ctx.depth++;
    PoseBuffer& shot = ctx.scratch_at(level);
    // The shot starts from the pose built so far, so bones its clip does not touch mix with
    // themselves and stay put.
    shot.bones = out.bones;
    l.shot->evaluate(ctx, shot);
    --ctx.depth;
    for (size_t b = 0; b < n && b < l.mask.size(); ++b) {
      if (l.mask[b]) out.bones[b] = BoneTransform::mix(out.bones[b], shot.bones[b], w);
    }
  }
}

// Layers are copied with their fades and filters, but not their progress or weight.
std::unique_ptr<AnimNode> BlendChain::clone() const {
  auto c = std::make_unique<BlendChain>(base_name_, base_->clone());
  for (const auto& l : layers_) {
    c->add_layer(l.name, l.shot->clone(), l.fade_in, l.fade_out, l.filter);
  }
  return c;
}

// --- AnimationTree ------------------------------------------------------------------------------

AnimationTree::AnimationTree() : AnimationTree("AnimationTree") {}

AnimationTree::AnimationTree(std::string name) : Node(std::move(name)) {
  set_behaviour(true);
}

// Finds the state machine whether it is the root itself or the base of a root blend chain; null
// for other shapes.
StateMachine* AnimationTree::playback() const {
  if (auto* m = dynamic_cast<StateMachine*>(root_.get())) return m;
  if (auto* c = chain()) return dynamic_cast<StateMachine*>(&c->base());
  return nullptr;
}

void AnimationTree::advance(float delta) {
  if (!active || !root_) return;
  AnimationPlayer* p = player_.get();
  Skeleton* skel = p ? p->skeleton() : nullptr;
  // Clocks run even without a skeleton, so states and fades stay in time and only the posing is
  // skipped.
  root_->advance(delta);
  if (!skel) return;
  // Bones no node drives sit at their rest.
  pose_.reset_to_rest(*skel);
  EvalContext ctx;
  ctx.player = p;
  ctx.skeleton = skel;
  ctx.libraries_version = p->libraries_version();
  ctx.scratch = &scratch_;
  root_->evaluate(ctx, pose_);
  for (size_t i = 0; i < pose_.bones.size(); ++i) {
    skel->set_bone_pose(static_cast<int>(i), pose_.bones[i]);
  }
  // Runs after the loop, once every bone has its new pose.
  skel->update_pose();
  ++updates_;
}

void AnimationTree::process(double delta) {
  // In other update modes the frame does nothing here, and the owner has to call advance itself.
  if (update == Update::EVERY_FRAME) advance(static_cast<float>(delta));
}

}  // namespace zerav::anim
