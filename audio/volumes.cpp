/*
 * Holds one process-wide map of whole-percent levels and pushes it to the mixer's buses. A change
 * made through set_level goes through apply, which cleans and stores the values, and then to disk.
 * load_levels only returns what it read, so its result takes effect once it is passed to apply.
 */
#include "audio/volumes.hpp"

#include "engine/audio/mixer.hpp"
#include "engine/core/config.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace zerav::Volumes {

const std::array<Channel, 3> CHANNELS = {{
    {"music", {"Music"}, "Música", 80},
    {"ambient", {"Ambient"}, "Ambiente", 80},
    {"sfx", {"SFX", "Combat_Heavy", "Alert", "UI"}, "Efectos", 100},
}};

const std::map<std::string, std::string, std::less<>> NAMES = {
    {"music", "Música"}, {"ambient", "Ambiente"}, {"sfx", "Efectos"}};

// Must agree with the fallback values in CHANNELS: reset and load_levels start from this map,
// while apply and save_levels fill gaps from the table.
const std::map<std::string, int, std::less<>> DEFAULTS = {
    {"music", 80}, {"ambient", 80}, {"sfx", 100}};

namespace {

constexpr const char* FILE_NAME = "audio.cfg";
constexpr std::string_view SECTION = "volume";
constexpr std::string_view LEGACY_SECTION = "audio";

std::map<std::string, int, std::less<>>& current() {
  static std::map<std::string, int, std::less<>> levels = DEFAULTS;
  return levels;
}

// A saved or asked level as a whole percent: cut toward zero, clamped to 0..100.
int whole_percent(double v, int fallback) {
  // NaN would pass through the clamp, and casting it to int is undefined. Infinity also takes the
  // fallback, not 100.
  if (!std::isfinite(v)) return fallback;
  return static_cast<int>(std::clamp(std::trunc(v), 0.0, 100.0));
}

}  // namespace

std::filesystem::path SETTINGS() {
  auto p = files::user_file(FILE_NAME);
  return p ? *p : std::filesystem::path(FILE_NAME);
}

double db_for(double percent) {
  // 50 gives about -6 dB. The lower bound keeps log10 away from zero, where it is minus infinity.
  return 20.0 * std::log10(std::clamp(percent / 100.0, 0.0001, 1.0));
}

int level(std::string_view channel) {
  auto it = current().find(channel);
  return it == current().end() ? 0 : it->second;
}

void apply(const Levels& levels) {
  auto& now = current();
  now = DEFAULTS;
  audio::Mixer& m = audio::mixer();
  for (const Channel& ch : CHANNELS) {
    auto it = levels.find(ch.id);
    const int lv = it == levels.end() ? ch.fallback : whole_percent(it->second, ch.fallback);
    now[std::string(ch.id)] = lv;
    for (std::string_view bus : ch.buses) {
      const int index = m.bus_index(bus);
      // The level stays in the map even when the bus is missing.
      if (index < 0) continue;
      m.set_bus_volume_db(index, static_cast<float>(db_for(lv)));
      // Level 0 still maps to -80 dB, so the mute makes it silent; any higher level unmutes.
      m.set_bus_mute(index, lv == 0);
    }
  }
}

double ambient_rest_db() {
  return db_for(level("ambient"));
}

void set_level(std::string_view channel, double percent) {
  Levels next;
  for (const auto& [id, lv] : current()) next[id] = lv;
  next[std::string(channel)] = percent;
  apply(next);
  // Read back after apply, so 55.7 is saved as 55 and an unknown channel is dropped.
  Levels applied;
  for (const auto& [id, lv] : current()) applied[id] = lv;
  save_levels(applied);
}

Levels load_levels(const std::filesystem::path& path) {
  Levels out;
  for (const auto& [id, lv] : DEFAULTS) out[id] = lv;
  ConfigFile cfg;
  if (!cfg.load(path)) return out;
  const Value& legacy = cfg.get(LEGACY_SECTION, "music");
  // Must run before the loop, so that a numeric level in the newer section overrides the old
  // switch.
  if (legacy.is_bool() && !legacy.as_bool()) out["music"] = 0;
  for (const Channel& ch : CHANNELS) {
    const Value& v = cfg.get(SECTION, ch.id);
    if (v.is_number()) out[std::string(ch.id)] = whole_percent(v.as_float(), ch.fallback);
  }
  return out;
}

void save_levels(const Levels& levels, const std::filesystem::path& path) {
  ConfigFile cfg;
  cfg.load(path);  // keeps the other sections and keys
  for (const Channel& ch : CHANNELS) {
    auto it = levels.find(ch.id);
    const int lv = it == levels.end() ? ch.fallback : whole_percent(it->second, ch.fallback);
    cfg.set(SECTION, ch.id, Value(static_cast<int64_t>(lv)));
  }
  if (!files::write_atomic(path, cfg.serialize())) {
    // Copied first, since logging may change errno.
    const int err = errno;
    log::warn("No se pudieron guardar los volúmenes: {}",
              err != 0 ? std::strerror(err) : "error de escritura");
  }
}

void reset() {
  // Touches neither the buses nor the file.
  current() = DEFAULTS;
}

}  // namespace zerav::Volumes
