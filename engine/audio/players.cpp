/*
 * Plays sounds for scene nodes through the process-wide mixer. A player holds just its settings
 * and a voice id: play() turns the settings into voice params, and each frame process() either
 * takes the end of the voice and emits the notice, or lets the 3D player send its position.
 * Setters store the value first and then pass it to a live voice, so it also holds for the next
 * play(). Player tweens go through that setter, while bus tweens address the mixer by bus name.
 */
#include "engine/audio/players.hpp"

namespace zerav::audio {

namespace {

template <class P>
Tween& tween_player_volume(P& player, float to_db, double seconds, Ease ease) {
  // The tween keeps a bare pointer, which works because the player itself owns the tween.
  P* p = &player;
  return player.create_tween()
      .property([p](float db) { p->set_volume_db(db); }, player.volume_db(), to_db, seconds)
      .ease(ease);
}

}  // namespace

// --- Players ---------------------------------------------------------------------------------

template <class Base>
VoicePlayer<Base>::VoicePlayer(std::string name) : Base(std::move(name)) {
  this->set_behaviour(true);
}

template <class Base>
VoicePlayer<Base>::~VoicePlayer() {
  // The voice lives in the mixer, so a player freed while sounding has to end it here.
  if (voice_ != NO_VOICE) mixer().stop(voice_);
}

template <class Base>
VoiceParams VoicePlayer<Base>::voice_params(double from_seconds) const {
  VoiceParams p;
  p.stream = settings.stream;
  p.bus = settings.bus;
  p.volume_db = settings.volume_db;
  p.pitch_scale = settings.pitch_scale;
  p.start_seconds = from_seconds;
  p.restart_on_finish = settings.restart_on_finish;
  return p;
}

template <class Base>
void VoicePlayer<Base>::play(double from_seconds) {
  // Keeps it at one voice per player; without this the old voice would play on with its id lost.
  stop();
  voice_ = mixer().play(voice_params(from_seconds));
}

template <class Base>
void VoicePlayer<Base>::stop() {
  if (voice_ != NO_VOICE) mixer().stop(voice_);
  voice_ = NO_VOICE;
}

template <class Base>
bool VoicePlayer<Base>::is_playing() const {
  // The id outlives the sound until process() runs, so the mixer has to be asked too.
  return voice_ != NO_VOICE && mixer().is_playing(voice_);
}

template <class Base>
double VoicePlayer<Base>::playback_position() const {
  return voice_ != NO_VOICE ? mixer().voice_time(voice_) : 0.0;
}

template <class Base>
void VoicePlayer<Base>::set_volume_db(float db) {
  settings.volume_db = db;
  if (voice_ != NO_VOICE) mixer().set_voice_volume_db(voice_, db);
}

template <class Base>
void VoicePlayer<Base>::set_pitch_scale(float pitch) {
  settings.pitch_scale = pitch;
  if (voice_ != NO_VOICE) mixer().set_voice_pitch(voice_, pitch);
}

template <class Base>
void VoicePlayer<Base>::exit_tree() {
  stop();
}

template <class Base>
void VoicePlayer<Base>::process(double) {
  if (voice_ == NO_VOICE) return;
  // A finished voice is dropped and told about.
  if (mixer().take_finished(voice_)) {
    // Cleared before the signal: a handler may call play(), and clearing afterwards would lose the
    // new voice's id.
    voice_ = NO_VOICE;
    finished.emit();
    return;
  }
  follow(voice_);
}

// The member bodies are visible only here, so another base type needs its own line here and in the
// header.
template class VoicePlayer<Node>;
template class VoicePlayer<Node3D>;

VoiceParams AudioPlayer3D::voice_params(double from_seconds) const {
  VoiceParams p = VoicePlayer::voice_params(from_seconds);
  p.positional = true;
  // Set at the start so the voice is placed before the first follow(). Later frames send only the
  // position; the distances and low-pass values below are read again at the next play().
  p.spatial.position = global_position();
  p.spatial.reference_distance = reference_distance;
  p.spatial.max_distance = max_distance;
  p.spatial.lowpass_cutoff_hz = lowpass_cutoff_hz;
  p.spatial.lowpass_db = lowpass_db;
  return p;
}

void AudioPlayer3D::follow(VoiceId voice) {
  mixer().set_voice_position(voice, global_position());
}

// --- Tweens and listener
// --------------------------------------------------------------------------

Tween& tween_bus_volume(Node& owner, std::string_view bus, float from_db, float to_db,
                        double seconds, Ease ease) {
  // Copied because the view may be gone while the tween still runs.
  std::string name(bus);
  return owner.create_tween()
      .property(
          [name](float db) {
            Mixer& m = mixer();
            // Looked up at each step, since a bus index may change during the tween.
            m.set_bus_volume_db(m.bus_index(name), db);
          },
          from_db, to_db, seconds)
      .ease(ease);
}

Tween& tween_volume(AudioPlayer& player, float to_db, double seconds, Ease ease) {
  return tween_player_volume(player, to_db, seconds, ease);
}

Tween& tween_volume(AudioPlayer3D& player, float to_db, double seconds, Ease ease) {
  return tween_player_volume(player, to_db, seconds, ease);
}

void set_listener(const glm::mat4& camera_transform) {
  mixer().set_listener(camera_transform);
}

}  // namespace zerav::audio
