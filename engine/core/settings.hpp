// Settings kept in the user's sectioned configuration files (auto.cfg, comodidad.cfg,
// graficos.cfg ...). Each setting is declared once with its section, key, type, range and
// default; reading clamps or falls back, so a hand-edited or garbled file never yields a value
// outside its range. Keys no declaration knows stay in the ConfigFile and are written back.
//
//   constexpr settings::Int HP_AT{"auto", "hp_at", 0, 90, 45};
//   ConfigFile cfg = settings::load(path);      // empty when missing or unreadable
//   int64_t hp = HP_AT.read(cfg);               // 0..90, 45 when absent or not a number
//   HP_AT.write(cfg, 120);                      // stores 90
//   settings::save(cfg, path);                  // atomic; false on failure
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/config.hpp"
#include "engine/core/value.hpp"

namespace zerav::settings {

// A whole number in lo..hi. Fractions are cut toward zero; texts, bools and lists read as def.
struct Int {
  std::string_view section;
  std::string_view key;
  int64_t lo = 0;
  int64_t hi = 0;
  int64_t def = 0;

  int64_t clamp(const Value& v) const;
  int64_t read(const ConfigFile& cfg) const { return clamp(cfg.get(section, key)); }
  void write(ConfigFile& cfg, int64_t value) const { cfg.set(section, key, clamp(Value(value))); }
};

// A switch. Bools and whole numbers (0 is off) are read; anything else reads as def.
struct Bool {
  std::string_view section;
  std::string_view key;
  bool def = false;

  bool clamp(const Value& v) const { return v.as_bool(def); }
  bool read(const ConfigFile& cfg) const { return clamp(cfg.get(section, key)); }
  void write(ConfigFile& cfg, bool value) const { cfg.set(section, key, value); }
};

// One text of a fixed list. The default is given when reading, for defaults that depend on the
// platform; anything outside the list reads as it.
struct Choice {
  std::string_view section;
  std::string_view key;
  std::span<const std::string_view> choices;

  bool allows(std::string_view text) const;
  std::string clamp(const Value& v, std::string_view def) const;
  std::string read(const ConfigFile& cfg, std::string_view def) const {
    return clamp(cfg.get(section, key), def);
  }
  void write(ConfigFile& cfg, std::string_view value, std::string_view def) const {
    cfg.set(section, key, clamp(Value(value), def));
  }
};

// A record of named switches, written as one key: exactly the names, in their order; each
// stored switch is read as Bool reads one; anything else (or a stored value that is not a
// record) reads as def.
struct Flags {
  std::string_view section;
  std::string_view key;
  std::span<const std::string_view> names;
  bool def = true;

  Dict clamp(const Value& v) const;
  Dict read(const ConfigFile& cfg) const { return clamp(cfg.get(section, key)); }
  void write(ConfigFile& cfg, const Value& value) const { cfg.set(section, key, clamp(value)); }
};

// A settings file in the user data folder by plain name (the empty path for a bad name).
std::filesystem::path user_path(std::string_view name);
// The file's settings; empty when it is missing or cannot be read at all (a partly garbled file
// gives what could be read).
ConfigFile load(const std::filesystem::path& path);
// Writes atomically: an interrupted save leaves the old file whole. False on failure.
bool save(const ConfigFile& cfg, const std::filesystem::path& path);

}  // namespace zerav::settings
