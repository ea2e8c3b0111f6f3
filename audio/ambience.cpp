/*
 * Chooses a looping background sound, the bed, from where the player stands, and scatters thunder
 * and short spot sounds over it. The free functions map a point to a bed, a bed to its extras, and
 * random rolls to gaps and positions; the director holds the timers and the players. Each follow
 * call runs the thunder and spot timers against current_, then at intervals asks sound_at for the
 * bed and hands it to switch_to, which cross-fades. An empty name means silence.
 */
#include "audio/ambience.hpp"

#include "audio/sfx.hpp"
#include "engine/core/files.hpp"
#include "shared/domains.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/weather.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

namespace zerav::Ambience {

namespace {

// Pairs of region id and bed name; a region missing here gets no bed.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> BY_REGION = {{
    {"refugio_de_paz", "refugio_atardecer"},
    {"sendero_cristal_zerav", "campanas"},
    {"bosque_bambu_bruma", "bambu"},
    {"valle_vetas_abisales", "valle"},
    {"ruinas_sanctum_antiguo", "sanctum"},
    {"cumbre_soberano_cristal", "ventisca"},
}};
// Room domains 2 and 3.
constexpr std::array<std::string_view, 2> BY_ROOM = {"cisterna", "sanctum"};
constexpr int FIRST_ROOM = 2;
constexpr std::array<std::string_view, 3> ECHO_AT = {"cisterna", "sanctum", "guarida"};
constexpr std::array<std::string_view, 2> THUNDER_AT = {"bambu", "guarida"};

// The repeated entry is a weight: spot_step picks evenly by index, so grillo comes up two times in
// three.
constexpr std::array<std::string_view, 3> CRICKETS = {"grillo", "grillo", "amb_bird"};
constexpr std::array<std::string_view, 1> DRIPS = {"amb_drip"};
constexpr std::array<std::string_view, 1> CREAKS = {"amb_bamboo_creak"};
constexpr std::array<std::string_view, 1> GUSTS = {"amb_gust"};
// The span only points at one of the arrays above, which must have static storage for spot_sounds
// to hand it out.
struct Spots {
  std::string_view bed;
  std::span<const std::string_view> ids;
};
constexpr std::array<Spots, 7> SPOT_SOUNDS = {{
    {"refugio_atardecer", CRICKETS},
    {"cisterna", DRIPS},
    {"sanctum", DRIPS},
    {"bambu", CREAKS},
    {"guarida", CREAKS},
    {"ventisca", GUSTS},
    {"campanas", GUSTS},
}};

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Height is ignored, so standing above or below the lair's centre still counts as being near it.
double flat_distance(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(double(a.x) - double(b.x), double(a.z) - double(b.z));
}

}  // namespace

// The order of the tests is the priority: rooms, then the market, then the lair, and the region
// table last. A point in the market therefore gets the market bed whatever region it lies in.
std::string sound_at(const glm::vec3& point) {
  if (Domains::is_room(point)) {
    // Domain 2 becomes index 0 and domain 3 index 1. Any other room is clamped to the nearer end,
    // so domain 5 gives 3, then 1, which is sanctum.
    const int room = Domains::index_of(point) - FIRST_ROOM;
    return std::string(BY_ROOM[static_cast<size_t>(std::clamp(room, 0, 1))]);
  }
  if (Music::in_market(point)) return std::string(MARKET_SOUND);
  if (flat_distance(point, SpotSpawns::lair_home()) < LAIR_RADIUS) return std::string(LAIR_SOUND);
  const std::string region = Weather::at(point);
  for (const auto& [id, bed] : BY_REGION) {
    if (id == region) return std::string(bed);
  }
  return {};
}

// The .ogg is preferred. The .wav path is returned without checking that it exists, so callers
// must cope with a failed load.
std::string path_of(std::string_view sound) {
  const std::string base = std::string(DIR) + std::string(sound);
  if (files::resource_exists(base + ".ogg")) return base + ".ogg";
  return base + ".wav";
}

bool has_echo(std::string_view bed) {
  return listed(ECHO_AT, bed);
}

bool has_thunder(std::string_view bed) {
  return listed(THUNDER_AT, bed);
}

std::span<const std::string_view> spot_sounds(std::string_view bed) {
  for (const Spots& s : SPOT_SOUNDS) {
    if (s.bed == bed) return s.ids;
  }
  return {};
}

// Maps a roll of 0..1 linearly onto the allowed gap: 0 gives the minimum, 0.5 the midpoint, and
// rolls outside the range are clamped.
double thunder_gap(double roll) {
  return THUNDER_MIN + (THUNDER_MAX - THUNDER_MIN) * std::clamp(roll, 0.0, 1.0);
}

double cricket_gap(double roll) {
  return CRICKET_MIN + (CRICKET_MAX - CRICKET_MIN) * std::clamp(roll, 0.0, 1.0);
}

// The angle roll covers a full turn, so 0.25 points along +z. Distance is linear in its roll, not
// spread evenly by area, which makes spots denser towards the near radius.
glm::vec3 cricket_spot(const glm::vec3& origin, double angle_roll, double distance_roll) {
  const double a = std::clamp(angle_roll, 0.0, 1.0) * 2.0 * std::numbers::pi;
  const double r =
      CRICKET_NEAR + (CRICKET_FAR - CRICKET_NEAR) * std::clamp(distance_roll, 0.0, 1.0);
  return origin + glm::vec3(static_cast<float>(std::cos(a) * r), static_cast<float>(CRICKET_RISE),
                            static_cast<float>(std::sin(a) * r));
}

}  // namespace zerav::Ambience

namespace zerav {

// A source set in random wins. Otherwise the director's own generator is seeded once, on first
// need, and keeps its sequence afterwards.
RandomSource& AmbienceDirector::rng() {
  if (random) return *random;
  if (!seeded_) {
    own_random_ = Pcg32(std::random_device{}());
    seeded_ = true;
  }
  return own_random_;
}

// The timers run before the bed check, so a bed chosen in this call affects thunder and spot
// sounds from the next call on.
void AmbienceDirector::follow(const glm::vec3& point, double delta) {
  thunder_step(delta);
  spot_step(point, delta);
  check_wait_ -= delta;
  if (check_wait_ > 0.0) return;
  check_wait_ = Ambience::CHECK_EVERY;
  switch_to(Ambience::sound_at(point));
}

// Fades the bed out through the same path as a change of place. A later follow can start one again
// when its check comes due.
void AmbienceDirector::stop() {
  switch_to({});
}

void AmbienceDirector::thunder_step(double delta) {
  // Under a bed without thunder the countdown stands still and resumes from the same value later.
  if (!Ambience::has_thunder(current_)) return;
  thunder_wait_ -= delta;
  if (thunder_wait_ > 0.0) return;
  RandomSource& r = rng();
  // Set again before the stream is tested, so a missing sound waits a whole gap instead of being
  // tried every tick.
  thunder_wait_ = Ambience::thunder_gap(r.unit());
  auto stream = Sfx::stream(Ambience::THUNDER_SOUND);
  if (!stream || !is_inside_tree()) return;
  // Far thunder is part of the bed: it passes the voice caps and is not counted.
  auto owned = std::make_unique<audio::AudioPlayer>("Trueno");
  owned->settings.stream = std::move(stream);
  owned->settings.bus = std::string(Ambience::BUS);
  owned->settings.volume_db = static_cast<float>(Ambience::THUNDER_DB);
  owned->settings.pitch_scale =
      static_cast<float>(r.range(Ambience::THUNDER_PITCH_LOW, Ambience::THUNDER_PITCH_HIGH));
  audio::AudioPlayer& p = add_child(std::move(owned));
  audio::AudioPlayer* raw = &p;
  // The one-shot player removes itself when done; the removal is queued because this runs inside
  // the player's own signal.
  p.finished.connect(p, [raw] { raw->queue_free(); });
  p.play();
}

void AmbienceDirector::spot_step(const glm::vec3& point, double delta) {
  const auto ids = Ambience::spot_sounds(current_);
  if (ids.empty()) return;
  spot_wait_ -= delta;
  if (spot_wait_ > 0.0) return;
  RandomSource& r = rng();
  spot_wait_ = Ambience::cricket_gap(r.unit());
  // The early return on an empty list keeps the upper bound from becoming -1. For three ids the
  // picks are 0 to 2.
  const auto pick = static_cast<size_t>(r.range_int(0, static_cast<int64_t>(ids.size()) - 1));
  // Both rolls are drawn in separate statements because C++ does not fix the order in which
  // arguments are evaluated; a seeded source thus gives the same spots each time.
  const double angle = r.unit();
  const double distance = r.unit();
  Sfx::at(this, ids[pick], Ambience::cricket_spot(point, angle, distance), Ambience::CRICKET_DB,
          Ambience::BUS, Ambience::CRICKET_PITCH);
}

void AmbienceDirector::switch_to(const std::string& bed) {
  // Without this test the bed would restart at every check while the player stays in one place.
  if (bed == current_) return;
  current_ = bed;
  // The graph first, so that a first bed in a cave already has its echo.
  if (!bed.empty()) Sfx::ensure_buses();
  Sfx::set_echo(Ambience::has_echo(bed));
  if (bed_) {
    audio::AudioPlayer* old = bed_;
    // Cleared at once, so that bed_ does not keep pointing at a player about to be freed if the
    // new bed is empty or fails to load.
    bed_ = nullptr;
    audio::tween_volume(*old, static_cast<float>(Ambience::SILENT_DB), Ambience::FADE_OUT_SECONDS)
        .callback([old] { old->queue_free(); });
  }
  if (bed.empty()) return;
  const std::string rel = Ambience::path_of(bed);
  auto stream = Music::with_loop(loader ? loader(rel) : Music::load_streamed(rel), true);
  if (!stream) return;  // the bed stays chosen; silence until it changes
  auto owned = std::make_unique<audio::AudioPlayer>("Lecho");
  owned->settings.stream = std::move(stream);
  owned->settings.bus = std::string(Ambience::BUS);
  // Starts silent and is raised by the tween below, while the old bed is still fading out on its
  // own player.
  owned->settings.volume_db = static_cast<float>(Ambience::SILENT_DB);
  audio::AudioPlayer& p = add_child(std::move(owned));
  bed_ = &p;
  p.play();
  audio::tween_volume(p, static_cast<float>(Ambience::VOLUME_DB), Ambience::FADE_SECONDS);
}

}  // namespace zerav
