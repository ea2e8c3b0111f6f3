// Player nodes: a non-positional player and a positional one heard from the listener, both
// freed with their owner like any node (a player that leaves the tree stops), with a finished
// notice, and volume tweens for players and buses.
#pragma once

#include "engine/audio/mixer.hpp"
#include "engine/core/node.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/tween.hpp"

#include <glm/mat4x4.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace zerav::audio {

// What both players share: the stream, its bus, level and pitch, and the voice it plays on.
struct PlayerSettings {
  std::shared_ptr<const AudioStream> stream;
  std::string bus = "Master";
  float volume_db = 0.0f;
  float pitch_scale = 1.0f;
  bool restart_on_finish = false;
};

// A player node over a base node type: one voice at a time, stopped when the node leaves the
// tree or dies.
template <class Base>
class VoicePlayer : public Base {
 public:
  explicit VoicePlayer(std::string name);
  ~VoicePlayer() override;

  PlayerSettings settings;

  // Starts from `from_seconds` (again, when already playing). Nothing without a stream.
  void play(double from_seconds = 0.0);
  void stop();
  bool is_playing() const;
  double playback_position() const;
  // Takes effect at once on a playing voice too.
  void set_volume_db(float db);
  float volume_db() const { return settings.volume_db; }
  void set_pitch_scale(float pitch);

  // Emitted on the main thread in the frame after the stream reached its end.
  Signal<> finished;

 protected:
  // The voice to start from `from_seconds`.
  virtual VoiceParams voice_params(double from_seconds) const;
  // Every frame while the voice plays on.
  virtual void follow(VoiceId) {}

 private:
  void exit_tree() override;
  void process(double delta) override;
  VoiceId voice_ = NO_VOICE;
};

extern template class VoicePlayer<Node>;
extern template class VoicePlayer<Node3D>;

class AudioPlayer : public VoicePlayer<Node> {
 public:
  explicit AudioPlayer(std::string name = "AudioPlayer") : VoicePlayer(std::move(name)) {}
};

// Heard from where it stands, following it while it plays.
class AudioPlayer3D : public VoicePlayer<Node3D> {
 public:
  explicit AudioPlayer3D(std::string name = "AudioPlayer3D") : VoicePlayer(std::move(name)) {}

  float reference_distance = 10.0f;
  float max_distance = 0.0f;  // 0: no limit
  float lowpass_cutoff_hz = 5000.0f;
  float lowpass_db = -24.0f;

 protected:
  VoiceParams voice_params(double from_seconds) const override;
  void follow(VoiceId voice) override;
};

// Animates a bus's volume from `from_db` to `to_db`; the tween belongs to `owner`.
Tween& tween_bus_volume(Node& owner, std::string_view bus, float from_db, float to_db,
                        double seconds, Ease ease = Ease::LINEAR);
// Animates a player's volume; the tween belongs to the player.
Tween& tween_volume(AudioPlayer& player, float to_db, double seconds, Ease ease = Ease::LINEAR);
Tween& tween_volume(AudioPlayer3D& player, float to_db, double seconds, Ease ease = Ease::LINEAR);

// Puts the listener at a camera's global transform (the application calls it every frame).
void set_listener(const glm::mat4& camera_transform);

}  // namespace zerav::audio
