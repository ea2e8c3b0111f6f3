/*
 * Turns clip time into bone poses on one skeleton. play() looks a clip up by full name and
 * installs it in now_, moving the old one to before_ when a fade is asked for; process() calls
 * advance() while playing_ is set, which moves both clips' times and then calls apply(). apply()
 * starts from the skeleton's present pose, samples the clips over it, mixes them and writes the
 * result back. The target and each clip's bone binding are cached between frames.
 */
#include "engine/anim/player.hpp"

#include "engine/core/log.hpp"

#include <algorithm>

namespace zerav::anim {

namespace {

// Copies the skeleton's current local pose into `out`.
void read_pose(const Skeleton& skel, PoseBuffer& out) {
  out.bones.resize(skel.bone_count());
  for (size_t i = 0; i < out.bones.size(); ++i) out.bones[i] = skel.bone_pose(static_cast<int>(i));
}

}  // namespace

AnimationPlayer::AnimationPlayer() : AnimationPlayer("AnimationPlayer") {}

AnimationPlayer::AnimationPlayer(std::string name) : Node(std::move(name)) {
  set_behaviour(true);
}

void AnimationPlayer::add_library(std::string name, std::shared_ptr<Library> library) {
  // A null library is ignored and leaves the version alone, so find_clip can follow each stored
  // pointer unchecked.
  if (!library) return;
  libraries_[std::move(name)] = std::move(library);
  ++libraries_version_;
}

std::shared_ptr<Library> AnimationPlayer::library(std::string_view name) const {
  const auto it = libraries_.find(name);
  return it == libraries_.end() ? nullptr : it->second;
}

std::vector<std::string> AnimationPlayer::library_names() const {
  std::vector<std::string> out;
  for (const auto& [name, lib] : libraries_) out.push_back(name);
  return out;
}

std::shared_ptr<Clip> AnimationPlayer::find_clip(std::string_view full_name) const {
  std::string_view lib, clip = full_name;
  // Only the first slash splits: "a/b/c" is clip "b/c" in library "a", while "walk" leaves `lib`
  // empty and so looks in the library "".
  if (const auto slash = full_name.find('/'); slash != std::string_view::npos) {
    lib = full_name.substr(0, slash);
    clip = full_name.substr(slash + 1);
  }
  const auto it = libraries_.find(lib);
  return it == libraries_.end() ? nullptr : it->second->get(clip);
}

std::vector<std::string> AnimationPlayer::clip_list() const {
  std::vector<std::string> out;
  for (const auto& [lib_name, lib] : libraries_) {
    for (const auto& clip : lib->names()) {
      if (clip == "RESET") continue;
      out.push_back(lib_name.empty() ? clip : lib_name + "/" + clip);
    }
  }
  return out;
}

Skeleton* AnimationPlayer::skeleton() const {
  if (Skeleton* s = skeleton_.get()) return s;
  // Without a parent the search covers the player's own descendants.
  Node* scope = parent() ? parent() : const_cast<AnimationPlayer*>(this);
  Skeleton* found = nullptr;
  scope->for_each_descendant([&found](Node& n) {
    if (found) return false;
    if (auto* s = dynamic_cast<Skeleton*>(&n)) found = s;
    return !found;
  });
  // Remembered (weakly): the walk is not repeated every frame.
  if (found) skeleton_ = WeakRef<Skeleton>(found);
  return found;
}

void AnimationPlayer::rebind(Playing& p, const Skeleton& skel) const {
  if (!p.clip) return;
  // The binding is rebuilt only when the skeleton or its bone count changes. It travels with the
  // clip when play() moves now_ into before_, so starting a fade does not rebind the outgoing
  // clip.
  if (p.bound_to == &skel && p.bound_bones == skel.bone_count()) return;
  p.binding = ClipBinding::of(*p.clip, skel);
  p.bound_to = &skel;
  p.bound_bones = skel.bone_count();
}

bool AnimationPlayer::play(std::string_view name, float blend, float speed) {
  const bool at_end =
      now_.clip && now_.clip->loop == LoopMode::NONE && position_ >= now_.clip->length;
  // This path leaves a running fade and the position untouched, and works from current_ without a
  // new lookup, so a library replaced meanwhile does not change the clip.
  if (name == current_ && now_.clip && !at_end) {
    speed_ = speed;
    playing_ = true;
    return true;
  }
  auto clip = find_clip(name);
  // The lookup comes before any state changes, so a missing name leaves the present clip playing.
  if (!clip) {
    log::warn("reproductor {}: no existe el clip {}", this->name(), name);
    return false;
  }
  if (blend > 0.0f && now_.clip) {
    before_ = std::move(now_);
    before_position_ = position_;
    before_speed_ = speed_;
    blend_time_ = blend;
    blend_elapsed_ = 0.0f;
  } else {
    before_ = {};
    blend_time_ = 0.0f;
  }
  // Moving now_ out empties its clip but not its plain bound_to pointer; the reset makes rebind()
  // work afresh for the new clip.
  now_ = {};
  now_.clip = std::move(clip);
  current_ = std::string(name);
  position_ = 0.0f;
  speed_ = speed;
  playing_ = true;
  apply();
  return true;
}

void AnimationPlayer::pause() {
  playing_ = false;
}

void AnimationPlayer::resume() {
  if (now_.clip) playing_ = true;
}

void AnimationPlayer::stop() {
  playing_ = false;
  now_ = {};
  before_ = {};
  current_.clear();
  position_ = 0.0f;
}

void AnimationPlayer::seek(float seconds, bool update) {
  if (!now_.clip) return;
  position_ = now_.clip->clip_time(seconds);
  before_ = {};  // a jump ends any fade
  if (update) apply();
}

float AnimationPlayer::length() const {
  return now_.clip ? now_.clip->length : 0.0f;
}

void AnimationPlayer::advance(float delta) {
  if (!now_.clip) return;
  // A negative speed or scale gives a negative step, and then the clip ends at 0 instead of at its
  // length.
  const float step = delta * speed_ * speed_scale;
  const Clip& c = *now_.clip;
  bool ended = false;
  if (c.loop == LoopMode::LINEAR) {
    position_ = c.clip_time(position_ + step);
  } else {
    position_ = std::clamp(position_ + step, 0.0f, c.length);
    // Needs playing_, so calling advance() by hand on a paused player never emits finished.
    ended = playing_ && step != 0.0f && (step > 0.0f ? position_ >= c.length : position_ <= 0.0f);
  }
  if (before_.clip) {
    before_position_ =
        before_.clip->clip_time(before_position_ + delta * before_speed_ * speed_scale);
    // The fade runs on plain delta, whatever the speeds: with a blend of 0.5 and steps of 0.125
    // the weights are 0.25, 0.5 and 0.75, and the fourth step drops the old clip.
    blend_elapsed_ += delta;
    if (blend_elapsed_ >= blend_time_) before_ = {};
  }
  apply();
  if (ended) {
    // Cleared before the signal, so a handler that calls play() is not undone; the name is copied
    // because such a call rewrites current_.
    playing_ = false;
    const std::string name = current_;
    finished.emit(name);
  }
}

void AnimationPlayer::apply() {
  Skeleton* skel = skeleton();
  if (!skel || !now_.clip) return;
  read_pose(*skel, pose_);
  rebind(now_, *skel);
  now_.clip->sample(position_, now_.binding, pose_);
  if (before_.clip && blend_time_ > 0.0f) {
    rebind(before_, *skel);
    // The skeleton has not been written yet, so both clips are sampled over the same starting
    // pose.
    read_pose(*skel, scratch_);
    before_.clip->sample(before_position_, before_.binding, scratch_);
    const float w = std::clamp(blend_elapsed_ / blend_time_, 0.0f, 1.0f);
    for (size_t i = 0; i < pose_.bones.size(); ++i) {
      pose_.bones[i] = BoneTransform::mix(scratch_.bones[i], pose_.bones[i], w);
    }
  }
  for (size_t i = 0; i < pose_.bones.size(); ++i) {
    skel->set_bone_pose(static_cast<int>(i), pose_.bones[i]);
  }
  skel->update_pose();
}

void AnimationPlayer::process(double delta) {
  if (playing_) advance(static_cast<float>(delta));
}

}  // namespace zerav::anim
