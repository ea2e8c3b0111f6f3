// The clip player: libraries of clips addressed as "library/clip", play with a cross-fade and a
// speed, a speed scale, seek with the pose applied at once, pause and stop, and the list of
// clips. It drives one skeleton (by default the first skeleton below its parent).
#pragma once

#include "engine/anim/clip.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/weak_ref.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::anim {

// A clip looked up by full name: "lib/clip" in library "lib", "clip" in library "".
struct ClipRef {
  std::shared_ptr<Clip> clip;
  std::string name;
};

class AnimationPlayer : public Node {
 public:
  AnimationPlayer();
  explicit AnimationPlayer(std::string name);

  // --- Libraries -------------------------------------------------------------------------------
  // Adds (or replaces) a library; its clips are shared, not copied.
  void add_library(std::string name, std::shared_ptr<Library> library);
  std::shared_ptr<Library> library(std::string_view name) const;
  std::vector<std::string> library_names() const;
  // The clip of a full name, or null.
  std::shared_ptr<Clip> find_clip(std::string_view full_name) const;
  bool has_clip(std::string_view full_name) const { return find_clip(full_name) != nullptr; }
  // Every full name, libraries and clips in ascending order, without clips named "RESET".
  std::vector<std::string> clip_list() const;
  // Moves on whenever a library is added or replaced (caches of clip lookups watch it).
  uint64_t libraries_version() const { return libraries_version_; }

  // --- Target ----------------------------------------------------------------------------------
  void set_skeleton(Skeleton* skeleton) { skeleton_ = WeakRef<Skeleton>(skeleton); }
  // The set skeleton, else the first skeleton below the parent (depth first), else null.
  Skeleton* skeleton() const;

  // --- Playback --------------------------------------------------------------------------------
  // Plays `name` from its start, fading from the clip that played over `blend` seconds (0: cut),
  // at `speed` times its own rate (times speed_scale). Playing the current clip again keeps its
  // position (resuming it when paused) and changes only the speed, unless a clip that plays
  // once has reached its end: that one starts over. False (and a log line) for a missing clip.
  bool play(std::string_view name, float blend = 0.0f, float speed = 1.0f);
  // Holds the position; play() of the same clip or resume() goes on from there.
  void pause();
  void resume();
  // Stops and forgets the current clip (the pose stays as it was).
  void stop();
  // Moves to `seconds` of the current clip; with `update` the pose is applied and the skeleton
  // updated now, so global bone poses can be read at once.
  void seek(float seconds, bool update = true);
  // Moves time on (what process does each frame) and applies the pose.
  void advance(float delta);

  const std::string& current() const { return current_; }
  bool is_playing() const { return playing_; }
  float position() const { return position_; }
  // Length of the current clip, 0 without one.
  float length() const;
  float speed_scale = 1.0f;

  // The name of a non-looping clip that reached its end.
  Signal<const std::string&> finished;

 private:
  void process(double delta) override;
  void apply();

  struct Playing {
    std::shared_ptr<Clip> clip;
    ClipBinding binding;
    const Skeleton* bound_to = nullptr;
    size_t bound_bones = 0;
  };
  void rebind(Playing& p, const Skeleton& skel) const;

  std::map<std::string, std::shared_ptr<Library>, std::less<>> libraries_;
  uint64_t libraries_version_ = 0;
  mutable WeakRef<Skeleton> skeleton_;
  std::string current_;
  Playing now_, before_;
  float position_ = 0.0f;
  float speed_ = 1.0f;
  float before_position_ = 0.0f;
  float before_speed_ = 1.0f;
  float blend_time_ = 0.0f;
  float blend_elapsed_ = 0.0f;
  bool playing_ = false;
  PoseBuffer pose_, scratch_;
};

}  // namespace zerav::anim
