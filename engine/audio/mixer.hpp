// The mixer: voices summed into named buses, each bus with volume, mute, a send and an ordered
// chain of effects, down to the master bus. It renders into any buffer, so tests and headless
// runs mix without a device; the SDL device pulls from the same call on its own thread, which
// is why every public call takes the mixer's lock.
//
// Sections: voices, buses, listener, rendering, the process-wide mixer.
#pragma once

#include "engine/audio/effects.hpp"
#include "engine/audio/stream.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::audio {

using VoiceId = uint32_t;
constexpr VoiceId NO_VOICE = 0;

// Where a positional voice sits and how it fades with distance.
struct Spatial {
  glm::vec3 position{0.0f};
  float reference_distance = 10.0f;  // full level up to here
  float max_distance = 0.0f;         // silent from here on; 0 means no limit
  float lowpass_cutoff_hz = 5000.0f;
  float lowpass_db = -24.0f;  // how far the highs drop at the maximum distance; 0 turns it off
};

struct VoiceParams {
  std::shared_ptr<const AudioStream> stream;
  std::string bus = "Master";  // an unknown bus plays on the master bus
  float volume_db = 0.0f;
  float pitch_scale = 1.0f;
  double start_seconds = 0.0;
  // Starts over from the first frame at the end, without a gap (a stream's own loop wins).
  bool restart_on_finish = false;
  bool positional = false;
  Spatial spatial;
};

class Mixer {
 public:
  static constexpr int MASTER = 0;
  static constexpr int BLOCK = 512;       // frames mixed per inner pass
  static constexpr int MAX_VOICES = 256;  // a hard bound under every caller's own caps

  Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Back to the master bus alone, no voices, listener at the origin.
  void reset();

  // --- Voices ---------------------------------------------------------------------------------
  // NO_VOICE when the stream is empty, a streamed one cannot be decoded, or MAX_VOICES play
  // already.
  VoiceId play(const VoiceParams& params);
  void stop(VoiceId id);
  // Playing and not yet at its end.
  bool is_playing(VoiceId id) const;
  // True once for a voice that reached its end; the voice is then gone.
  bool take_finished(VoiceId id);
  void set_voice_volume_db(VoiceId id, float db);
  void set_voice_pitch(VoiceId id, float pitch_scale);
  void set_voice_position(VoiceId id, const glm::vec3& position);
  // Seconds into the stream.
  double voice_time(VoiceId id) const;
  int voice_count() const;

  // --- Buses ----------------------------------------------------------------------------------
  int bus_count() const;
  // Appends a bus sending to the master bus; answers its index (the existing one for a name in
  // use).
  int add_bus(std::string_view name);
  // -1 when missing.
  int bus_index(std::string_view name) const;
  std::string bus_name(int bus) const;
  void set_bus_volume_db(int bus, float db);
  float bus_volume_db(int bus) const;
  void set_bus_mute(int bus, bool mute);
  bool is_bus_mute(int bus) const;
  // The bus this one feeds; only buses before it qualify, anything else feeds the master bus.
  void set_bus_send(int bus, std::string_view target);
  std::string bus_send(int bus) const;

  // Appends an effect; answers its index on the bus, -1 when the bus is missing.
  int add_bus_effect(int bus, std::shared_ptr<AudioEffect> effect);
  int bus_effect_count(int bus) const;
  // The effect itself, to read or tune; null when missing. While a device plays, change its
  // fields under lock().
  AudioEffect* bus_effect(int bus, int index) const;
  void set_bus_effect_enabled(int bus, int index, bool on);
  bool is_bus_effect_enabled(int bus, int index) const;
  // The largest absolute sample of a bus's output (after its effects and volume) over the last
  // mix() call, in dB.
  float bus_peak_db(int bus) const;

  // --- Listener -------------------------------------------------------------------------------
  // Positional voices are heard from here: a camera's global transform (it looks along -z).
  void set_listener(const glm::mat4& transform);

  // --- Rendering ------------------------------------------------------------------------------
  // Mixes `frames` stereo frames, interleaved left and right, into `out`.
  void mix(float* out, int frames);
  // The same into a new buffer: an offline render.
  std::vector<float> render(int frames);

  // Holds the mixer still for a batch of changes.
  std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(mutex_); }

 private:
  struct EffectSlot {
    std::shared_ptr<AudioEffect> effect;
    bool enabled = true;
  };
  struct Bus {
    std::string name;
    float volume_db = 0.0f;
    bool mute = false;
    std::string send = "Master";
    std::vector<EffectSlot> effects;
    std::vector<float> left, right;
    float gain_now = 1.0f;  // ramped towards the volume over each block
    float peak = 0.0f;
  };
  struct Voice {
    VoiceId id = NO_VOICE;
    VoiceParams params;
    int bus = MASTER;
    double frame = 0.0;
    bool finished = false;
    bool gains_set = false;
    float gain_l = 0.0f, gain_r = 0.0f;
    float lp_l = 0.0f, lp_r = 0.0f, lp2_l = 0.0f, lp2_r = 0.0f;  // distance low-pass states
    std::unique_ptr<StreamDecoder> decoder;                      // streamed sounds only
  };

  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  int bus_index_locked(std::string_view name) const;
  bool valid_bus(int bus) const { return bus >= 0 && bus < static_cast<int>(buses_.size()); }
  void mix_block(float* out, int frames);
  void mix_voice(Voice& v, int frames);
  // Gains of both sides and of the highs above the distance low-pass cutoff.
  void target_gains(const Voice& v, float& l, float& r, float& high_gain) const;
  void process_bus(int index, int frames);

  mutable std::mutex mutex_;
  std::vector<Bus> buses_;
  std::vector<Voice> voices_;
  VoiceId next_id_ = 1;
  glm::mat4 listener_inverse_{1.0f};
};

// The process-wide mixer that the game's players, buses and device share.
Mixer& mixer();

}  // namespace zerav::audio
