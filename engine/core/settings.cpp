/*
 * Forces stored values into what each setting declares, for reading and writing alike, and turns
 * file failures into an empty result or false.
 */
#include "engine/core/settings.hpp"

#include <algorithm>

#include "engine/core/files.hpp"
#include "engine/core/numbers.hpp"

namespace zerav::settings {

int64_t Int::clamp(const Value& v) const {
  // Returned without a check against lo and hi, so a declaration must keep def in range.
  if (!v.is_number()) return def;
  return num::clamp_int(v.as_int(def), lo, hi);
}

bool Choice::allows(std::string_view text) const {
  return std::find(choices.begin(), choices.end(), text) != choices.end();
}

std::string Choice::clamp(const Value& v, std::string_view def) const {
  if (v.is_text() && allows(v.text())) return v.text();
  return std::string(def);
}

Dict Flags::clamp(const Value& v) const {
  Dict out;
  // Walking the declared names, not the stored record, drops unknown switches and fills missing
  // ones with def.
  for (std::string_view name : names) {
    const Value* stored = v.is_dict() ? v.dict().find(name) : nullptr;
    out.set(name, stored ? stored->as_bool(def) : def);
  }
  return out;
}

std::filesystem::path user_path(std::string_view name) {
  // load() and save() both test for this empty path before touching the disk.
  return files::user_file(name).value_or(std::filesystem::path());
}

ConfigFile load(const std::filesystem::path& path) {
  ConfigFile cfg;
  if (path.empty() || !cfg.load(path)) cfg.clear();
  return cfg;
}

bool save(const ConfigFile& cfg, const std::filesystem::path& path) {
  return !path.empty() && cfg.save(path);
}

}  // namespace zerav::settings
