// The ambience director: the looping bed of the place where the local player stands (room,
// market, lair, else the weather region), cross-faded when the place changes, the echo of the
// effects bus in caves and the lair, distant thunder in the bamboo forest and the lair, and
// one-shots (crickets, birds, drips, creaks, gusts) scattered around the player.
//
// Sections: choice of bed and timing, the director.
#pragma once

#include "audio/music.hpp"
#include "engine/audio/players.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/random.hpp"

#include <glm/vec3.hpp>

#include <span>
#include <string>
#include <string_view>

namespace zerav::Ambience {

constexpr std::string_view LAIR_SOUND = "guarida";
constexpr double LAIR_RADIUS = 32.0;
constexpr std::string_view MARKET_SOUND = "mercado";
constexpr double VOLUME_DB = -15.0;
constexpr double SILENT_DB = -50.0;
constexpr double FADE_SECONDS = 2.5;
constexpr double FADE_OUT_SECONDS = FADE_SECONDS * 0.6;
constexpr double CHECK_EVERY = 0.5;
constexpr double THUNDER_MIN = 22.0;
constexpr double THUNDER_MAX = 50.0;
constexpr double THUNDER_DB = -14.0;
constexpr double THUNDER_PITCH_LOW = 0.9;
constexpr double THUNDER_PITCH_HIGH = 1.05;
constexpr std::string_view THUNDER_SOUND = "thunder_far";
constexpr double CRICKET_NEAR = 5.0;
constexpr double CRICKET_FAR = 16.0;
constexpr double CRICKET_MIN = 2.5;
constexpr double CRICKET_MAX = 9.0;
constexpr double CRICKET_DB = -9.0;
constexpr double CRICKET_PITCH = 0.06;
constexpr double CRICKET_RISE = 0.2;
// The waits at start: the first thunder after 8 s in thunder places, the first one-shot after 3 s.
constexpr double FIRST_THUNDER = 8.0;
constexpr double FIRST_SPOT = 3.0;
constexpr std::string_view BUS = "Ambient";
constexpr std::string_view DIR = "assets/audio/ambient/";

// --- Choice of bed and timing -------------------------------------------------------------------
// The bed of a point, "" for none.
std::string sound_at(const glm::vec3& point);
// The bed's file: the Ogg one when it exists, else the WAV one.
std::string path_of(std::string_view sound);
bool has_echo(std::string_view bed);
bool has_thunder(std::string_view bed);
// The one-shot ids of a bed, one picked uniformly; empty for a bed without any.
std::span<const std::string_view> spot_sounds(std::string_view bed);
double thunder_gap(double roll);
double cricket_gap(double roll);
glm::vec3 cricket_spot(const glm::vec3& origin, double angle_roll, double distance_roll);

}  // namespace zerav::Ambience

namespace zerav {

class AmbienceDirector : public Node3D {
 public:
  AmbienceDirector() : Node3D("Ambiente") {}

  // One tick at the player's point, `delta` seconds after the last.
  void follow(const glm::vec3& point, double delta);
  // Fades the bed out and leaves no bed chosen (the echo goes off with it).
  void stop();

  // Replace the file read and the rolls (tests); empty or null keep the usual ones.
  Music::Loader loader;
  RandomSource* random = nullptr;

  const std::string& current() const { return current_; }
  // The player of the current bed; null while none sounds.
  audio::AudioPlayer* bed() const { return bed_; }
  double thunder_wait() const { return thunder_wait_; }
  double spot_wait() const { return spot_wait_; }

 private:
  RandomSource& rng();
  void thunder_step(double delta);
  void spot_step(const glm::vec3& point, double delta);
  void switch_to(const std::string& bed);

  std::string current_;
  audio::AudioPlayer* bed_ = nullptr;
  double check_wait_ = 0.0;
  double thunder_wait_ = Ambience::FIRST_THUNDER;
  double spot_wait_ = Ambience::FIRST_SPOT;
  Pcg32 own_random_{0};
  bool seeded_ = false;
};

}  // namespace zerav
