#include "engine/audio/players.hpp"

namespace zerav::audio {

namespace {

VoiceParams base_params(const PlayerSettings& s, double from) {
  VoiceParams p;
  p.stream = s.stream;
  p.bus = s.bus;
  p.volume_db = s.volume_db;
  p.pitch_scale = s.pitch_scale;
  p.start_seconds = from;
  p.restart_on_finish = s.restart_on_finish;
  return p;
}

// Drops a finished voice and tells the listeners; true when it finished.
bool poll_finished(VoiceId& voice) {
  if (voice == NO_VOICE || !mixer().take_finished(voice)) return false;
  voice = NO_VOICE;
  return true;
}

}  // namespace

// --- AudioPlayer
// ----------------------------------------------------------------------------------

AudioPlayer::AudioPlayer() : AudioPlayer("AudioPlayer") {}
AudioPlayer::AudioPlayer(std::string name) : Node(std::move(name)) {
  set_behaviour(true);
}
AudioPlayer::~AudioPlayer() {
  if (voice_ != NO_VOICE) mixer().stop(voice_);
}

void AudioPlayer::play(double from_seconds) {
  stop();
  voice_ = mixer().play(base_params(settings, from_seconds));
}

void AudioPlayer::stop() {
  if (voice_ != NO_VOICE) mixer().stop(voice_);
  voice_ = NO_VOICE;
}

bool AudioPlayer::is_playing() const {
  return voice_ != NO_VOICE && mixer().is_playing(voice_);
}

double AudioPlayer::playback_position() const {
  return voice_ != NO_VOICE ? mixer().voice_time(voice_) : 0.0;
}

void AudioPlayer::set_volume_db(float db) {
  settings.volume_db = db;
  if (voice_ != NO_VOICE) mixer().set_voice_volume_db(voice_, db);
}

void AudioPlayer::set_pitch_scale(float pitch) {
  settings.pitch_scale = pitch;
  if (voice_ != NO_VOICE) mixer().set_voice_pitch(voice_, pitch);
}

void AudioPlayer::exit_tree() {
  stop();
}

void AudioPlayer::process(double) {
  if (poll_finished(voice_)) finished.emit();
}

// --- AudioPlayer3D
// --------------------------------------------------------------------------------

AudioPlayer3D::AudioPlayer3D() : AudioPlayer3D("AudioPlayer3D") {}
AudioPlayer3D::AudioPlayer3D(std::string name) : Node3D(std::move(name)) {
  set_behaviour(true);
}
AudioPlayer3D::~AudioPlayer3D() {
  if (voice_ != NO_VOICE) mixer().stop(voice_);
}

void AudioPlayer3D::play(double from_seconds) {
  stop();
  VoiceParams p = base_params(settings, from_seconds);
  p.positional = true;
  p.spatial.position = global_position();
  p.spatial.reference_distance = reference_distance;
  p.spatial.max_distance = max_distance;
  p.spatial.lowpass_cutoff_hz = lowpass_cutoff_hz;
  p.spatial.lowpass_db = lowpass_db;
  voice_ = mixer().play(p);
}

void AudioPlayer3D::stop() {
  if (voice_ != NO_VOICE) mixer().stop(voice_);
  voice_ = NO_VOICE;
}

bool AudioPlayer3D::is_playing() const {
  return voice_ != NO_VOICE && mixer().is_playing(voice_);
}

double AudioPlayer3D::playback_position() const {
  return voice_ != NO_VOICE ? mixer().voice_time(voice_) : 0.0;
}

void AudioPlayer3D::set_volume_db(float db) {
  settings.volume_db = db;
  if (voice_ != NO_VOICE) mixer().set_voice_volume_db(voice_, db);
}

void AudioPlayer3D::set_pitch_scale(float pitch) {
  settings.pitch_scale = pitch;
  if (voice_ != NO_VOICE) mixer().set_voice_pitch(voice_, pitch);
}

void AudioPlayer3D::exit_tree() {
  stop();
}

void AudioPlayer3D::process(double) {
  if (poll_finished(voice_)) {
    finished.emit();
    return;
  }
  if (voice_ != NO_VOICE) mixer().set_voice_position(voice_, global_position());
}

// --- Tweens and listener
// --------------------------------------------------------------------------

Tween& tween_bus_volume(Node& owner, std::string_view bus, float from_db, float to_db,
                        double seconds, Ease ease) {
  std::string name(bus);
  return owner.create_tween()
      .property(
          [name](float db) {
            Mixer& m = mixer();
            m.set_bus_volume_db(m.bus_index(name), db);
          },
          from_db, to_db, seconds)
      .ease(ease);
}

Tween& tween_volume(AudioPlayer& player, float to_db, double seconds, Ease ease) {
  AudioPlayer* p = &player;
  return player.create_tween()
      .property([p](float db) { p->set_volume_db(db); }, player.volume_db(), to_db, seconds)
      .ease(ease);
}

Tween& tween_volume(AudioPlayer3D& player, float to_db, double seconds, Ease ease) {
  AudioPlayer3D* p = &player;
  return player.create_tween()
      .property([p](float db) { p->set_volume_db(db); }, player.volume_db(), to_db, seconds)
      .ease(ease);
}

void set_listener(const glm::mat4& camera_transform) {
  mixer().set_listener(camera_transform);
}

}  // namespace zerav::audio
