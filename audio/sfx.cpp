/*
 * Plays the game's sound effects and builds the bus graph that the game's audio runs through. A
 * request resolves its id to cached variants, picks one, passes the voice limits where they apply,
 * and becomes a player node that frees itself at its end. The cache, the counts, the hooks and the
 * output device live in one State. Signals from the players bring the counts down again, so a
 * sound must go through start to be counted. Players make sure that the buses exist before they
 * use them.
 */
#include "audio/sfx.hpp"

#include "audio/synth.hpp"
#include "audio/volumes.hpp"
#include "engine/audio/device.hpp"
#include "engine/audio/effects.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/files.hpp"

#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

namespace zerav::Sfx {

namespace {

// Positional one-shots: full level within the reference distance, silent past the maximum.
constexpr float ONE_SHOT_REFERENCE = 8.0f;
constexpr float ONE_SHOT_MAX = 45.0f;
// An alert keeps its full level farther out than other one-shots, 14 against 8.
constexpr float ALERT_REFERENCE = 14.0f;
constexpr float DISTANCE_LOWPASS_HZ = 6500.0f;
constexpr float DISTANCE_LOWPASS_DB = -14.0f;
constexpr float LOOP_REFERENCE = 6.0f;
constexpr float LOOP_MAX = 35.0f;
// Two clock readings this close count as the same instant.
constexpr double TIME_EPSILON = 1e-9;

struct State {
  // Made first so that it outlives this state: the device below pulls from it until it closes.
  audio::Mixer& mixer = audio::mixer();
  // Variants by sound id. An id with no sound keeps an empty list, so it is not searched for again
  // until reset.
  std::unordered_map<std::string, std::vector<StreamPtr>> cache;
  std::unordered_map<std::string, int> last_pick;
  // Living players made by start, that is by at and ui; loops are not counted.
  int voices = 0;
  std::unordered_map<std::string, int> playing;
  // Time of the latest start per id, in the seconds of now().
  std::unordered_map<std::string, double> last_start;
  TweenHandle duck;
  Hooks hooks;
  // Declared last and so destroyed first, while the other members still exist.
  audio::AudioDevice device;
};

State& state() {
  static State s;
  return s;
}

RandomSource& rng() {
  State& s = state();
  if (s.hooks.random) return *s.hooks.random;
  static Pcg32 fallback(std::random_device{}());
  return fallback;
}

double now() {
  State& s = state();
  if (s.hooks.clock) return s.hooks.clock();
  return static_cast<double>(clock::ticks_ms()) / 1000.0;
}

bool file_exists(const std::string& rel) {
  State& s = state();
  return s.hooks.exists ? s.hooks.exists(rel) : files::resource_exists(rel);
}

StreamPtr load_file(const std::string& rel) {
  State& s = state();
  if (s.hooks.load) return s.hooks.load(rel);
  auto path = files::resource_path(rel);
  return path ? audio::load_sound(*path) : nullptr;
}

// The returned reference points into the cache: adding other ids leaves it valid, but reset ends
// it.
const std::vector<StreamPtr>& streams_of(std::string_view sound) {
  State& s = state();
  std::string id(sound);
  auto it = s.cache.find(id);
  if (it != s.cache.end()) return it->second;
  std::vector<StreamPtr> found;
  for (std::string_view suffix : SUFFIXES) {
    const std::string base = std::string(DIR) + id + std::string(suffix);
    for (const char* ext : {".ogg", ".wav"}) {
      const std::string rel = base + ext;
      if (!file_exists(rel)) continue;
      // One file per suffix, the Ogg one first; a file that fails to load leaves the suffix.
      if (StreamPtr loaded = load_file(rel)) found.push_back(std::move(loaded));
      break;
    }
  }
  // Synthesis is only a substitute: a single loaded file is enough to skip it.
  if (found.empty()) {
    if (auto made = Synth::make(id)) found.push_back(std::move(made));
  }
  return s.cache.emplace(std::move(id), std::move(found)).first->second;
}

bool heavy_bus(std::string_view bus) {
  return bus == "Combat_Heavy" || bus == ALERT_BUS;
}

void duck_ambience(Node3D& world) {
  audio::Mixer& m = audio::mixer();
  const int ambient = m.bus_index("Ambient");
  if (ambient < 0 || !world.is_inside_tree()) return;
  State& s = state();
  // The running fade is dropped and the new one starts from the rest level, not the current one.
  // Heavy hits in quick succession therefore restart the dip and do not push the ambience lower
  // each time.
  s.duck.kill();
  const float rest = static_cast<float>(Volumes::ambient_rest_db());
  const float low = rest - static_cast<float>(DUCK_DB);
  m.set_bus_volume_db(ambient, low);
  s.duck =
      audio::tween_bus_volume(world, "Ambient", low, rest, DUCK_SECONDS, Ease::QUART_OUT).handle();
}

// The shared start step: jitter, counts, freeing at the end, then under its parent and playing.
template <class Player>
Player& start(std::unique_ptr<Player> owned, Node& parent, std::string_view sound, double volume_db,
              double jitter) {
  Player& player = parent.add_child(std::move(owned));
  RandomSource& r = rng();
  const double vol = volume_db + r.range(-VOLUME_SPREAD_DB, VOLUME_SPREAD_DB);
  // A jitter of 0.03 gives a pitch between 0.97 and 1.03.
  const double pitch = 1.0 + r.range(-jitter, jitter);
  player.settings.volume_db = static_cast<float>(vol);
  player.settings.pitch_scale = static_cast<float>(pitch);
  State& s = state();
  std::string id(sound);
  ++s.voices;
  ++s.playing[id];
  s.last_start[id] = now();
  // Tied to leaving the tree rather than to the end of the sound, so a player removed together
  // with its parent is also counted out. The id is captured by value because the caller's view may
  // be gone by then.
  player.tree_exiting.connect([id] {
    State& st = state();
    // The floor of zero matters after reset, which clears the counts while earlier players may
    // still be alive and leave later.
    st.voices = std::max(st.voices - 1, 0);
    int& n = st.playing[id];
    n = std::max(n - 1, 0);
  });
  Player* p = &player;
  player.finished.connect(player, [p] { p->queue_free(); });
  player.play();
  return player;
}

std::shared_ptr<audio::Compressor> compressor(float threshold, float ratio, float gain,
                                              float attack_ms, float release_ms,
                                              std::string_view key = {}) {
  auto c = std::make_shared<audio::Compressor>();
  c->threshold_db = threshold;
  c->ratio = ratio;
  c->gain_db = gain;
  c->attack_ms = attack_ms;
  c->release_ms = release_ms;
  c->sidechain = std::string(key);
  return c;
}

std::shared_ptr<audio::Reverb> reverb(float room, float damping, float wet, float dry) {
  auto r = std::make_shared<audio::Reverb>();
  r->room_size = room;
  r->damping = damping;
  r->wet = wet;
  r->dry = dry;
  return r;
}

}  // namespace

// Ids already in the cache keep their streams, so new file hooks affect only ids not yet looked
// up; call reset first for a clean start.
void set_hooks(Hooks hooks) {
  state().hooks = std::move(hooks);
}

// Forgets cached sounds, counts and hooks, but leaves the buses, the device and living players as
// they are.
void reset() {
  State& s = state();
  s.cache.clear();
  s.last_pick.clear();
  s.voices = 0;
  s.playing.clear();
  s.last_start.clear();
  s.duck.kill();
  s.duck = TweenHandle();
  s.hooks = Hooks{};
}

// --- Streams
// --------------------------------------------------------------------------------------

StreamPtr stream(std::string_view sound) {
  const auto& list = streams_of(sound);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  int pick = static_cast<int>(rng().range_int(0, n - 1));
  State& s = state();
  std::string id(sound);
  auto last = s.last_pick.find(id);
  // Avoids playing the same variant twice in a row: with 3 variants, a second pick of 2 becomes 0.
  // A single variant has to repeat.
  if (n >= 2 && last != s.last_pick.end() && last->second == pick) pick = (pick + 1) % n;
  s.last_pick[id] = pick;
  return list[static_cast<size_t>(pick)];
}

int variant_count(std::string_view sound) {
  return static_cast<int>(streams_of(sound).size());
}

int last_pick(std::string_view sound) {
  const State& s = state();
  auto it = s.last_pick.find(std::string(sound));
  return it == s.last_pick.end() ? -1 : it->second;
}

// --- Players
// --------------------------------------------------------------------------------------

bool may_start(std::string_view sound, double t) {
  const State& s = state();
  const std::string id(sound);
  auto p = s.playing.find(id);
  if (p != s.playing.end() && p->second >= MAX_SAME) return false;
  auto l = s.last_start.find(id);
  return l == s.last_start.end() || t - l->second >= SAME_GAP - TIME_EPSILON;
}

int voice_count() {
  return state().voices;
}

int playing(std::string_view sound) {
  const State& s = state();
  auto it = s.playing.find(std::string(sound));
  return it == s.playing.end() ? 0 : it->second;
}

void at(Node3D* world, std::string_view sound, const glm::vec3& position, double volume_db,
        std::string_view bus, double jitter) {
  // The variant is picked before the limits are checked, so a refused request still changes the
  // last pick.
  StreamPtr s = stream(sound);
  // Heavy and alert sounds get extra room above the common limit, so they can still start when
  // ordinary ones have filled it.
  const int limit = heavy_bus(bus) ? MAX_VOICES + HEAVY_EXTRA : MAX_VOICES;
  if (!s || !world || !world->is_inside_tree() || voice_count() >= limit ||
      !may_start(sound, now())) {
    return;
  }
  ensure_buses();
  auto player = std::make_unique<audio::AudioPlayer3D>("Sonido");
  // The player becomes a child of world, so the world position has to be turned into its local
  // space.
  player->set_position(world->to_local(position));
  player->settings.stream = s;
  player->settings.bus = std::string(bus);
  const bool is_alert = bus == ALERT_BUS;
  player->reference_distance = is_alert ? ALERT_REFERENCE : ONE_SHOT_REFERENCE;
  player->max_distance = is_alert ? static_cast<float>(ALERT_DISTANCE) : ONE_SHOT_MAX;
  player->lowpass_cutoff_hz = DISTANCE_LOWPASS_HZ;
  player->lowpass_db = DISTANCE_LOWPASS_DB;
  // Reached only once the sound is accepted, so a refused heavy hit leaves the ambience alone.
  if (bus == "Combat_Heavy") duck_ambience(*world);
  start(std::move(player), *world, sound, volume_db, jitter);
}

void alert(Node3D* world, std::string_view sound, const glm::vec3& position, double volume_db) {
  // The bus does the rest: it selects the longer distances in at and keys the compressors that
  // lower the other buses.
  at(world, sound, position, volume_db, ALERT_BUS, 0.03);
}

// Skips the voice limits and the repeat gap, though its players count toward both for later calls
// to at. The returned player frees itself when it finishes, so the pointer must not be kept beyond
// that.
audio::AudioPlayer* ui(Node* owner, std::string_view sound, double volume_db, std::string_view bus,
                       double jitter) {
  StreamPtr s = stream(sound);
  if (!s || !owner || !owner->is_inside_tree()) return nullptr;
  ensure_buses();
  auto player = std::make_unique<audio::AudioPlayer>("SonidoUI");
  player->settings.stream = s;
  player->settings.bus = std::string(bus);
  return &start(std::move(player), *owner, sound, volume_db, jitter);
}

// Null only for a null parent: without a sound the player is still returned, with no stream. It
// bypasses start, so it has no jitter, is not counted and is not freed at an end, and play is not
// called here.
audio::AudioPlayer3D* loop(Node* parent, std::string_view sound, double volume_db) {
  if (!parent) return nullptr;
  ensure_buses();
  auto player = std::make_unique<audio::AudioPlayer3D>("Bucle");
  player->settings.bus = sound.substr(0, 4) == "wind" ? "Ambient" : "SFX";
  if (StreamPtr s = stream(sound)) {
    player->settings.stream = s;
    player->settings.volume_db = static_cast<float>(volume_db);
    player->reference_distance = LOOP_REFERENCE;
    player->max_distance = LOOP_MAX;
    player->settings.restart_on_finish = true;
  }
  return &parent->add_child(std::move(player));
}

// --- Bus graph
// ------------------------------------------------------------------------------------

void ensure_buses() {
  audio::Mixer& m = audio::mixer();
  // The SFX bus stands for the whole graph: once it exists, nothing is added again, which makes
  // repeated calls harmless.
  if (m.bus_index("SFX") >= 0) return;
  for (std::string_view name : BUSES) m.add_bus(name);
  const int sfx = m.bus_index("SFX");
  const int heavy = m.bus_index("Combat_Heavy");
  const int ambient = m.bus_index("Ambient");
  const int music = m.bus_index("Music");
  const int ui_bus = m.bus_index(UI_BUS);

  m.add_bus_effect(sfx, compressor(-14.0f, 3.0f, 1.5f, 5.0f, 140.0f));
  m.add_bus_effect(heavy, compressor(-10.0f, 2.5f, 0.0f, 5.0f, 140.0f));
  m.add_bus_effect(heavy, reverb(0.6f, 0.5f, 0.22f, 0.95f));
  auto lowpass = std::make_shared<audio::LowPass>();
  lowpass->cutoff_hz = 7500.0f;
  m.add_bus_effect(ambient, lowpass);
  // Each of these compressors listens to the alert bus instead of its own signal, so an alert
  // pushes the others down. The alert and UI buses are left out and keep their level. Music has
  // its own ratio.
  for (int bus : {sfx, heavy, ambient, music}) {
    const float ratio = static_cast<float>(bus == music ? MUSIC_DUCK_RATIO : ALERT_DUCK_RATIO);
    m.add_bus_effect(bus, compressor(static_cast<float>(ALERT_DUCK_THRESHOLD_DB), ratio, 0.0f, 2.0f,
                                     350.0f, ALERT_BUS));
  }
  auto echo = reverb(static_cast<float>(ECHO_ROOM), 0.35f, static_cast<float>(ECHO_WET), 1.0f);
  echo->predelay_ms = 40.0f;
  const int echo_at = m.add_bus_effect(sfx, echo);
  // The echo starts switched off and waits for set_echo.
  m.set_bus_effect_enabled(sfx, echo_at, false);
  auto trim = std::make_shared<audio::Amplify>();
  trim->volume_db = static_cast<float>(UI_TRIM_DB);
  m.add_bus_effect(ui_bus, trim);
  auto limiter = std::make_shared<audio::HardLimiter>();
  limiter->ceiling_db = -1.0f;
  m.add_bus_effect(audio::Mixer::MASTER, limiter);

  // Applied last because the levels need the buses to exist.
  Volumes::apply(Volumes::load_levels());
}

// Finds the echo by kind and room size instead of a stored index, so it survives a change in the
// effect order. The size is stored as a float, hence the tolerance when comparing it with
// ECHO_ROOM. Another reverb on SFX would need a different room size.
int echo_index() {
  audio::Mixer& m = audio::mixer();
  const int sfx = m.bus_index("SFX");
  if (sfx < 0) return -1;
  for (int i = 0; i < m.bus_effect_count(sfx); ++i) {
    const auto* fx = m.bus_effect(sfx, i);
    if (fx && fx->kind() == audio::EffectKind::REVERB &&
        std::fabs(static_cast<const audio::Reverb*>(fx)->room_size - ECHO_ROOM) < 0.001) {
      return i;
    }
  }
  return -1;
}

void set_echo(bool on) {
  const int i = echo_index();
  if (i < 0) return;
  audio::Mixer& m = audio::mixer();
  m.set_bus_effect_enabled(m.bus_index("SFX"), i, on);
}

// Without Output::DEVICE the graph is built but no device is opened, so the rest of the code can
// run without sound hardware.
void start_up(Output output) {
  ensure_buses();
  if (output == Output::DEVICE) state().device.open();
}

void shut_down() {
  state().device.close();
}

}  // namespace zerav::Sfx
