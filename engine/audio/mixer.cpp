/*
 * Mixes playing voices into named buses, and the buses into interleaved stereo floats. play() adds
 * a voice; mix() cuts a request into blocks, and for each block clears the buses, resamples the
 * unfinished voices into them and settles the buses from the last to the master. One mutex guards
 * voices, buses and the listener: public calls take it, while find, bus_index_locked and the block
 * helpers expect it to be held already. A voice that reaches its end is only marked finished, and
 * keeps its place until take_finished, stop or reset removes it.
 */
#include "engine/audio/mixer.hpp"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav::audio {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float INV_PCM = 1.0f / 32768.0f;
// Share of the distance range, at its far end, over which a voice fades out to silence.
constexpr float EDGE_FADE = 0.25f;
// How far a sound at one side leans away from the other ear (0: not at all, 1: fully).
constexpr float PAN_DEPTH = 0.7f;

// Reads one interleaved 16-bit sample and scales it to -1..1. There is no bounds check: the caller
// keeps frame and channel in range.
float sample_at(const AudioStream& s, int64_t frame, int channel) {
  return static_cast<float>(s.pcm[static_cast<size_t>(frame * s.channels + channel)]) * INV_PCM;
}

}  // namespace

Mixer::Mixer() {
  reset();
}

// Drops the voices and all buses but a fresh master at index 0. The id counter is left running, so
// an id from before the reset does not match the next voice played.
void Mixer::reset() {
  std::lock_guard<std::mutex> g(mutex_);
  buses_.clear();
  voices_.clear();
  Bus master;
  master.name = "Master";
  master.send.clear();
  master.left.assign(BLOCK, 0.0f);
  master.right.assign(BLOCK, 0.0f);
  buses_.push_back(std::move(master));
  listener_inverse_ = glm::mat4(1.0f);
}

// Needs the mutex held. The pointer is good only until voices_ next grows or shrinks.
Mixer::Voice* Mixer::find(VoiceId id) {
  for (Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
  for (const Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

// --- Voices
// ---------------------------------------------------------------------------------------

VoiceId Mixer::play(const VoiceParams& params) {
  if (!params.stream || params.stream->frames() == 0) return NO_VOICE;
  // Opening a decoder parses the file's headers: done here, on the caller's thread.
  std::unique_ptr<StreamDecoder> decoder;
  if (params.stream->streamed()) {
    decoder = StreamDecoder::open(params.stream);
    if (!decoder) return NO_VOICE;
  }
  std::lock_guard<std::mutex> g(mutex_);
  // Finished voices that nobody has collected count towards the limit too.
  if (static_cast<int>(voices_.size()) >= MAX_VOICES) return NO_VOICE;
  Voice v;
  v.decoder = std::move(decoder);
  v.id = next_id_++;
  // Skips the reserved value when the counter comes round to it, so a real voice is not mistaken
  // for a refusal.
  if (next_id_ == NO_VOICE) next_id_ = 1;
  v.params = params;
  const int bus = bus_index_locked(params.bus);
  // The name is looked up once, here. A bus added later under that name does not pull the voice
  // over from the master.
  v.bus = bus < 0 ? MASTER : bus;
  // Positions count the stream's own frames, not output frames: 2 s into a 22050 Hz stream is
  // frame 44100. A start at or past the end falls back to the beginning.
  v.frame = std::max(0.0, params.start_seconds) * params.stream->rate;
  if (v.frame >= static_cast<double>(params.stream->frames())) v.frame = 0.0;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

// Removes the voice at once, without a fade. take_finished then reports false for it, so a stopped
// voice does not count as one that ended by itself.
void Mixer::stop(VoiceId id) {
  std::lock_guard<std::mutex> g(mutex_);
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
      voices_.end());
}

bool Mixer::is_playing(VoiceId id) const {
  std::lock_guard<std::mutex> g(mutex_);
  const Voice* v = find(id);
  return v && !v->finished;
}

// Answers true once per voice that ended by itself, and frees its place in doing so; later calls
// with the same id find nothing.
bool Mixer::take_finished(VoiceId id) {
  std::lock_guard<std::mutex> g(mutex_);
  const Voice* v = find(id);
  if (!v || !v->finished) return false;
  voices_.erase(voices_.begin() + (v - voices_.data()));
  return true;
}

void Mixer::set_voice_volume_db(VoiceId id, float db) {
  std::lock_guard<std::mutex> g(mutex_);
  if (Voice* v = find(id)) v->params.volume_db = db;
}

void Mixer::set_voice_pitch(VoiceId id, float pitch_scale) {
  std::lock_guard<std::mutex> g(mutex_);
  if (Voice* v = find(id)) v->params.pitch_scale = pitch_scale;
}

void Mixer::set_voice_position(VoiceId id, const glm::vec3& position) {
  std::lock_guard<std::mutex> g(mutex_);
  if (Voice* v = find(id)) v->params.spatial.position = position;
}

// Position within the stream in seconds, so it jumps back when the voice loops. An unknown id
// gives 0.
double Mixer::voice_time(VoiceId id) const {
  std::lock_guard<std::mutex> g(mutex_);
  const Voice* v = find(id);
  return v ? v->frame / v->params.stream->rate : 0.0;
}

int Mixer::voice_count() const {
  std::lock_guard<std::mutex> g(mutex_);
  return static_cast<int>(voices_.size());
}

// --- Buses
// ----------------------------------------------------------------------------------------

int Mixer::bus_count() const {
  std::lock_guard<std::mutex> g(mutex_);
  return static_cast<int>(buses_.size());
}

// Needs the mutex held: std::mutex is not recursive, so locked code must call this and not
// bus_index.
int Mixer::bus_index_locked(std::string_view name) const {
  for (size_t i = 0; i < buses_.size(); ++i) {
    if (buses_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// An existing name returns its index instead of a duplicate. The order of adding matters, as a bus
// can only feed one that was added before it.
int Mixer::add_bus(std::string_view name) {
  std::lock_guard<std::mutex> g(mutex_);
  const int existing = bus_index_locked(name);
  if (existing >= 0) return existing;
  Bus b;
  b.name = std::string(name);
  b.left.assign(BLOCK, 0.0f);
  b.right.assign(BLOCK, 0.0f);
  buses_.push_back(std::move(b));
  return static_cast<int>(buses_.size()) - 1;
}

int Mixer::bus_index(std::string_view name) const {
  std::lock_guard<std::mutex> g(mutex_);
  return bus_index_locked(name);
}

std::string Mixer::bus_name(int bus) const {
  std::lock_guard<std::mutex> g(mutex_);
  return valid_bus(bus) ? buses_[bus].name : std::string();
}

void Mixer::set_bus_volume_db(int bus, float db) {
  std::lock_guard<std::mutex> g(mutex_);
  if (valid_bus(bus)) buses_[bus].volume_db = db;
}

float Mixer::bus_volume_db(int bus) const {
  std::lock_guard<std::mutex> g(mutex_);
  return valid_bus(bus) ? buses_[bus].volume_db : 0.0f;
}

void Mixer::set_bus_mute(int bus, bool mute) {
  std::lock_guard<std::mutex> g(mutex_);
  if (valid_bus(bus)) buses_[bus].mute = mute;
}

bool Mixer::is_bus_mute(int bus) const {
  std::lock_guard<std::mutex> g(mutex_);
  return valid_bus(bus) && buses_[bus].mute;
}

// Only the name is stored; it is resolved at each block, so the target may be added afterwards.
// The master has no send.
void Mixer::set_bus_send(int bus, std::string_view target) {
  std::lock_guard<std::mutex> g(mutex_);
  if (valid_bus(bus) && bus != MASTER) buses_[bus].send = std::string(target);
}

std::string Mixer::bus_send(int bus) const {
  std::lock_guard<std::mutex> g(mutex_);
  return valid_bus(bus) ? buses_[bus].send : std::string();
}

// Effects run in the order they were added, and the returned index is the slot's place in that
// chain.
int Mixer::add_bus_effect(int bus, std::shared_ptr<AudioEffect> effect) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!valid_bus(bus) || !effect) return -1;
  buses_[bus].effects.push_back(EffectSlot{std::move(effect), true});
  return static_cast<int>(buses_[bus].effects.size()) - 1;
}

int Mixer::bus_effect_count(int bus) const {
  std::lock_guard<std::mutex> g(mutex_);
  return valid_bus(bus) ? static_cast<int>(buses_[bus].effects.size()) : 0;
}

AudioEffect* Mixer::bus_effect(int bus, int index) const {
  std::lock_guard<std::mutex> g(mutex_);
  if (!valid_bus(bus) || index < 0 || index >= static_cast<int>(buses_[bus].effects.size())) {
    return nullptr;
  }
  return buses_[bus].effects[index].effect.get();
}

void Mixer::set_bus_effect_enabled(int bus, int index, bool on) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!valid_bus(bus) || index < 0 || index >= static_cast<int>(buses_[bus].effects.size())) {
    return;
  }
  EffectSlot& slot = buses_[bus].effects[index];
  // A switched-on effect starts clean rather than replaying a tail from long ago.
  if (on && !slot.enabled) slot.effect->reset();
  slot.enabled = on;
}

bool Mixer::is_bus_effect_enabled(int bus, int index) const {
  std::lock_guard<std::mutex> g(mutex_);
  if (!valid_bus(bus) || index < 0 || index >= static_cast<int>(buses_[bus].effects.size())) {
    return false;
  }
  return buses_[bus].effects[index].enabled;
}

// Highest sample of the last mix() call, taken after the effects and the bus volume.
float Mixer::bus_peak_db(int bus) const {
  std::lock_guard<std::mutex> g(mutex_);
  return valid_bus(bus) ? linear_to_db(buses_[bus].peak) : -200.0f;
}

void Mixer::set_listener(const glm::mat4& transform) {
  std::lock_guard<std::mutex> g(mutex_);
  // Stored inverted, so placing a voice relative to the listener takes a single matrix product.
  listener_inverse_ = glm::inverse(transform);
}

// --- Rendering
// ------------------------------------------------------------------------------------

void Mixer::mix(float* out, int frames) {
  // Held for the whole request, so setters on other threads wait and their changes are heard from
  // the next mix() on.
  std::lock_guard<std::mutex> g(mutex_);
  // Cleared per request and not per block, so the peak covers all the blocks mixed below.
  for (Bus& b : buses_) b.peak = 0.0f;
  for (int done = 0; done < frames; done += BLOCK) {
    const int n = std::min(BLOCK, frames - done);
    mix_block(out + static_cast<ptrdiff_t>(done) * 2, n);
  }
}

// Renders without a device, but advances the voices just as mix() does. Zero or negative counts
// give an empty vector.
std::vector<float> Mixer::render(int frames) {
  std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
  if (frames > 0) mix(out.data(), frames);
  return out;
}

void Mixer::target_gains(const Voice& v, float& l, float& r, float& high_gain) const {
  const float base = db_to_linear(v.params.volume_db);
  high_gain = 1.0f;
  if (!v.params.positional) {
    l = r = base;
    return;
  }
  const Spatial& s = v.params.spatial;
  const glm::vec3 local = glm::vec3(listener_inverse_ * glm::vec4(s.position, 1.0f));
  const float d = glm::length(local);
  const float ref = std::max(s.reference_distance, 0.001f);
  // Full level up to the reference distance, then inversely with distance: with a reference of 2,
  // a sound 8 away plays at 0.25.
  float g = ref / std::max(d, ref);
  if (s.max_distance > 0.0f) {
    const float range = std::max(s.max_distance - ref, 0.001f);
    const float edge = EDGE_FADE * range;
    // The fade takes up the last quarter of the range. With a reference of 1 and a maximum of 41,
    // edge is 10: the factor is 1 up to distance 31, 0.5 at 36 and 0 from 41 on.
    g *= std::clamp((s.max_distance - d) / edge, 0.0f, 1.0f);
    if (s.lowpass_db < 0.0f) {
      // The cut in the highs grows linearly in dB, from none at the reference distance to the full
      // lowpass_db at the maximum.
      high_gain = db_to_linear(s.lowpass_db * std::clamp((d - ref) / range, 0.0f, 1.0f));
    }
  }
  // The sideways share of the direction, from -1 to 1 along the listener's x axis. A sound right
  // at the listener has no direction and stays centred.
  const float pan = d > 0.001f ? std::clamp(local.x / d, -1.0f, 1.0f) : 0.0f;
  // Only the far ear is turned down; the min keeps the near one from rising above the base level.
  // With pan 1 the left factor is sqrt(0.3), about 0.55, and the right one is 1.
  l = base * g * std::min(1.0f, std::sqrt(1.0f - PAN_DEPTH * pan));
  r = base * g * std::min(1.0f, std::sqrt(1.0f + PAN_DEPTH * pan));
}

void Mixer::mix_voice(Voice& v, int frames) {
  const AudioStream& s = *v.params.stream;
  const int64_t total = s.frames();
  const int64_t loop_end = s.loop ? s.loop_end_frame() : total;
  // Kept at least one frame before the loop's end, so that the loop has a length.
  const int64_t loop_begin = s.loop ? std::clamp<int64_t>(s.loop_begin, 0, loop_end - 1) : 0;
  const bool wraps = s.loop || v.params.restart_on_finish;
  const int64_t wrap_end = s.loop ? loop_end : total;
  const int64_t wrap_to = s.loop ? loop_begin : 0;
  // Stream frames per output frame: a 22050 Hz stream at pitch 1 moves 0.5 per sample. The floor
  // on the pitch keeps a zero or negative scale from freezing or reversing the voice.
  const double step =
      static_cast<double>(s.rate) / MIX_RATE * std::max(v.params.pitch_scale, 0.01f);

  float tl, tr, high_gain;
  target_gains(v, tl, tr, high_gain);
  // The first block starts at its target gains; later ones ramp to them, which avoids clicks when
  // the volume or position changes.
  if (!v.gains_set) {
    v.gain_l = tl;
    v.gain_r = tr;
    v.gains_set = true;
  }
  const float dl = (tl - v.gain_l) / static_cast<float>(frames);
  const float dr = (tr - v.gain_r) / static_cast<float>(frames);
  const float lp_c = 1.0f - std::exp(-2.0f * PI * v.params.spatial.lowpass_cutoff_hz / MIX_RATE);
  Bus& bus = buses_[v.bus];
  float gl = v.gain_l;
  float gr = v.gain_r;
  const bool stereo = s.channels == 2;
  StreamDecoder* dec = v.decoder.get();
  for (int i = 0; i < frames; ++i) {
    // Tested before reading, so a voice that ends exactly with a block is marked finished only in
    // the next one.
    if (v.frame >= static_cast<double>(wrap_end)) {
      if (!wraps) {
        v.finished = true;
        break;
      }
      // Subtracts the loop's length instead of jumping to its start, which keeps the fraction:
      // with a loop from 200 to 1000, position 1000.5 becomes 200.5.
      v.frame -= static_cast<double>(wrap_end - wrap_to);
      if (v.frame < static_cast<double>(wrap_to)) v.frame = static_cast<double>(wrap_to);
    }
    const int64_t f0 = static_cast<int64_t>(v.frame);
    const float t = static_cast<float>(v.frame - static_cast<double>(f0));
    // The frame after the last one is the loop's start when it wraps, else silence. A decoder
    // holds the last frame instead, so that it seeks once per loop and not on every sample.
    int64_t f1 = f0 + 1 < wrap_end ? f0 + 1 : (wraps ? wrap_to : -1);
    if (dec && f1 == wrap_to && f1 != f0 + 1) f1 = f0;
    float a = dec ? dec->sample(f0, 0) : sample_at(s, f0, 0);
    float b = f1 < 0 ? 0.0f : (dec ? dec->sample(f1, 0) : sample_at(s, f1, 0));
    // Linear interpolation between neighbouring frames. Mono streams use the left result for both
    // sides.
    float l = a + (b - a) * t;
    float r = l;
    if (stereo) {
      a = dec ? dec->sample(f0, 1) : sample_at(s, f0, 1);
      b = f1 < 0 ? 0.0f : (dec ? dec->sample(f1, 1) : sample_at(s, f1, 1));
      r = a + (b - a) * t;
    }
    if (high_gain < 1.0f) {
      // A shelf: two one-pole low-passes keep the lows, the rest is turned down.
      v.lp_l += (l - v.lp_l) * lp_c;
      v.lp2_l += (v.lp_l - v.lp2_l) * lp_c;
      v.lp_r += (r - v.lp_r) * lp_c;
      v.lp2_r += (v.lp_r - v.lp2_r) * lp_c;
      l = v.lp2_l + (l - v.lp2_l) * high_gain;
      r = v.lp2_r + (r - v.lp2_r) * high_gain;
    }
    gl += dl;
    gr += dr;
    bus.left[i] += l * gl;
    bus.right[i] += r * gr;
    v.frame += step;
  }
  // Stores the exact targets, so the rounding of the per-sample steps does not build up.
  v.gain_l = tl;
  v.gain_r = tr;
}

// Runs the enabled effects in order, then the bus volume. Because the volume comes last, it does
// not alter how hard the bus drives its own compressor.
void Mixer::process_bus(int index, int frames) {
  Bus& b = buses_[index];
  for (EffectSlot& slot : b.effects) {
    if (!slot.enabled) continue;
    EffectBlock block{b.left.data(), b.right.data(), nullptr, nullptr, frames};
    if (slot.effect->kind() == EffectKind::COMPRESSOR) {
      const auto& name = static_cast<const Compressor&>(*slot.effect).sidechain;
      if (!name.empty()) {
        const int key = bus_index_locked(name);
        // Buses are processed from last to first. A key bus with a higher index has therefore been
        // through its effects and volume already, while one with a lower index holds its voices
        // plus what later buses have sent so far. A compressor naming its own bus is skipped; an
        // empty name is what keys it from itself.
        if (key >= 0 && key != index) {
          block.key_left = buses_[key].left.data();
          block.key_right = buses_[key].right.data();
        } else {
          // A key bus that does not exist is silence: nothing to duck under.
          continue;
        }
      }
    }
    slot.effect->process(block);
  }
  const float target = b.mute ? 0.0f : db_to_linear(b.volume_db);
  // Volume and mute changes are spread over the block as a ramp, so they do not click.
  const float step = (target - b.gain_now) / static_cast<float>(frames);
  float g = b.gain_now;
  float peak = b.peak;
  for (int i = 0; i < frames; ++i) {
    g += step;
    b.left[i] *= g;
    b.right[i] *= g;
    peak = std::max(peak, std::max(std::fabs(b.left[i]), std::fabs(b.right[i])));
  }
  b.gain_now = target;
  b.peak = peak;
}

void Mixer::mix_block(float* out, int frames) {
  // Voices and sends add to these buffers, so each block has to start from silence.
  for (Bus& b : buses_) {
    std::fill(b.left.begin(), b.left.begin() + frames, 0.0f);
    std::fill(b.right.begin(), b.right.begin() + frames, 0.0f);
  }
  for (Voice& v : voices_) {
    if (!v.finished) mix_voice(v, frames);
  }
  // Buses feed only buses before them, so one pass from the last to the master settles all.
  for (int i = static_cast<int>(buses_.size()) - 1; i > MASTER; --i) {
    process_bus(i, frames);
    int target = bus_index_locked(buses_[i].send);
    // An unknown target, the bus itself or a later bus falls back to the master. This rules out
    // feedback loops, and sound is not sent to a bus whose turn has passed.
    if (target < 0 || target >= i) target = MASTER;
    Bus& to = buses_[target];
    // The buffer is copied from and left as it is, so buses processed later can still use it as a
    // side-chain key.
    const Bus& from = buses_[i];
    for (int k = 0; k < frames; ++k) {
      to.left[k] += from.left[k];
      to.right[k] += from.right[k];
    }
  }
  // Comes last, once every other bus has been added in.
  process_bus(MASTER, frames);
  const Bus& m = buses_[MASTER];
  for (int k = 0; k < frames; ++k) {
    // Hard clip to the float output range, left and right interleaved.
    out[2 * k] = std::clamp(m.left[k], -1.0f, 1.0f);
    out[2 * k + 1] = std::clamp(m.right[k], -1.0f, 1.0f);
  }
}

// Built on first use; C++ guarantees that this happens once even when several threads call it
// together.
Mixer& mixer() {
  static Mixer instance;
  return instance;
}

}  // namespace zerav::audio
