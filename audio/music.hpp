// The music director: the background music of the place where the local player stands (the
// market, the region, else the domain) or of a boss fight. Each zone has a playlist whose
// entries sound for at least 90 s in whole plays before the next follows; a change of zone
// cross-fades. It plays on the "Music" bus, which the sound player builds at start-up.
//
// Sections: choice of zone and track, the director.
#pragma once

#include "engine/audio/players.hpp"
#include "engine/audio/stream.hpp"
#include "engine/core/node.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::Music {

inline constexpr glm::vec3 MARKET_SPOT{5.0f, 0.0f, 4.5f};
constexpr double MARKET_RADIUS = 5.0;
constexpr double VOLUME_DB = -7.0;
constexpr double SILENT_DB = -50.0;
constexpr double MIN_SECONDS = 90.0;
constexpr double FADE_SECONDS = 2.5;
constexpr double FADE_OUT_SECONDS = FADE_SECONDS * 0.6;
constexpr std::string_view BOSS_ZONE = "jefe";
constexpr std::string_view MARKET_ZONE = "mercado";
constexpr std::string_view BUS = "Music";
constexpr std::string_view DIR = "assets/audio/music/";

using StreamPtr = std::shared_ptr<const audio::AudioStream>;
// Loads a sound file by its path under the data root; null when it is missing or unreadable.
using Loader = std::function<StreamPtr(const std::string&)>;

// --- Choice of zone and track -------------------------------------------------------------------
// Whether a point lies in the market circle (flat distance below MARKET_RADIUS).
bool in_market(const glm::vec3& point);
// The zone of a point outside a boss fight.
std::string track_for(const glm::vec3& point);
// The zone's tracks in order; a zone without a playlist is a playlist of its own name.
std::vector<std::string> playlist(std::string_view zone);
// The track after position `index` of the zone's playlist, wrapping to the first.
std::string next_of(std::string_view zone, int index);
// How many times a track of that length plays: at least once, and 90 s in whole plays.
int plays_of(double seconds);
std::string path_of(std::string_view track);
// The track loaded (kept encoded, decoded as it plays) with its loop flag as asked; `load`
// replaces the file read (tests). Null when the file is missing or unreadable.
StreamPtr stream_of(std::string_view track, bool looped, const Loader& load = {});
// A loaded sound with its loop flag set; a looping one runs over its whole length.
StreamPtr with_loop(const StreamPtr& stream, bool looped);
// Reads a file under the data root, kept encoded: music and beds.
StreamPtr load_streamed(const std::string& relative);

}  // namespace zerav::Music

namespace zerav {

class MusicDirector : public Node {
 public:
  MusicDirector() : Node("Musica") {}

  // Chooses the zone for the point and the flag, and changes the music when it changed.
  void follow(const glm::vec3& point, bool boss_fight = false);

  // Replaces the file read (tests); empty reads the file under the data root.
  Music::Loader loader;

  const std::string& zone() const { return zone_; }
  // The player of the sounding track; null while none sounds.
  audio::AudioPlayer* player() const { return player_; }
  int index() const { return index_; }
  int plays_left() const { return plays_left_; }

 private:
  void start_track();
  void fade_out();
  void track_ended(audio::AudioPlayer* ended);

  std::string zone_;
  audio::AudioPlayer* player_ = nullptr;
  int index_ = 0;
  int plays_left_ = 0;
};

}  // namespace zerav
