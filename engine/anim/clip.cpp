/*
 * Keyframe storage and sampling for clips. Inserting keys keeps times and values as parallel
 * sorted arrays, which the sampler searches to find a key span and blend across it. A pose is
 * built by resetting a buffer to rest and letting a clip write over it, through a binding that has
 * already turned each track's bone name into a bone index. Binding entries correspond to tracks by
 * position, so a binding must be made again once the track list changes.
 */
#include "engine/anim/clip.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::anim {

namespace {

// The key span around `time`: index of the key before and the share towards the next.
void locate(const std::vector<float>& times, float time, size_t& i, float& t) {
  if (times.size() < 2 || time <= times.front()) {
    i = 0;
    t = 0.0f;
    return;
  }
  if (time >= times.back()) {
    i = times.size() - 1;
    t = 0.0f;
    return;
  }
  // The guards above leave a time strictly inside the keys, so the result is neither the first key
  // nor past the last and i + 1 exists. With keys at 0, 0.5 and 1 and time 0.75, the search lands
  // on index 2, so i is 1 and t is 0.25 / 0.5 = 0.5.
  const auto it = std::upper_bound(times.begin(), times.end(), time);
  i = static_cast<size_t>(it - times.begin()) - 1;
  const float span = times[i + 1] - times[i];
  t = span > 0.0f ? (time - times[i]) / span : 0.0f;
}

template <class V>
size_t insert_at(std::vector<float>& times, std::vector<V>& values, float time, const V& value) {
  const auto it = std::lower_bound(times.begin(), times.end(), time);
  const auto i = static_cast<size_t>(it - times.begin());
  // Only an exactly equal time replaces a value; any other time adds to both arrays at the same
  // index, which keeps them parallel.
  if (it != times.end() && *it == time) {
    values[i] = value;
    return i;
  }
  times.insert(it, time);
  values.insert(values.begin() + static_cast<std::ptrdiff_t>(i), value);
  return i;
}

}  // namespace

size_t Track::insert_key(float time, const glm::vec3& value) {
  return insert_at(times, vec, time, value);
}

// The overload picks the array and the track's kind is not consulted, so the value type must match
// the kind for valid() to hold.
size_t Track::insert_key(float time, const glm::quat& value) {
  return insert_at(times, rot, time, value);
}

glm::vec3 Track::sample_vec(float time) const {
  // A track without keys gives the neutral value of its kind: one for scale, zero for position.
  if (vec.empty()) return kind == TrackKind::SCALE ? glm::vec3(1.0f) : glm::vec3(0.0f);
  size_t i;
  float t;
  locate(times, time, i, t);
  if (t <= 0.0f || i + 1 >= vec.size()) return vec[std::min(i, vec.size() - 1)];
  return glm::mix(vec[i], vec[i + 1], t);
}

glm::quat Track::sample_rot(float time) const {
  if (rot.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  size_t i;
  float t;
  locate(times, time, i, t);
  if (t <= 0.0f || i + 1 >= rot.size()) return rot[std::min(i, rot.size() - 1)];
  glm::quat b = rot[i + 1];
  // q and -q are the same rotation, so the next key is flipped to the near side and the blend
  // takes the shorter arc.
  if (glm::dot(rot[i], b) < 0.0f) b = -b;
  return glm::normalize(glm::slerp(rot[i], b, t));
}

bool Track::valid() const {
  const size_t n = kind == TrackKind::ROTATION ? rot.size() : vec.size();
  if (n != times.size()) return false;
  if (kind == TrackKind::ROTATION ? !vec.empty() : !rot.empty()) return false;
  for (size_t i = 0; i < times.size(); ++i) {
    if (!std::isfinite(times[i])) return false;
    // Equal neighbouring times pass, and so does a track with no keys at all.
    if (i > 0 && times[i] < times[i - 1]) return false;
  }
  return true;
}

void PoseBuffer::reset_to_rest(const Skeleton& skeleton) {
  bones.resize(skeleton.bone_count());
  for (size_t i = 0; i < bones.size(); ++i) bones[i] = skeleton.bone_rest(static_cast<int>(i));
}

ClipBinding ClipBinding::of(const Clip& clip, const Skeleton& skeleton) {
  ClipBinding b;
  b.bone_of_track.reserve(clip.tracks.size());
  for (const auto& t : clip.tracks) b.bone_of_track.push_back(skeleton.find_bone(t.bone));
  return b;
}

int Clip::find_track(std::string_view bone, TrackKind kind) const {
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].kind == kind && tracks[i].bone == bone) return static_cast<int>(i);
  }
  return -1;
}

// The reference points into the track vector, so adding or removing a track afterwards can
// invalidate it.
Track& Clip::add_track(TrackKind kind, std::string bone) {
  Track t;
  t.kind = kind;
  t.bone = std::move(bone);
  tracks.push_back(std::move(t));
  return tracks.back();
}

void Clip::remove_track(size_t index) {
  if (index < tracks.size()) tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(index));
}

float Clip::clip_time(float time) const {
  if (length <= 0.0f) return 0.0f;
  if (loop == LoopMode::LINEAR) {
    float t = std::fmod(time, length);
    // fmod keeps the sign of its input. With length 2, time 5 gives 1, while -0.5 stays -0.5 and
    // is lifted to 1.5.
    if (t < 0.0f) t += length;
    return t;
  }
  return std::clamp(time, 0.0f, length);
}

void Clip::sample(float time, const ClipBinding& binding, PoseBuffer& out) const {
  const size_t n = std::min(tracks.size(), binding.bone_of_track.size());
  for (size_t i = 0; i < n; ++i) {
    const int b = binding.bone_of_track[i];
    // Tracks for bones the skeleton lacks are skipped, so a clip can play on a rig that has only
    // some of its bones.
    if (b < 0 || static_cast<size_t>(b) >= out.bones.size()) continue;
    const Track& t = tracks[i];
    BoneTransform& bt = out.bones[static_cast<size_t>(b)];
    // Only the component of the track's kind is overwritten; the others keep what the buffer
    // already held.
    switch (t.kind) {
      case TrackKind::POSITION:
        bt.position = t.sample_vec(time);
        break;
      case TrackKind::ROTATION:
        bt.rotation = t.sample_rot(time);
        break;
      case TrackKind::SCALE:
        bt.scale = t.sample_vec(time);
        break;
    }
  }
}

std::vector<std::string> Clip::bones() const {
  std::vector<std::string> out;
  for (const auto& t : tracks) {
    if (std::find(out.begin(), out.end(), t.bone) == out.end()) out.push_back(t.bone);
  }
  return out;
}

void Library::add(std::string name, std::shared_ptr<Clip> clip) {
  // A null clip is ignored, so an entry under the same name survives; a real one replaces it.
  if (!clip) return;
  clips_[std::move(name)] = std::move(clip);
}

bool Library::has(std::string_view name) const {
  return clips_.find(name) != clips_.end();
}

std::shared_ptr<Clip> Library::get(std::string_view name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

void Library::remove(std::string_view name) {
  const auto it = clips_.find(name);
  if (it != clips_.end()) clips_.erase(it);
}

std::vector<std::string> Library::names() const {
  std::vector<std::string> out;
  out.reserve(clips_.size());
  for (const auto& [name, clip] : clips_) out.push_back(name);
  return out;
}

}  // namespace zerav::anim
