// The player's three volume levels (music, ambience, effects) in whole percent: applied to the
// audio buses and kept in `audio.cfg` in the user data folder.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::Volumes {

using Levels = std::map<std::string, double, std::less<>>;  // channel -> percent

struct Channel {
  std::string_view id;
  std::vector<std::string_view> buses;
  std::string_view name;  // shown on the sound screen
  int fallback;           // the default level
};

// In display order.
extern const std::array<Channel, 3> CHANNELS;
extern const std::map<std::string, std::string, std::less<>> NAMES;  // channel -> display name
extern const std::map<std::string, int, std::less<>> DEFAULTS;       // channel -> percent

// The settings file, `audio.cfg` in the user data folder.
std::filesystem::path SETTINGS();

// 20 log10(percent / 100), the share clamped to [0.0001, 1]: 100 -> 0 dB, 0 -> -80 dB.
double db_for(double percent);
// The current level of a channel (0 for an unknown one).
int level(std::string_view channel);
// Makes `levels` current (defaults for missing channels, whole numbers clamped to 0..100) and
// sets every existing bus of each channel; a level of 0 mutes its buses.
void apply(const Levels& levels);
double ambient_rest_db();
// Changes one channel, applies every level and saves them at once.
void set_level(std::string_view channel, double percent);
// The levels as saved; the defaults when the file is missing or unreadable.
Levels load_levels(const std::filesystem::path& path = SETTINGS());
// Writes the three levels, keeping every other section and key of the file. A failure logs one
// warning and leaves the levels applied for this run.
void save_levels(const Levels& levels, const std::filesystem::path& path = SETTINGS());

// Back to the defaults (tests, and a new session of the process-wide state).
void reset();

}  // namespace zerav::Volumes
