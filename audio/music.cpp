/*
 * Chooses the music zone of a point and keeps one current track playing for it. The free functions
 * map a point to a zone, a zone to its tracks and a track to a loaded stream.
 * MusicDirector::follow acts only when the zone changes: it fades out the old player and starts
 * the first track. From then on each player's finished signal drives replays and the move to the
 * next track, with player_ marking the one whose signal counts.
 */
#include "audio/music.hpp"

#include "engine/core/files.hpp"
#include "shared/domains.hpp"
#include "shared/world_map_manager.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace zerav::Music {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> BY_REGION = {{
    {"refugio_de_paz", "paz"},
    {"sendero_cristal_zerav", "cristal"},
    {"bosque_bambu_bruma", "bruma"},
}};
// Indexed directly by Domains::index_of, so the order must match the domain indices and a new
// domain needs an entry here.
constexpr std::array<std::string_view, 4> BY_DOMAIN = {"paz", "bruma", "cristal", "cristal"};

// The array has a fixed size, so count tells how many leading tracks are real; a shorter list such
// as "mercado" leaves its last slot empty.
struct Playlist {
  std::string_view zone;
  std::array<std::string_view, 4> tracks;
  size_t count;
};
constexpr std::array<Playlist, 4> PLAYLISTS = {{
    {"paz", {"paz", "folk_flauta_cuerdas", "folk_bardo", "folk_erhu"}, 4},
    {"bruma", {"bruma", "folk_violin_mar", "folk_violin_solo", "folk_flautista"}, 4},
    {"cristal", {"cristal", "folk_violin_fuego", "folk_celta", "folk_gaita_tambores"}, 4},
    {"mercado", {"mercado", "folk_flautista", "folk_gaita_tambores"}, 3},
}};

}  // namespace

bool in_market(const glm::vec3& point) {
  const double dx = double(point.x) - double(MARKET_SPOT.x);
  const double dz = double(point.z) - double(MARKET_SPOT.z);
  return std::hypot(dx, dz) < MARKET_RADIUS;
}

// The market is tested first because it is a circle inside a larger area; the domain decides only
// for a region outside the table.
std::string track_for(const glm::vec3& point) {
  if (in_market(point)) return std::string(MARKET_ZONE);
  const std::string region = WorldMap::of_position(point).get_text("id");
  for (const auto& [id, zone] : BY_REGION) {
    if (id == region) return std::string(zone);
  }
  return std::string(BY_DOMAIN[static_cast<size_t>(Domains::index_of(point))]);
}

std::vector<std::string> playlist(std::string_view zone) {
  for (const Playlist& p : PLAYLISTS) {
    if (p.zone == zone) return {p.tracks.begin(), p.tracks.begin() + static_cast<long>(p.count)};
  }
  return {std::string(zone)};
}

std::string next_of(std::string_view zone, int index) {
  const auto list = playlist(zone);
  const int n = static_cast<int>(list.size());
  // The second modulo keeps negative positions in range: with 4 tracks, index 3 gives 0, -1 gives
  // 0 and -2 gives 3.
  const int next = ((index + 1) % n + n) % n;
  return list[static_cast<size_t>(next)];
}

// A 40 s track gives 90 / 40 = 2.25, so 3 plays. Lengths under 1 s count as 1 s, which avoids
// dividing by zero and caps the result at 90.
int plays_of(double seconds) {
  return std::max(1, static_cast<int>(std::ceil(MIN_SECONDS / std::max(seconds, 1.0))));
}

std::string path_of(std::string_view track) {
  return std::string(DIR) + std::string(track) + ".ogg";
}

StreamPtr load_streamed(const std::string& relative) {
  if (!files::resource_exists(relative)) return nullptr;
  auto path = files::resource_path(relative);
  return path ? audio::load_sound(*path, audio::Load::STREAMED) : nullptr;
}

StreamPtr with_loop(const StreamPtr& stream, bool looped) {
  if (!stream) return nullptr;
  // The flag is set on a copy because the loaded stream is const and its loader may share it with
  // other users.
  auto copy = std::make_shared<audio::AudioStream>(*stream);  // encoded bytes are shared
  copy->loop = looped;
  if (looped) {
    copy->loop_begin = 0;
    copy->loop_end = -1;
  }
  return copy;
}

StreamPtr stream_of(std::string_view track, bool looped, const Loader& load) {
  const std::string rel = path_of(track);
  return with_loop(load ? load(rel) : load_streamed(rel), looped);
}

}  // namespace zerav::Music

namespace zerav {

void MusicDirector::follow(const glm::vec3& point, bool boss_fight) {
  std::string zone = boss_fight ? std::string(Music::BOSS_ZONE) : Music::track_for(point);
  if (zone == zone_) return;
  // Zone and index must be set before start_track, which reads both. Storing the zone even when
  // its track fails to load keeps later ticks from trying again.
  zone_ = std::move(zone);
  index_ = 0;
  fade_out();
  start_track();
}

void MusicDirector::start_track() {
  const auto list = Music::playlist(zone_);
  // A boss track, or a zone without a playlist, loops on its own.
  const bool looped = list.size() == 1;
  auto stream = Music::stream_of(list[static_cast<size_t>(index_)], looped, loader);
  if (!stream) return;  // the zone stays chosen; silence until it changes
  plays_left_ = Music::plays_of(stream->length());
  auto owned = std::make_unique<audio::AudioPlayer>("Pista");
  owned->settings.stream = std::move(stream);
  owned->settings.bus = std::string(Music::BUS);
  owned->settings.volume_db = static_cast<float>(Music::SILENT_DB);
  audio::AudioPlayer& p = add_child(std::move(owned));
  audio::AudioPlayer* raw = &p;
  // The signal carries its own player, so track_ended can tell the current track from one that is
  // still fading out.
  p.finished.connect(*this, [this, raw] { track_ended(raw); });
  player_ = raw;
  p.play();
  audio::tween_volume(p, static_cast<float>(Music::VOLUME_DB), Music::FADE_SECONDS);
}

void MusicDirector::fade_out() {
  if (!player_) return;
  audio::AudioPlayer* p = player_;
  // Cleared before the fade starts, so a track that ends during its fade is ignored by
  // track_ended. The tween callback then frees the player.
  player_ = nullptr;
  audio::tween_volume(*p, static_cast<float>(Music::SILENT_DB), Music::FADE_OUT_SECONDS)
      .callback([p] { p->queue_free(); });
}

void MusicDirector::track_ended(audio::AudioPlayer* ended) {
  if (ended != player_) return;  // a track fading out is left to its fade
  // With plays_left_ at 3, the first two endings replay the same player and the third moves on.
  if (--plays_left_ > 0) {
    ended->play();
    return;
  }
  index_ = (index_ + 1) % static_cast<int>(Music::playlist(zone_).size());
  ended->queue_free();
  // Cleared before start_track, which returns early on a failed load and would otherwise leave a
  // pointer to a player about to be freed.
  player_ = nullptr;
  start_track();
}

}  // namespace zerav
