// Animation clips: named, with a length and a loop mode, holding position, rotation and scale
// tracks addressed by bone name, with key reads and writes, copies and track removal (so that
// clips can be retargeted onto another rig), sampling into a pose buffer, and libraries of clips.
#pragma once

#include "engine/anim/skeleton.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::anim {

enum class TrackKind : uint8_t { POSITION, ROTATION, SCALE };
enum class LoopMode : uint8_t { NONE, LINEAR };

// Keys in ascending time. Position and scale keys use `vec`, rotation keys `rot`; sampling is
// linear (spherical for rotations) and holds the end keys outside their span.
struct Track {
  TrackKind kind = TrackKind::ROTATION;
  std::string bone;
  std::vector<float> times;
  std::vector<glm::vec3> vec;
  std::vector<glm::quat> rot;

  size_t key_count() const { return times.size(); }
  float key_time(size_t i) const { return times.at(i); }
  // Adds a key in time order (a key at an existing time replaces it); returns its index.
  size_t insert_key(float time, const glm::vec3& value);
  size_t insert_key(float time, const glm::quat& value);
  glm::vec3 key_vec(size_t i) const { return vec.at(i); }
  glm::quat key_rot(size_t i) const { return rot.at(i); }
  void set_key_vec(size_t i, const glm::vec3& v) { vec.at(i) = v; }
  void set_key_rot(size_t i, const glm::quat& q) { rot.at(i) = q; }
  glm::vec3 sample_vec(float time) const;
  glm::quat sample_rot(float time) const;
  // Times ascending and one value per key of the track's kind.
  bool valid() const;
};

// The local transforms of every bone of one skeleton, as animation nodes build and blend them.
struct PoseBuffer {
  std::vector<BoneTransform> bones;
  void reset_to_rest(const Skeleton& skeleton);
};

// Which skeleton bone each track of a clip drives (-1: none), found once per clip and skeleton.
struct ClipBinding {
  std::vector<int> bone_of_track;
  static ClipBinding of(const struct Clip& clip, const Skeleton& skeleton);
};

struct Clip {
  std::string name;
  float length = 0.0f;  // seconds
  LoopMode loop = LoopMode::NONE;
  std::vector<Track> tracks;

  // -1 when missing.
  int find_track(std::string_view bone, TrackKind kind) const;
  Track& add_track(TrackKind kind, std::string bone);
  void remove_track(size_t index);
  std::shared_ptr<Clip> duplicate() const { return std::make_shared<Clip>(*this); }
  // A position within the clip: wrapped for a looping clip, clamped to 0..length otherwise.
  float clip_time(float time) const;
  // Writes the tracks' values at `time` (already a clip time) into `out`.
  void sample(float time, const ClipBinding& binding, PoseBuffer& out) const;
  // Bones the clip moves, in track order without repeats.
  std::vector<std::string> bones() const;
};

// Named clips; a player addresses them as "library/clip" (or "clip" in the library "").
class Library {
 public:
  void add(std::string name, std::shared_ptr<Clip> clip);
  bool has(std::string_view name) const;
  std::shared_ptr<Clip> get(std::string_view name) const;
  void remove(std::string_view name);
  // Names in ascending order.
  std::vector<std::string> names() const;
  size_t size() const { return clips_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Clip>, std::less<>> clips_;
};

}  // namespace zerav::anim
