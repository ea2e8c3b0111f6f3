// The sound player: turns a sound id into sound. It finds the id's streams (asset files with
// numbered variants, else the synthesizer, else silence), plays positional one-shots, alerts,
// interface one-shots and positional loops, caps the voices, jitters pitch and level, ducks the
// ambience under heavy combat sounds, and builds the bus graph with its effects.
//
// Process-wide state, main thread only. Sections: constants, hooks, streams, players, bus graph.
#pragma once

#include "engine/audio/players.hpp"
#include "engine/audio/stream.hpp"
#include "engine/core/node.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/random.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zerav::Sfx {

constexpr std::string_view DIR = "assets/audio/";
constexpr int MAX_VOICES = 16;
constexpr int HEAVY_EXTRA = 8;
constexpr double PITCH_SPREAD = 0.08;
constexpr double VOLUME_SPREAD_DB = 1.5;
constexpr std::array<std::string_view, 5> SUFFIXES = {"", "_1", "_2", "_3", "_4"};
constexpr int MAX_SAME = 4;
constexpr double SAME_GAP = 0.035;
constexpr std::string_view ALERT_BUS = "Alert";
constexpr double ALERT_DISTANCE = 70.0;
constexpr double ALERT_DUCK_THRESHOLD_DB = -30.0;
constexpr double ALERT_DUCK_RATIO = 4.0;
constexpr double MUSIC_DUCK_RATIO = 2.0;
constexpr double ECHO_ROOM = 0.75;
constexpr double ECHO_WET = 0.28;
constexpr std::string_view UI_BUS = "UI";
constexpr double UI_TRIM_DB = -3.0;
constexpr double DUCK_DB = 5.0;
constexpr double DUCK_SECONDS = 0.7;

// The six buses, in the order they are appended after the master bus.
constexpr std::array<std::string_view, 6> BUSES = {"SFX",   "Combat_Heavy", "Ambient",
                                                   "Music", "Alert",        "UI"};

using StreamPtr = std::shared_ptr<const audio::AudioStream>;

// What the sound player takes from its surroundings; tests replace them.
struct Hooks {
  std::function<double()> clock;  // seconds of the process clock
  // Whether a file exists, by its path under the data root ("assets/audio/hit_1.ogg").
  std::function<bool(const std::string&)> exists;
  std::function<StreamPtr(const std::string&)> load;
  RandomSource* random = nullptr;  // variant picks and jitter
};
// Any hook left empty keeps its usual source.
void set_hooks(Hooks hooks);
// Forgets the cache, the counts, the picks and the hooks (tests; nothing in the game calls it).
void reset();

// --- Streams ----------------------------------------------------------------------------------
// The next variant of the id, or null for a silent id. Every call draws and records a pick.
StreamPtr stream(std::string_view sound);
// How many streams the id has (looked up like stream(), without drawing a pick).
int variant_count(std::string_view sound);
// The variant stream() answered last for the id, -1 when none.
int last_pick(std::string_view sound);

// --- Players ----------------------------------------------------------------------------------
void at(Node3D* world, std::string_view sound, const glm::vec3& position, double volume_db = 0.0,
        std::string_view bus = "SFX", double jitter = PITCH_SPREAD);
void alert(Node3D* world, std::string_view sound, const glm::vec3& position,
           double volume_db = 0.0);
audio::AudioPlayer* ui(Node* owner, std::string_view sound, double volume_db = 0.0,
                       std::string_view bus = UI_BUS, double jitter = PITCH_SPREAD);
// A looping positional player under `parent`, not started; null without a parent.
audio::AudioPlayer3D* loop(Node* parent, std::string_view sound, double volume_db = 0.0);
// Whether the same-sound rule lets the id start at `now` (seconds).
bool may_start(std::string_view sound, double now);
// One-shots started by at, alert and ui that have not left the tree.
int voice_count();
int playing(std::string_view sound);

// --- Bus graph --------------------------------------------------------------------------------
// Builds the six buses and their effects unless "SFX" exists, then applies the saved volumes.
void ensure_buses();
void set_echo(bool on);
// The echo's index among the "SFX" effects, -1 when the bus or the echo is missing.
int echo_index();

// The client's start-up: the bus graph with the player's saved levels, before any screen can
// show or save them, and (with a device) the sound card or its dummy stand-in.
enum class Output { DEVICE, NONE };
void start_up(Output output = Output::DEVICE);
// Closes the device (before the platform shuts down).
void shut_down();

}  // namespace zerav::Sfx
