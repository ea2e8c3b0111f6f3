// Sectioned configuration files (`graficos.cfg`, `auto.cfg` ...): sections of key=value lines
// whose values are numbers, texts, bools, lists or records (written as JSON). Keys a reader does
// not know are kept and written back. A missing, truncated or garbled file yields what could be
// read, and never stops the game.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav {

class ConfigFile {
 public:
  // Parses text; lines that cannot be read are skipped. Returns false when nothing was usable
  // from a non-empty text.
  bool parse(std::string_view text);
  std::string serialize() const;

  // Loads a file; false (with everything cleared) when it is missing or unreadable.
  bool load(const std::filesystem::path& path);
  bool save(const std::filesystem::path& path) const;

  bool has_section(std::string_view section) const;
  bool has(std::string_view section, std::string_view key) const;
  const Value& get(std::string_view section, std::string_view key) const;
  Value get(std::string_view section, std::string_view key, const Value& def) const;
  void set(std::string_view section, std::string_view key, Value value);
  void erase(std::string_view section, std::string_view key);
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  void clear() { data_.clear(); }

 private:
  Dict data_;  // section -> Dict of key -> value
};

}  // namespace zerav
